// The reader against its plain form (plain_reader.h): the same document and the same
// report on inputs that reach every branch of the line splitting and the tokenising.
#include "support/plain_reader.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

using support::vehicle_line;

namespace {

// Runs byte inputs through HandlingParser::read_bytes and plain_reader::read_bytes and demands
// equal documents and equal reports. compare_readers does this for the hand-made rows and the
// seeded random files; compare_members serves the edit test, which makes the same changes to a
// record from either reader and compares after each one. A failed QCOMPARE inside these helpers
// returns from the helper alone, so the loops that call them ask QTest::currentTestFailed() before
// going on. In compare_readers the car counts are compared before the loop, which keeps at(i) in
// range for both lists.
void compare_readers(const QByteArray &bytes)
{
    const ReadResult fast = HandlingParser::read_bytes(bytes);
    const ReadResult plain = plain_reader::read_bytes(bytes);
    QCOMPARE(fast.document.raw_lines, plain.document.raw_lines);
    QCOMPARE(fast.document.cars.size(), plain.document.cars.size());
    for (qsizetype i = 0; i < plain.document.cars.size(); ++i) {
        const VehicleRecord &a = fast.document.cars.at(i);
        const VehicleRecord &b = plain.document.cars.at(i);
        QCOMPARE(a.id, b.id);
        QCOMPARE(a.parts(), b.parts());
        QCOMPARE(a.anchor, b.anchor);
        QCOMPARE(a.fields(), b.fields());
    }
    // Comes after the member checks, so that a difference they cover is reported with its own
    // values; QVERIFY can say no more than that the documents differ.
    QVERIFY(fast.document == plain.document);
    QCOMPARE(fast.report.status, plain.report.status);
    QCOMPARE(fast.report.error, plain.report.error);
    QCOMPARE(fast.report.stopped_at_line, plain.report.stopped_at_line);
    QCOMPARE(fast.report.unread_lines, plain.report.unread_lines);
    QCOMPARE(plain_reader::check_as_read(fast.document), QString());
    // A copy of the document is as read as well, against its own lines.
    const HandlingDocument copy = fast.document;
    QCOMPARE(plain_reader::check_as_read(copy), QString());
}

// Every member as a caller asks for it: in order, by key and by known index.
void compare_members(const VehicleRecord &a, const VehicleRecord &b)
{
    QCOMPARE(a.fields(), b.fields());
    // Equal counts keep the index of the next loop in range for b as well as for a.
    QCOMPARE(a.field_count(), b.field_count());
    for (qsizetype i = 0; i < a.field_count(); ++i)
        QCOMPARE(a.field_known_index(i), b.field_known_index(i));
    const QList<QString> &known = field_keys::in_read_order();
    for (int k = 0; k < known.size(); ++k) {
        QCOMPARE(a.known_value(k), b.known_value(k));
        QCOMPARE(a.value(known[k]), b.value(known[k]));
        // has() is given a separate QString object, so a lookup that knew a key by the address of
        // the list's own element would fail here.
        QCOMPARE(a.has(QString(known[k])), b.has(QString(known[k])));
    }
    // Until the edit that sets "extra", this asks both records for a key they were never given.
    QCOMPARE(a.value(u"extra"), b.value(u"extra"));
    QVERIFY(a == b);
}

} // namespace

class TestReaderForms : public QObject {
    Q_OBJECT

private slots:
    void same_as_plain_reader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray car = vehicle_line("Banshee", 36, 15);
        // Tab-joined, with 26 tokens and the drive type at token 12, where car has 36 tokens and
        // the drive type at token 15.
        const QByteArray bike = vehicle_line("pcj600", 26, 12, "\t");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one LF") << QByteArray("\n");
        QTest::newRow("one CR") << QByteArray("\r");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF CR") << QByteArray("\n\r");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n");
        QTest::newRow("no final break") << car;
        QTest::newRow("final CR") << car + "\r";
        QTest::newRow("mixed breaks")
            << car + "\r\n" + bike + "\r" + car + "\n; note\r\n\r\n" + bike;
        QTest::newRow("CR inside the last line") << car + "\n" + bike + "\rtail";
        QTest::newRow("blanks and comments") << QByteArray(
            " \t\n   ; indented comment\n%section\n!x\n$y\n^z\n\x0b\x0c\x1c\x1d\x1e\x1f\x85\xa0\n");
        // The length 47 is given because the text holds NUL bytes, at which a length taken from
        // the C string would end. The first line has 21 tokens: the name, nine numbers, F, P and
        // nine more numbers.
        QTest::newRow("latin-1 and NUL bytes")
            << QByteArray("caf\xe9", 4) +
                   QByteArray(" 1 2 3 4 5 6 7 8 9 F P 1 2 3 4 5 6 7 8 9\n\0\0\n\xff\xfe\n", 47);
        // The same car line three times, its spaces turned into the bytes A0, 1C and 85. replace()
        // works in place, hence the copies of car.
        QTest::newRow("separators inside a line")
            << QByteArray(car).replace(' ', '\xa0') + "\n" + QByteArray(car).replace(' ', '\x1c') +
                   "\n" + QByteArray(car).replace(' ', '\x85');
        QTest::newRow("blanks around a line") << "\xa0\t " + car + " \x1f\n";
        // The two Mesa lines differ in token count and anchor as well as in case, so a reader that
        // kept the wrong one would show it.
        QTest::newRow("duplicates in other cases") << vehicle_line("Mesa", 30, 14) + "\n" + bike +
                                                          "\n" + vehicle_line("MESA", 36, 15) +
                                                          "\n";
        // Drive types at tokens 10 and 24, and one step outside either end, at 25 and 9.
        QTest::newRow("anchors at the ends")
            << vehicle_line("A", 20, 10) + "\n" + vehicle_line("B", 30, 24) + "\n" +
                   vehicle_line("C", 30, 25) + "\n" + vehicle_line("D", 20, 9) + "\n";
        QTest::newRow("fewer than twenty tokens") << vehicle_line("A", 19, 10) + "\n" + car;
        // Two vehicles and a comment follow the short line, so the readers must also agree on
        // stopped_at_line and unread_lines.
        QTest::newRow("stop, then more lines")
            << car + "\n" + vehicle_line("SHORT", 20, 15) + "\n" + bike + "\n; after\n" + car;
        QTest::newRow("stop on the last line, CR breaks")
            << car + "\r" + vehicle_line("SHORT", 20, 15);
        QTest::newRow("long line") << vehicle_line("LONG", 5000, 15) + "\n";
        // An offset past 65,535 does not fit in sixteen bits. The ordinary lines before and after
        // the wide ones show whether reading goes on correctly around them.
        QTest::newRow("line of more than 65,535 characters")
            << bike + "\n" + vehicle_line("WIDE", 15000, 15) + "\n" +
                   vehicle_line("WIDE2", 15000, 15, "\t") + "\n" + car;
        // The tokens are found 64 bytes at a time.
        QTest::newRow("tokens at the 64-byte bounds")
            << vehicle_line(QString(63, u'a'), 36, 15) + "\n" +
                   vehicle_line(QString(64, u'b'), 36, 15) + "\n" +
                   vehicle_line(QString(65, u'c'), 36, 15) + "\n" + QByteArray(63, ' ') + bike +
                   "\n" + QByteArray(64, '\t') + bike + "\n" + bike.left(64) + "\n" +
                   bike.left(128);
        // Departures from single tabs between tokens: a tab at the end, a tab in front with a
        // space at the end, a doubled tab, then a space and the byte A0 in place of a tab.
        // replace() changes nothing when it finds no match, so the last three rely on vehicle_line
        // writing a token t3.
        QTest::newRow("tab-joined and not")
            << bike + "\t\n\t" + bike + " \n" + QByteArray(bike).replace("\tt3\t", "\t\tt3\t") +
                   "\n" + QByteArray(bike).replace("\tt3\t", "\tt3 ") + "\n" +
                   QByteArray(bike).replace("\tt3\t", "\tt3\xa0") + "\r\n" + bike + "\r";
        // The upper case of U+00DF is the two letters SS, and that of U+00FF is U+0178, outside
        // Latin-1; a mapping of one byte to one byte can give neither.
        QTest::newRow("upper case beyond ASCII")
            << vehicle_line(QStringLiteral("stra\u00dfe"), 36, 15) + "\n" +
                   vehicle_line(QStringLiteral("\u00ffa"), 36, 15);
    }

    void same_as_plain_reader()
    {
        QFETCH(QByteArray, bytes);
        compare_readers(bytes);
    }

    // A record as read holds no list of members until one is changed; changed, it must
    // hold what a record made member by member holds after the same changes.
    void edits_as_on_a_listed_record_data()
    {
        // n is the number of tokens in the line, anchor the token that holds the drive type.
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("anchor");
        QTest::newRow("anchor 10, four of the block") << 20 << 10;
        QTest::newRow("anchor 11, six of the block") << 24 << 11;
        QTest::newRow("anchor 15, the whole block") << 36 << 15;
        QTest::newRow("anchor 24, none of the block") << 30 << 24;
    }

    void edits_as_on_a_listed_record()
    {
        QFETCH(int, n);
        QFETCH(int, anchor);
        const QByteArray bytes = vehicle_line("Mesa", n, anchor) + "\n";
        // The record is copied out of a temporary result, so from the next statement on it is used
        // without the document it was read into.
        VehicleRecord fast = HandlingParser::read_bytes(bytes).document.cars.at(0);
        VehicleRecord plain = plain_reader::read_bytes(bytes).document.cars.at(0);
        compare_members(fast, plain);

        // The edits build on one another, so their order matters: steeringLock must be there to be
        // removed, and the set that follows adds it again. std::function gives the lambdas, each
        // of its own type, one element type.
        const std::function<void(VehicleRecord &)> edits[] = {
            [](VehicleRecord &r) { r.anchor += 1; },
            [](VehicleRecord &r) { r.set(field_keys::mass, QStringLiteral("1234.5")); },
            [](VehicleRecord &r) { r.set(field_keys::suspForce, QStringLiteral("2.0")); },
            [](VehicleRecord &r) { r.set(QStringLiteral("extra"), QStringLiteral("x")); },
            [](VehicleRecord &r) { QVERIFY(r.remove(field_keys::steeringLock)); },
            [](VehicleRecord &r) { r.set(field_keys::steeringLock, QStringLiteral("35")); },
            [](VehicleRecord &r) { r.remove(field_keys::monetaryValue); },
            [](VehicleRecord &r) { r.set_parts(QStringList{QStringLiteral("MESA")}); },
            [](VehicleRecord &r) { r.set(field_keys::turnMass, QStringLiteral("1.0")); },
        };
        for (const auto &edit : edits) {
            const VehicleRecord before = fast;
            edit(fast);
            edit(plain);
            compare_members(fast, plain);
            QCOMPARE(fast.parts(), plain.parts());
            // The copy taken before stays as it was.
            QCOMPARE(before.as_read(), &edit == &edits[0]);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Random files made of the pieces the readers treat differently: breaks of every
    // kind, blanks, comment characters, drive-type pairs and ordinary tokens.
    void same_as_plain_reader_on_random_files()
    {
        static const char *const pieces[] = {"\n",   "\r", "\r\n", " ", "\t",   "\xa0", "\x1c",
                                             "\x85", ";",  "%",    "F", "R",    "4",    "P",
                                             "D",    "E",  "1.5",  "x", "mesa", "\xe9", "  "};
        // The fixed seed makes each run produce the same files, so a failure can be repeated.
        QRandomGenerator random(20240601u);
        for (int file = 0; file < 300; ++file) {
            QByteArray bytes;
            // The upper bound is exclusive: 1 to 399 steps, never an empty file.
            const int length = random.bounded(1, 400);
            for (int i = 0; i < length; ++i) {
                // Mostly tokens and single spaces, so that many lines reach twenty tokens.
                const int pick = random.bounded(100);
                // Half the steps add a token from " t0" to " t8". The other half draw from 21
                // pieces, three of them line breaks, so about one step in fourteen (1/2 x 3/21)
                // writes a break.
                if (pick < 50)
                    bytes += QByteArray(" t") + QByteArray::number(random.bounded(9));
                else
                    bytes += pieces[random.bounded(int(std::size(pieces)))];
            }
            compare_readers(bytes);
            if (QTest::currentTestFailed()) {
                // Printed as hex because the bytes include control characters and breaks; the hex
                // can be turned back into the failing input.
                qWarning("differs on %s", bytes.toHex().constData());
                return;
            }
        }
    }
};

HANDLING_TEST_MAIN(TestReaderForms)
#include "test_reader_forms.moc"
