// The shortcut of field_rules::rewrite against the conversion it stands for.
#include "handling/field_defs.h"

#include <QTest>

using Kind = FieldKind;

class TestFieldRules : public QObject {
    Q_OBJECT

private:
    static void compare(Kind kind, const QString &text)
    {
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
    void matches_conversion_data()
    {
        QTest::addColumn<QString>("text");
        const char *texts[] = {
            "0",        "-0",        "0.0",       "-0.0",       "0.00",       "-0.00",
            "00",       "01",        "0.5",       ".5",         "5.",         "+5",
            "-5",       "850",       "850.0",     "850.00",     "850.10",     "0.85",
            "0.855",    "1.005",     "2.675",     "0.125",      "-1.25",      "-0.01",
            "9999999",  "-9999999",  "9999999.0", "9999999.5",  "9999999.99", "-9999999.01",
            "10000000", "999999.99", "1234567",   "2147483647", "2147483648", "-2147483649",
            "1e3",      "1,5",       "1.5.5",     "abc",        "-",          "-.",
            " 5",       "5 ",        "00.5",      "0x10",       "76",         "76.0",
            "76.5",     "1250.0",    "0.05",      "12.30",      "",           "F",
            "R,",       "-0.50",     "1,50",
        };
        for (const char *text : texts)
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    // Every kind of field gives the same change and the same text either way.
    void matches_conversion()
    {
        QFETCH(QString, text);
        for (const Kind kind : {Kind::Decimal, Kind::Integer, Kind::Text})
            compare(kind, text);
    }

    // Numbers in the form a file writes them, over the range's ends and every count of
    // decimals the shortcut takes or leaves.
    void matches_conversion_over_numbers()
    {
        const char *formats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
        for (long long base :
             {0LL, 7LL, 123LL, 99999LL, 999999LL, 9999998LL, 9999999LL, 10000000LL}) {
            for (int step = -150; step <= 150; step += 7) {
                const double value = double(base) + step / 100.0;
                for (const double signed_value : {value, -value}) {
                    for (const char *format : formats) {
                        const QString text = QString::asprintf(format, signed_value);
                        compare(Kind::Decimal, text);
                        compare(Kind::Integer, text);
                        if (QTest::currentTestFailed())
                            return;
                    }
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFieldRules)
#include "test_field_rules.moc"
