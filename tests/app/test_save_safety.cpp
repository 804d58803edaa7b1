// The editor's Save through the core's save sequence: a hard-linked handling file is
// written so that every link sees the edit, a text that would not read back is refused
// before any file is touched, and a write that fails after the backup says that the
// backup holds the file as it was.

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "support/files.h"
#include "support/lines.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const QByteArray OLD_FILE =
    "; cars\n" + support::full_vehicle(QStringLiteral("MESA")).join(QLatin1Char(' ')).toLatin1() +
    '\n';

using support::read_bytes;

void write_bytes(const QString &path, const QByteArray &bytes)
{
    support::write_file(path, bytes);
}

} // namespace

class TestSaveSafety : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor")).clear();
        prompts::set_scripted(true);
    }

    void save_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");    // the whole message box text starts so
        QTest::addColumn<QString>("mentions");   // and contains this
        QTest::addColumn<bool>("store_sees_it"); // the other link of the file has the edit
        QTest::newRow("hard-linked file") << "mass"
                                          << "Saved successfully."
                                          << "" << true;
        QTest::newRow("value that would not read back")
            << "driveType"
            << "Save failed:\n"
            << "MESA: driveType \"r\" would not read back" << false;
        QTest::newRow("write fails after the backup") << "long line"
                                                      << "Save failed:\n"
                                                      << "File too large; the backup" << false;
    }

    void save()
    {
        QFETCH(QString, edit);
        QFETCH(QString, message);
        QFETCH(QString, mentions);
        QFETCH(bool, store_sees_it);
#ifndef Q_OS_UNIX
        if (edit == u"long line")
            QSKIP("the full disk is a file-size limit (setrlimit), which only POSIX has");
#endif
        QTemporaryDir resources;
        QTemporaryDir work;
        resources::set_base_dir(resources.path());
        const QString target = work.filePath("handling.cfg");
        const QString store = work.filePath("store.cfg");
        const QString backup = work.filePath("handling.cfg.bak");
        write_bytes(target, OLD_FILE);
        write_bytes(backup, "; old backup\n");
        QVERIFY(support::hard_link(target, store));

        HandlingEditor w;
        prompts::script_answer(target);
        w.load_file();
        QVERIFY(w.data && w.current_filepath);
        VehicleRecord *mesa = w.data->cars.find("MESA");
        QVERIFY(mesa);
        if (edit == u"mass")
            mesa->set(field_keys::mass, "1777");
        else if (edit == u"driveType")
            mesa->set(field_keys::driveType, "r");
        else
            mesa->set_parts(mesa->parts() + QStringList(3000, "0"));
        const QString status = w.status_label->text();

#ifdef Q_OS_UNIX
        rlimit saved_limit{};
        ::getrlimit(RLIMIT_FSIZE, &saved_limit);
        const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (edit == u"long line") {
            rlimit low = saved_limit;
            low.rlim_cur = 4000;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
        }
#endif
        const bool saved = w.save_current_file();
#ifdef Q_OS_UNIX
        ::setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);
#endif

        const QList<prompts::Shown> shown = prompts::take_shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(message), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(mentions), qPrintable(shown[0].text));
        QCOMPARE(saved, store_sees_it);
        if (store_sees_it) {
            QVERIFY(read_bytes(store).contains("MESA\t1777\t"));
            QCOMPARE(read_bytes(store), read_bytes(target));
            QCOMPARE(read_bytes(backup), OLD_FILE);
            return;
        }
        QCOMPARE(w.status_label->text(), status);
        QCOMPARE(read_bytes(target), OLD_FILE);
        QCOMPARE(read_bytes(store), OLD_FILE);
        // Refused before the backup, or failed after a complete one.
        QCOMPARE(read_bytes(backup),
                 edit == u"driveType" ? QByteArray("; old backup\n") : OLD_FILE);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSaveSafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_save_safety.moc"
