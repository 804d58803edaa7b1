/*
 * Checks how a handling document is turned back into text and saved: what each line becomes, which
 * records are refused, and what the target holds after success or failure. A typical test writes
 * bytes to a fresh file, parses them into raw lines and vehicle records, edits records by key,
 * saves to a second path and compares bytes. Vehicle lines are built from an identifier, a token
 * count and an anchor a, the position of driveType, with engineType at a+1; positions count from
 * 0, the identifier. The later tests turn to the file system: full disk, permissions, new-file
 * mode and symbolic links.
 */
#include "test_support.h"

#include "handling/handling_document.h"
#include "handling/handling_parser.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using support::platform_lines;
using support::read_bytes;
using support::vehicle_line;
using support::vehicle_tokens;

namespace {

// The 26 keys the field editor writes into a record on every edit (all but suspHighSpd).
QStringList editor_keys()
{
    using namespace field_keys;
    // abs is qualified because the using directive leaves the plain name competing with the C
    // library's abs function.
    return {mass,         turnMass,     dragMult,        percentSubmerged, numGears,
            maxVelocity,  engineAccel,  engineInertia,   driveType,        engineType,
            brakeDecel,   brakeBias,    field_keys::abs, steeringLock,     tractionMult,
            tractionLoss, tractionBias, suspForce,       suspDamp,         suspUpper,
            suspLower,    suspBias,     suspAntiDive,    seatOffset,       collisionMult,
            monetaryValue};
}

// "ID key=value" edits applied to a document; "ID *=value" sets all editor keys.
void apply_edits(HandlingDocument &document, const QStringList &edits)
{
    // The key lies between the first space and the next equals sign, and the rest is the value, so
    // "A engineType=P D" keeps its blank and "A driveType=" sets an empty value. Edits apply in
    // order: "A *=7" followed by "A driveType=R" leaves R.
    for (const QString &edit : edits) {
        const qsizetype space = edit.indexOf(u' ');
        const qsizetype equals = edit.indexOf(u'=', space);
        VehicleRecord *record = document.cars.find(edit.left(space));
        // A failed check returns from this helper only, which keeps the null record from being
        // used; the calling test is marked as failed but runs on.
        QVERIFY2(record, qPrintable(edit));
        const QString key = edit.mid(space + 1, equals - space - 1);
        const QString value = edit.mid(equals + 1);
        if (key == u"*") {
            for (const QString &k : editor_keys())
                record->set(k, value);
        } else {
            record->set(key, value);
        }
    }
}

// The file's own mode, without the flags that describe the running user.
QFile::Permissions own_bits(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls initTestCase first, so nothing else runs if the temporary folder could not be
// made. Tests share that folder and the counter but take new file names from fresh_path, so they
// do not depend on each other's files.
class TestHandlingWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int counter_ = 0;

    // The number is directly followed by .cfg, so no name contains another (out1.cfg is not part
    // of out11.cfg). The search for leftovers in full_disk_keeps_previous_content filters by
    // substring and relies on this.
    QString fresh_path() { return dir_.filePath(QStringLiteral("out%1.cfg").arg(++counter_)); }

    // Goes through a real file so that the bytes take the same path as in use, line breaks and
    // non-ASCII bytes included.
    HandlingDocument read(const QByteArray &bytes)
    {
        return HandlingParser::parse_file(support::write_file(fresh_path(), bytes));
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A file read and written back unedited comes out in the writer's form.
    void round_trip_of_fixture()
    {
        const QString fixture = QStringLiteral(TEST_DATA_DIR "/handling/sample.cfg");
        const QByteArray expected =
            read_bytes(QStringLiteral(TEST_DATA_DIR "/handling/sample.written.cfg"));
        const HandlingDocument document = HandlingParser::parse_file(fixture);
        QCOMPARE(document.cars.size(), 6);
        const QString target = fresh_path();
        const Outcome saved = HandlingParser::save_file(target, document);
        QVERIFY2(saved, qPrintable(saved.error()));
        QCOMPARE(read_bytes(target), platform_lines(expected));
        // build_text separates lines with \n on every platform, while the saved file has the
        // platform's separator. That is why the text is compared with the expected bytes directly
        // and the file through platform_lines.
        QString text;
        QVERIFY(HandlingParser::build_text(document, &text));
        QCOMPARE(text, QString::fromLatin1(expected));

        // Reading the written file gives the same records again.
        const HandlingDocument again = HandlingParser::parse_file(target);
        QCOMPARE(again.cars, document.cars);
    }

    void written_lines_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QByteArray>("expected");
        // Whether the text reads back as the same vehicles: save_file refuses one that
        // does not, and writes nothing.
        QTest::addColumn<bool>("reads_back");

        const QByteArray a = vehicle_line("Mesa", 36, 15);
        const QByteArray a_tabs = vehicle_line("Mesa", 36, 15, "\t");

        // The byte 0xA0 counts as a blank, between tokens as well as at the end of a line, and a
        // mixed run of blanks collapses into one tab. Blanks before the identifier go too.
        QTest::newRow("vehicle spacing becomes single tabs")
            << (" \t" + vehicle_line("Mesa", 36, 15, " \t\xA0 ") + "  \t\n") << QStringList()
            << a_tabs << true;
        // The second line holds nothing but blanks, 0xA0 and 0x1C among them, and becomes an empty
        // line; it is not removed, so the line count stays the same.
        QTest::newRow("other lines lose trailing blanks only")
            << QByteArray("  ; keep  inner   space \t \n\xA0\x1C \n% sect\xA0\n\nlast ")
            << QStringList() << QByteArray("  ; keep  inner   space\n\n% sect\n\nlast") << true;
        // Breaks are written between lines and not after the last one, so one line gives no break
        // at all.
        QTest::newRow("final break is dropped")
            << QByteArray("x\n") << QStringList() << QByteArray("x") << true;
        // CR LF counts as one break, not two: three lines come out, with no empty one between a
        // and b.
        QTest::newRow("CR LF and CR become the platform separator")
            << QByteArray("a\r\nb\rc") << QStringList() << QByteArray("a\nb\nc") << true;
        {
            // The record comes from the last vehicle line of its identifier, which alone
            // is rewritten; the earlier line and the short one keep their text.
            QStringList later = vehicle_tokens("MESA", 30, 12);
            // The mark 999 shows which line the record was read from. Had it come from the first
            // line, its mass would be t1 and would overwrite the 999 here.
            later[1] = "999";
            QStringList edited = later;
            edited[2] = "5";
            QTest::newRow("only the last vehicle line of an identifier gets its record")
                << (a + " \n; x\n" + later.join(' ').toLatin1() + "\nmesa 1 2\n")
                << QStringList{"MESA turnMass=5"}
                << (a + "\n; x\n" + edited.join('\t').toLatin1() + "\nmesa 1 2") << true;
        }
        QTest::newRow("a short entry with a known identifier keeps its text")
            << (a + "\n  MESA 1 2 \n") << QStringList{"MESA mass=8"}
            << (vehicle_line("Mesa", 36, 15, "\t").replace("\tt1\t", "\t8\t") + "\n  MESA 1 2")
            << true;
        QTest::newRow("a note naming a vehicle keeps its text")
            << ("BANSHEE tuned by me 1 2 3\n" + vehicle_line("Banshee", 36, 15) +
                "\nBanshee:  see above  \n")
            << QStringList{"BANSHEE mass=8"}
            << ("BANSHEE tuned by me 1 2 3\n" +
                vehicle_line("Banshee", 36, 15, "\t").replace("\tt1\t", "\t8\t") +
                "\nBanshee:  see above")
            << true;
        {
            // No vehicle is read from the cut-short line on: it and every line after it,
            // vehicle lines of known identifiers among them, keep their text.
            const QByteArray after = vehicle_line("Banshee", 20, 15) + "\n" +
                                     vehicle_line("MESA", 36, 15) + "\n" +
                                     vehicle_line("Other", 36, 15) + "\nMESA 1 2";
            // The Banshee line of 20 tokens ends at position 19, one short of a+5 = 20, and that
            // stops the reading. The two lines before it are still rewritten, although later lines
            // carry the same identifiers: a line past the stop does not count as the last one of
            // its identifier.
            QTest::newRow("lines from the one where reading stopped keep their text")
                << (vehicle_line("Banshee", 36, 15) + "\n" + a + "\n" + after + "  \n")
                << QStringList{"BANSHEE mass=8"}
                << (vehicle_line("Banshee", 36, 15, "\t").replace("\tt1\t", "\t8\t") + "\n" +
                    a_tabs + "\n" + after)
                << true;
        }
        QTest::newRow("a comment naming a vehicle stays")
            << (a + "\n;Mesa 1 2\n  ; MESA\n") << QStringList()
            << (a_tabs + "\n;Mesa 1 2\n  ; MESA") << true;
        QTest::newRow("an entry of an unknown identifier stays")
            << (a + "\nOTHER 1 2   \n") << QStringList() << (a_tabs + "\nOTHER 1 2") << true;
        {
            // With the anchor at 15, driveType is token 15, engineType token 16 and monetaryValue,
            // at a+15, token 30. mass is token 1 wherever the anchor is.
            QStringList tokens = vehicle_tokens("Mesa", 36, 15);
            tokens[1] = "1200";
            tokens[15] = "4";
            tokens[16] = "E";
            tokens[30] = "25000";
            QTest::newRow("edited values go to their positions")
                << a
                << QStringList{"MESA mass=1200", "MESA driveType=4", "MESA engineType=E",
                               "MESA monetaryValue=25000"}
                << tokens.join('\t').toLatin1() << true;
        }
        {
            // mass, turnMass and dragMult have the fixed positions 1, 2 and 3, while
            // percentSubmerged is at a-8 and tractionMult at a-7. With a = 10 these are 2 and 3,
            // so two pairs of members share a token and the anchored one is written last. The text
            // would read back with turnMass P instead of T, so save_file refuses it.
            QStringList tokens = vehicle_tokens("A", 30, 10);
            tokens[1] = "M";
            tokens[2] = "P";
            tokens[3] = "X";
            QTest::newRow("anchor 10: percentSubmerged and tractionMult win")
                << vehicle_line("A", 30, 10)
                << QStringList{"A mass=M", "A turnMass=T", "A dragMult=D", "A percentSubmerged=P",
                               "A tractionMult=X"}
                << tokens.join('\t').toLatin1() << false;
        }
        {
            // With a = 11 only one pair collides: percentSubmerged at 11-8 = 3 replaces dragMult,
            // while tractionMult at 4 has a token of its own.
            QStringList tokens = vehicle_tokens("A", 30, 11);
            tokens[2] = "T";
            tokens[3] = "P";
            tokens[4] = "X";
            QTest::newRow("anchor 11: percentSubmerged wins")
                << vehicle_line("A", 30, 11)
                << QStringList{"A turnMass=T", "A dragMult=D", "A percentSubmerged=P",
                               "A tractionMult=X"}
                << tokens.join('\t').toLatin1() << false;
        }
        {
            QStringList tokens = vehicle_tokens("A", 23, 15); // last token at a+7
            for (int pos : {1, 2, 3})
                tokens[pos] = "7";
            // The anchored members run from a-8 = 7 to the last token, a+7 = 22. Next would come
            // suspHighSpd at a+8, which neither this line nor the editor supplies, so writing
            // stops there. suspUpper and the members after it are set in the record but have no
            // token, and this is not an error.
            for (int pos = 7; pos <= 22; ++pos)
                tokens[pos] = "7";
            tokens[15] = "R";
            tokens[16] = "P";
            QTest::newRow("the optional block stops at an absent member")
                << vehicle_line("A", 23, 15)
                << QStringList{"A *=7", "A driveType=R", "A engineType=P"}
                << tokens.join('\t').toLatin1() << true;
        }
        {
            // The token count stays 36 when read back, because the empty value loses a token and
            // "P D" adds one. Yet P would land at 15 and D at 16, so the members differ from the
            // record and the save is refused.
            QStringList tokens = vehicle_tokens("A", 36, 15);
            tokens[15] = "";
            tokens[16] = "P D";
            QTest::newRow("empty values and values with blanks go in unchanged")
                << vehicle_line("A", 36, 15) << QStringList{"A driveType=", "A engineType=P D"}
                << tokens.join('\t').toLatin1() << false;
        }
        {
            // U+00FF is the last character that fits in one Latin-1 byte; record_failures_data has
            // the rows beyond it.
            QStringList tokens = vehicle_tokens("A", 36, 15);
            tokens[1] = QString::fromLatin1("\xFF\xE9");
            QTest::newRow("characters up to U+00FF are written")
                << vehicle_line("A", 36, 15) << QStringList{QString::fromLatin1("A mass=\xFF\xE9")}
                << tokens.join('\t').toLatin1() << true;
        }
        {
            // The second line is a later line of the same identifier, so the first keeps
            // its text.
            const QByteArray sharp = vehicle_line(QString::fromLatin1("stra\xDF"
                                                                      "e"),
                                                  36, 15);
            QStringList tokens = vehicle_tokens("Strasse", 30, 12);
            tokens[1] = "5";
            // The sharp s upper-cases to SS, so both lines have the identifier STRASSE although
            // their lengths differ. Their token counts and anchors differ as well, which would
            // show a record written to the wrong line.
            QTest::newRow("lines match by full upper-casing")
                << (sharp + "\n" + vehicle_line("Strasse", 30, 12)) << QStringList{"STRASSE mass=5"}
                << (sharp + "\n" + tokens.join('\t').toLatin1()) << true;
        }
    }

    void written_lines()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, edits);
        QFETCH(QByteArray, expected);
        QFETCH(bool, reads_back);
        HandlingDocument document = read(input);
        apply_edits(document, edits);
        // Kept to show that saving leaves the document itself unchanged, also when the save is
        // refused.
        const HandlingDocument before = document;
        QString text;
        // build_text succeeds for the rows that do not read back as well; the refusal comes from
        // save_file alone.
        QVERIFY(HandlingParser::build_text(document, &text));
        QCOMPARE(text.toLatin1(), expected);

        const QString target = fresh_path();
        const Outcome saved = HandlingParser::save_file(target, document);
        QCOMPARE(document, before);
        // Rows with reads_back false must name their vehicle A, since the message is searched for
        // that identifier.
        if (!reads_back) {
            QVERIFY(!saved);
            QVERIFY2(saved.error().contains(QLatin1String("vehicle A")), qPrintable(saved.error()));
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QVERIFY2(saved, qPrintable(saved.error()));
        // The text the command-line tool prints is the one the file gets.
        QCOMPARE(read_bytes(target), platform_lines(expected));
    }

    // Lines are matched to records by identifier, whatever order the records are in.
    void records_in_another_order_than_their_lines()
    {
        QStringList edited = vehicle_tokens("B", 36, 15);
        edited[1] = "42";
        const HandlingDocument read_in =
            read(vehicle_line("A", 36, 15) + "\n; between\n" + vehicle_line("B", 36, 15) + "\n" +
                 vehicle_line("C", 36, 15) + "\nb 1 2\n");
        // Raw lines and records are held apart, so a document can list its records as C, B, A
        // while its lines run A, B, C. The output follows the lines.
        HandlingDocument reordered;
        reordered.raw_lines = read_in.raw_lines;
        for (const char *id : {"C", "B", "A"})
            reordered.cars.insert(*read_in.cars.find(id));
        reordered.cars.find("B")->set(field_keys::mass, "42");

        const QString target = fresh_path();
        QVERIFY(HandlingParser::save_file(target, reordered));
        const QByteArray b = edited.join('\t').toLatin1();
        QCOMPARE(read_bytes(target),
                 platform_lines(vehicle_tokens("A", 36, 15).join('\t').toLatin1() +
                                "\n; between\n" + b + "\n" +
                                vehicle_tokens("C", 36, 15).join('\t').toLatin1() + "\nb 1 2"));
    }

    void record_without_entry_is_not_written()
    {
        HandlingDocument document = read("; only a comment\n");
        // Copied by value because the document it is read from is a temporary that ends with this
        // statement.
        const VehicleRecord extra = *read(vehicle_line("X", 36, 15)).cars.begin();
        document.cars.insert(extra);
        const QString target = fresh_path();
        QVERIFY(HandlingParser::save_file(target, document));
        QCOMPARE(read_bytes(target), QByteArray("; only a comment"));
    }

    void empty_document_writes_empty_file()
    {
        // Old content shows that saving nothing still replaces the file with an empty one instead
        // of skipping the write.
        const QString target = support::write_file(fresh_path(), "old content\n");
        QVERIFY(HandlingParser::save_file(target, HandlingDocument{}));
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(QFileInfo(target).size(), 0);
    }

    // Every line length from nothing to well past the optional block, read and written back.
    void lines_of_every_length_data()
    {
        QTest::addColumn<int>("n");
        for (int n = 0; n <= 40; ++n)
            QTest::addRow("%d tokens", n) << n;
    }

    void lines_of_every_length()
    {
        QFETCH(int, n);
        const QStringList tokens = vehicle_tokens("V", n, 15);
        ReadReport report;
        const HandlingDocument document = HandlingParser::parse_file(
            support::write_file(fresh_path(), "; x\n  " + tokens.join("  ").toLatin1() + " \n"),
            &report);
        // The final break ends the second line and does not start a third.
        QCOMPARE(document.raw_lines.size(), 2);
        // Lines of 20 tokens with the pair at 15 lack a+5; shorter ones are no vehicle.
        QCOMPARE(report.stopped_at_line, n == 20 ? 1 : -1);
        QCOMPARE(document.cars.size(), n >= 21 ? 1 : 0);
        // 21 tokens reach a+5 and give the 17 required members. Each further token adds one
        // optional member up to a+15, ten in all: 23 tokens give 19 members, 31 or more give 27.
        if (n >= 21)
            QCOMPARE(document.cars.begin()->field_count(), 17 + qBound(0, n - 21, 10));

        const QString target = fresh_path();
        QVERIFY(HandlingParser::save_file(target, document));
        // The doubled blanks in the input tell the two outcomes apart: a vehicle line is joined
        // with tabs and loses its indent, any other line keeps its indent and inner blanks and
        // loses only the trailing one.
        const QByteArray line =
            n >= 21 ? tokens.join('\t').toLatin1() : "  " + tokens.join("  ").toLatin1();
        // With n = 0 the second line is all blanks and is written as an empty line, so the break
        // after the first one remains.
        QCOMPARE(read_bytes(target), platform_lines(n == 0 ? "; x\n" : "; x\n" + line));
    }

    void million_token_line()
    {
        // Tokens past the last known member belong to no field but must survive the rewrite, here
        // nearly a million of them.
        QStringList tokens = vehicle_tokens("HUGE", 40, 15);
        while (tokens.size() < 1'000'000)
            tokens.append(QStringLiteral("x"));
        HandlingDocument document = read(tokens.join(' ').toLatin1());
        apply_edits(document, {"HUGE mass=1"});
        tokens[1] = "1";
        const QString target = fresh_path();
        QVERIFY(HandlingParser::save_file(target, document));
        QCOMPARE(read_bytes(target), tokens.join('\t').toLatin1());
    }

    // Failures before the file is touched: the file keeps every byte.
    void record_failures_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("remove_key");
        QTest::addColumn<QString>("error"); // the whole message, where a row names it

        QTest::newRow("required member missing")
            << vehicle_line("A", 36, 15) << QStringList() << QString(field_keys::steeringLock)
            << QStringLiteral("vehicle A has no value for steeringLock");
        // 21 tokens end at position 20, so the message's "token 21" is the first position past the
        // end. The writer does not lengthen a line to make room for a member.
        QTest::newRow("line ends at a+5, editor adds suspForce")
            << vehicle_line("A", 21, 15) << QStringList{"A *=1"} << QString()
            << QStringLiteral(
                   "vehicle A: suspForce belongs at token 21 of its line, which has 21 tokens");
        QTest::newRow("line ends at a+6")
            << vehicle_line("A", 22, 15) << QStringList{"A *=1"} << QString()
            << QStringLiteral(
                   "vehicle A: suspDamp belongs at token 22 of its line, which has 22 tokens");
        // Unlike the line of 23 tokens in written_lines_data, this one has suspHighSpd at token
        // 23. The optional block therefore goes on to suspUpper at 24, which the record has and
        // the line does not.
        QTest::newRow("line ends at a+8")
            << vehicle_line("A", 24, 15) << QStringList{"A *=1"} << QString()
            << QStringLiteral(
                   "vehicle A: suspUpper belongs at token 24 of its line, which has 24 tokens");
        QTest::newRow("line ends at a+14")
            << vehicle_line("A", 30, 15) << QStringList{"A *=1"} << QString()
            << QStringLiteral(
                   "vehicle A: monetaryValue belongs at token 30 of its line, which has 30 tokens");
        // These values cannot be stored as Latin-1 bytes. The error is left empty here, so only
        // the presence of a message is checked.
        QTest::newRow("driveType above U+00FF")
            << vehicle_line("A", 36, 15) << QStringList{QString::fromUtf8("A driveType=\u0416")}
            << QString() << QString();
        QTest::newRow("engineType outside the BMP")
            << vehicle_line("A", 36, 15)
            << QStringList{QString::fromUtf8("A engineType=\U0001F600")} << QString() << QString();
    }

    void record_failures()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, edits);
        QFETCH(QString, remove_key);
        QFETCH(QString, error);
        HandlingDocument document = read("; head\n" + input + "\n; tail\n");
        apply_edits(document, edits);
        if (!remove_key.isEmpty())
            document.cars.find("A")->remove(remove_key);
        const HandlingDocument before = document;

        // A CR LF, a lone LF and a byte above 0x7F would show if the old content were read as text
        // and written again.
        const QByteArray previous("previous\r\ncontent \xFF\n");
        const QString target = support::write_file(fresh_path(), previous);
        const Outcome saved = HandlingParser::save_file(target, document);
        QVERIFY(!saved);
        QVERIFY(!saved.error().isEmpty());
        if (!error.isEmpty())
            QCOMPARE(saved.error(), error);
        QCOMPARE(read_bytes(target), previous);
        QCOMPARE(document, before);

        // A path where nothing existed stays empty.
        const QString untouched = fresh_path();
        QVERIFY(!HandlingParser::save_file(untouched, document));
        QVERIFY(!QFileInfo::exists(untouched));
    }

    void target_failures()
    {
        const HandlingDocument document = read(vehicle_line("A", 36, 15));

        const QString folder = dir_.filePath("is-a-folder.cfg");
        QVERIFY(QDir().mkpath(folder));
        const Outcome at_folder = HandlingParser::save_file(folder, document);
        QVERIFY(!at_folder);
        QVERIFY(!at_folder.error().isEmpty());
        QVERIFY(QFileInfo(folder).isDir());

        // The missing folder must not be created on the way to the error.
        const QString in_missing = dir_.filePath("missing-folder/handling.cfg");
        const Outcome missing = HandlingParser::save_file(in_missing, document);
        QVERIFY(!missing);
        QVERIFY(!missing.error().isEmpty());
        QVERIFY(!QFileInfo::exists(dir_.filePath("missing-folder")));

        QVERIFY(!HandlingParser::save_file(QString(), document));
    }

    // A failure while writing (the disk fills up) leaves the previous content.
    void full_disk_keeps_previous_content()
    {
#ifndef Q_OS_UNIX
        QSKIP("file-size limits are a POSIX matter");
#else
        QByteArray content;
        QByteArrayList written;
        for (int i = 0; i < 2000; ++i) {
            content += vehicle_line(QStringLiteral("V%1").arg(i), 36, 15) + "\n";
            written.append(vehicle_line(QStringLiteral("V%1").arg(i), 36, 15, "\t"));
        }
        // Must come before the limit is lowered: read writes this content to a file, and it is far
        // larger than 4096 bytes.
        const HandlingDocument document = read(content);
        const QByteArray previous = "; the previous file\n" + vehicle_line("OLD", 36, 15);
        const QString target = support::write_file(fresh_path(), previous);

        rlimit saved_limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        rlimit low = saved_limit;
        // Only the soft limit is lowered, because an ordinary process may raise that again up to
        // the hard limit.
        low.rlim_cur = 4096;
        // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit
        // fails with an error that the writer can report.
        const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &low), 0);
        const Outcome saved = HandlingParser::save_file(target, document);
        // Limit and handler apply to the whole process and are put back before the checks, since a
        // failing check returns from the test at once.
        setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);

        QVERIFY(!saved);
        QVERIFY(!saved.error().isEmpty());
        QCOMPARE(read_bytes(target), previous);
        // No half-written sibling is left behind.
        QCOMPARE(QDir(dir_.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QFileInfo(target).fileName()),
                 QStringList{QFileInfo(target).fileName()});
        // And with room again, the same document writes.
        QVERIFY(HandlingParser::save_file(target, document));
        QCOMPARE(read_bytes(target), platform_lines(written.join('\n')));
#endif
    }

    // An ordinary user cannot replace a read-only file, even in a folder it may write.
    void read_only_target_fails()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a POSIX matter");
#else
        // A folder of its own, because it is opened to the other user and its files are counted at
        // the end.
        QTemporaryDir shared;
        support::open_to_everyone(shared.path());
        const QString source =
            support::write_file(shared.filePath("source.cfg"), vehicle_line("A", 36, 15));
        const QByteArray previous("read-only content\n");
        const QString target = support::write_file(shared.filePath("handling.cfg"), previous);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

        // Permission bits do not hold back root, so the save runs in a helper process as an
        // ordinary user, and the test is skipped where that cannot be arranged.
        support::Run run;
        if (!support::run_helper({"save", source, target}, true, &run))
            QSKIP("cannot run a helper as an ordinary user (setpriv did not start)");
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.trimmed().isEmpty());
        QCOMPARE(read_bytes(target), previous);
        QCOMPARE(own_bits(target), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Only the source and the target remain, so the failed save left no extra file behind.
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
    }

    // A writable file in a folder that takes no new file is not written over in place
    // (there is no backup to hold it if the write fails): the writer fails first.
    void writable_file_in_read_only_folder()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a POSIX matter");
#else
        QTemporaryDir shared;
        support::open_to_everyone(shared.path());
        const QString source =
            support::write_file(shared.filePath("source.cfg"), vehicle_line("A", 36, 15));
        const QString folder = shared.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString target = support::write_file(folder + "/handling.cfg", "old\n");
        // Each hex digit stands for one class: owner, running user, group, others. 0x6666 lets
        // everyone read and write the file, so the refusal can only come from the folder, whose
        // 0x5555 allows listing and entering but no new entries.
        QFile::setPermissions(target, QFile::Permissions(0x6666));
        QFile::setPermissions(folder, QFile::Permissions(0x5555));

        support::Run run;
        if (!support::run_helper({"save", source, target}, true, &run))
            QSKIP("cannot run a helper as an ordinary user (setpriv did not start)");
        // Write access is restored before the checks because the temporary folder can delete the
        // file inside only if this folder is writable.
        QFile::setPermissions(folder, QFile::Permissions(0x7777));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("no new file can be made beside it"), run.err.constData());
        QCOMPARE(read_bytes(target), QByteArray("old\n"));
#endif
    }

    void replacing_keeps_permission_bits()
    {
        const HandlingDocument document = read(vehicle_line("A", 36, 15));
        // The modes are 0640 and 0706. The second lets others write, a bit that a common umask of
        // 022 would clear from a newly made file, so the bits have to be carried over from the old
        // one.
        for (const QFile::Permissions mode :
             {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                  QFile::WriteOther}) {
            const QString target = support::write_file(fresh_path(), "old\n");
            QVERIFY(QFile::setPermissions(target, mode));
            QVERIFY(HandlingParser::save_file(target, document));
            QCOMPARE(read_bytes(target), vehicle_line("A", 36, 15, "\t"));
            QCOMPARE(own_bits(target), support::kept_mode(mode));
        }
    }

    // A file the writer makes takes the mode any new file of this process takes.
    void new_file_takes_the_usual_mode()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a POSIX matter");
#else
        const HandlingDocument document = read(vehicle_line("A", 36, 15));
        // Mask 022 should give 0644 and 077 should give 0600. A file made private to its owner
        // would pass with the second mask alone; the first one exposes it. The mask is
        // process-wide, so it is restored before anything is checked.
        for (const mode_t mask : {mode_t(022), mode_t(077)}) {
            const mode_t saved = ::umask(mask);
            const QString target = fresh_path();
            const Outcome written = HandlingParser::save_file(target, document);
            ::umask(saved);
            QVERIFY2(written, qPrintable(written.error()));
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
        }
#endif
    }

    void symbolic_link_is_written_through()
    {
#ifndef Q_OS_UNIX
        QSKIP("symbolic links need privileges on Windows");
#else
        const HandlingDocument document = read(vehicle_line("A", 36, 15));
        const QString real = support::write_file(dir_.filePath("real.cfg"), "old\n");
        QDir().mkpath(dir_.filePath("links"));
        const QString link = dir_.filePath("links/handling.cfg");
        // The link target is relative and resolves from the folder of the link, not from the
        // working directory. Saving must therefore follow the link to reach real.cfg one level up.
        QVERIFY(QFile::link("../real.cfg", link));
        QVERIFY(HandlingParser::save_file(link, document));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
        QCOMPARE(read_bytes(real), vehicle_line("A", 36, 15, "\t"));
        // The folder of the link holds the link and nothing else, so no temporary file was left
        // beside it.
        QCOMPARE(QDir(dir_.filePath("links")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"handling.cfg"});
#endif
    }
};

// The class with Q_OBJECT is defined in a source file, so the output of moc has to be included
// here, after the class definition.
HANDLING_TEST_MAIN(TestHandlingWriter)
#include "test_handling_writer.moc"
