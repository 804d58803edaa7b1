// The mod-pack commands of handling-tool, run as installed: merge (also as a git merge
// driver), batch edits of set, and the CSV round trip.

#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using support::lines_of;
using support::read_bytes;
using support::write_bytes;
using Result = support::Run;

Result run(const QString &program, const QStringList &arguments,
           const QString &directory = QString())
{
    support::RunOptions options;
    options.directory = directory;
    return support::run_process(program, arguments, options);
}

Result run_tool(const QStringList &arguments, const QString &directory = QString())
{
    return run(QStringLiteral(HANDLING_TOOL), arguments, directory);
}

QByteArray base_text()
{
    return read_bytes(QStringLiteral(CLI_DATA_DIR "/modpack/base.cfg"));
}

// The base file with each "from=>to" replacement made once; an error text when a "from"
// does not occur (a table row that changes nothing would test nothing).
QByteArray edited(QByteArray text, const QStringList &replacements)
{
    for (const QString &replacement : replacements) {
        const QStringList pair = replacement.split(QStringLiteral("=>"));
        const QByteArray from = pair.value(0).toLatin1().replace("\\n", "\n").replace("\\t", "\t");
        const QByteArray to = pair.value(1).toLatin1().replace("\\n", "\n").replace("\\t", "\t");
        const qsizetype at = text.indexOf(from);
        if (at < 0)
            return "<no " + from + ">";
        text.replace(at, from.size(), to);
    }
    return text;
}

QStringList entries(const QString &dir)
{
    return support::entries(dir, QDir::Files | QDir::Hidden);
}

// Checks on a written handling file, one a text:
//   "ID FIELD VALUE"  the vehicle's field holds VALUE
//   "ID -"            the file has no such vehicle
//   "#N PREFIX"       N lines start with PREFIX (\t for a TAB)
//   "ID<ID2"          ID's line comes before ID2's line ("ID<;" before the first comment after it)
void verify_file(const QString &path, const QStringList &checks)
{
    const HandlingDocument document = HandlingParser::read(path).document;
    const QStringList lines = lines_of(read_bytes(path));
    for (const QString &check : checks) {
        const QStringList words = check.split(QLatin1Char(' '));
        if (check.startsWith(QLatin1Char('#'))) {
            const QString prefix =
                words.value(1).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
            const qsizetype count =
                std::count_if(lines.cbegin(), lines.cend(),
                              [&](const QString &line) { return line.startsWith(prefix); });
            QVERIFY2(count == words[0].mid(1).toInt(),
                     qPrintable(check + QStringLiteral(": %1").arg(count)));
        } else if (check.contains(QLatin1Char('<'))) {
            const QStringList pair = check.split(QLatin1Char('<'));
            const auto index = [&](const QString &start) {
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (lines[i].startsWith(start))
                        return i;
                }
                return qsizetype(-1);
            };
            const qsizetype first = index(pair[0]);
            QVERIFY2(first >= 0 && first < lines.size() - 1 && lines[first + 1].startsWith(pair[1]),
                     qPrintable(check));
        } else if (words.size() == 2) {
            QVERIFY2(!document.cars.contains(words[0]), qPrintable(check));
        } else {
            const VehicleRecord *record = document.cars.find(words[0]);
            QVERIFY2(record, qPrintable(check));
            QCOMPARE(record->value_or(words[1], QStringLiteral("(none)")), words[2]);
        }
    }
}

const char *const BANSHEE =
    "BANSHEE 1400 3000 2 0 0 -0.2 70 0.75 0.85 0.5 5 200 36 5 R P 11.1 0.52 0 35 1.2 0.1 "
    "0 0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 1 1 2";

} // namespace

class TestModpack : public QObject {
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<QStringList>("ours"); // replacements in the base file
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("conflicts");
        QTest::addColumn<QStringList>("checks");

        const QStringList none;
        const QString mass_1500 = QStringLiteral("BANSHEE 1400=>BANSHEE 1500");
        const QString mass_1600 = QStringLiteral("BANSHEE 1400=>BANSHEE 1600");
        const QString conflict = QStringLiteral("BANSHEE mass: base 1400, ours 1500, theirs 1600");
        const QString hydra = QStringLiteral("; end=>HYDRA 5000 50000 2 0 0 0 70 1 0.85 0.5 5 300 "
                                             "40 5 R P 11 0.5 0 30 1 0.1 0 0.3 -0.1 0.5 0 0.3 "
                                             "0.5 100000 0 0 1 1 0\\n; end");
        const QString remove_quad =
            QStringLiteral("QUAD 400 300 4 0 0 -0.15 70 0.9 0.85 0.5 5 120 25 5 4 P 8 0.5 0 35 "
                           "1.3 0.1 0 0.3 -0.1 0.5 0 0.2 0.5 9000 0 0 1 1 0\\n=>");
        const QString quad_heavier = QStringLiteral("QUAD 400=>QUAD 450");

        QTest::newRow("nothing changed")
            << none << none << none << 0 << none
            << QStringList{"BANSHEE mass 1400", "#1 BANSHEE\\t1400\\t"};
        QTest::newRow("theirs changes a value")
            << none << QStringList{mass_1600} << none << 0 << none
            << QStringList{"BANSHEE mass 1600", "INFERNUS mass 1400"};
        QTest::newRow("ours changes a value") << QStringList{mass_1500} << none << none << 0 << none
                                              << QStringList{"BANSHEE mass 1500"};
        QTest::newRow("both make the same change")
            << QStringList{mass_1500} << QStringList{mass_1500} << none << 0 << none
            << QStringList{"BANSHEE mass 1500"};
        QTest::newRow("each changes another value of one vehicle")
            << QStringList{mass_1500} << QStringList{"36 5 R P=>37 5 R P"} << none << 0 << none
            << QStringList{"BANSHEE mass 1500", "BANSHEE engineAccel 37"};
        QTest::newRow("conflict keeps ours")
            << QStringList{mass_1500} << QStringList{mass_1600} << none << 1
            << QStringList{conflict} << QStringList{"BANSHEE mass 1500"};
        QTest::newRow("conflict settled --theirs")
            << QStringList{mass_1500} << QStringList{mass_1600} << QStringList{"--theirs"} << 0
            << QStringList{conflict} << QStringList{"BANSHEE mass 1600"};
        QTest::newRow("conflict settled --ours")
            << QStringList{mass_1500} << QStringList{mass_1600} << QStringList{"--ours"} << 0
            << QStringList{conflict} << QStringList{"BANSHEE mass 1500"};
        QTest::newRow("conflict on an optional value and a clean change beside it")
            << QStringList{"42000 2209=>43000 2209", mass_1500}
            << QStringList{"42000 2209=>44000 2209"} << none << 1
            << QStringList{"BANSHEE monetaryValue: base 42000, ours 43000, theirs 44000"}
            << QStringList{"BANSHEE monetaryValue 43000", "BANSHEE mass 1500"};
        QTest::newRow("added by theirs, after ours's last vehicle line")
            << none << QStringList{hydra} << none << 0 << none
            << QStringList{"HYDRA mass 5000", "MESA<HYDRA", "HYDRA<; end"};
        QTest::newRow("added by ours")
            << QStringList{hydra} << none << none << 0 << none << QStringList{"HYDRA mass 5000"};
        QTest::newRow("removed by theirs") << none << QStringList{remove_quad} << none << 0 << none
                                           << QStringList{"QUAD -", "#0 QUAD", "SANCHEZ mass 500"};
        QTest::newRow("removed by ours")
            << QStringList{remove_quad} << QStringList{mass_1600} << none << 0 << none
            << QStringList{"QUAD -", "BANSHEE mass 1600"};
        QTest::newRow("removed by theirs, changed by ours")
            << QStringList{quad_heavier} << QStringList{remove_quad} << none << 1
            << QStringList{"QUAD: changed in ours, removed in theirs"}
            << QStringList{"QUAD mass 450"};
        QTest::newRow("removed by theirs, changed by ours, --theirs")
            << QStringList{quad_heavier} << QStringList{remove_quad} << QStringList{"--theirs"} << 0
            << QStringList{"QUAD: changed in ours, removed in theirs"}
            << QStringList{"QUAD -", "#0 QUAD"};
        QTest::newRow("removed by ours, changed by theirs")
            << QStringList{remove_quad} << QStringList{quad_heavier} << none << 1
            << QStringList{"QUAD: removed in ours, changed in theirs"} << QStringList{"QUAD -"};
        QTest::newRow("removed by ours, changed by theirs, --theirs")
            << QStringList{remove_quad} << QStringList{quad_heavier} << QStringList{"--theirs"} << 0
            << QStringList{"QUAD: removed in ours, changed in theirs"}
            << QStringList{"QUAD mass 450"};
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
        QTest::newRow("a vehicle twice in ours takes theirs's change at both lines")
            << QStringList{"% bikes=>Mesa 1300 1800 2.5 0 0 -0.2 80 0.8 0.85 0.5 5 140 20 7 4 P "
                           "8.5 0.5 0 35 1.6 0.13 0 "
                           "0.3 -0.25 0.5 0 0.3 0.2 22000 280020 0 1 1 0\\n% bikes"}
            << QStringList{"MESA 1300=>MESA 1350"} << none << 0 << none
            << QStringList{"MESA mass 1350", "#2 MESA\\t1350\\t", "#0 Mesa"};
        QTest::newRow("a vehicle twice in theirs is added once")
            << none
            << QStringList{hydra, "; end=>hydra 5000 50000 2 0 0 0 70 1 0.85 0.5 5 300 40 5 R P 11 "
                                  "0.5 0 30 1 "
                                  "0.1 0 0.3 -0.1 0.5 0 0.3 0.5 100000 0 0 1 1 0\\n; end"}
            << none << 0 << none << QStringList{"#1 hydra\\t5000", "#0 HYDRA"};
        QTest::newRow("added on both sides with one value different")
            << QStringList{hydra} << QStringList{QString(hydra).replace("300 40", "310 40")} << none
            << 1 << QStringList{"HYDRA maxVelocity: base (none), ours 300, theirs 310"}
            << QStringList{"HYDRA maxVelocity 300", "#1 HYDRA"};
    }

    void merge()
    {
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, conflicts);
        QFETCH(QStringList, checks);

        QTemporaryDir dir;
        const QString base_path = dir.filePath("base.cfg"), ours_path = dir.filePath("ours.cfg"),
                      theirs_path = dir.filePath("theirs.cfg"),
                      out_path = dir.filePath("merged.cfg");
        const QByteArray ours_text = edited(base_text(), ours);
        QVERIFY(write_bytes(base_path, base_text()));
        QVERIFY(write_bytes(ours_path, ours_text));
        QVERIFY(write_bytes(theirs_path, edited(base_text(), theirs)));

        const Result result = run_tool(
            QStringList{"merge", base_path, ours_path, theirs_path, "-o", out_path} + options);
        QVERIFY2(result.status == status, result.err.constData());
        QCOMPARE(lines_of(result.out), conflicts);
        verify_file(out_path, checks);
        // Every line that is no vehicle line comes from ours.
        for (const QString &line : lines_of(support::platform_lines(ours_text))) {
            if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('%')))
                QVERIFY(lines_of(read_bytes(out_path)).contains(line));
        }
        QCOMPARE(read_bytes(ours_path), ours_text); // -o leaves ours alone
    }

    void merge_in_place_and_errors()
    {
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
        QCOMPARE(
            run_tool({"merge", base_path, ours_path, theirs_path, "--ours", "--theirs"}).status, 2);
        QCOMPARE(entries(dir.path()),
                 QStringList({"base.cfg", "broken.cfg", "handling.cfg", "theirs.cfg"}));

        const Result result = run_tool({"merge", base_path, ours_path, theirs_path});
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(read_bytes(dir.filePath("handling.cfg.bak")), ours_text);
        verify_file(ours_path, {"BANSHEE mass 1500", "QUAD mass 450"});
    }

    // git calls the driver with the merge base, the current branch's file (written in
    // place with the result) and the other branch's file.
    void git_merge_driver()
    {
        const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (git.isEmpty())
            QSKIP("git is not installed (scripts/setup installs it)");
        QTemporaryDir dir;
        const QString repo = dir.path();
        const auto git_ok = [&](const QStringList &arguments) {
            const Result result = run(git, arguments, repo);
            if (result.status != 0)
                qWarning("git %s: %s", qPrintable(arguments.join(' ')), result.err.constData());
            return result.status == 0;
        };
        QVERIFY(git_ok({"init", "-q", "-b", "main"}));
        QVERIFY(git_ok({"config", "user.name", "Test"}));
        QVERIFY(git_ok({"config", "user.email", "test@example.invalid"}));
        QVERIFY(git_ok({"config", "merge.handling.name", "handling-tool merge"}));
        QVERIFY(git_ok({"config", "merge.handling.driver",
                        QStringLiteral(HANDLING_TOOL) + " merge %O %A %B"}));
        QVERIFY(write_bytes(dir.filePath(".gitattributes"), "*.cfg merge=handling\n"));
        const QString file = dir.filePath("handling.cfg");
        QVERIFY(write_bytes(file, base_text()));
        QVERIFY(git_ok({"add", "."}));
        QVERIFY(git_ok({"commit", "-q", "-m", "stock"}));

        const auto branch = [&](const QString &name, const QStringList &replacements) {
            return git_ok({"checkout", "-q", "-b", name, "main"}) &&
                   write_bytes(file, edited(base_text(), replacements)) &&
                   git_ok({"commit", "-q", "-am", name});
        };
        QVERIFY(branch("heavier", {"BANSHEE 1400=>BANSHEE 1500"}));
        QVERIFY(branch("faster", {"36 5 R P=>37 5 R P"}));
        QVERIFY(branch("lighter", {"BANSHEE 1400=>BANSHEE 1300"}));

        // A clean merge: both changes in, merge committed.
        QVERIFY(git_ok({"checkout", "-q", "heavier"}));
        QVERIFY(git_ok({"merge", "-q", "--no-edit", "faster"}));
        verify_file(file, {"BANSHEE mass 1500", "BANSHEE engineAccel 37", "#3 ;"});

        // A conflicting merge: git stops, the file holds the current branch's value, and
        // the conflict is listed.
        const Result conflicting = run(git, {"merge", "--no-edit", "lighter"}, repo);
        QVERIFY(conflicting.status != 0);
        QVERIFY2(conflicting.out.contains("BANSHEE mass: base 1400, ours 1500, theirs 1300"),
                 conflicting.out.constData());
        verify_file(file, {"BANSHEE mass 1500", "BANSHEE engineAccel 37"});
        const Result unmerged = run(git, {"diff", "--name-only", "--diff-filter=U"}, repo);
        QCOMPARE(unmerged.out, QByteArray("handling.cfg\n"));
    }

    void batch_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the file
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("category, with a vehicle in two categories")
            << QStringList{"--category", "bikes", "mass*=1.1"}
            << QStringList{"QUAD mass: 400 -> 440", "SANCHEZ mass: 500 -> 550"};
        QTest::newRow("match in any letter case, anywhere in the name")
            << QStringList{"--match", "aN", "maxVelocity+=10"}
            << QStringList{"BANSHEE maxVelocity: 200 -> 210", "SANCHEZ maxVelocity: 190 -> 200"};
        QTest::newRow("category and match together")
            << QStringList{"--category", "offroad", "--match", "m", "abs=1"}
            << QStringList{"MESA abs: 0 -> 1"};
        QTest::newRow("all, in the editor's form, edits in order")
            << QStringList{"--all", "numGears*=1.5", "mass*=1.0001", "dragMult+=0.01"}
            << QStringList{"BANSHEE mass: 1400 -> 1400.14",  "BANSHEE dragMult: 2 -> 2.01",
                           "BANSHEE numGears: 5 -> 7",       "INFERNUS mass: 1400 -> 1400.14",
                           "INFERNUS dragMult: 1.5 -> 1.51", "INFERNUS numGears: 5 -> 7",
                           "QUAD mass: 400 -> 400.04",       "QUAD dragMult: 4 -> 4.01",
                           "QUAD numGears: 5 -> 7",          "SANCHEZ mass: 500 -> 500.05",
                           "SANCHEZ dragMult: 5 -> 5.01",    "SANCHEZ numGears: 5 -> 7",
                           "MESA mass: 1300 -> 1300.13",     "MESA dragMult: 2.5 -> 2.51",
                           "MESA numGears: 5 -> 7"};
        QTest::newRow("a value already held is no change")
            << QStringList{"--match", "SANCHEZ", "mass=500.00", "driveType=4"}
            << QStringList{"SANCHEZ driveType: R -> 4"};
    }

    void batch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg");
        QVERIFY(write_bytes(path, base_text()));

        const Result result = run_tool(QStringList{"set", path} + arguments);
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(lines_of(result.out), listed);
        QCOMPARE(read_bytes(dir.filePath("handling.cfg.bak")), base_text());
        // What is listed is what changed, and nothing else did (diff lists by name).
        const Result diff = run_tool({"diff", dir.filePath("handling.cfg.bak"), path});
        QStringList differences = lines_of(diff.out), sorted_listed = listed;
        differences.sort();
        sorted_listed.sort();
        QCOMPARE(differences, sorted_listed);
    }

    void batch_refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mention");
        QTest::newRow("not a number") << QStringList{"--all", "mass=heavy"} << "not a number";
        QTest::newRow("factor not a number") << QStringList{"--all", "mass*=x2"} << "x2";
        QTest::newRow("one result out of range")
            << QStringList{"--all", "mass*=8000"} << "BANSHEE mass";
        QTest::newRow("drive type that moves the line")
            << QStringList{"--all", "driveType=X"} << "drive type";
        QTest::newRow("arithmetic on a text field")
            << QStringList{"--all", "engineType+=1"} << "text field";
        QTest::newRow("unknown category")
            << QStringList{"--category", "trucks", "mass=1"} << "sports";
        QTest::newRow("no vehicle chosen")
            << QStringList{"--match", "ZZZ", "mass=1"} << "No vehicle";
        QTest::newRow("unknown field") << QStringList{"--all", "weight=1"} << "weight";
        QTest::newRow("a stored value that is no number")
            << QStringList{"--match", "MESA", "brakeBias*=2"} << "\"fast\" is not a number";
    }

    void batch_refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mention);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg");
        const QByteArray text = edited(base_text(), {"8.5 0.5 0 35 1.6=>8.5 fast 0 35 1.6"});
        QVERIFY(write_bytes(path, text));
        const Result result = run_tool(QStringList{"set", path} + arguments);
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(mention.toUtf8()), result.err.constData());
        QCOMPARE(read_bytes(path), text);
        QCOMPARE(entries(dir.path()), QStringList{"handling.cfg"});
    }

    void csv_export()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg");
        // A decimal comma and a short line, as real files have them.
        QVERIFY(write_bytes(
            path, edited(base_text(), {"0.75 0.85 0.5 5 200=>0.75 0,85 0.5 5 200",
                                       "0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 1 1 2=>0.35"})));
        const Result result = run_tool({"export", "csv", path, "-"});
        QVERIFY2(result.status == 0, result.err.constData());
        const QList<QByteArray> rows = result.out.split('\n');
        QCOMPARE(rows.size(), 7); // header, five vehicles, nothing after the last CR LF
        QCOMPARE(rows.back(), QByteArray());
        QCOMPARE(
            rows[0],
            QByteArray(
                "id,mass,turnMass,dragMult,percentSubmerged,tractionMult,tractionLoss,tractionBias,"
                "numGears,maxVelocity,engineAccel,engineInertia,driveType,engineType,brakeDecel,"
                "brakeBias,abs,steeringLock,suspForce,suspDamp,suspHighSpd,suspUpper,suspLower,"
                "suspBias,suspAntiDive,seatOffset,collisionMult,monetaryValue\r"));
        QCOMPARE(
            rows[1],
            QByteArray(
                "BANSHEE,1400,3000,2,70,0.75,\"0,85\",0.5,5,200,36,5,R,P,11.1,0.52,0,35,1.2,0.1,"
                "0,0.35,,,,,,\r"));
        QVERIFY(rows[3].startsWith("QUAD,400,300,4,"));
        QVERIFY(rows[5].startsWith("MESA,"));

        // Imported unedited, the table changes nothing.
        const QString csv = dir.filePath("table.csv");
        QVERIFY(write_bytes(csv, result.out));
        const QByteArray before = read_bytes(path);
        const Result imported =
            run_tool({"import", "csv", path, csv, "-o", dir.filePath("out.cfg")});
        QVERIFY2(imported.status == 0, imported.err.constData());
        QCOMPARE(imported.out, QByteArray());
        const Result diff = run_tool({"diff", path, dir.filePath("out.cfg")});
        QCOMPARE(diff.status, 0);
        QCOMPARE(read_bytes(path), before);
    }

    // A spreadsheet program rewrites the table its own way: quotes every cell, CR LF rows,
    // numbers in its own form. Only the cells the user edited may change.
    void csv_round_trip_through_python()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv"),
                      edited_csv = dir.filePath("edited.csv");
        QVERIFY(
            write_bytes(path, edited(base_text(), {"MESA 1300 1800 2.5=>MESA 1300.0 1800 2.50"})));
        QCOMPARE(run_tool({"export", "csv", path, csv}).status, 0);
        const QString script = QStringLiteral(
            "import csv, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8') as f: rows = "
            "list(csv.reader(f))\n"
            "head = rows[0]\n"
            "rows[1][head.index('mass')] = '1450'\n"
            "rows[3][head.index('maxVelocity')] = '125.5'\n"
            "rows[5][head.index('mass')] = '1300'\n" // the same number as 1300.0
            "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
            "    csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator='\\r\\n').writerows(rows)\n");
        const Result edit = run(python, {"-c", script, csv, edited_csv});
        QVERIFY2(edit.status == 0, edit.err.constData());
        QVERIFY(read_bytes(edited_csv).startsWith("\"id\",\"mass\","));

        const Result imported = run_tool({"import", "csv", path, edited_csv});
        QVERIFY2(imported.status == 0, imported.err.constData());
        const QStringList changes{"BANSHEE mass: 1400 -> 1450", "QUAD maxVelocity: 120 -> 125.5"};
        QCOMPARE(lines_of(imported.out), changes);
        QCOMPARE(lines_of(run_tool({"diff", dir.filePath("handling.cfg.bak"), path}).out), changes);
        verify_file(path, {"MESA mass 1300.0", "MESA dragMult 2.50"});
    }

    void csv_round_trip_through_libreoffice()
    {
        QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        QVERIFY(write_bytes(path, base_text()));
        QCOMPARE(run_tool({"export", "csv", path, csv}).status, 0);
        QByteArray table = read_bytes(csv);
        table.replace("BANSHEE,1400,", "BANSHEE,1450,");
        table.replace("QUAD,400,300,4,70,0.9,0.85,0.5,5,120,",
                      "QUAD,400,300,4,70,0.9,0.85,0.5,5,125.5,");
        QVERIFY(write_bytes(csv, table));
        // LibreOffice opens the table as a spreadsheet and saves it as CSV again (comma,
        // double quote, UTF-8).
        const QString saved = dir.filePath("saved");
        const Result converted =
            run(office, {"--headless", "-env:UserInstallation=file://" + dir.filePath("profile"),
                         "--infilter=CSV:44,34,76", "--convert-to",
                         "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", saved, csv});
        QVERIFY2(converted.status == 0, converted.err.constData());
        const Result imported = run_tool({"import", "csv", path, saved + "/table.csv"});
        QVERIFY2(imported.status == 0, imported.err.constData());
        QCOMPARE(lines_of(imported.out),
                 QStringList({"BANSHEE mass: 1400 -> 1450", "QUAD maxVelocity: 120 -> 125.5"}));
    }

    void csv_import_errors_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("mention");
        QTest::newRow("a vehicle the file lacks")
            << QByteArray("id,mass\r\nBANSHEE,1400\r\nHYDRA,5000\r\n")
            << "row 3, column 1 (id): the file has no vehicle HYDRA";
        QTest::newRow("unknown column") << QByteArray("id,mass,weight\r\nBANSHEE,1400,1\r\n")
                                        << "row 1, column 3 (weight): not a field name";
        QTest::newRow("refused value")
            << QByteArray("mass,id\n1450,QUAD\nheavy,\"BANSHEE\"\n")
            << "row 3, column 1 (mass): the value \"heavy\" is refused: it is not a number";
        QTest::newRow("quoted cell with a quote, a comma and a line break")
            << QByteArray("id,mass\r\nQUAD,\"4\"\"0,\r\n1\"\r\n")
            << "row 2, column 2 (mass): the value \"4\"0,\\x0d\\x0a1\" is refused";
        QTest::newRow("out of range")
            << QByteArray("id,mass\r\nquad,12000000\r\n")
            << "row 2, column 2 (mass): the value \"12000000\" is refused";
        QTest::newRow("drive type")
            << QByteArray("id,driveType\r\nQUAD,\"r\"\r\n") << "row 2, column 2 (driveType)";
        QTest::newRow("a value beyond the end of the line")
            << QByteArray("id,monetaryValue\r\nSTUBBY,1\r\n") << "row 2, column 2 (monetaryValue)";
        QTest::newRow("a vehicle in two rows")
            << QByteArray("id,mass\r\nQUAD,401\r\nQuad,402\r\n")
            << "row 3, column 1 (id): QUAD stands in row 2 already";
        QTest::newRow("cells missing")
            << QByteArray("id,mass,abs\r\nQUAD,401\r\n") << "row 2 has 2 cells, the header 3";
        QTest::newRow("no id column") << QByteArray("mass\r\n1\r\n") << "no id column";
        QTest::newRow("unclosed quote")
            << QByteArray("id,mass\r\nQUAD,\"401\r\n") << "line 2: a quoted cell is never closed";
    }

    void csv_import_errors()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, mention);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        const QByteArray text =
            base_text() + "\nSTUBBY 1 2 3 4 5 6 7 8 9 10 11 12 13 14 R P 17 18 19 20 21\n";
        QVERIFY(write_bytes(path, text));
        QVERIFY(write_bytes(csv, table));
        const Result result = run_tool({"import", "csv", path, csv});
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(mention.toUtf8()), result.err.constData());
        QVERIFY(result.err.contains("nothing was written"));
        QCOMPARE(read_bytes(path), text);
        QCOMPARE(entries(dir.path()), QStringList({"handling.cfg", "table.csv"}));
    }

    void csv_import_shared_token()
    {
        // Drive type at token 10: percentSubmerged is token 2 with turnMass, so a new
        // value in either column sets both.
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        QVERIFY(write_bytes(path, "TINY 1 2 3 4 5 6 7 8 9 F P 12 13 14 15 16 17 18 19 20 21\n"));
        QVERIFY(write_bytes(csv, "id,percentSubmerged\r\nTINY,7\r\n"));
        const Result result = run_tool({"import", "csv", path, csv});
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(lines_of(result.out),
                 QStringList({"TINY turnMass: 2 -> 7", "TINY percentSubmerged: 2 -> 7"}));
        verify_file(path, {"TINY turnMass 7", "TINY percentSubmerged 7"});
    }
};

QTEST_GUILESS_MAIN(TestModpack)
#include "test_modpack.moc"
