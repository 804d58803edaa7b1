/*
 * Starts child processes, waits for them with time limits and gathers exit code and output into a
 * Run. run_process puts every failure into the Run it returns, whereas run_helper returns false
 * when there was no start. as_ordinary_user rewrites a command before it is started, and is_root
 * decides whether that is needed.
 */
#include "support/process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace support {

Run run_process(const QString &program, const QStringList &arguments, const RunOptions &options)
{
    QProcess process;
    // With the output sent to a file, nothing is left to read back and out stays empty.
    if (!options.out_file.isEmpty())
        process.setStandardOutputFile(options.out_file);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(options.environment);
    if (!options.directory.isEmpty())
        process.setWorkingDirectory(options.directory);
#ifdef Q_OS_UNIX
    if (options.child_setup)
        process.setChildProcessModifier(options.child_setup);
#endif
    // A start that fails is tried once more, and then says why in err: under wine, with
    // several test programs starting processes at once, a start can fail for want of a
    // moment's resources, which is the emulator's and not what a test is about.
    Run result;
    bool started = false;
    for (int attempt = 0; attempt < 2 && !started; ++attempt) {
        process.start();
        started = process.waitForStarted(30000);
    }
    if (!started) {
        result.err = "did not start: " + process.errorString().toLocal8Bit();
        return result;
    }
    // Null and empty differ: an empty, non-null input closes the child's standard input at once,
    // while a null one leaves it open, so a child reading to its end waits until the timeout.
    if (!options.input.isNull()) {
        process.write(options.input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(options.timeout_ms)) {
        // The second wait lets the killed child end before process is destroyed; status stays -1
        // and output so far is dropped.
        process.kill();
        process.waitForFinished();
        result.err = "timed out after " + QByteArray::number(options.timeout_ms) + " ms";
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // exitCode means something only after a normal exit.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool is_root()
{
#ifdef Q_OS_UNIX
    // The effective user is the one whose rights count in permission checks.
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// The old program becomes an argument: "tool a" turns into "setpriv --reuid=65534 --regid=65534
// --clear-groups tool a". Clearing the groups keeps root's supplementary groups from still
// granting access.
bool as_ordinary_user(QString *program, QStringList *arguments)
{
    if (!is_root())
        return true;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return false;
    *arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), *program} +
                 *arguments;
    *program = setpriv;
    return true;
}

bool run_helper(const QStringList &args, bool ordinary_user, Run *run)
{
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments = QStringList{QStringLiteral("--helper")} + args;
    // On false, run is left untouched.
    if (ordinary_user && !as_ordinary_user(&program, &arguments))
        return false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return false;
    process.waitForFinished(120000);
    run->status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run->out = process.readAllStandardOutput();
    run->err = process.readAllStandardError();
    return true;
}

} // namespace support
