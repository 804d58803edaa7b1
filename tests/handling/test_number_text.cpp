/*
 * Checks how numbers are read from text and written to it. For parse, shortest and fixed, Qt Test
 * runs the function ending in _data first and then the test of the same name once for each row of
 * its table. The two directions meet in the shortest test, where the text made is parsed again and
 * compared with the value. The last test has no table: it changes the default locale of the whole
 * process for a moment and has to put it back.
 */
#include "handling/number_text.h"

#include <QTest>

#include <cmath>

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    // Rows that must be refused carry the value 0.0, because the test also compares it with what
    // read_or_zero gives for the same text.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");

        QTest::newRow("integer") << "42" << true << 42.0;
        QTest::newRow("decimal") << "1500.25" << true << 1500.25;
        QTest::newRow("trailing .0") << "850.0" << true << 850.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("plus sign") << "+3" << true << 3.0;
        QTest::newRow("minus sign") << "-0.15" << true << -0.15;
        QTest::newRow("negative zero") << "-0.0" << true << -0.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("signed exponent") << "-.5E+1" << true << -5.0;
        QTest::newRow("negative exponent") << "25e-2" << true << 0.25;
        QTest::newRow("surrounding white space") << " \t7.5\r\n " << true << 7.5;
        // The literal is split because a hexadecimal escape takes as many digits as follow: \xA02
        // in one piece would be a single, too large character code.
        QTest::newRow("no-break space around") << QString::fromLatin1("\xA0"
                                                                      "2\xA0")
                                               << true << 2.0;
        QTest::newRow("leading zeros") << "007" << true << 7.0;
        QTest::newRow("seventeen digits") << "1.1400000000000001" << true << 0.14 + 1;
        // Too small for a double gives zero and still counts as read, while too large, as in 1e400
        // below, is refused.
        QTest::newRow("underflow reads as zero") << "1e-400" << true << 0.0;
        QTest::newRow("smallest subnormal") << "5e-324" << true << 5e-324;

        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank only") << "  " << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("exponent sign only") << "1e+" << false << 0.0;
        QTest::newRow("exponent without mantissa") << "e5" << false << 0.0;
        QTest::newRow("decimal comma") << "0,8" << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        QTest::newRow("trailing letter") << "12a" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "-Infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x1A" << false << 0.0;
        QTest::newRow("underscores") << "1_000" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("long overflow") << ("9" + QString(400, u'0')) << false << 0.0;
        QTest::newRow("full-width digits") << QString::fromUtf8("\uFF11\uFF12") << false << 0.0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> got = number_text::parse(text);
        QCOMPARE(got.has_value(), reads);
        QCOMPARE(number_text::read_or_zero(text), value);
        if (reads) {
            QCOMPARE(*got, value);
            // -0.0 and 0.0 compare as equal, so the sign is checked apart.
            QCOMPARE(std::signbit(*got), std::signbit(value));
        }
    }

    void shortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << 850.0 << "850";
        QTest::newRow("two decimals") << 0.78 << "0.78";
        QTest::newRow("one decimal") << 0.8 << "0.8";
        QTest::newRow("negative") << -0.15 << "-0.15";
        // 0.14 + 1 gives the double next to the one nearest 1.14, so 1.14 would stand for another
        // number and all seventeen digits are needed.
        QTest::newRow("0.14 stepped up by one") << 0.14 + 1 << "1.1400000000000001";
        QTest::newRow("zero") << 0.0 << "0";
        // The sign is dropped here, whereas fixed keeps it: -0.04 to one decimal is -0.0.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("range bound") << 9999999.0 << "9999999";
        QTest::newRow("large, never exponent form") << 1e21 << "1000000000000000000000";
        QTest::newRow("small, never exponent form") << 1e-7 << "0.0000001";
        QTest::newRow("smallest subnormal") << 5e-324 << ("0." + QString(323, u'0') + "5");
    }

    void shortest()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(number_text::shortest(value), text);
        QCOMPARE(number_text::parse(text).value(), value);
    }

    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 172.5 and 149.5 are held exactly in binary, so these are true ties and go to the even
        // neighbour: 172 and 150.
        QTest::newRow("exact half to even, down") << 172.5 << 0 << "172";
        QTest::newRow("exact half to even, up") << 149.5 << 0 << "150";
        QTest::newRow("34.5") << 34.5 << 0 << "34";
        QTest::newRow("just below a half") << 57.499999999999993 << 0 << "57";
        // 1.15 is stored slightly below its decimal value, so the product is just under 57.5 and
        // rounds down to 57, not up to the even 58.
        QTest::newRow("50 * 1.15") << 50 * 1.15 << 0 << "57";
        QTest::newRow("negative rounding to zero keeps its sign") << -0.4 << 0 << "-0";
        QTest::newRow("negative zero, one decimal") << -0.04 << 1 << "-0.0";
        QTest::newRow("one decimal") << 1.0 << 1 << "1.0";
        QTest::newRow("large, one decimal") << 15000.0 << 1 << "15000.0";
        // 0.05 is stored as slightly more than its decimal value and goes up; 0.35 is stored as
        // slightly less and goes down. The stored value decides, not the decimal text.
        QTest::newRow("binary value above the half") << 0.05 << 1 << "0.1";
        QTest::newRow("binary value below the half") << 0.35 << 1 << "0.3";
        QTest::newRow("exact quarter to even") << 0.25 << 1 << "0.2";
        QTest::newRow("no grouping") << 1234567.0 << 0 << "1234567";
        QTest::newRow("large, never exponent form") << 1e22 << 0 << "10000000000000000000000";
    }

    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(number_text::fixed(value, decimals), text);
    }

    // The texts do not follow the default locale.
    void locale_independent()
    {
        const QLocale saved;
        // German writes a comma for the decimal point and a point between groups, so text that
        // followed the default locale would differ from the texts expected below.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString shortest = number_text::shortest(1234.5);
        const QString fixed = number_text::fixed(1234.56, 1);
        const std::optional<double> comma = number_text::parse(u"1,5");
        // Put back before the first comparison: a failing QCOMPARE returns from the function at
        // once and would leave the German locale set.
        QLocale::setDefault(saved);
        QCOMPARE(shortest, QString("1234.5"));
        QCOMPARE(fixed, QString("1234.6"));
        QVERIFY(!comma);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
