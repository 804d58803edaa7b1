#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tool's commands in one table: their arguments, their options and what each option
// takes, and their exit statuses. The program's help, each command's exit status, the
// shell completion (handling-tool --complete) and the tests of the manual page all read
// it, so that a command or an option added here reaches every one of them.
namespace cli::command_table {

// What an argument or an option's value is, for the completion.
enum class Word {
    None,     // no value (an option that takes none); no argument
    Text,     // a value with nothing to offer: a vehicle name, a text, a label
    File,     // a file name
    Format,   // an export format
    Keyword,  // the command's keyword (import's "csv")
    Category, // a vehicle category key
    Field,    // a field name (get)
    Edit,     // FIELD=VALUE, FIELD*=FACTOR, FIELD+=DELTA (set): offered as "FIELD="
    Command,  // a command name (help)
};

struct Option {
    QStringList names; // the long name first, then its short one: {"--output", "-o"}
    Word value;        // Word::None: the option takes no value
    // Set for set's --all, --category and --match, which choose vehicles in the place of
    // the VEHICLE argument: the argument at this position is then not expected.
    int replaces_argument = -1;
};

struct Status {
    int code;
    QString brief;   // the program's help: "0 nothing differs"
    QString meaning; // the command's help: "Exit status: 0 when nothing differs, ..."
};

// One form of a command's use, as the program's help lists it.
struct Form {
    QString synopsis; // after the name
    QString summary;
};

struct Command {
    QString name;
    QList<Form> forms; // none for "help", which the program's help names otherwise
    QList<Word> arguments;
    Word more; // the arguments after those, or Word::None when there are none
    QList<Option> options;
    QList<Status> statuses;
};

// Every command, in the order of the program's help; "help" last.
const QList<Command> &commands();
const Command *find(const QString &name);

// The export formats' names (export/export_formats.h), lower case, in the table's order.
const QStringList &formats();

// The program's options ("--help", "--version").
const QList<Option> &program_options();

// The "Commands:" block of the program's help.
QString commands_block();
// The program's "Exit status:" block: one line per command.
QString statuses_block();
// A command's "Exit status: ..." paragraph, wrapped as its help is.
QString statuses_paragraph(const QString &command);

// The completion of the words given (the command line after the program's name, the word
// being completed last): the first line says what to offer, "words" (the following
// lines), "nospace" (the same, and no space after the word) or "files" (file names).
QString complete(const QStringList &words);

} // namespace cli::command_table
