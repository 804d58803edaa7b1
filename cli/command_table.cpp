/*
 * Holds one table of the program's commands and derives from it the help text, the exit status
 * text and the answers to shell completion, so that the three cannot disagree. The table is built
 * on the first call of commands() and lives as long as the process, so pointers into it stay
 * valid. A completion request enters at complete, which works out what kind of word is being
 * typed. It passes that kind to offer, or a list of options to offer_options. Both answer in
 * lines: first a header (files, words or nospace), then one candidate per line.
 */
#include "command_table.h"

#include "export/export_formats.h"
#include "handling/line_layout.h"
#include "handling/vehicle_categories.h"

#include <algorithm>
#include <functional>

namespace cli::command_table {
namespace {

// The program's help lists each command's synopsis in this many columns, then its summary.
constexpr qsizetype SYNOPSIS_COLUMNS = 38;
// The widest line that wrapped makes, its newline not counted; a single longer word still goes
// over it.
constexpr qsizetype LINE_COLUMNS = 79;

// An option without a value: complete counts the word after it as an argument of its own.
Option flag(const char *name)
{
    return {{QLatin1String(name)}, Word::None};
}

const Option HELP = flag("--help");
const Option JSON = flag("--json");
const Option OUTPUT = {{QStringLiteral("--output"), QStringLiteral("-o")}, Word::File};
const Option DRY_RUN = flag("--dry-run");
const Option QUIET = flag("--quiet");

// The 2 is the value of EXIT_TROUBLE in cli_support.h; a change there has to be made here too.
Status error_status(const char *meaning)
{
    return {2, QStringLiteral("an error"), QLatin1String(meaning)};
}

// Letter case counts, and an empty prefix keeps every word, which is how a word not yet begun gets
// the full list.
QStringList starting_with(const QStringList &words, const QString &prefix)
{
    QStringList chosen;
    for (const QString &word : words) {
        if (word.startsWith(prefix))
            chosen.append(word);
    }
    return chosen;
}

// Matches a whole name, short forms such as -o included. The pointer goes into the command's own
// option list, so it outlives the name passed in, which may be a temporary.
const Option *option_named(const Command &command, QStringView name)
{
    for (const Option &option : command.options) {
        if (option.names.contains(name))
            return &option;
    }
    return nullptr;
}

// The candidates for one kind of word. An empty list means there is nothing to suggest: free text
// has no fixed words, and offer answers for files before it asks here.
QStringList words_of(Word kind)
{
    switch (kind) {
    case Word::Format:
        return formats();
    case Word::Keyword:
        return {QStringLiteral("csv")};
    case Word::Category: {
        QStringList keys = filter_keys();
        keys.removeAll(QStringLiteral("all")); // --all says it
        return keys;
    }
    case Word::Field:
        return line_layout::keys_in_line_order();
    case Word::Edit: {
        QStringList edits;
        for (const QString &key : line_layout::keys_in_line_order())
            edits.append(key + QLatin1Char('='));
        return edits;
    }
    case Word::Command: {
        // A command without forms is left out, as it is from the help: that is help itself, so
        // "help" is not offered as its own argument.
        QStringList names;
        for (const Command &command : commands()) {
            if (!command.forms.isEmpty())
                names.append(command.name);
        }
        return names;
    }
    case Word::None:
    case Word::Text:
    case Word::File:
        break;
    }
    return {};
}

// Edits get the header nospace because each candidate ends in "=" and its value has yet to follow.
// A kind without candidates gives the header line alone.
QString offer(Word kind, const QString &current)
{
    // Names no files and ignores current: finding the matching paths is left to whoever reads the
    // answer.
    if (kind == Word::File)
        return QStringLiteral("files\n");
    QString text = kind == Word::Edit ? QStringLiteral("nospace\n") : QStringLiteral("words\n");
    for (const QString &word : starting_with(words_of(kind), current))
        text += word + QLatin1Char('\n');
    return text;
}

// Every spelling is a candidate of its own: "-" brings both --output and -o, while "--o" brings
// --output but not -o.
QString offer_options(const QList<Option> &options, const QString &current)
{
    QStringList names;
    for (const Option &option : options)
        names += option.names;
    QString text = QStringLiteral("words\n");
    for (const QString &word : starting_with(names, current))
        text += word + QLatin1Char('\n');
    return text;
}

// Words joined into lines that start with lead (the first) or indent (the others).
QString wrapped(const QStringList &words, const QString &lead, const QString &indent)
{
    QString text = lead;
    qsizetype column = lead.size();
    bool first = true;
    for (const QString &word : words) {
        // The 1 is the space before the word. At column 70 a word of 8 ends at 79 and stays; one
        // of 9 would end at 80 and moves down. The first word never breaks, or lead would stand on
        // a line alone.
        if (!first && column + 1 + word.size() > LINE_COLUMNS) {
            text += QLatin1Char('\n') + indent;
            column = indent.size();
        } else if (!first) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += word.size();
        first = false;
    }
    return text + QLatin1Char('\n');
}

} // namespace

// The constants such as HELP are copied into the table on the first call, so no initializer of a
// global in another source file may call this. Nothing used to build the table may call it either,
// since a static must not be entered again while it is being initialized.
const QList<Command> &commands()
{
    // Each entry gives name, forms, arguments by position, the kind of any further argument,
    // options and statuses. The 1 at the end of --all, --category and --match is an index into the
    // arguments of set: these options stand in place of VEHICLE, which follows INPUT at index 0.
    static const QList<Command> table = {
        {QStringLiteral("export"),
         {{QStringLiteral("FORMAT INPUT [OUTPUT]"),
           QStringLiteral("write INPUT as ") + formats().join(QLatin1Char('/'))}},
         {Word::Format, Word::File, Word::File},
         Word::None,
         {HELP},
         {{0, QStringLiteral("written"), QStringLiteral("when the file was written")},
          error_status("on any error (a failed write to standard output included)")}},
        {QStringLiteral("check"),
         {{QStringLiteral("INPUT..."), QStringLiteral("report what the editor makes of files")}},
         {Word::File},
         Word::File,
         {JSON, flag("--strict"), HELP},
         {{0, QStringLiteral("nothing found"), QStringLiteral("when nothing was found")},
          {1, QStringLiteral("findings"), QStringLiteral("when a report holds findings")},
          error_status("when a file cannot be read or the report cannot be written")}},
        {QStringLiteral("diff"),
         {{QStringLiteral("OLD NEW"), QStringLiteral("compare the vehicles of two files")}},
         {Word::File, Word::File},
         Word::None,
         {JSON, HELP},
         {{0, QStringLiteral("nothing differs"), QStringLiteral("when nothing differs")},
          {1, QStringLiteral("differences"), QStringLiteral("when something does")},
          error_status("when a file cannot be read or the report cannot be written")}},
        {QStringLiteral("get"),
         {{QStringLiteral("INPUT VEHICLE [FIELD...]"),
           QStringLiteral("print fields of one vehicle")}},
         {Word::File, Word::Text},
         Word::Field,
         {JSON, HELP},
         {{0, QStringLiteral("printed"), QStringLiteral("on success")},
          error_status("on any error")}},
        {QStringLiteral("set"),
         {{QStringLiteral("INPUT VEHICLE FIELD=VALUE..."),
           QStringLiteral("change fields and save (backup first)")},
          {QStringLiteral("INPUT --all|--category KEY|--match TEXT EDIT..."),
           QStringLiteral("the same edits on many vehicles")}},
         {Word::File, Word::Text},
         Word::Edit,
         {OUTPUT,
          {{QStringLiteral("--all")}, Word::None, 1},
          {{QStringLiteral("--category")}, Word::Category, 1},
          {{QStringLiteral("--match")}, Word::Text, 1},
          DRY_RUN,
          JSON,
          QUIET,
          HELP},
         {{0, QStringLiteral("done"),
           QStringLiteral("when the file was written or nothing had to change")},
          error_status("on any error (nothing written)")}},
        {QStringLiteral("merge"),
         {{QStringLiteral("BASE OURS THEIRS"),
           QStringLiteral("three-way merge of two mods of one file")}},
         {Word::File, Word::File, Word::File},
         Word::None,
         {OUTPUT,
          flag("--ours"),
          flag("--theirs"),
          flag("--allow-removals"),
          flag("--markers"),
          {{QStringLiteral("--label"), QStringLiteral("-L")}, Word::Text},
          flag("--no-backup"),
          {{QStringLiteral("--name")}, Word::File},
          DRY_RUN,
          JSON,
          QUIET,
          HELP},
         {{0, QStringLiteral("merged"),
           QStringLiteral("when merged without conflict (or every conflict settled by --ours or "
                          "--theirs)")},
          {1, QStringLiteral("conflicts left"),
           QStringLiteral("when conflicts are left (written with OURS's value, or as markers)")},
          error_status("on any error (nothing written)")}},
        {QStringLiteral("import"),
         {{QStringLiteral("csv HANDLING CSV"), QStringLiteral("apply a spreadsheet's values")}},
         {Word::Keyword, Word::File, Word::File},
         Word::None,
         {OUTPUT, DRY_RUN, JSON, QUIET, HELP},
         {{0, QStringLiteral("done"),
           QStringLiteral("when the file was written or nothing had to change")},
          error_status("on any error (nothing written)")}},
        {QStringLiteral("help"),
         {},
         {Word::Command},
         Word::None,
         {},
         {{0, QStringLiteral("printed"), QStringLiteral("on success")},
          error_status("when there is no such command")}},
    };
    return table;
}

// Exact match, letter case included; null for an unknown name, which callers have to check.
const Command *find(const QString &name)
{
    for (const Command &command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

const QStringList &formats()
{
    // Collected once from the export formats, so a format added there shows up in the help and in
    // completion without a change here.
    static const QStringList names = [] {
        QStringList list;
        for (const export_formats::Format &format : export_formats::all())
            list.append(format.name);
        return list;
    }();
    return names;
}

const QList<Option> &program_options()
{
    static const QList<Option> options = {HELP, flag("--version")};
    return options;
}

QString commands_block()
{
    QString text;
    for (const Command &command : commands()) {
        for (const Form &form : command.forms) {
            const QString synopsis =
                QStringLiteral("  ") + command.name + QLatin1Char(' ') + form.synopsis;
            // A synopsis of 37 characters still leaves one space before its summary; from 38 on
            // the summary goes to the next line, under the others. "  diff OLD NEW" has 14 and is
            // padded with 24 spaces.
            if (synopsis.size() < SYNOPSIS_COLUMNS)
                text += synopsis.leftJustified(SYNOPSIS_COLUMNS) + form.summary + QLatin1Char('\n');
            else
                text += synopsis + QLatin1Char('\n') + QString(SYNOPSIS_COLUMNS, QLatin1Char(' ')) +
                        form.summary + QLatin1Char('\n');
        }
    }
    return text;
}

QString statuses_block()
{
    QString text;
    for (const Command &command : commands()) {
        if (command.forms.isEmpty())
            continue;
        QStringList parts;
        for (const Status &status : command.statuses)
            parts.append(QStringLiteral("%1 %2").arg(status.code).arg(status.brief));
        // The names are padded to 9 columns but never cut, so a name of 9 letters or more would
        // touch its first status.
        text += QStringLiteral("  ") + command.name.leftJustified(9) +
                parts.join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    return text;
}

// Empty for an unknown command; otherwise the text ends with a newline. For diff it begins "Exit
// status: 0 when nothing differs, 1 when something does".
QString statuses_paragraph(const QString &name)
{
    const Command *command = find(name);
    if (!command)
        return QString();
    QStringList parts;
    for (const Status &status : command->statuses)
        parts.append(QStringLiteral("%1 %2").arg(status.code).arg(status.meaning));
    const QString sentence = parts.join(QStringLiteral(", "));
    // Split at its spaces so that wrapped can put either a space or a line break between the
    // words.
    return wrapped(
        (QStringLiteral("Exit status: ") + sentence + QLatin1Char('.')).split(QLatin1Char(' ')),
        QString(), QString());
}

// The words are those after the program's name, and the last is the one being typed, empty when it
// is not begun.
QString complete(const QStringList &words)
{
    if (words.isEmpty())
        return offer(Word::Command, QString());
    const QString &current = words.back();
    if (words.size() == 1) {
        if (current.startsWith(QLatin1Char('-')))
            return offer_options(program_options(), current);
        // Unlike offer(Word::Command, ...), this lists help as well, since it can be typed here as
        // a command.
        QString text = QStringLiteral("words\n");
        QStringList names;
        for (const Command &command : commands())
            names.append(command.name);
        for (const QString &word : starting_with(names, current))
            text += word + QLatin1Char('\n');
        return text;
    }
    const Command *command = find(words.front());
    if (!command)
        return offer(Word::File, current);

    // Which argument the current word is: options and their values do not count, an
    // option that chooses in the place of an argument removes that argument, and "--"
    // ends the options.
    QList<Word> arguments = command->arguments;
    QList<int> replaced;
    qsizetype position = 0;
    bool options_ended = false;
    const Option *awaiting = nullptr; // the option whose value the current word is
    // Runs over the words between the command and the current one, leaving out both ends.
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        const QString &word = words[i];
        awaiting = nullptr;
        if (!options_ended && word == QLatin1String("--")) {
            options_ended = true;
            continue;
        }
        if (options_ended || word == QLatin1String("-") || !word.startsWith(QLatin1Char('-'))) {
            ++position;
            continue;
        }
        // For "--output=x.cfg" the name is the part before the first "=".
        const Option *option = option_named(*command, word.section(QLatin1Char('='), 0, 0));
        // An unknown option is skipped alone: whether it takes a value cannot be told, so the next
        // word is read in its own right.
        if (!option)
            continue;
        // Noted once even when options repeat or share an index, because a second removal at that
        // index would take out a different argument.
        if (option->replaces_argument >= 0 && !replaced.contains(option->replaces_argument))
            replaced.append(option->replaces_argument);
        if (option->value != Word::None) {
            if (word.contains(QLatin1Char('=')))
                continue;
            // In "set a.cfg --output" followed by the current word, the option is at i = 2 of 4
            // words, so the current word is its value. With one more word after it, the value is
            // complete and is stepped over, even if it looks like an option.
            if (i + 2 < words.size())
                ++i; // its value
            else
                awaiting = option;
        }
    }
    // Comes before the test for a leading dash, since the word after such an option is its value
    // whatever it starts with.
    if (awaiting)
        return offer(awaiting->value, current);
    if (!options_ended && current.startsWith(QLatin1Char('-'))) {
        if (const qsizetype equals = current.indexOf(QLatin1Char('=')); equals > 0) {
            const Option *option = option_named(*command, QStringView(current).first(equals));
            // The candidates are bare values, without the "--category=" typed before them. An
            // unknown option or a plain flag gets an empty list.
            return offer(option ? option->value : Word::None, current.mid(equals + 1));
        }
        return offer_options(command->options, current);
    }
    // Highest index first, so that a removal does not shift the indexes still to be removed.
    std::sort(replaced.begin(), replaced.end(), std::greater<int>());
    for (const int index : replaced) {
        if (index < arguments.size())
            arguments.removeAt(index);
    }
    // For "set a.cfg" the next word is at position 1, a vehicle name. With --all that argument is
    // gone, only the file is left, and position 1 falls through to more: an edit.
    const Word kind = position < arguments.size() ? arguments[position] : command->more;
    return offer(kind, current);
}

} // namespace cli::command_table
