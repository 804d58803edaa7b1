#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <cstddef>

// Qt is not built with ThreadSanitizer, so the order its pool and semaphore give (handing a
// part to a thread, the part's end before the wait returns) is not seen by it: under it the
// same order is also told to it directly, or every write of a part would be taken for a race.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define PARALLEL_HANDS_OVER(object) __tsan_release(object)
#define PARALLEL_TAKES_OVER(object) __tsan_acquire(object)
#else
#define PARALLEL_HANDS_OVER(object) static_cast<void>(object)
#define PARALLEL_TAKES_OVER(object) static_cast<void>(object)
#endif

namespace parallel {

// How many parts a large document's work is cut into.
inline constexpr std::size_t threads = 4;

// One part as a runnable of Qt's pool, which takes over what its maker handed over with it.
template <typename Run>
class Part final : public QRunnable {
public:
    explicit Part(const Run &run) : run_(run) {}
    void run() override
    {
        PARALLEL_TAKES_OVER(this);
        run_();
    }

private:
    Run run_;
};

// Starts run() on a free thread of Qt's pool; false, and nothing started, when none is free.
template <typename Run>
bool try_start(const Run &run)
{
    QRunnable *const runnable = new Part<Run>(run);
    PARALLEL_HANDS_OVER(runnable);
    if (QThreadPool::globalInstance()->tryStart(runnable))
        return true;
    delete runnable;
    return false;
}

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
            PARALLEL_HANDS_OVER(&done);
            done.release();
        };
        if (!try_start(part))
            part();
    }
    meanwhile();
    done.acquire(int(count));
    PARALLEL_TAKES_OVER(&done);
}

template <typename Work>
void run_on_pool(std::size_t count, const Work &work)
{
    run_on_pool(count, work, [] {});
}

} // namespace parallel
