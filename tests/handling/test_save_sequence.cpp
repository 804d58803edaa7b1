// The Save of a handling file as one sequence: the text must read back as the same
// vehicles before any file (the backup included) is touched, and the file is written in
// place only once its backup is complete.
#include "test_support.h"

#include "handling/save_sequence.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using support::read_bytes;
using support::vehicle_line;
using support::write_file;

class TestSaveSequence : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int counter_ = 0;

    QString fresh_folder()
    {
        const QString folder = dir_.filePath(QString::number(++counter_));
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Edits whose text would not give the same vehicle back: Save and the CFG export
    // refuse, name the vehicle and the value, and touch no file.
    void text_must_read_back_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named"); // what the message must name; empty: the save succeeds

        const QByteArray line = vehicle_line("Banshee", 36, 15);
        QTest::newRow("drive type outside F, R, 4")
            << line << "driveType"
            << "r"
            << "BANSHEE: driveType \"r\" would not read back (it is none of F, R and 4";
        QTest::newRow("engine type outside P, D, E") << line << "engineType"
                                                     << "X"
                                                     << "engineType \"X\"";
        QTest::newRow("a blank splits a value")
            << line << "mass"
            << "1 500"
            << "BANSHEE: mass \"1 500\" would not read back (a blank";
        QTest::newRow("a line break makes a new line") << line << "mass"
                                                       << "1\nV2"
                                                       << "mass";
        QTest::newRow("an empty value") << line << "brakeBias"
                                        << ""
                                        << "brakeBias \"\" would not read back (it is empty";
        // With the drive type at token 10, percentSubmerged is written over turnMass.
        QTest::newRow("two members of one token") << vehicle_line("Banshee", 30, 10) << "turnMass"
                                                  << "9"
                                                  << "BANSHEE: turnMass \"9\" would not read back";
        QTest::newRow("an ordinary edit") << line << "mass"
                                          << "1777.5"
                                          << "";
    }

    void text_must_read_back()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, named);
        const QString folder = fresh_folder();
        const QString target = write_file(folder + "/handling.cfg", "; head\n" + line + "\n");
        const QString backup = write_file(folder + "/handling.cfg.bak", "; old backup\n");
        HandlingDocument document = HandlingParser::parse_file(target);
        document.cars.find("BANSHEE")->set(key, value);

        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        const QString export_path = folder + "/export.cfg";
        const Outcome exported = HandlingParser::save_file(export_path, document);
        if (named.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.description()));
            QVERIFY2(exported, qPrintable(exported.error()));
            QCOMPARE(
                HandlingParser::parse_file(target).cars.find("BANSHEE")->value(key)->toString(),
                value);
            QCOMPARE(read_bytes(backup), "; head\n" + line + "\n");
            return;
        }
        QCOMPARE(saved.stage, save_sequence::SaveResult::Stage::Check);
        QVERIFY2(saved.description().contains(named), qPrintable(saved.description()));
        QVERIFY2(saved.description().contains("nothing was written"),
                 qPrintable(saved.description()));
        QCOMPARE(read_bytes(target), "; head\n" + line + "\n");
        QCOMPARE(read_bytes(backup), QByteArray("; old backup\n"));
        QVERIFY(!exported);
        QCOMPARE(exported.error(), saved.error);
        QVERIFY(!QFileInfo::exists(export_path));
    }

    // A record whose line reads back under another identifier is named.
    void identifier_must_read_back()
    {
        const QString target =
            write_file(fresh_folder() + "/handling.cfg", vehicle_line("MESA", 36, 15));
        HandlingDocument document = HandlingParser::parse_file(target);
        VehicleRecord *mesa = document.cars.find("MESA");
        QStringList parts = mesa->parts();
        parts[0] = "BANSHEE";
        mesa->set_parts(parts);
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        QVERIFY(!saved);
        QVERIFY2(saved.error.contains("MESA"), qPrintable(saved.error));
        QCOMPARE(read_bytes(target), vehicle_line("MESA", 36, 15));
    }

    // A hard-linked file is written in place, after its backup, so that every link sees
    // the new text; on a full disk, room is made before the first byte is overwritten,
    // so the file stays whole and the message says that the backup holds it.
    void hard_linked_file_in_place()
    {
#ifndef Q_OS_UNIX
        QSKIP("hard links are made with POSIX means here");
#else
        const QString folder = fresh_folder();
        const QString target = folder + "/handling.cfg";
        const QString store = folder + "/store.cfg";
        const QByteArray old =
            "; old\n" + vehicle_line("MESA", 36, 15) + "\n" + QByteArray(100, ';');
        write_file(target, old);
        QCOMPARE(
            ::link(QFile::encodeName(target).constData(), QFile::encodeName(store).constData()), 0);
        HandlingDocument document = HandlingParser::parse_file(target);

        // A line twice as long as the size limit allows.
        VehicleRecord *mesa = document.cars.find("MESA");
        const QStringList parts = mesa->parts();
        mesa->set_parts(parts + QStringList(2000, "0"));
        rlimit saved_limit{};
        ::getrlimit(RLIMIT_FSIZE, &saved_limit);
        rlimit low = saved_limit;
        low.rlim_cur = 2000;
        const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
        const save_sequence::SaveResult full = save_sequence::save_with_backup(target, document);
        ::setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);
        QCOMPARE(full.stage, save_sequence::SaveResult::Stage::Write);
        QVERIFY2(full.description().contains("File too large"), qPrintable(full.description()));
        QVERIFY2(full.description().contains("holds the file as it was"),
                 qPrintable(full.description()));
        QCOMPARE(read_bytes(store), old);
        QCOMPARE(read_bytes(full.backup), old);

        mesa->set_parts(parts);
        mesa->set(field_keys::mass, "1234");
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        QVERIFY2(saved, qPrintable(saved.description()));
        QCOMPARE(read_bytes(saved.backup), old);
        QCOMPARE(read_bytes(store), read_bytes(target));
        QCOMPARE(HandlingParser::parse_file(store)
                     .cars.find("MESA")
                     ->value(field_keys::mass)
                     ->toString(),
                 QStringLiteral("1234"));
#endif
    }
};

HANDLING_TEST_MAIN(TestSaveSequence)
#include "test_save_sequence.moc"
