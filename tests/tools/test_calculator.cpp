/*
 * Drives the calculator dialog from vehicle records and compares its inputs and its result label
 * with expected values. Each test builds a record with make_car, hands it to an
 * InteractiveCalculator and reads the dialog's public widgets. The data table covers how field
 * text turns into input values and how the estimates round; the other tests cover retyping, the
 * header and the language. The dialogs are built on the stack after their parent widget, so they
 * are destroyed first and leave no child for the parent to delete.
 */
#include "tool_fixtures.h"

#include "tools/interactive_calculator.h"
#include "ui/translations.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Takes ready-made strings, so each row states the rounding it expects instead of repeating the
// arithmetic. The three-argument arg() fills the markers in one pass, so inserted text is not
// searched for markers again.
QString result_text(const QString &top, const QString &zero_to_100, const QString &pw)
{
    return QStringLiteral("<b style='font-size:24px'>%1</b> Km/h (Est. Top)<br>"
                          "<b style='font-size:24px'>%2</b> s (0-100 Km/h)<br>"
                          "<b style='font-size:24px'>%3</b> P/W Ratio")
        .arg(top, zero_to_100, pw);
}

} // namespace

class CalculatorTest : public QObject {
    Q_OBJECT

private slots:
    void estimates_from_record_data();
    void estimates_from_record();
    void typing_recomputes();
    void header_shows_identifier_literally();
    void texts_follow_language();
};

// The expected figures agree with top = vel * 1.15, time = mass / (150 * accel) and ratio = mass /
// (10 * accel). With 1500, 10 and 200 that is 230, 1.0 and 15.0.
void CalculatorTest::estimates_from_record_data()
{
    QTest::addColumn<QString>("mass");
    QTest::addColumn<QString>("accel");
    QTest::addColumn<QString>("vel");
    QTest::addColumn<double>("mass_input");
    QTest::addColumn<double>("accel_input");
    QTest::addColumn<double>("vel_input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typical car") << "1500"
                                 << "10"
                                 << "200" << 1500.0 << 10.0 << 200.0
                                 << result_text("230", "1.0", "15.0");
    // An acceleration of 0 gives finite figures, the same as 0.01 would: 1500 / (150 * 0.01) =
    // 1000 and 1500 / (10 * 0.01) = 15000.
    QTest::newRow("no acceleration")
        << "1500"
        << "0"
        << "200" << 1500.0 << 0.0 << 200.0 << result_text("230", "1000.0", "15000.0");
    QTest::newRow("all zero") << "0"
                              << "0"
                              << "0" << 0.0 << 0.0 << 0.0 << result_text("0", "0.0", "0.0");
    // Exact halves go to the even digit; 50 * 1.15 lies just below a half.
    QTest::newRow("top 150") << "1500"
                             << "10"
                             << "150" << 1500.0 << 10.0 << 150.0
                             << result_text("172", "1.0", "15.0");
    QTest::newRow("top 130") << "1500"
                             << "10"
                             << "130" << 1500.0 << 10.0 << 130.0
                             << result_text("150", "1.0", "15.0");
    QTest::newRow("top 30") << "1500"
                            << "10"
                            << "30" << 1500.0 << 10.0 << 30.0 << result_text("34", "1.0", "15.0");
    QTest::newRow("top 50") << "1500"
                            << "10"
                            << "50" << 1500.0 << 10.0 << 50.0 << result_text("57", "1.0", "15.0");
    // The inputs keep two decimals and the estimates use the kept value: 30.004 would
    // give 34.5046 ("35"), 30.00 gives exactly 34.5 ("34").
    QTest::newRow("two decimals kept")
        << "11.234"
        << "0"
        << "30.004" << 11.23 << 0.0 << 30.0 << result_text("34", "7.5", "112.3");
    QTest::newRow("padded and exponent")
        << " 1.5e3 "
        << "+10"
        << "2E2" << 1500.0 << 10.0 << 200.0 << result_text("230", "1.0", "15.0");
    // The whole text is dropped, not cut at the comma, so neither 1 nor 1.5 is used and the result
    // equals that of the "no acceleration" row.
    QTest::newRow("comma decimal reads as 0")
        << "1500"
        << "1,5"
        << "200" << 1500.0 << 0.0 << 200.0 << result_text("230", "1000.0", "15000.0");
    // "inf" is treated as no number and gives 0, whereas the finite 1e300 in the next row is
    // clamped to the upper limit.
    QTest::newRow("nan and words read as 0")
        << "nan"
        << "fast"
        << "inf" << 0.0 << 0.0 << 0.0 << result_text("0", "0.0", "0.0");
    // 999999 * 1.15 is 1149998.85, shown as 1149999; the time is 999999 * 1000 / 1500 = 666666.
    QTest::newRow("clamped to range") << "12345678"
                                      << "-3"
                                      << "1e300" << 999999.0 << 0.0 << 999999.0
                                      << result_text("1149999", "666666.0", "9999990.0");
}

void CalculatorTest::estimates_from_record()
{
    QFETCH(QString, mass);
    QFETCH(QString, accel);
    QFETCH(QString, vel);
    QFETCH(double, mass_input);
    QFETCH(double, accel_input);
    QFETCH(double, vel_input);
    QFETCH(QString, expected);

    QWidget parent;
    const VehicleRecord car =
        make_car(QStringLiteral("INFERNUS"), {{field_keys::mass, mass},
                                              {field_keys::engineAccel, accel},
                                              {field_keys::maxVelocity, vel}});
    InteractiveCalculator calc(car, &parent, QStringLiteral("en"));

    QCOMPARE(calc.mass->value(), mass_input);
    QCOMPARE(calc.accel->value(), accel_input);
    QCOMPARE(calc.vel->value(), vel_input);
    QCOMPARE(calc.res_label->text(), expected);
    // The label holds markup, so the format is pinned to rich text and does not hang on Qt's guess
    // from the content.
    QCOMPARE(calc.res_label->textFormat(), Qt::RichText);
}

void CalculatorTest::typing_recomputes()
{
    QWidget parent;
    const VehicleRecord car =
        make_car(QStringLiteral("INFERNUS"), {{field_keys::mass, QStringLiteral("1500")},
                                              {field_keys::engineAccel, QStringLiteral("10")},
                                              {field_keys::maxVelocity, QStringLiteral("200")}});
    InteractiveCalculator calc(car, &parent, QStringLiteral("en"));
    calc.show();

    // Selecting everything first makes the digit replace the old 200. The label has to follow
    // after the first key: 1 * 1.15 shows as 1, and once "50" is added the value is 150.
    calc.vel->selectAll();
    QTest::keyClick(calc.vel, Qt::Key_1);
    QCOMPARE(calc.res_label->text(), result_text("1", "1.0", "15.0"));
    QTest::keyClicks(calc.vel, QStringLiteral("50"));
    QCOMPARE(calc.res_label->text(), result_text("172", "1.0", "15.0"));

    calc.accel->selectAll();
    QTest::keyClick(calc.accel, Qt::Key_0);
    QCOMPARE(calc.res_label->text(), result_text("172", "1000.0", "15000.0"));

    // Stepping with the keyboard counts as a change too.
    calc.mass->selectAll();
    QTest::keyClicks(calc.mass, QStringLiteral("0"));
    // One step up from 0 gives a mass of 1. With the acceleration still 0 the time is 1 / 1.5 =
    // 0.67, shown as 0.7, and the ratio is 1 / 0.1 = 10.
    QTest::keyClick(calc.mass, Qt::Key_Up);
    QCOMPARE(calc.mass->value(), 1.0);
    QCOMPARE(calc.res_label->text(), result_text("172", "0.7", "10.0"));

    // The inputs are scratch values: the record is left as it was.
    QCOMPARE(car.value_or(field_keys::mass, QString()), QStringLiteral("1500"));
}

void CalculatorTest::header_shows_identifier_literally()
{
    QWidget parent;
    const VehicleRecord car = make_car(QStringLiteral("<B>X</B>"), {});
    InteractiveCalculator calc(car, &parent, QStringLiteral("en"));

    QCOMPARE(calc.header->objectName(), QStringLiteral("HeaderLabel"));
    QCOMPARE(calc.header->text(), QStringLiteral("<B>X</B>"));
    // text() returns the raw string under either format, so this is the check that proves the tags
    // are displayed as characters and not rendered as bold.
    QCOMPARE(calc.header->textFormat(), Qt::PlainText);
    QCOMPARE(calc.windowTitle(), QStringLiteral("Performance Calculator"));
}

void CalculatorTest::texts_follow_language()
{
    QWidget parent;
    const VehicleRecord car = make_car(QStringLiteral("PONY"), {});
    InteractiveCalculator calc(car, &parent, QStringLiteral("es"));

    QStringList shown;
    for (const QLabel *label : calc.findChildren<QLabel *>())
        shown << label->text();
    // QVERIFY2 gets the key as its message, so a failure names the text that is missing.
    for (const char *key : {"calc_mass", "calc_accel", "calc_top", "calc_result"})
        QVERIFY2(shown.contains(texts::strict(QStringLiteral("es"), QString::fromLatin1(key))),
                 key);
    // Literal strings back up the lookups above: they would still catch a label left in English.
    // The window title below stays English in Spanish too.
    QVERIFY(shown.contains(QStringLiteral("Vel. Max")));
    QVERIFY(!shown.contains(QStringLiteral("Top Speed")));
    QCOMPARE(calc.windowTitle(), QStringLiteral("Performance Calculator"));

    auto *result_frame = calc.findChild<QFrame *>(QStringLiteral("ResultFrame"));
    QVERIFY(result_frame);
    QVERIFY(result_frame->isAncestorOf(calc.res_label));
    auto *card = calc.findChild<QFrame *>(QStringLiteral("CardWidget"));
    QVERIFY(card);
    QVERIFY(card->isAncestorOf(calc.mass) && card->isAncestorOf(calc.accel) &&
            card->isAncestorOf(calc.vel));
}

// QTEST_MAIN supplies the application object that widgets need. The generated include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CalculatorTest)
#include "test_calculator.moc"
