// Renders the main window and the dialogs to PNG files, on the offscreen platform, with the
// shipped data files. Usage: screenshots OUTPUT_DIR
#include "app/handling_editor.h"
#include "app/resource_paths.h"
#include "tools/about_dialog.h"
#include "tools/bar_comparator.h"
#include "tools/interactive_calculator.h"
#include "ui/settings_dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>

namespace {

// Drives one real HandlingEditor window through a fixed tour of themes, languages, vehicles and
// tool windows, and writes a PNG at each stop. main prepares the environment and the output
// folder, then changes the window through select_vehicle and type_into, and save lets events
// settle before it grabs the widget into out_dir. The window keeps its state from one picture to
// the next, so a step moved elsewhere also changes the theme, language or selection of the
// pictures after it.
QString out_dir;

// Lets layouts settle and animations advance before a picture is taken.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The test comes after the work, so events are handled once even for 0 ms; each pass may take
    // up to 10 ms, and the wait can overrun a little.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < ms);
}

void save(QWidget *widget, const QString &name)
{
    settle(50);
    const QString path = QDir(out_dir).filePath(name + QStringLiteral(".png"));
    // A failed write is only reported, and the tour goes on to the next picture.
    if (!widget->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void select_vehicle(HandlingEditor &window, const QString &id)
{
    // A negative row means the id is not listed, and the selection then stays as it was.
    if (const int row = window.vehicle_list->vehicles()->row_of(id); row >= 0)
        window.vehicle_list->setCurrentRow(row);
}

// Types a value into a field as a user does.
void type_into(HandlingEditor &window, const QString &key, const QString &text)
{
    const HandlingEditor::FieldWidgets *field = window.field(key);
    auto *spin = field ? qobject_cast<QAbstractSpinBox *>(field->editor) : nullptr;
    if (!spin)
        return;
    spin->setFocus();
    // With the old value selected, the first typed character replaces it instead of being inserted
    // beside it.
    spin->selectAll();
    for (const QChar c : text) {
        // The key code is 0 because the line edit inserts the event's text, which is all that
        // matters here.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(spin, &press);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_DIR\n");
        return 2;
    }
    // Never touch the user's own settings: keep them in a folder of our own.
    QTemporaryDir config;
    // This has to be set before the window reads its settings. config is declared ahead of app and
    // window, so its folder is removed after both are gone.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // A platform chosen by the caller wins. QApplication picks its platform when constructed, so a
    // later change would have no effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    resources::set_base_dir(QStringLiteral(PROJECT_SOURCE_DIR "/resources"));

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    out_dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out_dir);

    HandlingEditor window;
    window.resize(1180, 820);
    window.show();
    select_vehicle(window, QStringLiteral("INFERNUS"));
    save(&window, QStringLiteral("main-dark-gray"));

    // Unsaved changes: the changed fields' labels and the changed vehicles in the list are
    // marked, and the status bar counts the vehicles.
    window.apply_theme(QStringLiteral("Dark Green (9)"));
    select_vehicle(window, QStringLiteral("BANSHEE"));
    type_into(window, QStringLiteral("mass"), QStringLiteral("1350"));
    select_vehicle(window, QStringLiteral("BULLET"));
    type_into(window, QStringLiteral("mass"), QStringLiteral("1300"));
    type_into(window, QStringLiteral("maxVelocity"), QStringLiteral("230"));
    // Moving the focus away ends the editing of the last spin box before the picture.
    window.search_edit->setFocus();
    save(&window, QStringLiteral("main-marks"));
    // Undoes every typed value, so that no change marks carry over into the later pictures.
    while (window.undo_stack->canUndo())
        window.undo_stack->undo();

    // A light accent: the button and the selected row take the dark window colour.
    window.apply_theme(QStringLiteral("Dark Yellow (8)"));
    select_vehicle(window, QStringLiteral("BANSHEE"));
    save(&window, QStringLiteral("main-dark-yellow"));

    window.apply_theme(QStringLiteral("Midnight Teal (21)"));
    select_vehicle(window, QStringLiteral("SANCHEZ"));
    save(&window, QStringLiteral("main-midnight-teal"));

    {
        // The block destroys the dialog before the theme and language change again.
        const std::unique_ptr<SettingsDialog> owned = window.make_settings_dialog();
        SettingsDialog &dialog = *owned;
        dialog.show();
        save(&dialog, QStringLiteral("settings-language"));
        dialog.switch_page(1);
        save(&dialog, QStringLiteral("settings-themes"));
    }

    window.apply_theme(QStringLiteral("Dark Orange (7)"));
    window.change_lang(QStringLiteral("jp"));
    select_vehicle(window, QStringLiteral("MESA"));
    save(&window, QStringLiteral("main-japanese"));
    {
        const std::unique_ptr<SettingsDialog> owned = window.make_settings_dialog();
        SettingsDialog &dialog = *owned;
        dialog.show();
        save(&dialog, QStringLiteral("settings-japanese"));
    }

    window.apply_theme(QStringLiteral("Midnight Red (17)"));
    window.change_lang(QStringLiteral("ru"));
    select_vehicle(window, QStringLiteral("PATRIOT"));
    save(&window, QStringLiteral("main-russian"));
    {
        const std::unique_ptr<SettingsDialog> owned = window.make_settings_dialog();
        SettingsDialog &dialog = *owned;
        dialog.switch_page(1);
        dialog.show();
        save(&dialog, QStringLiteral("settings-russian"));
    }

    window.change_lang(QStringLiteral("en"));
    window.apply_theme(QStringLiteral("Dark Blue (2)"));
    select_vehicle(window, QStringLiteral("BANSHEE"));
    // A null result skips the picture instead of ending the run.
    if (auto *calc = window.open_calculator())
        save(calc, QStringLiteral("calculator"));
    if (auto *comp = window.open_comparator()) {
        comp->c1->setCurrentText(QStringLiteral("BANSHEE"));
        comp->c2->setCurrentText(QStringLiteral("PATRIOT"));
        comp->compare();
        comp->resize(760, 620);
        save(comp, QStringLiteral("comparator"));
    }
    if (auto *about = window.open_about()) {
        // This wait comes on top of the 50 ms in save, so the picture shows a later moment of the
        // window.
        settle(300);
        save(about, QStringLiteral("about"));
    }
    return 0;
}
