#include "test_support.h"

#include "handling/handling_parser.h"
#include "handling/line_up.h"
#include "handling/merge.h"

#include <QTest>

using support::vehicle_tokens;

namespace {

VehicleRecord record_of(const QStringList &tokens)
{
    const ReadResult read = HandlingParser::read_bytes(tokens.join(u' ').toLatin1());
    return read.document.cars.isEmpty() ? VehicleRecord() : read.document.cars.at(0);
}

QString shown(const std::optional<QLatin1StringView> &token)
{
    return token ? token->toString() : QStringLiteral("(absent)");
}

QStringList with(QStringList tokens, qsizetype at, const QString &text)
{
    tokens[at] = text;
    return tokens;
}

QStringList inserted(QStringList tokens, qsizetype at, const QString &text)
{
    tokens.insert(at, text);
    return tokens;
}

} // namespace

class TestLineUp : public QObject {
    Q_OBJECT

private slots:
    // Which token of one line stands against which of another, seen where they differ.
    void tokens_stand_by_their_place_data()
    {
        QTest::addColumn<QStringList>("old_tokens");
        QTest::addColumn<QStringList>("new_tokens");
        QTest::addColumn<QStringList>("differences");

        const QStringList line = vehicle_tokens("A", 36, 15);
        QTest::newRow("the same line") << line << line << QStringList();
        QTest::newRow("a token after the members")
            << line << with(line, 33, "Z") << QStringList{"token 33: t33 -> Z"};
        QTest::newRow("a named value")
            << line << with(line, 12, "9") << QStringList{"maxVelocity: t12 -> 9"};
        // The drive type one token later: the values counted from it stay lined up, the
        // unnamed tokens before it go by position.
        QTest::newRow("a token inserted before the drive type")
            << line << inserted(line, 5, "X")
            << QStringList{"token 5: t5 -> X", "token 6: t6 -> t5", "token 7: (absent) -> t6"};
        QTest::newRow("a shorter line")
            << line << line.mid(0, 34)
            << QStringList{"token 34: t34 -> (absent)", "token 35: t35 -> (absent)"};
        // With the drive type at token 10, tokens 2 and 3 are the members counted from
        // the start.
        const QStringList early = vehicle_tokens("A", 30, 10);
        QTest::newRow("drive type at 10")
            << early << with(early, 2, "Z") << QStringList{"turnMass: t2 -> Z"};
    }

    void tokens_stand_by_their_place()
    {
        QFETCH(QStringList, old_tokens);
        QFETCH(QStringList, new_tokens);
        QFETCH(QStringList, differences);
        const VehicleRecord old_record = record_of(old_tokens);
        const VehicleRecord new_record = record_of(new_tokens);
        QCOMPARE(old_record.part_count(), old_tokens.size());
        QCOMPARE(new_record.part_count(), new_tokens.size());
        QStringList found;
        for (const line_up::Row &row : line_up::lined_up(&old_record, &new_record)) {
            const auto a = row.token(&old_record, 0);
            const auto b = row.token(&new_record, 1);
            QCOMPARE(row.token(nullptr, 2), std::nullopt);
            if (a != b)
                found.append(line_up::name_of(row.place, old_record.anchor) + ": " + shown(a) +
                             " -> " + shown(b));
        }
        QCOMPARE(found, differences);
    }

    // One side moves the drive type, the other changes a value after it and one before:
    // the merge takes both, each on its own token.
    void merge_takes_changes_across_a_moved_drive_type()
    {
        const QStringList base = vehicle_tokens("A", 36, 15);
        const QStringList ours = inserted(base, 5, "X");
        const QStringList theirs = with(with(base, 33, "Z"), 1, "1500");
        const auto read = [](const QStringList &tokens) {
            return HandlingParser::read_bytes(tokens.join(u' ').toLatin1() + '\n').document;
        };
        const handling_merge::Result merged =
            handling_merge::merge(read(base), read(ours), read(theirs));
        QVERIFY(merged.conflicts.isEmpty());
        QCOMPARE(merged.document.cars.at(0).parts(), with(with(ours, 34, "Z"), 1, "1500"));
    }
};

QTEST_GUILESS_MAIN(TestLineUp)
#include "test_line_up.moc"
