#include "heap_pages.h"

#include "handling/file_platform.h"

#include <QCoreApplication>
#include <QThread>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>
#endif

namespace cli {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

// A document takes about four to five times its file's size in many small blocks, and
// with 4 KB pages the system's work of handing out those pages one fault at a time was
// half of a command's time. The heap is grown once by the room the document will take
// and that stretch marked for huge pages (the usual setting gives them to regions that
// ask). The room is only reserved: a page costs memory once it is used. Freed blocks are
// not given back to the system before the end, which the program reaches soon.
void prepare_heap_for(qint64 file_size)
{
    // Other threads take their memory from arenas of their own, not from this heap.
    const QCoreApplication *const app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static bool prepared = false; // the main thread's alone
    constexpr qint64 kSmallest = qint64(1) << 20;
    if (prepared || file_size < kSmallest)
        return;
    prepared = true;

    const qint64 room = std::min<qint64>(file_size * 10, INT_MAX);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_TOP_PAD, int(room));
    // The next growth of the heap takes the room with it: blocks below the size that goes
    // to a mapping of its own are taken until the heap's end moves, then given back.
    char *const start = static_cast<char *>(sbrk(0));
    std::vector<void *> blocks;
    while (static_cast<char *>(sbrk(0)) == start && blocks.size() < 64)
        blocks.push_back(std::malloc(64 * 1024));
    char *const end = static_cast<char *>(sbrk(0));
    for (void *block : blocks)
        std::free(block);

    if (end != start)
        file_platform::prefer_large_pages(start, end - start);
}

#else

void prepare_heap_for(qint64) {}

#endif

} // namespace cli
