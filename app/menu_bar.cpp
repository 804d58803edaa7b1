#include "app/handling_editor.h"

#include "app/prompts.h"
#include "app/resource_paths.h"
#include "export/export_formats.h"
#include "handling/vehicle_categories.h"
#include "tools/about_dialog.h"
#include "tools/bar_comparator.h"
#include "tools/interactive_calculator.h"
#include "tools/technical_guide.h"
#include "ui/settings_dialog.h"
#include "ui/themes.h"
#include "ui/translations.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QUndoStack>

#include <functional>

namespace {

// Set on a menu while one of its entries runs. An entry may rebuild the menu bar
// (Settings -> language change), and the menu that delivered the click still touches
// itself after the entry returns, so such a menu is only deleted once control is back
// in the event loop.
const char *const BUSY_PROPERTY = "handling_menu_busy";

QMenu *top_menu_of(QMenu *menu)
{
    while (auto *parent = qobject_cast<QMenu *>(menu->parent()))
        menu = parent;
    return menu;
}

QAction *add_entry(QMenu *menu, const QString &text, QObject *context, std::function<void()> run)
{
    QAction *action = menu->addAction(text);
    QPointer<QMenu> owner = top_menu_of(menu);
    QObject::connect(action, &QAction::triggered, context, [owner, context, run = std::move(run)] {
        if (owner)
            owner->setProperty(BUSY_PROPERTY, owner->property(BUSY_PROPERTY).toInt() + 1);
        // A field left empty or half typed shows its stored value before any command
        // (Save, an export, a tool) uses the document: what it shows is what they use.
        if (auto *editor = qobject_cast<HandlingEditor *>(context))
            editor->settle_fields();
        run();
        if (owner)
            owner->setProperty(BUSY_PROPERTY, owner->property(BUSY_PROPERTY).toInt() - 1);
    });
    return action;
}

// Takes the old menus out of the bar with all their entries. A stale entry must not
// keep its shortcut even for a moment, or Ctrl+S, Ctrl+O or Ctrl+Q would turn ambiguous.
void remove_menus(QMenuBar *bar)
{
    const QList<QMenu *> old_menus = bar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    bar->clear();
    for (QMenu *menu : old_menus) {
        if (menu->property(BUSY_PROPERTY).toInt() > 0) {
            const QList<QAction *> actions = menu->findChildren<QAction *>();
            for (QAction *action : actions) {
                action->setShortcut(QKeySequence());
                action->setEnabled(false);
            }
            menu->hide();
            menu->deleteLater();
        } else {
            delete menu;
        }
    }
}

const QString RECENT_KEY = QStringLiteral("recent_files");

} // namespace

void HandlingEditor::setup_menubar()
{
    QMenuBar *bar = menuBar();
    remove_menus(bar);

    const texts::TextMap &t = texts::language_or_english(current_lang);
    auto text = [&t](const char *key) { return t.value(QString::fromLatin1(key)); };

    QMenu *file_menu = bar->addMenu(text("menu_file"));
    QAction *load = add_entry(file_menu, text("action_load"), this, [this] { load_file(); });
    load->setShortcut(QKeySequence::Open);
    recent_menu = file_menu->addMenu(text("action_recent"));
    // Made again each time it opens, so that it shows what the other windows of the
    // program stored meanwhile.
    connect(recent_menu, &QMenu::aboutToShow, this, &HandlingEditor::fill_recent_menu);
    fill_recent_menu();
    QAction *save =
        add_entry(file_menu, text("action_save"), this, [this] { save_current_file(); });
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    add_entry(file_menu, text("action_path"), this, [this] { select_game_path(); });
    QMenu *export_menu = file_menu->addMenu(text("action_export"));
    for (const export_formats::Format *format : export_formats::menu()) {
        const QString name = format->label;
        add_entry(export_menu, name, this, [this, name] { export_as(name); });
    }
    file_menu->addSeparator();
    QAction *exit = add_entry(file_menu, text("action_exit"), this, [this] { close(); });
    // Where the platform names no Quit key (Windows, a bare X session), Ctrl+Q.
    QList<QKeySequence> quit_keys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quit_keys.isEmpty())
        quit_keys.append(QKeySequence(QStringLiteral("Ctrl+Q")));
    exit->setShortcuts(quit_keys);

    // Undo and Redo over every change of the document. The keys reach them wherever the
    // focus is; a field with typing of its own to undo takes them first (eventFilter).
    QMenu *edit_menu = bar->addMenu(text("menu_edit"));
    undo_action = add_entry(edit_menu, text("action_undo"), this, [this] { undo_stack->undo(); });
    undo_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    redo_action = add_entry(edit_menu, text("action_redo"), this, [this] { undo_stack->redo(); });
    redo_action->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    update_history_actions();
    edit_menu->addSeparator();
    QAction *find = add_entry(edit_menu, text("action_find"), this, [this] { focus_search(); });
    find->setShortcut(QKeySequence::Find);

    QMenu *filter_menu = bar->addMenu(text("menu_filters"));
    for (const QString &key : filter_keys()) {
        const QString label = texts::key_or(t, QStringLiteral("filter_") + key, key);
        add_entry(filter_menu, label, this, [this, key] { set_filter(key); });
    }

    QMenu *tools_menu = bar->addMenu(text("menu_tools"));
    add_entry(tools_menu, text("tool_calc"), this, [this] { open_calculator(); });
    add_entry(tools_menu, text("tool_comp"), this, [this] { open_comparator(); });

    QMenu *settings_menu = bar->addMenu(text("menu_settings"));
    add_entry(settings_menu, text("action_open_settings"), this,
              [this] { open_settings_dialog(); });

    QMenu *help_menu = bar->addMenu(text("menu_help"));
    QAction *guide = add_entry(help_menu, text("guide"), this, [this] { open_guide(); });
    guide->setShortcut(QKeySequence::HelpContents);
    add_entry(help_menu, text("about"), this, [this] { open_about(); });
}

QStringList HandlingEditor::recent_files() const
{
    if (!settings)
        return {};
    return settings->value(RECENT_KEY).toStringList().mid(0, RECENT_LIMIT);
}

void HandlingEditor::store_recent_files(const QStringList &paths)
{
    if (!settings)
        return;
    if (paths.isEmpty())
        settings->remove(RECENT_KEY);
    else
        settings->setValue(RECENT_KEY, paths.mid(0, RECENT_LIMIT));
    settings->sync();
}

void HandlingEditor::remember_recent(const QString &path)
{
    QStringList paths = recent_files();
    // The same file under another spelling (a link, "..", another case on Windows) is one
    // entry.
    paths.removeIf([&path](const QString &other) { return QFileInfo(other) == QFileInfo(path); });
    paths.prepend(path);
    store_recent_files(paths);
}

void HandlingEditor::clear_recent_files()
{
    store_recent_files({});
}

void HandlingEditor::open_recent(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QStringList paths = recent_files();
        paths.removeAll(path);
        store_recent_files(paths);
        prompts::message(this, prompts::Kind::Warning,
                         texts::strict(current_lang, QStringLiteral("action_recent")),
                         texts::strict(current_lang, QStringLiteral("recent_missing"))
                             .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!settle_unsaved_edits(QStringLiteral("file_save_before_load")))
        return;
    open_path(path);
}

void HandlingEditor::fill_recent_menu()
{
    if (!recent_menu)
        return;
    const texts::TextMap &t = texts::language_or_english(current_lang);
    recent_menu->clear();
    const QStringList paths = recent_files();
    int number = 0;
    for (const QString &path : paths) {
        ++number;
        // The number is the entry's key in the open menu; a "&" of the path stays a "&".
        const QString label = QStringLiteral("&%1 %2").arg(number).arg(
            texts::widget_text(QDir::toNativeSeparators(path)));
        add_entry(recent_menu, label, this, [this, path] { open_recent(path); });
    }
    if (paths.isEmpty()) {
        recent_menu->addAction(t.value(QStringLiteral("recent_none")))->setEnabled(false);
        return;
    }
    recent_menu->addSeparator();
    add_entry(recent_menu, t.value(QStringLiteral("recent_clear")), this,
              [this] { clear_recent_files(); });
}

std::unique_ptr<SettingsDialog> HandlingEditor::make_settings_dialog()
{
    const QString theme = settings
                              ? settings->value(QStringLiteral("theme"), DEFAULT_THEME).toString()
                              : DEFAULT_THEME;
    auto dialog = std::make_unique<SettingsDialog>(this, current_lang, theme);
    connect(dialog.get(), &SettingsDialog::theme_chosen, this, &HandlingEditor::apply_theme);
    connect(dialog.get(), &SettingsDialog::language_chosen, this, &HandlingEditor::change_lang);
    return dialog;
}

void HandlingEditor::open_settings_dialog()
{
    make_settings_dialog()->exec();
}

InteractiveCalculator *HandlingEditor::open_calculator()
{
    // Only a vehicle selected at some point, and present in the current document.
    if (!current_vehicle || !data)
        return nullptr;
    const VehicleRecord *record = data->cars.find(*current_vehicle);
    if (!record)
        return nullptr;
    auto *dialog = new InteractiveCalculator(*record, this, current_lang);
    dialog->show();
    return dialog;
}

BarComparator *HandlingEditor::open_comparator()
{
    if (!data)
        return nullptr;
    auto *dialog = new BarComparator(data, this, current_lang);
    dialog->show();
    return dialog;
}

TechnicalGuide *HandlingEditor::open_guide()
{
    auto *dialog = new TechnicalGuide(current_lang, this);
    dialog->show();
    return dialog;
}

AboutDialog *HandlingEditor::open_about()
{
    auto *dialog = new AboutDialog(this, resources::ABOUT_ANIMATION());
    dialog->show();
    return dialog;
}
