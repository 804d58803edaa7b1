#pragma once

#include <QString>
#include <QStringList>

// The editor's own command line: an optional FILE to open, --help and --version. It is
// read from the raw arguments before any window exists, so that --help, --version and a
// mistake answer on a machine without a display too. Qt's own options (-platform, -style
// and the like) are let through to the application object.
namespace command_line {

struct Parsed {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString file;  // the FILE to open, empty when none was given
    QString error; // for Error: one sentence
};

Parsed parse(int argc, const char *const *argv);

QString help_text();
QString version_text();

// Writes the text to standard output, or the sentence with the program's name to standard
// error; false when not every byte arrived.
bool print(const QString &text);
void print_error(const QString &sentence);

// The exit status of a mistake on the command line or of output that could not be written.
constexpr int EXIT_TROUBLE = 2;

} // namespace command_line
