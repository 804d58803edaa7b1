#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <cstddef>

namespace parallel {

// How many parts a large document's work is cut into.
inline constexpr std::size_t threads = 4;

// Runs work(0) .. work(count - 1) on the threads of Qt's pool, which stay alive between
// uses (a thread made for each run cost more than the work of a few thousand records),
// then meanwhile() here, and waits for the parts. A part no thread of the pool is free
// for runs here first, so that a full pool (or a caller on one of its threads) never
// waits for itself. The parts report through a QSemaphore: std::latch's wait (GCC 12's
// atomic wait) hangs now and then on mingw-w64's Windows build.
template <typename Work, typename Meanwhile>
void run_on_pool(std::size_t count, const Work &work, const Meanwhile &meanwhile)
{
    QSemaphore done;
    for (std::size_t t = 0; t < count; ++t) {
        const auto part = [&work, &done, t] {
            work(t);
            done.release();
        };
        if (!QThreadPool::globalInstance()->tryStart(part))
            part();
    }
    meanwhile();
    done.acquire(int(count));
}

template <typename Work>
void run_on_pool(std::size_t count, const Work &work)
{
    run_on_pool(count, work, [] {});
}

} // namespace parallel
