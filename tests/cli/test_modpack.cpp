// The mod-pack commands of handling-tool, run as installed: batch edits of set and the CSV
// round trip (merge has a test program of its own).

#include "modpack_fixture.h"

#include "handling/handling_parser.h"
#include "support/files.h"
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

const char *const BANSHEE =
    "BANSHEE 1400 3000 2 0 0 -0.2 70 0.75 0.85 0.5 5 200 36 5 R P 11.1 0.52 0 35 1.2 0.1 "
    "0 0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 1 1 2";

} // namespace

// Qt Test runs a slot once for each row of the slot named after it with _data. Every test makes
// its own temporary folder, so no row sees files of another. The pattern is the same throughout:
// write handling.cfg, run the tool on it, then judge exit status, printed text and the bytes left
// on disk.
class TestModpack : public QObject {
    Q_OBJECT

private slots:
    // The listed column is compared in order, so it fixes the order of the output too: vehicle by
    // vehicle, and the fields of one vehicle together.
    void batch_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the file
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("file_edits"); // replacements in the base file first

        // Exact results: 400 * 1.1 = 440 and 500 * 1.1 = 550, printed with no trailing zeros.
        QTest::newRow("category, with a vehicle in two categories")
            << QStringList{"--category", "bikes", "mass*=1.1"}
            << QStringList{"QUAD mass: 400 -> 440", "SANCHEZ mass: 500 -> 550"} << QStringList();
        // Of the five vehicles only BANSHEE and SANCHEZ contain the letters AN, so the pattern
        // must match inside the name and regardless of case.
        QTest::newRow("match in any letter case, anywhere in the name")
            << QStringList{"--match", "aN", "maxVelocity+=10"}
            << QStringList{"BANSHEE maxVelocity: 200 -> 210", "SANCHEZ maxVelocity: 190 -> 200"}
            << QStringList();
        // A vehicle has to pass both filters to be edited.
        QTest::newRow("category and match together")
            << QStringList{"--category", "offroad", "--match", "m", "abs=1"}
            << QStringList{"MESA abs: 0 -> 1"} << QStringList();
        // The list follows the order of the fields in the line, not of the arguments: numGears is
        // given first and listed last. It is an integer field, so 5 * 1.5 = 7.5 becomes 7, cut
        // rather than rounded up, while mass keeps two decimals: 1400 * 1.0001 = 1400.14.
        QTest::newRow("all, in the editor's form, edits in order")
            << QStringList{"--all", "numGears*=1.5", "mass*=1.0001", "dragMult+=0.01"}
            << QStringList{"BANSHEE mass: 1400 -> 1400.14",  "BANSHEE dragMult: 2 -> 2.01",
                           "BANSHEE numGears: 5 -> 7",       "INFERNUS mass: 1400 -> 1400.14",
                           "INFERNUS dragMult: 1.5 -> 1.51", "INFERNUS numGears: 5 -> 7",
                           "QUAD mass: 400 -> 400.04",       "QUAD dragMult: 4 -> 4.01",
                           "QUAD numGears: 5 -> 7",          "SANCHEZ mass: 500 -> 500.05",
                           "SANCHEZ dragMult: 5 -> 5.01",    "SANCHEZ numGears: 5 -> 7",
                           "MESA mass: 1300 -> 1300.13",     "MESA dragMult: 2.5 -> 2.51",
                           "MESA numGears: 5 -> 7"}
            << QStringList();
        // Values are compared as numbers, so 500.00 equals the stored 500 and is not listed, while
        // the other edit of the same command still goes through.
        QTest::newRow("a value already held is no change")
            << QStringList{"--match", "SANCHEZ", "mass=500.00", "driveType=4"}
            << QStringList{"SANCHEZ driveType: R -> 4"} << QStringList();
        QTest::newRow("category key in another letter case")
            << QStringList{"--category", "Bikes", "abs=1"}
            << QStringList{"QUAD abs: 0 -> 1", "SANCHEZ abs: 0 -> 1"} << QStringList();
        // Exact decimal arithmetic: in doubles, 147500 * 1.13 lies a hair below 166675.
        QTest::newRow("a product that is a whole number")
            << QStringList{"--match", "BANSHEE", "monetaryValue*=1.13"}
            << QStringList{"BANSHEE monetaryValue: 147500 -> 166675"}
            << QStringList{"42000 2209=>147500 2209"};
        // 0.67 * 1.5 is exactly 1.005, halfway between two values of two decimals, and the
        // expected 1.01 shows that such a half goes up.
        QTest::newRow("an exact half of a product")
            << QStringList{"--match", "BANSHEE", "dragMult*=1.5"}
            << QStringList{"BANSHEE dragMult: 0.67 -> 1.01"}
            << QStringList{"BANSHEE 1400 3000 2=>BANSHEE 1400 3000 0.67"};
        // The old value is listed as the file spells it, with its comma, but a computed value is
        // written with a point: 0,85 * 2 gives 1.7 and 0,5 + 0,25 gives 0.75.
        QTest::newRow("a decimal comma in the file, in the factor and the delta")
            << QStringList{"--match", "BANSHEE", "tractionLoss*=2", "tractionBias+=0,25"}
            << QStringList{"BANSHEE tractionLoss: 0,85 -> 1.7", "BANSHEE tractionBias: 0,5 -> 0.75"}
            << QStringList{"0.75 0.85 0.5 5 200=>0.75 0,85 0,5 5 200"};
        // The pattern is only BAN because the escape character now splits the name, so BANSHEE
        // would no longer match it. In the expected list the backslash is doubled: the output must
        // hold the four visible characters \x1b, not the control byte, which a terminal would act
        // on.
        QTest::newRow("an identifier with a terminal sequence, listed escaped")
            << QStringList{"--match", "BAN", "mass=1450"}
            << QStringList{"BAN\\x1b[2JSHEE mass: 1400 -> 1450"}
            << QStringList{"BANSHEE 1400=>BAN\x1b[2JSHEE 1400"};
    }

    // Checks a successful batch twice over: by what set prints, and by a separate diff between the
    // backup and the edited file. An edit that was made but not listed, or listed but not made,
    // fails the second check.
    void batch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, file_edits);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg");
        const QByteArray text = edited(base_text(), file_edits);
        QVERIFY(write_bytes(path, text));

        const Result result = run_tool(QStringList{"set", path} + arguments);
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(lines_of(result.out), listed);
        // The backup must hold the file byte for byte as it was before the edit. The diff below
        // relies on that too.
        QCOMPARE(read_bytes(dir.filePath("handling.cfg.bak")), text);
        // What is listed is what changed, and nothing else did (diff lists by name).
        const Result diff = run_tool({"diff", dir.filePath("handling.cfg.bak"), path});
        // Sorting is done on a copy, after the unsorted comparison above. The batch lists in file
        // order and diff by name, so the two can only be compared as sorted lists.
        QStringList differences = lines_of(diff.out), sorted_listed = listed;
        differences.sort();
        sorted_listed.sort();
        QCOMPARE(differences, sorted_listed);
    }

    // The mention column is a piece of the error text that shows the refusal came for the intended
    // reason, since exit status 2 alone is common to all of these rows.
    void batch_refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mention");
        QTest::newRow("not a number") << QStringList{"--all", "mass=heavy"} << "not a number";
        QTest::newRow("factor not a number") << QStringList{"--all", "mass*=x2"} << "x2";
        // 1400 * 8000 = 11200000 is more than mass takes. One such result refuses the whole batch,
        // and the error names the vehicle and field it came from.
        QTest::newRow("one result out of range")
            << QStringList{"--all", "mass*=8000"} << "BANSHEE mass";
        // The place of the drive type in a line decides which token each field stands on, so a
        // letter that is no drive type would change the meaning of the other tokens.
        QTest::newRow("drive type that moves the line")
            << QStringList{"--all", "driveType=X"} << "drive type";
        QTest::newRow("arithmetic on a text field")
            << QStringList{"--all", "engineType+=1"} << "text field";
        // The text looked for is sports, not the key that was typed, so the error has to name a
        // category other than the refused one.
        QTest::newRow("unknown category")
            << QStringList{"--category", "trucks", "mass=1"} << "sports";
        // A filter that selects nothing is an error with status 2, not a batch that succeeds
        // without changes.
        QTest::newRow("no vehicle chosen")
            << QStringList{"--match", "ZZZ", "mass=1"} << "No vehicle";
        QTest::newRow("unknown field") << QStringList{"--all", "weight=1"} << "weight";
        // Multiplying needs the stored value as a number, and the test body has put the word fast
        // in that place. The other rows run on the same file and must still fail for their own
        // reasons.
        QTest::newRow("a stored value that is no number")
            << QStringList{"--match", "MESA", "brakeBias*=2"} << "\"fast\" is not a number";
    }

    void batch_refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mention);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg");
        // Replaces a brakeBias of 0.5 with a word that is no number, which the last data row
        // needs.
        const QByteArray text = edited(base_text(), {"8.5 0.5 0 35 1.6=>8.5 fast 0 35 1.6"});
        QVERIFY(write_bytes(path, text));
        const Result result = run_tool(QStringList{"set", path} + arguments);
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(mention.toUtf8()), result.err.constData());
        QCOMPARE(read_bytes(path), text);
        // The folder holds nothing but the original file: a refused batch leaves no backup and no
        // half-written file behind.
        QCOMPARE(entries(dir.path()), QStringList{"handling.cfg"});
    }

    // What single set, batch set and import refuse, they refuse alike, for the same
    // reason; and the file keeps its bytes.
    void one_rule_for_every_edit_data()
    {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("mention");
        QTest::newRow("fraction in an integer field") << "numGears=5.5"
                                                      << "whole numbers";
        QTest::newRow("beyond the range") << "mass=99999999999"
                                          << "range";
        // Only a value given outright is refused for its third decimal. A computed one is rounded
        // instead, as 0.67 * 1.5 = 1.005 becomes 1.01 in the batch test.
        QTest::newRow("more than two decimals") << "mass=1400.555"
                                                << "two decimals";
        QTest::newRow("not a number") << "mass=heavy"
                                      << "not a number";
        QTest::newRow("drive type") << "driveType=X"
                                    << "the drive type is";
        QTest::newRow("engine type") << "engineType=F"
                                     << "the engine type is";
    }

    // Feeds one assignment through the three ways of editing, cuts the reason out of each error
    // message and requires the three reasons to be equal word for word. The text around the reason
    // may differ, since a table error also names a row and column.
    void one_rule_for_every_edit()
    {
        QFETCH(QString, assignment);
        QFETCH(QString, mention);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        QVERIFY(write_bytes(path, base_text()));
        const QStringList pair = assignment.split(QLatin1Char('='));
        // Turns the assignment into a table with one data row: numGears=5.5 becomes the header
        // id;numGears and the row BANSHEE;5.5. The field and the value are thus the same in all
        // three runs.
        QVERIFY(write_bytes(csv, ("id;" + pair[0] + "\r\nBANSHEE;" + pair[1] + "\r\n").toUtf8()));
        QStringList reasons;
        for (const QStringList &arguments : {QStringList{"set", path, "BANSHEE", assignment},
                                             QStringList{"set", path, "--all", assignment},
                                             QStringList{"import", "csv", path, csv}}) {
            const Result result = run_tool(arguments);
            QCOMPARE(result.status, 2);
            const QString err = QString::fromUtf8(result.err);
            const qsizetype at = err.indexOf(QStringLiteral("is refused: "));
            QVERIFY2(at >= 0 && err.contains(mention), qPrintable(err));
            // 12 is the length of the marker searched for above, its final space included. Change
            // both together.
            QString reason = err.mid(at + 12).trimmed();
            // The reason ends at the first full stop or semicolon that is followed by a space or
            // the end of the text, so a decimal point inside a number does not cut it short. If
            // none is found, indexOf gives -1 and left then keeps the whole string.
            reason = reason.left(reason.indexOf(QRegularExpression(QStringLiteral("[.;]( |$)"))));
            reasons.append(reason);
        }
        // The single set is the measure; the batch and the import are each compared with it.
        QCOMPARE(reasons.at(1), reasons.at(0));
        QCOMPARE(reasons.at(2), reasons.at(0));
        QCOMPARE(read_bytes(path), base_text());
        QCOMPARE(entries(dir.path()), QStringList({"handling.cfg", "table.csv"}));
    }

    // One batch over lines of two layouts: a field stands on another token, beside other
    // fields, in each, and the edits meet each line as its own layout places them.
    void batch_over_two_layouts_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("printed"); // the list, or what the error names

        // percentSubmerged stands eight tokens before the drive type. In NORM that is 11 - 8 = 3,
        // the token of dragMult, so 2 + 5 = 7 is listed for both. In TWIN it is 10 - 8 = 2, the
        // token of turnMass, so 65 + 5 = 70 is.
        QTest::newRow("a field beside another in each layout")
            << QStringList{"percentSubmerged+=5", "mass=1500"} << 0
            << QStringList{"NORM mass: 1400 -> 1500",       "NORM dragMult: 2 -> 7",
                           "NORM percentSubmerged: 2 -> 7", "TWIN mass: 1400 -> 1500",
                           "TWIN turnMass: 65 -> 70",       "TWIN percentSubmerged: 65 -> 70"};
        // The second edit works on the result of the first: 66 * 2 = 132, not 65 * 2 = 130. One
        // line is printed per field, from the stored value to the final one.
        QTest::newRow("one field edited twice")
            << QStringList{"turnMass=66", "turnMass*=2"} << 0
            << QStringList{"NORM turnMass: 65 -> 132", "TWIN turnMass: 65 -> 132",
                           "TWIN percentSubmerged: 65 -> 132"};
        // In NORM the two fields stand on tokens 2 and 3 and could both be edited. In TWIN they
        // share token 2, where 65 + 1 and 80 contradict each other, and that one line refuses the
        // batch for NORM as well.
        QTest::newRow("two fields that share a token in one layout only")
            << QStringList{"turnMass+=1", "percentSubmerged=80"} << 2
            << QStringList{"turnMass and percentSubmerged name the same token of the line of "
                           "TWIN, so they cannot take different edits; nothing was written."};
    }

    void batch_over_two_layouts()
    {
        QFETCH(QStringList, edits);
        QFETCH(int, status);
        QFETCH(QStringList, printed);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg");
        // The drive type at token 11 (NORM) and at token 10 (TWIN).
        const QByteArray text = "NORM 1400 65 2 0 0 -0.2 70 0.75 0.85 5 R P 11.1 0.52 0 35 1.2 "
                                "0.1 0 0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 1 1 2\n"
                                "TWIN 1400 65 2 0 0 -0.2 70 0.75 0.85 R P 11.1 0.52 0 35 1.2 "
                                "0.1 0 0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 1 1 2\n";
        QVERIFY(write_bytes(path, text));
        const Result result = run_tool(QStringList{"set", path, "--all"} + edits);
        QCOMPARE(result.status, status);
        // For a refused row, printed holds a single entry, the sentence the error must contain,
        // and the file must still have its old bytes.
        if (status != 0) {
            QVERIFY2(result.err.contains(printed.constFirst().toUtf8()), result.err.constData());
            QCOMPARE(read_bytes(path), text);
            return;
        }
        QCOMPARE(lines_of(result.out), printed);
        // What is listed is what changed, and nothing else did.
        const Result diff = run_tool({"diff", dir.filePath("handling.cfg.bak"), path});
        QStringList differences = lines_of(diff.out);
        differences.sort();
        // Sorted only now, because the comparison with the output of set above checks the order as
        // well.
        printed.sort();
        QCOMPARE(differences, printed);
    }

    // With the drive type at token 10, turnMass and percentSubmerged are one token: a value
    // for one is written for both, so it must be one that both fields take.
    void shared_token_takes_both_rules()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        const QByteArray text = "TWIN 1400 65 2 0 0 -0.2 70 0.75 0.85 R P 11.1 0.52 0 35 1.2 "
                                "0.1 0 0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 1 1 2\n";
        QVERIFY(write_bytes(path, text));
        QVERIFY(write_bytes(csv, "id;turnMass\r\nTWIN;65,5\r\n"));
        // The batch run computes 65 * 1.01 = 65.65. As turnMass takes decimals the result is not
        // cut to a whole number, so it is refused like the 65.5 of the other two runs.
        for (const QStringList &arguments : {QStringList{"set", path, "TWIN", "turnMass=65.5"},
                                             QStringList{"set", path, "--all", "turnMass*=1.01"},
                                             QStringList{"import", "csv", path, csv}}) {
            const Result result = run_tool(arguments);
            QCOMPARE(result.status, 2);
            QVERIFY2(result.err.contains("is refused: it stands on the token of percentSubmerged "
                                         "too, and percentSubmerged is an integer field"),
                     result.err.constData());
            QCOMPARE(read_bytes(path), text);
        }
        // 66 satisfies both fields, and the file must then show it under either name.
        const Result whole = run_tool({"set", path, "TWIN", "turnMass=66"});
        QVERIFY2(whole.status == 0, whole.err.constData());
        verify_file(path, {"TWIN turnMass 66", "TWIN percentSubmerged 66"});
    }

    // An edit that leaves every number as it was lists nothing and leaves the file alone:
    // no rewrite, no backup.
    void edits_that_change_nothing_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %f is the file, %t the table
        QTest::addColumn<QByteArray>("table");
        // Rows that import nothing still get a table file, an empty one, so the same folder
        // listing holds for every row.
        const QByteArray none;
        QTest::newRow("times 1") << QStringList{"set", "%f", "--all", "mass*=1"} << none;
        // 1250 * 1.000001 = 1250.00125, which at two decimals is 1250 again. The comparison is
        // made after rounding, so no vehicle counts as changed.
        QTest::newRow("a change below the second decimal")
            << QStringList{"set", "%f", "--all", "mass*=1.000001"} << none;
        QTest::newRow("the same number assigned")
            << QStringList{"set", "%f", "BANSHEE", "mass=1250"} << none;
        QTest::newRow("batch, the same number with a comma")
            << QStringList{"set", "%f", "--match", "BANSHEE", "mass=1250,00"} << none;
        QTest::newRow("import, the same number with a comma")
            << QStringList{"import", "csv", "%f", "%t"}
            << QByteArray("ID;MASS\r\nbanshee;1250,00\r\n");
    }

    void edits_that_change_nothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, table);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        // Stores the number with a needless zero. If the tool rewrote equal values in its own
        // form, 1250.0 would become 1250 and the byte comparison below would fail.
        const QByteArray text = edited(base_text(), {"BANSHEE 1400=>BANSHEE 1250.0"});
        QVERIFY(write_bytes(path, text));
        QVERIFY(write_bytes(csv, table));
        // The data rows are built before the temporary folder exists, so they carry placeholders
        // that are filled in here.
        arguments.replaceInStrings(QStringLiteral("%f"), path);
        arguments.replaceInStrings(QStringLiteral("%t"), csv);
        const Result result = run_tool(arguments);
        QVERIFY2(result.status == 0, result.err.constData());
        // Nothing listed, the same bytes and no handling.cfg.bak: a backup made here would take
        // the place of a useful one.
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(read_bytes(path), text);
        QCOMPARE(entries(dir.path()), QStringList({"handling.cfg", "table.csv"}));
    }

    // Tables as spreadsheets write them in other settings, and as people edit them.
    void csv_import_forms_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("listed");
        // The dragMult cell repeats the stored 2, so it is missing from the expected list. A
        // quoted cell may hold a decimal comma as well as a bare one.
        QTest::newRow("semicolons and decimal commas, as a German spreadsheet writes")
            << QByteArray("id;mass;tractionLoss;dragMult\r\nBANSHEE;1450,5;\"0,9\";2\r\n")
            << QStringList{"BANSHEE mass: 1400 -> 1450.5", "BANSHEE tractionLoss: 0.85 -> 0.9"};
        // Both the header names and the identifier quad are matched without regard to case. 120 is
        // the stored speed, so only mass is listed.
        QTest::newRow("header names in any letter case")
            << QByteArray("ID,MASS,maxvelocity\nquad,410,120\n")
            << QStringList{"QUAD mass: 400 -> 410"};
        // Blanks are dropped outside the quotes and inside them too: the cell holding 210 between
        // two spaces counts as the number 210.
        QTest::newRow("blanks around cells")
            << QByteArray("id , mass,\tmaxVelocity\r\n BANSHEE ,1450 , \" 210 \" \r\n")
            << QStringList{"BANSHEE mass: 1400 -> 1450", "BANSHEE maxVelocity: 200 -> 210"};
        QTest::newRow("a comma in a semicolon table is a decimal comma")
            << QByteArray("id;abs;steeringLock\r\nQUAD;1;35,5\r\n")
            << QStringList{"QUAD abs: 0 -> 1", "QUAD steeringLock: 35 -> 35.5"};
    }

    void csv_import_forms()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        QVERIFY(write_bytes(path, base_text()));
        QVERIFY(write_bytes(csv, table));
        const Result result = run_tool({"import", "csv", path, csv});
        QVERIFY2(result.status == 0, result.err.constData());
        QCOMPARE(lines_of(result.out), listed);
        // Needs no sorting, because each table here changes one vehicle only.
        QCOMPARE(lines_of(run_tool({"diff", dir.filePath("handling.cfg.bak"), path}).out), listed);
    }

    // Identifiers a spreadsheet would run as formulas are written as texts, and come
    // back as they were.
    void csv_formula_guard()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        const QByteArray rest = " 1400 3000 2 0 0 -0.2 70 0.75 0.85 0.5 5 200 36 5 R P 11.1 0.52 0 "
                                "35 1.2 0.1 0 0.35 -0.15 0.5 0 0.3 0.52 42000\n";
        QByteArray text;
        // The first four names begin with a sign that starts a formula. The last three test the
        // limits of the guard: a quote before such a sign, a quote before a plain letter, and an
        // equals sign that is not at the start.
        const QList<QByteArray> names = {"=1+1", "@SUM(A1)", "-X", "+X", "'=Q", "'A", "A=B"};
        for (const QByteArray &name : names)
            text += name + rest;
        QVERIFY(write_bytes(path, text));
        QCOMPARE(run_tool({"export", "csv", path, csv}).status, 0);
        const QList<QByteArray> rows = read_bytes(csv).split('\n');
        // An apostrophe is put before a formula sign, and also before a name that already has an
        // apostrophe and then such a sign. Otherwise '=Q would lose its own apostrophe on import
        // and come back as =Q. 'A and A=B need none and stay as they are.
        const QList<QByteArray> starts = {"'=1+1,1400,", "'@SUM(A1),", "'-X,", "'+X,",
                                          "''=Q,",       "'A,",        "A=B,"};
        // Row 0 is the header, so the name at index i stands in row i + 1.
        for (qsizetype i = 0; i < starts.size(); ++i)
            QVERIFY2(rows.value(i + 1).startsWith(starts[i]), rows.value(i + 1).constData());
        QVERIFY(rows[1].contains(",-0.15,")); // a number is no formula

        QByteArray table = read_bytes(csv);
        // Edits the guarded rows as a user would, leaving the added apostrophe in place.
        table.replace("'=1+1,1400,", "'=1+1,1450,");
        table.replace("''=Q,1400,", "''=Q,1460,");
        QVERIFY(write_bytes(csv, table));
        const Result imported = run_tool({"import", "csv", path, csv});
        QVERIFY2(imported.status == 0, imported.err.constData());
        // The list shows the names as the file has them, with exactly one apostrophe taken off.
        // The five unedited rows must find their vehicles as well, since an unknown identifier
        // would refuse the whole table.
        QCOMPARE(lines_of(imported.out),
                 QStringList({"=1+1 mass: 1400 -> 1450", "'=Q mass: 1400 -> 1460"}));
    }

    // Fixes the exact form of the exported table, then imports it unedited to show that neither a
    // quoted decimal comma nor an empty cell counts as an edit.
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
        // Splitting at the line feed leaves an empty last piece after the final line break and
        // keeps the carriage return at the end of each row, hence the \r in the expected texts.
        QCOMPARE(rows.size(), 7); // header, five vehicles, nothing after the last CR LF
        QCOMPARE(rows.back(), QByteArray());
        QCOMPARE(
            rows[0],
            QByteArray(
                "id,mass,turnMass,dragMult,percentSubmerged,tractionMult,tractionLoss,tractionBias,"
                "numGears,maxVelocity,engineAccel,engineInertia,driveType,engineType,brakeDecel,"
                "brakeBias,abs,steeringLock,suspForce,suspDamp,suspHighSpd,suspUpper,suspLower,"
                "suspBias,suspAntiDive,seatOffset,collisionMult,monetaryValue\r"));
        // The shortened line ends at suspUpper, so the six columns after it are empty cells and
        // the row keeps the width of the header. The value 0,85 is quoted because the comma
        // separates the cells. The three tokens between dragMult and percentSubmerged have no
        // column.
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
        // Written to another file, so that the source can be checked for unchanged bytes
        // afterwards.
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
        // Gives MESA two numbers with needless zeros, to see whether their spelling survives a
        // table in which a program has rewritten the cells.
        QVERIFY(
            write_bytes(path, edited(base_text(), {"MESA 1300 1800 2.5=>MESA 1300.0 1800 2.50"})));
        QCOMPARE(run_tool({"export", "csv", path, csv}).status, 0);
        // Row 0 is the header, so rows 1, 3 and 5 are BANSHEE, QUAD and MESA. The doubled
        // backslashes leave \r\n as an escape for Python to read, instead of a real line break
        // inside its string.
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
        // Makes sure that the script did quote every cell; without this the import might be tested
        // on a plain table.
        QVERIFY(read_bytes(edited_csv).startsWith("\"id\",\"mass\","));

        const Result imported = run_tool({"import", "csv", path, edited_csv});
        QVERIFY2(imported.status == 0, imported.err.constData());
        const QStringList changes{"BANSHEE mass: 1400 -> 1450", "QUAD maxVelocity: 120 -> 125.5"};
        QCOMPARE(lines_of(imported.out), changes);
        QCOMPARE(lines_of(run_tool({"diff", dir.filePath("handling.cfg.bak"), path}).out), changes);
        // The 1300 written for MESA equals the stored 1300.0, so the file must keep its own
        // spelling.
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
        // The pattern runs from the identifier to the speed, so that the 120 of this row is
        // replaced and no other number.
        table.replace("QUAD,400,300,4,70,0.9,0.85,0.5,5,120,",
                      "QUAD,400,300,4,70,0.9,0.85,0.5,5,125.5,");
        QVERIFY(write_bytes(csv, table));
        // LibreOffice opens the table as a spreadsheet and saves it as CSV again (comma,
        // double quote, UTF-8).
        const QString saved = dir.filePath("saved");
        // The profile folder of its own keeps the run apart from the settings of the user and from
        // an office program that is already open.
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

    // Positions count from 1 and the header is row 1, so the first vehicle is in row 2. Errors
    // about a cell give row, column and column name.
    void csv_import_errors_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("mention");
        QTest::newRow("a vehicle the file lacks")
            << QByteArray("id,mass\r\nBANSHEE,1400\r\nHYDRA,5000\r\n")
            << "row 3, column 1 (id): the file has no vehicle HYDRA";
        QTest::newRow("unknown column") << QByteArray("id,mass,weight\r\nBANSHEE,1400,1\r\n")
                                        << "row 1, column 3 (weight): not a field name";
        // The id column need not come first. The valid row for QUAD above the bad one must not be
        // applied either, as a table is imported whole or not at all.
        QTest::newRow("refused value")
            << QByteArray("mass,id\n1450,QUAD\nheavy,\"BANSHEE\"\n")
            << "row 3, column 1 (mass): the value \"heavy\" is refused: it is not a number";
        // The doubled quote stands for one quote, and the line break belongs to the cell, so the
        // value is 4"0, then CR LF, then 1. The message prints the two control characters as
        // \x0d\x0a.
        QTest::newRow("quoted cell with a quote, a comma and a line break")
            << QByteArray("id,mass\r\nQUAD,\"4\"\"0,\r\n1\"\r\n")
            << "row 2, column 2 (mass): the value \"4\"0,\\x0d\\x0a1\" is refused";
        QTest::newRow("out of range")
            << QByteArray("id,mass\r\nquad,12000000\r\n")
            << "row 2, column 2 (mass): the value \"12000000\" is refused";
        // Case is ignored in identifiers and headers but not in values: a small r is no drive
        // type.
        QTest::newRow("drive type")
            << QByteArray("id,driveType\r\nQUAD,\"r\"\r\n") << "row 2, column 2 (driveType)";
        // The line of STUBBY ends before monetaryValue. A value there is refused instead of
        // lengthening the line, whereas an empty cell is accepted, as the export test shows.
        QTest::newRow("a value beyond the end of the line")
            << QByteArray("id,monetaryValue\r\nSTUBBY,1\r\n") << "row 2, column 2 (monetaryValue)";
        // Quad and QUAD are one vehicle, so the second row is refused even though the spelling
        // differs.
        QTest::newRow("a vehicle in two rows")
            << QByteArray("id,mass\r\nQUAD,401\r\nQuad,402\r\n")
            << "row 3, column 1 (id): QUAD stands in row 2 already";
        // A short row is an error; the missing cells are not taken as empty.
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

    // A table of more than a million characters is read in parts: edits in every part,
    // quoted cells (a decimal comma) among them, come in as from a small table, and a
    // fault is named at its own row or line, also a quoted cell across the middle.
    void csv_import_large_table_data()
    {
        QTest::addColumn<QString>("change"); // how the exported table is changed
        // In the error (%1: the row or line of the change), or empty: imported.
        QTest::addColumn<QString>("mention");
        QTest::newRow("edits in every part") << ""
                                             << "";
        // The quotes join the last cell of one row and the first of the next into one cell, so the
        // two rows of 28 cells make one of 28 + 28 - 1 = 55.
        QTest::newRow("a quoted cell across the middle") << "across"
                                                         << "row %1 has 55 cells, the header 28";
        QTest::newRow("a fault in the last part") << "fault"
                                                  << "line %1: text follows a quoted cell";
    }

    void csv_import_large_table()
    {
        QFETCH(QString, change);
        QFETCH(QString, mention);
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        QByteArray text;
        constexpr int vehicles = 12000;
        for (int k = 0; k < vehicles; ++k)
            text += "CAR" + QByteArray::number(k) +
                    " 1400 3000 2 0 0 -0.2 70 0,75 0.85 0.5 5 "
                    "200 30 36 R P 8.5 0.5 0 35 1.6 0.1 0 0.35 -0.15 0.5 0 0.3 0.52 42000 2209 0 "
                    "1 1 2\n";
        QVERIFY(write_bytes(path, text));
        const Result exported = run_tool({"export", "csv", path, csv});
        QVERIFY2(exported.status == 0, exported.err.constData());
        QByteArray table = read_bytes(csv);
        // The test only means something if the table exceeds 1048576 bytes and has quoted cells,
        // so both are checked before it is changed.
        QVERIFY(table.size() > (qsizetype(1) << 20));
        QVERIFY(table.contains("\"0,75\""));
        QStringList expected;
        // A quarter of 12000 rows is 3000, so the pairs 2999 and 3000, 5999 and 6000, 8999 and
        // 9000 lie close to where quarters of the table meet.
        if (change.isEmpty()) {
            // Rows near each quarter of the table and the last one.
            for (const int k : {0, 2999, 3000, 5999, 6000, 8999, 9000, vehicles - 1}) {
                // The line break before the name and the comma after the number make the match
                // exact: CAR0 cannot be found inside another row.
                const QByteArray row = "\r\nCAR" + QByteArray::number(k) + ",1400,";
                const qsizetype at = table.indexOf(row);
                QVERIFY(at >= 0);
                table.replace(at, row.size(), "\r\nCAR" + QByteArray::number(k) + ",1500,");
                expected.append(QStringLiteral("CAR%1 mass: 1400 -> 1500").arg(k));
            }
            // Takes the first quoted cell past the middle. The 6 is the length of "0,75" with its
            // quotes.
            const qsizetype quoted = table.indexOf("\"0,75\"", table.size() / 2);
            table.replace(quoted, 6, "\"0,8\"");
            // Goes back to the start of the row that holds the cell. The + 2 skips CR LF, and the
            // text up to the first comma is the name for the expected line.
            const qsizetype row = table.lastIndexOf("\r\nCAR", quoted) + 2;
            expected.append(QString::fromLatin1(table.mid(row, table.indexOf(',', row) - row)) +
                            " tractionMult: 0,75 -> 0.8");
        } else if (change == u"across") {
            // The quotes take in the line break that ends the row at the middle.
            const qsizetype middle = table.indexOf('\n', table.size() / 2);
            // The first quote goes before the last cell of the row. It moves everything behind it
            // by one, so the line feed is now at middle + 1, and the search from there finds the
            // comma after the next identifier, where the quote is closed.
            table.insert(table.lastIndexOf(',', middle) + 1, '"');
            table.insert(table.indexOf(',', middle + 1), '"');
            // Counting the line feeds before the change and adding 1 gives the row, with the
            // header as row 1.
            mention = mention.arg(table.left(middle).count('\n') + 1);
        } else {
            const qsizetype last = table.lastIndexOf("\"0,75\"");
            // Puts a letter straight after the closing quote of the last quoted cell. The
            // insertion lies behind last, so the line count below is not affected.
            table.insert(last + 6, 'x');
            mention = mention.arg(table.left(last).count('\n') + 1);
        }
        QVERIFY(write_bytes(csv, table));
        const Result result = run_tool({"import", "csv", path, csv});
        if (!mention.isEmpty()) {
            QCOMPARE(result.status, 2);
            QVERIFY2(result.err.contains(mention.toUtf8()), result.err.constData());
            QCOMPARE(read_bytes(path), text);
            return;
        }
        QVERIFY2(result.status == 0, result.err.constData());
        QStringList listed = lines_of(result.out);
        // The tractionMult line was appended to the expected list last, whatever its vehicle, so
        // both lists are sorted before they are compared.
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }

    void csv_import_shared_token()
    {
        // Drive type at token 10: percentSubmerged is token 2 with turnMass, so a new
        // value in either column sets both.
        QTemporaryDir dir;
        const QString path = dir.filePath("handling.cfg"), csv = dir.filePath("table.csv");
        // The drive type F is token 10, so percentSubmerged falls on 10 - 8 = 2, where turnMass
        // stands.
        QVERIFY(write_bytes(path, "TINY 1 2 3 4 5 6 7 8 9 F P 12 13 14 15 16 17 18 19 20 21\n"));
        QVERIFY(write_bytes(csv, "id,percentSubmerged\r\nTINY,7\r\n"));
        const Result result = run_tool({"import", "csv", path, csv});
        QVERIFY2(result.status == 0, result.err.constData());
        // The table has only a percentSubmerged column, yet both fields are listed, because both
        // now read 7.
        QCOMPARE(lines_of(result.out),
                 QStringList({"TINY turnMass: 2 -> 7", "TINY percentSubmerged: 2 -> 7"}));
        verify_file(path, {"TINY turnMass 7", "TINY percentSubmerged 7"});
    }
};

// Runs the tests with a core application and no GUI, so no display is needed. The moc file has to
// be included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestModpack)
#include "test_modpack.moc"
