// Drives the real main window: start-up from the shipped and the stored game file, the
// frame, the vehicle list, the field editor and the search and category filter.

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "handling/field_defs.h"
#include "handling/handling_parser.h"
#include "handling/line_layout.h"
#include "handling/vehicle_categories.h"
#include "support/files.h"
#include "support/lines.h"
#include "ui/themes.h"
#include "ui/translations.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The order in which the field editor is expected to hold its fields. field_groups compares the
// keys of field_widgets with this list, and tab_order_shows_every_stop derives its Tab stops from
// it, so a field added to or moved in the editor has to be changed here too. It has 26 keys: 20
// decimal, 4 whole-number and 2 text fields. suspHighSpd is left out on purpose, because the line
// has a token for it but the editor has no widget.
const QStringList FIELD_ORDER = {
    "mass",         "turnMass",     "dragMult",      "percentSubmerged", "numGears",
    "maxVelocity",  "engineAccel",  "engineInertia", "driveType",        "engineType",
    "brakeDecel",   "brakeBias",    "abs",           "steeringLock",     "tractionMult",
    "tractionLoss", "tractionBias", "suspForce",     "suspDamp",         "suspUpper",
    "suspLower",    "suspBias",     "suspAntiDive",  "seatOffset",       "collisionMult",
    "monetaryValue"};

// A vehicle line with its drive-type token at 14; values may be overridden per key.
// A short line ends after steeringLock, so the record has no suspension or later keys.
QString vehicle_line(const QString &id, const QHash<QString, QString> &values = {},
                     bool short_line = false)
{
    // Looks a key up in the overrides and falls back to the default text. Texts go into the line
    // exactly as given, so a test can place forms such as "0,8" or "abc" there. An override for a
    // key that is not asked for below, or that belongs to the omitted part of a short line, has no
    // effect and raises no error.
    auto v = [&](const char *key, const char *fallback) {
        return values.value(QString::fromLatin1(key), QString::fromLatin1(fallback));
    };
    // The position in this list is the token number: the identifier is 0, mass is 1 and driveType
    // is 14. The fixed "7" and "8" at 4 and 5 have no key. These 20 tokens therefore give a record
    // 17 keyed values (20 less the identifier and those two), which is the number
    // short_line_fields_are_disabled expects.
    QStringList tokens = {id,
                          v("mass", "1500.0"),
                          v("turnMass", "4000.0"),
                          v("dragMult", "2.0"),
                          "7",
                          "8",
                          v("percentSubmerged", "80"),
                          v("tractionMult", "0.75"),
                          v("tractionLoss", "0.85"),
                          v("tractionBias", "0.5"),
                          v("numGears", "5"),
                          v("maxVelocity", "200.0"),
                          v("engineAccel", "25.0"),
                          v("engineInertia", "10.0"),
                          v("driveType", "R"),
                          v("engineType", "P"),
                          v("brakeDecel", "8.0"),
                          v("brakeBias", "0.5"),
                          v("abs", "0"),
                          v("steeringLock", "30.0")};
    if (!short_line) {
        // Ten further tokens, 20 to 29, which make a full line of 30. suspHighSpd at 22 has to
        // stay in its place although no field shows it; without it the later values would each
        // move one token to the left and be read under the wrong key.
        tokens << v("suspForce", "1.2") << v("suspDamp", "0.1") << v("suspHighSpd", "0.0")
               << v("suspUpper", "0.3") << v("suspLower", "-0.15") << v("suspBias", "0.5")
               << v("suspAntiDive", "0.3") << v("seatOffset", "0.25") << v("collisionMult", "0.6")
               << v("monetaryValue", "25000");
    }
    // Single spaces separate the tokens. writer_form splits on exactly that, so an identifier or
    // value containing a space would become two tokens.
    return tokens.join(' ');
}

// Builds a whole file: one comment line, then a default line for each identifier in the order
// given, with a line break at the end. The order is kept as it comes so that tests can pass
// identifiers unsorted, such as ZETA before ALPHA, and see the list sort them.
QString vehicles_file(const QStringList &ids)
{
    QStringList lines = {"; vehicles for the window tests"};
    for (const QString &id : ids)
        lines << vehicle_line(id);
    return lines.join('\n') + '\n';
}

using support::write_file;

// Encodes the text as Latin-1 before writing it. Characters outside that set cannot be represented
// and would be lost, so a test that needs other bytes in a file has to call write_file itself.
void write_text(const QString &path, const QString &text)
{
    write_file(path, text.toLatin1());
}

// Writes a picture of a single colour. The format follows from the suffix of the path, because
// save() gets no format argument; ".jpg" gives a lossy file and ".png" an exact one, which decides
// how strictly a test may compare colours afterwards.
void write_picture(const QString &path, int width, int height, const QColor &colour)
{
    // The folder has to exist first, since QImage::save creates none.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path), qPrintable(path));
}

// Every vehicle of the list, or only the rows its view shows.
QStringList item_texts(const VehicleList *list, bool visible_only = false)
{
    QStringList texts;
    if (visible_only) {
        // The view's own model holds just the rows that pass the search and the category filter,
        // whereas count() and text() below run over the full list. In the filters test the first
        // way can give one row while count() stays at 13.
        const QAbstractItemModel *shown = list->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            texts << shown->index(row, 0).data().toString();
        return texts;
    }
    for (int row = 0; row < list->count(); ++row)
        texts << list->text(row);
    return texts;
}

// Counts the paint events of a widget that reach a rectangle of it.
struct PaintsSeen : QObject {
    // The rectangle is in the coordinates of the watched widget, as the region of a paint event
    // is. The filter is installed at once, so paints still pending from earlier changes are
    // counted too unless the caller lets them run first.
    PaintsSeen(QWidget *widget, const QRect &rect) : rect_(rect) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent *>(event)->region().intersects(rect_))
            ++seen;
        // False passes the event on, so the widget still paints itself; true would swallow the
        // paint that is being observed.
        return false;
    }
    int seen = 0;

private:
    QRect rect_;
};

// Gives the row within the full list, hidden rows included, so the result can be handed to
// isRowHidden or setCurrentRow. The comparison is exact and case-sensitive and the first match
// wins. An identifier that is not listed gives -1.
int find_row(const VehicleList *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->text(row) == text)
            return row;
    }
    return -1;
}

// Gives null both for an unknown key and for a field of another kind. number_forms relies on the
// second case: it asks for the decimal editor first and treats null as "this is a whole-number
// field".
QDoubleSpinBox *decimal(const HandlingEditor &w, const QString &key)
{
    const auto *f = w.field(key);
    return f ? qobject_cast<QDoubleSpinBox *>(f->editor) : nullptr;
}

// QSpinBox and QDoubleSpinBox are separate classes under QAbstractSpinBox, so the cast does not
// mistake a decimal field for a whole-number one; it gives null for it.
QSpinBox *integer(const HandlingEditor &w, const QString &key)
{
    const auto *f = w.field(key);
    return f ? qobject_cast<QSpinBox *>(f->editor) : nullptr;
}

// The counterpart for the two type fields, driveType and engineType. Number fields give null here,
// although a spin box has a line edit inside, because the cast looks at the field's editor itself.
QLineEdit *text_field(const HandlingEditor &w, const QString &key)
{
    const auto *f = w.field(key);
    return f ? qobject_cast<QLineEdit *>(f->editor) : nullptr;
}

// Lists the keys a record really holds, in the order of its fields. A record read from a short
// line has fewer keys than one from a full line, and that difference is what the caller counts.
QStringList record_keys(const VehicleRecord &record)
{
    QStringList keys;
    for (const auto &entry : record.fields())
        keys << entry.first;
    return keys;
}

// Vehicle lines as the writer lays them out: tokens apart by tabs, no final line break.
QByteArray writer_form(const QStringList &lines)
{
    // Tests that compare a saved file byte for byte start from this form. If the file began with
    // spaces or a final line break, saving could change bytes that no edit had touched, and the
    // comparison would say nothing about the edits.
    QStringList out = {"; vehicles for the window tests"};
    for (const QString &line : lines)
        out << line.split(' ').join('\t');
    return support::platform_lines(out.join('\n').toLatin1());
}

// Key presses, focus and shortcuts need the window to be active and not just visible, so tests
// that use them open the window through here. When activation fails, the check records the failure
// and leaves this helper; the calling test then carries on with its next statement.
void show_active(HandlingEditor &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Selects through the list, as a click would, so title, picture and fields follow. An identifier
// not in the list passes row -1 on to setCurrentRow, so a misspelt one shows up as a wrong
// selection later and not here.
void select(HandlingEditor &w, const QString &id)
{
    w.vehicle_list->setCurrentRow(find_row(w.vehicle_list, id));
}

// Types into a field as a user does: the focus, all its text selected, the keys.
void type_into(QWidget *editor, const QString &text)
{
    // Selecting the old text first makes the typed keys replace it instead of being inserted into
    // it. With an empty text nothing is typed and the old text merely stays selected, which
    // emptied_field_shows_the_stored_value uses before it presses Backspace.
    editor->setFocus();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        spin->selectAll();
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    QTest::keyClicks(editor, text);
}

// The text as the user reads it, not the value behind it: a mass of 1500 gives "1500.00", or
// "1500,00" under a German locale. The editor must be a spin box or a line edit, since the second
// cast is used without a null check.
QString shown_text(const QWidget *editor)
{
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->text();
    return qobject_cast<const QLineEdit *>(editor)->text();
}

// For the two number kinds only; the editor of a type field must not be passed. It reads the value
// and not the text, so the result does not depend on the locale or on the number of decimals
// shown.
double shown_number(const QWidget *editor)
{
    if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(editor))
        return spin->value();
    return qobject_cast<const QSpinBox *>(editor)->value();
}

// Triggers the menu entry with this text.
void trigger(HandlingEditor &w, const QString &text)
{
    // Looks through all actions below the window, not just one menu, and takes the first enabled
    // one whose text matches exactly. The text must be in the window's current language. A
    // disabled entry is passed over, so asking for one ends in the failure below.
    for (QAction *action : w.findChildren<QAction *>()) {
        if (action->text() == text && action->isEnabled()) {
            // The command runs to its end inside this call, dialogs and questions included.
            // Answers for them therefore have to be scripted before trigger() is called, not after
            // it.
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no entry " + text));
}

// Saves through the File menu; what the message boxes said, as "title|text".
QStringList save(HandlingEditor &w)
{
    // Empties the record of message boxes first, so that what is returned belongs to this Save
    // alone and not to a box shown earlier in the test.
    prompts::take_shown();
    // The entry is looked up by its text in the language the window has now, so the helper also
    // works after change_lang, as in marks_follow_the_changes with "ru".
    trigger(w, texts::strict(w.current_lang, "action_save"));
    QStringList shown;
    for (const prompts::Shown &box : prompts::take_shown())
        shown << box.title + '|' + box.text;
    return shown;
}

QColor centre_colour(const QPixmap &pixmap)
{
    // Reads one pixel in the middle, where a scaled picture cannot show edge effects. For the 240
    // by 100 picture of MESA that is the pixel at (120, 50).
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Needed for pictures that went through JPEG, whose compression shifts colours slightly. Each
// channel may differ by at most 39: for pure red, a red part of 216 passes and 215 does not.
// Pictures stored as PNG are compared exactly instead.
bool near_colour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 &&
           qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

// Each test gets its own temporary folder, empty settings and the C locale from init(). A test
// first writes its files and settings and only then creates a HandlingEditor, because the
// constructor reads them; the window helpers below keep that order. Functions ending in _data
// supply rows, and the test of the same name runs once per row, with init() and cleanup() around
// each run. Message boxes and file dialogs are scripted: a test queues the answers beforehand and
// collects what was shown afterwards.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Replaced in init(), which deletes the folder of the test before together with its content.
    // The path functions below read it anew on each call, so a path kept from one test is
    // worthless in the next.
    std::unique_ptr<QTemporaryDir> dir;

    QString base() const { return dir->filePath("base"); }
    QString game_folder() const { return dir->filePath("game"); }
    // The setting "game_path" holds the game folder, and the editor adds data/handling.cfg to it
    // by itself. Tests therefore store game_folder() and write to game_file(); storing the file's
    // own path would make it look for the wrong place.
    QString game_file() const { return dir->filePath("game/data/handling.cfg"); }

    // Writes one setting under the same two names the editor uses, so the next window created
    // finds it. sync() puts the value into the permanent storage before the function returns.
    static void store(const QString &key, const QVariant &value)
    {
        QSettings settings("TARVELIN", "HandlingEditor");
        settings.setValue(key, value);
        settings.sync();
    }
    // Opens the settings afresh and so sees what a window has written. A key that was never stored
    // gives an invalid value, whose toString() is empty; startup_documents compares with exactly
    // that when no game folder was set.
    static QVariant stored(const QString &key)
    {
        QSettings settings("TARVELIN", "HandlingEditor");
        return settings.value(key);
    }

    // A window whose Save target is the game file holding these bytes.
    std::unique_ptr<HandlingEditor> window_on_game_file(const QByteArray &bytes)
    {
        // File first, then the setting, then the window: the constructor loads the game file and
        // makes it the Save target. The bytes are written as they are, with no text conversion, so
        // a later read can be compared with them exactly.
        write_file(game_file(), bytes);
        store("game_path", game_folder());
        return std::make_unique<HandlingEditor>();
    }

    // A window over a default file holding these vehicle lines.
    std::unique_ptr<HandlingEditor> window_with(const QStringList &lines)
    {
        // No comment line is added here, unlike in vehicles_file, and no game path is stored. The
        // window therefore shows these vehicles but has no file to save to; a test that has to
        // save needs window_on_game_file.
        write_text(resources::DEFAULT_HANDLING(), lines.join('\n') + '\n');
        return std::make_unique<HandlingEditor>();
    }

private slots:
    // Runs once before all tests. From here on boxes and dialogs are answered from the script and
    // recorded, so no test stops at a box that waits for a click.
    void initTestCase() { prompts::set_scripted(true); }

    void init()
    {
        // A new folder for each run, so that pictures and handling files of one test cannot be
        // found by another.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QDir().mkpath(base());
        // Redirects the default handling file, the picture folder and the other resources to the
        // empty folder. This has to happen before a test asks resources for a path, since
        // window_with writes to the path it gets from there.
        resources::set_base_dir(base());
        QSettings settings("TARVELIN", "HandlingEditor");
        // The settings are kept per user and not inside the temporary folder, so they outlive a
        // test. A game path left from the previous one would point into a folder that has just
        // been deleted, and a stored theme or language would change what the next window shows.
        settings.clear();
        settings.sync();
        // A style sheet set by a theme belongs to the application and stays after its window is
        // gone. startup_theme checks whether the sheet is empty, so it has to start out empty.
        qApp->setStyleSheet(QString());
        // Fixes the decimal point in the texts that spin boxes show. Without it, expected texts
        // such as "1500.00" would depend on the language of the machine the tests run on.
        QLocale::setDefault(QLocale::c());
    }

    // Runs after a failed test as well, so a check that ends a German-locale test early does not
    // leave its locale behind. Boxes nobody asked about are dropped, so they cannot be counted in
    // the next test.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        prompts::take_shown();
    }

    // ---- start-up ----

    void startup_documents_data()
    {
        // Each row combines a default file, present or not, with one state of the game file, and
        // states which vehicles appear, whether a document exists and whether Save has a target.
        // The two flags are independent: a window can show the default's vehicles and still have
        // nowhere to save.
        QTest::addColumn<bool>("with_default");
        QTest::addColumn<QString>("game"); // "", "file", "removed", "folder" or "empty"
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("has_data");
        QTest::addColumn<bool>("save_target");

        QTest::newRow("neither file") << false << "" << QStringList() << false << false;
        // The default file is written with ZETA first, so these items also show that the list is
        // sorted. There is no Save target, because the default is not a file of the user's.
        QTest::newRow("only the default")
            << true << "" << QStringList{"ALPHA", "ZETA"} << true << false;
        QTest::newRow("default and game file")
            << true << "file" << QStringList{"GAMECAR"} << true << true;
        QTest::newRow("game file only")
            << false << "file" << QStringList{"GAMECAR"} << true << true;
        QTest::newRow("stored game file removed")
            << true << "removed" << QStringList{"ALPHA", "ZETA"} << true << false;
        // A folder with the name handling.cfg exists as a path but cannot be read as a file. It
        // has to count as unreadable, so the default is taken and no Save target is set.
        QTest::newRow("game file is a folder")
            << true << "folder" << QStringList{"ALPHA", "ZETA"} << true << false;
        QTest::newRow("unreadable game file, no default")
            << false << "folder" << QStringList() << false << false;
        // A file that can be read but holds no vehicles is still a loaded document: the list is
        // empty, the default is not used in its place, and Save goes to the game file. Only a file
        // that cannot be read leads to the default.
        QTest::newRow("game file without vehicles")
            << true << "empty" << QStringList() << true << true;
    }

    void startup_documents()
    {
        QFETCH(bool, with_default);
        QFETCH(QString, game);
        QFETCH(QStringList, items);
        QFETCH(bool, has_data);
        QFETCH(bool, save_target);

        if (with_default)
            write_text(resources::DEFAULT_HANDLING(), vehicles_file({"ZETA", "ALPHA"}));
        // The "removed" state writes the file before deleting it, so that the folder game/data
        // exists and just the file in it is gone.
        if (game == "file" || game == "removed")
            write_text(game_file(), vehicles_file({"GAMECAR"}));
        if (game == "removed")
            QVERIFY(QFile::remove(game_file()));
        if (game == "folder")
            QVERIFY(QDir().mkpath(game_file()));
        if (game == "empty")
            write_text(game_file(), "; comments only\n\n");
        if (!game.isEmpty())
            store("game_path", game_folder());

        // The constructor alone does all the loading; the window is not even shown. Everything the
        // test sets up must therefore stand above this line.
        HandlingEditor w;
        QCOMPARE(item_texts(w.vehicle_list), items);
        QCOMPARE(bool(w.data), has_data);
        QCOMPARE(bool(w.original_data), has_data);
        if (has_data) {
            QCOMPARE(w.data->cars.sorted_ids(), items);
            // Equal content in two separate objects: original_data is what later edits are
            // compared with and restored from. If both pointers shared one document, an edit would
            // change the reference along with the data and nothing would ever count as changed.
            QCOMPARE(*w.original_data, *w.data);
            QVERIFY(w.original_data.get() != w.data.get());
        }
        QCOMPARE(w.current_filepath.has_value(), save_target);
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link; the two spellings would differ as text while naming the same file.
        if (save_target)
            QCOMPARE(QFileInfo(*w.current_filepath).canonicalFilePath(),
                     QFileInfo(game_file()).canonicalFilePath());
        // The stored folder is never cleared by start-up.
        QCOMPARE(stored("game_path").toString(), game.isEmpty() ? QString() : game_folder());
        // Start-up selects nothing, even when vehicles were loaded; the user's first click does.
        QVERIFY(!w.vehicle_list->currentIndex().isValid());
        QVERIFY(!w.current_vehicle);
        // No box appears in any row, not even for an unreadable game file: start-up falls back
        // without asking the user anything.
        QVERIFY(prompts::take_shown().isEmpty());
    }

    // The snapshot is a deep copy: editing the shown record leaves it alone.
    void startup_snapshot_is_independent()
    {
        auto w = window_with({vehicle_line("MESA")});
        w->vehicle_list->setCurrentRow(0);
        // Setting the value from code takes the same way into the record as typing does. 999.0 is
        // stored as "999", without decimals, while the snapshot must keep "1500.0" letter for
        // letter as it stood in the file.
        decimal(*w, "mass")->setValue(999);
        QCOMPARE(*w->data->cars.find("MESA")->value(u"mass"), QString("999"));
        QCOMPARE(*w->original_data->cars.find("MESA")->value(u"mass"), QString("1500.0"));
    }

    void startup_unreadable_game_file_as_ordinary_user()
    {
#ifndef Q_OS_UNIX
        QSKIP("read permission is withdrawn through Unix permission bits; this system has none");
#else
        QString runner;
        QStringList runner_args;
        // Root can read a file whatever its permission bits say, so a run as root has to start the
        // helper under another user. setpriv does that; without it the test is skipped instead of
        // reporting a result that means nothing.
        if (geteuid() == 0) {
            runner = QStandardPaths::findExecutable("setpriv");
            if (runner.isEmpty())
                QSKIP("running as root and setpriv is not available to drop to an ordinary user");
            // User, group and the supplementary groups are all given up. Keeping root's groups
            // could leave the helper rights it should not have.
            runner_args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        // Everything the helper needs must be reachable by the ordinary user; the game
        // file alone is readable by its owner only.
        const QString root = dir->path();
        const QString config = dir->filePath("config");
        // QTemporaryDir creates its folder for the owner alone. Others need read and execute
        // permission on it, or the helper could not even reach the files below.
        QVERIFY(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup));
        write_text(resources::DEFAULT_HANDLING(), vehicles_file({"DEFAULTCAR"}));
        write_text(game_file(), vehicles_file({"GAMECAR"}));
        QVERIFY(
            QFile::setPermissions(game_file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The settings are written by hand as an INI file because the helper runs with a
        // configuration folder of its own, and store() would write to that of the test process.
        // QSettings keeps keys without a group under [General]. Folder and file name must match
        // the two names passed to QSettings.
        QDir().mkpath(config + "/TARVELIN");
        write_text(config + "/TARVELIN/HandlingEditor.conf",
                   QString("[General]\ngame_path=%1\n").arg(game_folder()));
        // Each folder on the way needs the execute bit for others, since a file can be opened only
        // when all folders above it can be passed. The rights of the files themselves are not
        // touched here.
        for (const QString &d :
             {config, config + "/TARVELIN", base(), game_folder(), game_folder() + "/data"})
            QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);

        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // On Unix, QSettings looks for its files below this folder, so the helper finds the game
        // path written above. The offscreen platform set next spares it a display, which another
        // user might not be allowed to open.
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        helper.setProcessEnvironment(env);
        helper.setWorkingDirectory(root);
        // run_probe answers this call: it takes the base folder as its second argument, opens a
        // window and prints one "probe ..." line for each fact checked below.
        const QStringList probe = {QCoreApplication::applicationFilePath(), "--startup-probe",
                                   base()};
        if (runner.isEmpty())
            helper.start(probe.first(), probe.mid(1));
        else
            helper.start(runner, runner_args + probe);
        // Allows two minutes. The result is false on a timeout and also when the process could not
        // be started.
        QVERIFY(helper.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(helper.readAllStandardOutput());
        QVERIFY2(helper.exitCode() == 0, qPrintable(out + helper.readAllStandardError()));
        // The helper could not read the file (so the case is real) and kept the default.
        QVERIFY2(out.contains("Error: "), qPrintable(out));
        // The texts must match what run_probe prints, character for character. The line break at
        // the end belongs to the check: a list such as "DEFAULTCAR,GAMECAR" would not match.
        QVERIFY2(out.contains("probe items: DEFAULTCAR\n"), qPrintable(out));
        QVERIFY2(out.contains("probe save target: none\n"), qPrintable(out));
        QVERIFY2(out.contains("probe snapshot: DEFAULTCAR\n"), qPrintable(out));
        QVERIFY2(out.contains("probe messages: 0\n"), qPrintable(out));
#endif
    }

    void startup_theme_data()
    {
        QTest::addColumn<QVariant>("stored_theme");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QString>("stored_after");

        // With nothing stored, the window takes a default theme and also stores its name, so the
        // column for the setting afterwards is not empty.
        QTest::newRow("none stored") << QVariant() << true << "Dark Gray (1)";
        QTest::newRow("catalogue theme")
            << QVariant("Midnight Cyan (22)") << true << "Midnight Cyan (22)";
        // An unknown name gives no style sheet, and the stored name stays as it is; it is not
        // replaced by the default.
        QTest::newRow("unknown theme") << QVariant("Sunset Pink") << false << "Sunset Pink";
    }

    void startup_theme()
    {
        QFETCH(QVariant, stored_theme);
        QFETCH(bool, styled);
        QFETCH(QString, stored_after);
        // An invalid QVariant stands for "nothing stored". Storing it would create the key, and
        // that is a different case.
        if (stored_theme.isValid())
            store("theme", stored_theme);
        HandlingEditor w;
        QCOMPARE(!qApp->styleSheet().isEmpty(), styled);
        QCOMPARE(stored("theme").toString(), stored_after);
        if (styled) {
            // Labels are not named by the sheet: their text takes the theme's text colour
            // from the palette, so it stays readable on the dark background.
            w.show();
            // stored_after names the theme in use in both styled rows, including the one where the
            // window chose it itself. The iterator is used without a check, so a styled row must
            // name a theme of the table.
            const ThemePalette palette = *THEME_COLORS().find(stored_after);
            const QLabel *label = w.field("mass")->label;
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(palette[5]));
            QCOMPARE(w.status_label->palette().color(QPalette::WindowText), QColor(palette[5]));
        }
    }

    // ---- shipped files ----

    void resource_paths()
    {
        // All paths are built from the base folder that init() set. Both sides go through
        // cleanPath, so the comparison concerns the location and not the spelling of separators or
        // dots.
        QCOMPARE(resources::base_dir(), QDir::cleanPath(base()));
        QCOMPARE(resources::DEFAULT_HANDLING(), QDir::cleanPath(base() + "/handling.txt"));
        QCOMPARE(resources::IMG_DIR(), QDir::cleanPath(base() + "/IMAGEN"));
        QCOMPARE(resources::ICONO_VENTANA(), QDir::cleanPath(base() + "/icono.png"));
        QCOMPARE(resources::ABOUT_ANIMATION(), QDir::cleanPath(base() + "/Nuvra.gif"));
        QCOMPARE(resources::resource_path("IMAGEN/mesa.jpg"),
                 QDir::cleanPath(base() + "/IMAGEN/mesa.jpg"));
    }

    // The base folder of a program copied into an installed layout: its data folder when
    // that holds handling.txt, otherwise the working directory.
    void resource_base_folder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("not installed") << false;
    }

    void resource_base_folder()
    {
        QFETCH(bool, installed);
#ifdef Q_OS_WIN
        // The program name needs its suffix on Windows, where a file is otherwise not started as a
        // program.
        const QString program = dir->filePath("prefix/bin/probe.exe");
#else
        const QString program = dir->filePath("prefix/bin/probe");
#endif
#ifdef Q_OS_WIN
        const QString data = dir->filePath("prefix/bin"); // beside the program
#else
        const QString data = dir->filePath("prefix/share/tarvelin-handling-editor");
#endif
        // A third place, apart from both program and data folder and without a handling.txt.
        // Finding this folder as the result therefore shows that the working directory was used
        // and not something near the program.
        const QString work = dir->filePath("elsewhere");
        QDir().mkpath(QFileInfo(program).absolutePath());
        QDir().mkpath(data);
        QDir().mkpath(work);
        // The test program copies itself and runs the copy, because the base folder is derived
        // from where the running program lies. The copy goes into main() with "--resource-probe"
        // and prints the folder it found.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(
            QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        // The data folder exists in both rows; the presence of handling.txt inside it is the sole
        // difference, so that file is what decides.
        if (installed)
            write_text(data + "/handling.txt", vehicles_file({"INSTALLED"}));

        QProcess helper;
        helper.setWorkingDirectory(work);
        helper.start(program, {"--resource-probe"});
        QVERIFY(helper.waitForFinished(120000));
        QCOMPARE(helper.exitCode(), 0);
        // The probe ends its output with a line break, which would otherwise become part of the
        // path.
        const QString out = QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed();
        const QString expected = installed ? data : work;
        QCOMPARE(QFileInfo(out).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    }

    // ---- frame ----

    void frame_at_start_without_files()
    {
        HandlingEditor w;
        QCOMPARE(w.centralWidget(), w.central);
        QCOMPARE(w.main_layout->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(w.main_layout->spacing(), 0);
        QCOMPARE(w.main_layout->count(), 1);
        QCOMPARE(w.main_layout->itemAt(0)->widget(), w.splitter);

        // The side panel opens 280 wide beside the field editor; the line between them
        // moves, and a wider window widens only the field editor.
        QCOMPARE(w.splitter->count(), 2);
        auto *side = qobject_cast<QFrame *>(w.splitter->widget(0));
        QVERIFY(side);
        QCOMPARE(side->objectName(), QString("SidePanel"));
        // A minimum below 280 shows that the 280 measured further down is the opening width and
        // not just the narrowest the panel can be.
        QVERIFY(side->minimumWidth() < 280);
        QVERIFY(!w.splitter->childrenCollapsible());
        // 200 more than the minimum leaves the splitter room to give the panel its wished width.
        // In a window at its minimum the sizes would be forced by the layout.
        w.resize(w.minimumSizeHint().width() + 200, 700);
        w.show();
        // Splitter sizes are settled only once the window has been laid out and shown, so they are
        // read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.splitter->sizes().first(), 280);
        w.resize(w.width() + 300, w.height());
        QCoreApplication::processEvents();
        QCOMPARE(w.splitter->sizes().first(), 280);
        QVERIFY(side->isAncestorOf(w.search_edit));
        QVERIFY(side->isAncestorOf(w.vehicle_list));
        QCOMPARE(w.search_edit->placeholderText(), QString("Search vehicle..."));
        QCOMPARE(w.vehicle_list->count(), 0);
        QCOMPARE(w.vehicle_list->selectionMode(), QAbstractItemView::SingleSelection);
        // The rows are the model's, in its order: nothing between them sorts them anew.
        QCOMPARE(w.vehicle_list->model(), w.vehicle_list->vehicles());

        QCOMPARE(w.image_label->size(), QSize(240, 150));
        // Equal minimum and maximum make the size fixed: pictures of different shapes are fitted
        // into the box and cannot push the panel around.
        QCOMPARE(w.image_label->minimumSize(), w.image_label->maximumSize());
        QCOMPARE(w.image_label->styleSheet(),
                 QString("border: 1px solid #3a3a3a; border-radius: 8px; background: #151515;"));
        QVERIFY(w.image_label->text().isEmpty());
        QVERIFY(w.image_label->pixmap().isNull());

        QCOMPARE(w.vid_display->text(), QString("Handling Editor by TARVELIN"));
        QCOMPARE(w.vid_display->objectName(), QString("VehicleTitle"));
        QCOMPARE(w.vid_display->textFormat(), Qt::PlainText);
        QCOMPARE(w.reset_btn->text(), QString("Restore Default"));

        // A scroll area puts its widget into a viewport, so the area itself is two parents up from
        // editor_widget. Another container in between would break this chain and the cast would
        // give null.
        auto *scroll = qobject_cast<QScrollArea *>(w.editor_widget->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->widget(), w.editor_widget);
        QVERIFY(scroll->widgetResizable());
        QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(w.editor_widget->layout(), w.editor_layout);

        QVERIFY(!w.menuBar()->actions().isEmpty());
        QCOMPARE(w.status_label->text(), QString("System Ready"));
        QCOMPARE(w.status_label->parentWidget(), w.statusBar());
        // "[*]" is Qt's placeholder in a window title. windowTitle() returns it as it is, while on
        // screen it becomes an asterisk when the window is modified and vanishes otherwise.
        // Without it setWindowModified could not show unsaved edits in the title.
        QCOMPARE(w.windowTitle(), QString("Velmoria Handling Editor[*]"));

        // The editor before any selection: zeros and empty texts.
        for (const auto &[key, widgets] : w.field_widgets) {
            // The casts tell the kinds apart, and what is neither kind of spin box is taken to be
            // a line edit. A new kind of editor widget would need its own branch here.
            if (auto *d = qobject_cast<QDoubleSpinBox *>(widgets.editor))
                QCOMPARE(d->value(), 0.0);
            else if (auto *i = qobject_cast<QSpinBox *>(widgets.editor))
                QCOMPARE(i->value(), 0);
            else
                QVERIFY2(qobject_cast<QLineEdit *>(widgets.editor)->text().isEmpty(),
                         qPrintable(key));
        }
    }

    // Selecting a vehicle moves neither the side panel nor the list, even in the narrowest
    // window: the long start-up title once held the panel short until the first vehicle's
    // name replaced it, and the list jumped wider (and was laid out again, row by row).
    void first_selection_keeps_the_side_panel()
    {
        auto w = window_with({vehicle_line("MESA"), vehicle_line("BANSHEE")});
        // The narrowest window is the hardest case: there the width left for the panel depends
        // directly on what its labels ask for.
        w->resize(w->minimumSizeHint().width(), 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int side = w->splitter->sizes().first();
        const QSize list = w->vehicle_list->size();
        // Row 0 is BANSHEE and not MESA, because the list is sorted and does not follow the order
        // in the file.
        w->vehicle_list->setCurrentRow(0);
        QTest::qWait(50); // the layouts settle over a few passes of the event loop
        QCOMPARE(w->vid_display->text(), QString("BANSHEE"));
        QCOMPARE(w->splitter->sizes().first(), side);
        QCOMPARE(w->vehicle_list->size(), list);
    }

    void field_groups()
    {
        HandlingEditor w;
        QStringList keys;
        int decimals = 0, integers = 0, texts = 0;
        for (const auto &[key, widgets] : w.field_widgets) {
            keys << key;
            QVERIFY(widgets.label);
            // The kind recorded for a field and the class of its editor have to agree, since other
            // code picks the editor by cast. Each branch also checks the limits that number_forms
            // relies on, such as 9999999 as the largest value, and counts its kind for the totals
            // below.
            switch (widgets.kind) {
            case FieldKind::Decimal: {
                auto *spin = qobject_cast<QDoubleSpinBox *>(widgets.editor);
                QVERIFY2(spin, qPrintable(key));
                QCOMPARE(spin->decimals(), 2);
                QCOMPARE(spin->minimum(), -9999999.0);
                QCOMPARE(spin->maximum(), 9999999.0);
                QCOMPARE(spin->singleStep(), 1.0);
                QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
                // With keyboard tracking a spin box reports each new value while keys are being
                // typed. Without it a value would arrive only on leaving the field, and the typing
                // tests that read the record straight after the last key would find the old text.
                QVERIFY(spin->keyboardTracking());
                ++decimals;
                break;
            }
            case FieldKind::Integer: {
                auto *spin = qobject_cast<QSpinBox *>(widgets.editor);
                QVERIFY2(spin, qPrintable(key));
                QCOMPARE(spin->minimum(), -9999999);
                QCOMPARE(spin->maximum(), 9999999);
                QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
                QVERIFY(spin->keyboardTracking());
                ++integers;
                break;
            }
            case FieldKind::Text:
                QVERIFY2(qobject_cast<QLineEdit *>(widgets.editor), qPrintable(key));
                ++texts;
                break;
            }
        }
        // Compares the order too, not just the set of keys. The three totals that follow add up to
        // the 26 keys of FIELD_ORDER, so no field is uncounted.
        QCOMPARE(keys, FIELD_ORDER);
        QCOMPARE(decimals, 20);
        QCOMPARE(integers, 4);
        QCOMPARE(texts, 2);
        QCOMPARE(w.field("numGears")->kind, FieldKind::Integer);
        QCOMPARE(w.field("driveType")->kind, FieldKind::Text);
        // The value exists in the vehicle line but has no widget; field() answers null for it and
        // does not create an entry.
        QVERIFY(w.field("suspHighSpd") == nullptr);

        // Five titled groups in the scroll area, each a form of (label, widget) rows.
        QStringList titles, categories;
        for (const auto &[box, category] : w.group_boxes_data) {
            titles << box->title();
            categories << category;
            QVERIFY(qobject_cast<QFormLayout *>(box->layout()));
        }
        QCOMPARE(categories,
                 (QStringList{"cat_engine", "cat_brakes", "cat_traction", "cat_susp", "cat_misc"}));
        // "&" doubled, so that the group titles show it rather than an underline.
        QCOMPARE(titles, (QStringList{"Engine && Transmission", "Brakes && Control", "Tire Grip",
                                      "Suspension System", "Dimensions && Value"}));
        QCOMPARE(w.editor_layout->count(), 5);
        QCOMPARE(w.editor_layout->itemAt(0)->widget(), w.group_boxes_data.first().first);

        auto *engine = qobject_cast<QFormLayout *>(w.group_boxes_data[0].first->layout());
        QCOMPARE(engine->rowCount(), 10);
        QCOMPARE(engine->itemAt(0, QFormLayout::LabelRole)->widget(), w.field("mass")->label);
        QCOMPARE(engine->itemAt(0, QFormLayout::FieldRole)->widget(), w.field("mass")->editor);
        QCOMPARE(w.field("mass")->label->text(), QString("Mass (Kg)"));
        QCOMPARE(w.field("abs")->label->text(), QString("ABS"));
        QCOMPARE(w.field("monetaryValue")->label->text(), QString("Value"));
        auto *misc = qobject_cast<QFormLayout *>(w.group_boxes_data[4].first->layout());
        QCOMPARE(misc->itemAt(2, QFormLayout::FieldRole)->widget(),
                 w.field("monetaryValue")->editor);
    }

    // ---- the list ----

    void list_sorted_by_code_point()
    {
        // Expected order by character code: "1" (0x31) comes before the letters, and after the
        // common "BF" the next characters decide: "4" (0x34), "I" (0x49), "_" (0x5F). A sort by
        // language rules could place the underscore and the digits elsewhere. "mesa" from the file
        // is listed as "MESA".
        auto w = window_with({vehicle_line("mesa"), vehicle_line("BFINJECT"), vehicle_line("ZR350"),
                              vehicle_line("BF400"), vehicle_line("1STCAR"), vehicle_line("BF_X")});
        QCOMPARE(item_texts(w->vehicle_list),
                 (QStringList{"1STCAR", "BF400", "BFINJECT", "BF_X", "MESA", "ZR350"}));
        for (int row = 0; row < w->vehicle_list->count(); ++row)
            QVERIFY(!w->vehicle_list->isRowHidden(row));
    }

    // Refilling shows every item, none current, while the editor keeps the last vehicle.
    void refilling_the_list_keeps_the_editor()
    {
        auto w =
            window_with({vehicle_line("INFERNUS", {{"mass", "1400.0"}}), vehicle_line("MESA")});
        // A category and a search are both active before the refill, so the test can see that
        // populate_list shows rows that neither of them would have let through.
        w->set_filter("sports");
        w->vehicle_list->setCurrentRow(find_row(w->vehicle_list, "INFERNUS"));
        QTest::keyClicks(w->search_edit, "inf");
        QCOMPARE(item_texts(w->vehicle_list, true), QStringList{"INFERNUS"});

        w->populate_list();
        QCOMPARE(item_texts(w->vehicle_list, true), (QStringList{"INFERNUS", "MESA"}));
        QVERIFY(!w->vehicle_list->currentIndex().isValid());
        QCOMPARE(w->vid_display->text(), QString("INFERNUS"));
        QCOMPARE(decimal(*w, "mass")->value(), 1400.0);
        QCOMPARE(w->current_vehicle, std::optional<QString>("INFERNUS"));
        // The search text stays in its box although the refilled list no longer follows it; it
        // takes effect again when the search or the category next changes.
        QCOMPARE(w->search_edit->text(), QString("inf"));

        // Edits still go to the vehicle shown.
        decimal(*w, "mass")->setValue(1450);
        QCOMPARE(*w->data->cars.find("INFERNUS")->value(u"mass"), QString("1450"));
    }

    // ---- field editor ----

    // What a field shows and what an edit of it stores, through the real spin boxes and
    // through the value rules that the command-line tool reports with.
    void number_forms_data()
    {
        // Columns: the field, its text in the file, the number the spin box shows, and the text
        // stored once the field has been edited and set back to that number. Showing alone must
        // not write the last column into the record.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QString>("stored");

        QTest::newRow("trailing .0") << "mass"
                                     << "850.0" << QVariant(850.0) << "850";
        QTest::newRow("three decimals") << "dragMult"
                                        << "0.775" << QVariant(0.78) << "0.78";
        QTest::newRow("decimal comma") << "tractionLoss"
                                       << "0,8" << QVariant(0.8) << "0.8";
        QTest::newRow("fraction in an integer field") << "numGears"
                                                      << "5.9" << QVariant(5) << "5";
        QTest::newRow("negative fraction cut toward zero") << "percentSubmerged"
                                                           << "-7.9" << QVariant(-7) << "-7";
        QTest::newRow("not a number") << "monetaryValue"
                                      << "abc" << QVariant(0) << "0";
        // Values beyond the range of a spin box are brought to its limit, so 12000000 becomes
        // 9999999. The file's text remains until this very field is edited.
        QTest::newRow("twelve million") << "mass"
                                        << "12000000" << QVariant(9999999.0) << "9999999";
        QTest::newRow("below the range") << "suspLower"
                                         << "-12000000.5" << QVariant(-9999999.0) << "-9999999";
        QTest::newRow("integer field beyond range") << "monetaryValue"
                                                    << "12000000" << QVariant(9999999) << "9999999";
        // 3000000000 is larger than 2147483647, the largest 32-bit integer, and counts as no
        // number, which gives 0. The row before differs: 12000000 fits into 32 bits and is only
        // cut to the limit 9999999.
        QTest::newRow("integer field beyond 32 bits") << "monetaryValue"
                                                      << "3000000000" << QVariant(0) << "0";
        QTest::newRow("negative zero") << "seatOffset"
                                       << "-0.0" << QVariant(0.0) << "0";
        QTest::newRow("exponent") << "maxVelocity"
                                  << "1.5e2" << QVariant(150.0) << "150";
        QTest::newRow("exponent in an integer field") << "numGears"
                                                      << "1e1" << QVariant(10) << "10";
        QTest::newRow("point without fraction") << "brakeDecel"
                                                << "5." << QVariant(5.0) << "5";
        QTest::newRow("fraction without digits before") << "brakeBias"
                                                        << ".5" << QVariant(0.5) << "0.5";
        // 0.125 can be represented exactly in binary, so it is a true tie between 0.12 and 0.13
        // and shows which way ties go. A value like 0.775 is not exact and would prove less.
        QTest::newRow("half rounds away from zero") << "turnMass"
                                                    << "0.125" << QVariant(0.13) << "0.13";
        QTest::newRow("infinity") << "turnMass"
                                  << "inf" << QVariant(0.0) << "0";
        QTest::newRow("already the editor's form") << "engineAccel"
                                                   << "25.5" << QVariant(25.5) << "25.5";
    }

    void number_forms()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QVariant, shown);
        QFETCH(QString, stored);

        auto w = window_with({vehicle_line("TESTCAR", {{key, text}})});
        // The pointer is kept across all edits below and read through each time, so the test also
        // depends on edits changing the record in place and not replacing it.
        VehicleRecord *record = w->data->cars.find("TESTCAR");
        QVERIFY(record);
        const VehicleRecord before = *record;
        w->vehicle_list->setCurrentRow(0);
        const FieldKind kind = w->field(key)->kind;

        // Showing a record never changes it, and shows what the rule says.
        QCOMPARE(*record, before);
        QCOMPARE(w->status_label->text(), QString("System Ready"));
        if (auto *d = decimal(*w, key)) {
            QCOMPARE(d->value(), shown.toDouble());
            QCOMPARE(d->value(), field_rules::decimal_value(text));
        } else {
            QCOMPARE(integer(*w, key)->value(), shown.toInt());
            QCOMPARE(integer(*w, key)->value(), field_rules::integer_value(text));
        }

        // An edit of another field stores that field alone.
        integer(*w, key == "abs" ? "numGears" : "abs")->setValue(7);
        // The field under test keeps the file's text, "0.775" for instance, although the editor
        // shows 0.78. Rounding reaches the record only through an edit of that field.
        QCOMPARE(*record->value(key), text);
        QCOMPARE(w->status_label->text(), QString("Modified"));

        // An edit of this field that ends on the value shown stores the rule's text.
        if (auto *d = decimal(*w, key)) {
            const double value = d->value();
            // Setting a spin box to the value it already has reports no change. The value is
            // therefore moved away first, to 1.0, or to 2.0 if it is 1.0 already, and then back,
            // so that the second call counts as an edit.
            d->setValue(value == 1.0 ? 2.0 : 1.0);
            d->setValue(value);
        } else {
            QSpinBox *i = integer(*w, key);
            const int value = i->value();
            i->setValue(value == 1 ? 2 : 1);
            i->setValue(value);
        }
        QCOMPARE(*record->value(key), stored);
        // The same result is asked of the rule function directly, which ties the rule and the spin
        // boxes together: a change in one alone makes a row fail.
        QCOMPARE(field_rules::rewrite(kind, text).text, stored);
    }

    // A short line has none of the optional values: those fields show nothing and take
    // no edit, so an edit never gives the record a member its line cannot hold.
    void short_line_fields_are_disabled()
    {
        auto w = window_with({vehicle_line("SHORTY", {}, true), vehicle_line("FULL")});
        // Sorted, FULL is row 0 and SHORTY row 1.
        w->vehicle_list->setCurrentRow(1);
        const VehicleRecord *record = w->data->cars.find("SHORTY");
        const VehicleRecord before = *record;
        QCOMPARE(record_keys(*record).size(), 17);
        // Nine keys for the ten tokens a short line lacks: suspHighSpd is among the tokens but has
        // no field to disable.
        const QStringList absent = {"suspForce",  "suspDamp",      "suspUpper",
                                    "suspLower",  "suspBias",      "suspAntiDive",
                                    "seatOffset", "collisionMult", "monetaryValue"};
        for (const QString &key : absent) {
            QWidget *editor = w->field(key)->editor;
            QVERIFY2(!editor->isEnabled(), qPrintable(key));
            QCOMPARE(editor->toolTip(), QString("This vehicle's line has no such value."));
            // The box must look empty, not show 0, since 0 could be taken for a value from the
            // file. The text is trimmed because a spin box may need a blank to show nothing.
            QCOMPARE(qobject_cast<QAbstractSpinBox *>(editor)->text().trimmed(), QString());
        }
        QVERIFY(w->field("mass")->editor->isEnabled());

        decimal(*w, "mass")->setValue(1600);
        decimal(*w, "suspForce")->setValue(3); // a program setting it still stores nothing
        // The expected record is the old one with mass alone changed. Comparing whole records
        // would also reveal a suspForce that had been added, which a look at mass could not.
        VehicleRecord expected = before;
        expected.set("mass", "1600");
        QCOMPARE(*record, expected);
        QString text;
        QVERIFY(HandlingParser::build_text(*w->data, &text));
        // The edited value stands in its new form and the neighbour still as "4000.0", in the line
        // the writer would put into a file.
        QVERIFY(text.contains("SHORTY\t1600\t4000.0\t"));

        // The next vehicle with the values has its fields back.
        w->vehicle_list->setCurrentRow(0);
        QVERIFY(w->field("suspForce")->editor->isEnabled());
        QVERIFY(w->field("suspForce")->editor->toolTip().isEmpty());
        QCOMPARE(decimal(*w, "suspForce")->value(), 1.2);
    }

    void up_key_stores_the_exact_sum()
    {
        // One step adds 1.0, and 0.14 + 1.0 in double arithmetic gives 1.1400000000000001. The
        // record takes the sum with all its digits although the field shows two decimals, so the
        // text stored is not always the text seen.
        auto w = window_with({vehicle_line("STEPPER", {{"tractionBias", "0.14"}})});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->vehicle_list->setCurrentRow(0);
        QDoubleSpinBox *spin = decimal(*w, "tractionBias");
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(*w->data->cars.find("STEPPER")->value(u"tractionBias"),
                 QString("1.1400000000000001"));
    }

    void typing_into_fields()
    {
        auto w = window_with({vehicle_line("TYPER")});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->vehicle_list->setCurrentRow(0);
        const VehicleRecord *record = w->data->cars.find("TYPER");

        QDoubleSpinBox *mass = decimal(*w, "mass");
        mass->setFocus();
        mass->selectAll();
        // The record is read without leaving the field, so the typing itself must have stored the
        // value. It is stored as "1234.5", without the second decimal the field shows later.
        QTest::keyClicks(mass, "1234.5");
        QCOMPARE(*record->value(u"mass"), QString("1234.5"));

        QSpinBox *gears = integer(*w, "numGears");
        gears->setFocus();
        gears->selectAll();
        // The range of whole-number fields includes negative values. The lone "-" after the first
        // key is no number yet; the text with the 3 is what counts.
        QTest::keyClicks(gears, "-3");
        QCOMPARE(*record->value(u"numGears"), QString("-3"));

        QCOMPARE(w->status_label->text(), QString("Modified"));
    }

    // A typo in a type field would make the line no vehicle line at all: the fields take
    // one of their letters, lower case turned into upper case, and refuse the rest.
    void type_fields_take_their_letters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("drive type, lower case") << "driveType"
                                                << "f"
                                                << "F";
        QTest::newRow("drive type, four-wheel") << "driveType"
                                                << "4"
                                                << "4";
        QTest::newRow("drive type, typo refused") << "driveType"
                                                  << "x"
                                                  << "";
        // Each key meets a rule of its own: the blank is refused, "r" is accepted as "R", the next
        // blank is refused again, and "f" comes too late because the field holds a single letter.
        QTest::newRow("drive type, blanks and a second letter refused") << "driveType"
                                                                        << " r f"
                                                                        << "R";
        QTest::newRow("engine type, lower case") << "engineType"
                                                 << "e"
                                                 << "E";
        // "R" is a valid drive type but not an engine type, so each field must have its own set of
        // letters.
        QTest::newRow("engine type, drive letter refused") << "engineType"
                                                           << "R"
                                                           << "";
    }

    void type_fields_take_their_letters()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto w = window_with({vehicle_line("TYPER")});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->vehicle_list->setCurrentRow(0);
        // Kept for the rows where all typed keys are refused: the field then stays empty, and the
        // record must still hold the letter it had before.
        const QString before = w->data->cars.find("TYPER")->value(key)->toString();
        QLineEdit *edit = text_field(*w, key);
        edit->setFocus();
        edit->selectAll();
        // Deletes the selected letter. The field starts out empty for the typing, so an accepted
        // letter is not refused merely because the field was full.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // An emptied field stores nothing; a letter is stored as shown.
        QCOMPARE(*w->data->cars.find("TYPER")->value(key), shown.isEmpty() ? before : shown);
    }

    void german_locale_stores_points()
    {
        // Has to come before the window is created: a widget takes over the default locale when it
        // is made and does not follow a later change.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto w = window_with({vehicle_line("LOCAL", {{"dragMult", "0.25"}})});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->vehicle_list->setCurrentRow(0);
        QDoubleSpinBox *drag = decimal(*w, "dragMult");
        // The locale affects the display only. The field shows "0,25" while the record, checked
        // further down, keeps "0.25"; a comma written to the file would change its format with the
        // user's language.
        QCOMPARE(drag->text(), QString("0,25"));

        QDoubleSpinBox *mass = decimal(*w, "mass");
        mass->setFocus();
        mass->selectAll();
        QTest::keyClicks(mass, "1234,5");
        const VehicleRecord *record = w->data->cars.find("LOCAL");
        QCOMPARE(*record->value(u"mass"), QString("1234.5"));
        QCOMPARE(*record->value(u"dragMult"), QString("0.25"));

        drag->setFocus();
        QTest::keyClick(drag, Qt::Key_Up);
        // 0.25 + 1.0 is exact in binary, so this sum has no long tail of digits, unlike the one in
        // up_key_stores_the_exact_sum.
        QCOMPARE(*record->value(u"dragMult"), QString("1.25"));
    }

    // "." and "," are both the decimal point in every locale; no group separator is read.
    void decimal_point_in_every_locale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Each kind of input runs once per locale with the same expected text. The pair matters: a
        // point is the group separator in German and a comma is in English, and neither may be
        // dropped as such.
        for (const char *name : {"en_US", "de_DE"}) {
            const QString l = QString::fromLatin1(name);
            QTest::addRow("%s, comma", name) << l << "0,75"
                                             << "0.75";
            QTest::addRow("%s, point", name) << l << "0.75"
                                             << "0.75";
            // The field takes two decimals, so the key "5" is refused and 77.12 remains. Rounding
            // does not come into it; 77.125 would have given 77.13.
            QTest::addRow("%s, third decimal refused", name) << l << "77.125"
                                                             << "77.12";
            QTest::addRow("%s, negative", name) << l << "-1,5"
                                                << "-1.5";
            // The second point is ignored while the digit after it is still accepted, so "1.2.3"
            // ends as 1.23.
            QTest::addRow("%s, second point refused", name) << l << "1.2.3"
                                                            << "1.23";
        }
    }

    void decimal_point_in_every_locale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QLocale::setDefault(QLocale(locale));
        auto w = window_with({vehicle_line("LOCAL")});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->vehicle_list->setCurrentRow(0);
        QDoubleSpinBox *drag = decimal(*w, "dragMult");
        drag->setFocus();
        drag->selectAll();
        QTest::keyClicks(drag, typed);
        QCOMPARE(*w->data->cars.find("LOCAL")->value(u"dragMult"), stored);
    }

    // The wheel scrolls the form while it passes over fields; only a field that has
    // keyboard focus takes wheel steps.
    void wheel_over_fields()
    {
        auto w = window_with({vehicle_line("WHEELS")});
        // A size at which the form is taller than its scroll area, so that there is something to
        // scroll. The two checks on the scroll bar make sure of it; without them the test could
        // pass with nothing to move.
        w->resize(1100, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->vehicle_list->setCurrentRow(0);
        QScrollBar *bar = w->editor_scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        const HandlingDocument before = *w->data;

        // Sends the event straight to the widget, so the position of the real mouse plays no part.
        // An angle of -120 is one notch of a usual wheel towards the user: Qt counts eighths of a
        // degree, and a notch is 15 degrees.
        auto wheel = [](QWidget *target) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &event);
        };
        QDoubleSpinBox *mass = decimal(*w, "mass");
        QSpinBox *gears = integer(*w, "numGears");
        // Puts the focus on the list, so that neither of the two fields has it when the wheel
        // passes over them.
        w->vehicle_list->setFocus();
        wheel(mass);
        wheel(gears);
        QCOMPARE(mass->value(), 1500.0);
        QCOMPARE(gears->value(), 5);
        QCOMPARE(*w->data, before);
        // The fields must pass the event on and not just ignore it: the form has moved, while
        // their values and the document have not.
        QVERIFY(bar->value() > 0);

        // Focused (a click or Tab), the field steps.
        gears->setFocus();
        QTRY_VERIFY(gears->hasFocus());
        const int scrolled = bar->value();
        wheel(gears);
        QCOMPARE(gears->value(), 4);
        QCOMPARE(*w->data->cars.find("WHEELS")->value(u"numGears"), QString("4"));
        // One notch does one thing: the focused field went from 5 to 4 and the form stayed where
        // it was.
        QCOMPARE(bar->value(), scrolled);
    }

    void pictures()
    {
        const QString images = base() + "/IMAGEN";
        // Twice as wide as the 240 by 150 box. The picture is shrunk by the smaller of the factors
        // 240/480 = 0.5 and 150/200 = 0.75, which gives 240 by 100 and keeps its shape. The file
        // names are in lower case while the listed identifiers are in upper case.
        write_picture(images + "/mesa.jpg", 480, 200, Qt::red);
        write_picture(images + "/mesa.png", 100, 100, Qt::green); // the ".jpg" wins
        write_picture(images + "/bf400.png", 60, 150, Qt::blue);
        write_file(images + "/broken.jpg", "this is not a picture");
        write_picture(images + "/broken.png", 50, 50, Qt::green); // not tried after a broken ".jpg"
        // This file lies where "../ESCAPE" would lead from the picture folder, and the next one
        // where "SUB/CAR" would. Both really exist, so an empty box below means the identifier was
        // turned down and not that there was no file.
        write_picture(base() + "/escape.png", 50, 50, Qt::yellow);
        write_picture(images + "/sub/car.png", 50, 50, Qt::yellow);
        auto w = window_with({vehicle_line("mesa"), vehicle_line("ZR350", {{"mass", "1300.0"}}),
                              vehicle_line("BF400"), vehicle_line("BROKEN"),
                              vehicle_line("../ESCAPE"), vehicle_line("SUB/CAR")});
        // Stricter than the free function of the same name, which it hides in this test: it also
        // checks that the row exists and that the title follows. A misspelt identifier would
        // otherwise look like a vehicle without a picture.
        auto select = [&](const QString &id) {
            const int row = find_row(w->vehicle_list, id);
            QVERIFY2(row >= 0, qPrintable(id));
            w->vehicle_list->setCurrentRow(row);
            QCOMPARE(w->vid_display->text(), id);
        };

        select("MESA");
        QPixmap shown = w->image_label->pixmap();
        QCOMPARE(shown.size(), QSize(240, 100));
        QVERIFY(near_colour(centre_colour(shown), Qt::red));

        // No picture: the box is emptied while the title and fields change.
        select("ZR350");
        QVERIFY(w->image_label->pixmap().isNull());
        QCOMPARE(decimal(*w, "mass")->value(), 1300.0);

        select("BF400");
        shown = w->image_label->pixmap();
        // 60 by 150 fits the box exactly in height and is shown in its own size. PNG keeps colours
        // exactly, so the next check needs no tolerance.
        QCOMPARE(shown.size(), QSize(60, 150));
        QCOMPARE(centre_colour(shown), QColor(Qt::blue));

        // Identifiers that would name a file outside the folder, or in a subfolder, find nothing.
        select("../ESCAPE");
        QVERIFY(w->image_label->pixmap().isNull());
        // Goes back to a vehicle with a picture, so that the empty box after SUB/CAR was really
        // emptied by that selection and was not empty from before.
        select("BF400");
        select("SUB/CAR");
        QVERIFY(w->image_label->pixmap().isNull());

        select("BROKEN");
        QVERIFY(w->image_label->pixmap().isNull());

        // Without a picture folder the box is empty too.
        select("MESA");
        QVERIFY(!w->image_label->pixmap().isNull());
        // The folder disappears while the window is open. BF400 was shown with its picture earlier
        // in this test, so the empty box also shows that the files are looked up at each
        // selection.
        QVERIFY(QDir(images).removeRecursively());
        select("BF400");
        QVERIFY(w->image_label->pixmap().isNull());
    }

    void vid_display_shows_markup_as_text()
    {
        auto w = window_with({vehicle_line("<B>BOLD</B>")});
        w->vehicle_list->setCurrentRow(0);
        QCOMPARE(w->vid_display->text(), QString("<B>BOLD</B>"));
        QCOMPARE(w->vid_display->textFormat(), Qt::PlainText);
    }

    void edits_without_a_record_change_nothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no vehicle selected") << "unselected";
        QTest::newRow("selected vehicle missing from the new document") << "missing";
    }

    void edits_without_a_record_change_nothing()
    {
        QFETCH(QString, situation);
        auto w = window_with({vehicle_line("MESA"), vehicle_line("PATRIOT")});
        if (situation == "missing") {
            // MESA is shown first and then taken out of the document, so the window still names a
            // vehicle for which no record exists. The list is not refilled, because the document
            // is exchanged without the window being told.
            w->vehicle_list->setCurrentRow(0);
            HandlingDocument without;
            for (const VehicleRecord &record : w->data->cars) {
                if (record.id != "MESA")
                    without.cars.insert(record);
            }
            w->data = std::make_shared<HandlingDocument>(without);
        }
        const HandlingDocument before = *w->data;
        decimal(*w, "mass")->setValue(4321);
        text_field(*w, "driveType")->setText("F");
        QCOMPARE(*w->data, before);
        QCOMPARE(w->status_label->text(), QString("System Ready"));
        // The field itself keeps the number set, although nothing was stored and the status did
        // not change to "Modified".
        QCOMPARE(decimal(*w, "mass")->value(), 4321.0);
    }

    void selection_without_item_or_record()
    {
        auto w = window_with({vehicle_line("MESA", {{"mass", "1700.0"}})});
        w->vehicle_list->setCurrentRow(0);
        // An invalid index means "no row". Called directly like this, it leaves the title and the
        // current vehicle as they are.
        w->on_vehicle_selected(QModelIndex());
        QCOMPARE(w->vid_display->text(), QString("MESA"));
        QCOMPARE(w->current_vehicle, std::optional<QString>("MESA"));

        // A row naming no record sets the title and identifier, and leaves the fields.
        w->vehicle_list->vehicles()->append({"GHOST"});
        w->vehicle_list->setCurrentRow(find_row(w->vehicle_list, "GHOST"));
        QCOMPARE(w->vid_display->text(), QString("GHOST"));
        QCOMPARE(w->current_vehicle, std::optional<QString>("GHOST"));
        // The fields still show MESA's 1700 under the title GHOST; there was no record to fill
        // them from.
        QCOMPARE(decimal(*w, "mass")->value(), 1700.0);
        QCOMPARE(w->status_label->text(), QString("System Ready"));
    }

    // ---- search and category filter ----

    void category_table()
    {
        // Counts members with repetitions, while the set below counts different ones. 86 against
        // 84 means two repeated entries: BF400 and QUAD, which the filters test finds under both
        // bikes and offroad.
        qsizetype entries = 0;
        QSet<QString> distinct;
        QStringList keys;
        for (const auto &[key, members] : VEHICLE_CATEGORIES()) {
            keys << key;
            entries += members.size();
            distinct.unite(QSet<QString>(members.cbegin(), members.cend()));
        }
        QCOMPARE(keys, (QStringList{"sports", "offroad", "lowrider", "bikes", "boats", "air"}));
        QCOMPARE(entries, 86);
        QCOMPARE(distinct.size(), 84);
        // "all" is a filter key but no entry of the table; it is put in front of the table's keys.
        QCOMPARE(filter_keys(), QStringList{"all"} + keys);
        QCOMPARE(category_members("sports").first(), QString("INFERNUS"));
        QCOMPARE(category_members("air").last(), QString("AT400"));
        // "all" and an unknown key both give an empty list of members, so an empty result alone
        // does not say what to show. The filters test expects every vehicle for the first and none
        // for the second.
        QVERIFY(category_members("all").isEmpty());
        QVERIFY(category_members("trucks").isEmpty());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("then_clear");
        QTest::addColumn<QStringList>("visible");

        // The 13 identifiers in the order the list sorts them. The test body writes them to the
        // file in another order.
        const QStringList all = {"BANSHEE",  "BF400",     "BFINJECT", "GROSSE", "HYDRA",
                                 "INFERNUS", "INFERNUS2", "MESA",     "PCJ600", "QUAD",
                                 "SANCHEZ",  "SQUALO",    "ZR350"};
        QTest::newRow("all, no search") << "all"
                                        << "" << false << all;
        QTest::newRow("lower-case search")
            << "all"
            << "inf" << false << QStringList{"INFERNUS", "INFERNUS2"};
        QTest::newRow("search inside the identifier") << "all"
                                                      << "400" << false << QStringList{"BF400"};
        // Upper-casing "groß" gives "GROSS", which is part of "GROSSE". Converting letter by
        // letter, one for one, would leave the ß and find nothing.
        QTest::newRow("full case mapping") << "all"
                                           << "groß" << false << QStringList{"GROSSE"};
        QTest::newRow("a space matches no identifier") << "all"
                                                       << " " << false << QStringList();
        QTest::newRow("bikes") << "bikes"
                               << "" << false << QStringList{"BF400", "PCJ600", "QUAD", "SANCHEZ"};
        QTest::newRow("offroad") << "offroad"
                                 << "" << false << QStringList{"BF400", "BFINJECT", "MESA", "QUAD"};
        // INFERNUS2 is not a member, so it stays out here although a search for "inf" finds it.
        // Categories compare whole identifiers, searches compare parts.
        QTest::newRow("sports: exact members only")
            << "sports"
            << "" << false << QStringList{"BANSHEE", "INFERNUS", "ZR350"};
        QTest::newRow("sports and ZR") << "sports"
                                       << "ZR" << false << QStringList{"ZR350"};
        QTest::newRow("sports and inf") << "sports"
                                        << "inf" << false << QStringList{"INFERNUS"};
        QTest::newRow("boats") << "boats"
                               << "" << false << QStringList{"SQUALO"};
        QTest::newRow("air") << "air"
                             << "" << false << QStringList{"HYDRA"};
        QTest::newRow("category without vehicles") << "lowrider"
                                                   << "" << false << QStringList();
        QTest::newRow("unknown key") << "trucks"
                                     << "" << false << QStringList();
        QTest::newRow("clearing the search")
            << "bikes"
            << "qu" << true << QStringList{"BF400", "PCJ600", "QUAD", "SANCHEZ"};
    }

    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(bool, then_clear);
        QFETCH(QStringList, visible);

        QStringList lines;
        for (const char *id :
             {"ZR350", "INFERNUS", "INFERNUS2", "BANSHEE", "QUAD", "BF400", "BFINJECT", "MESA",
              "PCJ600", "SANCHEZ", "SQUALO", "HYDRA", "GROSSE"})
            lines << vehicle_line(id);
        auto w = window_with(lines);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Start from another category so that every row proves the items are recomputed.
        w->set_filter("boats");
        w->set_filter(filter);
        QCOMPARE(w->current_filter, filter);
        QTest::keyClicks(w->search_edit, typed);
        if (then_clear) {
            // Makes sure that the search had an effect before it is cleared; "qu" leaves QUAD
            // alone. Without this check the row would pass even if typing did nothing.
            QVERIFY(item_texts(w->vehicle_list, true) != visible);
            w->search_edit->clear();
        }
        QCOMPARE(item_texts(w->vehicle_list, true), visible);
        // Hidden vehicles are still part of the list, so the full count does not change with the
        // filter.
        QCOMPARE(w->vehicle_list->count(), 13);
    }

    // The filter changes the rows the view shows, not the vehicles behind them: the current
    // vehicle stays current while it shows, and a marked vehicle hidden and shown again
    // keeps its mark.
    void filtering_keeps_the_current_vehicle_and_the_marks()
    {
        auto w = window_with({vehicle_line("BANSHEE"), vehicle_line("INFERNUS"),
                              vehicle_line("MESA", {{"mass", "1700.0"}})});
        select(*w, "MESA");
        // Gives MESA its mark, so there is one to lose when the row is hidden.
        decimal(*w, "mass")->setValue(1234);
        select(*w, "INFERNUS");
        // "N" occurs in BANSHEE and INFERNUS but not in MESA: the current vehicle stays visible
        // while the marked one goes.
        QTest::keyClicks(w->search_edit, "N");
        QCOMPARE(item_texts(w->vehicle_list, true), (QStringList{"BANSHEE", "INFERNUS"}));
        QVERIFY(w->vehicle_list->isRowHidden(find_row(w->vehicle_list, "MESA")));
        QCOMPARE(w->vehicle_list->currentIndex().data().toString(), QString("INFERNUS"));
        QCOMPARE(w->current_vehicle, std::optional<QString>("INFERNUS"));

        w->search_edit->clear();
        QCOMPARE(item_texts(w->vehicle_list, true), (QStringList{"BANSHEE", "INFERNUS", "MESA"}));
        QCOMPARE(w->vehicle_list->current_text(), QString("INFERNUS"));
        const QModelIndex mesa = w->vehicle_list->vehicles()->shown_index(2);
        QVERIFY(!mesa.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(mesa.data(Qt::FontRole).value<QFont>().bold());
        // A vehicle without a change supplies no font at all, not a plain one, so the view draws
        // it in its normal font.
        QVERIFY(!w->vehicle_list->vehicles()->shown_index(1).data(Qt::FontRole).isValid());
    }

    // The first edit of a vehicle marks its row: the row is painted again with the mark, and
    // the model says it as a change of look, not as dataChanged (on which the list would
    // lay out every row again).
    void a_new_mark_repaints_its_row()
    {
        auto w = window_with({vehicle_line("BANSHEE"), vehicle_line("MESA")});
        w->resize(900, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        select(*w, "BANSHEE");
        VehicleList *list = w->vehicle_list;
        const QModelIndex banshee = list->vehicles()->shown_index(find_row(list, "BANSHEE"));
        const QRect rect = list->visualRect(banshee);
        // Lets the paints still waiting from showing and selecting happen first. The counter is
        // created after this, so what it sees comes from the edit.
        QCoreApplication::processEvents();
        // Rows are painted on the viewport of the list and not on the list widget, and visualRect
        // uses the viewport's coordinates as well.
        PaintsSeen paints(list->viewport(), rect);

        QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy marked(list->vehicles(), &VehicleListModel::mark_changed);
        decimal(*w, "mass")->setValue(1234);
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.front().front().value<QModelIndex>(), banshee);
        QCOMPARE(changed.size(), 0);
        QVERIFY(banshee.data(Qt::FontRole).value<QFont>().bold());
        // A repaint is only requested by the edit and carried out later by the event loop, so the
        // check waits for it.
        QTRY_VERIFY(paints.seen > 0);
    }

    // Rows that populate_list did not make are matched by their own texts, upper-cased with
    // the full case mapping (which can make a text longer).
    void filter_of_rows_added_otherwise()
    {
        auto w = window_with({vehicle_line("MESA")});
        // Each ß becomes "SS" in upper case. Code that assumed the text keeps its length would cut
        // the end off, and the long search further down would then fail to match.
        const QString longer = QString::fromUtf8("zßßßßßßßßßßßß"); // twice as long upper-cased
        w->vehicle_list->vehicles()->append(
            {QString::fromUtf8("straße"), QString::fromUtf8("café"), "quad", longer});
        // "straße" is compared as "STRASSE" and so contains "SS". The texts shown stay as they
        // were added.
        w->search_edit->setText("SS");
        QCOMPARE(item_texts(w->vehicle_list, true),
                 (QStringList{QString::fromUtf8("straße"), longer}));
        w->search_edit->setText("ZSSSSSSSSSSSSSSSSSSSSSSSS");
        QCOMPARE(item_texts(w->vehicle_list, true), QStringList{longer});
        w->search_edit->setText(QString::fromUtf8("É"));
        QCOMPARE(item_texts(w->vehicle_list, true), QStringList{QString::fromUtf8("café")});
        w->search_edit->setText("A");
        QCOMPARE(
            item_texts(w->vehicle_list, true),
            (QStringList{"MESA", QString::fromUtf8("straße"), QString::fromUtf8("café"), "quad"}));
        // The search for "A" is still in force, so both conditions apply at once. "quad" passes as
        // QUAD, a member of bikes; MESA contains an A but is no bike.
        w->set_filter("bikes");
        QCOMPARE(item_texts(w->vehicle_list, true), QStringList{"quad"});
    }

    // An edit never goes to a vehicle the list does not show: hiding the selected one
    // leaves nothing selected, and the fields take no typing until the next selection.
    void hiding_the_current_item_ends_the_selection()
    {
        auto w = window_with({vehicle_line("INFERNUS"), vehicle_line("SQUALO")});
        w->vehicle_list->setCurrentRow(find_row(w->vehicle_list, "INFERNUS"));
        const HandlingDocument before = *w->data;
        // INFERNUS is not a boat, so the filter hides the row that is current at this moment.
        w->set_filter("boats");
        QCOMPARE(item_texts(w->vehicle_list, true), QStringList{"SQUALO"});
        QVERIFY(!w->vehicle_list->currentIndex().isValid());
        QVERIFY(!w->current_vehicle);
        QVERIFY(!w->field("mass")->editor->isEnabled());
        // Goes past the disabled state by setting the value from code. The document must stay
        // equal even so, because no vehicle is selected to receive it.
        decimal(*w, "mass")->setValue(1234);
        QCOMPARE(*w->data, before);
    }

    // ---- editing, undo and marks ----

    // Restore Default gives back the file as last saved: after a Save it changes nothing
    // and leaves nothing unsaved; after a later edit it is one step that undo takes back.
    void restore_after_save_data()
    {
        QTest::addColumn<QString>("typed_after_save"); // empty: no edit after the Save
        QTest::addColumn<bool>("modified");
        QTest::newRow("nothing typed after the Save") << "" << false;
        QTest::newRow("typed again after the Save") << "1888" << true;
    }

    void restore_after_save()
    {
        QFETCH(QString, typed_after_save);
        QFETCH(bool, modified);
        auto w = window_on_game_file(writer_form({vehicle_line("COMET"), vehicle_line("MESA")}));
        show_active(*w);
        select(*w, "COMET");
        type_into(w->field("mass")->editor, "1777");
        QCOMPARE(save(*w), QStringList{"OK|Saved successfully."});
        // The bytes on disk right after Save are the reference: Restore Default below may change
        // the document but must not write to the file.
        const QByteArray saved = support::read_bytes(game_file());
        QVERIFY(saved.contains("COMET\t1777\t"));
        if (!typed_after_save.isEmpty())
            type_into(w->field("mass")->editor, typed_after_save);

        // The click goes to the record as last saved, 1777, and not to the 1500.0 that was first
        // read. Save has moved the reference point.
        QTest::mouseClick(w->reset_btn, Qt::LeftButton);
        QCOMPARE(decimal(*w, "mass")->value(), 1777.0);
        QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), QString("1777"));
        // In the second row the values go 1777, 1888, 1777. The content equals the saved file
        // again, yet the window counts as modified, because it stands two steps after the Save;
        // only undoing both steps brings it back to the saved state.
        QCOMPARE(w->isWindowModified(), modified);
        QCOMPARE(support::read_bytes(game_file()), saved);
        if (modified) {
            // Undo takes the Restore back, then the edit: the file as saved again.
            w->undo_action->trigger();
            QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), typed_after_save);
            QCOMPARE(decimal(*w, "mass")->value(), typed_after_save.toDouble());
            w->undo_action->trigger();
            QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), QString("1777"));
            QVERIFY(!w->isWindowModified());
        }
        // Nothing is unsaved, so Exit asks nothing.
        trigger(*w, "Exit");
        // Closing hides the window at once, and no question was recorded, so the window saw
        // nothing to save.
        QVERIFY(!w->isVisible());
        QVERIFY(prompts::take_shown().isEmpty());
    }

    // Typing a letter in the list reaches only the vehicles it shows, and the edit that
    // follows goes to the one it shows selected.
    void keyboard_search_under_filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("start"); // selected first, or empty
        QTest::addColumn<QString>("keys");  // letters typed, or "Down" / "End" presses
        QTest::addColumn<QString>("selected");

        // The focus makes the first row shown current; the letter goes nowhere else.
        QTest::newRow("a letter the search hides") << "elegy"
                                                   << "all"
                                                   << ""
                                                   << "z"
                                                   << "ELEGY";
        QTest::newRow("a letter under a category") << ""
                                                   << "sports"
                                                   << ""
                                                   << "z"
                                                   << "ZR350";
        // ZR350 is the only visible vehicle beginning with Z, so looking for the next match leads
        // back to it and not to the hidden ZEBRA or ZZTOP.
        QTest::newRow("the letter again wraps to the one shown") << ""
                                                                 << "sports"
                                                                 << ""
                                                                 << "zz"
                                                                 << "ZR350";
        // The same letter typed twice moves to the next match: ZEBRA first, then ZR350. It is not
        // read as the prefix "zz", which would have found ZZTOP.
        QTest::newRow("the letter again, nothing hidden") << ""
                                                          << "all"
                                                          << ""
                                                          << "zz"
                                                          << "ZR350";
        QTest::newRow("one letter, nothing hidden") << ""
                                                    << "all"
                                                    << ""
                                                    << "z"
                                                    << "ZEBRA";
        QTest::newRow("a prefix") << ""
                                  << "all"
                                  << ""
                                  << "zr"
                                  << "ZR350";
        QTest::newRow("Down passes over hidden rows") << ""
                                                      << "sports"
                                                      << "INFERNUS"
                                                      << "Down"
                                                      << "ZR350";
        QTest::newRow("End stops at the last row shown") << ""
                                                         << "sports"
                                                         << "ELEGY"
                                                         << "End"
                                                         << "ZR350";
        // The search "r" hides ELEGY, which would be first in the category, so Home has to stop at
        // INFERNUS.
        QTest::newRow("Home stops at the first row shown") << "r"
                                                           << "sports"
                                                           << "ZR350"
                                                           << "Home"
                                                           << "INFERNUS";
    }

    void keyboard_search_under_filter()
    {
        QFETCH(QString, search);
        QFETCH(QString, filter);
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        auto w = window_with({vehicle_line("ELEGY"), vehicle_line("INFERNUS"),
                              vehicle_line("ZEBRA"), vehicle_line("ZR350"), vehicle_line("ZZTOP")});
        show_active(*w);
        w->set_filter(filter);
        // The start row is selected after the filter is set but before the search is typed, as a
        // user would do it, so the search runs with a current vehicle in place.
        if (!start.isEmpty())
            select(*w, start);
        QTest::keyClicks(w->search_edit, search);
        w->vehicle_list->setFocus();
        const QHash<QString, Qt::Key> named = {
            {"Down", Qt::Key_Down}, {"End", Qt::Key_End}, {"Home", Qt::Key_Home}};
        // The column holds either the name of a key or letters to type. "Down" must be sent as one
        // key press and not as four letters.
        if (named.contains(keys))
            QTest::keyClick(w->vehicle_list, named.value(keys));
        else
            QTest::keyClicks(w->vehicle_list, keys);

        QCOMPARE(w->vehicle_list->current_text(), selected);
        QCOMPARE(w->current_vehicle.value_or(QString()), selected);
        const HandlingDocument before = *w->data;
        decimal(*w, "mass")->setValue(1234);
        // Compares the whole document with a copy in which just the selected vehicle has the new
        // mass. An edit that went to a hidden vehicle would be found here even if the right one
        // had been changed as well.
        HandlingDocument expected = before;
        if (!selected.isEmpty()) {
            QVERIFY(!w->vehicle_list->isRowHidden(w->vehicle_list->currentRow()));
            VehicleRecord edited = *before.cars.find(selected);
            edited.set("mass", "1234");
            expected.cars.insert(edited);
        }
        QCOMPARE(*w->data, expected);
    }

    // Without a vehicle to edit, no field and not Restore Default takes input.
    void fields_disabled_without_selection_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("at start") << "start" << false;
        QTest::newRow("a vehicle selected") << "selected" << true;
        QTest::newRow("the selected vehicle is not in the file loaded") << "loaded" << false;
    }

    void fields_disabled_without_selection()
    {
        QFETCH(QString, situation);
        QFETCH(bool, enabled);
        auto w = window_with({vehicle_line("MESA"), vehicle_line("PATRIOT")});
        show_active(*w);
        if (situation != "start")
            select(*w, "MESA");
        if (situation == "loaded") {
            // The new file has PATRIOT but no MESA, so the vehicle selected before the load has no
            // record afterwards. The file name for the dialog is queued before the command, which
            // asks for it while it runs.
            const QString other = dir->filePath("other.cfg");
            write_text(other, vehicles_file({"PATRIOT"}));
            prompts::script_answer(other);
            trigger(*w, "Load File");
        }
        for (const auto &[key, widgets] : w->field_widgets)
            QVERIFY2(widgets.editor->isEnabled() == enabled, qPrintable(key));
        QCOMPARE(w->reset_btn->isEnabled(), enabled);

        const HandlingDocument before = *w->data;
        // Click, Ctrl+A and "9" go to the field directly. A disabled widget ignores them, so the
        // same keys serve in all three situations.
        QTest::mouseClick(w->field("mass")->editor, Qt::LeftButton);
        QTest::keyClick(w->field("mass")->editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->field("mass")->editor, "9");
        // An enabled field must have changed the document and a disabled one must not, hence the
        // comparison with the negated flag.
        QCOMPARE(*w->data == before, !enabled);
        // Restore Default gives the typed value back, as its own step.
        QTest::mouseClick(w->reset_btn, Qt::LeftButton);
        QCOMPARE(*w->data, before);
        // Where a vehicle is selected, the text is back to the old one but typing and restoring
        // are two steps in the history, so the window still counts as modified.
        QCOMPARE(w->isWindowModified(), enabled);
    }

    // A field left empty or half typed shows the value the record holds, which is what
    // Save writes.
    void emptied_field_shows_the_stored_value_data()
    {
        // "typed" is stored before the field is emptied, so the value expected back is the latest
        // one and not the one read from the file. An empty "typed" leaves the file's own value:
        // the record holds "1500.0" and the field shows it as "1500.00".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed"); // typed and stored before the field is emptied
        QTest::addColumn<QString>("leave"); // "Tab" or "Save"
        QTest::addColumn<QString>("shown");
        QTest::newRow("drive type, Tab") << "driveType"
                                         << "F"
                                         << "Tab"
                                         << "F";
        QTest::newRow("drive type, Save while in it") << "driveType"
                                                      << "F"
                                                      << "Save"
                                                      << "F";
        QTest::newRow("engine type, Tab") << "engineType"
                                          << "D"
                                          << "Tab"
                                          << "D";
        QTest::newRow("mass, Tab") << "mass"
                                   << ""
                                   << "Tab"
                                   << "1500.00";
        QTest::newRow("mass, Save while in it") << "mass"
                                                << ""
                                                << "Save"
                                                << "1500.00";
        QTest::newRow("gears, Tab") << "numGears"
                                    << ""
                                    << "Tab"
                                    << "5";
    }

    void emptied_field_shows_the_stored_value()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, shown);
        auto w = window_on_game_file(writer_form({vehicle_line("TYPER")}));
        show_active(*w);
        select(*w, "TYPER");
        QWidget *editor = w->field(key)->editor;
        if (!typed.isEmpty())
            type_into(editor, typed);
        // Types nothing but leaves the whole text selected, so that one Backspace empties the
        // field.
        type_into(editor, "");
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(shown_text(editor), QString());
        if (leave == "Tab") {
            QTest::keyClick(editor, Qt::Key_Tab);
            QVERIFY(!editor->hasFocus());
        } else {
            QCOMPARE(save(*w), QStringList{"OK|Saved successfully."});
        }
        QCOMPARE(shown_text(editor), shown);
        const QString stored = w->data->cars.find("TYPER")->value(key)->toString();
        // Checked only where something had been typed; in the other rows both sides are empty. It
        // shows that emptying the field did not empty or alter the record.
        QCOMPARE(typed.isEmpty() ? QString() : stored, typed);
        if (leave == "Save") {
            const QStringList tokens =
                QString::fromLatin1(support::read_bytes(game_file())).split('\t');
            QVERIFY(tokens.contains(stored));
        }
    }

    // Tab walks the search box, the list, Restore Default and the fields in their order,
    // and each stop looks different while it has the focus.
    void tab_order_shows_every_stop()
    {
        auto w = window_with({vehicle_line("MESA"), vehicle_line("PATRIOT")});
        // The look of a focused widget comes from the theme's style sheet, so one is applied
        // before pictures are compared.
        w->apply_theme("Dark Blue (2)");
        w->resize(1100, 800);
        show_active(*w);
        select(*w, "MESA");
        // The search box, the list, the button and 26 fields make 29 stops, and the search box
        // again at the end closes the round. A widget that takes the focus without being listed
        // shifts all later stops and fails the comparison.
        QList<QWidget *> expected = {w->search_edit, w->vehicle_list, w->reset_btn};
        for (const QString &key : FIELD_ORDER)
            expected << w->field(key)->editor;
        // and round again, with no stop of its own anywhere else
        expected << w->search_edit;

        w->search_edit->setFocus();
        QList<QWidget *> visited = {QApplication::focusWidget()};
        // Keeps a picture of each stop while it has the focus. After the next Tab the widget just
        // left is drawn again, and the two must differ.
        QList<QImage> focused = {w->search_edit->grab().toImage()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QWidget *at = QApplication::focusWidget();
            QTest::keyClick(at, Qt::Key_Tab);
            QWidget *next = QApplication::focusWidget();
            visited << next;
            // The stop just left looks different now that the focus is gone.
            QVERIFY2(at->grab().toImage() != focused.last(),
                     qPrintable(QString("stop %1 shows no focus").arg(i - 1)));
            // When Tab leaves no widget focused, an empty picture keeps the two lists in step.
            focused << (next ? next->grab().toImage() : QImage());
        }
        QCOMPARE(visited, expected);
        qApp->setStyleSheet(QString());
    }

    // Undo and redo over field edits and Restore Default, wherever the focus is; undone,
    // the file saved is byte for byte the one read.
    void undo_and_redo_data()
    {
        QTest::addColumn<QString>("focus"); // where the keys are pressed
        QTest::addColumn<QString>("redo");  // the redo key
        QTest::newRow("in the list, Ctrl+Shift+Z") << "list"
                                                   << "Ctrl+Shift+Z";
        QTest::newRow("in the search box, Ctrl+Y") << "search"
                                                   << "Ctrl+Y";
        QTest::newRow("in a field not typed in, Ctrl+Y") << "field"
                                                         << "Ctrl+Y";
        QTest::newRow("in the Restore Default button, Ctrl+Shift+Z") << "button"
                                                                     << "Ctrl+Shift+Z";
    }

    void undo_and_redo()
    {
        QFETCH(QString, focus);
        QFETCH(QString, redo);
        // Number texts the fields would write otherwise, so that any reformatting shows.
        const QByteArray read =
            writer_form({vehicle_line("COMET", {{"mass", "1500.0"}, {"dragMult", "0.775"}}),
                         vehicle_line("MESA", {{"tractionLoss", "0,8"}})});
        auto w = window_on_game_file(read);
        show_active(*w);
        select(*w, "COMET");
        // Five steps follow: three edits of COMET, one of MESA and one Restore Default. The four
        // keys of "1777" make a single step, or the five undos below would not reach the start.
        type_into(w->field("mass")->editor, "1777");
        type_into(w->field("dragMult")->editor, "1.5");
        type_into(w->field("driveType")->editor, "f");
        select(*w, "MESA");
        type_into(w->field("tractionLoss")->editor, "0.9");
        QTest::mouseClick(w->reset_btn, Qt::LeftButton);
        // Restoring brings back the file's own text with its comma, not the "0.8" that the field
        // would write.
        QCOMPARE(*w->data->cars.find("MESA")->value(u"tractionLoss"), QString("0,8"));
        const HandlingDocument edited = *w->data;
        QVERIFY(w->undo_action->text().startsWith("Undo MESA: Restore Default"));

        // brakeBias has not been typed in, so its field has no undo of its own that could take the
        // keys before the window does.
        QWidget *target = focus == "list"     ? static_cast<QWidget *>(w->vehicle_list)
                          : focus == "search" ? static_cast<QWidget *>(w->search_edit)
                          : focus == "field"  ? w->field("brakeBias")->editor
                                              : static_cast<QWidget *>(w->reset_btn);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        for (int step = 0; step < 5; ++step)
            QTest::keySequence(target, QKeySequence("Ctrl+Z"));
        QVERIFY(!w->undo_action->isEnabled());
        QVERIFY(!w->isWindowModified());
        QCOMPARE(*w->data->cars.find("COMET")->value(u"dragMult"), QString("0.775"));
        QCOMPARE(*w->data->cars.find("MESA")->value(u"tractionLoss"), QString("0,8"));
        QCOMPARE(save(*w), QStringList{"OK|Saved successfully."});
        // After undoing everything, Save writes the bytes that were read. The unusual forms
        // "0.775" and "0,8" would show at once if a value had been formatted anew on the way.
        QCOMPARE(support::read_bytes(game_file()), read);

        for (int step = 0; step < 5; ++step)
            QTest::keySequence(target, QKeySequence(redo));
        QCOMPARE(*w->data, edited);
        // The Save took place with all steps undone, so redoing them leads away from the saved
        // state.
        QVERIFY(w->isWindowModified());
        // Which vehicle is shown after the last redo is left open. The field must fit whichever it
        // is: F for the edited COMET, R for MESA.
        QCOMPARE(text_field(*w, "driveType")->text(), w->current_vehicle == "COMET" ? "F" : "R");
    }

    // While a field is being typed in, Ctrl+Z undoes its own typing first; then the
    // document's steps, each giving the member's text back exactly.
    void field_text_undo_comes_first()
    {
        auto w = window_on_game_file(writer_form({vehicle_line("COMET")}));
        show_active(*w);
        select(*w, "COMET");
        QLineEdit *drive = text_field(*w, "driveType");
        type_into(drive, "f");
        QDoubleSpinBox *mass = decimal(*w, "mass");
        type_into(mass, "17");
        QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), QString("17"));
        QTest::keySequence(mass, QKeySequence("Ctrl+Z"));
        // The field's own undo, back to the text as read and no step left of it.
        QCOMPARE(mass->text(), QString("1500.00"));
        QVERIFY(mass->hasFocus());
        // The record gets "1500.0" back, the text of the file. Reading the number from the field
        // would have given "1500", and the vehicle would have stayed marked as changed in its
        // mass.
        QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), QString("1500.0"));
        // COMET is still listed because the edit of its drive type remains; the field's own undo
        // took back the mass alone.
        QCOMPARE(w->changed_vehicles(), QStringList{"COMET"});
        QTest::keySequence(mass, QKeySequence("Ctrl+Z"));
        QCOMPARE(drive->text(), QString("R"));
        QCOMPARE(*w->data->cars.find("COMET")->value(u"driveType"), QString("R"));
        QVERIFY(!w->isWindowModified());
    }

    // Changed fields and vehicles are marked, the identifiers keep their texts, and the
    // status bar counts the vehicles; Save clears every mark.
    void marks_follow_the_changes_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("count_text");
        QTest::newRow("en") << "en"
                            << "changed"
                            << "Unsaved vehicles: %1";
        QTest::newRow("ru") << "ru" << QString::fromUtf16(u"изменено")
                            << QString::fromUtf16(u"Несохранённые машины: %1");
    }

    void marks_follow_the_changes()
    {
        QFETCH(QString, lang);
        QFETCH(QString, changed);
        QFETCH(QString, count_text);
        auto w = window_on_game_file(
            writer_form({vehicle_line("COMET"), vehicle_line("MESA"), vehicle_line("ZR350")}));
        w->apply_theme("Dark Blue (2)");
        w->change_lang(lang);
        show_active(*w);
        // Reads the marks from the model as the view would. A row that has some of the signs but
        // not all comes back as "half marked ...", which makes the comparison fail with the name
        // of the row.
        auto marked_rows = [&] {
            QStringList rows;
            for (int row = 0; row < w->vehicle_list->count(); ++row) {
                const QModelIndex item = w->vehicle_list->vehicles()->shown_index(row);
                const bool mark = !item.data(Qt::DecorationRole).value<QIcon>().isNull();
                // A mark is the dot, the bold text and the description, all or none.
                if (item.data(Qt::FontRole).value<QFont>().bold() != mark ||
                    item.data(Qt::AccessibleDescriptionRole).toString() !=
                        (mark ? changed : QString()))
                    rows << "half marked " + item.data().toString();
                else if (mark)
                    rows << item.data().toString();
            }
            return rows;
        };
        // Does the same for the fields of the vehicle shown: a bold label must go with the
        // description on the editor, and neither may appear alone.
        auto marked_fields = [&] {
            QStringList keys;
            for (const auto &[key, widgets] : w->field_widgets) {
                const bool mark = widgets.label->font().bold();
                if (widgets.editor->accessibleDescription() != (mark ? changed : QString()))
                    keys << "half marked " + key;
                else if (mark)
                    keys << key;
            }
            return keys;
        };
        // Taken before any edit, to check later that Save gives back the label's original font and
        // not merely one that is not bold.
        const QFont plain = w->field("mass")->label->font();
        select(*w, "COMET");
        type_into(w->field("mass")->editor, "1777");
        type_into(w->field("abs")->editor, "1");
        QCOMPARE(marked_fields(), (QStringList{"mass", "abs"}));
        QVERIFY(w->field("mass")->label->palette().color(QPalette::WindowText) !=
                w->field("turnMass")->label->palette().color(QPalette::WindowText));
        select(*w, "ZR350");
        // Field marks belong to the vehicle shown; ZR350 has no changes, so the marks of COMET are
        // gone from the fields but remain in the list.
        QCOMPARE(marked_fields(), QStringList());
        type_into(w->field("mass")->editor, "900");
        QCOMPARE(marked_rows(), (QStringList{"COMET", "ZR350"}));
        // Two vehicles with three changed fields between them: the label counts vehicles.
        QCOMPARE(w->changes_label->text(), count_text.arg(2));
        QVERIFY(w->changes_label->isVisible());
        QCOMPARE(w->data->cars.sorted_ids(), (QStringList{"COMET", "MESA", "ZR350"}));

        // Typed back to the value as read: no mark (the text is the field's own form).
        w->undo_action->trigger();
        QCOMPARE(marked_rows(), QStringList{"COMET"});
        QCOMPARE(w->changes_label->text(), count_text.arg(1));

        QCOMPARE(save(*w), QStringList{texts::strict(lang, "file_saved_title") + '|' +
                                       texts::strict(lang, "file_saved_text")});
        QCOMPARE(marked_rows(), QStringList());
        select(*w, "COMET");
        QCOMPARE(marked_fields(), QStringList());
        QCOMPARE(w->field("mass")->label->font(), plain);
        QVERIFY(!w->changes_label->isVisible());
        // Undone after the Save, the edit differs from the file as saved.
        w->undo_action->trigger();
        // The undo reaches the edit of abs, the latest step that remains. Marks are measured
        // against the file as saved, so abs is marked because it now differs from that file, while
        // mass, saved as 1777, is not.
        QCOMPARE(marked_rows(), QStringList{"COMET"});
        QCOMPARE(marked_fields(), QStringList{"abs"});
        qApp->setStyleSheet(QString());
    }

    // Fields on one token (drive type at token 10 or 11) take one value together, and
    // the file saves.
    void twin_fields_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("twin"); // empty: none
        QTest::addColumn<QString>("stored");
        // With the drive type at token 10 there are fewer tokens before it than there are fields
        // to fill from them, so some fields read the same token. Each pair is tested from both
        // sides.
        QTest::newRow("10: turn inertia and floatability") << 10 << "turnMass"
                                                           << "31"
                                                           << "percentSubmerged"
                                                           << "31";
        QTest::newRow("10: floatability and turn inertia") << 10 << "percentSubmerged"
                                                           << "45"
                                                           << "turnMass"
                                                           << "45";
        // A shared token has to suit both fields. percentSubmerged takes whole numbers, so
        // turnMass refuses the fraction here, though with the anchor at 11, where it has the token
        // to itself, it accepts 31.5.
        QTest::newRow("10: a fraction refused where floatability is whole") << 10 << "turnMass"
                                                                            << "31.5"
                                                                            << "percentSubmerged"
                                                                            << "31";
        QTest::newRow("10: air friction and grip") << 10 << "dragMult"
                                                   << "1.25"
                                                   << "tractionMult"
                                                   << "1.25";
        QTest::newRow("10: grip and air friction") << 10 << "tractionMult"
                                                   << "0.5"
                                                   << "dragMult"
                                                   << "0.5";
        QTest::newRow("11: air friction and floatability") << 11 << "dragMult"
                                                           << "2"
                                                           << "percentSubmerged"
                                                           << "2";
        QTest::newRow("11: a fraction refused in air friction") << 11 << "dragMult"
                                                                << "2.5"
                                                                << "percentSubmerged"
                                                                << "2";
        QTest::newRow("11: turn inertia has no twin") << 11 << "turnMass"
                                                      << "31.5"
                                                      << ""
                                                      << "31.5";
        QTest::newRow("14: no twins") << 14 << "dragMult"
                                      << "2.5"
                                      << ""
                                      << "2.5";
    }

    void twin_fields()
    {
        QFETCH(int, anchor);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, twin);
        QFETCH(QString, stored);
        // Numbers from token 1 to the anchor, then the drive pair and the rest.
        QStringList tokens = {"TWIN"};
        // Token 1 holds 10, token 2 holds 20 and so on. All are different, so a field that reads
        // the wrong token shows a wrong number.
        for (int i = 1; i < anchor; ++i)
            tokens << QString::number(i * 10);
        tokens << "R"
               << "P"
               << "8.0"
               << "0.5"
               << "0"
               << "30.0"
               << "1.2"
               << "0.1"
               << "0.0"
               << "0.3"
               << "-0.15"
               << "0.5"
               << "0.3"
               << "0.25"
               << "0.6"
               << "25000";
        auto w = window_on_game_file(writer_form({tokens.join(' ')}));
        show_active(*w);
        select(*w, "TWIN");
        const VehicleRecord before = *w->data->cars.find("TWIN");
        type_into(w->field(key)->editor, typed);
        const VehicleRecord *record = w->data->cars.find("TWIN");
        QCOMPARE(*record->value(key), stored);
        if (!twin.isEmpty()) {
            QCOMPARE(*record->value(twin), stored);
            // The twin's editor has to follow at once, since the next edit there would otherwise
            // start from an outdated number.
            QCOMPARE(shown_number(w->field(twin)->editor), stored.toDouble());
        }
        QCOMPARE(shown_number(w->field(key)->editor), stored.toDouble());

        QCOMPARE(save(*w), QStringList{"OK|Saved successfully."});
        const QStringList written =
            QString::fromLatin1(support::read_bytes(game_file())).split('\t');
        // The comment line before the vehicle contains no tab, so it joins the identifier in
        // element 0 and the elements after it match the token numbers of the vehicle line.
        QCOMPARE(written.at(line_layout::position_of(key, anchor)), stored);
        // One undo takes back both fields: the pair is a single edit.
        w->undo_action->trigger();
        QCOMPARE(*w->data->cars.find("TWIN"), before);
    }

    // Load and Game Path start a new history: nothing of the previous file can be undone
    // into the new one, and nothing is unsaved.
    void history_starts_anew_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Load File") << "Load File";
        QTest::newRow("Game Path") << "Game Path";
    }

    void history_starts_anew()
    {
        QFETCH(QString, command);
        auto w = window_with({vehicle_line("COMET"), vehicle_line("MESA")});
        show_active(*w);
        select(*w, "COMET");
        type_into(w->field("mass")->editor, "1777");
        QVERIFY(w->isWindowModified());
        QVERIFY(w->undo_action->isEnabled());
        // The new file holds the same vehicles with the original values, so a mass of 1500.0 below
        // comes from loading and a 1777 would betray an edit carried over.
        write_text(game_file(), vehicles_file({"COMET", "MESA"}));
        // Both answers are queued before the command runs: first the decision about the unsaved
        // edit, then the file for Load File or the folder for Game Path.
        prompts::script_choice(prompts::Choice::Discard); // the question about the edit
        prompts::script_answer(command == "Game Path" ? game_folder() : game_file());
        trigger(*w, command);
        QVERIFY(!w->isWindowModified());
        QVERIFY(!w->undo_action->isEnabled());
        QVERIFY(!w->changes_label->isVisible());
        QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), QString("1500.0"));
        QTest::keySequence(w->vehicle_list, QKeySequence("Ctrl+Z"));
        QCOMPARE(*w->data->cars.find("COMET")->value(u"mass"), QString("1500.0"));
    }

    // A caller replacing the whole document (a merge) gets one step: the list shows the
    // vehicles added and no longer those removed, and undo gives everything back.
    void whole_document_replaced_undoably()
    {
        auto w = window_with({vehicle_line("COMET"), vehicle_line("MESA")});
        show_active(*w);
        select(*w, "MESA");
        const HandlingDocument before = *w->data;
        HandlingDocument after;
        // The new document keeps the raw lines, drops COMET and gains ZR350, a copy of COMET's
        // record under a new identifier.
        after.raw_lines = before.raw_lines;
        after.cars.insert(*before.cars.find("MESA"));
        VehicleRecord added = *before.cars.find("COMET");
        added.id = "ZR350";
        after.cars.insert(added);
        w->replace_document_undoably(after, "Merge");

        QCOMPARE(*w->data, after);
        QCOMPARE(item_texts(w->vehicle_list), (QStringList{"MESA", "ZR350"}));
        // The vehicle selected stays selected when it exists in both documents, although its row
        // number has changed from 1 to 0.
        QCOMPARE(w->vehicle_list->current_text(), QString("MESA"));
        QCOMPARE(w->changes_label->text(), QString("Unsaved vehicles: 2")); // one gone, one new
        QCOMPARE(w->undo_action->text(), QString("Undo Merge"));
        QVERIFY(w->isWindowModified());

        w->undo_action->trigger();
        QCOMPARE(*w->data, before);
        QCOMPARE(item_texts(w->vehicle_list), (QStringList{"COMET", "MESA"}));
        QVERIFY(!w->isWindowModified());
        QCOMPARE(w->redo_action->text(), QString("Redo Merge"));
        // The same document again is no step at all.
        w->replace_document_undoably(before, "Nothing");
        // A new step would have discarded what can be redone, so the unchanged Redo text shows
        // that nothing was recorded.
        QCOMPARE(w->redo_action->text(), QString("Redo Merge"));
    }

    // ---- standard shortcuts and Qt's own texts ----

    // Load, Save and Exit keep one entry each on their keys through every rebuild of the
    // menu bar, and the keys reach them.
    void standard_shortcuts_after_rebuilds()
    {
        auto w = window_with({vehicle_line("ALPHA")});
        // Each change of language builds the menu bar again. Actions left over from an earlier
        // menu would still be children of the window and would be found by the search below.
        for (const char *code : {"es", "ru", "jp", "en"})
            w->change_lang(QString::fromLatin1(code));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        const QList<std::pair<QKeySequence, QString>> keys = {
            {QKeySequence("Ctrl+O"), "Load File"},  {QKeySequence("Ctrl+S"), "Save"},
            {QKeySequence("Ctrl+Q"), "Exit"},       {QKeySequence("Ctrl+Z"), "Undo"},
            {QKeySequence("Ctrl+Shift+Z"), "Redo"}, {QKeySequence("Ctrl+Y"), "Redo"}};
        for (const auto &[key, text] : keys) {
            QStringList holders;
            for (const QAction *action : w->findChildren<QAction *>()) {
                if (action->shortcuts().contains(key))
                    holders << action->text();
            }
            // Exactly one action per key: when two hold the same one, Qt treats the shortcut as
            // ambiguous and triggers neither in the normal way. Redo appears twice in the table
            // because it has two keys.
            QCOMPARE(holders, QStringList{text});
        }
        // Searches the first menu only, which is the File menu, and gives null when no entry has
        // this text.
        auto find_entry = [](HandlingEditor &window, const QString &text) {
            const QAction *found = nullptr;
            for (const QAction *action : window.menuBar()->actions().first()->menu()->actions()) {
                if (action->text() == text)
                    found = action;
            }
            return found;
        };
        // The standard keys of the platform, whatever else they are.
        QVERIFY(find_entry(*w, "Load File") && find_entry(*w, "Exit"));
        QVERIFY(
            find_entry(*w, "Load File")->shortcuts().contains(QKeySequence(QKeySequence::Open)));
        // A platform may define no standard key for Quit; the loop then has nothing to check, and
        // Ctrl+Q is covered by the table above.
        for (const QKeySequence &quit : QKeySequence::keyBindings(QKeySequence::Quit))
            QVERIFY(find_entry(*w, "Exit")->shortcuts().contains(quit));

        prompts::take_dialog_calls();
        // No answer is scripted, so the dialog comes back without a file. The one recorded call
        // proves that the key reached the command, and the window stays open.
        QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
        const QList<prompts::DialogCall> calls = prompts::take_dialog_calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().kind, QStringLiteral("open"));
        QVERIFY(w->isVisible());
        QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
    }

    void file_command_texts_follow_the_language_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("load_caption"); // written out, as a user reads it
        QTest::newRow("en") << "en"
                            << "Load";
        QTest::newRow("es") << "es"
                            << "Cargar";
        QTest::newRow("ru") << "ru" << QString::fromUtf16(u"Загрузка");
        QTest::newRow("jp") << "jp" << QString::fromUtf16(u"開く");
    }

    // The file commands' dialogs, messages and questions speak the window's language.
    void file_command_texts_follow_the_language()
    {
        QFETCH(QString, lang);
        QFETCH(QString, load_caption);
        auto t = [&lang](const char *key) { return texts::strict(lang, key); };
        auto w = window_with({vehicle_line("ALPHA")});
        w->change_lang(lang);
        prompts::take_dialog_calls();
        prompts::take_shown();

        // Both dialogs are left without an answer; the test is interested in the captions and the
        // filter they were opened with.
        trigger(*w, t("action_load"));
        trigger(*w, t("action_path"));
        const QList<prompts::DialogCall> calls = prompts::take_dialog_calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].caption, load_caption);
        QCOMPARE(calls[0].filter, t("file_filter"));
        QCOMPARE(calls[1].caption, t("file_game_path_caption"));

        // window_with loads a default file, which is no Save target, so Save has to say that no
        // file is loaded.
        QCOMPARE(save(*w), QStringList{t("file_error_title") + '|' + t("file_none_loaded")});

        const QString missing = dir->filePath("gone.cfg");
        QVERIFY(!w->open_path(missing));
        QCOMPARE(prompts::take_shown().first().text,
                 t("file_not_found") + '\n' + QDir::toNativeSeparators(missing));

        // The question before closing with unsaved edits.
        write_text(dir->filePath("edited.cfg"), vehicle_line("BETA") + '\n');
        QVERIFY(w->open_path(dir->filePath("edited.cfg")));
        QCOMPARE(w->status_label->text(), t("status_loaded").arg("edited.cfg"));
        // Sets the flag directly instead of making an edit; the question on closing goes by the
        // window's modified state.
        w->setWindowModified(true);
        prompts::take_shown();
        prompts::script_choice(prompts::Choice::Cancel);
        // Cancel keeps the window open, which close() reports as false.
        QVERIFY(!w->close());
        const QList<prompts::Shown> asked = prompts::take_shown();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, t("file_unsaved_title"));
        QCOMPARE(asked.first().text, t("file_save_before_close").arg("edited.cfg"));
        w->setWindowModified(false);
    }

    void qt_texts_follow_the_language_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("catalogue"); // the Qt catalogue the last code stands for
        QTest::newRow("Spanish") << QStringList{"es"} << "es";
        QTest::newRow("Russian") << QStringList{"ru"} << "ru";
        // The editor calls Japanese "jp" while Qt's catalogue is named "ja", so the code cannot
        // simply be put into the file name.
        QTest::newRow("Japanese") << QStringList{"jp"} << "ja";
        QTest::newRow("Spanish, then Russian") << QStringList{"es", "ru"} << "ru";
    }

    // Qt's own dialogs and menus (here the search box's context menu and the file
    // dialog's texts) speak the chosen language; English brings Qt's texts back.
    void qt_texts_follow_the_language()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, catalogue);
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Loaded for comparison only and not installed in the application, so a translation found
        // below was installed by the window.
        QTranslator reference;
        if (!reference.load("qtbase_" + catalogue, folder))
            QSKIP(qPrintable("Qt's translations are not installed (qtbase_" + catalogue +
                             ".qm in " + folder + "; Debian package qt6-translations-l10n)"));
        const QString undo = reference.translate("QLineEdit", "&Undo");
        const QString look_in = reference.translate("QFileDialog", "Look in:");
        // Guards against a catalogue that loads but lacks these two texts; the checks below would
        // then hold without anything being translated.
        QVERIFY(!undo.isEmpty() && undo != "&Undo");
        QVERIFY(!look_in.isEmpty() && look_in != "Look in:");

        // createStandardContextMenu builds a new menu at each call and leaves it to the caller to
        // delete, so it sees the language of that moment. Separators have no text and are left
        // out.
        auto context_menu = [](QLineEdit *edit) {
            const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            QStringList texts;
            for (const QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    texts << action->text();
            }
            return texts;
        };
        {
            // The window lives in a block of its own, so that it is destroyed before the final
            // checks outside the block.
            auto w = window_with({vehicle_line("ALPHA")});
            const QStringList english = context_menu(w->search_edit);
            QVERIFY(english.first().startsWith("&Undo"));
            for (const QString &code : codes)
                w->change_lang(code);
            const QStringList translated = context_menu(w->search_edit);
            QVERIFY2(translated.first().startsWith(undo), qPrintable(translated.first()));
            QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), look_in);

            w->change_lang("en");
            QCOMPARE(context_menu(w->search_edit), english);
            QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
                     QStringLiteral("Look in:"));
            // Leaves a foreign language active when the window goes. Had it ended in English, the
            // checks after the block would not show that its destruction removes Qt's
            // translations.
            w->change_lang(codes.last());
        }
        // Qt's texts in a language go with the window that chose it.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
                 QStringLiteral("Look in:"));
    }
};

// Helper modes run in a separate process: as an ordinary user to read a game file that
// only its owner may read, and from a copied program to find the data folder.
static int run_probe(int argc, char **argv)
{
    const QByteArray mode = argv[1];
    // Answers before any application object is created, since finding the base folder needs just
    // the program's path; this mode runs without a display.
    if (mode == "--resource-probe") {
        resources::init(argv[0]);
        std::fputs(qPrintable(resources::base_dir() + '\n'), stdout);
        return 0;
    }
    if (mode == "--startup-probe" && argc >= 3) {
        // The order matters: the base folder has to be set before the window looks for its default
        // file, and a QApplication has to exist before a widget is made.
        resources::set_base_dir(QString::fromLocal8Bit(argv[2]));
        QApplication app(argc, argv);
        // initTestCase does not run in this process, so the prompts have to be switched to
        // scripted mode here, or a box would wait for a click nobody gives.
        prompts::set_scripted(true);
        HandlingEditor w;
        QString out;
        out += "probe items: " + item_texts(w.vehicle_list).join(',') + '\n';
        out += "probe save target: " + w.current_filepath.value_or("none") + '\n';
        // Tells a window without a snapshot ("null") from one whose snapshot holds no vehicles,
        // which prints as an empty list.
        out += "probe snapshot: " +
               (w.original_data ? w.original_data->cars.sorted_ids().join(',') : QString("null")) +
               '\n';
        out += "probe messages: " + QString::number(prompts::take_shown().size()) + '\n';
        std::fputs(qPrintable(out), stdout);
        std::fflush(stdout);
        return 0;
    }
    return 2;
}

int main(int argc, char **argv)
{
    // Probe calls are handled before the test application is created: they are no Qt Test
    // arguments, and the resource probe has to work without a QApplication.
    if (argc >= 2 &&
        (qstrcmp(argv[1], "--resource-probe") == 0 || qstrcmp(argv[1], "--startup-probe") == 0))
        return run_probe(argc, argv);
    QApplication app(argc, argv);
    // The same widget style on each system, so that sizes and drawn pictures in the tests do not
    // vary with the desktop's own style.
    QApplication::setStyle("Fusion");
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window.moc"
