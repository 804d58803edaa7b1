/*
 * Checks the comparison dialog: two choosers pick vehicles from a shared document, and compare()
 * fills vbox with one row per compared field. The helpers build a two-vehicle document, set the
 * choosers and read a row back by widget position, so the tests depend on the row order mass, top
 * speed, acceleration, grip and on six widgets in a row. A test has to call compare(), or click
 * the button, before reading rows, because a new dialog has none. Other tests cover row
 * replacement, the lifetime of the document and missing vehicles.
 */
#include "tool_fixtures.h"

#include "tools/bar_comparator.h"
#include "ui/translations.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// What one result row shows, read from its widgets in layout order.
struct Row {
    QString key;
    QString label_a;
    QString label_b;
    int bar_a = 0;
    int bar_b = 0;
};

// Walks from the result layout to the row's frame, then to the widget at a place in the frame's
// own layout. Nothing is checked on the way, so row must be below vbox->count() and position below
// 6; callers test the count first.
QWidget *row_widget(const BarComparator &comp, int row, int position)
{
    return comp.vbox->itemAt(row)->widget()->layout()->itemAt(position)->widget();
}

// Positions 1 and 2 belong to the first vehicle, 4 and 5 to the second, and 3 is the separator,
// which is skipped. The second side is mirrored, so its bar comes before its label. If the widgets
// of a row are reordered, these numbers have to change with them.
Row read_row(const BarComparator &comp, int row)
{
    Row r;
    r.key = qobject_cast<QLabel *>(row_widget(comp, row, 0))->text();
    r.label_a = qobject_cast<QLabel *>(row_widget(comp, row, 1))->text();
    r.bar_a = qobject_cast<QProgressBar *>(row_widget(comp, row, 2))->value();
    r.bar_b = qobject_cast<QProgressBar *>(row_widget(comp, row, 4))->value();
    r.label_b = qobject_cast<QLabel *>(row_widget(comp, row, 5))->text();
    return r;
}

QString bold(const QString &text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

// The vehicles differ in the one field given; make_car sets the other compared fields to 1. The
// identifiers are what choose() looks for in the choosers.
std::shared_ptr<HandlingDocument> two_cars(const QString &key, const QString &a, const QString &b)
{
    auto doc = std::make_shared<HandlingDocument>();
    doc->cars.insert(make_car(QStringLiteral("ALPHA"), {{key, a}}));
    doc->cars.insert(make_car(QStringLiteral("BRAVO"), {{key, b}}));
    return doc;
}

// On a combo box that is not editable, setCurrentText selects the matching item and does nothing
// when there is none, so both names must be in the document. It does not run the comparison.
void choose(BarComparator &comp, const QString &a, const QString &b)
{
    comp.c1->setCurrentText(a);
    comp.c2->setCurrentText(b);
}

// QProgressBar's value before any setValue: empty, below its range.
constexpr int EMPTY = -1;

} // namespace

class ComparatorTest : public QObject {
    Q_OBJECT

private slots:
    void choosers_sorted_and_first_against_itself();
    void values_and_bars_data();
    void values_and_bars();
    void row_layout();
    void compare_replaces_rows();
    void reads_the_shared_document_on_each_compare();
    void keeps_document_alive_after_owner_lets_go();
    void nothing_to_compare();
};

void ComparatorTest::choosers_sorted_and_first_against_itself()
{
    auto doc = std::make_shared<HandlingDocument>();
    // Inserted out of order on purpose. The expected order goes by character code: "_" (0x5F)
    // follows "Z" (0x5A), and "À" (0xC0) follows both, where a locale-aware sort would put it near
    // "A".
    for (const char *id : {"ZR350", "_TEST", "ADMIRAL", "BANSHEE", "ÀNGEL"})
        doc->cars.insert(
            make_car(QString::fromUtf8(id), {{field_keys::mass, QStringLiteral("1400")},
                                             {field_keys::tractionMult, QStringLiteral("0.75")}}));
    QWidget parent;
    BarComparator comp(doc, &parent, QStringLiteral("en"));

    const QStringList order = {"ADMIRAL", "BANSHEE", "ZR350", "_TEST", QString::fromUtf8("ÀNGEL")};
    for (QComboBox *chooser : {comp.c1, comp.c2}) {
        QVERIFY(!chooser->isEditable());
        QStringList items;
        for (int i = 0; i < chooser->count(); ++i)
            items << chooser->itemText(i);
        QCOMPARE(items, order);
        QCOMPARE(chooser->currentText(), QStringLiteral("ADMIRAL"));
    }
    // Opening the dialog does not compare anything by itself, although both choosers already hold
    // a vehicle.
    QCOMPARE(comp.vbox->count(), 0);

    // The button runs the comparison.
    auto *button = comp.findChild<QPushButton *>();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("COMPARE"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(comp.vbox->count(), 4);

    const Row mass = read_row(comp, 0);
    QCOMPARE(mass.label_a, bold("1400"));
    QCOMPARE(mass.label_b, bold("1400"));
    QCOMPARE(mass.bar_a, 100);
    QCOMPARE(mass.bar_b, 100);
    // The grip label rounds 0.75 to 1 while the bar is drawn from the unrounded value against 1,
    // hence 75.
    const Row grip = read_row(comp, 3);
    QCOMPARE(grip.label_a, bold("1"));
    QCOMPARE(grip.bar_a, 75);
    QCOMPARE(grip.bar_b, 75);
}

// A bar agrees with value / max(a, b, 1) * 100, cut to a whole number, and a label shows the value
// rounded to a whole number. For 1400 against 1700 that is 82.35, so 82 and 100. The row column
// has to be the place of the key in the result area; the test checks that pairing through the key
// label.
void ComparatorTest::values_and_bars_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("label_a");
    QTest::addColumn<QString>("label_b");
    QTest::addColumn<int>("bar_a");
    QTest::addColumn<int>("bar_b");

    QTest::newRow("masses") << field_keys::mass << 0 << "1400"
                            << "1700"
                            << "1400"
                            << "1700" << 82 << 100;
    // Below 1 both are drawn against 1, not against each other.
    QTest::newRow("grip below one") << field_keys::tractionMult << 3 << "0.7"
                                    << "0.9"
                                    << "1"
                                    << "1" << 70 << 90;
    // 0.57 / 1 * 100 is 56.999..., truncated.
    QTest::newRow("truncated") << field_keys::tractionMult << 3 << "0.57"
                               << "0.6"
                               << "1"
                               << "1" << 56 << 60;
    QTest::newRow("negative") << field_keys::maxVelocity << 1 << "-5"
                              << "10"
                              << "-5"
                              << "10" << EMPTY << 100;
    // The label keeps the sign of a value that rounds to zero. The bars separate the two sides:
    // -0.4 gives -40 percent and stays unset, while 0 sets the bar to 0.
    QTest::newRow("negative zero") << field_keys::engineAccel << 2 << "-0.4"
                                   << "0"
                                   << "-0"
                                   << "0" << EMPTY << 0;
    // The lower limit of 1 on the divisor also keeps 0 against 0 from being divided by zero.
    QTest::newRow("two zeros") << field_keys::mass << 0 << "0"
                               << "0"
                               << "0"
                               << "0" << 0 << 0;
    // Halves go to the even whole number.
    QTest::newRow("halves") << field_keys::maxVelocity << 1 << "2.5"
                            << "1700.5"
                            << "2"
                            << "1700" << 0 << 100;
    // 1.5 goes up to 2, its even neighbour, while 0.75 simply rounds to 1. The larger value is
    // above 1 and becomes the divisor, so 0.75 / 1.5 gives 50.
    QTest::newRow("halves up") << field_keys::engineAccel << 2 << "1.5"
                               << "0.75"
                               << "2"
                               << "1" << 100 << 50;
    QTest::newRow("not a number") << field_keys::mass << 0 << "1,5"
                                  << "abc"
                                  << "0"
                                  << "0" << 0 << 0;
    QTest::newRow("exponent and blanks") << field_keys::mass << 0 << " 1.4e3 "
                                         << "1700"
                                         << "1400"
                                         << "1700" << 82 << 100;
    // Far beyond the int range on purpose: the label must print every digit, and the percentage
    // must still count as negative instead of wrapping into the range of the bar.
    QTest::newRow("huge negative") << field_keys::mass << 0 << "-1e20"
                                   << "1"
                                   << "-100000000000000000000"
                                   << "1" << EMPTY << 100;
}

void ComparatorTest::values_and_bars()
{
    QFETCH(QString, key);
    QFETCH(int, row);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, label_a);
    QFETCH(QString, label_b);
    QFETCH(int, bar_a);
    QFETCH(int, bar_b);

    QWidget parent;
    // The test keeps no pointer to the document, so the dialog's own share is what keeps the
    // vehicles alive here.
    BarComparator comp(two_cars(key, a, b), &parent, QStringLiteral("en"));
    choose(comp, QStringLiteral("ALPHA"), QStringLiteral("BRAVO"));
    comp.compare();

    QCOMPARE(comp.vbox->count(), 4);
    const Row r = read_row(comp, row);
    QCOMPARE(r.key, key.toUpper());
    QCOMPARE(r.label_a, bold(label_a));
    QCOMPARE(r.label_b, bold(label_b));
    QCOMPARE(r.bar_a, bar_a);
    QCOMPARE(r.bar_b, bar_b);
}

// Uses Spanish to separate what is translated from what is not: the separator and the header
// follow the language, while the field names and the window title do not. The choosers are left
// alone, so ALPHA is compared with itself.
void ComparatorTest::row_layout()
{
    QWidget parent;
    BarComparator comp(two_cars(field_keys::mass, QStringLiteral("1400"), QStringLiteral("1700")),
                       &parent, QStringLiteral("es"));
    comp.compare();

    const QStringList keys = {"MASS", "MAXVELOCITY", "ENGINEACCEL", "TRACTIONMULT"};
    for (int i = 0; i < 4; ++i) {
        auto *row = qobject_cast<QFrame *>(comp.vbox->itemAt(i)->widget());
        QVERIFY(row);
        QCOMPARE(row->objectName(), QStringLiteral("CardWidget"));
        QCOMPARE(row->layout()->count(), 6);
        QCOMPARE(row->layout()->contentsMargins(), QMargins(10, 5, 10, 5));
        QCOMPARE(read_row(comp, i).key, keys[i]);

        auto *value_a = qobject_cast<QLabel *>(row_widget(comp, i, 1));
        auto *bar_a = qobject_cast<QProgressBar *>(row_widget(comp, i, 2));
        auto *vs = qobject_cast<QLabel *>(row_widget(comp, i, 3));
        auto *bar_b = qobject_cast<QProgressBar *>(row_widget(comp, i, 4));
        auto *value_b = qobject_cast<QLabel *>(row_widget(comp, i, 5));
        // Checked before the pointers are used: a failed QVERIFY leaves the test function, so a
        // widget of the wrong type is reported and not dereferenced.
        QVERIFY(value_a && bar_a && vs && bar_b && value_b);
        QCOMPARE(value_a->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(value_b->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(vs->alignment(), Qt::AlignCenter);
        QCOMPARE(vs->text(), bold(texts::strict(QStringLiteral("es"), QStringLiteral("comp_vs"))));
        for (QProgressBar *bar : {bar_a, bar_b}) {
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 100);
            // A progress bar prints its percentage by default; the empty text shows that this is
            // switched off.
            QCOMPARE(bar->text(), QString());
            QCOMPARE(bar->minimumHeight(), 10);
            QCOMPARE(bar->maximumHeight(), 10);
        }
        // The two sides are told apart by colour, so each bar must carry its own.
        QVERIFY(bar_a->styleSheet().contains(QStringLiteral("#3498db")));
        QVERIFY(bar_b->styleSheet().contains(QStringLiteral("#e74c3c")));
    }

    QCOMPARE(comp.windowTitle(), QStringLiteral("Visual Comparator"));
    auto *header = comp.findChild<QLabel *>(QStringLiteral("HeaderLabel"));
    QVERIFY(header);
    QCOMPARE(header->text(), texts::strict(QStringLiteral("es"), QStringLiteral("tool_comp")));
    auto *scroll = comp.findChild<QScrollArea *>();
    QVERIFY(scroll && scroll->widgetResizable());
    // compare() puts its rows into vbox, so that layout has to be the one inside the scroll area
    // for the rows to be seen and scrolled.
    QCOMPARE(scroll->widget()->layout(), comp.vbox);
}

void ComparatorTest::compare_replaces_rows()
{
    QWidget parent;
    BarComparator comp(two_cars(field_keys::mass, QStringLiteral("1400"), QStringLiteral("1700")),
                       &parent, QStringLiteral("en"));
    comp.compare();
    // A QPointer turns null when its widget is deleted. No event loop runs between the two
    // comparisons, so the old rows have to be deleted at once; a deferred deletion would still be
    // pending at the check.
    QPointer<QWidget> first_row = comp.vbox->itemAt(0)->widget();

    choose(comp, QStringLiteral("BRAVO"), QStringLiteral("ALPHA"));
    comp.compare();
    QCOMPARE(comp.vbox->count(), 4);
    QVERIFY(first_row.isNull());
    // Only the four new rows are left in the result area.
    QCOMPARE(comp.vbox->parentWidget()->findChildren<QFrame *>(Qt::FindDirectChildrenOnly).size(),
             4);
    const Row mass = read_row(comp, 0);
    QCOMPARE(mass.label_a, bold("1700"));
    // The vehicles have changed sides, so the 82 that belonged to the left bar is now on the
    // right.
    QCOMPARE(mass.bar_b, 82);
}

void ComparatorTest::reads_the_shared_document_on_each_compare()
{
    auto doc = two_cars(field_keys::mass, QStringLiteral("1400"), QStringLiteral("1700"));
    QWidget parent;
    BarComparator comp(doc, &parent, QStringLiteral("en"));
    choose(comp, QStringLiteral("ALPHA"), QStringLiteral("BRAVO"));
    comp.compare();
    QCOMPARE(read_row(comp, 0).bar_a, 82);

    // An edit made in the main window after opening.
    doc->cars.find(QStringLiteral("ALPHA"))->set(field_keys::mass, QStringLiteral("3400"));
    comp.compare();
    const Row mass = read_row(comp, 0);
    QCOMPARE(mass.label_a, bold("3400"));
    QCOMPARE(mass.bar_a, 100);
    QCOMPARE(mass.bar_b, 50);
}

void ComparatorTest::keeps_document_alive_after_owner_lets_go()
{
    auto doc = two_cars(field_keys::mass, QStringLiteral("1400"), QStringLiteral("1700"));
    QWidget parent;
    BarComparator comp(doc, &parent, QStringLiteral("en"));
    // The main window loads another file: its pointer moves on, the dialog's stays.
    doc = std::make_shared<HandlingDocument>();
    choose(comp, QStringLiteral("ALPHA"), QStringLiteral("BRAVO"));
    comp.compare();
    QCOMPARE(comp.vbox->count(), 4);
    QCOMPARE(read_row(comp, 0).label_b, bold("1700"));
    // The choosers keep the two vehicles of the old document although the new one is empty.
    QCOMPARE(comp.c1->count(), 2);
}

void ComparatorTest::nothing_to_compare()
{
    // With no vehicles there is no current name to look up, so compare() must leave the area
    // empty. The null document after it has to pass through both the constructor and compare().
    QWidget parent;
    BarComparator empty(std::make_shared<HandlingDocument>(), &parent, QStringLiteral("en"));
    QCOMPARE(empty.c1->count(), 0);
    QCOMPARE(empty.c2->count(), 0);
    empty.compare();
    QCOMPARE(empty.vbox->count(), 0);

    BarComparator none(nullptr, &parent, QStringLiteral("en"));
    none.compare();
    QCOMPARE(none.vbox->count(), 0);

    // A chooser without a vehicle: the old rows go and no new ones come.
    BarComparator comp(two_cars(field_keys::mass, QStringLiteral("1"), QStringLiteral("2")),
                       &parent, QStringLiteral("en"));
    comp.compare();
    QCOMPARE(comp.vbox->count(), 4);
    // Clearing one chooser leaves it without a current text while the other still names a vehicle,
    // so one missing side is enough to get no rows.
    comp.c2->clear();
    comp.compare();
    QCOMPARE(comp.vbox->count(), 0);
}

QTEST_MAIN(ComparatorTest)
#include "test_comparator.moc"
