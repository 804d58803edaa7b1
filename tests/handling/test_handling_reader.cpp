/*
 * Checks how handling text becomes records: which lines are vehicle lines, where each member
 * stands, and what a document keeps of the bytes. Most tests build lines with vehicle_line() or
 * vehicle_tokens() from a token count n and the position a of the drive-type pair, read them back,
 * and compare records and ReadReport. The expected layout needs 20 tokens and a pair at 10 to 24;
 * members stand at 1 to 3 and a-8 to a+15, and those past a+5 may be missing. Other tests cover
 * edits, sorting, copies and a helper program's output.
 */
#include "test_support.h"

#include "handling/handling_document.h"
#include "handling/handling_parser.h"
#include "handling/handling_text.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using support::vehicle_line;
using support::vehicle_tokens;

namespace {

// The order in which a record lists its members, written out here so that member_positions()
// notices a change in the program's own order. The first 17 keys, up to dragMult, are required;
// the last ten are the optional block.
const QList<QString> &all_keys_in_read_order()
{
    using namespace field_keys;
    // abs is qualified because the using directive would otherwise leave the name ambiguous with
    // the C library's abs().
    static const QList<QString> keys{driveType,       engineType,       engineInertia, engineAccel,
                                     maxVelocity,     numGears,         brakeDecel,    brakeBias,
                                     field_keys::abs, steeringLock,     tractionBias,  tractionLoss,
                                     tractionMult,    percentSubmerged, mass,          turnMass,
                                     dragMult,        suspForce,        suspDamp,      suspHighSpd,
                                     suspUpper,       suspLower,        suspBias,      suspAntiDive,
                                     seatOffset,      collisionMult,    monetaryValue};
    return keys;
}

// Gives the keys in the order fields() visits them, so comparing the result checks order as well
// as content.
QStringList keys_of(const VehicleRecord &record)
{
    QStringList keys;
    for (const auto &field : record.fields())
        keys.append(field.first);
    return keys;
}

} // namespace

class TestHandlingReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Writes the bytes to a real file and reads them with parse_file(), so the file handling is
    // covered too. Each call overwrites the same input.cfg; a document from an earlier call has to
    // stand on its own.
    HandlingDocument read(const QByteArray &bytes, ReadReport *report = nullptr)
    {
        const QString path = support::write_file(dir_.filePath("input.cfg"), bytes);
        return HandlingParser::parse_file(path, report);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Which lines become records, and with which anchor and how many members.
    void vehicle_lines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("ids"); // cars in order
        QTest::addColumn<QList<int>>("anchors");
        QTest::addColumn<QList<int>>("member_counts");

        const QByteArray nl = "\n";
        QTest::newRow("empty file")
            << QByteArray() << QStringList() << QList<int>() << QList<int>();
        QTest::newRow("blank and comment lines")
            << QByteArray("; MESA 1 2 3\n\n   \t\n% section\n! x\n$ y\n^ z\n") << QStringList()
            << QList<int>() << QList<int>();
        QTest::newRow("pair at 9 only")
            << vehicle_line("A", 30, 9) << QStringList() << QList<int>() << QList<int>();
        QTest::newRow("pair at 10")
            << vehicle_line("A", 30, 10) << QStringList{"A"} << QList<int>{10} << QList<int>{27};
        // The last token has index 23, which is a+5, the steering lock. That is the shortest line
        // this anchor allows, with no optional member.
        QTest::newRow("pair at 18, line ends at a+5")
            << vehicle_line("A", 24, 18) << QStringList{"A"} << QList<int>{18} << QList<int>{17};
        QTest::newRow("pair at 24")
            << vehicle_line("A", 32, 24) << QStringList{"A"} << QList<int>{24} << QList<int>{19};
        QTest::newRow("pair at 25 only")
            << vehicle_line("A", 40, 25) << QStringList() << QList<int>() << QList<int>();
        QTest::newRow("n=20, pair at 14/15")
            << vehicle_line("A", 20, 14) << QStringList{"A"} << QList<int>{14} << QList<int>{17};
        // The pair at 12 is in range, but 19 tokens are one too few. The row before it passes with
        // 20.
        QTest::newRow("n=19 with a pair")
            << vehicle_line("A", 19, 12) << QStringList() << QList<int>() << QList<int>();
        QTest::newRow("n=36, pair at 15/16")
            << vehicle_line("A", 36, 15) << QStringList{"A"} << QList<int>{15} << QList<int>{27};
        QTest::newRow("lower-case r p is no pair")
            << vehicle_tokens("A", 30, 12, "r", "p").join(' ').toLatin1() << QStringList()
            << QList<int>() << QList<int>();
        QTest::newRow("4 E is a pair") << vehicle_tokens("A", 30, 12, "4", "E").join(' ').toLatin1()
                                       << QStringList{"A"} << QList<int>{12} << QList<int>{27};
        QTest::newRow("F D is a pair") << vehicle_tokens("A", 30, 12, "F", "D").join(' ').toLatin1()
                                       << QStringList{"A"} << QList<int>{12} << QList<int>{27};
        // A pair is two separate tokens. RP is not a drive token, so the P after it has no
        // partner.
        QTest::newRow("FP as one token is no pair")
            << vehicle_tokens("A", 30, 12, "RP", "P").join(' ').toLatin1() << QStringList()
            << QList<int>() << QList<int>();
        {
            // Pairs stand at 12 and 17. Both would give 27 members on a line of 36 tokens, so the
            // anchor column is what tells which one was taken.
            QStringList tokens = vehicle_tokens("A", 36, 17, "F", "D");
            tokens[12] = "4";
            tokens[13] = "E";
            QTest::newRow("two pairs: the smaller index wins")
                << tokens.join(' ').toLatin1() << QStringList{"A"} << QList<int>{12}
                << QList<int>{27};
        }
        {
            QStringList tokens = vehicle_tokens("A", 36, 15);
            tokens[13] = "4";
            tokens[14] = "F"; // "4 F R P": only R P is a pair
            QTest::newRow("drive tokens before a pair")
                << tokens.join(' ').toLatin1() << QStringList{"A"} << QList<int>{15}
                << QList<int>{27};
        }
        // Each of the five comment characters once, behind different blanks. The vehicle line
        // after it is complete, so a reader that tested the first byte without skipping blanks
        // would make a record of it.
        QTest::newRow("leading blanks before a comment char")
            << (QByteArray(" \t;") + vehicle_line("A", 36, 15) + nl + "  %" +
                vehicle_line("B", 36, 15) + nl + "\xA0!" + vehicle_line("C", 36, 15) + nl + " $" +
                vehicle_line("D", 36, 15) + nl + "\x1C^" + vehicle_line("E", 36, 15))
            << QStringList() << QList<int>() << QList<int>();
        // Without a space the sign joins the identifier, #A, and the anchor stays 15. With a space
        // it is a token of its own: it becomes the identifier and moves the pair to 16.
        QTest::newRow("a number sign is an ordinary character")
            << ("#" + vehicle_line("A", 36, 15) + nl + "# " + vehicle_line("B", 36, 15))
            << QStringList{"#A", "#"} << QList<int>{15, 16} << QList<int>{27, 27};
        QTest::newRow("leading blanks before a vehicle line")
            << (" \t " + vehicle_line("A", 36, 15) + nl) << QStringList{"A"} << QList<int>{15}
            << QList<int>{27};
        // Records are expected in file order B, A, C and not sorted. A has 25 tokens with the pair
        // at 15, so 25 - 15 - 6 = 4 optional members join the 17.
        QTest::newRow("three vehicles, comments between")
            << ("; head\n" + vehicle_line("B", 36, 15) + "\n\n" + vehicle_line("A", 25, 15) +
                "\n% x\n" + vehicle_line("C", 30, 11) + "\n")
            << QStringList{"B", "A", "C"} << QList<int>{15, 15, 11} << QList<int>{27, 21, 27};
    }

    void vehicle_lines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, anchors);
        QFETCH(QList<int>, member_counts);

        // An empty file and a file of comments also count as Read. A stopped_at_line of -1 means
        // that no line ended the making of records.
        ReadReport report;
        const HandlingDocument document = read(content, &report);
        QCOMPARE(report.status, ReadReport::Status::Read);
        QCOMPARE(report.stopped_at_line, -1);
        QVERIFY(report.error.isEmpty());
        QStringList got_ids;
        QList<int> got_anchors, got_counts;
        for (const VehicleRecord &record : document.cars) {
            got_ids.append(record.id);
            got_anchors.append(record.anchor);
            got_counts.append(int(record.field_count()));
        }
        QCOMPARE(got_ids, ids);
        QCOMPARE(got_anchors, anchors);
        QCOMPARE(got_counts, member_counts);
        // Every line is kept, whatever its kind.
        QCOMPARE(document.raw_lines.join(), content);
    }

    // Each member comes from its position; unnamed tokens live only in _parts.
    void member_positions()
    {
        const QStringList tokens = vehicle_tokens("Mesa", 36, 15);
        const HandlingDocument document = read(tokens.join(' ').toLatin1() + "\n");
        QCOMPARE(document.cars.size(), 1);
        const VehicleRecord &record = *document.cars.begin();
        // The identifier is in upper case while the token keeps its spelling, so parts() still
        // equals the tokens with "Mesa".
        QCOMPARE(record.id, QString("MESA"));
        QCOMPARE(record.parts(), tokens);
        QCOMPARE(record.anchor, 15);
        QCOMPARE(keys_of(record), QStringList(all_keys_in_read_order()));

        const QList<std::pair<QString, int>> positions{
            {field_keys::mass, 1},           {field_keys::turnMass, 2},
            {field_keys::dragMult, 3},       {field_keys::percentSubmerged, 7},
            {field_keys::tractionMult, 8},   {field_keys::tractionLoss, 9},
            {field_keys::tractionBias, 10},  {field_keys::numGears, 11},
            {field_keys::maxVelocity, 12},   {field_keys::engineAccel, 13},
            {field_keys::engineInertia, 14}, {field_keys::driveType, 15},
            {field_keys::engineType, 16},    {field_keys::brakeDecel, 17},
            {field_keys::brakeBias, 18},     {field_keys::abs, 19},
            {field_keys::steeringLock, 20},  {field_keys::suspForce, 21},
            {field_keys::suspDamp, 22},      {field_keys::suspHighSpd, 23},
            {field_keys::suspUpper, 24},     {field_keys::suspLower, 25},
            {field_keys::suspBias, 26},      {field_keys::suspAntiDive, 27},
            {field_keys::seatOffset, 28},    {field_keys::collisionMult, 29},
            {field_keys::monetaryValue, 30},
        };
        // Collects the text of the named members. Because the generated tokens differ from one
        // another, a text missing from this set proves that no member reads that position.
        QSet<QString> named;
        for (const auto &[key, pos] : positions) {
            QVERIFY2(record.value(key), qPrintable(key));
            QCOMPARE(*record.value(key), tokens[pos]);
            named.insert(record.value(key)->toString());
        }
        // These eight positions, the identifier and the 27 members make up the 36 tokens.
        for (int pos : {4, 5, 6, 31, 32, 33, 34, 35})
            QVERIFY2(!named.contains(tokens[pos]), qPrintable(tokens[pos]));
        // Field texts share the token data, so a large file is not held twice.
        QCOMPARE(record.value(field_keys::mass)->data(), record.part(1).data());
    }

    // A record read from a line: members read their tokens until set; set texts are the
    // record's own, and a copy is independent of its original.
    void record_members_and_tokens()
    {
        const QStringList tokens = vehicle_tokens("Mesa", 36, 15);
        const HandlingDocument document = read(tokens.join(' ').toLatin1() + "\n");
        // The copy is edited while the document and a second copy stay as read, so a change that
        // leaked through shared data would show in original.
        VehicleRecord record = *document.cars.begin();
        const VehicleRecord original = record;

        // Setting a key twice replaces its text and adds no second field. Only "extra" is new,
        // which makes 27 + 1 = 28 fields, and it goes to the end at index 27.
        record.set(field_keys::mass, "1234");
        record.set(field_keys::mass, "1250");
        record.set("extra", "x");
        QCOMPARE(record.value(field_keys::mass)->toString(), QString("1250"));
        QCOMPARE(record.part(1).toString(), tokens[1]); // the token as read stays
        QCOMPARE(record.field_count(), 28);
        QCOMPARE(record.field_key(0).toString(), field_keys::driveType); // places kept
        QCOMPARE(record.field_key(27).toString(), QString("extra"));
        QCOMPARE(record.value(u"extra")->toString(), QString("x"));
        QCOMPARE(original.value(field_keys::mass)->toString(), tokens[1]);
        QVERIFY(record != original);

        // New tokens leave the members' texts as they were.
        record.set_parts(QStringList{"MESA", "t1"});
        QCOMPARE(record.parts(), (QStringList{"MESA", "t1"}));
        // The new token list has no index 2 or 20, so these members can no longer be looked up by
        // position and must have kept their texts.
        QCOMPARE(record.value(field_keys::turnMass)->toString(), tokens[2]);
        QCOMPARE(record.value(field_keys::steeringLock)->toString(), tokens[20]);

        QVERIFY(record.remove(field_keys::turnMass));
        // A second removal finds nothing and returns false. The count drops once, from 28 to 27.
        QVERIFY(!record.remove(field_keys::turnMass));
        QVERIFY(!record.has(field_keys::turnMass));
        QCOMPARE(record.value_or(field_keys::turnMass, "none"), QString("none"));
        QCOMPARE(record.value(field_keys::mass)->toString(), QString("1250"));
        QCOMPARE(record.field_count(), 27);
    }

    // A record read from a line is as read, and joins its tokens as the line does, until
    // it is changed; a copy keeps what its original was.
    void as_read_until_changed_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("still_as_read");
        QTest::addColumn<bool>("still_read_from");
        QTest::newRow("none") << "none" << true << true;
        QTest::newRow("remove a key it lacks") << "remove missing" << true << true;
        QTest::newRow("move the anchor") << "anchor" << false << true;
        QTest::newRow("set a key to its own text") << "set same" << false << true;
        QTest::newRow("set a key") << "set" << false << true;
        QTest::newRow("set a key outside the 27") << "set extra" << false << true;
        QTest::newRow("remove a key") << "remove" << false << true;
        QTest::newRow("new tokens") << "set_parts" << false << false;
    }

    void as_read_until_changed()
    {
        QFETCH(QString, edit);
        QFETCH(bool, still_as_read);
        QFETCH(bool, still_read_from);
        const QByteArray line = vehicle_line("Mesa", 36, 15, "\t");
        // The blanks before and after the line are not part of joined_tokens(), which is compared
        // with the bare line below.
        const HandlingDocument document = read(" \t" + line + "\t\r\n");
        const QByteArray &text = document.raw_lines.at(0);
        VehicleRecord record = document.cars.at(0);
        QVERIFY(record.as_read());
        QVERIFY(record.read_from(text));
        QCOMPARE(record.joined_tokens(), QLatin1StringView(line));
        // The view has to point into the raw line's own bytes; an equal copy elsewhere would fail.
        QVERIFY(record.joined_tokens().data() >= text.constData() &&
                record.joined_tokens().data() < text.constData() + text.size());
        // Equal text is not the line the record was read from.
        QVERIFY(!record.read_from(QByteArray(text.constData(), text.size())));

        // One branch runs for each row; "none" matches no branch. The anchor is assigned directly,
        // with no call to a setter, and as_read() must still notice that 15 became 16.
        if (edit == "remove missing")
            QVERIFY(!record.remove(u"extra"));
        else if (edit == "anchor")
            record.anchor = 16;
        else if (edit == "set same")
            record.set(field_keys::mass, record.value(field_keys::mass)->toString());
        else if (edit == "set")
            record.set(field_keys::mass, "1");
        else if (edit == "set extra")
            record.set("extra", "x");
        else if (edit == "remove")
            QVERIFY(record.remove(field_keys::monetaryValue));
        else if (edit == "set_parts")
            record.set_parts(record.parts());
        QCOMPARE(record.as_read(), still_as_read);
        QCOMPARE(record.read_from(text), still_read_from);
        // The line is joined by single tabs, so in this test joined_tokens() is null exactly when
        // the record is no longer as read.
        QCOMPARE(record.joined_tokens().isNull(), !still_as_read);

        // Copies of the record and of the document keep what it was.
        const VehicleRecord copy = record;
        QCOMPARE(copy.as_read(), still_as_read);
        QCOMPARE(copy.joined_tokens(), record.joined_tokens());
        QVERIFY(document.cars.at(0).as_read());
        // QByteArray shares its data between copies until one is changed. The copied document's
        // line is therefore still the same bytes, and read_from() accepts it.
        HandlingDocument document_copy = document;
        QVERIFY(document_copy.cars.at(0).as_read());
        QVERIFY(document_copy.cars.at(0).read_from(document_copy.raw_lines.at(0)));
        // A line changed in the copy is no longer the one its record was read from.
        document_copy.raw_lines[0] += ' ';
        QVERIFY(!document_copy.cars.at(0).read_from(document_copy.raw_lines.at(0)));
        QVERIFY(document.cars.at(0).read_from(text));
    }

    // Joined tokens need single tabs between the tokens; blanks around them do not count.
    void joined_tokens_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("joined");
        const QByteArray tabs = vehicle_line("Mesa", 36, 15, "\t");
        QTest::newRow("tabs") << tabs << true;
        QTest::newRow("tabs, blanks around") << "\xa0 " + tabs + " \t\n" << true;
        QTest::newRow("spaces") << vehicle_line("Mesa", 36, 15) << false;
        // The row works on a copy because QByteArray::replace() changes the array it is called on,
        // and the later rows need tabs unchanged.
        QTest::newRow("one double tab")
            << QByteArray(tabs).replace("\tt30\t", "\tt30\t\t") << false;
        QTest::newRow("one space") << QByteArray(tabs).replace("\tt30\t", "\tt30 ") << false;
        // 0x0B separates tokens like a tab, so the record is the same, but the bytes between the
        // tokens are not what a join with tabs would give.
        QTest::newRow("one other blank")
            << QByteArray(tabs).replace("\tt30\t", "\tt30\x0b") << false;
        // The generated tokens run to t14999, so the line is longer than a 16-bit offset can
        // address. In the next row the one space also stands beyond that point, where a check that
        // gave up early would miss it.
        QTest::newRow("line of more than 65,535 characters")
            << vehicle_line("Mesa", 15000, 15, "\t") << true;
        QTest::newRow("the same with one space")
            << vehicle_line("Mesa", 15000, 15, "\t").replace("\tt14000\t", "\tt14000 ") << false;
    }

    void joined_tokens()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, joined);
        const HandlingDocument document = read(content);
        QCOMPARE(document.cars.size(), 1);
        const VehicleRecord &record = document.cars.at(0);
        // A null joined_tokens() does not mean the record was changed: a line with spaces is as
        // read and still has no joined form.
        QVERIFY(record.as_read());
        QCOMPARE(!record.joined_tokens().isNull(), joined);
        if (joined)
            QCOMPARE(record.joined_tokens(), record.parts().join(u'\t'));
    }

    // Records compare by what they hold, however each was made.
    void records_compare_by_content()
    {
        const QStringList tokens = vehicle_tokens("A", 36, 15);
        // The document is a temporary and is gone after this statement, so the copied record must
        // keep its token data alive by itself.
        const VehicleRecord read_in = *read(tokens.join(' ').toLatin1()).cars.begin();
        VehicleRecord made;
        made.id = "A";
        made.anchor = 15;
        made.set_parts(tokens);
        // The built record holds set texts where the other reads its tokens. They must still
        // compare equal, as must a record changed and then set back.
        for (const auto &[key, text] : read_in.fields())
            made.set(key, text);
        QCOMPARE(made, read_in);
        made.set(field_keys::abs, "9");
        QVERIFY(made != read_in);
        made.set(field_keys::abs, read_in.value(field_keys::abs)->toString());
        QCOMPARE(made, read_in);
        // Token 35 belongs to no member. Dropping it leaves the 27 fields equal, so the difference
        // comes from the tokens alone.
        made.set_parts(QStringList(tokens.mid(0, 35)));
        QVERIFY(made != read_in);
    }

    // A short line keeps a leading run of the optional block.
    void optional_run_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("optional_count");
        QTest::newRow("ends at a+5") << 21 << 0;
        QTest::newRow("ends at a+6") << 22 << 1;
        QTest::newRow("ends at a+8") << 24 << 3;
        QTest::newRow("ends at a+14") << 30 << 9;
        QTest::newRow("ends at a+15") << 31 << 10;
        QTest::newRow("goes beyond a+15") << 40 << 10;
    }

    void optional_run()
    {
        QFETCH(int, n);
        QFETCH(int, optional_count);
        const HandlingDocument document = read(vehicle_line("A", n, 15));
        QCOMPARE(document.cars.size(), 1);
        const VehicleRecord &record = *document.cars.begin();
        const QList<QString> &optional = field_keys::optional_block();
        // Checks the missing members as well as the present ones: the first optional_count keys
        // exist and none after them, so the run has no gap.
        for (int k = 0; k < optional.size(); ++k)
            QCOMPARE(record.has(optional[k]), k < optional_count);
    }

    // With the pair at 10 or 11, two members name the same token.
    void overlapping_positions()
    {
        const QStringList ten = vehicle_tokens("A", 30, 10);
        const HandlingDocument a10 = read(ten.join(' ').toLatin1());
        const VehicleRecord &r10 = *a10.cars.begin();
        QCOMPARE(*r10.value(field_keys::percentSubmerged), ten[2]);
        QCOMPARE(*r10.value(field_keys::turnMass), ten[2]);
        QCOMPARE(*r10.value(field_keys::tractionMult), ten[3]);
        QCOMPARE(*r10.value(field_keys::dragMult), ten[3]);

        const QStringList eleven = vehicle_tokens("A", 30, 11);
        const HandlingDocument a11 = read(eleven.join(' ').toLatin1());
        const VehicleRecord &r11 = *a11.cars.begin();
        QCOMPARE(*r11.value(field_keys::percentSubmerged), eleven[3]);
        QCOMPARE(*r11.value(field_keys::dragMult), eleven[3]);
        QCOMPARE(*r11.value(field_keys::tractionMult), eleven[4]);
    }

    void identifiers()
    {
        QByteArray content;
        content += vehicle_line("Mesa", 36, 15) + "\n";
        content += vehicle_line("infernus", 36, 15) + "\n";
        // The literal is split because a hex escape takes as many hex digits as follow, and the e
        // would become part of it.
        content += vehicle_line(QString::fromLatin1("stra\xDF"
                                                    "e"),
                                36, 15) +
                   "\n";
        // The three bytes are read as three Latin-1 characters and stay at the front of the
        // identifier; they are not skipped as a byte order mark.
        content += "\xEF\xBB\xBF" + vehicle_line("bom", 36, 15) + "\n";
        {
            // Spelled differently from the first line's "Mesa" but with the same identifier in
            // upper case. The changed token 1, which is the mass, shows that the later line's
            // values are the ones kept.
            QStringList later = vehicle_tokens("MESA", 36, 15);
            later[1] = "later";
            content += later.join(' ').toLatin1();
        }
        const HandlingDocument document = read(content);
        // The later MESA replaces the first one in its place.
        QStringList order;
        for (const VehicleRecord &record : document.cars)
            order.append(record.id);
        const QString bom_id = QString::fromLatin1("\xEF\xBB\xBF").toUpper() + "BOM";
        // The sharp s becomes SS in upper case, so this identifier is one character longer than
        // its token.
        QCOMPARE(order, (QStringList{"MESA", "INFERNUS", "STRASSE", bom_id}));
        QCOMPARE(*document.cars.find("MESA")->value(field_keys::mass), QString("later"));
        QCOMPARE(document.cars.find("INFERNUS")->part(0), QString("infernus"));
        QCOMPARE(document.cars.find("STRASSE")->part(0), QString::fromLatin1("stra\xDF"
                                                                             "e"));
        // The identifier with the three leading bytes starts above ASCII and so sorts last.
        QCOMPARE(document.cars.sorted_ids(), (QStringList{"INFERNUS", "MESA", "STRASSE", bom_id}));
        // Five lines but four records: the replaced line stays in raw_lines.
        QCOMPARE(document.raw_lines.size(), 5);
    }

    // The sort packs the heads of the identifiers into numbers, a unit to a byte while
    // every unit stays below U+0100 and two bytes a unit otherwise, and sorts them a byte
    // at a time; it is compared here with the plain sort of the texts. Each row draws
    // many identifiers from a few letters, in families that share heads of 8, 16 and 24
    // units (one or both packed numbers alike, and the texts deciding) beside shorter ones.
    void sorted_ids_by_code_point_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QStringList>("fixed");
        QTest::addColumn<int>("count");
        // Large enough a map is sorted on several threads.
        QTest::newRow("ASCII, many")
            << QStringLiteral("ABZ9") << QStringList{"GREENWOOD", ""} << 40000;
        // GREENWOO has exactly 8 units, GREENWOOD one more and GREENWOOD2 another, so identifiers
        // that are prefixes of each other meet at the edge of a packed head. The empty identifier
        // must come first.
        QTest::newRow("ASCII") << QStringLiteral("ABZ9")
                               << QStringList{"GREENWOOD2", "GREENWOOD", "GREENWOO", "GREENWOOD10",
                                              "BFINJECT",   "BF400",     "ZR350",    "A",
                                              "9LIVES",     ""}
                               << 4000;
        QTest::newRow("Latin-1") << QString::fromLatin1("AZ\xC0\xDE\xFF")
                                 << QStringList{QString::fromLatin1("\xC0RBOL"),
                                                QString::fromLatin1("\xFE"
                                                                    "ORN"),
                                                "A\u00FFX", "AZ"}
                                 << 4000;
        // U+0178 is beyond one byte and calls for the wider packing. U+1F600 is stored as two
        // units starting with 0xD83D, so a comparison of UTF-16 units, as in the std::sort below,
        // puts it before U+E000 and U+FFFD.
        QTest::newRow("past Latin-1") << QString::fromUtf16(u"ABZ9\u00C9\u0178")
                                      << QStringList{QString::fromUtf16(u"\u0178V"),
                                                     QString::fromUtf16(u"A\u039CX"),
                                                     "A\u00FFX",
                                                     QString::fromUtf16(u"\uFFFD"),
                                                     QString::fromUtf16(u"\U0001F600A"),
                                                     QString::fromUtf16(u"\uE000")}
                                      << 4000;
    }

    void sorted_ids_by_code_point()
    {
        QFETCH(QString, letters);
        QFETCH(QStringList, fixed);
        QFETCH(int, count);
        QStringList ids = fixed;
        QSet<QString> seen(fixed.begin(), fixed.end());
        // A fixed start makes the identifiers the same in every run, so a failure can be repeated.
        quint32 state = 12345;
        // Unsigned overflow wraps by definition. The upper 16 bits are used because the low bits
        // of such a generator repeat quickly, and they keep the value from being negative before
        // the remainder is taken.
        const auto next = [&state](int below) {
            state = state * 1103515245u + 12345u;
            return int(state >> 16) % below;
        };
        const auto drawn = [&](int length) {
            QString text;
            for (; length > 0; --length)
                text += letters[next(int(letters.size()))];
            return text;
        };
        // A braced list is evaluated from left to right, so the draws keep their order. The empty
        // head leaves a quarter of the identifiers without a shared beginning.
        const QString heads[] = {QString(), drawn(8), drawn(16), drawn(24)};
        for (int i = 0; i < count; ++i) {
            // Identifiers without a head get 0 to 16 letters, the others 0 to 8 after their head.
            // With the 16-unit head the lengths run from 16 to 24.
            const QString id = heads[i % 4] + drawn(next(i % 4 == 0 ? 17 : 9));
            // Repeated draws are left out because the map keeps one record for an identifier; a
            // duplicate would make the expected list longer than the map. count is thus the number
            // of draws, not of identifiers.
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
        VehicleMap map;
        for (const QString &id : std::as_const(ids)) {
            VehicleRecord record;
            record.id = id;
            map.insert(record);
        }
        QStringList expected = ids;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(map.sorted_ids(), expected);
        QStringList from_indices;
        // The indices must lead to the same order through at(). The callback does nothing, since
        // only the result matters here.
        for (const qsizetype index : map.sorted_indices([](const VehicleRecord &) {}))
            from_indices.append(map.at(index).id);
        QCOMPARE(from_indices, expected);
        // Sorting returns a list and leaves the map alone: its first record is still the one
        // inserted first.
        QCOMPARE(map.begin()->id, ids.first());
    }

    // Upper case can change a text's length or leave Latin-1: the sharp s becomes two letters,
    // 0xFF becomes U+0178 and 0xB5 becomes U+039C. A byte-for-byte table could not give these, so
    // the results are compared with QString::toUpper() for both ways of passing the text.
    void upper_case_matches_full_case_mapping()
    {
        for (const QString &text :
             {QString("infernus"), QString("ZR350"),
              QString::fromLatin1("stra\xDF"
                                  "e"),
              QString::fromLatin1("\xFF\xB5x"), QString(), QString("mIxEd_9")}) {
            QCOMPARE(handling_text::upper_case(text), text.toUpper());
            QCOMPARE(handling_text::upper_case(QStringView(text)), text.toUpper());
        }
    }

    // Texts that a number conversion would alter or refuse: a trailing zero, a decimal comma, an
    // exponent, and letters outside ASCII. They have to come back character for character.
    void values_stay_text()
    {
        QStringList tokens = vehicle_tokens("A", 36, 15);
        tokens[1] = "850.0";
        tokens[9] = "0,8";
        tokens[12] = "-1";
        tokens[30] = "1e3";
        tokens[17] = QString::fromLatin1("\xE9t\xE9");
        const HandlingDocument document = read(tokens.join(' ').toLatin1());
        const VehicleRecord &record = *document.cars.begin();
        QCOMPARE(*record.value(field_keys::mass), QString("850.0"));
        QCOMPARE(*record.value(field_keys::tractionLoss), QString("0,8"));
        QCOMPARE(*record.value(field_keys::maxVelocity), QString("-1"));
        QCOMPARE(*record.value(field_keys::monetaryValue), QString("1e3"));
        QCOMPARE(*record.value(field_keys::brakeDecel), QString::fromLatin1("\xE9t\xE9"));
    }

    // Every one of the twelve blank characters separates tokens; nothing else does.
    void separators_data()
    {
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<bool>("splits");
        // Ten of the twelve blanks. The other two, LF and CR, end a line and so cannot stand
        // between two tokens of it.
        for (int c : {0x09, 0x0B, 0x0C, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x85, 0xA0})
            QTest::addRow("0x%02X", c) << QByteArray(1, char(c)) << true;
        QTest::newRow("mixed run") << QByteArray("\t \xA0\x1F ") << true;
        // Most of these are direct neighbours of a blank, such as 0x84 and 0x86 around 0x85, which
        // catches a range that is one too wide.
        for (int c : {0x00, 0x08, 0x1B, 0x7F, 0x84, 0x86, 0x9F, 0xAD})
            QTest::addRow("0x%02X joins", c) << QByteArray(1, char(c)) << false;
    }

    void separators()
    {
        QFETCH(QByteArray, separator);
        QFETCH(bool, splits);
        const QStringList tokens = vehicle_tokens("A", 36, 15);
        const HandlingDocument document = read(tokens.join(' ').toLatin1().replace(" ", separator));
        if (splits) {
            QCOMPARE(document.cars.size(), 1);
            QCOMPARE(document.cars.begin()->parts(), tokens);
        } else {
            // Without a separator the whole line is a single token, far below the 20 needed, so no
            // record is made.
            QCOMPARE(document.cars.size(), 0);
        }
    }

    // LF, CR LF and a lone CR each end a line and become one LF. In CR CR LF the first CR stands
    // alone and the other two bytes belong together, which gives two breaks; LF CR is also two.
    void line_breaks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no break at end") << QByteArray("a\nb") << QStringList{"a\n", "b"};
        QTest::newRow("LF at end starts no line")
            << QByteArray("a\nb\n") << QStringList{"a\n", "b\n"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a\n", "b\n"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a\n", "b\n"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a\n", "\n", "b"};
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringList{"a\n", "\n", "b"};
        QTest::newRow("only a break") << QByteArray("\n") << QStringList{"\n"};
        QTest::newRow("only CR") << QByteArray("\r") << QStringList{"\n"};
        QTest::newRow("blank lines kept")
            << QByteArray("  \n\n\t") << QStringList{"  \n", "\n", "\t"};
        // The length 4 is given because the text would otherwise end at its NUL.
        QTest::newRow("NUL bytes are characters")
            << QByteArray("a\0b\n", 4) << QStringList{QString(QChar(u'a')) + QChar(0) + "b\n"};
    }

    void line_breaks()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QList<QByteArray> bytes;
        for (const QString &line : lines)
            bytes.append(line.toLatin1());
        // The file reader works on bytes and split_lines() on a QString. Both must break the same
        // content in the same places.
        QCOMPARE(read(content).raw_lines, bytes);
        QCOMPARE(handling_text::split_lines(QString::fromLatin1(content)), lines);
    }

    // A reader that knew only LF would see one line of 72 tokens here. The part count of 36 also
    // shows that the CR does not stick to the last token.
    void cr_only_vehicle_lines()
    {
        const HandlingDocument document =
            read(vehicle_line("A", 36, 15) + "\r" + vehicle_line("B", 36, 15) + "\r");
        QCOMPARE(document.cars.sorted_ids(), (QStringList{"A", "B"}));
        QCOMPARE(document.cars.find("A")->part_count(), 36);
        QCOMPARE(document.raw_lines.size(), 2);
    }

    // A vehicle line too short for its required block ends record making for the rest
    // of the file, and the reader says so once, on standard output.
    // What the reader says of each line when asked: one letter a line (b blank, c comment,
    // f fewer tokens than a vehicle line has, n no drive-type pair, v vehicle, s the stop,
    // u a vehicle line after it), and the anchors of the lines that have one.
    void line_kinds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("anchors");

        QTest::newRow("empty file") << QByteArray() << QString() << QList<int>();
        QTest::newRow("blank, blanks only, comments")
            << QByteArray("\n \t\xA0\n; x\n  % y\n") << "bbcc" << QList<int>();
        // The token count is tested before the pair: 19 tokens give f although a pair stands at
        // 12.
        QTest::newRow("one token, 19 tokens with a pair")
            << ("MESA\n" + vehicle_line("A", 19, 12)) << "ff" << QList<int>();
        QTest::newRow("pair at 9, pair at 25")
            << (vehicle_line("A", 30, 9) + "\n" + vehicle_line("B", 40, 25)) << "nn"
            << QList<int>();
        QTest::newRow("vehicle lines at the anchor's ends")
            << (vehicle_line("A", 30, 10) + "\n" + vehicle_line("B", 32, 24)) << "vv"
            << QList<int>{10, 24};
        QTest::newRow("line ends just after its steering lock")
            << vehicle_line("A", 24, 18) << "v" << QList<int>{18};
        // The pair at 18 needs token 23 for its steering lock, but 23 tokens end at 22. The line
        // is recognised as a vehicle line, so its anchor is reported even though no record is
        // made.
        QTest::newRow("line ends before its steering lock")
            << vehicle_line("A", 23, 18) << "s" << QList<int>{18};
        // S stops the reading: 20 tokens end at 19 and its steering lock would be 20. After it B
        // and S2 are u, although S2 is itself too short, while comment, short and pairless lines
        // keep their own letters and have no anchor.
        QTest::newRow("after the stop")
            << (vehicle_line("A", 36, 15) + "\n" + vehicle_line("S", 20, 15) + "\n; c\n" +
                vehicle_line("B", 36, 15) + "\nX Y\n" + vehicle_line("S2", 22, 18) + "\n" +
                vehicle_line("C", 30, 9))
            << "vscufun" << QList<int>{15, 15, 15, 18};
    }

    void line_kinds()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, kinds);
        QFETCH(QList<int>, anchors);
        using line_layout::LineKind;
        const ReadResult detailed = HandlingParser::read_bytes(content, ReadDetail::Lines);
        QString got;
        QList<int> got_anchors;
        for (const line_layout::LineInfo &info : detailed.report.lines) {
            // There is no default branch, so a kind without a case adds no letter and the row's
            // string comes out too short.
            switch (info.kind) {
            case LineKind::Blank:
                got += 'b';
                break;
            case LineKind::Comment:
                got += 'c';
                break;
            case LineKind::FewTokens:
                got += 'f';
                break;
            case LineKind::NoPair:
                got += 'n';
                break;
            case LineKind::Vehicle:
                got += 'v';
                break;
            case LineKind::Stop:
                got += 's';
                break;
            case LineKind::Unread:
                got += 'u';
                break;
            }
            // A negative anchor marks a line without one, so the expected list holds entries for
            // v, s and u lines only.
            if (info.anchor >= 0)
                got_anchors.append(info.anchor);
        }
        QCOMPARE(got, kinds);
        QCOMPARE(got_anchors, anchors);
        QCOMPARE(detailed.report.lines.size(), detailed.document.raw_lines.size());
        // Asking for the lines changes nothing else of the read.
        const ReadResult plain = HandlingParser::read_bytes(content);
        // Without ReadDetail::Lines the list stays empty, while the document, the stop and the
        // error must be the same as with it.
        QVERIFY(plain.report.lines.isEmpty());
        QCOMPARE(detailed.document, plain.document);
        QCOMPARE(detailed.report.stopped_at_line, plain.report.stopped_at_line);
        QCOMPARE(detailed.report.error, plain.report.error);
    }

    // The member a token is named by is the one whose text the writer puts there, for
    // every anchor, also where two members share a token (anchor 10 and 11).
    void member_at_matches_the_writer()
    {
        for (int anchor = line_layout::FIRST_ANCHOR; anchor <= line_layout::LAST_ANCHOR; ++anchor) {
            HandlingDocument document;
            // With anchor + 20 tokens the line reaches a+19. That covers the full optional block
            // up to a+15 and four tokens after it that no member names.
            document = HandlingParser::read_bytes(vehicle_line("A", anchor + 20, anchor)).document;
            QCOMPARE(document.cars.size(), 1);
            VehicleRecord record = document.cars.at(0);
            for (const QString &key : field_keys::in_read_order()) {
                // These two are left alone because their tokens are the pair that marks the
                // anchor. The other members get a text made from their own key, so the written
                // line shows which member filled a token.
                if (key != field_keys::driveType && key != field_keys::engineType)
                    record.set(key, QStringLiteral("<%1>").arg(key));
            }
            // The identifier is already in the map, so the edited record takes the place of the
            // one that was read.
            document.cars.insert(record);
            QString text;
            QVERIFY(HandlingParser::build_text(document, &text));
            // The tokens are views into text, which therefore has to outlive them and stay
            // unchanged in the loop.
            const QList<QStringView> tokens = handling_text::split_tokens(text);
            for (qsizetype position = 0; position < tokens.size(); ++position) {
                // A negative result means no member names this token, and the writer must have
                // kept what was read. With anchor 15, token 4 is such a case and token 7 is
                // percentSubmerged.
                const int member = line_layout::member_at(position, anchor);
                const QString expected =
                    member < 0
                        ? record.part(position).toString()
                        : record.value(*line_layout::MEMBERS[std::size_t(member)].key)->toString();
                QCOMPARE(tokens[position].toString(), expected);
                // The two functions have to undo each other. Where members share a token, this is
                // asked only of the member that member_at() chose.
                if (member >= 0)
                    QCOMPARE(line_layout::position_of(member, anchor), position);
            }
        }
    }

    // The reader splits a file's bytes many at a time; each byte must separate tokens
    // exactly when it is one of the blank characters, wherever in a line it stands (the
    // line crosses several blocks of bytes). A line break ends the line instead.
    void every_blank_byte_and_only_those_separate_tokens()
    {
        for (int code = 0; code < 256; ++code) {
            if (code == '\n' || code == '\r')
                continue;
            // The separator is passed as a C string, so it needs a terminator. A zero byte would
            // make it empty, which is why code 0 is put in with replace() instead.
            const char separator[2] = {char(code), 0};
            const QByteArray line = code == 0 ? vehicle_line("A", 36, 15).replace(' ', '\0')
                                              : vehicle_line("A", 36, 15, separator);
            const ReadResult read = HandlingParser::read_bytes(line);
            // is_blank() decides what to expect, so the splitting of whole blocks is held to the
            // same definition as the test of one character. A byte has the same number as its
            // Latin-1 character.
            const bool blank = handling_text::is_blank(char16_t(code));
            QVERIFY2(read.document.cars.size() == (blank ? 1 : 0),
                     qPrintable(QStringLiteral("byte 0x%1").arg(code, 2, 16, QChar(u'0'))));
            if (blank)
                QCOMPARE(read.document.cars.at(0).parts(), vehicle_tokens("A", 36, 15));
        }
    }

    void short_vehicle_line_stops_records()
    {
        QByteArray content;
        content += vehicle_line("A", 36, 15) + "\n";      // line 0: a record
        content += "; comment\n";                         // line 1
        content += vehicle_line("SHORT", 20, 15) + "\n";  // line 2: no token at a+5
        content += vehicle_line("B", 36, 15) + "\n";      // line 3: valid, not read
        content += vehicle_line("SHORT2", 22, 18) + "\n"; // line 4: short again
        content += vehicle_line("A", 36, 15) + "\n";      // line 5: no replacement
        content += "A 1 2\n";                             // line 6: never a vehicle line
        // This line has 25 tokens, enough for a vehicle line, but no pair. It is therefore not
        // counted among the unread vehicle lines.
        content += QByteArray("NOPAIR") + QByteArray(" 1").repeated(24); // line 7: nor this
        const QString path = support::write_file(dir_.filePath("short.cfg"), content);

        ReadReport report;
        const HandlingDocument document = HandlingParser::parse_file(path, &report);
        QCOMPARE(report.status, ReadReport::Status::Read);
        QCOMPARE(report.stopped_at_line, 2);
        // Positions are tokens from 0, the identifier, as check and diff name them.
        QCOMPARE(report.error,
                 QStringLiteral("line 3: the vehicle line has 20 tokens and ends before its "
                                "steering lock (token 20); no vehicles are read from here on"));
        // The vehicle lines left unread, the short one after the stop among them; not the
        // lines that never are vehicle lines.
        QCOMPARE(report.unread_lines, (QList<qsizetype>{3, 4, 5}));
        QCOMPARE(document.cars.sorted_ids(), QStringList{"A"});
        QCOMPARE(document.cars.find("A")->parts(), vehicle_tokens("A", 36, 15));
        QCOMPARE(document.raw_lines.size(), 8);
        // Reading one vehicle reports the stop and the unread lines the same way.
        const ReadResult one = HandlingParser::read_vehicle(path, QStringLiteral("A"));
        QCOMPARE(one.report.error, report.error);
        QCOMPARE(one.report.stopped_at_line, report.stopped_at_line);
        QCOMPARE(one.report.unread_lines, report.unread_lines);
        QCOMPARE(one.document.cars.sorted_ids(), QStringList{"A"});
        QCOMPARE(document.raw_lines.join(), content);

        support::Run run;
        QVERIFY(support::run_helper({"parse", path}, false, &run));
        // The helper exits with 0 although the reading stopped, and its standard output holds one
        // single line, the message.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 1);
        QVERIFY2(run.out.startsWith("Error: ") && run.out.endsWith('\n'), run.out.constData());
        QCOMPARE(run.out, support::platform_lines(("Error: " + report.error + "\n").toLocal8Bit()));
    }

    void missing_path_reads_as_empty()
    {
        // A missing file, a file in a missing folder and an empty path are treated alike: an empty
        // document with the status Missing.
        for (const QString &path : {dir_.filePath("nothing-here.cfg"),
                                    dir_.filePath("no-folder/handling.cfg"), QString()}) {
            ReadReport report;
            const HandlingDocument document = HandlingParser::parse_file(path, &report);
            QCOMPARE(report.status, ReadReport::Status::Missing);
            QVERIFY(document.cars.isEmpty());
            QVERIFY(document.raw_lines.isEmpty());
        }
        support::Run run;
        QVERIFY(support::run_helper({"parse", dir_.filePath("nothing-here.cfg")}, false, &run));
        // The helper sends its summary to standard error and prints no message, since a missing
        // file is not reported as an error.
        QCOMPARE(run.err.trimmed(), QByteArray("status=1 records=0 lines=0"));
        QCOMPARE(run.out, QByteArray());
    }

    void folder_is_unreadable()
    {
        // Something exists at this path but cannot be read as a file. That must be told apart from
        // Missing and, unlike it, comes with an error text, which the helper prints.
        const QString folder = dir_.filePath("a-folder.cfg");
        QVERIFY(QDir().mkpath(folder));
        ReadReport report;
        const HandlingDocument document = HandlingParser::parse_file(folder, &report);
        QCOMPARE(report.status, ReadReport::Status::Unreadable);
        QVERIFY(!report.error.isEmpty());
        QVERIFY(document.cars.isEmpty() && document.raw_lines.isEmpty());

        support::Run run;
        QVERIFY(support::run_helper({"parse", folder}, false, &run));
        QCOMPARE(run.err.trimmed(), QByteArray("status=2 records=0 lines=0"));
        QCOMPARE(run.out, support::platform_lines(("Error: " + report.error + "\n").toLocal8Bit()));
    }

    void file_without_read_permission()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a POSIX matter");
#else
        QTemporaryDir shared;
        support::open_to_everyone(shared.path());
        const QString path =
            support::write_file(shared.filePath("handling.cfg"), vehicle_line("A", 36, 15));
        // Done after the content is written. Root can read a file whatever its mode, so the check
        // is made through a helper running as an ordinary user.
        QFile::setPermissions(path, QFile::WriteOwner);
        support::Run run;
        if (!support::run_helper({"parse", path}, true, &run))
            QSKIP("cannot run a helper as an ordinary user (setpriv did not start)");
        QCOMPARE(run.err.trimmed(), QByteArray("status=2 records=0 lines=0"));
        QVERIFY2(run.out.startsWith("Error: "), run.out.constData());
        QCOMPARE(run.out.count('\n'), 1);
#endif
    }

    // Arbitrary bytes read without harm, and every byte survives in raw_lines.
    void binary_junk()
    {
        // The fixed seed gives the same junk in every run.
        QRandomGenerator random(20240611);
        QByteArray junk(256 * 1024, Qt::Uninitialized);
        for (char &c : junk)
            c = char(random.bounded(256));
        // Some vehicle-looking lines among the junk.
        for (int i = 0; i < 50; ++i) {
            // The lines have 20 to 36 tokens with the pair at 10 to 19, and some are too short for
            // their anchor. For i = 17 there are 20 tokens and the pair is at 17, so the steering
            // lock at 22 is missing.
            const QByteArray line =
                "\n" + vehicle_line(QStringLiteral("J%1").arg(i), 20 + i % 17, 10 + i % 10) + "\n";
            // As many bytes are replaced as are put in, so the size of the junk and the later
            // offsets stay the same.
            junk.replace(i * 5000, line.size(), line);
        }
        const HandlingDocument document = read(junk);
        QByteArray expected = junk;
        // CR LF has to be replaced first. If lone CRs went first, each CR LF would turn into two
        // breaks.
        expected.replace("\r\n", "\n").replace('\r', '\n');
        QCOMPARE(document.raw_lines.join(), expected);
        // What must hold for a record from whatever input: an anchor from 10 to 24, a token at
        // a+5, and at least the 17 required members.
        for (const VehicleRecord &record : document.cars) {
            QVERIFY(record.anchor >= 10 && record.anchor <= 24);
            QVERIFY(record.part_count() > record.anchor + 5);
            QVERIFY(record.field_count() >= 17);
        }
    }

    void million_tokens()
    {
        // The first 40 tokens hold the pair and the named positions. The rest is filler that must
        // count as tokens without adding members, and the lines before and after must still be
        // found.
        QStringList tokens = vehicle_tokens("HUGE", 40, 15);
        tokens.reserve(1'000'000);
        while (tokens.size() < 1'000'000)
            tokens.append(QStringLiteral("x"));
        const HandlingDocument document =
            read("; before\n" + tokens.join(' ').toLatin1() + "\n; after\n");
        QCOMPARE(document.cars.size(), 1);
        QCOMPARE(document.cars.begin()->part_count(), 1'000'000);
        QCOMPARE(document.cars.begin()->field_count(), 27);
        QCOMPARE(document.raw_lines.size(), 3);
    }

    void handling_text_helpers()
    {
        // The twelve blanks, LF and CR among them: inside a single text they are stripped and
        // split on like the others.
        const QString all_blanks = QString::fromLatin1("\t\n\v\f\r\x1C\x1D\x1E\x1F \x85\xA0");
        QCOMPARE(handling_text::strip(all_blanks + "a b" + all_blanks), QStringView(u"a b"));
        QCOMPARE(handling_text::strip_trailing(all_blanks + "a" + all_blanks),
                 QStringView(all_blanks + "a"));
        QCOMPARE(handling_text::strip(all_blanks), QStringView());
        QCOMPARE(handling_text::split_tokens(all_blanks).size(), 0);
        // A run of different blanks, here a space and a no-break space, is one separator and
        // leaves no empty token; blanks at the ends leave none either.
        const QList<QStringView> tokens = handling_text::split_tokens(u"  a\tbb \u00A0c  ");
        QCOMPARE(tokens.size(), 3);
        QCOMPARE(tokens[1], QStringView(u"bb"));
        QCOMPARE(tokens[2], QStringView(u"c"));
        for (QChar c : QStringView(u";%!$^"))
            QVERIFY(handling_text::is_comment_char(c));
        for (QChar c : QStringView(u"#/*&-a"))
            QVERIFY(!handling_text::is_comment_char(c));
    }

    // A copy of a document is independent of it whatever the number of vehicles: a change
    // of a vehicle in one shows nowhere in the other, every vehicle is found and visited in
    // the file's order, and a repeated identifier keeps its first place.
    void copies_stay_independent_data()
    {
        QTest::addColumn<int>("vehicles");
        // Sizes just below, at and just above 512, one of nearly three times that, and a single
        // vehicle, where the first and the last are the same record.
        for (const int n : {1, 511, 512, 513, 1500})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void copies_stay_independent()
    {
        QFETCH(int, vehicles);
        QByteArray text;
        for (int i = 0; i < vehicles; ++i)
            text += vehicle_line(QStringLiteral("V%1").arg(i), 30, 14) + "\n";
        // The first and the last vehicle again: each replaces what its first line read.
        text += vehicle_line(QStringLiteral("V0"), 31, 14) + "\n";
        text += vehicle_line(QStringLiteral("V%1").arg(vehicles - 1), 32, 14) + "\n";
        const HandlingDocument read_in = read(text);
        QCOMPARE(read_in.cars.size(), qsizetype(vehicles));
        qsizetype visited = 0;
        for (const VehicleRecord &record : read_in.cars) {
            QCOMPARE(record.id, QStringLiteral("V%1").arg(visited));
            // Compares addresses: walking the map and at() must give the very same record, not two
            // equal ones.
            QCOMPARE(&read_in.cars.at(visited), &record);
            QCOMPARE(read_in.cars.index_of(record.id), visited);
            ++visited;
        }
        QCOMPARE(visited, qsizetype(vehicles));
        // With one vehicle both repeated lines belong to V0, and the later one with 32 tokens
        // wins. Otherwise V0 keeps the 31 of its own repeat.
        QCOMPARE(read_in.cars.at(0).part_count(), qsizetype(vehicles > 1 ? 31 : 32));
        QCOMPARE(read_in.cars.at(vehicles - 1).part_count(), qsizetype(32));
        QCOMPARE(read_in.cars.index_of(QStringLiteral("V%1").arg(vehicles)), qsizetype(-1));

        HandlingDocument copy = read_in;
        QCOMPARE(copy, read_in);
        const QString last = QStringLiteral("V%1").arg(vehicles - 1);
        // Changes a record in place through the pointer from find(). The original must still read
        // its mass from the line, which is token t1.
        copy.cars.find(last)->set(field_keys::mass, QStringLiteral("1"));
        QVERIFY(!(copy == read_in));
        QCOMPARE(*copy.cars.find(last)->value(field_keys::mass), u"1");
        QCOMPARE(*read_in.cars.find(last)->value(field_keys::mass), u"t1");
        // The loop leaves out the last vehicle, the one that was changed. For a single vehicle it
        // does not run.
        for (qsizetype i = 0; i + 1 < vehicles; ++i)
            QCOMPARE(copy.cars.at(i), read_in.cars.at(i));
        // Put back as it was, the copy equals the original again.
        copy.cars.insert(*read_in.cars.find(last));
        QCOMPARE(copy, read_in);
        // Passes a temporary instead of a record held elsewhere. The identifier exists already, so
        // the size must not grow.
        copy.cars.insert(VehicleRecord(*read_in.cars.find(QStringLiteral("V0"))));
        QCOMPARE(copy.cars.size(), qsizetype(vehicles));
    }
};

HANDLING_TEST_MAIN(TestHandlingReader)
#include "test_handling_reader.moc"
