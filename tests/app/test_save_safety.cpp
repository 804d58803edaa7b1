// The editor's Save through the core's save sequence: a hard-linked handling file is
// written so that every link sees the edit, a text that would not read back is refused
// before any file is touched, and a write that fails after the backup says that the
// backup holds the file as it was. A file that another program changed meanwhile is never
// written over without the user's word (Merge, Overwrite, Cancel), and is read again when
// the window holds no unsaved edits.

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "handling/file_guard.h"
#include "handling/file_platform.h"
#include "support/files.h"
#include "support/lines.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <cstdio>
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

// ---- a file that two programs change ----

QString vehicle_line(const QString &id, const QString &mass, const QString &separator)
{
    return support::full_vehicle(id, mass).join(separator);
}

// The file as another program might write it: spaces between the tokens.
QByteArray as_read(const QList<std::pair<QString, QString>> &cars)
{
    QString text = QStringLiteral("; cars\n");
    for (const auto &[id, mass] : cars)
        text += vehicle_line(id, mass, QStringLiteral(" ")) + u'\n';
    return (text + QStringLiteral("; end\n")).toLatin1();
}

// The same vehicles as the editor's Save writes them.
QByteArray as_written(const QList<std::pair<QString, QString>> &cars)
{
    QStringList lines{QStringLiteral("; cars")};
    for (const auto &[id, mass] : cars)
        lines << vehicle_line(id, mass, QStringLiteral("\t"));
    lines << QStringLiteral("; end");
    return support::platform_lines(lines.join(u'\n').toLatin1());
}

using Cars = QList<std::pair<QString, QString>>;
const Cars BASE = {{"MESA", "1500.0"}, {"INFERNUS", "1400.0"}};

const QString SAVED_BOX = QStringLiteral("information|OK|Saved successfully.");
const QString CHANGED_QUESTION =
    QStringLiteral("question|File changed|handling.cfg was changed by another program since it "
                   "was opened.");

QString describe(const prompts::Shown &s)
{
    const char *kind = s.kind == prompts::Kind::Information ? "information"
                       : s.kind == prompts::Kind::Warning   ? "warning"
                       : s.kind == prompts::Kind::Question  ? "question"
                                                            : "critical";
    return QString::fromLatin1(kind) + u'|' + s.title + u'|' + s.text;
}

QStringList shown_messages()
{
    QStringList out;
    for (const prompts::Shown &s : prompts::take_shown())
        out << describe(s);
    return out;
}

void select(HandlingEditor &w, const QString &id)
{
    const QStringList &ids = w.vehicle_list->vehicles()->ids();
    QCOMPARE(ids.count(id), 1);
    w.vehicle_list->setCurrentRow(int(ids.indexOf(id)));
}

QDoubleSpinBox *mass_field(HandlingEditor &w)
{
    const HandlingEditor::FieldWidgets *f = w.field(QStringLiteral("mass"));
    return f ? qobject_cast<QDoubleSpinBox *>(f->editor) : nullptr;
}

// Types a mass for the vehicle, as the user does.
void type_mass(HandlingEditor &w, const QString &id, const QString &mass)
{
    select(w, id);
    QDoubleSpinBox *box = mass_field(w);
    QVERIFY(box);
    box->selectAll();
    QTest::keyClicks(box, mass);
    QVERIFY(w.isWindowModified());
}

QString mass_of(const HandlingEditor &w, const QString &id)
{
    const VehicleRecord *r = w.data ? w.data->cars.find(id) : nullptr;
    return r ? r->value_or(QStringLiteral("mass"), QStringLiteral("<absent>"))
             : QStringLiteral("<no record>");
}

// Ctrl+S's menu entry.
void trigger_save(HandlingEditor &w)
{
    QList<QAction *> pending = w.menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (a->text() == QStringLiteral("Save")) {
            a->trigger();
            return;
        }
        if (a->menu())
            pending += a->menu()->actions();
    }
    QFAIL("no Save entry");
}

// A window that read BASE from a file of a folder of its own and holds MESA 1999 unsaved,
// and another program's write to that file: in place, the time a second on, as a program
// without a lock would.
struct EditedWindow {
    QTemporaryDir resources;
    QTemporaryDir work;
    QString path;
    std::unique_ptr<HandlingEditor> window;

    EditedWindow()
    {
        resources::set_base_dir(resources.path());
        path = work.filePath("handling.cfg");
        write_bytes(path, as_read(BASE));
        window = std::make_unique<HandlingEditor>();
        prompts::script_answer(path);
        window->load_file();
        type_mass(*window, "MESA", "1999");
    }

    bool written_by_another_program(const QByteArray &bytes) const
    {
        write_bytes(path, bytes);
        QFile f(path);
        return f.open(QIODevice::ReadWrite) &&
               f.setFileTime(QDateTime::currentDateTime().addSecs(1),
                             QFileDevice::FileModificationTime);
    }
};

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

    // With an unsaved edit in the window (MESA 1999), another program changes the file;
    // Save then asks, and writes only what the answer says.
    void external_change_then_save_data()
    {
        QTest::addColumn<Cars>("theirs");     // what the other program wrote
        QTest::addColumn<int>("choice");      // prompts::ChangedChoice; -1: no question
        QTest::addColumn<Cars>("expected");   // the file afterwards; empty: theirs as it was
        QTest::addColumn<QString>("message"); // after the question
        using C = prompts::ChangedChoice;
        const Cars infernus = {{"MESA", "1500.0"}, {"INFERNUS", "1444"}};
        QTest::newRow("Merge takes the other change")
            << infernus << int(C::Merge) << Cars{{"MESA", "1999"}, {"INFERNUS", "1444"}}
            << SAVED_BOX + "\n\nTaken from the other program's change:\nINFERNUS mass: 1400.0 "
                           "-> 1444";
        QTest::newRow("Merge takes an added vehicle")
            << Cars{{"MESA", "1500.0"}, {"INFERNUS", "1400.0"}, {"BANSHEE", "1200.0"}}
            << int(C::Merge)
            << Cars{{"MESA", "1999"}, {"INFERNUS", "1400.0"}, {"BANSHEE", "1200.0"}}
            << SAVED_BOX + "\n\nTaken from the other program's change:\nBANSHEE: added";
        QTest::newRow("Merge takes a removal")
            << Cars{{"MESA", "1500.0"}} << int(C::Merge) << Cars{{"MESA", "1999"}}
            << SAVED_BOX + "\n\nTaken from the other program's change:\nINFERNUS: removed";
        QTest::newRow("Merge with a conflict writes nothing")
            << Cars{{"MESA", "1555"}, {"INFERNUS", "1444"}} << int(C::Merge) << Cars{}
            << QStringLiteral("warning|File changed|Nothing was saved: your edits and the other "
                              "program's change differ here:\nMESA mass: base 1500.0, ours "
                              "1999, theirs 1555");
        QTest::newRow("Overwrite drops the other change")
            << infernus << int(C::Overwrite) << Cars{{"MESA", "1999"}, {"INFERNUS", "1400.0"}}
            << SAVED_BOX;
        QTest::newRow("Cancel writes nothing") << infernus << int(C::Cancel) << Cars{} << QString();
        QTest::newRow("same bytes, only the time touched: no question")
            << BASE << -1 << Cars{{"MESA", "1999"}, {"INFERNUS", "1400.0"}} << SAVED_BOX;
    }

    void external_change_then_save()
    {
        QFETCH(Cars, theirs);
        QFETCH(int, choice);
        QFETCH(Cars, expected);
        QFETCH(QString, message);
        EditedWindow opened;
        HandlingEditor &w = *opened.window;
        const QString &path = opened.path;
        const QString backup = opened.work.filePath("handling.cfg.bak");
        const QByteArray other = as_read(theirs);
        QVERIFY(opened.written_by_another_program(other));
        if (choice >= 0)
            prompts::script_changed_choice(prompts::ChangedChoice(choice));
        trigger_save(w);

        QStringList want;
        if (choice >= 0)
            want << CHANGED_QUESTION;
        if (!message.isEmpty())
            want << message;
        QCOMPARE(shown_messages(), want);
        const bool written = !expected.isEmpty();
        QCOMPARE(read_bytes(path), written ? as_written(expected) : other);
        // The other program's file is in the backup whenever it was written over.
        QCOMPARE(read_bytes(backup), written ? other : QByteArray("<missing>"));
        QCOMPARE(w.isWindowModified(), !written);
        QCOMPARE(mass_of(w, "MESA"), QStringLiteral("1999"));
        if (!written)
            return;
        // What the window shows is what the file holds, and the next Save asks nothing.
        for (const auto &[id, mass] : expected)
            QCOMPARE(mass_of(w, id), mass);
        QCOMPARE(w.vehicle_list->current_text(), QStringLiteral("MESA"));
        QCOMPARE(mass_field(w)->value(), 1999.0);
        if (choice == int(prompts::ChangedChoice::Merge)) {
            // The merge is one step of the undo history: undone, the window holds its own
            // document again, unsaved against the file it was merged with.
            const HandlingDocument merged = *w.data;
            w.undo_stack->undo();
            QVERIFY(w.isWindowModified());
            QVERIFY(!(*w.data == merged));
            QCOMPARE(mass_of(w, "MESA"), QStringLiteral("1999"));
            w.undo_stack->redo();
            QVERIFY(!w.isWindowModified());
            QVERIFY(*w.data == merged);
        }
        type_mass(w, "MESA", "2001");
        trigger_save(w);
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
    }

    // The other program wrote INFERNUS with one unnamed token fewer before the drive type
    // and changed a token after the named ones: the merge's summary names what changed
    // with the tokens lined up from the drive type, not every token whose place moved.
    void merge_summary_across_a_moved_drive_type()
    {
        EditedWindow opened;
        HandlingEditor &w = *opened.window;

        QStringList infernus = support::full_vehicle("INFERNUS", "1400.0");
        infernus.removeAt(5);                     // an unnamed token before the drive type
        QCOMPARE(infernus.takeAt(29), "4000");    // the first token after monetaryValue
        infernus.insert(29, QStringLiteral("8000"));
        const QByteArray other = ("; cars\n" + vehicle_line("MESA", "1500.0", " ") + "\n" +
                                  infernus.join(u' ') + "\n; end\n")
                                     .toLatin1();
        QVERIFY(opened.written_by_another_program(other));
        prompts::script_changed_choice(prompts::ChangedChoice::Merge);
        trigger_save(w);
        QCOMPARE(shown_messages(),
                 (QStringList{CHANGED_QUESTION,
                              SAVED_BOX + "\n\nTaken from the other program's change:\n"
                                          "INFERNUS token 5: 9 -> (none)\n"
                                          "INFERNUS token 29: 4000 -> 8000"}));
        QVERIFY(read_bytes(opened.path).contains(infernus.join(u'\t').toLatin1()));
    }

    // Two windows on one file: the second Save merges the first one's change instead of
    // dropping it, and the first window, holding no edit, reads the result again with its
    // selection kept.
    void two_windows_on_one_file()
    {
        QTemporaryDir resources;
        QTemporaryDir work;
        resources::set_base_dir(resources.path());
        const QString path = work.filePath("handling.cfg");
        write_bytes(path, as_read(BASE));
        HandlingEditor first;
        HandlingEditor second;
        prompts::script_answer(path);
        first.load_file();
        prompts::script_answer(path);
        second.load_file();

        type_mass(first, "MESA", "1999");
        trigger_save(first);
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        type_mass(second, "INFERNUS", "1444");
        prompts::script_changed_choice(prompts::ChangedChoice::Merge);
        trigger_save(second);
        QCOMPARE(shown_messages(),
                 (QStringList{CHANGED_QUESTION,
                              SAVED_BOX + "\n\nTaken from the other program's change:\nMESA "
                                          "mass: 1500.0 -> 1999"}));
        QCOMPARE(read_bytes(path), as_written({{"MESA", "1999"}, {"INFERNUS", "1444"}}));

        QTRY_COMPARE(mass_of(first, "INFERNUS"), QStringLiteral("1444"));
        QCOMPARE(first.status_label->text(),
                 QStringLiteral("Reloaded: handling.cfg was changed by another program"));
        QCOMPARE(first.vehicle_list->current_text(), QStringLiteral("MESA"));
        QVERIFY(!first.isWindowModified());
        // The second window's own write is no change to read again.
        QCOMPARE(second.status_label->text(), QStringLiteral("Saved successfully"));
        QVERIFY(shown_messages().isEmpty());
    }

    // A file changed on disk while the window holds no unsaved edit is read again, however
    // the other program wrote it, and stays watched; with an unsaved edit it is left for
    // the next Save to ask about.
    void reload_when_changed_on_disk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("edited");
        QTest::newRow("written in place") << "in place" << false;
        QTest::newRow("replaced by a rename") << "rename" << false;
        QTest::newRow("removed, then written again") << "remove" << false;
        QTest::newRow("unsaved edit in the window") << "in place" << true;
        QTest::newRow("game folder read at start-up") << "start-up" << false;
    }

    void reload_when_changed_on_disk()
    {
        QFETCH(QString, how);
        QFETCH(bool, edited);
        QTemporaryDir resources;
        QTemporaryDir work;
        resources::set_base_dir(resources.path());
        const bool startup = how == u"start-up";
        const QString path = work.filePath(startup ? "game/data/handling.cfg" : "handling.cfg");
        write_bytes(path, as_read(BASE));
        if (startup)
            QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor"))
                .setValue(QStringLiteral("game_path"), work.filePath("game"));
        HandlingEditor w;
        if (!startup) {
            prompts::script_answer(path);
            w.load_file();
        }
        QCOMPARE(w.current_filepath, std::optional<QString>(path));
        // The edit first: the search below hides INFERNUS, and a hidden vehicle takes none.
        if (edited)
            type_mass(w, "INFERNUS", "1999");
        select(w, "MESA");
        w.search_edit->setText("ME");

        const auto change = [&](const QString &mass) {
            const QByteArray bytes = as_read({{"MESA", mass}, {"INFERNUS", "1400.0"}});
            if (how == u"rename") {
                write_bytes(path + ".new", bytes);
#ifdef Q_OS_WIN
                // The C library's rename replaces no file here: Windows' replacing rename.
                const QString renamed = file_platform::rename_over(path + ".new", path);
                QVERIFY2(renamed.isEmpty(), qPrintable(renamed));
#else
                QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                                 QFile::encodeName(path).constData()) == 0);
#endif
            } else {
                if (how == u"remove") {
                    QVERIFY(QFile::remove(path));
                    QTest::qWait(50);
                }
                write_bytes(path, bytes);
            }
        };
        change("1777");
        if (edited) {
            // Given time to notice, the window keeps its edit and its document.
            QTest::qWait(1000);
            QCOMPARE(mass_of(w, "MESA"), QStringLiteral("1500.0"));
            QCOMPARE(mass_of(w, "INFERNUS"), QStringLiteral("1999"));
            QCOMPARE(w.status_label->text(), QStringLiteral("Modified"));
            QVERIFY(w.isWindowModified());
            trigger_save(w);
            QCOMPARE(shown_messages(), QStringList{CHANGED_QUESTION});
            return;
        }
        QTRY_COMPARE(mass_of(w, "MESA"), QStringLiteral("1777"));
        QCOMPARE(w.vehicle_list->current_text(), QStringLiteral("MESA"));
        QCOMPARE(mass_field(w)->value(), 1777.0);
        QVERIFY(w.vehicle_list->isRowHidden(w.vehicle_list->vehicles()->row_of("INFERNUS")));
        QCOMPARE(w.status_label->text(),
                 QStringLiteral("Reloaded: handling.cfg was changed by another program"));
        QVERIFY(!w.isWindowModified());
        change("1888");
        QTRY_COMPARE(mass_of(w, "MESA"), QStringLiteral("1888"));
        // What was read last is the base: Save asks nothing.
        trigger_save(w);
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        QCOMPARE(read_bytes(path), as_written({{"MESA", "1888"}, {"INFERNUS", "1400.0"}}));
    }

    // Save takes the file's write lock: while another program holds it (after a wait),
    // nothing is written and the edit stays for a later Save.
    void save_while_another_program_writes()
    {
        EditedWindow opened;
        HandlingEditor &w = *opened.window;
        const QString &path = opened.path;
        {
            QString error;
            const std::unique_ptr<file_guard::WriteLock> other =
                file_guard::lock_for_writing(path, &error, 0);
            QVERIFY2(other && other->holds_file(), qPrintable(error));
            trigger_save(w);
            const QStringList shown = shown_messages();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown[0].startsWith("critical|Error|Save failed:\nAnother program is writing"),
                     qPrintable(shown[0]));
            QCOMPARE(read_bytes(path), as_read(BASE));
            QVERIFY(w.isWindowModified());
        }
        trigger_save(w);
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        QCOMPARE(read_bytes(path), as_written({{"MESA", "1999"}, {"INFERNUS", "1400.0"}}));
    }

    // Return in the changed-file question picks Merge, which writes nothing when the
    // changes conflict; Overwrite takes a deliberate click.
    void changed_question_keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("choice");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(prompts::ChangedChoice::Merge);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(prompts::ChangedChoice::Merge);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(prompts::ChangedChoice::Cancel);
    }

    void changed_question_keys()
    {
        QFETCH(int, key);
        QFETCH(int, choice);
        prompts::set_scripted(false);
        QWidget parent;
        QString overwrite_text;
        QTimer::singleShot(0, &parent, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                overwrite_text += button->text() + u' ';
            QTest::keyClick(box, Qt::Key(key));
        });
        const prompts::ChangedChoice answer = prompts::merge_overwrite_cancel(
            &parent, "File changed", "handling.cfg was changed by another program.",
            {"Merge", "Overwrite", "Cancel"});
        prompts::set_scripted(true);
        QCOMPARE(int(answer), choice);
        QVERIFY2(overwrite_text.contains("Merge") && overwrite_text.contains("Overwrite") &&
                     overwrite_text.contains("Cancel"),
                 qPrintable(overwrite_text));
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
