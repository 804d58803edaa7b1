// What differs between systems, as a user sees it: where the settings are stored (the
// registry on Windows), the shell identity of the process, and Save on file names that
// are not plain ASCII or are longer than Windows' old limit of 260 characters.

#include "app/handling_editor.h"
#include "app/platform.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "handling/file_backup.h"
#include "handling/handling_parser.h"
#include "handling/save_sequence.h"
#include "support/files.h"
#include "support/lines.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <shobjidl.h>
#include <windows.h>
#endif

namespace {

const QByteArray OLD_FILE =
    "; cars\n" + support::full_vehicle(QStringLiteral("MESA")).join(QLatin1Char(' ')).toLatin1() +
    '\n';

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void init() { prompts::set_scripted(true); }

    // The theme chosen in the editor is in the platform's own store, under the
    // organisation and application the user finds it by.
    void settings_store()
    {
        QTemporaryDir resources;
        resources::set_base_dir(resources.path());
        {
            HandlingEditor w;
            w.apply_theme(QStringLiteral("Midnight Cyan (22)"));
        }
#ifdef Q_OS_WIN
        // The process's HKEY_CURRENT_USER is a key of the test's own (tests/support).
        QSettings registry(QStringLiteral("HKEY_CURRENT_USER\\Software\\TARVELIN\\HandlingEditor"),
                           QSettings::NativeFormat);
        QCOMPARE(registry.value("theme").toString(), QStringLiteral("Midnight Cyan (22)"));
#else
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") +
                             QStringLiteral("/TARVELIN/HandlingEditor.conf");
        QVERIFY2(support::read_bytes(file).contains("theme=Midnight Cyan (22)"), qPrintable(file));
#endif
    }

    void app_identity()
    {
        const bool set = platform::set_app_user_model_id(L"tarvelin.velmoria.handlingeditor");
#ifdef Q_OS_WIN
        QVERIFY(set);
        PWSTR id = nullptr;
        if (FAILED(GetCurrentProcessExplicitAppUserModelID(&id)))
            QSKIP("this Windows (or wine) cannot read the identity back");
        const QString read = QString::fromWCharArray(id);
        CoTaskMemFree(id);
        QCOMPARE(read, QStringLiteral("tarvelin.velmoria.handlingeditor"));
#else
        QVERIFY(!set); // no such call here; start-up ignores the result
#endif
    }

    void unusual_names_data()
    {
        QTest::addColumn<QString>("folder"); // below the temporary folder
        QTest::addColumn<QString>("name");
        const QString long_folder =
            QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('e'));
        QTest::newRow("accents and CJK") << QStringLiteral("Mods Ñandú 车") << "hándling.cfg";
        QTest::newRow("Cyrillic name") << QStringLiteral("моды") << "гонка.cfg";
        QTest::newRow("longer than 260") << long_folder << "handling.cfg";
        QTest::newRow("long and not ASCII") << long_folder + QStringLiteral("/ß") << "ü.cfg";
    }

    // Save with its backup, and what the user is told when the name cannot be written.
    void unusual_names()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString where = dir.filePath(folder);
        QVERIFY(QDir().mkpath(where));
        const QString target = where + QLatin1Char('/') + name;
        if (folder.size() > 200)
            QVERIFY(QDir::toNativeSeparators(target).size() > 260);
        support::write_file(target, OLD_FILE);

        HandlingDocument document = HandlingParser::parse_file(target);
        VehicleRecord *mesa = document.cars.find("MESA");
        QVERIFY(mesa);
        mesa->set(field_keys::mass, "1777");
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        QVERIFY2(saved, qPrintable(saved.description()));
        QVERIFY(support::read_bytes(target).contains("MESA\t1777\t"));
        QCOMPARE(support::read_bytes(file_backup::backup_path(target)), OLD_FILE);
        QCOMPARE(support::entries(where).size(), 2); // the file and its backup, nothing else

        // A folder in the file's place: the message shows the name as the system writes
        // it (backslashes on Windows).
        const QString blocked = where + QStringLiteral("/blocked.cfg");
        QVERIFY(QDir().mkpath(blocked));
        const save_sequence::SaveResult refused =
            save_sequence::save_with_backup(blocked, document);
        QVERIFY(!refused);
        QVERIFY2(refused.description().contains(QDir::toNativeSeparators(blocked)),
                 qPrintable(refused.description()));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPlatform test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_platform.moc"
