/*
 * Redirects at the descriptor level, so that std::cout, stdio and direct descriptor writes fall
 * silent together; the constructor parks a duplicate of the old descriptor in saved_ for the
 * destructor.
 */
#include "quiet_stdout.h"

#include <QtGlobal>

#include <cstdio>
#include <fcntl.h>
#include <iostream>

// The descriptor calls are the C runtime's: POSIX names here, underscored names in the
// Windows runtime.
#ifdef Q_OS_WIN
#include <io.h>
namespace {
const char NULL_DEVICE[] = "NUL";
int fd_dup(int fd) { return _dup(fd); }
int fd_dup2(int from, int to) { return _dup2(from, to); }
int fd_close(int fd) { return _close(fd); }
int fd_open_null() { return _open(NULL_DEVICE, _O_WRONLY); }
int stdout_fd() { return _fileno(stdout); }
} // namespace
#else
#include <unistd.h>
namespace {
const char NULL_DEVICE[] = "/dev/null";
int fd_dup(int fd) { return dup(fd); }
int fd_dup2(int from, int to) { return dup2(from, to); }
int fd_close(int fd) { return close(fd); }
int fd_open_null() { return open(NULL_DEVICE, O_WRONLY); }
int stdout_fd() { return fileno(stdout); }
} // namespace
#endif

QuietStdout::QuietStdout()
{
    std::cout.flush();
    std::fflush(stdout);
    const int out = stdout_fd();
    saved_ = fd_dup(out);
    if (saved_ < 0)
        return;
    const int null_device = fd_open_null();
    // When either step fails, output stays as it was, and saved_ back at -1 tells the destructor
    // to restore nothing.
    if (null_device < 0 || fd_dup2(null_device, out) < 0) {
        if (null_device >= 0)
            fd_close(null_device);
        fd_close(saved_);
        saved_ = -1;
        return;
    }
    fd_close(null_device);
}

QuietStdout::~QuietStdout()
{
    if (saved_ < 0)
        return;
    // Text still buffered was meant to be silenced: it must leave before the switch back, or it
    // would show up on the restored output.
    std::cout.flush();
    std::fflush(stdout);
    fd_dup2(saved_, stdout_fd());
    fd_close(saved_);
}
