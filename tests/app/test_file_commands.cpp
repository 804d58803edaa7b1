// The file commands (Load, Game Path, Save with backup, Restore Default) and the menu
// bar, driven through the real main window on the offscreen platform.

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "support/files.h"
#include "support/lines.h"
#include "tools/about_dialog.h"
#include "tools/bar_comparator.h"
#include "tools/interactive_calculator.h"
#include "tools/technical_guide.h"
#include "ui/settings_dialog.h"
#include "ui/translations.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Kind = prompts::Kind;

// ---- fixture texts ----

// A full vehicle line, so that an edited record can always be written back.
QStringList vehicle(const QString &id, const QString &mass,
                    const QString &unnamed = QStringLiteral("7"))
{
    // The third argument fills the tokens that have no field name. OTHER_CARS passes 55 instead of
    // the default 7, so that a mix-up of two files shows in tokens the editor never displays.
    return support::full_vehicle(id, mass, unnamed);
}

// A handling file as a user might have it: spaces between tokens, trailing blanks, a
// final line break.
QByteArray as_read(const QList<QStringList> &vehicles,
                   const QString &comment = QStringLiteral("; test cars"))
{
    // Each vehicle line gets two leading blanks, three between tokens and one at the end, and the
    // comment line gets three trailing ones. None of this spacing survives a Save, so a file in
    // this form can be told from a written one by its bytes.
    QString text = comment + QStringLiteral("   \n");
    for (const QStringList &v : vehicles)
        text += QStringLiteral("  ") + v.join(QStringLiteral("   ")) + QStringLiteral(" \n");
    return text.toLatin1();
}

// The same file as the writer gives it back: TABs, no trailing blanks, no final break.
QByteArray as_written(const QList<QStringList> &vehicles,
                      const QString &comment = QStringLiteral("; test cars"))
{
    // For STARTUP_CARS this gives the comment, then MESA and INFERNUS in file order with one TAB
    // between tokens, and nothing after the last token. The vehicles keep the order of the list
    // passed in, not the sorted order of the window's list.
    QStringList lines{comment};
    for (const QStringList &v : vehicles)
        lines << v.join(u'\t');
    return support::platform_lines(lines.join(u'\n').toLatin1());
}

// MESA stands before INFERNUS, so file order differs from the sorted list. MESA is in both sets
// with masses 1500.0 and 2222.0, which tells which file a value came from; INFERNUS is only in
// this one and BANSHEE only in the other, for the cases where a selected vehicle disappears.
const QList<QStringList> STARTUP_CARS = {
    vehicle(QStringLiteral("MESA"), QStringLiteral("1500.0")),
    vehicle(QStringLiteral("INFERNUS"), QStringLiteral("1400.0"))};
// Another file: MESA with other values and other unnamed tokens, and a car of its own.
const QList<QStringList> OTHER_CARS = {
    vehicle(QStringLiteral("MESA"), QStringLiteral("2222.0"), QStringLiteral("55")),
    vehicle(QStringLiteral("BANSHEE"), QStringLiteral("1200.0"))};

using support::write_file;

QByteArray read_file(const QString &path)
{
    // A file that does not exist reads as the word missing in angle brackets, as
    // save_without_target expects. Two reads of an absent file therefore compare equal, which
    // export_onto_the_open_file relies on for a backup that was never made.
    return support::read_bytes(path);
}

// ---- window helpers ----

QAction *find_action(QMenuBar *bar, const QString &text)
{
    // Searches level by level: entries leave at the front and the entries of a submenu join at the
    // back, so a menu title is met before an equal text deeper down. The text has to match
    // exactly, in the language the menu bar was built in.
    QList<QAction *> pending = bar->actions();
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (a->text() == text)
            return a;
        if (a->menu())
            pending += a->menu()->actions();
    }
    return nullptr;
}

void trigger(HandlingEditor &w, const QString &text)
{
    // A missing entry makes QVERIFY2 return from this helper only, so the calling test is marked
    // failed but continues. The macro returns no value, which is why the helpers that use it are
    // void.
    QAction *a = find_action(w.menuBar(), text);
    QVERIFY2(a, qPrintable(QStringLiteral("no menu entry ") + text));
    // The handler runs inside this call: when it returns, the command is finished, including any
    // scripted dialog. Answers must therefore be queued before it.
    a->trigger();
}

QStringList list_texts(const HandlingEditor &w)
{
    QStringList out;
    // Goes through all rows, including those hidden by the search text or the category, so the
    // result shows the document's vehicles and not just the visible ones.
    for (int i = 0; i < w.vehicle_list->count(); ++i)
        out << w.vehicle_list->text(i);
    return out;
}

void select(HandlingEditor &w, const QString &id)
{
    const QStringList &ids = w.vehicle_list->vehicles()->ids();
    // The id must be listed exactly once. For an unknown one indexOf would give -1, and the test
    // would go on with no vehicle selected.
    QCOMPARE(ids.count(id), 1);
    w.vehicle_list->setCurrentRow(int(ids.indexOf(id)));
}

QDoubleSpinBox *decimal_field(HandlingEditor &w, const QString &key)
{
    const HandlingEditor::FieldWidgets *f = w.field(key);
    // An unknown key and a field whose editor is not a decimal spin box both give null, which
    // type_into turns into a test failure.
    return f ? qobject_cast<QDoubleSpinBox *>(f->editor) : nullptr;
}

void type_into(QAbstractSpinBox *box, const QString &text)
{
    QVERIFY(box);
    // Selecting the old text lets the first key replace it. Real key events take the same way as a
    // user's input, through the validator and the spin box's signals.
    box->selectAll();
    QTest::keyClicks(box, text);
}

QString record_value(const HandlingEditor &w, const QString &id, const QString &key)
{
    // No document, no record and no such key each give a text of their own, so a failed comparison
    // says which of them was missing.
    if (!w.data)
        return QStringLiteral("<no document>");
    const VehicleRecord *r = w.data->cars.find(id);
    return r ? r->value_or(key, QStringLiteral("<absent>")) : QStringLiteral("<no record>");
}

// One message as "kind|title|text", for readable comparisons.
QString describe(const prompts::Shown &s)
{
    // Whatever is not one of the first three kinds is described as critical.
    const char *kind = s.kind == Kind::Information ? "information"
                       : s.kind == Kind::Warning   ? "warning"
                       : s.kind == Kind::Question  ? "question"
                                                   : "critical";
    return QString::fromLatin1(kind) + u'|' + s.title + u'|' + s.text;
}

QStringList shown_messages()
{
    QStringList out;
    // Taking the messages also empties the record. A test can call this after each step to see
    // only that step's messages, and a second call in a row gives an empty list.
    for (const prompts::Shown &s : prompts::take_shown())
        out << describe(s);
    return out;
}

#ifdef Q_OS_UNIX
// Makes every write beyond the given size fail as on a full disk, for its lifetime.
struct FileSizeLimit {
    // Holds the limits found at construction, which the destructor puts back.
    rlimit saved{};
    bool active = false;

    explicit FileSizeLimit(qint64 bytes)
    {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write call fails instead, and the editor can report it. The signal
        // stays ignored after this object is gone.
        std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so even an ordinary user
        // can raise the soft one again in the destructor.
        small.rlim_cur = rlim_t(bytes);
        // Stays false if the limit could not be set; the test checks it, because without the limit
        // the Save would simply work.
        active = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores only what was really changed: after a failed getrlimit the saved values would
        // be zeros.
        if (active)
            ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    // A copy would put the old limit back at the end of its own life, while the first object still
    // counts on the small one.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
};
#endif

// The form describe gives to the message after a Save that worked.
const QString SAVED_BOX = QStringLiteral("information|OK|Saved successfully.");

// The scenario run as an ordinary user: Load the file, Save twice, print each message.
int run_permission_helper(int argc, char **argv)
{
    // Runs in a child process started by permission_failures, which passes the paths in
    // environment variables. The base folder is set before the window is built, because the window
    // looks for its start-up file there.
    QApplication app(argc, argv);
    prompts::set_scripted(true);
    resources::set_base_dir(qEnvironmentVariable("FILE_COMMANDS_RESOURCES"));
    HandlingEditor w;
    // Queued before load_file, whose file dialog takes this answer.
    prompts::script_answer(qEnvironmentVariable("FILE_COMMANDS_HELPER"));
    w.load_file();
    w.save_current_file();
    w.save_current_file();
    // Line breaks inside a message become slashes, so each message stays on one output line and
    // the parent can split the output by lines.
    for (const QString &m : shown_messages())
        std::printf("%s\n", qPrintable(QString(m).replace(u'\n', u'/')));
    // The exit code says only that the scenario ran to its end. Whether the Saves failed is read
    // from the printed messages.
    return 0;
}

} // namespace

// Each test function, and each row of its data, runs between init and cleanup with two new
// temporary folders: resources_dir plays the shipped files and work holds the user's. A test
// builds its window with make_window, queues answers, triggers menu entries and then reads
// messages, files and window state. A message left unread fails the test in cleanup. A slot ending
// in _data fills the table for the slot of the same name without it.
class TestFileCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> resources_dir;
    std::unique_ptr<QTemporaryDir> work;

    // A window whose shipped files are only what the test puts there: by default the
    // start-up handling.txt.
    std::unique_ptr<HandlingEditor> make_window(bool with_default = true)
    {
        // Without the default file the window starts with no document at all, so data is null. The
        // tests of menus and tools use this to see what works without one.
        if (with_default)
            write_file(resources_dir->filePath(QStringLiteral("handling.txt")),
                       as_read(STARTUP_CARS));
        return std::make_unique<HandlingEditor>();
    }

    // Load a file through the menu entry, answering the dialog with path.
    void load(HandlingEditor &w, const QString &path)
    {
        // The answer has to be in the queue before the entry is triggered, since the dialog asks
        // for it during that call.
        prompts::script_answer(path);
        trigger(w, QStringLiteral("Load File"));
    }

private slots:
    void initTestCase()
    {
        // Exit closes the window under test; that must not end later dialogs' loops.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        // Assigning the new folder deletes the previous test's folder with everything in it, so no
        // file passes from one test to the next.
        resources_dir = std::make_unique<QTemporaryDir>();
        work = std::make_unique<QTemporaryDir>();
        QVERIFY(resources_dir->isValid() && work->isValid());
        resources::set_base_dir(resources_dir->path());
        // A game folder remembered by an earlier test would be read at the next start instead of
        // the shipped file.
        QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor")).clear();
        prompts::set_scripted(true);
    }

    void cleanup()
    {
        QCOMPARE(prompts::take_shown().size(), 0); // every test reads what it expects
        // Dialog calls are dropped without a check, unlike messages: only the tests about dialogs
        // look at them.
        prompts::take_dialog_calls();
    }

    // ---- Load ----

    void load_replaces_document_and_sets_target()
    {
        auto w = make_window();
        select(*w, QStringLiteral("MESA"));
        // Both MESA and BANSHEE contain an A, so the search hides neither; that BANSHEE is hidden
        // below comes from the category alone.
        w->search_edit->setText(QStringLiteral("A"));
        w->set_filter(QStringLiteral("offroad")); // MESA is off-road, BANSHEE sports
        const QString path = work->filePath(QStringLiteral("other.cfg"));
        write_file(path, as_read(OTHER_CARS));

        load(*w, path);
        const QList<prompts::DialogCall> calls = prompts::take_dialog_calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QStringLiteral("open"));
        QCOMPARE(calls[0].caption, QStringLiteral("Load"));
        QCOMPARE(calls[0].start, QString());
        QCOMPARE(calls[0].filter, QStringLiteral("Handling (*.cfg *.txt)"));

        // The ids come out sorted, although the file lists MESA first, and the hidden row is
        // counted too.
        QCOMPARE(list_texts(*w), (QStringList{QStringLiteral("BANSHEE"), QStringLiteral("MESA")}));
        // The list shows what the search text and the category say.
        QVERIFY(w->vehicle_list->isRowHidden(0));
        QVERIFY(!w->vehicle_list->isRowHidden(1));
        QCOMPARE(w->current_filepath, std::optional<QString>(path));
        QCOMPARE(w->search_edit->text(), QStringLiteral("A"));
        QCOMPARE(w->status_label->text(), QStringLiteral("Loaded: other.cfg"));
        // The [*] is Qt's place for the modified mark: windowTitle returns it as it stands, and
        // the title bar shows an asterisk there only while the window is modified.
        QCOMPARE(w->windowTitle(), QStringLiteral("other.cfg[*] - Velmoria Handling Editor"));
        QVERIFY(!w->isWindowModified());
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 QStringLiteral("2222.0"));
        // The snapshot is the file just read.
        QCOMPARE(*w->original_data, *w->data);
        // Equal contents in two separate objects: were they one, each edit would change the
        // snapshot as well, and Restore Default would have nothing to go back to.
        QVERIFY(w->original_data.get() != w->data.get());
        QVERIFY(shown_messages().isEmpty());
    }

    // After Load the editor shows the new document's record of the selected vehicle, or
    // no selection at all: an edit never writes the previous file's values.
    void load_then_edit_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("present");
        // MESA is in both files and INFERNUS only in the start-up file, so the two rows give a
        // selection that survives the Load and one that has to go.
        QTest::newRow("same name in the new file") << QStringLiteral("MESA") << true;
        QTest::newRow("name missing from the new file") << QStringLiteral("INFERNUS") << false;
    }

    void load_then_edit()
    {
        QFETCH(QString, selected);
        QFETCH(bool, present);
        const QString images = resources_dir->filePath(QStringLiteral("IMAGEN"));
        QDir().mkpath(images);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture is named after the vehicle in lower case and must exist before the vehicle
        // is selected. It gives the test an image that has to disappear when the selection does.
        QVERIFY(picture.save(images + u'/' + selected.toLower() + QStringLiteral(".png")));
        auto w = make_window();
        select(*w, selected);
        QVERIFY(!w->image_label->pixmap().isNull());
        const QString path = work->filePath(QStringLiteral("other.cfg"));
        write_file(path, as_read(OTHER_CARS));
        load(*w, path);
        // A copy by value, not the pointer, so that later edits of the document can be compared
        // with it.
        const HandlingDocument before = *w->data;
        QDoubleSpinBox *mass = decimal_field(*w, QStringLiteral("mass"));

        if (present) {
            QCOMPARE(w->current_vehicle, std::optional<QString>(selected));
            QCOMPARE(w->vehicle_list->current_text(), selected);
            QCOMPARE(w->vid_display->text(), selected);
            QCOMPARE(mass->value(), 2222.0);
            QCOMPARE(w->status_label->text(), QStringLiteral("Loaded: other.cfg"));
            mass->setValue(2300);
            // The editor writes 2300 without a decimal part, while untouched values keep the text
            // they had in the file.
            QCOMPARE(record_value(*w, selected, QStringLiteral("mass")), QStringLiteral("2300"));
            // Only the edited member changed.
            VehicleRecord expected = *before.cars.find(selected);
            expected.set(QStringLiteral("mass"), QStringLiteral("2300"));
            QCOMPARE(*w->data->cars.find(selected), expected);
        } else {
            QCOMPARE(w->current_vehicle, std::nullopt);
            QVERIFY(!w->vehicle_list->currentIndex().isValid());
            QCOMPARE(w->vid_display->text(), HandlingEditor::INITIAL_TITLE);
            QVERIFY(w->image_label->pixmap().isNull());
            QCOMPARE(mass->value(), 0.0);
            // With no vehicle selected the field can still change, but the change must not reach
            // any record, nor turn the status into Modified.
            mass->setValue(2300);
            QCOMPARE(*w->data, before);
            QCOMPARE(w->status_label->text(), QStringLiteral("Loaded: other.cfg"));
        }
    }

    void load_cancelled_changes_nothing()
    {
        auto w = make_window();
        const auto before = w->data;
        trigger(*w, QStringLiteral("Load File")); // empty queue: the user cancels
        // Compares the pointers, not the contents: a cancelled Load must not even replace the
        // document with an equal one.
        QCOMPARE(w->data, before);
        QVERIFY(!w->current_filepath);
        QCOMPARE(list_texts(*w).size(), 2);
    }

    void load_without_vehicles_then_save_writes_lines_back()
    {
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("notes.cfg"));
        write_file(path, "; only comments  \n\n$ section\t\n");
        // A file without vehicles is still a document here: data is set, the list is empty and no
        // message appears. Game Path, in contrast, refuses such a file.
        load(*w, path);
        QVERIFY(shown_messages().isEmpty());
        QVERIFY(w->data && w->data->cars.isEmpty());
        QCOMPARE(w->vehicle_list->count(), 0);

        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        // The trailing blanks, the TAB after the word section and the last line break are gone,
        // but the empty line in the middle stays. The backup below has the old bytes unchanged.
        QCOMPARE(read_file(path), support::platform_lines("; only comments\n\n$ section"));
        QCOMPARE(read_file(work->filePath(QStringLiteral("notes.cfg.bak"))),
                 QByteArray("; only comments  \n\n$ section\t\n"));
    }

    void load_unreadable_keeps_everything()
    {
        auto w = make_window();
        const QString first = work->filePath(QStringLiteral("first.cfg"));
        write_file(first, as_read(OTHER_CARS));
        load(*w, first);
        const auto document = w->data;
        const QString folder =
            work->filePath(QStringLiteral("a_folder.cfg")); // exists, cannot be read as a file
        // A folder passes a test for existence and then fails to open as a file, even for root,
        // where a file without read permission would still open.
        QVERIFY(QDir().mkpath(folder));

        load(*w, folder);
        const QList<prompts::Shown> shown = prompts::take_shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Kind::Critical);
        QCOMPARE(shown[0].title, QStringLiteral("Error"));
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Could not read the file:\n")),
                 qPrintable(shown[0].text));
        // A text longer than its fixed first line shows that a reason follows it.
        QVERIFY(shown[0].text.size() > QStringLiteral("Could not read the file:\n").size());
        QCOMPARE(w->data, document);
        QCOMPARE(w->current_filepath, std::optional<QString>(first));
        QCOMPARE(list_texts(*w), (QStringList{QStringLiteral("BANSHEE"), QStringLiteral("MESA")}));

        // Save still writes the document that was kept to the target that was kept.
        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        QCOMPARE(read_file(first), as_written(OTHER_CARS));
    }

    // ---- Game Path ----

    void game_path_success_is_remembered()
    {
        auto w = make_window();
        const QString folder = work->filePath(QStringLiteral("Velmoria"));
        const QString file = QDir(folder).filePath(QStringLiteral("data/handling.cfg"));
        write_file(file, as_read(OTHER_CARS));
        // With the slash at the end, a path that was tidied before being stored would differ from
        // the answer.
        const QString answered = folder + u'/'; // stored exactly as the dialog gave it

        prompts::script_answer(answered);
        trigger(*w, QStringLiteral("Game Path"));
        const QList<prompts::DialogCall> calls = prompts::take_dialog_calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QStringLiteral("folder"));
        QCOMPARE(calls[0].caption, QStringLiteral("Select Velmoria Folder"));
        QVERIFY(shown_messages().isEmpty());
        QCOMPARE(list_texts(*w), (QStringList{QStringLiteral("BANSHEE"), QStringLiteral("MESA")}));
        QVERIFY(w->current_filepath);
        // Both sides are resolved to their canonical form, so a doubled slash or a link in the
        // temporary path makes no difference.
        QCOMPARE(QFileInfo(*w->current_filepath).canonicalFilePath(),
                 QFileInfo(file).canonicalFilePath());
        QCOMPARE(w->status_label->text(), QStringLiteral("Loaded: handling.cfg"));
        QCOMPARE(QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor"))
                     .value(QStringLiteral("game_path"))
                     .toString(),
                 answered);

        // The next start reads that folder's file and makes it the Save target.
        w.reset();
        // make_window also writes the shipped handling.txt again, so the list below shows that the
        // remembered folder is read in preference to it.
        auto next = make_window();
        QCOMPARE(list_texts(*next),
                 (QStringList{QStringLiteral("BANSHEE"), QStringLiteral("MESA")}));
        QVERIFY(next->current_filepath);
        QCOMPARE(QFileInfo(*next->current_filepath).canonicalFilePath(),
                 QFileInfo(file).canonicalFilePath());
    }

    void game_path_failures_change_nothing_data()
    {
        // Empty means an empty folder, the word comments means a file with comment lines only, and
        // any other text is a folder path to create.
        QTest::addColumn<QString>("make"); // what the chosen folder holds
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // "%1": the handling path in native form
        // The kind tells two cases apart: nothing at data/handling.cfg is critical and names the
        // path, while something there that yields no vehicle is a warning without a path.
        QTest::newRow("no data folder") << "" << int(Kind::Critical) << "File not found:\n%1";
        QTest::newRow("data without handling.cfg")
            << "data/" << int(Kind::Critical) << "File not found:\n%1";
        QTest::newRow("comment lines only")
            << "comments" << int(Kind::Warning) << "File is empty or corrupt.";
        QTest::newRow("handling.cfg is a folder")
            << "data/handling.cfg/" << int(Kind::Warning) << "File is empty or corrupt.";
    }

    void game_path_failures_change_nothing()
    {
        QFETCH(QString, make);
        QFETCH(int, kind);
        QFETCH(QString, text);

        auto w = make_window();
        const QString target = work->filePath(QStringLiteral("current.cfg"));
        write_file(target, as_read(OTHER_CARS));
        load(*w, target);
        // Keeps the document's pointer, so the check after the failed command sees whether the
        // same object is still in use.
        const auto document = w->data;
        const QString status = w->status_label->text();

        const QString folder = work->filePath(QStringLiteral("game"));
        QVERIFY(QDir().mkpath(folder));
        const QString handling = folder + QStringLiteral("/data/handling.cfg");
        if (make == QStringLiteral("comments"))
            write_file(handling, "; nothing here\n% nor here\n");
        else if (!make.isEmpty())
            QVERIFY(QDir().mkpath(QDir(folder).filePath(make)));

        prompts::script_answer(folder);
        trigger(*w, QStringLiteral("Game Path"));
        const QList<prompts::Shown> shown = prompts::take_shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(shown[0].kind), kind);
        QCOMPARE(shown[0].title, QStringLiteral("Error"));
        // The path is filled in only where the text has a place for it, since arg prints a warning
        // for a text without one.
        QCOMPARE(shown[0].text, text.contains(QStringLiteral("%1"))
                                    ? text.arg(QDir::toNativeSeparators(handling))
                                    : text);

        QCOMPARE(w->data, document);
        QCOMPARE(w->current_filepath, std::optional<QString>(target));
        QCOMPARE(list_texts(*w), (QStringList{QStringLiteral("BANSHEE"), QStringLiteral("MESA")}));
        QCOMPARE(w->status_label->text(), status);
        // A folder that failed must not be remembered, or the next start would try it again.
        QVERIFY(!QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor"))
                     .contains(QStringLiteral("game_path")));

        // Shows that the document and its target still belong together after the failure: Save
        // writes the old document to the old file.
        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        QCOMPARE(read_file(target), as_written(OTHER_CARS));
    }

    void game_path_cancelled_changes_nothing()
    {
        auto w = make_window();
        const auto before = w->data;
        trigger(*w, QStringLiteral("Game Path"));
        QCOMPARE(w->data, before);
        QVERIFY(!w->current_filepath);
        // Without a choice even the status text from start-up stays.
        QCOMPARE(w->status_label->text(),
                 texts::strict(QStringLiteral("en"), QStringLiteral("status_ready")));
    }

    // ---- Save ----

    void save_without_target_data()
    {
        QTest::addColumn<bool>("with_default");
        QTest::newRow("only the shipped default file") << true;
        QTest::newRow("no document at all") << false;
    }

    void save_without_target()
    {
        QFETCH(bool, with_default);
        auto w = make_window(with_default);
        QCOMPARE(bool(w->data), with_default);
        trigger(*w, QStringLiteral("Save"));
        // The shipped file is shown but is not a Save target, so Save refuses in both rows, with a
        // document and without one.
        QCOMPARE(shown_messages(), QStringList{QStringLiteral("warning|Error|No file loaded.")});
        // Hidden files are listed too, so a backup or a dot-named temporary file left beside the
        // shipped file would show up.
        QCOMPARE(QDir(resources_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 with_default ? QStringList{QStringLiteral("handling.txt")} : QStringList{});
        QCOMPARE(read_file(resources::DEFAULT_HANDLING()),
                 with_default ? as_read(STARTUP_CARS) : QByteArray("<missing>"));
    }

    void backup_names_data()
    {
        // The part after the last dot is replaced by .cfg.bak, so handling.txt and handling.cfg
        // get the same backup name. A name without an extension just gets the ending added. A dot
        // at the very start or end does not begin an extension, so .cfg becomes .cfg.cfg.bak and
        // the trailing dot is kept.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backup");
        QTest::newRow("cfg") << "handling.cfg"
                             << "handling.cfg.bak";
        QTest::newRow("txt") << "handling.txt"
                             << "handling.cfg.bak";
        QTest::newRow("no extension") << "handling"
                                      << "handling.cfg.bak";
        QTest::newRow("two dots") << "my.handling.cfg"
                                  << "my.handling.cfg.bak";
        // Only the last part, .bak, is dropped: handling.cfg remains and gets .cfg.bak, so the new
        // backup does not replace the file it is made from.
        QTest::newRow("a backup itself") << "handling.cfg.bak"
                                         << "handling.cfg.cfg.bak";
        QTest::newRow("leading dot only") << ".cfg"
                                          << ".cfg.cfg.bak";
        QTest::newRow("trailing dot") << "handling."
                                      << "handling..cfg.bak";
    }

    // Save right after Load: the backup is the file as it was, the file is in the
    // writer's form, and nothing else appears in the folder.
    void backup_names()
    {
        QFETCH(QString, name);
        QFETCH(QString, backup);
#ifdef Q_OS_WIN
        if (name.endsWith(QLatin1Char('.')))
            QSKIP("Windows drops a trailing dot from a file name: no such file can exist");
#endif
        auto w = make_window();
        const QString path = work->filePath(name);
        write_file(path, as_read(OTHER_CARS));
        load(*w, path);

        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        QCOMPARE(w->status_label->text(), QStringLiteral("Saved successfully"));
        QCOMPARE(read_file(path), as_written(OTHER_CARS));
        // The backup must match the spacing of the original, which shows that it is a copy of the
        // file and not the document written a second time.
        QCOMPARE(read_file(work->filePath(backup)), as_read(OTHER_CARS));
        // Sorted to match the order of the folder listing. The listing includes hidden files, so a
        // leftover of the Save would break the equality.
        QStringList expected{name, backup};
        expected.sort();
        QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    void txt_and_cfg_share_one_backup()
    {
        auto w = make_window();
        const QString txt = work->filePath(QStringLiteral("handling.txt"));
        const QString cfg = work->filePath(QStringLiteral("handling.cfg"));
        const QString bak = work->filePath(QStringLiteral("handling.cfg.bak"));
        // The two comment lines tell the files apart inside the one backup they share.
        write_file(txt, as_read(STARTUP_CARS, QStringLiteral("; txt")));
        write_file(cfg, as_read(OTHER_CARS, QStringLiteral("; cfg")));

        load(*w, txt);
        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(read_file(bak), as_read(STARTUP_CARS, QStringLiteral("; txt")));
        load(*w, cfg);
        trigger(*w, QStringLiteral("Save"));
        // The second Save replaces the backup of the txt file: the shared name keeps only the
        // latest one.
        QCOMPARE(read_file(bak), as_read(OTHER_CARS, QStringLiteral("; cfg")));
        QCOMPARE(shown_messages(), (QStringList{SAVED_BOX, SAVED_BOX}));
    }

    // An edit typed into the fields reaches the file; the second Save backs up what the
    // first one wrote.
    void two_saves_in_a_row()
    {
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("handling.cfg"));
        write_file(path, as_read(STARTUP_CARS));
        load(*w, path);
        select(*w, QStringLiteral("INFERNUS"));
        // INFERNUS goes from 1400.0 to 1234.5, typed as a user would.
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1234.5"));
        QCOMPARE(record_value(*w, QStringLiteral("INFERNUS"), QStringLiteral("mass")),
                 QStringLiteral("1234.5"));

        trigger(*w, QStringLiteral("Save"));
        const QByteArray first = read_file(path);
        // Exactly one token differs from the file as the writer lays it out: every other
        // value keeps its text ("4000.0", "0.0"), not the editor's form of it.
        QList<QStringList> edited = STARTUP_CARS;
        // Index 1 is INFERNUS in file order, and token 1 of its line is the mass, after the
        // identifier at 0.
        edited[1][1] = QStringLiteral("1234.5");
        QCOMPARE(first, as_written(edited));
        QCOMPARE(read_file(path + QStringLiteral(".bak")), as_read(STARTUP_CARS));

        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("999"));
        trigger(*w, QStringLiteral("Save"));
        // The backup now holds the result of the first Save, with 1234.5. The file as it was
        // before the editing is no longer kept anywhere.
        QCOMPARE(read_file(path + QStringLiteral(".bak")), first);
        edited[1][1] = QStringLiteral("999");
        QCOMPARE(read_file(path), as_written(edited));
        QCOMPARE(shown_messages(), (QStringList{SAVED_BOX, SAVED_BOX}));
    }

    void save_after_target_removed_writes_anew()
    {
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("handling.cfg"));
        write_file(path, as_read(OTHER_CARS));
        load(*w, path);
        QVERIFY(QFile::remove(path));

        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        QCOMPARE(read_file(path), as_written(OTHER_CARS));
        // There was no file to back up, so the Save only writes the new one and leaves no backup
        // behind.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    }

    void backup_keeps_times_and_permissions()
    {
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("handling.cfg"));
        write_file(path, as_read(OTHER_CARS));
        load(*w, path); // reading moves the access time, so the times are set after it
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(1600000000);
        // Save reads the file before the backup, to see that no other program changed it;
        // a read moves an access time that is older than the file's last change (or than
        // a day), so the one set here lies ahead and stays as set.
        const QDateTime accessed =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3600);
        {
            // The file has to be open for its times to be set, and the block closes it before Save
            // reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
            QVERIFY(f.setFileTime(accessed, QFileDevice::FileAccessTime));
        }
        // Owner read and write plus group read, a mode a newly created file would hardly have by
        // chance, so a match shows that it was copied.
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));

        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        const QString bak = path + QStringLiteral(".bak");
        const QFileInfo info(bak);
        // Qt also reports what the current user may do, in flags of their own. The mask drops them
        // and leaves the nine bits of owner, group and others.
        const QFile::Permissions all_modes = QFile::ReadOwner | QFile::WriteOwner |
                                             QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::WriteGroup | QFile::ExeGroup |
                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // kept_mode gives the part of the mode that the comparison can expect on the platform
        // running the test.
        QCOMPARE(info.permissions() & all_modes, support::kept_mode(mode));
        QCOMPARE(info.fileTime(QFileDevice::FileModificationTime), modified);
        QCOMPARE(info.fileTime(QFileDevice::FileAccessTime), accessed);
        QCOMPARE(read_file(bak), as_read(OTHER_CARS));
    }

    // Failures that root cannot bypass. After each one the document keeps its edit and
    // the status text stays, so the user can save again.
    void save_failures_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("backup_of_previous"); // the backup holds the file as it was
        QTest::newRow("disk full at the backup") << "limit below file" << false;
        // Refused before any file is touched: the text would not read back.
        QTest::newRow("engine type that would not read back") << "limit below new text" << false;
        QTest::newRow("folder at the backup path") << "folder at backup" << false;
        QTest::newRow("folder at the target path") << "folder at target" << false;
        QTest::newRow("target folder removed") << "folder removed" << false;
        QTest::newRow("character above U+00FF") << "wide character" << false;
    }

    void save_failures()
    {
        QFETCH(QString, cause);
        QFETCH(bool, backup_of_previous);

        auto w = make_window();
        const QString folder = work->filePath(QStringLiteral("game/data"));
        const QString path = folder + QStringLiteral("/handling.cfg");
        const QString bak = path + QStringLiteral(".bak");
        const QByteArray previous = as_read(STARTUP_CARS);
        write_file(path, previous);
        load(*w, path);
        select(*w, QStringLiteral("MESA"));
        // The edit comes before the obstacle, so there is something to lose: the checks after the
        // failure look for 1777 and the status Modified.
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1777"));
        // The type fields take one letter of theirs only: a longer text and a wide
        // character come from documents made otherwise, which the writer refuses or writes.
        if (cause == QStringLiteral("limit below new text"))
            w->data->cars.find(QStringLiteral("MESA"))
                ->set(QStringLiteral("engineType"), QString(300, u'P'));
        // This letter lies beyond the one-byte characters that the file is written in, so it has
        // no byte to be saved as.
        if (cause == QStringLiteral("wide character"))
            w->data->cars.find(QStringLiteral("MESA"))
                ->set(QStringLiteral("driveType"), QStringLiteral("Ж"));
        const QString status = w->status_label->text();
        QCOMPARE(status, QStringLiteral("Modified"));

        if (cause == QStringLiteral("folder at backup"))
            QVERIFY(QDir().mkpath(bak));
        if (cause == QStringLiteral("folder at target")) {
            // The file has to go first: mkpath cannot make a folder where a file of that name
            // exists.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        }
        if (cause == QStringLiteral("folder removed")) {
#ifdef Q_OS_WIN
            QSKIP("Windows keeps a folder the editor watches for changes until the watch ends, "
                  "so it cannot be taken away under the open file");
#endif
            QVERIFY(QDir(folder).removeRecursively());
        }

        // The limit lasts for this block only, so it does not cut off what the test run writes
        // afterwards.
        if (cause.startsWith(QStringLiteral("limit"))) {
#ifdef Q_OS_UNIX
            // The backup of the previous file fits under the second limit, the new text does not.
            const FileSizeLimit limit(cause == QStringLiteral("limit below file")
                                          ? previous.size() / 2
                                          : previous.size() + 16);
            QVERIFY(limit.active);
            trigger(*w, QStringLiteral("Save"));
#else
            QSKIP("a file-size limit needs setrlimit");
#endif
        } else {
            trigger(*w, QStringLiteral("Save"));
        }

        const QList<prompts::Shown> shown = prompts::take_shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Kind::Critical);
        QCOMPARE(shown[0].title, QStringLiteral("Error"));
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Save failed:\n")),
                 qPrintable(shown[0].text));
        // Something must follow the fixed first line, so the user gets a reason and not just the
        // fact of failure.
        QVERIFY(shown[0].text.size() > QStringLiteral("Save failed:\n").size());

        // A failed Save must not claim success in the status bar: it still says Modified, as it
        // did before the command.
        QCOMPARE(w->status_label->text(), status);
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 QStringLiteral("1777"));
        if (cause == QStringLiteral("folder removed")) {
            QVERIFY(!QFileInfo::exists(folder));
        } else if (cause == QStringLiteral("folder at target")) {
            QVERIFY(QFileInfo(path).isDir());
            // The folder in the target's place is no file to copy, so no backup is made either.
            QVERIFY(!QFileInfo::exists(bak));
        } else {
            // In the remaining cases the old file is untouched to the byte, spacing included. This
            // shows that a failing Save does not damage the target on its way.
            QCOMPARE(read_file(path), previous);
        }
        if (backup_of_previous)
            QCOMPARE(read_file(bak), previous);
        // Both texts are refused before the backup step, so not even a backup file may exist.
        if (cause == QStringLiteral("wide character") ||
            cause == QStringLiteral("limit below new text"))
            QVERIFY(!QFileInfo::exists(bak));
        // The folder in the way is left as it was and is not removed to make room for the backup.
        if (cause == QStringLiteral("folder at backup"))
            QVERIFY(QFileInfo(bak).isDir());
    }

    // Permission failures need an ordinary user: root writes read-only files.
    void permission_failures_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only file") << "read-only file";
        QTest::newRow("folder not writable") << "read-only folder";
    }

    void permission_failures()
    {
        QFETCH(QString, cause);
#ifndef Q_OS_UNIX
        QSKIP("runs the case as another user, which needs a Unix system");
#else
        const QString folder = work->filePath(QStringLiteral("game"));
        const QString path = folder + QStringLiteral("/handling.cfg");
        const QString bak = folder + QStringLiteral("/handling.cfg.bak");
        // Without a shipped file the helper starts with no document, so the path it is given is
        // the only file it works on.
        const QString empty_resources = work->filePath(QStringLiteral("res"));
        const QString config = work->filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(empty_resources) && QDir().mkpath(config));
        const QByteArray previous = as_read(OTHER_CARS);
        write_file(path, previous);
        const bool read_only_file = cause == QStringLiteral("read-only file");
        auto chmod = [](const QString &p, mode_t mode) {
            return ::chmod(QFile::encodeName(p).constData(), mode) == 0;
        };
        // A temporary folder is open to its owner only, and the helper may run as another user. It
        // has to reach the files, write its settings in config and read the resource folder.
        QVERIFY(chmod(work->path(), 0777) && chmod(config, 0777) && chmod(empty_resources, 0755));
        // Each row closes one door and leaves the other open. In the folder row the file itself is
        // writable, and the Save fails because no backup can be created beside it; in the file row
        // the folder accepts the backup and the target refuses the write.
        QVERIFY(chmod(folder, read_only_file ? 0777 : 0555));
        QVERIFY(chmod(path, read_only_file ? 0444 : 0666));

        QStringList lines;
        {
            QProcess helper;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // This variable also selects the mode: main runs the helper instead of the tests when
            // it is set.
            env.insert(QStringLiteral("FILE_COMMANDS_HELPER"), path);
            env.insert(QStringLiteral("FILE_COMMANDS_RESOURCES"), empty_resources);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            helper.setProcessEnvironment(env);
            const QString self = QCoreApplication::applicationFilePath();
            // Root could write in spite of the mode bits, so the child is started under user and
            // group 65534 without further groups. For an ordinary user the program starts itself
            // directly.
            if (::geteuid() == 0) {
                if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                    QSKIP(
                        "running as root and setpriv is missing: no ordinary user to run the case");
                helper.start(QStringLiteral("setpriv"),
                             {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), self});
            } else {
                helper.start(self, {});
            }
            // Waits two minutes at most, so a helper that hangs fails the test instead of blocking
            // the run.
            QVERIFY(helper.waitForFinished(120000));
            QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                     helper.readAllStandardError().constData());
            const QString out = QString::fromLocal8Bit(helper.readAllStandardOutput());
            // Keeps only lines in the form that describe gives, so other output of the helper does
            // not disturb the count. Questions are not among the kinds kept.
            for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
                if (line.startsWith(QStringLiteral("critical|")) ||
                    line.startsWith(QStringLiteral("information|")) ||
                    line.startsWith(QStringLiteral("warning|")))
                    lines << line;
        }
        // The test needs write access again, so that the temporary folder can be emptied and
        // removed at the end.
        QVERIFY(chmod(folder, 0777));

        // Both Saves fail: a read-only file first at the write (after a read-only backup
        // was made), then at the backup, which is now read-only itself.
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QStringLiteral("critical|Error|Save failed:/")),
                     qPrintable(line));
        QCOMPARE(read_file(path), previous);
        if (read_only_file) {
            QCOMPARE(read_file(bak), previous);
            // The backup took over the mode 0444 of the file, so none of the three write bits may
            // be set. This is what makes the second Save fail at the backup.
            QCOMPARE(QFileInfo(bak).permissions() &
                         (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        } else {
            QVERIFY(!QFileInfo::exists(bak));
        }
#endif
    }

    // ---- Restore Default ----

    void restore_after_edit()
    {
        auto w = make_window();
        select(*w, QStringLiteral("MESA"));
        QDoubleSpinBox *mass = decimal_field(*w, QStringLiteral("mass"));
        type_into(mass, QStringLiteral("42"));
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 QStringLiteral("42"));

        QTest::mouseClick(w->reset_btn, Qt::LeftButton);
        const VehicleRecord *restored = w->data->cars.find(QStringLiteral("MESA"));
        QVERIFY(restored);
        // The whole record is compared, not just the mass, so a value that was not restored would
        // show.
        QCOMPARE(*restored, *w->original_data->cars.find(QStringLiteral("MESA")));
        // The field on screen has to follow the record; otherwise the next edit would start from
        // the old 42.
        QCOMPARE(mass->value(), 1500.0);
        QCOMPARE(w->status_label->text(), QStringLiteral("Modified")); // untouched by the refresh
        QCOMPARE(w->data->cars.sorted_ids(),
                 (QStringList{QStringLiteral("INFERNUS"), QStringLiteral("MESA")}));

        // The restored record is a copy: a new edit never reaches the snapshot.
        type_into(mass, QStringLiteral("43"));
        // Would the record be shared with the snapshot, the 43 would appear here, and a second
        // Restore Default would bring back the edit.
        QCOMPARE(w->original_data->cars.find(QStringLiteral("MESA"))
                     ->value_or(QStringLiteral("mass"), {}),
                 QStringLiteral("1500.0"));
    }

    void restore_after_reading_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("after Load") << "Load File";
        QTest::newRow("after Game Path") << "Game Path";
    }

    // Restore Default gives the vehicle back what it had in the file as last read, not
    // in the shipped sample read at start-up.
    void restore_after_reading()
    {
        QFETCH(QString, command);
        auto w = make_window();
        const QString folder = work->filePath(QStringLiteral("game"));
        const QString path = folder + QStringLiteral("/data/handling.cfg");
        write_file(path, as_read(OTHER_CARS));
        // Game Path asks for the folder and finds data/handling.cfg in it, while Load asks for the
        // file itself. Both rows end up reading the same file.
        prompts::script_answer(command == QStringLiteral("Game Path") ? folder : path);
        trigger(*w, command);
        select(*w, QStringLiteral("MESA"));
        QDoubleSpinBox *mass = decimal_field(*w, QStringLiteral("mass"));
        type_into(mass, QStringLiteral("3333"));
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 QStringLiteral("3333"));

        QTest::mouseClick(w->reset_btn, Qt::LeftButton);
        // The expected 2222.0 is the value in the file just read; 1500.0 would mean that the
        // start-up snapshot was still in use.
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 QStringLiteral("2222.0"));
        QCOMPARE(mass->value(), 2222.0);

        // Saved, the file is the one read, byte for byte as the writer lays it out.
        trigger(*w, QStringLiteral("Save"));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        // The restored mass has its old text 2222.0, not 2222 as the editor would write it, so the
        // saved bytes show no trace of the edit.
        QCOMPARE(read_file(path), as_written(OTHER_CARS));
    }

    void restore_without_snapshot_or_selection_does_nothing()
    {
        // The first window has no document and so no snapshot. The second has both but no selected
        // vehicle, and its whole document must stay equal.
        auto w = make_window(false);
        w->reset_vehicle();
        QVERIFY(!w->data);
        auto v = make_window();
        const HandlingDocument before = *v->data;
        v->reset_vehicle();
        QCOMPARE(*v->data, before);
    }

    // ---- menu bar ----

    void menu_structure_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("texts_of"); // the language whose texts are expected
        QTest::newRow("en") << "en"
                            << "en";
        QTest::newRow("es") << "es"
                            << "es";
        QTest::newRow("unknown code falls back to en") << "xx"
                                                       << "en";
    }

    void menu_structure()
    {
        QFETCH(QString, lang);
        QFETCH(QString, texts_of);
        auto w = make_window(false);
        // Sets the code directly and rebuilds only the menu bar, so the fallback to English is
        // tested for the menus alone.
        w->current_lang = lang;
        w->setup_menubar();
        // Looks up the expected texts by texts_of, not by the code set in the window, so the
        // unknown code is held to the English table.
        auto t = [&](const char *key) { return texts::strict(texts_of, QString::fromLatin1(key)); };

        const QList<QAction *> menus = w->menuBar()->actions();
        QStringList titles;
        for (QAction *m : menus)
            titles << m->text();
        QCOMPARE(titles, (QStringList{t("menu_file"), t("menu_edit"), t("menu_filters"),
                                      t("menu_tools"), t("menu_settings"), t("menu_help")}));

        auto entries = [](QAction *menu_action) {
            QStringList out;
            for (QAction *a : menu_action->menu()->actions()) {
                // An entry that is checkable or disabled adds a second item behind its text. The
                // list then differs from the expected one unless the marker is expected, as it is
                // for Undo and Redo.
                out << (a->isSeparator() ? QStringLiteral("---") : a->text());
                if (a->isCheckable() || !a->isEnabled())
                    out << QStringLiteral("<checkable or disabled>");
            }
            return out;
        };
        QCOMPARE(
            entries(menus[0]),
            (QStringList{t("action_load"), t("action_recent"), t("action_save"), t("action_path"),
                         t("action_export"), QStringLiteral("---"), t("action_exit")}));
        // Index 4 follows Load, Recent, Save and Game Path; the entry opens a submenu and does
        // nothing by itself.
        QAction *export_entry = menus[0]->menu()->actions()[4];
        QVERIFY(export_entry->menu());
        QCOMPARE(entries(export_entry), (QStringList{"CFG", "TXT", "HTML", "JSON", "PDF"}));
        // Nothing to undo or redo yet.
        QCOMPARE(entries(menus[1]),
                 (QStringList{t("action_undo"), QStringLiteral("<checkable or disabled>"),
                              t("action_redo"), QStringLiteral("<checkable or disabled>"),
                              QStringLiteral("---"), t("action_find")}));
        QCOMPARE(entries(menus[2]),
                 (QStringList{t("filter_all"), t("filter_sports"), t("filter_offroad"),
                              t("filter_lowrider"), t("filter_bikes"), t("filter_boats"),
                              t("filter_air")}));
        QCOMPARE(entries(menus[3]), (QStringList{t("tool_calc"), t("tool_comp")}));
        QCOMPARE(entries(menus[4]), QStringList{t("action_open_settings")});
        QCOMPARE(entries(menus[5]), (QStringList{t("guide"), t("about")}));
        QCOMPARE(menus[0]->menu()->actions()[2]->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+S")));
        if (texts_of == QStringLiteral("es")) {
            // The literal texts here and below do not come from the table, so they also catch a
            // table that returns the same wrong text to the window and to the test.
            QCOMPARE(titles[4], QStringLiteral("Configuracion"));
            QCOMPARE(export_entry->text(), QStringLiteral("Exportar Como..."));
        } else {
            QCOMPARE(titles[0], QStringLiteral("File"));
            QCOMPARE(entries(menus[2]).at(2), QStringLiteral("Off-Road"));
        }
        // The old menus are gone, not only taken off the bar.
        QCOMPARE(w->menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 6);
    }

    void filter_entries_set_the_filter()
    {
        auto w = make_window();
        trigger(*w, QStringLiteral("Off-Road"));
        QCOMPARE(w->current_filter, QStringLiteral("offroad"));
        trigger(*w, QStringLiteral("All"));
        QCOMPARE(w->current_filter, QStringLiteral("all"));
    }

    void ctrl_s_saves_once_per_press()
    {
        auto w = make_window(false);
        // Builds the bar three times in a row, with a language change between, to see whether
        // older Save entries stay alive.
        w->setup_menubar();
        w->current_lang = QStringLiteral("es");
        w->setup_menubar();
        w->current_lang = QStringLiteral("en");
        w->setup_menubar();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        int with_shortcut = 0;
        // Searches all actions below the window, including those of menus no longer on the bar. Qt
        // treats a key that belongs to two active shortcuts as ambiguous and triggers neither
        // command normally, so a leftover would break Ctrl+S.
        for (QAction *a : w->findChildren<QAction *>())
            with_shortcut += a->shortcut() == QKeySequence(QStringLiteral("Ctrl+S"));
        QCOMPARE(with_shortcut, 1);

        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("Ctrl+S")));
        // With no document each press gives exactly one warning, which makes the number of Saves
        // visible without a file.
        QCOMPARE(shown_messages(), QStringList{QStringLiteral("warning|Error|No file loaded.")});
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(shown_messages(), QStringList{QStringLiteral("warning|Error|No file loaded.")});
    }

    // The Settings entry rebuilds the menu bar from inside its own handler (a language
    // change in the dialog): the new bar works and the old entries leave no shortcut.
    void rebuild_from_the_settings_entry()
    {
        auto w = make_window(false);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        bool dialog_seen = false;
        // The entry opens a modal dialog, and trigger returns only after it closes. The timer is
        // set first, so that its code runs inside the dialog's own event loop.
        QTimer::singleShot(0, w.get(), [&] {
            auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
            dialog_seen = dialog != nullptr;
            w->current_lang = QStringLiteral("es");
            w->setup_menubar();
            // Ends the dialog's loop; without it trigger below would not return.
            if (dialog)
                dialog->reject();
        });
        trigger(*w, QStringLiteral("Open Settings..."));
        QVERIFY(dialog_seen);
        QVERIFY(find_action(w->menuBar(), QStringLiteral("Abrir Configuracion...")));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        // The text comes from the new language, and there is just one message, so the shortcut
        // reaches the new entry only.
        QCOMPARE(shown_messages(),
                 QStringList{QStringLiteral("warning|Error|No hay ningun archivo cargado.")});
        // Objects given to deleteLater go when their delete events are handled. Sending these now
        // makes sure that the count below sees no menu that is only waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 6);
    }

    void tools_without_document()
    {
        auto w = make_window(false);
        trigger(*w, QStringLiteral("Interactive Calculator"));
        trigger(*w, QStringLiteral("Visual Comparator"));
        // The calculator and the comparator need a document, so nothing opens and no message
        // appears. The guide and the About window open without one. Tool windows are found as
        // children of the main window.
        QCOMPARE(w->findChildren<InteractiveCalculator *>().size(), 0);
        QCOMPARE(w->findChildren<BarComparator *>().size(), 0);
        trigger(*w, QStringLiteral("Technical Guide"));
        trigger(*w, QStringLiteral("About"));
        QCOMPARE(w->findChildren<TechnicalGuide *>().size(), 1);
        QCOMPARE(w->findChildren<AboutDialog *>().size(), 1);
        QVERIFY(w->findChildren<TechnicalGuide *>().first()->isVisible());
        QVERIFY(w->findChildren<AboutDialog *>().first()->isVisible());
    }

    void tools_follow_selection_and_document()
    {
        auto w = make_window();
        trigger(*w, QStringLiteral("Interactive Calculator")); // nothing selected yet
        QCOMPARE(w->findChildren<InteractiveCalculator *>().size(), 0);
        select(*w, QStringLiteral("INFERNUS"));
        trigger(*w, QStringLiteral("Interactive Calculator"));
        trigger(*w, QStringLiteral("Interactive Calculator"));
        // Each trigger opens a window of its own; an open calculator is not brought forward
        // instead. Being non-modal, they can stand side by side.
        QCOMPARE(w->findChildren<InteractiveCalculator *>().size(), 2);
        for (InteractiveCalculator *c : w->findChildren<InteractiveCalculator *>())
            QVERIFY(c->isVisible() && !c->isModal());

        // Another document without the selected identifier: no vehicle is selected, so
        // the calculator has nothing to open; the comparator takes the new document.
        const QString path = work->filePath(QStringLiteral("other.cfg"));
        write_file(path, as_read(OTHER_CARS));
        load(*w, path);
        QCOMPARE(w->vid_display->text(), HandlingEditor::INITIAL_TITLE);
        trigger(*w, QStringLiteral("Interactive Calculator"));
        // Still the two from before: OTHER_CARS has no INFERNUS, so the Load cleared the
        // selection.
        QCOMPARE(w->findChildren<InteractiveCalculator *>().size(), 2);
        trigger(*w, QStringLiteral("Visual Comparator"));
        const QList<BarComparator *> comparators = w->findChildren<BarComparator *>();
        QCOMPARE(comparators.size(), 1);
        // The comparator shares the window's new document instead of holding a copy, so the
        // pointers are equal.
        QCOMPARE(comparators.first()->data, std::shared_ptr<const HandlingDocument>(w->data));
    }

    void exit_closes_the_window()
    {
        auto w = make_window(false);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        trigger(*w, QStringLiteral("Exit"));
        QVERIFY(!w->isVisible());
        // Nothing was edited, so Exit must not ask about saving.
        QVERIFY(shown_messages().isEmpty());
    }

    // Load and Game Path replace the document: unsaved edits are settled first, as
    // closing does, and only a Save that worked, or Discard, lets the command go on.
    void replacing_with_unsaved_edits_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("choice"); // prompts::Choice
        QTest::addColumn<bool>("save_fails");
        QTest::addColumn<QString>("question");
        using C = prompts::Choice;
        // The question names the file without its folder and says which command is waiting.
        const QString load =
            QStringLiteral("Save changes to first.cfg before loading another file?");
        const QString game =
            QStringLiteral("Save changes to first.cfg before choosing the game folder?");
        QTest::newRow("Load, Save") << "Load File" << int(C::Save) << false << load;
        QTest::newRow("Load, Discard") << "Load File" << int(C::Discard) << false << load;
        QTest::newRow("Load, Cancel") << "Load File" << int(C::Cancel) << false << load;
        QTest::newRow("Load, Save fails") << "Load File" << int(C::Save) << true << load;
        QTest::newRow("Game Path, Save") << "Game Path" << int(C::Save) << false << game;
        QTest::newRow("Game Path, Discard") << "Game Path" << int(C::Discard) << false << game;
        QTest::newRow("Game Path, Cancel") << "Game Path" << int(C::Cancel) << false << game;
    }

    void replacing_with_unsaved_edits()
    {
        QFETCH(QString, command);
        QFETCH(int, choice);
        QFETCH(bool, save_fails);
        QFETCH(QString, question);
        auto w = make_window();
        // The file has a folder to itself, so the failing case can remove that folder without
        // touching the next file.
        const QString first = work->filePath(QStringLiteral("one/first.cfg"));
        write_file(first, as_read(STARTUP_CARS));
        load(*w, first);
        const QString folder = work->filePath(QStringLiteral("game"));
        const QString next = command == QStringLiteral("Game Path")
                                 ? folder + QStringLiteral("/data/handling.cfg")
                                 : work->filePath(QStringLiteral("other.cfg"));
        write_file(next, as_read(OTHER_CARS));
        select(*w, QStringLiteral("MESA"));
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1999"));
        QVERIFY(w->isWindowModified());
        // Drops the dialog call of the first Load, so the count further down covers only the
        // command under test.
        prompts::take_dialog_calls();
        if (save_fails) {
#ifdef Q_OS_WIN
            // Windows keeps a folder the editor watches until the watch ends: a folder in
            // the file's place makes the Save fail there instead.
            QVERIFY(QFile::remove(first));
            QVERIFY(QDir().mkpath(first));
#else
            QVERIFY(QDir(work->filePath(QStringLiteral("one"))).removeRecursively());
#endif
        }

        const auto answer = prompts::Choice(choice);
        prompts::script_choice(answer);
        // Queued in all rows, even where the command should stop before it asks for a file; the
        // count of dialog calls then shows whether it asked.
        prompts::script_answer(command == QStringLiteral("Game Path") ? folder : next);
        trigger(*w, command);

        const QStringList shown = shown_messages();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0], QStringLiteral("question|Unsaved changes|") + question);
        // Save counts only if it worked. A failed Save has the same result as Cancel: the edits,
        // the target and the document stay.
        const bool saved = answer == prompts::Choice::Save && !save_fails;
        const bool went_on = saved || answer == prompts::Choice::Discard;
        // The choice Save gives a second message, either the success or the error; Discard and
        // Cancel leave only the question.
        QCOMPARE(shown.size(), answer == prompts::Choice::Save ? 2 : 1);
        if (saved)
            QCOMPARE(shown[1], SAVED_BOX);
        else if (save_fails)
            QVERIFY(shown[1].startsWith(QStringLiteral("critical|Error|Save failed:\n")));
        // Skipped when the Save was made to fail, because the file is then no longer there to
        // read.
        if (!save_fails)
            QCOMPARE(read_file(first).contains("1999"), saved);
        // The file dialog opens only once the edits are settled.
        QCOMPARE(prompts::take_dialog_calls().size(), went_on ? 1 : 0);
        QCOMPARE(w->current_filepath, std::optional<QString>(went_on ? next : first));
        // 2222.0 is MESA's mass in the file loaded next, and 1999 is the typed value that must
        // survive when the command stops.
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 went_on ? QStringLiteral("2222.0") : QStringLiteral("1999"));
        QCOMPARE(w->isWindowModified(), !went_on);
    }

    // Export As never writes over the file that Save writes, nor over its backup, by
    // whatever name the user reaches it: nothing is written and the message says why.
    void export_onto_the_open_file_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("target"); // how the export's path reaches a file
        QTest::addColumn<bool>("refused");
        QTest::newRow("CFG onto the Save target") << "CFG"
                                                  << "target" << true;
        QTest::newRow("JSON onto the Save target") << "JSON"
                                                   << "target" << true;
        QTest::newRow("TXT through a hard link") << "TXT"
                                                 << "hard link" << true;
        QTest::newRow("HTML through a symbolic link") << "HTML"
                                                      << "symbolic link" << true;
        QTest::newRow("PDF through another spelling of the path") << "PDF"
                                                                  << "dot path" << true;
        QTest::newRow("JSON onto the backup") << "JSON"
                                              << "backup" << true;
        QTest::newRow("CFG onto the backup before it exists") << "CFG"
                                                              << "no backup yet" << true;
        QTest::newRow("TXT through a link to the backup not made yet")
            << "TXT"
            << "link to no backup yet" << true;
        QTest::newRow("JSON beside it") << "JSON"
                                        << "beside" << false;
    }

    void export_onto_the_open_file()
    {
#ifndef Q_OS_UNIX
        QSKIP("hard and symbolic links are made with POSIX means here");
#else
        QFETCH(QString, format);
        QFETCH(QString, target);
        QFETCH(bool, refused);
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("game/data/handling.cfg"));
        const QString backup = work->filePath(QStringLiteral("game/data/handling.cfg.bak"));
        write_file(path, as_read(STARTUP_CARS));
        load(*w, path);
        select(*w, QStringLiteral("MESA"));
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1999"));
        // Only this row saves first, which creates the backup and clears the modified state. In
        // the others the typed 1999 stays unsaved, so the check at the end can see that an export
        // does not count as a Save.
        const bool with_backup = target == QStringLiteral("backup");
        if (with_backup) {
            QVERIFY(w->save_current_file());
            QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
        }
        // Taken after the optional Save. Where no backup exists the second read gives the marker
        // for a missing file, and the comparison at the end still holds.
        const QByteArray file_before = read_file(path);
        const QByteArray backup_before = read_file(backup);

        QString chosen = path;
        const QString other = work->filePath(QStringLiteral("elsewhere.") + format.toLower());
        // A hard link is a second name for the same file, with a path that has nothing in common
        // with the first. Comparing paths, even resolved ones, would not find it.
        if (target == QStringLiteral("hard link"))
            QCOMPARE(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                0);
        if (target == QStringLiteral("symbolic link"))
            QVERIFY(QFile::link(path, other));
        // This link points to a file that does not exist yet, so it cannot be recognised by the
        // file behind it, only by where it leads. Writing through it would create the backup.
        if (target == QStringLiteral("link to no backup yet"))
            QVERIFY(QFile::link(backup, other));
        // The word link is in three of the row names, and all of these reach the file through the
        // name in elsewhere.
        if (target.contains(QStringLiteral("link")) || target == QStringLiteral("beside"))
            chosen = other;
        // Resolves to game/data/handling.cfg, since data/.. leads back to game, but the text
        // differs from the path of the open file.
        if (target == QStringLiteral("dot path"))
            chosen = work->filePath(QStringLiteral("game/./data/../data/handling.cfg"));
        if (with_backup || target == QStringLiteral("no backup yet"))
            chosen = backup;
        prompts::take_dialog_calls();

        prompts::script_answer(chosen);
        // The formats are entries of the export submenu, which find_action reaches through the
        // File menu.
        trigger(*w, format);
        const QStringList shown = shown_messages();
        QCOMPARE(shown.size(), 1);
        if (!refused) {
            // This message is in Spanish although the window runs in English, so the test spells
            // it out instead of taking it from the texts table.
            QCOMPARE(shown[0], QStringLiteral("information|Éxito|Archivo exportado correctamente "
                                              "como ") +
                                   format);
            // The accepted row exports JSON, whose text begins with a brace.
            QVERIFY(read_file(chosen).startsWith("{"));
        } else {
            QCOMPARE(shown[0],
                     QStringLiteral("critical|Error|No se pudo exportar:\n%1 is the file that Save "
                                    "writes, or its backup; an export there would replace it. "
                                    "Choose another file.")
                         .arg(chosen));
        }
        // The handling file and its backup are byte for byte as they were, and no backup
        // appeared where there was none.
        QCOMPARE(read_file(path), file_before);
        QCOMPARE(read_file(backup), backup_before);
        // A backup may exist only where the test made one by saving; a refused export must not
        // leave even an empty file there.
        QCOMPARE(QFileInfo::exists(backup), with_backup);
        QCOMPARE(w->current_filepath, std::optional<QString>(path));
        QCOMPARE(w->isWindowModified(), !with_backup);
#endif
    }

    // Closing with unsaved edits asks first; Save closes only once the file is saved.
    void close_with_unsaved_edits_data()
    {
        QTest::addColumn<QString>("how"); // "Exit" or the title bar's close
        QTest::addColumn<bool>("save_target");
        QTest::addColumn<int>("choice"); // prompts::Choice
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("file_saved");
        using C = prompts::Choice;
        QTest::newRow("Exit, Save") << "Exit" << true << int(C::Save) << true << true;
        QTest::newRow("title bar, Save") << "close" << true << int(C::Save) << true << true;
        QTest::newRow("Exit, Discard") << "Exit" << true << int(C::Discard) << true << false;
        QTest::newRow("title bar, Cancel") << "close" << true << int(C::Cancel) << false << false;
        QTest::newRow("no Save target, Discard")
            << "Exit" << false << int(C::Discard) << true << false;
        QTest::newRow("no Save target, Cancel")
            << "close" << false << int(C::Cancel) << false << false;
    }

    void close_with_unsaved_edits()
    {
        QFETCH(QString, how);
        QFETCH(bool, save_target);
        QFETCH(int, choice);
        QFETCH(bool, closed);
        QFETCH(bool, file_saved);
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("handling.cfg"));
        write_file(path, as_read(STARTUP_CARS));
        if (save_target)
            load(*w, path);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Without a Save target the title still names the shipped file that is shown, and so does
        // the question on closing.
        QCOMPARE(w->windowTitle(),
                 (save_target ? QStringLiteral("handling.cfg") : QStringLiteral("handling.txt")) +
                     QStringLiteral("[*] - Velmoria Handling Editor"));
        select(*w, QStringLiteral("MESA"));
        QVERIFY(!w->isWindowModified());
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1999"));
        QVERIFY(w->isWindowModified());

        // Queued before the window is closed, because the question is asked during that call.
        prompts::script_choice(prompts::Choice(choice));
        if (how == QStringLiteral("Exit"))
            trigger(*w, QStringLiteral("Exit"));
        else
            w->close();
        const QList<prompts::Shown> shown = prompts::take_shown();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].kind, Kind::Question);
        QCOMPARE(shown[0].text, QStringLiteral("Save changes to %1 before closing?")
                                    .arg(save_target ? QStringLiteral("handling.cfg")
                                                     : QStringLiteral("handling.txt")));
        QCOMPARE(w->isVisible(), !closed);
        // In the rows without a Save target the file in work was never loaded, so it must not hold
        // the edit either.
        QCOMPARE(read_file(path).contains("1999"), file_saved);
        // Discard lets the window close but does not undo the edits, so it remains marked as
        // modified; only a Save clears the mark.
        QCOMPARE(w->isWindowModified(), !file_saved);
    }

    // A Save that fails keeps the window open with its edits.
    void close_with_failing_save_stays_open()
    {
        auto w = make_window();
        const QString path = work->filePath(QStringLiteral("game/data/handling.cfg"));
        write_file(path, as_read(STARTUP_CARS));
        load(*w, path);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        select(*w, QStringLiteral("MESA"));
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1999"));
#ifdef Q_OS_WIN
        // Windows keeps a folder the editor watches until the watch ends: a folder in the
        // file's place makes the Save fail there instead.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
#else
        QVERIFY(QDir(work->filePath(QStringLiteral("game"))).removeRecursively());
#endif
        prompts::script_choice(prompts::Choice::Save);
        w->close();
        // The failed Save cancels the closing, so the edits that exist only in this window are not
        // lost.
        QVERIFY(w->isVisible());
        QVERIFY(w->isWindowModified());
        const QStringList shown = shown_messages();
        // The question comes first and then the error of the Save it led to.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].startsWith(QStringLiteral("critical|Error|Save failed:")));
    }

    // A file whose reading stopped early says where, and how much was left out.
    void stopped_reading_is_reported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Load") << "Load File";
        QTest::newRow("Game Path") << "Game Path";
        // The empty command stands for reading the file at start-up, without any menu entry.
        QTest::newRow("start-up") << "";
    }

    void stopped_reading_is_reported()
    {
        QFETCH(QString, command);
        const QString folder = work->filePath(QStringLiteral("game"));
        const QString path = folder + QStringLiteral("/data/handling.cfg");
        // The drive-type pair one token late leaves no room for the steering lock.
        QStringList cut = vehicle(QStringLiteral("CUT"), QStringLiteral("1.0")).mid(0, 20);
        cut[14] = QStringLiteral("9");
        cut[15] = QStringLiteral("R");
        cut[16] = QStringLiteral("P");
        QByteArray bytes = as_read({STARTUP_CARS[0], cut, STARTUP_CARS[1], OTHER_CARS[1]});
        // Neither a comment nor a line of too few tokens was ever a vehicle: only the two
        // vehicle lines count, as handling-tool check counts them.
        bytes += "; a comment\nMESA 1 2\n";
        write_file(path, bytes);
        const QString expected =
            QStringLiteral("Reading stopped at line 3: that vehicle line ends before its "
                           "steering lock. 2 later lines were not read as vehicles.");
        // At start-up the file comes from the remembered game folder, and the report goes to the
        // status bar instead of a message box.
        if (command.isEmpty()) {
            QSettings(QStringLiteral("TARVELIN"), QStringLiteral("HandlingEditor"))
                .setValue(QStringLiteral("game_path"), folder);
            auto w = make_window();
            QCOMPARE(w->status_label->text(), expected);
            QVERIFY(shown_messages().isEmpty());
            return;
        }
        auto w = make_window();
        prompts::script_answer(command == QStringLiteral("Game Path") ? folder : path);
        trigger(*w, command);
        // Only the vehicle before the stop is listed; CUT itself is left out too.
        QCOMPARE(list_texts(*w), QStringList{QStringLiteral("MESA")});
        QCOMPARE(shown_messages(),
                 QStringList{QStringLiteral("warning|File read in part|") + expected});
    }

    // A file a merge left with conflict markers is read (the last line of the vehicle
    // wins), and the user is told before a Save settles it unseen.
    void merge_conflict_markers_are_reported()
    {
        const QString path = work->filePath(QStringLiteral("handling.cfg"));
        const QStringList ours = vehicle(QStringLiteral("MESA"), QStringLiteral("1500.0"));
        const QStringList theirs = vehicle(QStringLiteral("MESA"), QStringLiteral("1600.0"));
        write_file(path,
                   QStringList{QStringLiteral("; cars"), QStringLiteral("<<<<<<< ours"),
                               ours.join(u'\t'), QStringLiteral("======="), theirs.join(u'\t'),
                               QStringLiteral(">>>>>>> theirs"), STARTUP_CARS[1].join(u'\t')}
                       .join(u'\n')
                       .toLatin1());
        auto w = make_window();
        load(*w, path);
        // The later of the two MESA lines wins, so 1600.0 replaces 1500.0.
        QCOMPARE(record_value(*w, QStringLiteral("MESA"), QStringLiteral("mass")),
                 QStringLiteral("1600.0"));
        // The three markers belong to one conflict and count as one, reported at the line where it
        // opens.
        QCOMPARE(shown_messages(),
                 QStringList{QStringLiteral(
                     "warning|Unresolved merge conflict|Line 2 holds a merge conflict marker (1 "
                     "in all). Each vehicle between the markers shows the values of its last "
                     "line; resolve the conflict before you save.")});
    }

    // A note naming a vehicle, a cut-short line of a vehicle already read and the vehicle
    // lines after it keep their text at Save: only the edited value changes.
    void save_of_a_file_read_in_part_keeps_its_other_lines()
    {
        // This cut line names MESA again, unlike the one in stopped_reading_is_reported, so a
        // writer that looked only at the identifier would take it for the record to update.
        QStringList cut = vehicle(QStringLiteral("MESA"), QStringLiteral("1.0")).mid(0, 20);
        cut[14] = QStringLiteral("9");
        cut[15] = QStringLiteral("R");
        cut[16] = QStringLiteral("P");
        // These lines are separated by blanks, not TABs. A writer that laid them out anew would
        // turn the blanks into TABs, and the comparison at the end would see it.
        const QByteArray rest =
            cut.join(u' ').toLatin1() + "\n" + STARTUP_CARS[1].join(u' ').toLatin1() + "\nMESA 1 2";
        // Begins with the identifier of a vehicle but is no vehicle line; an edit of MESA must not
        // land here, although it comes first in the file.
        const QByteArray note = "MESA tuned by me 1 2 3\n";
        const QString path = work->filePath(QStringLiteral("handling.cfg"));
        write_file(path, note + STARTUP_CARS[0].join(u'\t').toLatin1() + "\n" + rest);
        auto w = make_window();
        load(*w, path);
        QCOMPARE(shown_messages().size(), 1); // the stop, as stopped_reading_is_reported shows
        select(*w, QStringLiteral("MESA"));
        type_into(decimal_field(*w, QStringLiteral("mass")), QStringLiteral("1234.5"));

        trigger(*w, QStringLiteral("Save"));
        QStringList edited = STARTUP_CARS[0];
        edited[1] = QStringLiteral("1234.5");
        // Only token 1 of the second line differs, 1500.0 becoming 1234.5. The note before it and
        // all lines after it come back as they were read.
        QCOMPARE(read_file(path),
                 support::platform_lines(note + edited.join(u'\t').toLatin1() + "\n" + rest));
        QCOMPARE(shown_messages(), QStringList{SAVED_BOX});
    }
};

int main(int argc, char **argv)
{
    // Decided before any QApplication exists, since a process can hold only one and the helper
    // makes its own. This branch is the reason for a main written by hand instead of QTEST_MAIN.
    if (qEnvironmentVariableIsSet("FILE_COMMANDS_HELPER"))
        return run_permission_helper(argc, argv);
    QApplication app(argc, argv);
    TestFileCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_commands.moc"
