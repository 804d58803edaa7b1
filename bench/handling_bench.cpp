// Measures every operation a user waits for, at 100 to 100,000 vehicles, each beside a
// floor measured in the same run: the least work that any implementation of the same
// operation has to do. The ratio of the two holds on a noisy or a slow machine, where
// the absolute times do not.

#include "handling_generator.h"

#include "app/handling_editor.h"
#include "app/resource_paths.h"
#include "export/pdf_export.h"
#include "export/text_exports.h"
#include "handling/file_write.h"
#include "handling/handling_parser.h"
#include "handling/handling_text.h"
#include "handling/save_sequence.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#if defined(__unix__)
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#define HANDLING_BENCH_MALLINFO 1
#endif

namespace {

constexpr int kSizes[] = {100, 1000, 10000, 100000};
constexpr int kPdfSizes[] = {1000, 10000};
constexpr int kMemorySize = 100000;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "handling_bench: %s\n", qPrintable(message));
    std::exit(2);
}

// The generated files and their documents, made once for the whole run.
class Workspace {
public:
    Workspace()
    {
        if (!dir_.isValid())
            fail(QStringLiteral("cannot make a temporary folder"));
    }

    QString path(const QString &name) const { return dir_.filePath(name); }

    QString handling_file(int vehicles)
    {
        auto found = files_.find(vehicles);
        if (found != files_.end())
            return found->second;
        const QString file = path(QStringLiteral("handling-%1.cfg").arg(vehicles));
        const handling_generator::Generated generated = handling_generator::generate(vehicles);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(generated.bytes) != generated.bytes.size() || !out.flush())
            fail(QStringLiteral("cannot write %1").arg(file));
        out.close();
        // Figures of a file that does not read as intended would measure nothing.
        const HandlingDocument document = HandlingParser::parse_file(file);
        if (document.cars.size() != vehicles)
            fail(QStringLiteral("%1 holds %2 vehicles, expected %3")
                     .arg(file)
                     .arg(document.cars.size())
                     .arg(vehicles));
        for (const VehicleRecord &record : document.cars) {
            if (record.part_count() != 36 || record.anchor != 15 ||
                record.field_count() != line_layout::MEMBER_COUNT)
                fail(QStringLiteral("%1: vehicle %2 is not in the layout of the shipped table")
                         .arg(file, record.id));
        }
        documents_[vehicles] = std::make_shared<const HandlingDocument>(document);
        files_[vehicles] = file;
        return file;
    }

    std::shared_ptr<const HandlingDocument> document(int vehicles)
    {
        handling_file(vehicles);
        return documents_.at(vehicles);
    }

private:
    QTemporaryDir dir_;
    std::map<int, QString> files_;
    std::map<int, std::shared_ptr<const HandlingDocument>> documents_;
};

Workspace *workspace = nullptr;
HandlingEditor *window = nullptr;
QListWidget *bare_list = nullptr;

// Lets the window do what a change left for the event loop: the list's layout and the
// repaint. The interactive figures count it, since the user sees the change only then.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void skip_on_failure(benchmark::State &state, const Outcome &outcome)
{
    if (!outcome)
        state.SkipWithError(qPrintable(outcome.error()));
}

using Clock = std::chrono::steady_clock;
using Timed = std::function<double()>;

// The seconds that work takes.
template <typename Work>
double seconds(Work &&work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An operation and its floor, measured in the same loop, turn about: both meet the same
// state of the machine, the heap and the caches. Measured one after the other, a floor
// and its operation met different moments of a shared machine, and their ratio moved by
// a factor of two from one run to the next. Each of the two returns the time it took,
// leaving out what it does not count (freeing what it made, say).
//
// A writer's floor is the least a safe writer must do: write the same bytes into a
// temporary file, sync it and rename it over the old file (file_write::replace_contents
// alone). Beside it, as information, a writer may give the time of a plain write in
// place without a sync. The disk is brought to rest (untimed) after each write, so that
// each one meets the idle disk a user's save meets: on ext4 a sync also writes out what
// an earlier write left.
enum class Disk { Untouched, Written };

void settle_disk()
{
#if defined(__unix__)
    ::sync();
#endif
}

void paired(benchmark::State &state, const Timed &operation, const Timed &floor,
            Disk disk = Disk::Untouched, const Timed &in_place = {})
{
    double floor_seconds = 0;
    double in_place_seconds = 0;
    for (auto _ : state) {
        state.SetIterationTime(operation());
        if (disk == Disk::Written)
            settle_disk();
        floor_seconds += floor();
        if (disk == Disk::Written)
            settle_disk();
        if (in_place) {
            in_place_seconds += in_place();
            settle_disk();
        }
    }
    state.counters["floor_us"] = floor_seconds * 1e6 / double(state.iterations());
    if (in_place)
        state.counters["in_place_us"] = in_place_seconds * 1e6 / double(state.iterations());
}

// Writes bytes to target through the writers' own safe replacement.
Timed safe_write_of(benchmark::State &state, const QString &target, const QByteArray &bytes)
{
    return [&state, target, bytes] {
        return seconds(
            [&] { skip_on_failure(state, file_write::replace_contents(target, bytes)); });
    };
}

// ---- reader ----

// Gives freed memory back as a new process would find it, so that each read starts on
// a fresh heap (the first read after start-up) instead of paying for tidying up the
// free lists its predecessor left.
void release_heap()
{
#ifdef HANDLING_BENCH_MALLINFO
    malloc_trim(0);
#endif
}

// The floor: read the bytes and count the line breaks with memchr, the least any reader
// of the file has to do.
void parse_file(benchmark::State &state)
{
    const QString file = workspace->handling_file(int(state.range(0)));
    const Timed read = [&] {
        HandlingDocument document;
        const double taken = seconds([&] { document = HandlingParser::parse_file(file); });
        benchmark::DoNotOptimize(document.cars.size());
        document = HandlingDocument();
        release_heap();
        return taken;
    };
    const Timed floor = [&] {
        QByteArray bytes;
        const double taken = seconds([&] {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot open the handling file");
            bytes = in.readAll();
            qsizetype breaks = 0;
            const char *at = bytes.constData();
            const char *end = at + bytes.size();
            while ((at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at))))) {
                ++breaks;
                ++at;
            }
            benchmark::DoNotOptimize(breaks);
        });
        bytes = QByteArray();
        release_heap();
        return taken;
    };
    paired(state, read, floor);
}

// Writes bytes to target with a plain QFile.
void write_plainly(benchmark::State &state, const QString &target, const QByteArray &bytes)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        state.SkipWithError("cannot write the floor file");
    out.close();
}

// ---- writer ----

// Save, which the CFG export is too. Its floor: the safe replacement of the same bytes.
void save_file(benchmark::State &state)
{
    const auto document = workspace->document(int(state.range(0)));
    const QString target = workspace->path(QStringLiteral("save.cfg"));
    QString text;
    skip_on_failure(state, HandlingParser::build_text(*document, &text));
    const QByteArray bytes = file_write::with_platform_newlines(text.toLatin1());
    paired(
        state,
        [&] {
            return seconds(
                [&] { skip_on_failure(state, HandlingParser::save_file(target, *document)); });
        },
        safe_write_of(state, workspace->path(QStringLiteral("save-safe.cfg")), bytes),
        Disk::Written,
        [&] {
            return seconds([&] {
                write_plainly(state, workspace->path(QStringLiteral("save-floor.cfg")), bytes);
            });
        });
}

// The check before a file is replaced, as Save runs it: the text Save writes for a
// document with one vehicle edited, read back and compared with the document. Only the
// edited vehicle's line needs reading again; the rest read back by construction.
// plainly: the same check by reading the whole text again.
void save_read_back(benchmark::State &state, bool plainly)
{
    const auto read = workspace->document(int(state.range(0)));
    HandlingDocument document = *read;
    if (!document.cars.isEmpty()) {
        VehicleRecord &edited = *document.cars.find(document.cars.at(document.cars.size() / 2).id);
        edited.set(field_keys::mass, QStringLiteral("1777.5"));
    }
    WrittenText text;
    skip_on_failure(state, HandlingParser::write_text(document, &text));
    paired(
        state,
        [&] {
            return seconds([&] {
                skip_on_failure(state, plainly ? save_sequence::check_reads_back_plainly(
                                                     document, text.latin1, &text.written)
                                               : save_sequence::check_reads_back(document, text));
            });
        },
        safe_write_of(state, workspace->path(QStringLiteral("read-back-safe.cfg")),
                      file_write::with_platform_newlines(text.latin1)),
        Disk::Written);
}

// ---- exports ----

using Export = std::function<Outcome(const HandlingDocument &, const QString &)>;

const std::map<QString, Export> &exports()
{
    static const std::map<QString, Export> table = {
        {QStringLiteral("json"), text_exports::export_json},
        {QStringLiteral("txt"), text_exports::export_txt},
        {QStringLiteral("html"), text_exports::export_html},
        {QStringLiteral("pdf"), pdf_export::export_pdf},
    };
    return table;
}

// With a floor: the safe replacement of the bytes the export writes.
void export_file(benchmark::State &state, const QString &format, bool with_floor)
{
    const auto document = workspace->document(int(state.range(0)));
    const QString target = workspace->path(QStringLiteral("export.") + format);
    const Export &write = exports().at(format);
    const Timed operation = [&] {
        return seconds([&] { skip_on_failure(state, write(*document, target)); });
    };
    if (!with_floor) {
        for (auto _ : state)
            state.SetIterationTime(operation());
    } else {
        skip_on_failure(state, write(*document, target));
        QFile written(target);
        if (!written.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the export back");
        const QByteArray bytes = written.readAll();
        const QString in_place_target = workspace->path(QStringLiteral("export-floor.") + format);
        paired(
            state, operation,
            safe_write_of(state, workspace->path(QStringLiteral("export-safe.") + format), bytes),
            Disk::Written,
            [&] { return seconds([&] { write_plainly(state, in_place_target, bytes); }); });
    }
    state.counters["bytes"] = double(QFileInfo(target).size());
}

// ---- main window ----

// Gives the window its own copy of a document and fills the list, as Load does.
void load_into_window(int vehicles)
{
    window->data = std::make_shared<HandlingDocument>(*workspace->document(vehicles));
    window->populate_list();
    {
        const QSignalBlocker blocker(window->search_edit);
        window->search_edit->clear();
    }
    window->set_filter(QStringLiteral("all"));
    settle();
}

// populate_list on the window, and beside it in the same loop its floor: a list widget
// of the same kind given the identifiers already sorted. The two take turns, so that
// both meet the same state of the heap and the caches; measured one after the other
// they differed by a factor of two from one run to the next.
void populate_list(benchmark::State &state)
{
    const int vehicles = int(state.range(0));
    load_into_window(vehicles);
    const QStringList ids = workspace->document(vehicles)->cars.sorted_ids();
    bare_list->clear();
    bare_list->addItems(ids);
    settle();
    double floor_seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        window->populate_list();
        const auto filled = Clock::now();
        bare_list->clear();
        bare_list->addItems(ids);
        const auto floor_done = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(filled - start).count());
        floor_seconds += std::chrono::duration<double>(floor_done - filled).count();
    }
    if (window->vehicle_list->count() != vehicles || bare_list->count() != vehicles)
        state.SkipWithError("a list does not hold every vehicle");
    bare_list->clear();
    settle();
    state.counters["floor_us"] = floor_seconds * 1e6 / double(state.iterations());
}

// The keystroke figures count only if "A" hides some rows and leaves others.
void check_filter_works(benchmark::State &state)
{
    window->search_edit->setText(QStringLiteral("A"));
    int hidden = 0;
    for (int row = 0; row < window->vehicle_list->count(); ++row)
        hidden += window->vehicle_list->isRowHidden(row) ? 1 : 0;
    window->search_edit->clear();
    settle();
    if (hidden == 0 || hidden == window->vehicle_list->count())
        state.SkipWithError("the search text hid no rows, or all of them");
}

// One keystroke in the search box: typing "A" into an empty box, then deleting it.
// Each reaches apply_combined_filter through the box's text-changed signal, and the
// window then lays out and paints the list it changed.
void filter_keystroke(benchmark::State &state)
{
    load_into_window(int(state.range(0)));
    const QString texts[] = {QStringLiteral("A"), QString()};
    int next = 0;
    for (auto _ : state) {
        window->search_edit->setText(texts[next]);
        settle();
        next ^= 1;
    }
    check_filter_works(state);
}

// The same keystrokes, timing only apply_combined_filter itself (reached through the
// signal): the layout and repaint that follow are left out, to show how the figure
// above divides between the program's own work and Qt's.
void filter_call(benchmark::State &state)
{
    load_into_window(int(state.range(0)));
    const QString texts[] = {QStringLiteral("A"), QString()};
    int next = 0;
    for (auto _ : state) {
        window->search_edit->setText(texts[next]);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        next ^= 1;
    }
    check_filter_works(state);
}

// The first keystroke after the list was filled, which also makes the filter's copy of
// the identifiers.
void filter_first(benchmark::State &state)
{
    load_into_window(int(state.range(0)));
    for (auto _ : state) {
        window->populate_list();
        settle();
        state.SetIterationTime(seconds([] {
            window->search_edit->setText(QStringLiteral("A"));
            settle();
        }));
        const QSignalBlocker blocker(window->search_edit);
        window->search_edit->clear();
    }
    window->search_edit->clear();
    settle();
    check_filter_works(state);
}

// Clicking between two vehicles shown next to each other in the list: the list's
// current-item signal reaches on_vehicle_selected, which fills the editor's fields.
void vehicle_selected(benchmark::State &state)
{
    const int vehicles = int(state.range(0));
    load_into_window(vehicles);
    const int middle = vehicles / 2;
    window->vehicle_list->setCurrentRow(middle);
    window->vehicle_list->scrollTo(window->vehicle_list->vehicles()->shown_index(middle),
                                   QAbstractItemView::PositionAtCenter);
    settle();
    const int rows[] = {middle + 1, middle + 2};
    int next = 0;
    for (auto _ : state) {
        window->vehicle_list->setCurrentRow(rows[next]);
        settle();
        next ^= 1;
    }
    if (window->current_vehicle != window->vehicle_list->text(rows[next ^ 1]))
        state.SkipWithError("the selection did not reach the editor");
}

QDoubleSpinBox *mass_box()
{
    for (const auto &[key, widgets] : window->field_widgets) {
        if (key == QLatin1String("mass"))
            return qobject_cast<QDoubleSpinBox *>(widgets.editor);
    }
    fail(QStringLiteral("the window has no mass field"));
}

// A new mass typed for the shown vehicle: on_field_changed stores all the editor's fields.
void field_changed(benchmark::State &state)
{
    const int vehicles = int(state.range(0));
    load_into_window(vehicles);
    window->vehicle_list->setCurrentRow(vehicles / 2);
    settle();
    QDoubleSpinBox *mass = mass_box();
    const double values[] = {1234.5, 1250.25};
    int next = 0;
    for (auto _ : state) {
        mass->setValue(values[next]);
        settle();
        next ^= 1;
    }
    // The figure counts only if the edits reached the record.
    const QString last = QString::number(values[next ^ 1], 'g', 10);
    const VehicleRecord *record = window->data->cars.find(*window->current_vehicle);
    if (!record || record->value_or(QStringLiteral("mass"), QString()) != last)
        state.SkipWithError("the edit did not reach the record");
}

// Opening a file as Load does: read it, keep the snapshot the window compares with, fill
// the list, and let the window lay out and paint it. Beside it in the same loop, the
// reader alone and the bare list given the identifiers already sorted.
void open_file(benchmark::State &state)
{
    const int vehicles = int(state.range(0));
    const QString file = workspace->handling_file(vehicles);
    const QStringList ids = workspace->document(vehicles)->cars.sorted_ids();
    double read_seconds = 0;
    double fill_seconds = 0;
    for (auto _ : state) {
        window->data.reset();
        window->original_data.reset();
        window->populate_list();
        settle();
        release_heap();
        state.SetIterationTime(seconds([&] {
            ReadReport report;
            auto document =
                std::make_shared<HandlingDocument>(HandlingParser::parse_file(file, &report));
            window->original_data = std::make_shared<const HandlingDocument>(*document);
            window->data = std::move(document);
            window->populate_list();
            settle();
        }));
        window->data.reset();
        window->original_data.reset();
        window->populate_list();
        settle();
        release_heap();
        read_seconds += seconds([&] {
            const HandlingDocument document = HandlingParser::parse_file(file);
            benchmark::DoNotOptimize(document.cars.size());
        });
        release_heap();
        fill_seconds += seconds([&] {
            bare_list->addItems(ids);
            settle();
        });
        bare_list->clear();
        settle();
    }
    state.counters["read_us"] = read_seconds * 1e6 / double(state.iterations());
    state.counters["fill_us"] = fill_seconds * 1e6 / double(state.iterations());
}

// Start-up: the window made, reading the shipped file, shown and painted; beside it a
// bare QMainWindow of the same size under the same application style, shown and painted.
void start_up(benchmark::State &state)
{
    const QString shipped = QStringLiteral(HANDLING_SOURCE_DIR "/resources");
    if (!QFileInfo::exists(shipped + QStringLiteral("/handling.txt")))
        state.SkipWithError("the shipped handling file is missing");
    const QString before = resources::base_dir();
    resources::set_base_dir(shipped);
    // The window's list would be polished again with every new window's style sheet.
    window->data.reset();
    window->populate_list();
    settle();
    double bare_seconds = 0;
    qsizetype vehicles = 0;
    for (auto _ : state) {
        std::unique_ptr<HandlingEditor> editor;
        state.SetIterationTime(seconds([&] {
            editor = std::make_unique<HandlingEditor>();
            editor->resize(1100, 760);
            editor->show();
            settle();
        }));
        vehicles = editor->data ? editor->data->cars.size() : 0;
        editor.reset();
        settle();
        std::unique_ptr<QMainWindow> bare;
        bare_seconds += seconds([&] {
            bare = std::make_unique<QMainWindow>();
            bare->resize(1100, 760);
            bare->show();
            settle();
        });
        bare.reset();
        settle();
    }
    resources::set_base_dir(before);
    if (vehicles == 0)
        state.SkipWithError("the window read no vehicle from the shipped file");
    state.counters["floor_us"] = bare_seconds * 1e6 / double(state.iterations());
}

// ---- memory ----

std::size_t heap_in_use()
{
#ifdef HANDLING_BENCH_MALLINFO
    // Large blocks (the line and record arrays) come from mmap and count apart.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// Bytes held per vehicle by a document just read and by the list filled from it.
void memory(benchmark::State &state)
{
    const int vehicles = int(state.range(0));
    const QString file = workspace->handling_file(vehicles);
    double document_bytes = 0;
    double list_bytes = 0;
    for (auto _ : state) {
        window->data.reset();
        window->populate_list();
        settle();
        const std::size_t start = heap_in_use();
        auto document = std::make_shared<HandlingDocument>(HandlingParser::parse_file(file));
        const std::size_t read = heap_in_use();
        window->data = document;
        window->populate_list();
        settle();
        const std::size_t filled = heap_in_use();
        document.reset();
        document_bytes = double(read) - double(start);
        list_bytes = double(filled) - double(read);
    }
    window->data.reset();
    window->populate_list();
#ifndef HANDLING_BENCH_MALLINFO
    state.SkipWithError("heap figures need glibc's mallinfo2");
#endif
    state.counters["document_bytes_per_vehicle"] = document_bytes / vehicles;
    state.counters["list_bytes_per_vehicle"] = list_bytes / vehicles;
    state.counters["total_bytes_per_vehicle"] = (document_bytes + list_bytes) / vehicles;
}

// ---- registration ----

benchmark::internal::Benchmark *add(const std::string &name, void (*function)(benchmark::State &),
                                    const int *sizes, std::size_t count)
{
    auto *bench = benchmark::RegisterBenchmark(name.c_str(), function);
    for (std::size_t i = 0; i < count; ++i)
        bench->Arg(sizes[i]);
    bench->Unit(benchmark::kMicrosecond);
    return bench;
}

void add_export(const QString &format, const int *sizes, std::size_t count, bool with_floor)
{
    const std::string name = "export_" + format.toStdString();
    auto *bench =
        benchmark::RegisterBenchmark(name.c_str(), [format, with_floor](benchmark::State &state) {
            export_file(state, format, with_floor);
        });
    for (std::size_t i = 0; i < count; ++i)
        bench->Arg(sizes[i]);
    bench->Unit(benchmark::kMicrosecond)->UseManualTime();
}

void register_all()
{
    constexpr std::size_t all = std::size(kSizes);
    add("parse_file", parse_file, kSizes, all)->UseManualTime();
    add("save_file", save_file, kSizes, all)->UseManualTime();
    add(
        "save_file.read_back", [](benchmark::State &state) { save_read_back(state, false); },
        kSizes, all)
        ->UseManualTime();
    // The same check reading the whole text again: what reading only the needed lines saves.
    add(
        "save_file.read_back_plain", [](benchmark::State &state) { save_read_back(state, true); },
        kSizes, all)
        ->UseManualTime();
    for (const char *format : {"json", "txt", "html"})
        add_export(QString::fromLatin1(format), kSizes, all, true);
    add_export(QStringLiteral("pdf"), kPdfSizes, std::size(kPdfSizes), false);
    benchmark::RegisterBenchmark("start_up", start_up)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    add("open_file", open_file, kSizes, all)->UseManualTime();
    add("populate_list", populate_list, kSizes, all)->UseManualTime();
    add("apply_combined_filter", filter_keystroke, kSizes, all);
    add("apply_combined_filter.call", filter_call, kSizes, all);
    add("apply_combined_filter.first", filter_first, kSizes, all)->UseManualTime();
    add("on_vehicle_selected", vehicle_selected, kSizes, all);
    add("on_field_changed", field_changed, kSizes, all);
    benchmark::RegisterBenchmark("memory", memory)
        ->Arg(kMemorySize)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

// The offscreen platform warns on every window it shows that it cannot pass size hints
// on; that says nothing about the figures.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet_platform_notes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The window must read no shipped file and no stored setting of the user.
    QTemporaryDir config;
    QTemporaryDir empty_base;
    if (!config.isValid() || !empty_base.isValid())
        fail(QStringLiteral("cannot make a temporary folder"));
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    resources::set_base_dir(empty_base.path());

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    Workspace files;
    workspace = &files;
    HandlingEditor editor;
    editor.resize(1100, 760);
    editor.show();
    window = &editor;
    // The same kind of list as the window's, without the window around it.
    QListWidget bare;
    bare.setUniformItemSizes(editor.vehicle_list->uniformItemSizes());
    bare.resize(editor.vehicle_list->size());
    bare.show();
    bare_list = &bare;
    settle();

    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
