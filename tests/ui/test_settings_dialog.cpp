// The Settings dialog, theme application and the language switch, driven through the
// real main window and the dialog's own widgets.

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "tools/interactive_calculator.h"
#include "ui/settings_dialog.h"
#include "ui/themes.h"
#include "ui/translations.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The tests share three things that outlive a window: the application style sheet, the stored
// settings and the resource folder. init() and cleanup() reset them around each test function and
// each data row, so the order of the tests does not matter. Each test builds its own editor, since
// the constructor already reads the stored theme and the resource folder, and some tests have to
// prepare those first.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void apply_theme_applies_and_stores();
    void apply_theme_ignores_other_names_data();
    void apply_theme_ignores_other_names();

    void dialog_layout();
    void dialog_texts_data();
    void dialog_texts();
    void sidebar_switches_pages();
    void search_filters_without_changing_current();
    void mouse_click_applies_and_stores();
    void arrow_keys_move_without_applying();
    void stored_name_outside_catalogue();

    void ok_switches_language_data();
    void ok_switches_language();
    void settings_menu_entry_switches_language();
    void status_text_keeps_its_language();

private:
    // Parent of the dialogs that make_settings_dialog returns. The tests hold those in local
    // variables, so they are destroyed, and taken off the editor's child list, before cleanup()
    // deletes the editor.
    std::unique_ptr<HandlingEditor> editor;
    // The folder exists on disk as long as this object does; init() replaces it with a new empty
    // one.
    std::unique_ptr<QTemporaryDir> base;
};

namespace {

// The names have to match those the editor stores under, because the tests read back what it
// wrote. QSettings objects for the same place in one process see each other's changes at once, so
// a temporary made here needs no sync() to read the editor's latest value. The object is returned
// without a copy, which QSettings would not allow.
QSettings store()
{
    return QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor"));
}

// Builds the expected sheet with the application's own generator, so a test proves which theme is
// active and does not depend on its colours. The result of find() is used unchecked, so the name
// must be in the catalogue.
QString sheet_of(const char *theme)
{
    return get_stylesheet(*THEME_COLORS().find(QString::fromLatin1(theme)));
}

// Looks at the hidden flag of each item, not at what is on screen, so it also works while the list
// is scrolled or its page is not showing. The row order is kept.
QStringList visible_items(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden())
            result.append(list->item(row)->text());
    }
    return result;
}

// Gives nullptr unless exactly one item has the name, so a duplicate fails the caller's check just
// as a missing one does.
QListWidgetItem *item_named(QListWidget *list, const QString &name)
{
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    return found.size() == 1 ? found.first() : nullptr;
}

// Finds the button by the code stored as a property, not by its caption, so tests do not depend on
// how a language is written. An unknown code gives nullptr.
QRadioButton *radio_for(SettingsDialog &dialog, const QString &code)
{
    for (QAbstractButton *button : dialog.lang_buttons->buttons()) {
        if (button->property("lang_code").toString() == code)
            return qobject_cast<QRadioButton *>(button);
    }
    return nullptr;
}

// Searches the whole widget tree, including pages of a stack that are not the current one, so the
// texts of both settings pages are found at once.
QStringList label_texts(const QWidget &widget)
{
    QStringList result;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        result.append(label->text());
    return result;
}

// Returns the top-level entries in bar order; the position matters, as one test opens the settings
// menu by its index.
QStringList menu_titles(QMainWindow &window)
{
    QStringList result;
    for (const QAction *action : window.menuBar()->actions())
        result.append(action->text());
    return result;
}

// Mouse events are sent to positions, so the window must be laid out and on screen before a test
// clicks. The result is false if the window does not appear in time, and callers wrap it in
// QVERIFY.
bool show_and_wait(QWidget &widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// Sorted as text, by name and not by number: "Dark Teal (10)" comes before "Dark Yellow (8)". The
// arrow key test relies on the neighbours in this order, and the search test on the total of 22.
const QStringList SORTED_THEMES = {
    "Dark Blue (2)",        "Dark Cyan (11)",      "Dark Gray (1)",        "Dark Green (9)",
    "Dark Indigo (3)",      "Dark Orange (7)",     "Dark Pink (5)",        "Dark Purple (4)",
    "Dark Red (6)",         "Dark Teal (10)",      "Dark Yellow (8)",      "Midnight Blue (13)",
    "Midnight Cyan (22)",   "Midnight Gray (12)",  "Midnight Green (20)",  "Midnight Indigo (14)",
    "Midnight Orange (18)", "Midnight Pink (16)",  "Midnight Purple (15)", "Midnight Red (17)",
    "Midnight Teal (21)",   "Midnight Yellow (19)"};

} // namespace

// Runs once before the first init(), so the setting is in place before any window is created, and
// it is not changed again.
void TestSettingsDialog::initTestCase()
{
    prompts::set_scripted(true);
}

// Runs before each test and each data row. The store is cleared before an editor exists because
// the constructor reads the theme from it; an old value would change the starting look.
void TestSettingsDialog::init()
{
    QSettings settings = store();
    settings.clear();
    settings.sync();
    // Start-up leaves the sheet alone when the stored name is unknown, so one left from an earlier
    // test would be taken for its result.
    qApp->setStyleSheet(QString());
    // An empty resource folder: no shipped handling file unless a test writes one.
    base = std::make_unique<QTemporaryDir>();
    QVERIFY(base->isValid());
    resources::set_base_dir(base->path());
}

// Qt Test calls this after a failed test as well, so a test that returns early does not leave its
// window to the next one. The editor goes first, so the style change after it has no main window
// left to restyle.
void TestSettingsDialog::cleanup()
{
    editor.reset();
    qApp->setStyleSheet(QString());
    prompts::take_shown();
}

void TestSettingsDialog::apply_theme_applies_and_stores()
{
    editor = std::make_unique<HandlingEditor>();
    // Start-up applied the default theme and wrote it back.
    QCOMPARE(qApp->styleSheet(), sheet_of("Dark Gray (1)"));
    QCOMPARE(store().value("theme").toString(), QString("Dark Gray (1)"));

    editor->apply_theme("Midnight Teal (21)");
    QCOMPARE(qApp->styleSheet(), sheet_of("Midnight Teal (21)"));
    QCOMPARE(store().value("theme").toString(), QString("Midnight Teal (21)"));

    // The active theme again: the same sheet, and the value is written again.
    store().remove("theme");
    editor->apply_theme("Midnight Teal (21)");
    QCOMPARE(qApp->styleSheet(), sheet_of("Midnight Teal (21)"));
    QCOMPARE(store().value("theme").toString(), QString("Midnight Teal (21)"));
}

// Each name is close to a real one but not equal to it, to show that case, number and spacing all
// have to match. In "Midnight Red (6)" both halves exist, but 6 belongs to "Dark Red" and
// "Midnight Red" has 17.
void TestSettingsDialog::apply_theme_ignores_other_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "dark gray (1)";
    QTest::newRow("upper case") << "MIDNIGHT RED (17)";
    QTest::newRow("no number") << "Dark Gray";
    QTest::newRow("number of another theme") << "Midnight Red (6)";
    QTest::newRow("number out of range") << "Dark Gray (23)";
    QTest::newRow("trailing space") << "Dark Gray (1) ";
    QTest::newRow("no space before bracket") << "Dark Gray(1)";
    QTest::newRow("empty") << "";
}

void TestSettingsDialog::apply_theme_ignores_other_names()
{
    QFETCH(QString, name);
    editor = std::make_unique<HandlingEditor>();
    // Both markers are set after the editor is built, since its constructor applies and stores the
    // default theme. The sheet is not a theme's and the stored name is not the default, so either
    // applying the wrong theme or falling back to the default would be noticed.
    const QString sheet = QStringLiteral("QLabel { color: red; }");
    qApp->setStyleSheet(sheet);
    store().setValue("theme", "Dark Red (6)");

    editor->apply_theme(name);
    QCOMPARE(qApp->styleSheet(), sheet);
    QCOMPARE(store().value("theme").toString(), QString("Dark Red (6)"));
}

void TestSettingsDialog::dialog_layout()
{
    editor = std::make_unique<HandlingEditor>();
    // The dialog has an owner here and a Qt parent as well. That works because this local pointer
    // deletes it before the editor is destroyed.
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QCOMPARE(dialog.parent(), editor.get());
    QCOMPARE(dialog.minimumSize(), QSize(800, 550));

    // The names the application sheet styles.
    const auto *sidebar = dialog.findChild<QFrame *>("SettingsSidebar");
    QVERIFY(sidebar);
    // Equal limits make the sidebar a fixed 220 wide.
    QCOMPARE(sidebar->minimumWidth(), 220);
    QCOMPARE(sidebar->maximumWidth(), 220);
    QCOMPARE(dialog.findChildren<QFrame *>("CardWidget").size(), 2);
    // findChildren returns siblings in the order they were added, so this also fixes the language
    // button before the theme button.
    QCOMPARE(dialog.findChildren<QPushButton *>("SidebarBtn"),
             (QList<QPushButton *>{dialog.btn_lang, dialog.btn_theme}));
    for (QPushButton *button : {dialog.btn_lang, dialog.btn_theme}) {
        QVERIFY(button->isCheckable());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->iconSize(), QSize(20, 20));
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->styleSheet().contains(
            "QPushButton#SidebarBtn:checked { background-color: #3498db; color: white; }"));
    }

    // Opens on the language page, with the active language checked.
    QCOMPARE(dialog.stack->count(), 2);
    QCOMPARE(dialog.stack->currentIndex(), 0);
    QVERIFY(dialog.btn_lang->isChecked());
    QVERIFY(!dialog.btn_theme->isChecked());
    QVERIFY(dialog.lang_buttons->exclusive());
    // The editor starts in English, and nothing in this test has changed that.
    QCOMPARE(dialog.lang_buttons->checkedButton(), radio_for(dialog, "en"));

    // The theme list: sorted names, the stored theme current.
    QStringList names;
    for (int row = 0; row < dialog.theme_list->count(); ++row)
        names.append(dialog.theme_list->item(row)->text());
    QCOMPARE(names, SORTED_THEMES);
    // Checked separately because the next line reads through the pointer.
    QVERIFY(dialog.theme_list->currentItem());
    QCOMPARE(dialog.theme_list->currentItem()->text(), QString("Dark Gray (1)"));
    QCOMPARE(dialog.theme_list->spacing(), 5);
}

// One list per language, in the order given in the comment on the column; dialog_texts() picks the
// entries by index, so a new text belongs at the end or the indexes there must change.
void TestSettingsDialog::dialog_texts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("expected"); // title, language, themes, search, apply, ok

    QTest::newRow("en")
        << "en"
        << QStringList{"Settings",    "Language",     "Themes", "Search theme...",
                       "Apply Theme", "Save && Close"}; // "&" doubled: shown, not an underline
    QTest::newRow("es") << "es"
                        << QStringList{"Configuracion",  "Idioma",       "Temas",
                                       "Buscar tema...", "Aplicar Tema", "Guardar y Cerrar"};
    QTest::newRow("ru") << "ru" << QStringList{QString::fromUtf16(u"Настройки"),
                                               QString::fromUtf16(u"Язык"),
                                               QString::fromUtf16(u"Темы"),
                                               QString::fromUtf16(u"Поиск темы..."),
                                               QString::fromUtf16(u"Применить тему"),
                                               QString::fromUtf16(u"Сохранить")};
    QTest::newRow("jp") << "jp" << QStringList{QString::fromUtf16(u"設定"),
                                               QString::fromUtf16(u"言語"),
                                               QString::fromUtf16(u"テーマ"),
                                               QString::fromUtf16(u"テーマを検索..."),
                                               QString::fromUtf16(u"テーマを適用"),
                                               QString::fromUtf16(u"保存して閉じる")};
}

void TestSettingsDialog::dialog_texts()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, expected);
    editor = std::make_unique<HandlingEditor>();
    // Set directly on the editor and before the dialog is made, because the dialog takes its texts
    // from the language at that moment. The main window is not rebuilt by this, and the test does
    // not look at it.
    editor->current_lang = lang;
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;

    QCOMPARE(dialog.windowTitle(), expected[0]);
    const QStringList labels = label_texts(dialog);
    QVERIFY2(labels.contains(' ' + expected[0]), qPrintable(labels.join('|'))); // sidebar title
    // Only labels are counted, so the sidebar buttons with the same word do not add to the number.
    // They also carry a leading space, as the checks below show.
    QCOMPARE(labels.count(expected[1]), 1);                                     // page headings
    QCOMPARE(labels.count(expected[2]), 1);
    QCOMPARE(dialog.btn_lang->text(), ' ' + expected[1]);
    QCOMPARE(dialog.btn_theme->text(), ' ' + expected[2]);
    QCOMPARE(dialog.theme_search->placeholderText(), expected[3]);
    QCOMPARE(dialog.apply_btn->text(), expected[4]);
    QCOMPARE(dialog.ok_btn->text(), expected[5]);

    // The languages are named in their own language whatever the UI language, and the
    // active one is checked.
    QStringList radios;
    // Joining caption and code into one string checks the pairing and the order together: swapped
    // codes would fail even if all the captions were right.
    for (QAbstractButton *button : dialog.lang_buttons->buttons())
        radios.append(button->text() + '=' + button->property("lang_code").toString());
    QCOMPARE(radios,
             (QStringList{"English=en", QString::fromUtf16(u"Español=es"),
                          QString::fromUtf16(u"Русский=ru"), QString::fromUtf16(u"日本語=jp")}));
    QCOMPARE(dialog.lang_buttons->checkedButton(), radio_for(dialog, lang));
}

// The stack index and the two checked states have to change together: language is page 0 and
// themes page 1.
void TestSettingsDialog::sidebar_switches_pages()
{
    editor = std::make_unique<HandlingEditor>();
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QVERIFY(show_and_wait(dialog));

    QTest::mouseClick(dialog.btn_theme, Qt::LeftButton);
    QCOMPARE(dialog.stack->currentIndex(), 1);
    QVERIFY(dialog.btn_theme->isChecked());
    QVERIFY(!dialog.btn_lang->isChecked());

    // A click on the checked button leaves it checked and the page in place.
    QTest::mouseClick(dialog.btn_theme, Qt::LeftButton);
    QCOMPARE(dialog.stack->currentIndex(), 1);
    QVERIFY(dialog.btn_theme->isChecked());
    QVERIFY(!dialog.btn_lang->isChecked());

    QTest::mouseClick(dialog.btn_lang, Qt::LeftButton);
    QCOMPARE(dialog.stack->currentIndex(), 0);
    QVERIFY(dialog.btn_lang->isChecked());
    QVERIFY(!dialog.btn_theme->isChecked());
}

void TestSettingsDialog::search_filters_without_changing_current()
{
    editor = std::make_unique<HandlingEditor>();
    // Applied before the dialog is built, because the dialog marks the stored theme as current
    // when it fills its list.
    editor->apply_theme("Dark Blue (2)");
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QVERIFY(show_and_wait(dialog));
    QTest::mouseClick(dialog.btn_theme, Qt::LeftButton);
    QListWidgetItem *current = dialog.theme_list->currentItem();
    QVERIFY(current);
    QCOMPARE(current->text(), QString("Dark Blue (2)"));

    // Upper case input finds "Gray" in the middle of a name, so the search ignores case and
    // matches any part of it.
    QTest::keyClicks(dialog.theme_search, "GRAY");
    QCOMPARE(visible_items(dialog.theme_list),
             (QStringList{"Dark Gray (1)", "Midnight Gray (12)"}));
    // The filter hides rows and does not remove them. That is why the count stays at 22 and the
    // item pointer taken earlier is still valid and still current.
    QCOMPARE(dialog.theme_list->count(), 22);
    QCOMPARE(dialog.theme_list->currentItem(), current);

    dialog.theme_search->clear();
    QCOMPARE(visible_items(dialog.theme_list), SORTED_THEMES);

    // An unclosed bracket has to be taken as plain text; read as a regular expression it would be
    // invalid. It matches the numbers 1 and 10 to 19, eleven themes in all.
    QTest::keyClicks(dialog.theme_search, "(1");
    QCOMPARE(visible_items(dialog.theme_list),
             (QStringList{"Dark Cyan (11)", "Dark Gray (1)", "Dark Teal (10)", "Midnight Blue (13)",
                          "Midnight Gray (12)", "Midnight Indigo (14)", "Midnight Orange (18)",
                          "Midnight Pink (16)", "Midnight Purple (15)", "Midnight Red (17)",
                          "Midnight Yellow (19)"}));

    // Nothing matches: every item hidden, and the hidden current item still applies.
    dialog.theme_search->setText("zzz");
    QVERIFY(visible_items(dialog.theme_list).isEmpty());
    // The theme is already active, so the stored value and the sheet are wiped first; otherwise
    // the checks would pass even if the button did nothing.
    store().remove("theme");
    qApp->setStyleSheet(QString());
    QTest::mouseClick(dialog.apply_btn, Qt::LeftButton);
    QCOMPARE(qApp->styleSheet(), sheet_of("Dark Blue (2)"));
    QCOMPARE(store().value("theme").toString(), QString("Dark Blue (2)"));
}

void TestSettingsDialog::mouse_click_applies_and_stores()
{
    editor = std::make_unique<HandlingEditor>();
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QVERIFY(show_and_wait(dialog));
    QTest::mouseClick(dialog.btn_theme, Qt::LeftButton);

    QListWidgetItem *red = item_named(dialog.theme_list, "Midnight Red (17)");
    QVERIFY(red);
    // The item is the twentieth of 22 and may lie below the visible part. A click needs a point
    // inside the viewport, so the list is scrolled before the item's rectangle is asked for.
    dialog.theme_list->scrollToItem(red);
    // The event goes to the viewport, the child widget that receives the mouse in an item view,
    // and visualItemRect() gives its position in the same coordinates.
    QTest::mouseClick(dialog.theme_list->viewport(), Qt::LeftButton, {},
                      dialog.theme_list->visualItemRect(red).center());
    QCOMPARE(dialog.theme_list->currentItem(), red);
    QCOMPARE(qApp->styleSheet(), sheet_of("Midnight Red (17)"));
    QCOMPARE(store().value("theme").toString(), QString("Midnight Red (17)"));

    // Clicking the active theme again writes it again.
    store().remove("theme");
    // The current item does not change on this click, so the write has to come from the click
    // itself and not from a change of selection.
    QTest::mouseClick(dialog.theme_list->viewport(), Qt::LeftButton, {},
                      dialog.theme_list->visualItemRect(red).center());
    QCOMPARE(store().value("theme").toString(), QString("Midnight Red (17)"));

    // Closing with the window's close button keeps the theme and leaves the language.
    const QString title = editor->windowTitle();
    dialog.close();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(qApp->styleSheet(), sheet_of("Midnight Red (17)"));
    QCOMPARE(store().value("theme").toString(), QString("Midnight Red (17)"));
    QCOMPARE(editor->current_lang, QString("en"));
    QCOMPARE(editor->windowTitle(), title);
}

void TestSettingsDialog::arrow_keys_move_without_applying()
{
    editor = std::make_unique<HandlingEditor>();
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QVERIFY(show_and_wait(dialog));
    QTest::mouseClick(dialog.btn_theme, Qt::LeftButton);
    // The list starts on the active theme, the third row, so the keys below move from there.
    dialog.theme_list->setFocus();
    QCOMPARE(dialog.theme_list->currentItem()->text(), QString("Dark Gray (1)"));

    QTest::keyClick(dialog.theme_list, Qt::Key_Down);
    QTest::keyClick(dialog.theme_list, Qt::Key_Down);
    QTest::keyClick(dialog.theme_list, Qt::Key_Up);
    // From "Dark Gray (1)" two steps down reach "Dark Indigo (3)" and one up returns to "Dark
    // Green (9)". The sheet and the stored name still belong to the start, so browsing with the
    // keys has no effect until it is confirmed.
    QCOMPARE(dialog.theme_list->currentItem()->text(), QString("Dark Green (9)"));
    QCOMPARE(qApp->styleSheet(), sheet_of("Dark Gray (1)"));
    QCOMPARE(store().value("theme").toString(), QString("Dark Gray (1)"));

    QTest::mouseClick(dialog.apply_btn, Qt::LeftButton);
    QCOMPARE(qApp->styleSheet(), sheet_of("Dark Green (9)"));
    QCOMPARE(store().value("theme").toString(), QString("Dark Green (9)"));

    // Enter in the list applies the current theme too, and leaves the dialog open.
    QTest::keyClick(dialog.theme_list, Qt::Key_Down);
    // A dialog can answer Return by pressing its default button, so the visibility check below
    // makes sure that the key confirmed the theme and did not also close the window.
    QTest::keyClick(dialog.theme_list, Qt::Key_Return);
    QCOMPARE(store().value("theme").toString(), QString("Dark Indigo (3)"));
    QVERIFY(dialog.isVisible());
}

void TestSettingsDialog::stored_name_outside_catalogue()
{
    // Differs from the default theme in the case of one letter. It has to be stored before the
    // editor is built, since the constructor is what reads it.
    store().setValue("theme", "Dark gray (1)");
    editor = std::make_unique<HandlingEditor>();
    // Start-up leaves the plain look and the stored value alone.
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(store().value("theme").toString(), QString("Dark gray (1)"));

    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QVERIFY(show_and_wait(dialog));
    QTest::mouseClick(dialog.btn_theme, Qt::LeftButton);
    // The list does not fall back to the first row or to a near match, so there is no theme to
    // apply and the button below must do nothing.
    QCOMPARE(dialog.theme_list->currentItem(), nullptr);

    QTest::mouseClick(dialog.apply_btn, Qt::LeftButton);
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(store().value("theme").toString(), QString("Dark gray (1)"));

    // From the keyboard an item becomes current; the apply button then applies it.
    dialog.theme_list->setFocus();
    QTest::keyClick(dialog.theme_list, Qt::Key_Down);
    QVERIFY(dialog.theme_list->currentItem());
    QCOMPARE(qApp->styleSheet(), QString());
    // The name is read from the list and not assumed, because a view may pick a current item when
    // it gets the focus, which decides where one step down leads.
    const QString reached = dialog.theme_list->currentItem()->text();
    QTest::mouseClick(dialog.apply_btn, Qt::LeftButton);
    QCOMPARE(store().value("theme").toString(), reached);
    // Looked up directly because sheet_of() takes a C string and this name is known only at run
    // time.
    QCOMPARE(qApp->styleSheet(), get_stylesheet(*THEME_COLORS().find(reached)));
}

// The first row clicks the language that is already checked, to show that accepting without a
// change leaves the texts in place.
void TestSettingsDialog::ok_switches_language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("en, nothing touched") << "en";
    QTest::newRow("es") << "es";
    QTest::newRow("ru") << "ru";
    QTest::newRow("jp") << "jp";
}

void TestSettingsDialog::ok_switches_language()
{
    QFETCH(QString, lang);
    editor = std::make_unique<HandlingEditor>();
    // Taken before the switch, in the start-up language, to be compared at the end.
    const QString status = editor->status_label->text();
    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    QVERIFY(show_and_wait(dialog));
    QTest::mouseClick(radio_for(dialog, lang), Qt::LeftButton);
    QTest::mouseClick(dialog.ok_btn, Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(editor->current_lang, lang);

    // Looks up the expected text in the language of the current row, using the keys of the
    // application's own table.
    const auto t = [&lang](const char *key) {
        return texts::strict(lang, QString::fromLatin1(key));
    };
    // "[*]" is Qt's placeholder for the mark of unsaved changes. windowTitle() returns it as it
    // stands, so it has to be part of the expected text.
    QCOMPARE(editor->windowTitle(), t("title") + "[*]");
    QCOMPARE(menu_titles(*editor),
             (QStringList{t("menu_file"), t("menu_edit"), t("menu_filters"), t("menu_tools"),
                          t("menu_settings"), t("menu_help")}));
    QCOMPARE(editor->search_edit->placeholderText(), t("search"));
    QCOMPARE(editor->reset_btn->text(), t("action_reset"));

    QStringList titles;
    for (const auto &[box, category] : editor->group_boxes_data)
        titles.append(box->title().replace("&&", "&")); // the widget's form of "&"
    QCOMPARE(titles, (QStringList{t("cat_engine"), t("cat_brakes"), t("cat_traction"),
                                  t("cat_susp"), t("cat_misc")}));
    // The count comes first, because the loop below would also pass on an empty map. Each field
    // key doubles as the translation key of its label.
    QCOMPARE(editor->field_widgets.size(), 26);
    for (const auto &[key, widgets] : editor->field_widgets)
        QCOMPARE(widgets.label->text(), texts::strict(lang, key));

    // The status text keeps its language; the language itself is never stored.
    QCOMPARE(editor->status_label->text(), status);
    // init() emptied the store, so this is the complete list of what the editor and the dialog
    // wrote.
    QCOMPARE(store().allKeys(), QStringList{"theme"});
}

// Goes the whole way from the menu entry through the modal dialog to the rebuilt menu bar.
// trigger() does not return until the dialog is closed, so what happens inside it must be queued
// beforehand.
void TestSettingsDialog::settings_menu_entry_switches_language()
{
    editor = std::make_unique<HandlingEditor>();
    QVERIFY(show_and_wait(*editor));

    // Pick Japanese inside the modal dialog that the Settings entry runs.
    bool seen = false;
    QObject context; // cancels the timers if the dialog never opens
    // A zero timer does not fire until an event loop runs, and the next one is the loop of the
    // dialog opened by trigger() below. If another window or none is modal by then, seen stays
    // false and the check after trigger() fails.
    QTimer::singleShot(0, &context, [&seen] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        radio_for(*dialog, "jp")->click();
        dialog->ok_btn->click();
    });
    // Index 4 is the settings menu, after file, edit, filters and tools. The position is used
    // because the title depends on the language.
    QMenu *settings_menu = editor->menuBar()->actions().at(4)->menu();
    QVERIFY(settings_menu);
    QCOMPARE(settings_menu->actions().size(), 1);
    settings_menu->actions().first()->trigger();
    QVERIFY(seen);
    // Objects given to deleteLater() stay until an event loop handles them, and the test does not
    // return to one here. Delivering those events now removes the old menu entries, so the Save
    // shortcut is counted among live actions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(editor->current_lang, QString("jp"));
    QCOMPARE(editor->windowTitle(), QString::fromUtf16(u"Velmoria ハンドリングエディタ[*]"));
    QCOMPARE(menu_titles(*editor).at(4), QString::fromUtf16(u"設定"));
    // The rebuilt bar holds one Save entry with Ctrl+S, not a stale one beside it.
    int save_shortcuts = 0;
    for (const QAction *action : editor->findChildren<QAction *>()) {
        if (action->shortcut() == QKeySequence("Ctrl+S"))
            ++save_shortcuts;
    }
    QCOMPARE(save_shortcuts, 1);

    // A second opening starts afresh in the new language.
    QTimer::singleShot(0, &context, [] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QCOMPARE(dialog->windowTitle(), QString::fromUtf16(u"設定"));
        // The language page is first again, whatever page an earlier dialog was on, and rejecting
        // this one must leave Japanese active.
        QCOMPARE(dialog->stack->currentIndex(), 0);
        dialog->reject();
    });
    // The menu is looked up again and the earlier pointer is not reused, because the language
    // switch replaced the bar it belonged to.
    editor->menuBar()->actions().at(4)->menu()->actions().first()->trigger();
    QCOMPARE(editor->current_lang, QString("jp"));
}

// Follows texts that are already on screen through a switch to Russian: the status text and an
// open calculator keep theirs, while later ones use the new language.
void TestSettingsDialog::status_text_keeps_its_language()
{
    // Written to the resource folder before the editor is built, because the editor loads it at
    // start-up; the vehicle count of 1 below confirms that.
    QFile handling(base->filePath("handling.txt"));
    QVERIFY(handling.open(QIODevice::WriteOnly));
    handling.write("MESA 1500.0 4000.0 2.0 80 0.75 0.85 0.5 5 200.0 25.0 10.0 R P 8.0 0.5 0 30.0 "
                   "1.2 0.1 0.0 0.3 -0.15 0.5 0.3 0.25 0.6 25000\n");
    handling.close();
    editor = std::make_unique<HandlingEditor>();
    QCOMPARE(editor->vehicle_list->count(), 1);

    // The calculator works on the selected vehicle, so a row is chosen before it is opened.
    editor->vehicle_list->setCurrentRow(0);
    // The tests do not own the tool windows. A QPointer becomes null if one is deleted, so the
    // switch cannot leave a dangling pointer behind.
    QPointer<QDialog> calculator_before = editor->open_calculator();
    QVERIFY(calculator_before);

    const std::unique_ptr<SettingsDialog> owned = editor->make_settings_dialog();
    SettingsDialog &dialog = *owned;
    // The dialog is never shown here, so the button is set and the slot called directly; mouse
    // clicks would need a visible window.
    radio_for(dialog, "ru")->setChecked(true);
    dialog.save_and_close();
    QCOMPARE(editor->status_label->text(), QString("System Ready"));

    // Open tool windows keep the texts they were built with; new ones use the new language.
    QPointer<QDialog> calculator_after = editor->open_calculator();
    QVERIFY(calculator_after);
    const QString russian_accel = QString::fromUtf16(u"Ускорение");
    // The old window is checked for the English text as well as for the absence of the Russian
    // one, so a window that lost its labels would not pass.
    QVERIFY(label_texts(*calculator_before).join('|').contains("Accel"));
    QVERIFY(!label_texts(*calculator_before).join('|').contains(russian_accel));
    QVERIFY(label_texts(*calculator_after).join('|').contains(russian_accel));

    // The next status change comes in the new language.
    auto *mass = qobject_cast<QDoubleSpinBox *>(editor->field("mass")->editor);
    QVERIFY(mass);
    // The file gives a mass of 1500. A spin box signals a change only when the value differs, so
    // 1600 is needed to trigger the new status text.
    mass->setValue(1600);
    QCOMPARE(editor->status_label->text(), QString::fromUtf16(u"Изменено"));
    QCOMPARE(editor->field("mass")->label->text(), QString::fromUtf16(u"Масса (кг)"));
}

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
