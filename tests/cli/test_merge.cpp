// handling-tool merge, run as installed: the three-way merge of vehicles, values and the
// other lines, what it lists, the removals it refuses to take silently, conflict markers,
// and its use as git's merge driver as the README sets it up.

#include "modpack_fixture.h"

#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using namespace modpack_fixture;

// The lines of a handling file from the base file with replacements made, as the writer
// writes them (tokens of vehicle lines joined by TABs).
QStringList written_lines(const QByteArray &text)
{
    // A line counts as a vehicle line when splitting it at single spaces gives 20 tokens or more
    // and it does not start with ";". So "% bikes", with two tokens, keeps its space, and a long
    // comment stays as it is whatever its word count. The result can be compared directly with the
    // lines of a file that the tool has written.
    QStringList lines;
    for (const QString &line : lines_of(support::platform_lines(text))) {
        const QStringList tokens = line.split(QLatin1Char(' '));
        lines.append(tokens.size() >= 20 && !line.startsWith(QLatin1Char(';'))
                         ? tokens.join(QLatin1Char('\t'))
                         : line);
    }
    return lines;
}

// Whether lines holds block as consecutive lines.
bool holds_block(const QStringList &lines, const QStringList &block)
{
    // The bound keeps mid() from returning a shortened slice: with 3 lines and a block of 2, i
    // takes 0 and 1. A block longer than lines gives false without a comparison, and an empty
    // block matches at i = 0, even in an empty list.
    for (qsizetype i = 0; i + block.size() <= lines.size(); ++i) {
        if (lines.mid(i, block.size()) == block)
            return true;
    }
    return false;
}

// The line of vehicle id in the base file, already in the written form with TABs. The TAB after
// the id keeps an id that merely begins another one from matching. The match is case sensitive,
// and an id the base file lacks gives a null string, which a caller would see only as a failed
// comparison.
QString line_of(const QString &id)
{
    for (const QString &line : written_lines(base_text())) {
        if (line.startsWith(id + QLatin1Char('\t')))
            return line;
    }
    return QString();
}

} // namespace

// The test slots come in pairs: Qt Test runs the _data slot first, then the slot of the same name
// once for each row it added. The slots share no members. Each run makes its own temporary
// directory and starts the tool as a separate process, so rows can be added or reordered without
// affecting one another.
class TestMerge : public QObject {
    Q_OBJECT

private slots:
    // Ours and theirs are lists of replacements, "old=>new", that are made separately in the same
    // base text, so a row states just what each side changed. The values in a row must follow the
    // order of the columns below, since QTest matches them by position and checks only their
    // types.
    void merge_data()
    {
        QTest::addColumn<QStringList>("ours"); // replacements in the base file
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("listed"); // the report: taken removals, additions, conflicts
        QTest::addColumn<QStringList>("checks");

        // The strings that several rows share are kept here so that the edits on both sides start
        // from exactly the same text. An edit of "BANSHEE 1400" names the vehicle as well as the
        // value, because INFERNUS has mass 1400 too.
        const QStringList none;
        const QString mass_1500 = QStringLiteral("BANSHEE 1400=>BANSHEE 1500");
        const QString mass_1600 = QStringLiteral("BANSHEE 1400=>BANSHEE 1600");
        // Three rows expect this same line: the conflict is reported with its three values whether
        // it is left open or settled by --ours or --theirs. Only the status and the value in the
        // file differ.
        const QString conflict = QStringLiteral("BANSHEE mass: base 1400, ours 1500, theirs 1600");
        // The new line goes in front of the closing comment: "; end" is replaced by the HYDRA line
        // followed by "; end" again, and the rest of that comment, " of the vehicles", stays
        // behind it untouched.
        const QString hydra = QStringLiteral("; end=>HYDRA 5000 50000 2 0 0 0 70 1 0.85 0.5 5 300 "
                                             "40 5 R P 11 0.5 0 30 1 0.1 0 0.3 -0.1 0.5 0 0.3 "
                                             "0.5 100000 0 0 1 1 0\\n; end");
        // The replacement takes the line break along with the line, so removing QUAD leaves no
        // empty line that the merge would see as a change of its own.
        const QString remove_quad =
            QStringLiteral("QUAD 400 300 4 0 0 -0.15 70 0.9 0.85 0.5 5 120 25 5 4 P 8 0.5 0 35 "
                           "1.3 0.1 0 0.3 -0.1 0.5 0 0.2 0.5 9000 0 0 1 1 0\\n=>");
        const QString quad_heavier = QStringLiteral("QUAD 400=>QUAD 450");

        // With three equal inputs the result is still written in the writer's form: the base file
        // has spaces between the tokens, and the check looks for BANSHEE with TABs.
        QTest::newRow("nothing changed")
            << none << none << none << 0 << none
            << QStringList{"BANSHEE mass 1400", "#1 BANSHEE\\t1400\\t"};
        // A value taken cleanly from theirs is not listed. The report is for vehicles that come or
        // go and for conflicts, so this row expects status 0 and an empty list although the file
        // changes.
        QTest::newRow("theirs changes a value")
            << none << QStringList{mass_1600} << none << 0 << none
            << QStringList{"BANSHEE mass 1600", "INFERNUS mass 1400"};
        QTest::newRow("ours changes a value") << QStringList{mass_1500} << none << none << 0 << none
                                              << QStringList{"BANSHEE mass 1500"};
        QTest::newRow("both make the same change")
            << QStringList{mass_1500} << QStringList{mass_1500} << none << 0 << none
            << QStringList{"BANSHEE mass 1500"};
        // The merge works value by value, not line by line. Both sides change the BANSHEE line,
        // ours the mass and theirs engineAccel from 36 to 37, and the result has both changes
        // without a conflict.
        QTest::newRow("each changes another value of one vehicle")
            << QStringList{mass_1500} << QStringList{"36 5 R P=>37 5 R P"} << none << 0 << none
            << QStringList{"BANSHEE mass 1500", "BANSHEE engineAccel 37"};
        // Without an option a conflict gives status 1, but the merged file is written all the
        // same, with ours's 1500 in it. The next two rows settle the same conflict, which turns
        // the status to 0 and leaves the line in the report.
        QTest::newRow("conflict keeps ours")
            << QStringList{mass_1500} << QStringList{mass_1600} << none << 1
            << QStringList{conflict} << QStringList{"BANSHEE mass 1500"};
        QTest::newRow("conflict settled --theirs")
            << QStringList{mass_1500} << QStringList{mass_1600} << QStringList{"--theirs"} << 0
            << QStringList{conflict} << QStringList{"BANSHEE mass 1600"};
        QTest::newRow("conflict settled --ours")
            << QStringList{mass_1500} << QStringList{mass_1600} << QStringList{"--ours"} << 0
            << QStringList{conflict} << QStringList{"BANSHEE mass 1500"};
        // A conflict in one value does not hold back the rest of its line: monetaryValue is left
        // at ours's 43000 with status 1, while the mass that ours alone changed is 1500.
        QTest::newRow("conflict on an optional value and a clean change beside it")
            << QStringList{"42000 2209=>43000 2209", mass_1500}
            << QStringList{"42000 2209=>44000 2209"} << none << 1
            << QStringList{"BANSHEE monetaryValue: base 42000, ours 43000, theirs 44000"}
            << QStringList{"BANSHEE monetaryValue 43000", "BANSHEE mass 1500"};
        // The place of an added vehicle matters as well as its presence: HYDRA has to come after
        // MESA and before the closing comment, as it does in theirs.
        QTest::newRow("added by theirs, after the line it follows there")
            << none << QStringList{hydra} << none << 0 << QStringList{"added: HYDRA"}
            << QStringList{"HYDRA mass 5000", "MESA<HYDRA", "HYDRA<; end"};
        QTest::newRow("added by ours")
            << QStringList{hydra} << none << none << 0 << none << QStringList{"HYDRA mass 5000"};
        QTest::newRow("removed by theirs")
            << none << QStringList{remove_quad} << none << 0 << QStringList{"removed: QUAD"}
            << QStringList{"QUAD -", "#0 QUAD", "SANCHEZ mass 500"};
        // Theirs left QUAD as it was in base, so its removal by ours stands, and it is not listed
        // because ours already had it. Theirs's change to BANSHEE is still taken.
        QTest::newRow("removed by ours")
            << QStringList{remove_quad} << QStringList{mass_1600} << none << 0 << none
            << QStringList{"QUAD -", "BANSHEE mass 1600"};
        // A removal against a change is a conflict for the whole vehicle, not for one value. By
        // default ours's side of it stands: here that keeps QUAD with 450, and in the row with the
        // sides exchanged it keeps QUAD out.
        QTest::newRow("removed by theirs, changed by ours")
            << QStringList{quad_heavier} << QStringList{remove_quad} << none << 1
            << QStringList{"QUAD: changed in ours, removed in theirs"}
            << QStringList{"QUAD mass 450"};
        // Settling the conflict with --theirs performs the removal, so the report has two lines
        // for QUAD: first the removal that was taken, then the conflict that was settled.
        QTest::newRow("removed by theirs, changed by ours, --theirs")
            << QStringList{quad_heavier} << QStringList{remove_quad} << QStringList{"--theirs"} << 0
            << QStringList{"removed: QUAD", "QUAD: changed in ours, removed in theirs"}
            << QStringList{"QUAD -", "#0 QUAD"};
        QTest::newRow("removed by ours, changed by theirs")
            << QStringList{remove_quad} << QStringList{quad_heavier} << none << 1
            << QStringList{"QUAD: removed in ours, changed in theirs"} << QStringList{"QUAD -"};
        // Taking theirs's side here brings back a vehicle that ours had removed, so it is listed
        // as added, and it comes with theirs's changed mass of 450 rather than base's 400.
        QTest::newRow("removed by ours, changed by theirs, --theirs")
            << QStringList{remove_quad} << QStringList{quad_heavier} << QStringList{"--theirs"} << 0
            << QStringList{"added: QUAD", "QUAD: removed in ours, changed in theirs"}
            << QStringList{"QUAD mass 450"};
        // Ours changes the last token from 2 to 3. Theirs changes 2209 to 2300 and the second of
        // the two zeros after "3000 2" to 1. None of the three positions is changed on both sides,
        // so all three changes are in the result, and the second check spells out the whole line
        // to show that nothing else moved.
        QTest::newRow("unnamed tokens merge by position")
            << QStringList{"42000 2209 0 1 1 2=>42000 2209 0 1 1 3"}
            << QStringList{"42000 2209=>42000 2300",
                           "BANSHEE 1400 3000 2 0 0=>BANSHEE 1400 3000 2 0 1"}
            << none << 0 << none
            << QStringList{QStringLiteral("#1 BANSHEE\\t1400\\t3000\\t2\\t0\\t1\\t-0.2"),
                           "#1 "
                           "BANSHEE\\t1400\\t3000\\t2\\t0\\t1\\t-0.2\\t70\\t0.75\\t0.85\\t0."
                           "5\\t5\\t200\\t36\\t5\\tR\\tP"
                           "\\t11.1\\t0.52\\t0\\t35\\t1.2\\t0.1\\t0\\t0.35\\t-0.15\\t0.5\\t0\\t0."
                           "3\\t0.52\\t42000\\t2300"
                           "\\t0\\t1\\t1\\t3"};
        // Compared purely by position, token 7 would be 70 in base, 71 in ours and 9 in theirs, a
        // false conflict. The expected line has the inserted 9 and then ours's 71, and the named
        // values after the insertion are still found: percentSubmerged reads 71 and driveType
        // reads R.
        QTest::newRow("a token inserted before the drive type, a value after it changed")
            << QStringList{"BANSHEE 1400 3000 2 0 0 -0.2 70=>BANSHEE 1400 3000 2 0 0 -0.2 71"}
            << QStringList{"BANSHEE 1400 3000 2 0 0 -0.2=>BANSHEE 1400 3000 2 0 0 -0.2 9"} << none
            << 0 << none
            << QStringList{"BANSHEE percentSubmerged 71", "BANSHEE driveType R",
                           "#1 BANSHEE\\t1400\\t3000\\t2\\t0\\t0\\t-0.2\\t9\\t71\\t0.75"};
        QTest::newRow("unnamed token conflict")
            << QStringList{"42000 2209=>42000 2210"} << QStringList{"42000 2209=>42000 2300"}
            << none << 1 << QStringList{"BANSHEE token 31: base 2209, ours 2210, theirs 2300"}
            << QStringList{"#1 BANSHEE\\t1400"};
        // Ours gets a second line for the vehicle in front of "% bikes", spelled "Mesa", so
        // identifiers have to match whatever their case. Theirs's 1350 goes to the later line, and
        // the earlier one stays as ours wrote it, spaces included.
        QTest::newRow("a vehicle twice in ours takes theirs's change at its last line")
            << QStringList{"% bikes=>Mesa 1300 1800 2.5 0 0 -0.2 80 0.8 0.85 0.5 5 140 20 7 4 P "
                           "8.5 0.5 0 35 1.6 0.13 0 "
                           "0.3 -0.25 0.5 0 0.3 0.2 22000 280020 0 1 1 0\\n% bikes"}
            << QStringList{"MESA 1300=>MESA 1350"} << none << 0 << none
            << QStringList{"MESA mass 1350", "#1 MESA\\t1350\\t", "#1 Mesa 1300 "};
        // The second replacement finds the "; end" that the first one put back, so theirs holds
        // HYDRA and then hydra. One line is added, the last one with its lower-case spelling,
        // while the report names the vehicle HYDRA.
        QTest::newRow("a vehicle twice in theirs is added once")
            << none
            << QStringList{hydra, "; end=>hydra 5000 50000 2 0 0 0 70 1 0.85 0.5 5 300 40 5 R P 11 "
                                  "0.5 0 30 1 "
                                  "0.1 0 0.3 -0.1 0.5 0 0.3 0.5 100000 0 0 1 1 0\\n; end"}
            << none << 0 << QStringList{"added: HYDRA"}
            << QStringList{"#1 hydra\\t5000", "#0 HYDRA"};
        // With no base line to compare with, the two new lines are compared value by value: the
        // equal values agree, and maxVelocity, 300 against 310, is a conflict whose base is shown
        // as (none). The copy of hydra is needed because replace() changes the string it is called
        // on.
        QTest::newRow("added on both sides with one value different")
            << QStringList{hydra} << QStringList{QString(hydra).replace("300 40", "310 40")} << none
            << 1 << QStringList{"HYDRA maxVelocity: base (none), ours 300, theirs 310"}
            << QStringList{"HYDRA maxVelocity 300", "#1 HYDRA"};
        QTest::newRow("theirs changes a comment")
            << none << QStringList{"; end of the vehicles=>; end of the cars"} << none << 0 << none
            << QStringList{"#1 ; end of the cars", "#0 ; end of the vehicles"};
        QTest::newRow("each side changes another line that is no vehicle line")
            << QStringList{"% bikes=>% motorbikes"} << QStringList{"; Stock=>; Our stock"} << none
            << 0 << none << QStringList{"#1 % motorbikes", "#1 ; Our stock", "#0 ; Stock"};
        // A conflict between lines that are no vehicle lines is named by line number and quoted in
        // full. The closing comment is the ninth line of the base file, and since the edits touch
        // only its start, " of the vehicles" is in all three quotes.
        QTest::newRow("a comment changed differently on both sides")
            << QStringList{"; end=>; fin"} << QStringList{"; end=>; stop"} << none << 1
            << QStringList{"line 9: base \"; end of the vehicles\", ours \"; fin of the "
                           "vehicles\", "
                           "theirs \"; stop of the vehicles\""}
            << QStringList{"#1 ; fin", "#0 ; stop"};
        QTest::newRow("a comment changed differently on both sides, --theirs")
            << QStringList{"; end=>; fin"} << QStringList{"; end=>; stop"}
            << QStringList{"--theirs"} << 0
            << QStringList{"line 9: base \"; end of the vehicles\", ours \"; fin of the "
                           "vehicles\", "
                           "theirs \"; stop of the vehicles\""}
            << QStringList{"#0 ; fin", "#1 ; stop"};
        // The inner replace matches only the "; end=>" at the start of hydra, as the "; end" at
        // its close has no arrow. Theirs thus gains a comment and a vehicle, and the chain of
        // checks requires the order MESA, new comment, HYDRA, closing comment.
        QTest::newRow("theirs adds a vehicle with a comment above it")
            << none << QStringList{QString(hydra).replace("; end=>", "; end=>; a new car\\n")}
            << none << 0 << QStringList{"added: HYDRA"}
            << QStringList{"MESA<; a new car", "; a new car<HYDRA", "HYDRA<; end"};
    }

    void merge()
    {
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, checks);

        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath("ours.cfg"),
                      theirs_path = dir.filePath("theirs.cfg"),
                      out_path = dir.filePath("merged.cfg");
        // Kept in a variable because it is compared twice below: its comment lines are looked for
        // in the result, and the file must still hold these exact bytes after the merge.
        const QByteArray ours_text = edited(base_text(), ours);
        QVERIFY(write_bytes(base_path, base_text()));
        QVERIFY(write_bytes(ours_path, ours_text));
        QVERIFY(write_bytes(theirs_path, edited(base_text(), theirs)));

        const Result result = run_tool(
            QStringList{"merge", base_path, ours_path, theirs_path, "-o", out_path} + options);
        // QVERIFY2 is used for the status so that a failure shows what the tool wrote to its error
        // output. The report is then compared as a whole, so an extra line or a different order
        // fails as well.
        QVERIFY2(result.status == status, result.err.constData());
        QCOMPARE(lines_of(result.out), listed);
        verify_file(out_path, checks);
        // Every line that is no vehicle line and that theirs kept stays.
        const QStringList theirs_lines =
            lines_of(support::platform_lines(edited(base_text(), theirs)));
        for (const QString &line : lines_of(support::platform_lines(ours_text))) {
            // With status 0 a line of ours that theirs lacks may rightly be gone, as when theirs
            // changes "; end of the vehicles", so it is skipped here and left to the row's checks.
            // With status 1 no such line may be lost, because an unsettled conflict leaves ours's
            // text.
            if ((line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('%'))) &&
                (theirs_lines.contains(line) || status == 1))
                QVERIFY2(lines_of(read_bytes(out_path)).contains(line), qPrintable(line));
        }
        QCOMPARE(read_bytes(ours_path), ours_text); // -o leaves ours alone
    }

    void merge_in_place_and_errors()
    {
        // The failing calls come first and the merge that succeeds comes last. All of them use the
        // same ours file, so the failures can be shown to leave its bytes alone, and the directory
        // listing between them would otherwise contain the backup of the good merge.
        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"),
                      ours_path = dir.filePath("handling.cfg"),
                      theirs_path = dir.filePath("theirs.cfg");
        const QByteArray ours_text = edited(base_text(), {"BANSHEE 1400=>BANSHEE 1500"});
        QVERIFY(write_bytes(base_path, base_text()));
        QVERIFY(write_bytes(ours_path, ours_text));
        QVERIFY(write_bytes(theirs_path, edited(base_text(), {"QUAD 400=>QUAD 450"})));

        // A file the reader stops in, or a missing one: nothing written.
        const QString broken = dir.filePath("broken.cfg");
        QVERIFY(write_bytes(broken, base_text() +
                                        "\nSTUB 1 2 3 4 5 6 7 8 9 10 11 12 13 14 R P 17 18 19\n"));
        for (const QString &bad : {broken, dir.filePath("missing.cfg")}) {
            const Result result = run_tool({"merge", base_path, ours_path, bad});
            QCOMPARE(result.status, 2);
            QVERIFY2(result.err.contains(QFileInfo(bad).fileName().toUtf8()),
                     result.err.constData());
            QCOMPARE(read_bytes(ours_path), ours_text);
        }
        // The two options contradict each other. That is an error in the call, status 2, and not a
        // conflict in the files, status 1.
        QCOMPARE(
            run_tool({"merge", base_path, ours_path, theirs_path, "--ours", "--theirs"}).status, 2);
        // The listing has only the four files written above: no backup, no partial result, and no
        // file created under the missing name.
        QCOMPARE(entries(dir.path()),
                 QStringList({"base.cfg", "broken.cfg", "handling.cfg", "theirs.cfg"}));

        // Without -o the OURS file is both input and output. Its bytes from before the merge go to
        // a .bak file beside it, and the result holds ours's 1500 together with theirs's 450.
        const Result result = run_tool({"merge", base_path, ours_path, theirs_path});
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(read_bytes(dir.filePath("handling.cfg.bak")), ours_text);
        verify_file(ours_path, {"BANSHEE mass 1500", "QUAD mass 450"});
    }

    // Removals at every place in the file, with nothing added (a removal once crashed the
    // merge when the result ended with a vehicle line or kept no vehicle).
    void removal_positions_data()
    {
        // The edits build on each other: base is edited first, and ours and theirs are then made
        // from that edited base. A line dropped through the first column is therefore missing from
        // all three inputs and does not count as a removal.
        QTest::addColumn<QStringList>("base"); // edits of the base file
        QTest::addColumn<QStringList>("ours"); // edits of that base
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("checks");
        const QStringList none;
        // Dropping the closing comment makes MESA the last line of the file, so that removing MESA
        // takes away the end of the file itself.
        const QStringList ends_with_vehicle{"-; end"};
        QTest::newRow("last line a vehicle, removed by theirs")
            << ends_with_vehicle << none << QStringList{"-MESA"} << none
            << QStringList{"removed: MESA"}
            << QStringList{"MESA -", "SANCHEZ mass 500", "#1 % bikes"};
        QTest::newRow("last line a vehicle, removed by ours, theirs changes another")
            << ends_with_vehicle << QStringList{"-MESA"} << QStringList{"QUAD 400=>QUAD 450"}
            << none << none << QStringList{"MESA -", "QUAD mass 450"};
        QTest::newRow("a comment after the removed vehicle")
            << none << none << QStringList{"-MESA"} << none << QStringList{"removed: MESA"}
            << QStringList{"MESA -", "SANCHEZ<; end"};
        // Five of five vehicles is more than half, so without --allow-removals these removals
        // would be refused. The lines that are no vehicle lines must outlive the vehicles they
        // stood between.
        QTest::newRow("every vehicle removed")
            << none << none << QStringList{"-BANSHEE", "-INFERNUS", "-QUAD", "-SANCHEZ", "-MESA"}
            << QStringList{"--allow-removals"}
            << QStringList{"removed: BANSHEE", "removed: INFERNUS", "removed: QUAD",
                           "removed: SANCHEZ", "removed: MESA"}
            << QStringList{"BANSHEE -", "MESA -", "#1 % bikes", "#1 ; end"};
        QTest::newRow("every vehicle removed, the file ending with one")
            << ends_with_vehicle << none
            << QStringList{"-BANSHEE", "-INFERNUS", "-QUAD", "-SANCHEZ", "-MESA"}
            << QStringList{"--allow-removals"}
            << QStringList{"removed: BANSHEE", "removed: INFERNUS", "removed: QUAD",
                           "removed: SANCHEZ", "removed: MESA"}
            << QStringList{"QUAD -", "#1 % bikes"};
        // The report tells what the merge took from theirs. Ours had already dropped MESA, so
        // there is nothing to list, and in the next row only SANCHEZ is listed although both
        // vehicles are gone.
        QTest::newRow("the same vehicle removed on both sides")
            << ends_with_vehicle << QStringList{"-MESA"} << QStringList{"-MESA"} << none << none
            << QStringList{"MESA -", "SANCHEZ mass 500"};
        QTest::newRow("another vehicle removed on each side")
            << ends_with_vehicle << QStringList{"-MESA"} << QStringList{"-SANCHEZ"} << none
            << QStringList{"removed: SANCHEZ"}
            << QStringList{"MESA -", "SANCHEZ -", "QUAD mass 400"};
    }

    void removal_positions()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, options);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, checks);
        QTemporaryDir dir;
        const QByteArray base_bytes = edited(base_text(), base);
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath("ours.cfg"),
                      theirs_path = dir.filePath("theirs.cfg");
        QVERIFY(write_bytes(base_path, base_bytes));
        QVERIFY(write_bytes(ours_path, edited(base_bytes, ours)));
        QVERIFY(write_bytes(theirs_path, edited(base_bytes, theirs)));
        // Both ways round, and in place as git calls it.
        const Result result =
            run_tool(QStringList{"merge", base_path, ours_path, theirs_path} + options);
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(lines_of(result.out), listed);
        verify_file(ours_path, checks);
        // The first run wrote its result into ours_path, so ours's edited text is put back before
        // the second run. Otherwise the second run would merge a file that already has theirs's
        // changes.
        QVERIFY(write_bytes(ours_path, edited(base_bytes, ours)));
        const QString swapped = dir.filePath("swapped.cfg");
        // The status and the file have to be the same with the sides exchanged. The report is not
        // compared, because a removal is listed when it comes from theirs and not when ours made
        // it: with MESA removed by theirs, the first run lists it and this one does not.
        const Result other = run_tool(
            QStringList{"merge", base_path, theirs_path, ours_path, "-o", swapped} + options);
        QVERIFY2(other.status == 0, other.err.constData());
        verify_file(swapped, checks);
    }

    // A side that drops most vehicles, or an input without any, is a conflict: its removals
    // are not taken unless asked for.
    void removal_guard_data()
    {
        // The base file has five vehicles, and the rows lie on both sides of the limit of more
        // than half: two removals are 4/10 and are taken, three are 6/10 and are refused.
        QTest::addColumn<QStringList>("ours");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("checks");
        const QStringList none;
        // The mass is changed first and then the file is cut down to the BANSHEE line, like a side
        // that saved nothing but the line it worked on.
        const QStringList only_banshee{"BANSHEE 1400=>BANSHEE 1600", "=BANSHEE"};
        const QString guard =
            QStringLiteral("theirs removes 4 of base's vehicles, more than half; its removals "
                           "are not taken");
        // Refusing the removals does not refuse the rest of theirs: BANSHEE still gets 1600. The
        // lines that are no vehicle lines are kept along with the vehicles.
        const QStringList kept{"BANSHEE mass 1600", "QUAD mass 400", "MESA mass 1300", "#1 % bikes",
                               "#1 ; end"};
        QTest::newRow("theirs holds only its changed line")
            << none << only_banshee << none << 1 << QStringList{guard} << kept;
        // --theirs settles conflicts between values or single vehicles, but it does not count as
        // consent to a mass removal. Status and report are the same as without it, and only
        // --allow-removals in the next row changes them.
        QTest::newRow("--theirs does not settle it")
            << none << only_banshee << QStringList{"--theirs"} << 1 << QStringList{guard} << kept;
        // Once the removals are allowed, they are listed one by one instead of the refusal, and
        // the comments that theirs dropped go too.
        QTest::newRow("--allow-removals takes the removals")
            << none << only_banshee << QStringList{"--allow-removals"} << 0
            << QStringList{"removed: INFERNUS", "removed: QUAD", "removed: SANCHEZ",
                           "removed: MESA"}
            << QStringList{"BANSHEE mass 1600", "QUAD -", "#0 ;"};
        QTest::newRow("two of five removed is no conflict")
            << none << QStringList{"-QUAD", "-SANCHEZ"} << none << 0
            << QStringList{"removed: QUAD", "removed: SANCHEZ"} << QStringList{"QUAD -"};
        QTest::newRow("three of five removed")
            << none << QStringList{"-QUAD", "-SANCHEZ", "-MESA"} << none << 1
            << QStringList{"theirs removes 3 of base's vehicles, more than half; its removals "
                           "are not taken"}
            << QStringList{"QUAD mass 400", "MESA mass 1300"};
        // When the side that lost its vehicles is ours, refusing its removals means putting the
        // vehicles back, so they are listed as added. QUAD comes back with theirs's 450 and is
        // also reported as a conflict, unlike the row in merge_data where ours removes QUAD alone
        // and it stays out.
        QTest::newRow("ours removes most, theirs changed one of them")
            << QStringList{"=BANSHEE"} << QStringList{"QUAD 400=>QUAD 450"} << none << 1
            << QStringList{"added: INFERNUS",
                           "added: QUAD",
                           "added: SANCHEZ",
                           "added: MESA",
                           "ours removes 4 of base's vehicles, more than half; its removals are "
                           "not taken",
                           "QUAD: removed in ours, changed in theirs"}
            << QStringList{"QUAD mass 450", "MESA mass 1300", "BANSHEE mass 1400"};
        // No vehicle is called NOTHING, so ours is left without a vehicle line. That has a message
        // of its own in place of a count, and the vehicles come back as theirs has them, BANSHEE
        // with 1600.
        QTest::newRow("ours is empty")
            << QStringList{"=NOTHING"} << QStringList{"BANSHEE 1400=>BANSHEE 1600"} << none << 1
            << QStringList{"added: BANSHEE",
                           "added: INFERNUS",
                           "added: QUAD",
                           "added: SANCHEZ",
                           "added: MESA",
                           "ours holds no vehicle record (is it a handling file?); its removals "
                           "are not taken",
                           "BANSHEE: removed in ours, changed in theirs"}
            << QStringList{"BANSHEE mass 1600", "MESA mass 1300"};
    }

    void removal_guard()
    {
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, checks);
        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath("ours.cfg"),
                      theirs_path = dir.filePath("theirs.cfg"), out = dir.filePath("out.cfg");
        QVERIFY(write_bytes(base_path, base_text()));
        QVERIFY(write_bytes(ours_path, edited(base_text(), ours)));
        QVERIFY(write_bytes(theirs_path, edited(base_text(), theirs)));
        const Result result =
            run_tool(QStringList{"merge", base_path, ours_path, theirs_path, "-o", out} + options);
        // A refused removal gives status 1, yet the output file exists and is checked below for
        // all rows: the status says that something is left to decide, not that nothing was
        // written.
        QVERIFY2(result.status == status, result.err.constData());
        QCOMPARE(lines_of(result.out), listed);
        verify_file(out, checks);
    }

    // A file that is no handling file has its lines merged, and the merge says it found no
    // vehicle: nothing of theirs is dropped with status 0.
    void not_a_handling_file()
    {
        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath("ours.cfg"),
                      theirs_path = dir.filePath("theirs.cfg"), out = dir.filePath("out.cfg");
        QVERIFY(write_bytes(base_path, "volume=5\nname=player\nfullscreen=1\n"));
        QVERIFY(write_bytes(ours_path, "volume=7\nname=player\nfullscreen=1\n"));
        QVERIFY(write_bytes(theirs_path, "volume=5\nname=player\nfullscreen=0\nvsync=1\n"));
        // Both passes expect the same bytes in the output. --allow-removals changes the status
        // from 1 to 0 and not the way the lines are merged: ours's volume, theirs's fullscreen and
        // the line theirs added.
        for (const bool allowed : {false, true}) {
            QStringList arguments{"merge", base_path, ours_path, theirs_path, "-o", out};
            if (allowed)
                arguments.append("--allow-removals");
            const Result result = run_tool(arguments);
            QCOMPARE(result.status, allowed ? 0 : 1);
            if (!allowed) {
                QCOMPARE(lines_of(result.out),
                         QStringList({"base holds no vehicle record (is it a handling file?); "
                                      "its removals are not taken",
                                      "ours holds no vehicle record (is it a handling file?); "
                                      "its removals are not taken",
                                      "theirs holds no vehicle record (is it a handling file?); "
                                      "its removals are not taken"}));
            }
            QCOMPARE(read_bytes(out),
                     support::platform_lines("volume=7\nname=player\nfullscreen=0\nvsync=1"));
        }
    }

    // With --markers a conflict left is written as git writes one, around whole lines, and
    // check finds it.
    void markers_data()
    {
        QTest::addColumn<QStringList>("ours");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QStringList>("block"); // one of them; "OURS" and "THEIRS" the labels
        // The expected lines are in the written form, and the number is replaced together with its
        // TABs, so that only a whole token of 1400 can match. As in the rows above, replace()
        // works on a copy.
        const QString banshee = line_of("BANSHEE");
        const QString heavier = QString(banshee).replace("\t1400\t", "\t1500\t");
        const QString lighter = QString(banshee).replace("\t1400\t", "\t1300\t");
        // Labels are given in order, the first for ours and the second for theirs. The row uses
        // both spellings of the option, "-L mine" and "--label=friend".
        QTest::newRow("a value") << QStringList{"BANSHEE 1400=>BANSHEE 1500"}
                                 << QStringList{"BANSHEE 1400=>BANSHEE 1300"}
                                 << QStringList{"-L", "mine", "--label=friend"} << 1 << 1
                                 << QStringList{"<<<<<<< mine", heavier, "=======", lighter,
                                                ">>>>>>> friend"};
        QTest::newRow("labels from the file names")
            << QStringList{"BANSHEE 1400=>BANSHEE 1500"}
            << QStringList{"BANSHEE 1400=>BANSHEE 1300"} << QStringList{} << 1 << 1
            << QStringList{"<<<<<<< OURS", heavier, "=======", lighter, ">>>>>>> THEIRS"};
        QTest::newRow("settled by --ours: no markers")
            << QStringList{"BANSHEE 1400=>BANSHEE 1500"}
            << QStringList{"BANSHEE 1400=>BANSHEE 1300"} << QStringList{"--ours"} << 0 << 0
            << QStringList{};
        // The side that removed the vehicle has nothing between its marker and the separator, so
        // the block has four lines instead of five. The next row has the empty half on ours's
        // side.
        QTest::newRow("changed in ours, removed in theirs")
            << QStringList{"BANSHEE 1400=>BANSHEE 1500"} << QStringList{"-BANSHEE"} << QStringList{}
            << 1 << 1 << QStringList{"<<<<<<< OURS", heavier, "=======", ">>>>>>> THEIRS"};
        QTest::newRow("removed in ours, changed in theirs")
            << QStringList{"-BANSHEE"} << QStringList{"BANSHEE 1400=>BANSHEE 1300"} << QStringList{}
            << 1 << 1 << QStringList{"<<<<<<< OURS", "=======", lighter, ">>>>>>> THEIRS"};
        QTest::newRow("a comment")
            << QStringList{"; end=>; fin"} << QStringList{"; end=>; stop"} << QStringList{} << 1
            << 1
            << QStringList{"<<<<<<< OURS", "; fin of the vehicles",
                           "=======", "; stop of the vehicles", ">>>>>>> THEIRS"};
        // Theirs lacks four vehicles, and four blocks are expected, each with an empty half for
        // theirs. BANSHEE needs none, as only theirs changed it. The status is 1 even with
        // --theirs, which does not settle refused removals.
        QTest::newRow("theirs with only one line, even with --theirs")
            << QStringList{} << QStringList{"BANSHEE 1400=>BANSHEE 1300", "=BANSHEE"}
            << QStringList{"--theirs"} << 1 << 4
            << QStringList{"<<<<<<< OURS", line_of("QUAD"), "=======", ">>>>>>> THEIRS"};
    }

    void markers()
    {
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(int, blocks);
        QFETCH(QStringList, block);
        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath("ours.cfg"),
                      theirs_path = dir.filePath("theirs.cfg");
        QVERIFY(write_bytes(base_path, base_text()));
        QVERIFY(write_bytes(ours_path, edited(base_text(), ours)));
        QVERIFY(write_bytes(theirs_path, edited(base_text(), theirs)));
        const Result result = run_tool(
            QStringList{"merge", "--markers", base_path, ours_path, theirs_path} + options);
        QVERIFY2(result.status == status, result.err.constData());
        const QStringList lines = lines_of(read_bytes(ours_path));
        // The markers are counted as well as the block compared, because finding the expected
        // block would not show that a second, unwanted one had been written.
        QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                               [](const QString &line) { return line.startsWith("<<<<<<< "); }),
                 blocks);
        // Without labels the markers carry the paths of the files, which are known only now that
        // the directory exists. The "$" limits the replacement to the end of a line, where the
        // label stands, so labels such as "mine" stay as they are.
        block.replaceInStrings(QRegularExpression("OURS$"), ours_path);
        block.replaceInStrings(QRegularExpression("THEIRS$"), theirs_path);
        QVERIFY2(block.isEmpty() || holds_block(lines, block), qPrintable(lines.join('\n')));
        // Every line that is not in a block is still there.
        for (const QString &line : written_lines(edited(base_text(), ours))) {
            // BANSHEE and the closing comment are the lines the rows edit, so they may have
            // changed or moved into a block. The row with four blocks is left out altogether, as
            // theirs drops nearly the whole file there.
            if (!line.startsWith("BANSHEE") && !line.startsWith("; end") && blocks < 4)
                QVERIFY2(lines.contains(line), qPrintable(line));
        }
        // check reports one problem for a whole block, not one for each of its marker lines, so
        // its count equals the number of blocks, and a file without a block gives status 0.
        const Result check = run_tool({"check", ours_path});
        QCOMPARE(check.status, blocks > 0 ? 1 : 0);
        QCOMPARE(check.out.count("an unresolved merge conflict marker"), blocks);
        // The backup holds ours as it was before the merge, also when the merge ended in a
        // conflict, so the markers can be discarded by going back to it.
        QCOMPARE(read_bytes(dir.filePath("ours.cfg.bak")), edited(base_text(), ours));
    }

    // What git's driver line needs: no backup, the file's own name in messages, standard
    // input for one input only, and identifiers shown with their control characters escaped.
    void driver_options()
    {
        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath(".merge_ours"),
                      theirs_path = dir.filePath(".merge_theirs");
        QVERIFY(write_bytes(base_path, base_text()));
        QVERIFY(write_bytes(ours_path, edited(base_text(), {"BANSHEE 1400=>BANSHEE 1500"})));
        QVERIFY(write_bytes(theirs_path, edited(base_text(), {"QUAD 400=>QUAD 450"})));

        // The hidden names are like the temporary files git hands to a driver. The listing below
        // must show the three inputs and no .bak file.
        Result result = run_tool({"merge", "--no-backup", base_path, ours_path, theirs_path});
        QVERIFY2(result.status == 0, result.err.constData());
        verify_file(ours_path, {"BANSHEE mass 1500", "QUAD mass 450"});
        QCOMPARE(entries(dir.path()), QStringList({".merge_ours", ".merge_theirs", "base.cfg"}));

        // A file the reader stops in is named by --name, not by git's temporary copy.
        QVERIFY(write_bytes(theirs_path,
                            base_text() + "STUB 1 2 3 4 5 6 7 8 9 10 11 12 13 14 R P 17 18 19\n"));
        result = run_tool({"merge", "--name", "data/handling.cfg", "--no-backup", base_path,
                           ours_path, theirs_path});
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(QStringLiteral("\"%1\" (theirs) line 10")
                                         .arg(QDir::toNativeSeparators("data/handling.cfg"))
                                         .toUtf8()),
                 result.err.constData());
        QVERIFY(!result.err.contains(".merge_theirs"));

        // Standard input is one file.
        support::RunOptions piped;
        piped.input = edited(base_text(), {"MESA 1300=>MESA 1350"});
        // Theirs comes from standard input and the result goes to standard output. Ours still
        // holds the result of the first merge, since the failed run in between left it alone, so
        // 1500 comes from ours and 1350 from the piped text.
        result = support::run_process(QStringLiteral(HANDLING_TOOL),
                                      {"merge", base_path, ours_path, "-", "-o", "-"}, piped);
        QVERIFY2(result.status == 0, result.err.constData());
        QVERIFY(result.out.contains("MESA\t1350\t"));
        QVERIFY(result.out.contains("BANSHEE\t1500\t"));
        // Standard input can be read only once, so a second "-" would find it empty and look like
        // a file whose vehicles were all removed. The call has to fail with status 2 before
        // anything is written to standard output.
        for (const QStringList &twice :
             {QStringList{"-", "-", theirs_path}, QStringList{base_path, "-", "-"}}) {
            result =
                support::run_process(QStringLiteral(HANDLING_TOOL),
                                     QStringList{"merge"} + twice + QStringList{"-o", "-"}, piped);
            QCOMPARE(result.status, 2);
            QVERIFY2(result.err.contains("only one of BASE, OURS and THEIRS can be \"-\""),
                     result.err.constData());
            QCOMPARE(result.out, QByteArray());
        }

        // An identifier with ESC and BEL in a conflict is listed with them escaped.
        const QByteArray odd = "\x1b]0;X\x07 1 2 3 4 5 6 7 8 9 10 11 12 13 14 R P 17 18 19 20 21\n";
        // Only the first value after the identifier differs: " 1 2 " occurs once in the line, and
        // the three files hold 1, 5 and 6 there. The report has to show the two control bytes as
        // readable text, a backslash with x1b or x07, so that they cannot act on a terminal.
        QVERIFY(write_bytes(base_path, base_text() + odd));
        QVERIFY(write_bytes(ours_path, base_text() + QByteArray(odd).replace(" 1 2 ", " 5 2 ")));
        QVERIFY(write_bytes(theirs_path, base_text() + QByteArray(odd).replace(" 1 2 ", " 6 2 ")));
        result = run_tool({"merge", base_path, ours_path, theirs_path, "-o", dir.filePath("o")});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out,
                 support::platform_lines("\\x1b]0;X\\x07 mass: base 1, ours 5, theirs 6\n"));
    }

    // git calls the driver with the merge base, the current branch's file (written in
    // place with the result) and the other branch's file; set up as the README says.
    void git_merge_driver()
    {
        // Without git the test is skipped rather than failed, as the remaining tests do not need
        // it.
        const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (git.isEmpty())
            QSKIP("git is not installed (scripts/setup installs it)");
        QTemporaryDir dir;
        const QString repo = dir.path();
        const auto git_run = [&](const QStringList &arguments) {
            return run(git, arguments, repo);
        };
        // QVERIFY shows just the failed expression, so this helper prints the arguments and git's
        // own error message. Calls that are expected to fail, such as the conflicting merges, use
        // git_run directly.
        const auto git_ok = [&](const QStringList &arguments) {
            const Result result = git_run(arguments);
            if (result.status != 0)
                qWarning("git %s: %s", qPrintable(arguments.join(' ')), result.err.constData());
            return result.status == 0;
        };
        // The first branch is named here because the branches below start from "main", while git's
        // default name depends on the user's configuration. The name and email are set in the
        // repository for the same reason: a commit needs them.
        QVERIFY(git_ok({"init", "-q", "-b", "main"}));
        QVERIFY(git_ok({"config", "user.name", "Test"}));
        QVERIFY(git_ok({"config", "user.email", "test@example.invalid"}));
        QVERIFY(git_ok({"config", "merge.handling.name", "handling-tool merge"}));
        // git fills in %O with the merge base, %A with the current side, where it also expects the
        // result, %B with the other side and %P with the path in the repository. The first three
        // are temporary files, which is why --name is passed for messages and fixed labels for the
        // markers.
        QVERIFY(git_ok({"config", "merge.handling.driver",
                        QStringLiteral(HANDLING_TOOL) +
                            " merge --markers --no-backup --name %P -L ours -L theirs %O %A %B"}));
        QVERIFY(QDir(repo).mkpath("data"));
        // Only handling.cfg is given to the driver. settings.cfg has no entry and is left to git's
        // own merge, which shows that the two work side by side in one merge.
        QVERIFY(write_bytes(dir.filePath(".gitattributes"), "data/handling.cfg merge=handling\n"));
        const QString file = dir.filePath("data/handling.cfg");
        const QString settings = dir.filePath("data/settings.cfg");
        QVERIFY(write_bytes(file, base_text()));
        QVERIFY(write_bytes(settings, "volume=5\nname=player\nfullscreen=1\n"));
        QVERIFY(git_ok({"add", "."}));
        QVERIFY(git_ok({"commit", "-q", "-m", "stock"}));

        // Each branch starts from main and edits the base text, so the branches do not contain one
        // another's changes. The chain stops at the first step that fails. A null settings_text,
        // the default, leaves settings.cfg as it is on main.
        const auto branch = [&](const QString &name, const QStringList &replacements,
                                const QByteArray &settings_text = QByteArray()) {
            return git_ok({"checkout", "-q", "-b", name, "main"}) &&
                   write_bytes(file, edited(base_text(), replacements)) &&
                   (settings_text.isNull() || write_bytes(settings, settings_text)) &&
                   git_ok({"commit", "-q", "-am", name});
        };
        QVERIFY(branch("heavier", {"BANSHEE 1400=>BANSHEE 1500"},
                       "volume=7\nname=player\nfullscreen=1\n"));
        QVERIFY(branch("faster", {"36 5 R P=>37 5 R P", "-QUAD"},
                       "volume=5\nname=player\nfullscreen=0\n"));
        QVERIFY(branch("lighter", {"BANSHEE 1400=>BANSHEE 1300"}));
        QVERIFY(branch("one-line", {"BANSHEE 1400=>BANSHEE 1300", "=BANSHEE"}));

        // A clean merge: both changes in, the removal taken and listed, settings.cfg merged
        // by git itself, no backup left behind.
        QVERIFY(git_ok({"checkout", "-q", "heavier"}));
        // Both branches have left main and both changed handling.cfg, so git cannot fast-forward
        // and has to call the driver. --no-edit keeps it from opening an editor for the message.
        const Result clean = git_run({"merge", "--no-edit", "faster"});
        QVERIFY2(clean.status == 0, clean.err.constData());
        QVERIFY2(clean.out.contains("removed: QUAD"), clean.out.constData());
        verify_file(file, {"BANSHEE mass 1500", "BANSHEE engineAccel 37", "QUAD -", "#3 ;"});
        QCOMPARE(read_bytes(settings), QByteArray("volume=7\nname=player\nfullscreen=0\n"));
        // An empty status means that the merge was committed in full and that no stray file is
        // left, including files that an ignore rule would otherwise hide.
        QCOMPARE(git_run({"status", "--porcelain", "--ignored"}).out, QByteArray());

        // A conflicting merge: git stops, the file holds both lines between markers, check
        // reports them, and the message names the file.
        const QString banshee_1500 =
            QString(line_of("BANSHEE")).replace("\t1400\t", "\t1500\t").replace("\t36\t", "\t37\t");
        // Ours's line has 37 as well as 1500 because heavier took in faster just before. Theirs's
        // half shows the line as lighter has it, still with 36: the block holds each side's own
        // line and not a partly merged one.
        const QString banshee_1300 = QString(line_of("BANSHEE")).replace("\t1400\t", "\t1300\t");
        Result conflicting = git_run({"merge", "--no-edit", "lighter"});
        QVERIFY(conflicting.status != 0);
        QVERIFY2(conflicting.out.contains("BANSHEE mass: base 1400, ours 1500, theirs 1300"),
                 conflicting.out.constData());
        QVERIFY(holds_block(lines_of(read_bytes(file)), {"<<<<<<< ours", banshee_1500, "=======",
                                                         banshee_1300, ">>>>>>> theirs"}));
        QCOMPARE(run_tool({"check", file}).status, 1);
        // Only handling.cfg may be left unmerged: the driver's status has to reach git as a
        // conflict in this one file.
        QCOMPARE(git_run({"diff", "--name-only", "--diff-filter=U"}).out,
                 QByteArray("data/handling.cfg\n"));
        // The abort restores the files and ends the merge, without which the checkout of the next
        // branch would be refused.
        QVERIFY(git_ok({"merge", "--abort"}));

        // A rebase of a conflicting commit stops with the markers too: the user's commit is
        // not settled away as "ours" (the upstream).
        QVERIFY(git_ok({"checkout", "-q", "lighter"}));
        // In a rebase git takes the branch being rebased onto as ours and the replayed commit as
        // theirs. The sides are therefore the same as in the merge above, and so is the expected
        // block.
        conflicting = git_run({"rebase", "heavier"});
        QVERIFY(conflicting.status != 0);
        QVERIFY(holds_block(lines_of(read_bytes(file)), {"<<<<<<< ours", banshee_1500, "=======",
                                                         banshee_1300, ">>>>>>> theirs"}));
        QVERIFY(git_ok({"rebase", "--abort"}));

        // A branch whose file holds only its changed line: a conflict that keeps every
        // vehicle, not a silent deletion.
        QVERIFY(git_ok({"checkout", "-q", "heavier"}));
        // Two conflicts meet here: theirs lacks four of the five base vehicles, and its BANSHEE
        // mass of 1300 stands against ours's 1500.
        conflicting = git_run({"merge", "--no-edit", "one-line"});
        QVERIFY(conflicting.status != 0);
        QVERIFY2(conflicting.out.contains("theirs removes 4 of base's vehicles"),
                 conflicting.out.constData());
        const QStringList lines = lines_of(read_bytes(file));
        // QUAD is not in this list because heavier already lost it through the merge of faster.
        // The other three must still be there as whole, unchanged lines.
        for (const char *id : {"INFERNUS", "SANCHEZ", "MESA"})
            QVERIFY(lines.contains(line_of(id)));
        QVERIFY(lines.contains("% bikes"));
        QVERIFY(holds_block(
            lines, {"<<<<<<< ours", banshee_1500, "=======", banshee_1300, ">>>>>>> theirs"}));
        // git names its temporary copies .merge_file with a suffix, and none of them may be left
        // in the work tree. No abort is needed after this, since the repository goes away with the
        // temporary directory.
        QCOMPARE(git_run({"status", "--porcelain", "--ignored", "--untracked-files=all"})
                     .out.count(".merge_file"),
                 0);
    }
};

// The tests need an application object but no window system, so they run on a machine without a
// display. The .moc file has to be included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestMerge)
#include "test_merge.moc"
