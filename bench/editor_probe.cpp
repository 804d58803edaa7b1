// Linked with app/main.cpp, unchanged, into window_probe: the editor's own start-up, and
// after its first paint the steps a user takes, each timed until the window is idle
// again. See window_probe.cpp for what it prints.

#include "window_probe.h"

#include "app/handling_editor.h"
#include "app/prompts.h"
#include "handling/file_write.h"

#include <QAction>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace {

using window_probe::failed;
using window_probe::now_ns;
using window_probe::print;
using window_probe::settle;

// Brings the disk to rest (untimed), so that a timed write does not also write out an
// earlier one.
void settle_disk()
{
#if defined(__unix__)
    ::sync();
#endif
}

template <typename Work>
std::int64_t timed(Work &&work)
{
    const std::int64_t start = now_ns();
    work();
    return now_ns() - start;
}

QByteArray read_all(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        failed(QStringLiteral("cannot read %1").arg(path));
    return in.readAll();
}

void write_all(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush())
        failed(QStringLiteral("cannot write %1").arg(path));
}

void select_row(HandlingEditor &editor, int row)
{
    editor.vehicle_list->setCurrentRow(row);
    settle();
    if (editor.current_vehicle != editor.vehicle_list->text(row))
        failed(QStringLiteral("the selection of row %1 did not reach the editor").arg(row));
}

void interact(HandlingEditor &editor)
{
    VehicleList *list = editor.vehicle_list;
    if (list->count() < 3)
        failed(QStringLiteral("the list holds fewer than three vehicles"));
    print("vehicles", list->count());
    // Rows in view at start-up, as a click meets them: a row further down would first
    // scroll the list there, which no click does.
    const int row = 1;
    const int other = 2;

    // A click comes a moment after the window appeared, when what start-up left for the
    // event loop is done.
    const std::int64_t idle_until = now_ns() + 300'000'000;
    while (now_ns() < idle_until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The first selection after start-up, then the same vehicle selected again coming
    // from its neighbour: the same fields and the same picture, only no longer the first.
    print("first_selection_ns", timed([&] { select_row(editor, row); }));
    std::vector<std::int64_t> later;
    for (int i = 0; i < 5; ++i) {
        select_row(editor, other);
        later.push_back(timed([&] { select_row(editor, row); }));
    }
    std::sort(later.begin(), later.end());
    print("later_selection_ns", later[later.size() / 2]);

    QDoubleSpinBox *mass = nullptr;
    for (const auto &[key, widgets] : editor.field_widgets) {
        if (key == QLatin1String("mass"))
            mass = qobject_cast<QDoubleSpinBox *>(widgets.editor);
    }
    if (!mass)
        failed(QStringLiteral("the window has no mass field"));
    const QString id = *editor.current_vehicle;
    const QString before = editor.data->cars.find(id)->value_or(QStringLiteral("mass"), QString());
    print("edit_ns", timed([&] {
              mass->setValue(mass->value() + 1.0);
              settle();
          }));
    if (editor.data->cars.find(id)->value_or(QStringLiteral("mass"), QString()) == before)
        failed(QStringLiteral("the edit did not reach the record"));

    if (!editor.current_filepath)
        failed(QStringLiteral("the window has no file to save to (no game folder)"));
    const QString target = *editor.current_filepath;
    const QByteArray old_bytes = read_all(target);
    QAction *save = nullptr;
    for (QAction *action : editor.findChildren<QAction *>()) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+S")))
            save = action;
    }
    if (!save)
        failed(QStringLiteral("the window has no action on Ctrl+S"));
    settle_disk();
    print("save_ns", timed([&] {
              save->trigger();
              settle();
          }));
    const QList<prompts::Shown> shown = prompts::take_shown();
    if (shown.size() != 1 || shown.front().text != QLatin1String("Saved successfully."))
        failed(QStringLiteral("Save did not say it saved: %1")
                   .arg(shown.isEmpty() ? QStringLiteral("no message") : shown.front().text));
    const QByteArray new_bytes = read_all(target);
    if (new_bytes == old_bytes)
        failed(QStringLiteral("Save left the file as it was"));
    print("saved_bytes", new_bytes.size());

    // The least a safe Save of the same bytes does: read the old file, put it whole on
    // the disk under the backup's name (temporary file, sync, rename), and the same for
    // the new text over the old file.
    const QString dir = QFileInfo(target).absolutePath();
    const QString floor_target = dir + QStringLiteral("/floor.cfg");
    const QString floor_backup = dir + QStringLiteral("/floor.cfg.bak");
    write_all(floor_target, old_bytes);
    write_all(floor_backup, old_bytes);
    settle_disk();
    print("save_floor_ns", timed([&] {
              const QByteArray bytes = read_all(floor_target);
              if (const Outcome backup = file_write::replace_contents(floor_backup, bytes); !backup)
                  failed(backup.error());
              if (const Outcome written = file_write::replace_contents(floor_target, new_bytes);
                  !written)
                  failed(written.error());
          }));
}

// Runs when main makes the application object, before the window exists.
void install()
{
    prompts::set_scripted(true);
    window_probe::on_first_paint([](QMainWindow *window) {
        auto *editor = qobject_cast<HandlingEditor *>(window);
        if (!editor)
            failed(QStringLiteral("the first window painted is not the editor's"));
        if (qEnvironmentVariable("WINDOW_PROBE") == QLatin1String("interact"))
            interact(*editor);
        window_probe::finish(0);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
