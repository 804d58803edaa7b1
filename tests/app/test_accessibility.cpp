// What assistive tools hear: the accessible names of the main window's controls and of
// the tool windows, read through QAccessible as a screen reader reads them.

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "handling/field_defs.h"
#include "tools/about_dialog.h"
#include "tools/bar_comparator.h"
#include "tools/interactive_calculator.h"
#include "tools/technical_guide.h"
#include "ui/settings_dialog.h"
#include "ui/translations.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Checks the names and descriptions that Qt hands to assistive tools for the main window and its
// tool windows. initTestCase first points the resources at a temporary folder and clears the
// settings; make_window then writes these two vehicles there and builds a new editor for each
// test. The tests switch language, type a value or open a tool, and compare what QAccessible
// reports with the texts tables. controls_heard walks the accessible tree, and
// verify_every_control_named builds on it to catch controls that nobody listed by hand.
const QByteArray TWO_VEHICLES = "; two vehicles\n"
                                "ALPHA 1500.0 4000.0 2.0 7 8 80 0.75 0.85 0.5 5 200.0 25.0 10.0 R "
                                "P 8.0 0.5 0 30.0 1.2 0.1 0.0 0.3 "
                                "-0.15 0.5 0.3 0.25 0.6 25000\n"
                                "BETA 1200.0 3000.0 2.5 7 8 80 0.8 0.8 0.5 4 180.0 20.0 12.0 F P "
                                "7.0 0.6 0 35.0 1.0 0.1 0.0 0.3 "
                                "-0.1 0.5 0.3 0.2 0.5 15000\n";

// The roles a user moves to with Tab and types into or presses.
bool is_control(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::PushButton:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::List:
        return true;
    // Labels, groups and plain containers end up here: the walk does not record them but still
    // looks at their children.
    default:
        return false;
    }
}

// The widget pointer is borrowed from the window that was walked, so an entry must not be used
// after that window is gone.
struct Heard {
    QWidget *widget;
    QAccessible::Role role;
    QString name;
};

// Every control under the window's accessible interface, with the name it is announced by.
QList<Heard> controls_heard(QWidget *window)
{
    QList<Heard> heard;
    // A std::function is used because the lambda has to call itself by name.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (!node)
            return;
        if (is_control(node->role())) {
            // A node with a control's role but no QWidget behind it is not recorded, since Heard
            // has to name a widget class in its failure text.
            if (auto *widget = qobject_cast<QWidget *>(node->object()))
                heard.append({widget, node->role(), node->text(QAccessible::Name)});
            // A combo box's popup list and a spin box's inner line are parts of it.
            if (node->role() == QAccessible::ComboBox || node->role() == QAccessible::SpinBox)
                return;
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return heard;
}

QString name_of(QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    // A widget without an interface yields an empty name, so a comparison with the expected text
    // fails instead of crashing.
    return node ? node->text(QAccessible::Name) : QString();
}

// Fails with the first control that has no name.
void verify_every_control_named(QWidget *window)
{
    // A failed QVERIFY2 returns from this helper only: the test counts as failed, but the caller
    // runs on.
    const QList<Heard> heard = controls_heard(window);
    // With no controls found the loop below would pass without checking anything, so an empty
    // result is a failure of its own.
    QVERIFY2(!heard.isEmpty(), qPrintable(window->metaObject()->className()));
    for (const Heard &control : heard) {
        // A name made only of blanks counts as missing.
        QVERIFY2(!control.name.trimmed().isEmpty(),
                 qPrintable(QStringLiteral("%1 (role %2) in %3 has no accessible name")
                                .arg(QString::fromLatin1(control.widget->metaObject()->className()))
                                .arg(int(control.role))
                                .arg(QString::fromLatin1(window->metaObject()->className()))));
    }
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // Rewrites the default file before constructing the editor, because the editor reads it at
    // start-up. Truncating gives each test the same two vehicles. A failed write returns null,
    // which callers must check.
    std::unique_ptr<HandlingEditor> make_window()
    {
        QFile file(resources::DEFAULT_HANDLING());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(TWO_VEHICLES) != TWO_VEHICLES.size())
            return nullptr;
        // Closing flushes the bytes, so the editor does not read a half-written file.
        file.close();
        auto w = std::make_unique<HandlingEditor>();
        w->resize(1100, 800);
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        // Prompts take scripted answers from here on, so no test waits for a user at a dialog.
        prompts::set_scripted(true);
        // Makes Qt behave as if a screen reader were attached, for code that asks whether
        // accessibility is active.
        QAccessible::setActive(true);
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        resources::set_base_dir(dir->path());
        QSettings settings("TARVELIN", "HandlingEditor");
        // Values stored by an earlier run would otherwise shape the first window.
        settings.clear();
    }

    void main_window_names_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("at start") << QStringList();
        QTest::newRow("Spanish") << QStringList{"es"};
        QTest::newRow("Russian") << QStringList{"ru"};
        QTest::newRow("Japanese") << QStringList{"jp"};
        QTest::newRow("Russian, then English") << QStringList{"ru", "en"};
        QTest::newRow("code outside the table") << QStringList{"es", "xx"};
    }

    // Each field is announced by its own label in the language shown, never by the
    // title of its group; the search box, the list and the button have names too.
    void main_window_names()
    {
        QFETCH(QStringList, switches);
        auto w = make_window();
        QVERIFY(w);
        // The switches run in order, so a row with two codes catches names left over from the
        // first language.
        for (const QString &code : switches)
            w->change_lang(code);
        // The expected texts follow the language the window says it is in after the last switch,
        // with English for a code outside the table.
        const texts::TextMap &shown = texts::language_or_english(w->current_lang);

        int fields = 0;
        for (const auto &[category, defs] : FIELD_DEFS()) {
            for (const FieldDef &def : defs) {
                const HandlingEditor::FieldWidgets *widgets = w->field(def.key);
                QVERIFY(widgets);
                const QString label = shown.value(def.key);
                QCOMPARE(widgets->label->text(), label);
                QCOMPARE(name_of(widgets->editor), label);
                ++fields;
            }
        }
        // Equal counts show that the window holds no field beyond those defined, which the loop
        // alone would miss.
        QCOMPARE(fields, w->field_widgets.size());

        QCOMPARE(name_of(w->search_edit), shown.value("search"));
        QCOMPARE(name_of(w->vehicle_list), shown.value("a11y_vehicles"));
        QCOMPARE(name_of(w->reset_btn), shown.value("action_reset"));
        verify_every_control_named(w.get());
    }

    void changed_values_are_described_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << "en";
        QTest::newRow("es") << "es";
        QTest::newRow("jp") << "jp";
    }

    // A field whose value differs from the file, and its vehicle in the list, are
    // described as changed to a screen reader; the others are not.
    void changed_values_are_described()
    {
        QFETCH(QString, lang);
        auto w = make_window();
        QVERIFY(w);
        w->change_lang(lang);
        // Row 1 is BETA, whose mass goes from 1200.0 to 1777.
        w->vehicle_list->setCurrentRow(1);
        auto *mass = qobject_cast<QAbstractSpinBox *>(w->field("mass")->editor);
        QVERIFY(mass);
        mass->setFocus();
        mass->selectAll();
        QTest::keyClicks(mass, "1777");
        const QString changed = texts::strict(lang, "mark_changed");
        auto description = [](QWidget *widget) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
            return node ? node->text(QAccessible::Description) : QString();
        };
        QCOMPARE(description(mass), changed);
        // An untouched field must have an empty description, or the mark would say nothing.
        QCOMPARE(description(w->field("turnMass")->editor), QString());

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->vehicle_list);
        QVERIFY(list);
        QStringList described;
        // Collects the names of all marked items, so the comparison below fails if BETA lacks the
        // mark and also if ALPHA has it.
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *item = list->child(i);
            if (item && item->text(QAccessible::Description) == changed)
                described << item->text(QAccessible::Name);
        }
        QCOMPARE(described, QStringList{"BETA"});
    }

    // A group title with "&" is shown with the "&" doubled, but announced plainly.
    void ampersand_titles_stay_plain()
    {
        auto w = make_window();
        QVERIFY(w);
        QGroupBox *engine = w->group_boxes_data.first().first;
        // A single & in a group box title marks a shortcut letter, so the visible title has to
        // double it.
        QCOMPARE(engine->title(), QStringLiteral("Engine && Transmission"));
        QCOMPARE(name_of(engine), QStringLiteral("Engine & Transmission"));
        QCOMPARE(name_of(w->field("mass")->editor), QStringLiteral("Mass (Kg)"));
    }

    void tool_windows_named_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("calculator") << "calculator";
        QTest::newRow("comparator") << "comparator";
        QTest::newRow("guide") << "guide";
        QTest::newRow("about") << "about";
        QTest::newRow("settings") << "settings";
    }

    // Every tool window has a title to be announced by, and every control in it a name.
    void tool_windows_named()
    {
        QFETCH(QString, tool);
        auto w = make_window();
        QVERIFY(w);
        // The calculator opens only for a selected vehicle; the other tools do not depend on this
        // row.
        w->vehicle_list->setCurrentRow(0);
        QWidget *window = nullptr;
        // The settings dialog belongs to the caller. Declared after w, it is destroyed before the
        // window it came from.
        std::unique_ptr<SettingsDialog> settings;
        if (tool == "calculator") {
            window = w->open_calculator();
        } else if (tool == "comparator") {
            window = w->open_comparator();
        } else if (tool == "guide") {
            window = w->open_guide();
        } else if (tool == "about") {
            window = w->open_about();
        } else {
            settings = w->make_settings_dialog();
            settings->show();
            window = settings.get();
        }
        QVERIFY(window);
        QVERIFY(!name_of(window).trimmed().isEmpty());
        QCOMPARE(name_of(window), window->windowTitle());
        if (tool != "about") // the About window holds no control
            verify_every_control_named(window);
        if (tool == "calculator") {
            // Its inputs are named by their labels.
            QStringList names;
            for (const Heard &control : controls_heard(window))
                names << control.name;
            // The list is compared whole, so a further control or another order in the tree fails
            // too.
            QCOMPARE(names, (QStringList{texts::strict("en", "calc_mass"),
                                         texts::strict("en", "calc_accel"),
                                         texts::strict("en", "calc_top")}));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
