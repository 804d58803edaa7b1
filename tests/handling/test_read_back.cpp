// The check that the text Save writes reads back as the same vehicles: the check that
// reads only the lines that need it must come to the same verdict, with the same words,
// as reading the whole text again.
#include "test_support.h"

#include "handling/save_sequence.h"
#include "support/plain_writer.h"

#include <QTest>

#include <functional>

using support::vehicle_line;
using support::vehicle_tokens;

namespace {

using Edit = std::function<void(HandlingDocument &)>;

QByteArray sample_text()
{
    return support::read_bytes(QStringLiteral(TEST_DATA_DIR "/handling/sample.cfg"));
}

// Three vehicles of 36 values with the drive type at 15, one with it at 10 (where two
// members share a token), and a lower-case identifier.
QByteArray plain_text()
{
    // This reads as six lines: index 0 is the head comment, 1 MESA, 2 banshee, 3 COMET, 4 the tail
    // comment and 5 ZION, with 24 tokens and the drive type at 12. Rows below insert and copy
    // lines by these indexes. ZION's line has no line ending, so a row that adds a line after it
    // has to supply one.
    return "; head\n" + vehicle_line("MESA", 36, 15) + "\n\t" +
           vehicle_line("banshee", 36, 15, "\t") + "  \n" + vehicle_line("COMET", 30, 10) +
           "\n; tail\n" + vehicle_line("ZION", 24, 12);
}

// Changes one token by its position and not through a member's key, which also reaches the
// identifier at 0 and tokens that belong to no member. The vehicle must exist and the index be
// within its tokens, as neither is checked here.
void set_part(HandlingDocument &document, const QString &id, int index, const QString &text)
{
    VehicleRecord *record = document.cars.find(id);
    QStringList parts = record->parts();
    parts[index] = text;
    record->set_parts(parts);
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestReadBack : public QObject {
    Q_OBJECT

private slots:
    // Each row is a text to read, an edit of the document read from it, and whether the text then
    // written must read back as that document. Some edits build states that no change of a value
    // gives, such as lines without records and records without lines.
    void same_verdict_as_reading_it_all_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("reads_back");

        const QByteArray plain = plain_text();
        const QByteArray sample = sample_text();
        // Captured by value, as the edit runs after this function has returned and its locals are
        // gone.
        const auto set = [](const QString &id, const QString &key, const QString &value) {
            return Edit([=](HandlingDocument &d) { d.cars.find(id)->set(key, value); });
        };
        QTest::newRow("unedited") << plain << Edit([](HandlingDocument &) {}) << true;
        QTest::newRow("unedited sample") << sample << Edit([](HandlingDocument &) {}) << true;
        QTest::newRow("an ordinary edit") << plain << set("MESA", "mass", "1777.5") << true;
        QTest::newRow("an edit in the sample")
            << sample << set("INFERNUS", "suspForce", "2.5") << true;
        QTest::newRow("a value set to its own text")
            << plain << set("BANSHEE", "mass", "t1") << true;
        QTest::newRow("a blank in a value") << plain << set("MESA", "mass", "1 500") << false;
        QTest::newRow("a line break in a value")
            << plain << set("BANSHEE", "abs", "1\nV2") << false;
        QTest::newRow("a line break making a vehicle line")
            << plain
            << set("ZION", "mass", "1\n" + QString::fromLatin1(vehicle_line("NEWCAR", 36, 15)))
            << false;
        QTest::newRow("a carriage return in a value")
            << plain << set("MESA", "mass", "1\r2") << false;
        // An empty value leaves no token at all, so the tokens after it move one place back.
        QTest::newRow("an empty value") << plain << set("MESA", "brakeBias", "") << false;
        QTest::newRow("drive type outside F, R, 4")
            << plain << set("MESA", "driveType", "r") << false;
        QTest::newRow("engine type outside P, D, E")
            << plain << set("BANSHEE", "engineType", "X") << false;
        // A lone F is no pair, as the token after it is not an engine type. In a later row R and P
        // stand side by side ahead of the real drive type, and that does not read back.
        QTest::newRow("an earlier drive-type pair")
            << plain << set("MESA", "tractionBias", "F") << true;
        // With the drive type at 10, turnMass and another member both stand on token 2. Only
        // turnMass becomes 9, and one token cannot hold both texts.
        QTest::newRow("two members of one token")
            << plain << set("COMET", "turnMass", "9") << false;
        // A batch edit of every vehicle: no line is as read.
        const auto set_all = [](const QString &key, const QString &value) {
            return [=](HandlingDocument &d) {
                for (qsizetype i = 0; i < d.cars.size(); ++i)
                    d.cars.find(d.cars.at(i).id)->set(key, value);
            };
        };
        QTest::newRow("every vehicle edited") << plain << Edit(set_all("mass", "7.25")) << true;
        QTest::newRow("every vehicle edited, drive types too")
            << plain << Edit(set_all("driveType", "4")) << true;
        QTest::newRow("every vehicle edited, one to an earlier drive-type pair")
            << plain << Edit([set_all](HandlingDocument &d) {
                   // The common edit comes first, then R and P go into neighbouring tokens of
                   // MESA. Read from the left, they are met before the drive type at 15, and the
                   // members counted from the drive type would come from the wrong tokens.
                   set_all("mass", "7.25")(d);
                   d.cars.find("MESA")->set(field_keys::numGears, "R");
                   d.cars.find("MESA")->set(field_keys::maxVelocity, "P");
               })
            << false;
        QTest::newRow("every vehicle edited, one with a tab in a value")
            << plain << Edit([set_all](HandlingDocument &d) {
                   set_all("brakeBias", "0.5")(d);
                   d.cars.find("ZION")->set(field_keys::brakeBias, "0.5\t1");
               })
            << false;
        // suspDamp may be absent from a record. steeringLock may not: the writer refuses a record
        // without it, as a row of the large document shows.
        QTest::newRow("an optional member taken out") << plain << Edit([](HandlingDocument &d) {
            d.cars.find("MESA")->remove(field_keys::suspDamp);
        }) << true;
        QTest::newRow("an identifier renamed to another vehicle's")
            << plain << Edit([](HandlingDocument &d) { set_part(d, "MESA", 0, "COMET"); }) << false;
        QTest::newRow("an identifier renamed to a new one")
            << plain << Edit([](HandlingDocument &d) { set_part(d, "MESA", 0, "OTHER"); }) << false;
        // A line that starts with a semicolon reads as a comment, so ZION would be gone.
        QTest::newRow("an identifier starting a comment")
            << plain << Edit([](HandlingDocument &d) { set_part(d, "ZION", 0, ";ZION"); }) << false;
        // 35 is the last of MESA's 36 tokens and belongs to no member, so splitting it makes 37
        // tokens and changes no member.
        QTest::newRow("a blank in a token outside the members")
            << plain << Edit([](HandlingDocument &d) { set_part(d, "MESA", 35, "a b"); }) << true;
        // The tokens under members are written over with the members' texts.
        QTest::newRow("a drive-type pair in tokens under members")
            << plain << Edit([](HandlingDocument &d) {
                   // set_part touches the token list and not the members. Token 12 is maxVelocity
                   // when the drive type is at 15, so the P gives way to that member's text and no
                   // pair reaches the written line.
                   set_part(d, "MESA", 11, "R");
                   set_part(d, "MESA", 12, "P");
               })
            << true;
        QTest::newRow("the anchor moved")
            << plain << Edit([](HandlingDocument &d) { d.cars.find("BANSHEE")->anchor = 16; })
            << true;
        // The record of an upper-case identifier, whose line as read is copied as it stands.
        QTest::newRow("the anchor of a vehicle as read moved")
            << plain << Edit([](HandlingDocument &d) { d.cars.find("MESA")->anchor = 16; }) << true;
        QTest::newRow("a vehicle's line copied to the end")
            << plain << Edit([](HandlingDocument &d) {
                   d.raw_lines.last() += u'\n';
                   d.raw_lines.append(d.raw_lines[1]);
               })
            << true;
        QTest::newRow("two vehicle lines swapped")
            << plain << Edit([](HandlingDocument &d) { d.raw_lines.swapItemsAt(1, 4); }) << true;
        QTest::newRow("an identifier taken by a record as read, in its record only")
            << plain << Edit([](HandlingDocument &d) {
                   // The copy keeps MESA's 36 tokens with the drive type at 15, while the line of
                   // COMET was read with 30 tokens and the drive type at 10.
                   VehicleRecord record = *d.cars.find("MESA");
                   record.id = "COMET";
                   d.cars.insert(record);
               })
            << false;
        QTest::newRow("a record as read under another identifier, ahead of the line's own")
            << plain << Edit([](HandlingDocument &d) {
                   VehicleRecord renamed = *d.cars.find("MESA");
                   renamed.id = "RENAMED";
                   VehicleMap cars;
                   cars.insert(renamed);
                   for (const VehicleRecord &record : d.cars)
                       cars.insert(record);
                   d.cars = cars;
               })
            << true;
        // As Restore Default does after the same file was loaded again.
        QTest::newRow("a vehicle from another reading of the file")
            << plain << Edit([plain](HandlingDocument &d) {
                   // The same bytes read a second time give equal records that belong to another
                   // document. BANSHEE goes in as read and COMET with a changed mass, so both
                   // kinds are covered.
                   const HandlingDocument other = HandlingParser::read_bytes(plain).document;
                   d.cars.insert(*other.cars.find("BANSHEE"));
                   VehicleRecord comet = *other.cars.find("COMET");
                   comet.set(field_keys::mass, "3");
                   d.cars.insert(comet);
               })
            << true;
        QTest::newRow("a record without a line") << plain << Edit([](HandlingDocument &d) {
            VehicleRecord record = *d.cars.find("MESA");
            record.id = "LINELESS";
            d.cars.insert(record);
        }) << true;
        QTest::newRow("a new vehicle line among the lines")
            << plain << Edit([](HandlingDocument &d) {
                   // Only raw_lines gets the vehicle. Reading back finds NEWCAR, which the
                   // document has no record of.
                   d.raw_lines.insert(1, vehicle_line("NEWCAR", 36, 15) + "\n");
               })
            << false;
        QTest::newRow("a line that stops reading before a vehicle")
            << plain << Edit([](HandlingDocument &d) {
                   // Of 20 tokens with the drive type at 15, only four come after it (16 to 19);
                   // ZION's line, which does read, has eleven. Reading stops at the short line,
                   // and since that stands before MESA no vehicle would be read.
                   d.raw_lines.insert(1, vehicle_line("SHORT", 20, 15) + "\n");
               })
            << false;
        // Reading would stop before every vehicle's line, and the vehicles would be lost.
        QTest::newRow("a short line of a vehicle's identifier")
            << plain << Edit([](HandlingDocument &d) {
                   d.raw_lines.insert(1, vehicle_line("ZION", 20, 15) + "\n");
               })
            << false;
        QTest::newRow("a second line of an identifier") << plain << Edit([](HandlingDocument &d) {
            // The element starts with the line ending that ZION's line lacks. Case does not count
            // in identifiers, so this is another line of MESA and no new vehicle.
            d.raw_lines.append("\n" + vehicle_line("Mesa", 30, 12));
        }) << true;
        // The stop at STUB is already in the file as loaded, so LATE was never in the document and
        // its absence on reading back is no loss.
        QTest::newRow("a stop in the file before a vehicle")
            << plain + "\n" + vehicle_line("STUB", 20, 15) + "\n" + vehicle_line("LATE", 36, 15) +
                   "\n"
            << set("MESA", "mass", "2") << true;
        QTest::newRow("a stop in the file, then a vehicle's line")
            << plain + "\n" + vehicle_line("STUB", 20, 15) + "\n" + vehicle_line("MESA", 36, 15) +
                   "\n"
            << Edit([](HandlingDocument &) {}) << true;
        QTest::newRow("a stopping line made a vehicle's")
            << plain + "\n" + vehicle_line("STUB", 20, 15) + "\n" + vehicle_line("LATE", 36, 15) +
                   "\n"
            << Edit([](HandlingDocument &d) {
                   // A record under the identifier STUB makes the short line a vehicle's, written
                   // with the record's 36 tokens. Reading then no longer stops there and goes on
                   // to LATE, which the document does not hold.
                   VehicleRecord record = *d.cars.find("MESA");
                   record.id = "STUB";
                   d.cars.insert(record);
               })
            << false;
        QTest::newRow("a cut-short line of a vehicle read, then more vehicles")
            << plain + "\n" + vehicle_line("MESA", 20, 15) + "\n" + vehicle_line("LATE", 36, 15) +
                   "\n" + vehicle_line("COMET", 36, 15)
            << Edit([](HandlingDocument &) {}) << true;
        QTest::newRow("an edit before a cut-short line of a vehicle read")
            << plain + "\n" + vehicle_line("BANSHEE", 20, 15) + "\n" + vehicle_line("LATE", 36, 15)
            << set("BANSHEE", "mass", "2") << true;
        // The line opens with an identifier but has seven tokens and no drive type, so it must not
        // be taken for BANSHEE's.
        QTest::newRow("a note naming a vehicle") << plain + "\nBANSHEE tuned by me 1 2 3\n"
                                                 << set("BANSHEE", "mass", "2") << true;
        // The record comes from the later line; the earlier one is read back as it is.
        QTest::newRow("an edit of a vehicle with an earlier line")
            << plain + "\n" + vehicle_line("mesa", 30, 12) << set("MESA", "mass", "2") << true;
        // With r as drive type the later line no longer reads as a vehicle. MESA would then come
        // from the first line, whose 36 tokens are not those of the record, read from the later
        // line of 30.
        QTest::newRow("an edit that makes the earlier line of a vehicle count")
            << plain + "\n" + vehicle_line("mesa", 30, 12) << set("MESA", "driveType", "r")
            << false;
        QTest::newRow("a comment line and a blank line added")
            << plain << Edit([](HandlingDocument &d) {
                   d.raw_lines.insert(2, "  ; note\n");
                   d.raw_lines.insert(2, " \t\n");
               })
            << true;
        QTest::newRow("a carriage return in a comment line")
            << plain << Edit([](HandlingDocument &d) {
                   // The whole text is one element of raw_lines, but a carriage return also ends a
                   // line on reading, so the part after it becomes a vehicle line of its own.
                   d.raw_lines.insert(1, "; a\r" + vehicle_line("CR", 36, 15) + "\n");
               })
            << false;
        QTest::newRow("no lines") << plain << Edit([](HandlingDocument &d) { d.raw_lines.clear(); })
                                  << true;
    }

    // Checks one edited document by three routes: the plain check that reads everything again, the
    // selective one on the bare text, and the selective one on the text with the writer's notes.
    // The plain check is held to the table, the others to the plain check, in verdict and in
    // wording.
    void same_verdict_as_reading_it_all()
    {
        QFETCH(QByteArray, text);
        QFETCH(Edit, edit);
        QFETCH(bool, reads_back);
        HandlingDocument document = HandlingParser::read_bytes(text).document;
        QVERIFY(!document.cars.isEmpty());
        edit(document);
        QString made;
        // Writing must succeed even in rows that do not read back: the refusal has to come from
        // the check and not from the writer.
        const Outcome built = HandlingParser::build_text(document, &made);
        QVERIFY2(built, qPrintable(built.error()));
        const QByteArray latin1 = made.toLatin1();

        const Outcome plainly = save_sequence::check_reads_back_plainly(document, latin1);
        const Outcome checked = save_sequence::check_reads_back(document, latin1);
        QCOMPARE(bool(plainly), reads_back);
        QCOMPARE(bool(checked), bool(plainly));
        QCOMPARE(checked.error(), plainly.error());

        // As Save runs it: on the writer's text with its notes, where the lines of
        // records still as read are copied and not looked at again.
        QCOMPARE(std::optional<QString>(made), plain_writer::text(document));
        WrittenText written;
        const Outcome wrote = HandlingParser::write_text(document, &written);
        QVERIFY2(wrote, qPrintable(wrote.error()));
        QCOMPARE(written.latin1, latin1);
        const Outcome noted = save_sequence::check_reads_back(document, written);
        QCOMPARE(bool(noted), bool(plainly));
        QCOMPARE(noted.error(), plainly.error());
    }

    // Many vehicles with a few edited among them, in every place: the same verdict.
    void many_vehicles_few_edits()
    {
        QByteArray text = "; many\n";
        // 30 to 36 tokens and the drive type at 10 to 21. As 7 and 12 share no factor, all 84
        // pairings occur. The tightest, 30 tokens with the drive type at 21, still leaves eight
        // after it, so no line stops the reading, as the count of 3000 below confirms.
        for (int i = 0; i < 3000; ++i)
            text += vehicle_line(QStringLiteral("CAR%1").arg(i), 30 + i % 7, 10 + i % 12) + "\n";
        const HandlingDocument read = HandlingParser::read_bytes(text).document;
        QCOMPARE(read.cars.size(), qsizetype(3000));
        for (const char *value : {"12.5", "1 2", "", "F"}) {
            // -1: every vehicle edited, CAR1499 to the value and the others to 3.5.
            for (const int at : {0, 1, 1499, 2999, -1}) {
                // Each round starts from a copy of the one reading, so no edit carries over into
                // the next.
                HandlingDocument document = read;
                if (at < 0) {
                    for (qsizetype i = 0; i < document.cars.size(); ++i)
                        document.cars.find(document.cars.at(i).id)
                            ->set(field_keys::tractionBias, "3.5");
                }
                const QString id = QStringLiteral("CAR%1").arg(at < 0 ? 1499 : at);
                document.cars.find(id)->set(field_keys::tractionBias, QString::fromLatin1(value));
                QString made;
                QVERIFY(HandlingParser::build_text(document, &made));
                const QByteArray latin1 = made.toLatin1();
                // No verdict is written down here; the plain check gives it and the other two must
                // agree.
                const Outcome plainly = save_sequence::check_reads_back_plainly(document, latin1);
                const Outcome checked = save_sequence::check_reads_back(document, latin1);
                QCOMPARE(bool(checked), bool(plainly));
                QCOMPARE(checked.error(), plainly.error());
                WrittenText written;
                QVERIFY(HandlingParser::write_text(document, &written));
                QCOMPARE(written.latin1, latin1);
                const Outcome noted = save_sequence::check_reads_back(document, written);
                QCOMPARE(noted.error(), plainly.error());
            }
        }
    }

    // A document large enough for the writer to make its text in parts at once: the same
    // text as the plain writer and the same verdicts, wherever the edits fall.
    void large_document_in_parts_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("refusal"); // the start of the writer's refusal, or empty

        // Changes every step-th vehicle, from the first on. A step of 997 over 6000 vehicles
        // reaches seven of them, from index 0 to 5982.
        const auto each = [](qsizetype step, const std::function<void(VehicleRecord &)> &change) {
            return Edit([=](HandlingDocument &d) {
                for (qsizetype i = 0; i < d.cars.size(); i += step)
                    change(*d.cars.find(d.cars.at(i).id));
            });
        };
        QTest::newRow("unedited") << Edit([](HandlingDocument &) {}) << QString();
        QTest::newRow("edits all over")
            << each(997, [](VehicleRecord &r) { r.set(field_keys::mass, "1234.5"); }) << QString();
        // 600 of the 6000 identifiers end in 7 and get a value that makes two tokens. The text is
        // still written; the checks then have to agree on it.
        QTest::newRow("edits on every line, a blank in some") << each(1, [](VehicleRecord &r) {
            r.set(field_keys::abs, r.id.endsWith(u'7') ? "1 2" : "2");
        }) << QString();
        // 200 digits in each of 1000 neighbouring vehicles put about 200,000 characters more into
        // one stretch of the text than its line count suggests.
        QTest::newRow("one part far longer than its lines") << Edit([](HandlingDocument &d) {
            for (qsizetype i = 2000; i < 3000; ++i)
                d.cars.find(d.cars.at(i).id)->set(field_keys::tractionBias, QString(200, u'9'));
        }) << QString();
        QTest::newRow("a refused record after a character Latin-1 cannot hold")
            << Edit([](HandlingDocument &d) {
                   // U+0416 is above U+00FF, the last character of Latin-1. The vehicle with it
                   // comes first in the text, yet the error expected is that of the later record:
                   // a record that cannot be written is reported ahead of a character that cannot.
                   d.cars.find("CAR100")->set(field_keys::mass, QStringLiteral("1\u0416"));
                   d.cars.find("CAR5900")->remove(field_keys::steeringLock);
               })
            << QStringLiteral("vehicle CAR5900 has no value for steeringLock");
        QTest::newRow("a character Latin-1 cannot hold in the last part")
            << Edit([](HandlingDocument &d) {
                   d.cars.find("CAR5999")->set(field_keys::mass, QStringLiteral("1\u0416"));
               })
            << QStringLiteral("line ");
    }

    void large_document_in_parts()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, refusal);
        QByteArray text = "; large\n";
        for (int i = 0; i < 6000; ++i) {
            // Every fiftieth vehicle is followed by a comment and a blank line, 240 extra lines in
            // all, so the number of a line is not that of a vehicle. With the opening comment the
            // text has 6241 lines.
            text += vehicle_line(QStringLiteral("CAR%1").arg(i), 30 + i % 7, 10 + i % 12,
                                 i % 3 == 0 ? "\t" : " ") +
                    (i % 50 == 0 ? "\n; group\n\n" : "\n");
        }
        HandlingDocument document = HandlingParser::read_bytes(text).document;
        QCOMPARE(document.cars.size(), qsizetype(6000));
        edit(document);

        WrittenText written;
        const Outcome wrote = HandlingParser::write_text(document, &written);
        if (!refusal.isEmpty()) {
            QVERIFY(!wrote);
            QVERIFY2(wrote.error().startsWith(refusal), qPrintable(wrote.error()));
            return;
        }
        QVERIFY2(wrote, qPrintable(wrote.error()));
        const std::optional<QString> plain = plain_writer::text(document);
        QVERIFY(plain);
        // The plain writer's text is the measure: parts joined in the wrong order or with an edge
        // missing would differ here.
        QCOMPARE(written.latin1, plain->toLatin1());
        const Outcome plainly =
            save_sequence::check_reads_back_plainly(document, written.latin1, &written.written);
        const Outcome noted = save_sequence::check_reads_back(document, written);
        QCOMPARE(noted.error(), plainly.error());
        QCOMPARE(bool(noted), bool(plainly));
    }
};

QTEST_GUILESS_MAIN(TestReadBack)
#include "test_read_back.moc"
