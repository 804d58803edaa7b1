#pragma once

// Running programs from a test: the tool under test, or this test program again as a
// helper, with control of its standard input and output, and as an ordinary user (root
// ignores permission bits, so permission failures are only seen by an ordinary user).

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace support {

struct Run {
    int status = -1; // the exit code; -1 when it did not start, crashed or timed out
    QByteArray out;  // standard output
    QByteArray err;  // standard error
};

struct RunOptions {
    QString directory;                // working folder; empty: this process's
    QProcessEnvironment environment = // the child's environment
        QProcessEnvironment::systemEnvironment();
    std::function<void()> child_setup; // run in the child before exec (Unix only)
    QByteArray input;                  // when not null, written to standard input, then closed
    QString out_file;                  // when not empty, receives standard output
    int timeout_ms = 120000;
};

Run run_process(const QString &program, const QStringList &arguments,
                const RunOptions &options = {});

bool is_root();

// Turns program and arguments into the command that runs them as user and group 65534
// when this process runs as root (through setpriv); leaves them as they are otherwise.
// False when root and setpriv is missing (the caller skips and says why).
bool as_ordinary_user(QString *program, QStringList *arguments);

// Runs this test program again with "--helper" before args, as an ordinary user when
// asked and running as root; false when it cannot start (the caller skips and says why).
bool run_helper(const QStringList &args, bool as_ordinary_user, Run *run);

} // namespace support
