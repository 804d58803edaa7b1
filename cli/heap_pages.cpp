#include "heap_pages.h"

#include "handling/file_platform.h"

#include <QCoreApplication>
#include <QThread>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>
#endif

namespace cli {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

namespace {
// Set once on the main thread, read by a thread it starts later.
std::atomic<bool> main_heap_prepared{false};
} // namespace

// A document takes a few times its file's size in many small blocks, and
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
    constexpr qint64 kSmallest = qint64(1) << 20;
    if (main_heap_prepared || file_size < kSmallest)
        return;
    main_heap_prepared = true;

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

// A thread's arena is a chain of heaps of 64 MB each, every one mapped apart at a multiple
// of its size. The arena is grown here by the room the document will take, each heap
// marked for huge pages as soon as it appears, before its pages are used, and the blocks
// that grew it given back: with the main thread's settings (no trimming, a large top pad)
// the heaps stay. A document read on such a thread takes about two and a half times its
// file's size there (the batches of the file's bytes are mappings of their own), less
// when identifiers repeat; every page of the room is made at once, so it is a little less.
void prepare_thread_heap_for(qint64 file_size)
{
    // Without the main thread's settings the heaps made here would be given back at once.
    constexpr qint64 kSmallest = qint64(1) << 20;
    if (!main_heap_prepared || file_size < kSmallest)
        return;
    constexpr std::uintptr_t kHeapSize = std::uintptr_t(64) << 20;
    constexpr std::size_t kBlock = 64 * 1024;
    const std::size_t room = std::size_t(std::min<qint64>(file_size * 3, INT_MAX));
    std::vector<void *> blocks;
    blocks.reserve(room / kBlock + 1);
    std::uintptr_t last_heap = 0;
    for (std::size_t made = 0; made < room; made += kBlock) {
        void *const block = std::malloc(kBlock);
        if (!block)
            break;
        blocks.push_back(block);
        const std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(block) & ~(kHeapSize - 1);
        if (heap != last_heap) {
            last_heap = heap;
            file_platform::prefer_large_pages(reinterpret_cast<void *>(heap), qsizetype(kHeapSize));
        }
    }
    for (void *block : blocks)
        std::free(block);
}

#else

void prepare_heap_for(qint64) {}
void prepare_thread_heap_for(qint64) {}

#endif

} // namespace cli
