#include "app/handling_editor.h"
#include "app/resource_paths.h"
#include "ui/themes.h"
#include "ui/translations.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>

namespace {

const QString QT_TRANSLATOR_NAME = QStringLiteral("handling_qt_translator");

// The name of Qt's own catalogue for a language of the text table; English needs none.
// The table's Japanese code is not the ISO one Qt's files are named by.
QString qt_catalogue_language(const QString &code)
{
    if (code == QLatin1String("es") || code == QLatin1String("ru"))
        return code;
    if (code == QLatin1String("jp"))
        return QStringLiteral("ja");
    return QString();
}

void load_qt_translations(QObject *owner, const QString &code)
{
    // One translator for Qt's own dialogs, menus and buttons, owned by the window: it is
    // taken out again for English, so Qt's built-in English texts come back.
    auto *translator =
        owner->findChild<QTranslator *>(QT_TRANSLATOR_NAME, Qt::FindDirectChildrenOnly);
    if (translator)
        QCoreApplication::removeTranslator(translator);
    const QString catalogue_language = qt_catalogue_language(code);
    if (catalogue_language.isEmpty())
        return;
    if (!translator) {
        translator = new QTranslator(owner);
        translator->setObjectName(QT_TRANSLATOR_NAME);
    }
    // Without the catalogue (Qt's translations not installed) Qt keeps its English texts.
    if (translator->load(QStringLiteral("qtbase_") + catalogue_language,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace

void HandlingEditor::apply_theme(const QString &name)
{
    // Only exact catalogue names count; anything else leaves both the look and the
    // stored value as they are.
    const ThemePalette *palette = THEME_COLORS().find(name);
    if (!palette)
        return;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The palette first: set after the sheet, it does not reach widgets that the
        // sheet has already polished.
        // The same theme again changes nothing: setting either anew would still send every
        // widget its change and restyle it.
        const QPalette colours = get_palette(*palette);
        if (!(QApplication::palette() == colours))
            QApplication::setPalette(colours);
        const QString sheet = get_stylesheet(*palette);
        if (app->styleSheet() != sheet)
            app->setStyleSheet(sheet);
    }
    // Storing the theme that is already stored would still write the settings file.
    if (settings && settings->value(QStringLiteral("theme")).toString() != name)
        settings->setValue(QStringLiteral("theme"), name);
    // The list's marks are drawn in the theme's accent.
    if (vehicle_list)
        refresh_marks();
}

void HandlingEditor::change_lang(const QString &code)
{
    current_lang = code;
    load_qt_translations(this, code);
    setup_menubar();

    // A code outside the table shows the English texts.
    const texts::TextMap &language = texts::language_or_english(code);

    if (search_edit)
        search_edit->setPlaceholderText(language.value(QStringLiteral("search")));
    if (reset_btn)
        reset_btn->setText(texts::widget_text(language.value(QStringLiteral("action_reset"))));
    for (const auto &[box, category] : group_boxes_data) {
        if (box)
            box->setTitle(texts::widget_text(texts::key_or(language, category, category)));
    }
    for (const auto &[key, widgets] : field_widgets) {
        if (widgets.label)
            widgets.label->setText(texts::key_or(language, key, key));
        // A field the shown vehicle's line has no value for says so in the new language.
        if (widgets.editor && !widgets.editor->toolTip().isEmpty())
            widgets.editor->setToolTip(language.value(QStringLiteral("field_no_value")));
    }
    name_widgets();
    retext_history();
    refresh_marks();
    // The status text is left alone on purpose: it keeps the language it was set in
    // until the next status change.
    update_window_title();
}

QString HandlingEditor::document_name() const
{
    if (current_filepath)
        return QFileInfo(*current_filepath).fileName();
    if (data)
        return QFileInfo(resources::DEFAULT_HANDLING()).fileName();
    return QString();
}

void HandlingEditor::update_window_title()
{
    const QString title = texts::language_or_english(current_lang).value(QStringLiteral("title"));
    const QString name = document_name();
    // The file path gives the platform's proxy icon where it has one; the title is set
    // in full so that it also carries the program's name. "[*]" is where Qt shows the
    // modified mark.
    setWindowFilePath(current_filepath.value_or(QString()));
    setWindowTitle(name.isEmpty() ? title + QStringLiteral("[*]")
                                  : name + QStringLiteral("[*] - ") + title);
}

void HandlingEditor::name_widgets()
{
    const texts::TextMap &language = texts::language_or_english(current_lang);
    if (search_edit)
        search_edit->setAccessibleName(language.value(QStringLiteral("search")));
    if (reset_btn)
        reset_btn->setAccessibleName(language.value(QStringLiteral("action_reset")));
    if (vehicle_list)
        vehicle_list->setAccessibleName(language.value(QStringLiteral("a11y_vehicles")));
    // A field is named by its own label, not by the group around it, which is what a
    // screen reader would say otherwise.
    for (const auto &[key, widgets] : field_widgets) {
        if (widgets.label && widgets.editor)
            widgets.editor->setAccessibleName(widgets.label->text());
    }
}
