#pragma once

#include "handling/file_guard.h"
#include "handling/handling_document.h"
#include "handling/handling_parser.h"
#include "handling/line_layout.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// What every command shares: exit statuses, output, options, reading the input.
namespace cli {

// 1 is kept for "the report holds findings" (check) and "the files differ" (diff), as
// diff(1) does; every error is 2.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FINDINGS = 1;
constexpr int EXIT_TROUBLE = 2;

// Text to standard output as UTF-8.
void print(const QString &text);
// Bytes to standard output, untouched. A failed write or flush is remembered (later
// output is dropped) for finish to report.
void print_bytes(const QByteArray &bytes);
// The program's exit status: status itself when every byte of standard output arrived,
// otherwise EXIT_TROUBLE after one sentence on standard error.
int finish(int status);
// One sentence to standard error, after the program's name, unprintable characters
// escaped; returns EXIT_TROUBLE.
int fail(const QString &sentence);
void warn(const QString &sentence);
// A command's report (the list of its changes), text as it is: to standard output, or to
// standard error when standard output carries the command's data (a file).
void print_report(const QString &text, bool output_has_data);
// The text with every character that would show nothing or move the cursor written as
// an escape: \x01 for a code up to FF, \u200b and \U0001d173 above. For messages that
// quote text from a file or the command line.
QString printable(QStringView text);

// A failure description ready to end a sentence: no surrounding space or final point.
QString cause(const QString &description);
// A sentence about a failure on a file. The library's descriptions mostly name the file
// already ("Cannot write x.cfg: ..."); those stand as they are, others follow lead, which
// holds %1 for the file ("Cannot write %1").
QString failure_sentence(const QString &path, const QString &lead, const QString &description);
// A path as it appears in messages: in quotes, with the platform's separators;
// "-" is standard input.
QString shown(const QString &path);

enum OptionFlag { JsonFlag = 1, StrictFlag = 2, OutputFlag = 4, QuietFlag = 8, DryRunFlag = 16 };

struct Options {
    // Set by command_options when the command is done already (help printed, or a wrong
    // call reported): it returns status.
    bool done = false;
    int status = EXIT_OK;
    QStringList positional;
    bool help = false;
    bool json = false;
    bool strict = false;
    bool quiet = false;   // no list of changes
    bool dry_run = false; // show what would change, write nothing
    std::optional<QString> output;
};

// Splits a command's arguments into options and positional arguments. "--" ends the
// options; "-" alone is a positional argument (standard output for export).
std::optional<Options> parse_options(const QString &command, const QStringList &arguments,
                                     int allowed, QString *error);

// What a command takes: its options and how many positional arguments.
struct CommandForm {
    QString name;
    int allowed; // OptionFlag values
    QString (*help)();
    qsizetype least; // positional arguments
    qsizetype most;  // -1: no limit
    QString takes;   // what they are, for the sentence on a wrong call: "two files, OLD and NEW"
    QString keyword = {}; // a word the first of them must be (any letter case), if any
};

// A command's options, parsed; done when the command is done already: a wrong option or a
// wrong number of positional arguments reported (status 2) or the help printed (status 0).
Options command_options(const CommandForm &form, const QStringList &arguments);
// The command's options parsed by its form, then run on them unless that is done already.
int run_with_options(const CommandForm &form, int (*run)(const Options &),
                     const QStringList &arguments);

struct InputFile {
    HandlingDocument document;
    ReadReport report;
};

// Keeps value to the end of the process and gives it back. A document of many vehicles
// is many small blocks, and freeing them one by one at the end of a command costs a good
// part of its time; the system takes the memory back at exit at once. What is kept stays
// reachable (LeakSanitizer counts it as in use). Safe from several threads.
template <typename T>
T &keep_to_exit(T &&value);

// Reads a handling file with the editor's reader; "-" reads standard input to its end,
// its bytes decoded as a file's are. A missing or unreadable file prints its error and
// gives nullptr: no command may go on with a file that could not be read. With
// ReadDetail::Lines the report says what each line was read as. The input is kept to
// the end of the process.
InputFile *read_input(const QString &path, ReadDetail detail = ReadDetail::Records);
// Reads the handling file that the command writes over afterwards (through write_document):
// the file's write lock is taken before the read and held until write_document has
// written it (or the process ends), so that no other writer comes between the read and
// the write, and write_document writes nothing when the file changed meanwhile. When
// output names another file (or standard output), this is read_input. A lock that
// another program holds is an error printed, and nullptr.
InputFile *read_input_to_rewrite(const QString &path, const std::optional<QString> &output);
// What read_input_to_rewrite read the file at path as, while its lock is held; null for
// a file not read so.
const file_guard::Fingerprint *rewrite_fingerprint(const QString &path);
// Lets go of the lock read_input_to_rewrite took on path.
void release_rewrite(const QString &path);

// Says, when standard output fails, that path was written all the same, so that the
// message of the failure does not leave the user to think nothing was.
void note_file_written(const QString &path);

// The input of a read already made (on another thread, say), or an error printed when the
// file was missing or unreadable, as read_input does.
InputFile *input_from(const QString &path, ReadResult read);
// Says on standard error that record making stopped early, when it did.
void warn_if_stopped(const QString &path, const InputFile &input);

// Whether two paths name one existing file ("-" names none).
bool same_file(const QString &a, const QString &b);

// The record of an identifier given in any letter case, as the editor matches it.
const VehicleRecord *find_vehicle(const HandlingDocument &document, const QString &name);
VehicleRecord *find_vehicle(HandlingDocument &document, const QString &name);

// One of the field keys, given in any letter case; nullopt for other names.
std::optional<QString> field_key(QStringView name);

namespace detail {
struct Kept {
    virtual ~Kept() = default;
};
template <typename T>
struct KeptValue final : Kept {
    explicit KeptValue(T &&held) : value(std::move(held)) {}
    T value;
};
void keep(std::unique_ptr<Kept> kept);
} // namespace detail

template <typename T>
T &keep_to_exit(T &&value)
{
    static_assert(!std::is_lvalue_reference_v<T>, "keep_to_exit takes the value itself");
    auto kept = std::make_unique<detail::KeptValue<T>>(std::move(value));
    T &held = kept->value;
    detail::keep(std::move(kept));
    return held;
}

} // namespace cli
