// The value rules of the editor's fields: the shortcut of field_rules::rewrite against the
// full rule, the rule on numbers no double holds exactly, and the edits of the
// command-line tool against an exact model in whole numbers. Also what the field table
// gives its callers: the editor's groups, each field's kind and letters, the refusals
// that name a field's rule, and the fields that share a token.
#include "handling/field_defs.h"

#include <QTest>

#include <cstdlib>

using Kind = FieldKind;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is no test of its own: it fills the table for the slot of the same name without the suffix,
// which then runs once per row. Renaming one without the other leaves the test without its rows.
// The helper compare stands outside the slots section so that it isn't run as a test.
class TestFieldRules : public QObject {
    Q_OBJECT

private:
    // The verification macros return only from this function when they fail, so a caller that
    // loops goes on after a failure unless it asks QTest::currentTestFailed itself.
    static void compare(Kind kind, const QString &text)
    {
        // Both results come from the same text, and rewrite_by_conversion serves as the reference.
        // The check holds the two in step but doesn't say which one is right; the expected values
        // written out in rule_data do that.
        const field_rules::Rewrite fast = field_rules::rewrite(kind, text);
        const field_rules::Rewrite plain = field_rules::rewrite_by_conversion(kind, text);
        QVERIFY2(
            fast.change == plain.change && fast.text == plain.text,
            qPrintable(QStringLiteral("\"%1\": change %2 \"%3\", by conversion change %4 \"%5\"")
                           .arg(text, QString::number(int(fast.change)), fast.text,
                                QString::number(int(plain.change)), plain.text)));
        // The change alone, without the text, is the same too.
        const field_rules::Change change = field_rules::change_on_edit(kind, text);
        QVERIFY2(change == plain.change,
                 qPrintable(QStringLiteral("\"%1\": change_on_edit %2, by conversion %3")
                                .arg(text, QString::number(int(change)),
                                     QString::number(int(plain.change)))));
    }

private slots:
    // The slots declared here without a body are defined below the class, after the helpers of the
    // exact model that some of them use.
    void rule_data();
    void rule();
    void edit_data();
    void edit();
    void edit_matches_exact_model();
    void editor_groups();
    void kind_and_letters_data();
    void kind_and_letters();
    void refusal_text_data();
    void refusal_text();
    void fields_on_token_data();
    void fields_on_token();
    void edit_point_and_comma_agree();

    // Each text goes through all three kinds, so many rows are deliberately wrong for some of
    // them: letters for a number field, numbers for a text field, a lone sign, two points, blanks
    // at either end, and values just inside and just outside the range and 32 bits.
    void matches_conversion_data()
    {
        QTest::addColumn<QString>("text");
        const char *texts[] = {
            "0",
            "-0",
            "0.0",
            "-0.0",
            "0.00",
            "-0.00",
            "00",
            "01",
            "0.5",
            ".5",
            "5.",
            "+5",
            "-5",
            "850",
            "850.0",
            "850.00",
            "850.10",
            "0.85",
            "0.855",
            "1.005",
            "2.675",
            "0.125",
            "-1.25",
            "-0.01",
            "9999999",
            "-9999999",
            "9999999.0",
            "9999999.5",
            "9999999.99",
            "-9999999.01",
            "10000000",
            "999999.99",
            "1234567",
            "2147483647",
            "2147483648",
            "-2147483649",
            "1e3",
            "1,5",
            "1.5.5",
            "abc",
            "-",
            "-.",
            " 5",
            "5 ",
            "00.5",
            "0x10",
            "76",
            "76.0",
            "76.5",
            "1250.0",
            "0.05",
            "12.30",
            "",
            "F",
            "R,",
            "-0.50",
            "1,50",
            "2.6750",
            "1e-400",
            "-0.004",
            "5.9999999999999999999",
        };
        // The text doubles as the row's name, so a failing row names its own input.
        for (const char *text : texts)
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    // Every kind of field gives the same change and the same text either way.
    void matches_conversion()
    {
        // The loop below doesn't stop at a failure, so one row can report a mismatch for more than
        // one kind.
        QFETCH(QString, text);
        for (const Kind kind : {Kind::Decimal, Kind::Integer, Kind::Text})
            compare(kind, text);
    }

    // Numbers in the form a file writes them, over the range's ends and every count of
    // decimals the shortcut takes or leaves.
    void matches_conversion_over_numbers()
    {
        // Since the values below are whole hundredths, the four formats write one value with its
        // decimals rounded off, in full, or with a trailing zero: 7.04 becomes 7, 7.0, 7.04 and
        // 7.040.
        const char *formats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
        for (long long base :
             {0LL, 7LL, 123LL, 99999LL, 999999LL, 9999998LL, 9999999LL, 10000000LL}) {
            // The steps run from -1.50 to 1.44 around each base in steps of 0.07. Around 9999999
            // that is 9999997.50 to 10000000.44, so the texts cross the end of the range, and the
            // negated values cross its lower end.
            for (int step = -150; step <= 150; step += 7) {
                // The sum may miss the decimal number by a hair, which does no harm: only the text
                // formatted from it is judged, and both rules are given that same text.
                const double value = double(base) + step / 100.0;
                for (const double signed_value : {value, -value}) {
                    for (const char *format : formats) {
                        const QString text = QString::asprintf(format, signed_value);
                        compare(Kind::Decimal, text);
                        compare(Kind::Integer, text);
                        // A failure inside compare leaves only compare, so without this return one
                        // mismatch would be followed by a failure for many of the thousands of
                        // texts still to come.
                        if (QTest::currentTestFailed())
                            return;
                    }
                }
            }
        }
    }
};

namespace {

// The editor's text of a whole number of units of 10^-places.
QString model_text(long long scaled, int places)
{
    // The expected text is made from digits alone, with no floating point, so that the model can't
    // share a rounding error with the code under test. For -5 in hundredths the digits are padded
    // to 005 and split into 0 and 05, which gives -0.05; 1250 in hundredths splits into 12 and 50
    // and gives 12.5.
    const bool negative = scaled < 0;
    // The padding to places + 1 digits leaves at least one digit before the point, so 5 hundredths
    // come out as 0.05 and not as .05.
    QString digits = QString::number(std::llabs(scaled)).rightJustified(places + 1, u'0');
    QString text = digits.left(digits.size() - places);
    QString fraction = digits.right(places);
    // Trailing zeros go, and with them the point when nothing is left of the fraction: 140000
    // hundredths read 1400. With places at 0 the fraction is empty from the start.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return negative && scaled != 0 ? u'-' + text : text;
}

// Hundredths of an exact quotient, exact halves away from zero; whole units cut toward zero.
long long round_half_away(long long numerator, long long divisor)
{
    // Adding half the divisor before the cutting division rounds the magnitude, and the sign is
    // put back afterwards, so both signs round alike. 100500 over 1000 gives 101000 / 1000 = 101,
    // while 100499 gives 100. The divisor must be positive and even for halves to be exact; the
    // callers pass 1000 and 10.
    const long long magnitude = (std::llabs(numerator) + divisor / 2) / divisor;
    return numerator < 0 ? -magnitude : magnitude;
}

field_rules::Operation operation_of(const QString &name)
{
    // A name other than * and + means Assign, which the tables write as =. A mistyped operator in
    // a row would therefore be tested as an assignment.
    return name == u"*"   ? field_rules::Operation::Multiply
           : name == u"+" ? field_rules::Operation::Add
                          : field_rules::Operation::Assign;
}

} // namespace

// Kind and change travel through the table as int, since the column type must be the very type
// that QFETCH names in the test.
void TestFieldRules::rule_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("text");
    using C = field_rules::Change;
    const int decimal = int(Kind::Decimal), integer = int(Kind::Integer);
    // Exact halves go away from zero whether or not a double holds them.
    QTest::newRow("2.675") << decimal << "2.675" << int(C::MoreDecimals) << "2.68";
    // The double nearest to 1.005 lies just below it, so rounding after a conversion to double
    // would tend to give 1 instead of 1.01.
    QTest::newRow("1.005") << decimal << "1.005" << int(C::MoreDecimals) << "1.01";
    QTest::newRow("0.125") << decimal << "0.125" << int(C::MoreDecimals) << "0.13";
    QTest::newRow("-0.125") << decimal << "-0.125" << int(C::MoreDecimals) << "-0.13";
    // The double nearest to this text is exactly 0.125, which would round up to 0.13. Only the
    // digits themselves show that the number lies below the half.
    QTest::newRow("below a half") << decimal << "0.12499999999999999999" << int(C::MoreDecimals)
                                  << "0.12";
    // A negative number that rounds to nothing loses its minus sign: the text is 0, not -0.
    QTest::newRow("-0.004 is 0") << decimal << "-0.004" << int(C::MoreDecimals) << "0";
    QTest::newRow("comma") << decimal << "0,8" << int(C::Comma) << "0.8";
    QTest::newRow("exponent") << decimal << "1.5e2" << int(C::FormOnly) << "150";
    // This number is too small for a double, which would hold 0. The expected change is still
    // MoreDecimals, because the text does say something other than zero.
    QTest::newRow("tiny") << decimal << "1e-400" << int(C::MoreDecimals) << "0";
    QTest::newRow("range end rounds in")
        << decimal << "9999999.004" << int(C::MoreDecimals) << "9999999";
    // The range is judged after rounding. 9999999.005 rounds to 9999999.01, which lies beyond the
    // end and is held at 9999999, whereas 9999999.004 in the row before rounds back into the
    // range.
    QTest::newRow("range end rounds out")
        << decimal << "9999999.005" << int(C::OutOfRange) << "9999999";
    // Whole numbers are cut from the exact number, not from its nearest double.
    QTest::newRow("a hair below 6")
        << integer << "5.9999999999999999999" << int(C::Fraction) << "5";
    // Cutting goes toward zero for negative numbers too; rounding down would give -6.
    QTest::newRow("-5.9") << integer << "-5.9" << int(C::Fraction) << "-5";
    // 2147483648 is one more than a 32-bit int holds, and such a number becomes 0. The next row
    // fits an int but not the editor's range, so it is held at the range's end instead. The two
    // cases must not be merged.
    QTest::newRow("beyond 32 bits") << integer << "2147483648" << int(C::OutOfRange) << "0";
    QTest::newRow("beyond the range") << integer << "12000000" << int(C::OutOfRange) << "9999999";
}

// What a field shows and an edit stores for a record's text, as the window, check, set
// and import see it.
void TestFieldRules::rule()
{
    QFETCH(int, kind);
    QFETCH(QString, stored);
    QFETCH(int, change);
    QFETCH(QString, text);
    const field_rules::Rewrite rewrite = field_rules::rewrite(Kind(kind), stored);
    QCOMPARE(rewrite.text, text);
    QCOMPARE(int(rewrite.change), change);
    // The number read directly from the stored text must equal the number of the rewritten text,
    // so 0,8 must be read as 0.8 and 2.675 as 2.68. QCOMPARE needs both sides of one type, hence a
    // branch for each kind.
    if (Kind(kind) == Kind::Decimal)
        QCOMPARE(field_rules::decimal_value(stored), text.toDouble());
    else
        QCOMPARE(field_rules::integer_value(stored), text.toInt());
}

void TestFieldRules::edit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("result"); // the text stored, or "refused: PHRASE"

    // In doubles this product comes out just below 166675, and an integer field that cut it would
    // store 166674. The arithmetic therefore has to be exact.
    QTest::newRow("147500 * 1.13") << "monetaryValue"
                                   << "147500"
                                   << "*"
                                   << "1.13"
                                   << "166675";
    QTest::newRow("0.1 + 0.2") << "mass"
                               << "0.1"
                               << "+"
                               << "0.2"
                               << "0.3";
    // The exact product is 1.005, a half that goes away from zero. The next row does the same with
    // the sign turned, so that -1.005 becomes -1.01.
    QTest::newRow("a half from a product") << "dragMult"
                                           << "0.67"
                                           << "*"
                                           << "1.5"
                                           << "1.01";
    QTest::newRow("a negative half") << "dragMult"
                                     << "-0.67"
                                     << "*"
                                     << "1.5"
                                     << "-1.01";
    // The product -7.5 is cut to -7 in an integer field, where rounding away from zero would give
    // -8.
    QTest::newRow("cut toward zero") << "numGears"
                                     << "-5"
                                     << "*"
                                     << "1.5"
                                     << "-7";
    QTest::newRow("decimal comma in the file") << "tractionLoss"
                                               << "0,8"
                                               << "*"
                                               << "2"
                                               << "1.6";
    QTest::newRow("decimal comma in the delta") << "tractionLoss"
                                                << "0.8"
                                                << "+"
                                                << "0,15"
                                                << "0.95";
    QTest::newRow("times 1 keeps the text") << "mass"
                                            << "1250.0"
                                            << "*"
                                            << "1"
                                            << "1250.0";
    // An edit that leaves the number alone must leave its text alone too. Rewriting 2.675 by the
    // rule for decimals would make it 2.68, a change nobody asked for.
    QTest::newRow("plus 0 keeps more decimals") << "mass"
                                                << "2.675"
                                                << "+"
                                                << "0"
                                                << "2.675";
    // The product 1250.00125 rounds to 1250.00, the number already stored, so the old spelling
    // with its .0 stays.
    QTest::newRow("a change below the second decimal") << "mass"
                                                       << "1250.0"
                                                       << "*"
                                                       << "1.000001"
                                                       << "1250.0";
    // The product lies a hair above 2.675, so it counts as a change and is rounded to 2.68, unlike
    // the row above that adds 0 to the same value.
    QTest::newRow("just past a half") << "mass"
                                      << "2.675"
                                      << "*"
                                      << "1.0000000001"
                                      << "2.68";
    // The sum lies just above -0.005, so its magnitude is below a half and it rounds to 0. A
    // double would take 1e-999 for 0, and the edit would then look like one that changes nothing.
    QTest::newRow("a far smaller delta still counts") << "mass"
                                                      << "-0.005"
                                                      << "+"
                                                      << "1e-999"
                                                      << "0";
    QTest::newRow("out of range")
        << "mass"
        << "1400"
        << "*"
        << "8000"
        << "refused: the result 11200000 lies beyond the editor's range of -9999999 to "
           "9999999";
    QTest::newRow("integer out of range") << "monetaryValue"
                                          << "9999999"
                                          << "+"
                                          << "1"
                                          << "refused: the result 10000000 lies beyond";
    QTest::newRow("a value that is no number") << "mass"
                                               << "fast"
                                               << "*"
                                               << "2"
                                               << "refused: the value \"fast\" is not a number";
    QTest::newRow("arithmetic on a text field") << "driveType"
                                                << "R"
                                                << "+"
                                                << "1"
                                                << "refused: text field";
    // The same number in another spelling counts as no change, so the stored 1400.0 stays.
    QTest::newRow("assign the same number") << "mass"
                                            << "1400.0"
                                            << "="
                                            << "+1400.00"
                                            << "1400.0";
    QTest::newRow("assign with a comma") << "mass"
                                         << "1400"
                                         << "="
                                         << "1450,5"
                                         << "1450.5";
    QTest::newRow("assign an exponent") << "mass"
                                        << "1400"
                                        << "="
                                        << "1e3"
                                        << "1000";
    // An assigned fraction is refused, although a product with a fraction is cut to fit, as the
    // row with -5 * 1.5 shows. The next row holds the same difference for decimals: a typed third
    // decimal is refused, a computed one is rounded.
    QTest::newRow("assign a fraction to an integer field") << "numGears"
                                                           << "5"
                                                           << "="
                                                           << "5.5"
                                                           << "refused: whole numbers";
    QTest::newRow("assign more decimals") << "mass"
                                          << "1400"
                                          << "="
                                          << "1400.555"
                                          << "refused: two decimals";
    QTest::newRow("assign beyond the range") << "mass"
                                             << "1400"
                                             << "="
                                             << "99999999999"
                                             << "refused: range";
    // F is a letter of the drive type, not of the engine type, so each field must be held to its
    // own letters.
    QTest::newRow("assign an engine type") << "engineType"
                                           << "P"
                                           << "="
                                           << "F"
                                           << "refused: the engine type is P, D or E";
    // The letters count by case: r is refused where R is taken.
    QTest::newRow("assign a drive type") << "driveType"
                                         << "R"
                                         << "="
                                         << "r"
                                         << "refused: the drive type is F, R or 4";
}

void TestFieldRules::edit()
{
    QFETCH(QString, key);
    QFETCH(QString, current);
    QFETCH(QString, operation);
    QFETCH(QString, operand);
    QFETCH(QString, result);
    const field_rules::Edited edited =
        field_rules::edit(key, current, operation_of(operation), operand);
    if (result.startsWith(u"refused: ")) {
        // The prefix "refused: " is nine characters long. The rest need only occur somewhere in
        // the message, so rows can name a phrase; refusal_text compares whole messages.
        QVERIFY2(edited.refused.contains(result.mid(9)), qPrintable(edited.refused));
    } else {
        QVERIFY2(edited.refused.isEmpty(), qPrintable(edited.refused));
        QCOMPARE(edited.text, result);
    }
}

// Products and sums over generated numbers against whole-number arithmetic: values in
// hundredths, factors in thousandths, so every exact result is a whole number of 10^-5.
void TestFieldRules::edit_matches_exact_model()
{
    // Counts the products that were really compared, so that a changed loop or guard that skips
    // nearly all of them can't pass unnoticed.
    int compared = 0;
    // The step 9973 shares no factor with 100, so the last two digits of the amounts run through
    // all their values, and one amount in a hundred is a whole number.
    for (long long cents = -250000; cents <= 15000000; cents += 9973) {
        // The current value is already in the form the model writes, so an edit that keeps the
        // stored text still matches the expected one.
        const QString current = model_text(cents, 2);
        for (long long milli = 1; milli <= 2600; milli += 7) {
            const QString factor = model_text(milli, 3);
            // The largest products come near 39000000000, which needs more than 32 bits.
            const long long product = cents * milli; // in 10^-5
            // QFAIL returns only from this lambda; the test of currentTestFailed further down is
            // what ends the slot.
            const auto check = [&](const QString &key, const QString &expected) {
                const field_rules::Edited edited =
                    field_rules::edit(key, current, field_rules::Operation::Multiply, factor);
                if (edited.text != expected || !edited.refused.isEmpty())
                    QFAIL(qPrintable(
                        QStringLiteral("%1 %2 * %3: \"%4\" (%5), exact \"%6\"")
                            .arg(key, current, factor, edited.text, edited.refused, expected)));
                ++compared;
            };
            // Dividing by 1000 turns units of 10^-5 into hundredths, the last decimal that a
            // decimal field keeps.
            const long long hundredths = round_half_away(product, 1000);
            if (std::llabs(hundredths) <= 999999999LL)
                check(QStringLiteral("mass"), model_text(hundredths, 2));
            // Only amounts without a fraction are given to the integer field. For -2500 * 0.015
            // the product is -3750000 units of 10^-5, or -37.5, and the expected text is -37.
            if (cents % 100 == 0) {
                const long long whole = product / 100000; // C++ division cuts toward zero
                if (std::llabs(whole) <= 9999999LL)
                    check(QStringLiteral("monetaryValue"), model_text(whole, 0));
            }
            if (QTest::currentTestFailed())
                return;
        }
        for (long long delta = -1999; delta <= 1999; delta += 37) {
            const field_rules::Edited edited = field_rules::edit(
                QStringLiteral("mass"), current, field_rules::Operation::Add, model_text(delta, 3));
            // Tenths of a cent hold both terms exactly. With -2500 and -1.925 the sum is -2501925,
            // a half that rounds to -250193 hundredths, so the text is -2501.93.
            const long long sum = cents * 10 + delta; // in 10^-3
            QCOMPARE(edited.text, model_text(round_half_away(sum, 10), 2));
        }
    }
    // When all goes well the products for mass alone number 1530 * 372 = 569160, far above this
    // floor. The sums are not counted.
    QVERIFY(compared > 100000);
}

// The groups and fields the editor shows, in its order, with the settings of their
// widgets: decimal spin boxes of two decimals, integer spin boxes, both over the range;
// suspHighSpd in none.
void TestFieldRules::editor_groups()
{
    const QStringList expected = {
        "cat_engine: mass D, turnMass D, dragMult D, percentSubmerged I, numGears I, "
        "maxVelocity D, engineAccel D, engineInertia D, driveType T, engineType T",
        "cat_brakes: brakeDecel D, brakeBias D, abs I, steeringLock D",
        "cat_traction: tractionMult D, tractionLoss D, tractionBias D",
        "cat_susp: suspForce D, suspDamp D, suspUpper D, suspLower D, suspBias D, suspAntiDive D",
        "cat_misc: seatOffset D, collisionMult D, monetaryValue I",
    };
    QStringList groups;
    QStringList flat;
    for (const auto &[category, fields] : FIELD_DEFS()) {
        QStringList names;
        for (const FieldDef &def : fields) {
            // The kind's number picks the letter, which relies on Decimal, Integer and Text being
            // numbered 0, 1 and 2. A new kind needs a letter here too, or the index runs past the
            // string.
            names.append(def.key + u' ' + QString("DIT").at(int(def.kind)));
            // Text fields must have no decimals and a range of 0 to 0; the limits belong to the
            // numeric kinds only.
            const bool numeric = def.kind != Kind::Text;
            QCOMPARE(def.decimals, def.kind == Kind::Decimal ? 2 : 0);
            QCOMPARE(def.range.low, numeric ? -9999999 : 0);
            QCOMPARE(def.range.high, numeric ? 9999999 : 0);
            flat.append(def.key);
        }
        groups.append(category + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    }
    QCOMPARE(groups, expected);
    // The flat list must name the same fields in the same order as the groups read one after
    // another, so a field added to one and not the other fails here.
    QStringList listed;
    for (const FieldDef &def : editor_field_list())
        listed.append(def.key);
    QCOMPARE(listed, flat);
}

void TestFieldRules::kind_and_letters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind"); // -1: no field
    QTest::addColumn<QString>("letters");
    QTest::newRow("decimal") << "mass" << int(Kind::Decimal) << "";
    QTest::newRow("integer") << "monetaryValue" << int(Kind::Integer) << "";
    // The editor shows this field in no group, yet it must still be known by its kind, since the
    // rules apply to it as well.
    QTest::newRow("shown by no window") << "suspHighSpd" << int(Kind::Decimal) << "";
    QTest::newRow("drive type") << "driveType" << int(Kind::Text) << "FR4";
    QTest::newRow("engine type") << "engineType" << int(Kind::Text) << "PDE";
    QTest::newRow("a key's case counts") << "Mass" << -1 << "";
    QTest::newRow("no field") << "extra" << -1 << "";
    QTest::newRow("a group is no field") << "cat_engine" << -1 << "";
}

void TestFieldRules::kind_and_letters()
{
    QFETCH(QString, key);
    QFETCH(int, kind);
    QFETCH(QString, letters);
    // kind_of gives a null pointer for a key that is no field, which the table writes as -1.
    const FieldKind *found = field_rules::kind_of(key);
    QCOMPARE(found ? int(*found) : -1, kind);
    QCOMPARE(field_rules::allowed_letters(key).toString(), letters);
}

void TestFieldRules::refusal_text_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("drive type") << "driveType"
                                << "X"
                                << "the drive type is F, R or 4; any other text moves the "
                                   "vehicle line's anchor";
    QTest::newRow("engine type") << "engineType"
                                 << "PD"
                                 << "the engine type is P, D or E; any other text moves the "
                                    "vehicle line's anchor";
    QTest::newRow("a letter of the other pair") << "engineType"
                                                << "F"
                                                << "the engine type is P, D or E; any other "
                                                   "text moves the vehicle line's anchor";
    QTest::newRow("a letter field's own letter") << "driveType"
                                                 << "4"
                                                 << "";
    // The range binds this field too, although no group of the editor holds it.
    QTest::newRow("range") << "suspHighSpd"
                           << "-10000000"
                           << "it lies beyond the editor's range of -9999999 to 9999999";
    QTest::newRow("decimals") << "seatOffset"
                              << "0.125"
                              << "seatOffset holds two decimals, and the value has more";
    QTest::newRow("fraction") << "abs"
                              << "1.5"
                              << "abs is an integer field, which holds whole numbers only";
    // A key outside the field table has no rule to break, so a third decimal passes here.
    QTest::newRow("no field takes any token") << "extra"
                                              << "1.555"
                                              << "";
}

// The refusals a user reads from set and import, word for word.
void TestFieldRules::refusal_text()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QCOMPARE(field_rules::refusal(key, text, field_rules::Refusals::Editor), refusal);
    // The same refusal must come out of an assignment. No row assigns the number 1, so none of
    // them is merely the case where the stored text is kept.
    const field_rules::Edited edited =
        field_rules::edit(key, QStringLiteral("1"), field_rules::Operation::Assign, text);
    QCOMPARE(edited.refused, refusal);
}

// The anchor is the token where the drive type stands. The expected lists are compared in order,
// and each includes the field that was asked about.
void TestFieldRules::fields_on_token_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("anchor 10, token 2")
        << "percentSubmerged" << 10 << QStringList{"turnMass", "percentSubmerged"};
    QTest::newRow("anchor 10, token 3")
        << "dragMult" << 10 << QStringList{"dragMult", "tractionMult"};
    // One token further on, dragMult has another partner: at anchor 10 it shares with
    // tractionMult, at anchor 11 with percentSubmerged. Which fields must agree thus depends on
    // the record and not on the key alone.
    QTest::newRow("anchor 11, token 3")
        << "dragMult" << 11 << QStringList{"dragMult", "percentSubmerged"};
    QTest::newRow("anchor 11, traction apart")
        << "tractionMult" << 11 << QStringList{"tractionMult"};
    QTest::newRow("anchor 12, none shared")
        << "percentSubmerged" << 12 << QStringList{"percentSubmerged"};
    QTest::newRow("the optional block") << "monetaryValue" << 10 << QStringList{"monetaryValue"};
}

// Where the drive type stands at token 10 or 11, fields share a token: a value set to one
// must suit the other too.
void TestFieldRules::fields_on_token()
{
    QFETCH(QString, key);
    QFETCH(int, anchor);
    QFETCH(QStringList, fields);
    QCOMPARE(field_rules::fields_on_token(key, anchor), fields);
    // An integer twin refuses a fraction that the decimal field alone would take.
    const bool integer_twin = fields.contains(QStringLiteral("percentSubmerged")) &&
                              key != QStringLiteral("percentSubmerged");
    // 2.5 suits a decimal field but not percentSubmerged. For turnMass at anchor 10 the twin
    // refuses it, while for dragMult there both fields are decimal and nothing is refused. Asked
    // about percentSubmerged itself, the function must stay silent, as its partner would take the
    // value.
    QCOMPARE(field_rules::shared_token_refusal(key, anchor, QStringLiteral("2.5")),
             integer_twin ? QStringLiteral("it stands on the token of percentSubmerged too, and "
                                           "percentSubmerged is an integer field, which holds "
                                           "whole numbers only")
                          : QString());
}

// A decimal comma reads as a point: an edit gives the same over texts of every plain form
// (signs, zeros, leading zeros, seven digits, no fraction), results beyond the range and
// results that keep the value, whichever way the number is written.
void TestFieldRules::edit_point_and_comma_agree()
{
    const QStringList values{"0",     "-0",     "0.00",    "1400",    "1400.0",   "1250.5",
                             "-0.05", "-12.34", "0001400", "9999999", "-9999999", "999999.99",
                             "5",     "0.5",    "2.675",   "-1.005"};
    // 0, 1 and 1.00 lead to edits that keep the value, -0.004999 lies just short of half a
    // hundredth, and 8000 and 123456789 drive the larger values beyond the range. With two keys,
    // 16 values and two operations this makes 1152 pairs of edits.
    const QStringList operands{"0",        "1",         "-1",         "1.1",       "0.5",   "-0.5",
                               "1.0001",   "2",         "0.005",      "-0.004999", "100",   "8000",
                               "0.999999", "123456789", "12345.6789", "-3",        "0.015", "1.00"};
    // A whole number has no point to replace, so it gets ,0 instead and 100 becomes 100,0;
    // otherwise both edits would be given the same text. The parameter is a copy because replace
    // changes it in place.
    const auto with_comma = [](QString text) {
        return text.contains(u'.') ? text.replace(u'.', u',') : text + QStringLiteral(",0");
    };
    // One decimal and one integer field, so both rounding to hundredths and cutting to whole
    // numbers are covered.
    for (const QString &key : {QStringLiteral("mass"), QStringLiteral("monetaryValue")}) {
        for (const QString &value : values) {
            for (const QString &operand : operands) {
                for (const auto operation :
                     {field_rules::Operation::Multiply, field_rules::Operation::Add}) {
                    const field_rules::Edited point =
                        field_rules::edit(key, value, operation, operand);
                    const field_rules::Edited comma =
                        field_rules::edit(key, value, operation, with_comma(operand));
                    // The refusals must agree word for word too, so a message that quoted the
                    // operand as it was typed would fail here.
                    if (point.text != comma.text || point.refused != comma.refused)
                        QFAIL(qPrintable(QStringLiteral("%1 %2 %3 %4: \"%5\" (%6), with a comma "
                                                        "\"%7\" (%8)")
                                             .arg(key, value,
                                                  operation == field_rules::Operation::Multiply
                                                      ? QStringLiteral("*")
                                                      : QStringLiteral("+"),
                                                  operand, point.text, point.refused, comma.text,
                                                  comma.refused)));
                }
            }
        }
    }
}

// Makes a main without a GUI application, so the test runs where there is no display. The moc file
// included after it is needed because a class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestFieldRules)
#include "test_field_rules.moc"
