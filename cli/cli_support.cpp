#include "cli_support.h"

#include "handling/file_write.h"
#include "heap_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace cli {

namespace {

// The errno of the first write or flush of standard output that failed, 0 while none has.
// Output after a failure is dropped: the command's result is lost already, and finish
// turns it into an error.
int output_errno = 0;

// The files written by the command: a failure of standard output names them.
QStringList &files_written()
{
    static QStringList written;
    return written;
}

void flush_output()
{
    if (output_errno == 0 && std::fflush(stdout) != 0)
        output_errno = errno != 0 ? errno : EIO;
}

void to_stderr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    flush_output();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString system_error(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

void print(const QString &text)
{
    // Standard output is binary: a text's lines end with the platform's separator here.
    print_bytes(file_write::with_platform_newlines(text.toUtf8()));
}

void print_bytes(const QByteArray &bytes)
{
    if (output_errno != 0)
        return;
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())) {
        output_errno = errno != 0 ? errno : EIO;
        return;
    }
    flush_output();
}

int finish(int status)
{
    flush_output();
    if (output_errno == 0 && std::ferror(stdout))
        output_errno = EIO;
    if (output_errno == 0)
        return status;
    QString sentence = QStringLiteral("Cannot write to standard output: %1")
                           .arg(cause(system_error(output_errno)));
    const QStringList &written = files_written();
    if (!written.isEmpty()) {
        QStringList names;
        for (const QString &path : written)
            names.append(shown(path));
        sentence += QStringLiteral("; %1 %2 written all the same, only this report is lost")
                        .arg(names.join(QStringLiteral(", ")),
                             written.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    }
    return fail(sentence + QLatin1Char('.'));
}

int fail(const QString &sentence)
{
    to_stderr(QStringLiteral("handling-tool: ") + printable(sentence) + QLatin1Char('\n'));
    return EXIT_TROUBLE;
}

void warn(const QString &sentence)
{
    to_stderr(QStringLiteral("handling-tool: warning: ") + printable(sentence) + QLatin1Char('\n'));
}

void print_report(const QString &text, bool output_has_data)
{
    if (text.isEmpty())
        return;
    if (output_has_data)
        to_stderr(text);
    else
        print(text);
}

QString printable(QStringView text)
{
    // Most texts are plain ASCII, where every character from the space to the tilde prints.
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; }))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        // Spaces print; every other character that shows nothing (controls, format
        // characters, lone surrogates, unassigned codes) is written as its code.
        if (code == u' ' || (QChar::isPrint(code) && !QChar::isSpace(code))) {
            out.append(text.sliced(i, units));
        } else if (code <= 0xFF) {
            out += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        } else if (code <= 0xFFFF) {
            out += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\U%1").arg(uint(code), 8, 16, QLatin1Char('0'));
        }
        i += units - 1;
    }
    return out;
}

QString cause(const QString &description)
{
    QString text = description.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("no reason given") : text;
}

QString failure_sentence(const QString &path, const QString &lead, const QString &description)
{
    QString text = cause(description);
    const QString native = QDir::toNativeSeparators(path);
    if (text.startsWith(native + QStringLiteral(": ")))
        text = text.mid(native.size() + 2);
    else if (text.contains(native))
        return text + QLatin1Char('.');
    return lead.arg(shown(path)) + QStringLiteral(": ") + text + QLatin1Char('.');
}

QString shown(const QString &path)
{
    if (path == QLatin1String("-"))
        return QStringLiteral("standard input");
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

std::optional<Options> parse_options(const QString &command, const QStringList &arguments,
                                     int allowed, QString *error)
{
    Options options;
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (options_ended || argument == QLatin1String("-") ||
            !argument.startsWith(QLatin1Char('-'))) {
            options.positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            options_ended = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--json") && (allowed & JsonFlag)) {
            options.json = true;
        } else if (argument == QLatin1String("--strict") && (allowed & StrictFlag)) {
            options.strict = true;
        } else if (argument == QLatin1String("--quiet") && (allowed & QuietFlag)) {
            options.quiet = true;
        } else if (argument == QLatin1String("--dry-run") && (allowed & DryRunFlag)) {
            options.dry_run = true;
        } else if ((allowed & OutputFlag) &&
                   (argument == QLatin1String("--output") || argument == QLatin1String("-o") ||
                    argument.startsWith(QLatin1String("--output=")))) {
            if (options.output) {
                *error = QStringLiteral("The option --output of %1 is given twice.").arg(command);
                return std::nullopt;
            }
            if (argument.startsWith(QLatin1String("--output="))) {
                options.output = argument.mid(9);
            } else if (i + 1 < arguments.size()) {
                options.output = arguments[++i];
            } else {
                *error =
                    QStringLiteral("The option %1 of %2 needs a file name.").arg(argument, command);
                return std::nullopt;
            }
            if (options.output->isEmpty()) {
                *error =
                    QStringLiteral("The option --output of %1 needs a file name.").arg(command);
                return std::nullopt;
            }
        } else {
            *error = QStringLiteral("%1 has no option %2 (see \"handling-tool %1 --help\").")
                         .arg(command, argument);
            return std::nullopt;
        }
    }
    return options;
}

Options command_options(const CommandForm &form, const QStringList &arguments)
{
    QString error;
    std::optional<Options> options = parse_options(form.name, arguments, form.allowed, &error);
    const auto done = [](int status) {
        Options finished;
        finished.done = true;
        finished.status = status;
        return finished;
    };
    if (!options)
        return done(fail(error));
    if (options->help) {
        print(form.help());
        return done(EXIT_OK);
    }
    if (options->json && !options->dry_run && options->output &&
        *options->output == QLatin1String("-")) {
        return done(fail(QStringLiteral("--json and \"--output -\" would both go to standard "
                                        "output: write the file elsewhere, or leave out --json.")));
    }
    const qsizetype count = options->positional.size();
    if (count < form.least || (form.most >= 0 && count > form.most) ||
        (!form.keyword.isEmpty() &&
         options->positional.front().compare(form.keyword, Qt::CaseInsensitive))) {
        return done(fail(QStringLiteral("%1 takes %2 (see \"handling-tool %1 --help\").")
                             .arg(form.name, form.takes)));
    }
    return std::move(*options);
}

int run_with_options(const CommandForm &form, int (*run)(const Options &),
                     const QStringList &arguments)
{
    const Options options = command_options(form, arguments);
    return options.done ? options.status : run(options);
}

namespace {

std::optional<QByteArray> read_standard_input()
{
    QFile in;
    QByteArray bytes;
#ifdef Q_OS_WIN
    // By its descriptor: a pipe's end read through the C stream reads as an error here.
    if (!in.open(_fileno(stdin), QIODevice::ReadOnly)) {
#else
    if (!in.open(stdin, QIODevice::ReadOnly)) {
#endif
        fail(QStringLiteral("Cannot read standard input: %1.").arg(cause(in.errorString())));
        return std::nullopt;
    }
    // Bounded: a pipe or device without end is an error, not a read until memory runs out.
    if (const Outcome got = HandlingParser::read_all(in, &bytes); !got) {
        fail(QStringLiteral("Cannot read standard input: %1.").arg(cause(got.error())));
        return std::nullopt;
    }
    return bytes;
}

// The lock and the fingerprint of the file a command reads to write over.
struct Rewrite {
    QString path;
    std::unique_ptr<file_guard::WriteLock> lock;
    file_guard::Fingerprint read;
};

// Destroyed at the end of the process, which lets go of a lock still held.
std::vector<Rewrite> &rewrites()
{
    static std::vector<Rewrite> held;
    return held;
}

} // namespace

namespace detail {
void keep(std::unique_ptr<Kept> kept)
{
    // Never destroyed, so neither is anything it holds.
    static std::mutex *const lock = new std::mutex;
    static std::vector<std::unique_ptr<Kept>> *const held = new std::vector<std::unique_ptr<Kept>>;
    const std::lock_guard<std::mutex> locked(*lock);
    held->push_back(std::move(kept));
}
} // namespace detail

InputFile *read_input(const QString &path, ReadDetail detail)
{
    if (path == QLatin1String("-")) {
        const std::optional<QByteArray> bytes = read_standard_input();
        if (!bytes)
            return nullptr;
        prepare_heap_for(bytes->size());
        return input_from(path, HandlingParser::read_bytes(*bytes, detail));
    }
    prepare_heap_for(QFileInfo(path).size());
    return input_from(path, HandlingParser::read(path, detail));
}

InputFile *read_input_to_rewrite(const QString &path, const std::optional<QString> &output)
{
    if (path == QLatin1String("-") || (output && !same_file(path, *output)))
        return read_input(path);
    QString busy;
    std::unique_ptr<file_guard::WriteLock> lock = file_guard::lock_for_writing(path, &busy);
    if (!lock) {
        fail(cause(busy) + QLatin1Char('.'));
        return nullptr;
    }
    InputFile *const input = read_input(path);
    if (input)
        rewrites().push_back({path, std::move(lock), input->report.fingerprint});
    return input;
}

const file_guard::Fingerprint *rewrite_fingerprint(const QString &path)
{
    for (const Rewrite &rewrite : rewrites()) {
        if (rewrite.path == path)
            return &rewrite.read;
    }
    return nullptr;
}

void release_rewrite(const QString &path)
{
    std::vector<Rewrite> &held = rewrites();
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const Rewrite &rewrite) { return rewrite.path == path; }),
               held.end());
}

void note_file_written(const QString &path)
{
    files_written().append(path);
}

InputFile *input_from(const QString &path, ReadResult read)
{
    InputFile input;
    input.document = std::move(read.document);
    input.report = std::move(read.report);
    switch (input.report.status) {
    case ReadReport::Status::Read:
        return &keep_to_exit(std::move(input));
    case ReadReport::Status::Missing:
        fail(QStringLiteral("Cannot read %1: there is no such file.").arg(shown(path)));
        return nullptr;
    case ReadReport::Status::Unreadable:
        break;
    }
    const QString why =
        QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : input.report.error;
    fail(failure_sentence(path, QStringLiteral("Cannot read %1"), why));
    return nullptr;
}

void warn_if_stopped(const QString &path, const InputFile &input)
{
    if (input.report.stopped_at_line < 0)
        return;
    warn(QStringLiteral(
             "%1 line %2 is a vehicle line without a steering lock value, so the editor's reader "
             "made no vehicle from it or from any later line (see \"handling-tool check\").")
             .arg(shown(path))
             .arg(input.report.stopped_at_line + 1));
}

bool same_file(const QString &a, const QString &b)
{
    if (a == QLatin1String("-") || b == QLatin1String("-"))
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() &&
           first.canonicalFilePath() == second.canonicalFilePath();
}

const VehicleRecord *find_vehicle(const HandlingDocument &document, const QString &name)
{
    return document.cars.find(name.toUpper());
}

VehicleRecord *find_vehicle(HandlingDocument &document, const QString &name)
{
    return document.cars.find(name.toUpper());
}

std::optional<QString> field_key(QStringView name)
{
    for (const QString &key : line_layout::keys_in_line_order()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return std::nullopt;
}

} // namespace cli
