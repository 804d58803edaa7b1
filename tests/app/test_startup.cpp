// How the editor starts and what it keeps between runs: its command line (a file to open,
// --help, --version, mistakes), the file given at start, Recent Files, the window's place,
// size and splitter, and the keys F1 and Ctrl+F.

#include "app/command_line.h"
#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"
#include "tools/technical_guide.h"
#include "ui/translations.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Checks the editor's start-up at three levels: command_line::parse called directly, the built
// program run as a child process, and HandlingEditor windows made inside the test. Before each
// test, init() gives a fresh temporary folder, cleared settings and empty prompt records, so tests
// share nothing but what they write themselves. What has to outlast a run is tested by letting one
// window store it in QSettings, destroying that window and reading the result from a second one.
// Message boxes are scripted: a test sets the answer first, acts, then takes the record of what
// was asked.
Q_DECLARE_METATYPE(command_line::Parsed::Action)

namespace {

// One vehicle line; the identifier tells the files apart.
QByteArray vehicle_file(const char *id)
{
    // The first piece is made a QByteArray so that + joins text; two plain char pointers cannot be
    // added. The id becomes the first word of the data line, and the tests read it back through
    // ids().
    return QByteArray("; a test file\n") + id +
           " 1500.0 4000.0 2.0 7 8 80 0.75 0.85 0.5 5 200.0 25.0 10.0 R P 8.0 0.5 0 30.0 1.2 "
           "0.1 0.0 0.3 -0.15 0.5 0.3 0.25 0.6 25000\n";
}

QStringList ids(const HandlingEditor &w)
{
    // A window without data gives an empty list, so a comparison fails plainly instead of
    // dereferencing null.
    return w.data ? w.data->cars.sorted_ids() : QStringList();
}

QStringList shown()
{
    // Taking the boxes also empties the record, so each call reports only what came since the last
    // one. A box titled Error with the text "File not found" becomes "Error|File not found".
    QStringList out;
    for (const prompts::Shown &box : prompts::take_shown())
        out << box.title + '|' + box.text;
    return out;
}

QStringList entry_texts(QMenu *menu)
{
    QStringList out;
    for (QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return out;
}

QAction *entry(QMenu *menu, const QString &text)
{
    // Compares the whole text, including the "&3 " in front of a recent file, and gives nullptr
    // when nothing matches. The pointer is good only until the menu is filled again.
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

support::Run run_editor(const QStringList &arguments, const QString &out_file = QString())
{
    // With the display variables gone and the xcb platform forced, a QApplication could not start.
    // An answer with the expected status therefore shows that the arguments were dealt with before
    // any window system was needed.
    support::RunOptions options;
    // No display at all: answering must not need one.
    options.environment.remove(QStringLiteral("DISPLAY"));
    options.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Left empty, this lets the caller read standard output from Run::out; a path sends the output
    // there instead, as the /dev/full test needs.
    options.out_file = out_file;
    options.timeout_ms = 30000;
    return support::run_process(QStringLiteral(EDITOR_PROGRAM), arguments, options);
}

} // namespace

// Qt Test runs each private slot as a test, taking the rows of a slot from its namesake ending in
// _data. initTestCase() runs once before all of them, init() before every test and every row.
class TestStartup : public QObject {
    Q_OBJECT

private:
    // Replaced in init(), which deletes the previous test's folder with its files. Paths from
    // path() and file() are therefore good for one test or row only.
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }
    QString file(const char *name, const char *id) const
    {
        // Returns the full path of the written file, the form the tests later expect in
        // current_filepath and Recent Files. The name may hold folders, as in
        // game/data/handling.cfg.
        return support::write_file(path(QString::fromLatin1(name)), vehicle_file(id));
    }

private slots:
    // Has to come before any window is made: a real message box would wait for a user and hang the
    // run.
    void initTestCase() { prompts::set_scripted(true); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // An empty base folder keeps the tests away from the really shipped data; a test that
        // wants a shipped file writes base/handling.txt itself.
        QDir().mkpath(path("base"));
        resources::set_base_dir(path("base"));
        // The same organization and application names as the tests use to hand a game folder to
        // the window. Without clearing, recent files or a window place from an earlier test would
        // show up in the next.
        QSettings settings("TARVELIN", "HandlingEditor");
        settings.clear();
        settings.sync();
        // The results are dropped on purpose: this only empties the records, so a box left over
        // from a failed test is not counted in this one.
        prompts::take_shown();
        prompts::take_dialog_calls();
    }

    // ---- the command line ----

    void arguments_data()
    {
        using Action = command_line::Parsed::Action;
        // Raw bytes rather than QString, because the rows include names that are not valid UTF-8,
        // which a QString could not carry unchanged.
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error"); // a part of the sentence

        QTest::newRow("nothing") << QByteArrayList{} << Action::Run << ""
                                 << "";
        QTest::newRow("a file") << QByteArrayList{"handling.cfg"} << Action::Run << "handling.cfg"
                                << "";
        QTest::newRow("a file in Cyrillic") << QByteArrayList{"\xd0\xbc\xd0\xbe\xd0\xb4.cfg"}
                                            << Action::Run << QString::fromUtf16(u"мод.cfg") << "";
        // After "--" everything is a file name, so "--help" here is a file and not a request for
        // help.
        QTest::newRow("a file after --")
            << QByteArrayList{"--", "--help"} << Action::Run << "--help"
            << "";
        // "-platform" takes the next argument as its value, "-style=Fusion" carries its own and
        // "--reverse" has none, which leaves a.cfg as the file. If "offscreen" were not taken
        // along, it would count as a second file and give an error.
        QTest::newRow("Qt's options pass")
            << QByteArrayList{"-platform", "offscreen", "-style=Fusion", "--reverse", "a.cfg"}
            << Action::Run << "a.cfg"
            << "";
        QTest::newRow("--help") << QByteArrayList{"--help"} << Action::Help << ""
                                << "";
        // Help wins wherever it stands, and the file named before it is dropped: the expected file
        // is empty.
        QTest::newRow("-h after a file") << QByteArrayList{"a.cfg", "-h"} << Action::Help << ""
                                         << "";
        QTest::newRow("--version") << QByteArrayList{"--version"} << Action::Version << ""
                                   << "";
        QTest::newRow("unknown option")
            << QByteArrayList{"--open", "a.cfg"} << Action::Error << ""
            << "There is no option --open (see \"tarvelin-handling-editor --help\").";
        QTest::newRow("unknown option after a good one")
            << QByteArrayList{"a.cfg", "-x"} << Action::Error << ""
            << "There is no option -x";
        QTest::newRow("Qt option without its value")
            << QByteArrayList{"-platform"} << Action::Error << ""
            << "-platform needs a value";
        QTest::newRow("two files") << QByteArrayList{"a.cfg", "b.cfg"} << Action::Error << ""
                                   << "one file at a time, and 2 were given";
        QTest::newRow("standard input") << QByteArrayList{"-"} << Action::Error << ""
                                        << "cannot read a file from standard input";
        // Byte E9 opens a three-byte sequence in UTF-8, but a dot follows, so the name cannot be
        // decoded. The message counts from 1 without the program name: ok.cfg is argument 1, the
        // bad one argument 2.
        QTest::newRow("not UTF-8") << QByteArrayList{"ok.cfg", "caf\xe9.cfg"} << Action::Error << ""
                                   << "argument 2 is not valid UTF-8";
    }

    void arguments()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(command_line::Parsed::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, error);
        // Element 0 is the program name, as in main, so the row "nothing" passes a count of 1. The
        // other pointers borrow from the byte arrays in arguments, which must stay alive and
        // unchanged until parse returns. No null pointer closes the list; the count alone marks
        // its end.
        std::vector<const char *> argv{"tarvelin-handling-editor"};
        for (const QByteArray &argument : arguments)
            argv.push_back(argument.constData());
        const command_line::Parsed parsed = command_line::parse(int(argv.size()), argv.data());
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.file, file);
        // An empty expectation needs its own branch: every string contains the empty string, so
        // contains() alone would let an unexpected error pass.
        QVERIFY2(error.isEmpty() ? parsed.error.isEmpty() : parsed.error.contains(error),
                 qPrintable(parsed.error));
    }

    void program_answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // the start of standard output
        QTest::addColumn<QString>("err"); // the start of standard error

        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << "Usage: tarvelin-handling-editor [OPTIONS] [FILE]\n"
                                << "";
        QTest::newRow("--version")
            << QStringList{"--version"} << 0
            << QStringLiteral("tarvelin-handling-editor " HANDLING_VERSION "\n") << "";
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 2 << ""
            << "tarvelin-handling-editor: There is no option --bogus (see "
               "\"tarvelin-handling-editor --help\").\n";
        QTest::newRow("two files") << QStringList{"a.cfg", "b.cfg"} << 2 << ""
                                   << "tarvelin-handling-editor: The editor opens one file";
    }

    // The built program answers without any display, and a mistake opens no window.
    void program_answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const support::Run run = run_editor(arguments);
        // On failure the message is the program's standard error, which tells more than two
        // differing numbers.
        QVERIFY2(run.status == status, run.err.constData());
        // Printed with the platform's line breaks, as every text the program prints.
        QVERIFY2(out.isEmpty() ? run.out.isEmpty()
                               : run.out.startsWith(support::platform_lines(out.toUtf8())),
                 run.out.constData());
        // When nothing is expected here, even a stray warning on standard error fails the row.
        QVERIFY2(err.isEmpty() ? run.err.isEmpty()
                               : run.err.startsWith(support::platform_lines(err.toUtf8())),
                 run.err.constData());
    }

    // Help that did not arrive is no success.
    void help_onto_a_full_disk()
    {
        // Every write to this device fails as if the disk were full. Systems without it skip the
        // test.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full on this system");
        const support::Run run =
            run_editor({QStringLiteral("--help")}, QStringLiteral("/dev/full"));
        // The same status as for a mistake on the command line, so a script can tell that the help
        // text was lost.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("tarvelin-handling-editor: Could not write to standard output"),
                 run.err.constData());
    }

    // ---- the file given at start ----

    void file_given_opens_like_load_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative to the working folder") << true;
    }

    // The shipped file and the stored game folder are read first; the file given then
    // becomes the document, the snapshot, the Save target and the first recent file.
    void file_given_opens_like_load()
    {
        QFETCH(bool, relative);
        support::write_file(path("base/handling.txt"), vehicle_file("SHIPPED"));
        file("game/data/handling.cfg", "GAME");
        {
            // Stored before the window is made, because the constructor already reads the game
            // folder: the check right after it expects GAME with no call in between.
            QSettings settings("TARVELIN", "HandlingEditor");
            settings.setValue("game_path", path("game"));
        }
        const QString given = file("mods/given.cfg", "GIVEN");
        HandlingEditor w;
        // GAME and not SHIPPED: where both files exist, the one in the stored game folder is what
        // the window ends up with.
        QCOMPARE(ids(w), QStringList{"GAME"});

        // The working folder belongs to the whole process. The result of open_path is kept in a
        // variable and checked only after the folder is put back, since a failing QVERIFY returns
        // at once and would leave later tests in the wrong place.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(path("mods")));
        const bool opened = w.open_path(relative ? QStringLiteral("given.cfg") : given);
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(opened);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(ids(w), QStringList{"GIVEN"});
        QCOMPARE(w.original_data->cars.sorted_ids(), QStringList{"GIVEN"});
        // Expected in full for the relative row too. Had "given.cfg" been kept as typed, it would
        // point elsewhere once the working folder changed, and Save would follow it.
        QCOMPARE(w.current_filepath.value_or(QString()), given);
        QCOMPARE(w.status_label->text(), QStringLiteral("Loaded: given.cfg"));
        // Only the file that was opened is listed; the game file read by the constructor is not.
        QCOMPARE(w.recent_files(), QStringList{given});
        // The stored game folder is left as it was.
        QCOMPARE(QSettings("TARVELIN", "HandlingEditor").value("game_path").toString(),
                 path("game"));
    }

    void file_given_that_cannot_be_read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // the start of what the window says
        QTest::newRow("missing") << "missing.cfg"
                                 << "Error|File not found:\n";
        QTest::newRow("a folder") << "folder.cfg"
                                  << "Error|Could not read the file:\n";
    }

    // Reported as Load reports it; the window keeps its document and Save target, and the
    // name does not go into Recent Files.
    void file_given_that_cannot_be_read()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Made for both rows, though only "a folder" uses it. It exists but cannot be read as a
        // file, which must give a different message from a missing one.
        QDir().mkpath(path("folder.cfg"));
        const QString game_file = file("game/data/handling.cfg", "GAME");
        QSettings("TARVELIN", "HandlingEditor").setValue("game_path", path("game"));
        HandlingEditor w;
        QVERIFY(!w.open_path(path(name)));
        const QStringList messages = shown();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
        QCOMPARE(ids(w), QStringList{"GAME"});
        // Still the game file, so a Save after the failed open goes where it would have gone
        // before.
        QCOMPARE(w.current_filepath.value_or(QString()), game_file);
        QCOMPARE(w.recent_files(), QStringList());
    }

    // ---- Recent Files ----

    // The last five files opened, the most recent first, one entry per file; they are
    // kept for the next start.
    void recent_files_keep_the_last_five()
    {
        QStringList opened;
        {
            HandlingEditor w;
            for (const char *name : {"a", "b", "c", "d", "e", "f"}) {
                const QString name_text = QString::fromLatin1(name);
                // Prepending keeps opened in the order the menu should have: after the loop it
                // holds f, e, d, c, b, a.
                opened.prepend(
                    file(qPrintable(name_text + ".cfg"), qPrintable(name_text.toUpper())));
                QVERIFY(w.open_path(opened.first()));
            }
            // Six files were opened, so the oldest, a, falls off and f to b remain.
            QCOMPARE(w.recent_files(), opened.mid(0, 5));
            // Opened again, a file moves to the top and is not listed twice.
            QVERIFY(w.open_path(opened[3]));
            QCOMPARE(w.recent_files(),
                     (QStringList{opened[3], opened[0], opened[1], opened[2], opened[4]}));
        }
        // The first window is destroyed by now without close() having been called, so the list
        // must be stored as files are opened and not on closing.
        HandlingEditor next;
        QCOMPARE(next.recent_files(),
                 (QStringList{opened[3], opened[0], opened[1], opened[2], opened[4]}));
        // Filled by hand, since the menu is never popped up here.
        next.fill_recent_menu();
        const QStringList entries = entry_texts(next.recent_menu);
        // Five files, a separator and Clear List. The files take indexes 0 to 4, so mid(5) below
        // is the tail.
        QCOMPARE(entries.size(), 7);
        QCOMPARE(entries.first(), "&1 " + QDir::toNativeSeparators(opened[3]));
        QCOMPARE(entries.mid(5), (QStringList{"---", "Clear List"}));
    }

    // Chosen, an entry opens its file; one that is gone leaves the list with a message;
    // Clear List empties it.
    void recent_entries()
    {
        const QString kept = file("kept.cfg", "KEPT");
        const QString gone = file("gone.cfg", "GONE");
        const QString other = file("other.cfg", "OTHER");
        HandlingEditor w;
        for (const QString &name : {kept, gone, other})
            QVERIFY(w.open_path(name));
        QVERIFY(QFile::remove(gone));

        // The list is now other, gone, kept. The deleted file still takes number 2, since kept is
        // found as "&3": filling the menu does not drop missing files, only choosing one does.
        w.fill_recent_menu();
        entry(w.recent_menu, "&3 " + QDir::toNativeSeparators(kept))->trigger();
        QCOMPARE(ids(w), QStringList{"KEPT"});
        QCOMPARE(w.current_filepath.value_or(QString()), kept);
        QCOMPARE(w.recent_files(), (QStringList{kept, other, gone}));
        // Empties the record, so that the next check sees the message about the missing file
        // alone.
        shown();

        // Opening kept moved it to the top and pushed gone to number 3, so the menu has to be
        // filled again before looking up the new label.
        w.fill_recent_menu();
        entry(w.recent_menu, "&3 " + QDir::toNativeSeparators(gone))->trigger();
        QCOMPARE(shown(), QStringList{"Recent Files|" + QDir::toNativeSeparators(gone) +
                                      " no longer exists; it was removed from Recent Files."});
        QCOMPARE(ids(w), QStringList{"KEPT"});
        QCOMPARE(w.recent_files(), (QStringList{kept, other}));

        w.fill_recent_menu();
        entry(w.recent_menu, "Clear List")->trigger();
        QCOMPARE(w.recent_files(), QStringList());
        w.fill_recent_menu();
        QCOMPARE(entry_texts(w.recent_menu), QStringList{"(none)"});
        QVERIFY(!w.recent_menu->actions().first()->isEnabled());
    }

    // Unsaved edits are asked about before a recent file replaces them; Cancel keeps them.
    void recent_entry_asks_about_unsaved_edits()
    {
        const QString first = file("first.cfg", "FIRST");
        const QString second = file("second.cfg", "SECOND");
        HandlingEditor w;
        QVERIFY(w.open_path(second));
        QVERIFY(w.open_path(first));
        // Stands in for an edit: the modified flag is enough to make the window ask.
        w.setWindowModified(true);
        // The answer is set before the call, because open_recent asks and acts on it before
        // returning.
        prompts::script_choice(prompts::Choice::Cancel);
        w.open_recent(second);
        const QList<prompts::Shown> asked = prompts::take_shown();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, prompts::Kind::Question);
        QCOMPARE(ids(w), QStringList{"FIRST"});
    }

    // ---- the window's place and size ----

    void window_comes_back_where_it_was_left()
    {
        QRect left;
        QList<int> sizes;
        {
            HandlingEditor w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Wider than the smallest width the layout allows, so the size is granted as asked and
            // the splitter has room to move.
            w.resize(w.minimumSizeHint().width() + 150, 640);
            w.move(40, 30);
            // Lets the move and resize take effect first; the splitter's width is used in the next
            // line and must be the final one.
            QCoreApplication::processEvents();
            w.splitter->setSizes({340, w.splitter->width() - 340});
            // Read back instead of assuming 340: the two sizes add up to the full width with no
            // room left for the handle, so QSplitter may adjust them.
            sizes = w.splitter->sizes();
            left = w.geometry();
            QVERIFY(w.close());
        }
        HandlingEditor next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.geometry(), left);
        QCOMPARE(next.splitter->sizes(), sizes);
    }

    // A window left where no screen is now (a monitor unplugged) opens on a screen.
    void window_off_every_screen_comes_back_onto_one()
    {
        // The smallest rectangle around all screens. A window clear of it is clear of each screen,
        // whatever their arrangement.
        QRect screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens |= screen->availableGeometry();
        {
            HandlingEditor w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.move(screens.right() + 3000, screens.bottom() + 2000);
            QCoreApplication::processEvents();
            // Makes sure that the window really went outside; if the platform had held it back,
            // the rest would prove nothing.
            QVERIFY(!screens.intersects(w.frameGeometry()));
            QVERIFY(w.close());
        }
        HandlingEditor next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        // Its top edge, where it is taken hold of, is on a screen, with as much of its
        // width as the screen has room for.
        const QRect frame = next.frameGeometry();
        // One fitting screen is enough. A frame 600 wide on a screen 800 wide must show all 600;
        // one 900 wide must show 800. The bottom edge may hang below the screen.
        bool on_a_screen = false;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect room = screen->availableGeometry();
            on_a_screen |= frame.top() >= room.top() && frame.top() < room.bottom() &&
                           room.intersected(frame).width() == qMin(frame.width(), room.width());
        }
        QVERIFY2(on_a_screen, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                             .arg(frame.x())
                                             .arg(frame.y())
                                             .arg(frame.width())
                                             .arg(frame.height())));
    }

    // A close that the user cancels keeps the window, and stores nothing of it.
    void cancelled_close_stores_nothing()
    {
        const QString name = file("edited.cfg", "EDITED");
        HandlingEditor w;
        QVERIFY(w.open_path(name));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setWindowModified(true);
        prompts::script_choice(prompts::Choice::Cancel);
        QVERIFY(!w.close());
        // init() cleared the settings, so the key could only come from this close.
        QVERIFY(!QSettings("TARVELIN", "HandlingEditor").contains("window/geometry"));
        // Takes the flag back, so that nothing after this point asks about unsaved edits again.
        w.setWindowModified(false);
    }

    // ---- keys ----

    void f1_opens_the_guide_and_ctrl_f_the_search()
    {
        HandlingEditor w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.search_edit->setText(QStringLiteral("ban"));
        // Puts the focus elsewhere first; otherwise the check after Ctrl+F could pass without the
        // key doing anything.
        w.vehicle_list->setFocus();
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.search_edit);
        // The old text is selected as a whole, so typing replaces it.
        QCOMPARE(w.search_edit->selectedText(), QStringLiteral("ban"));

        QCOMPARE(w.findChildren<TechnicalGuide *>().size(), 0);
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(w.findChildren<TechnicalGuide *>().size(), 1);
        // After a language change too.
        w.change_lang(QStringLiteral("ru"));
        // The guide just opened may have become the active window, and the shortcut needs this one
        // active again.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        // Guides are counted as children of the window. The first still exists, so a second press
        // that worked brings the count from 1 to 2.
        QCOMPARE(w.findChildren<TechnicalGuide *>().size(), 2);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc line after it is required
// because a class with Q_OBJECT is defined in a .cpp.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
