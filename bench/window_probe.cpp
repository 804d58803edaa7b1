// Built into the editor's own program (app/main.cpp, unchanged) to make window_probe, and
// into bare_window: notes the moment the first main window has been painted, on the
// clock every process shares (CLOCK_MONOTONIC), so that the caller, who read the same
// clock before starting the process, gets the time from process start to first paint.
//
// In the editor (WINDOW_PROBE=interact), it then goes on as a user does and times each
// step until the window is idle again: the first selection of a vehicle, later ones,
// one edit of the mass, and Save after that edit, beside the least a safe save of the
// same bytes has to do. Every line it prints is "name value", times in nanoseconds;
// a step that did not do what it should prints "failed: why" and ends with status 3.
// At the first paint it also prints the most memory the process has held so far (the
// peak resident size, where the system tells it): what opening the file cost.
//
// Nothing of this is in the product: the probe comes in through Qt's start-up hook of
// the application object, the prompts are answered by the prompt module's scripted mode
// (Save's "Saved successfully." would wait for a click otherwise).

#include "window_probe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace window_probe {

std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void print(const char *name, std::int64_t value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
}

[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    // Tearing the window down is not part of any figure.
    std::_Exit(status);
}

[[noreturn]] void failed(const QString &why)
{
    std::printf("failed: %s\n", qPrintable(why));
    finish(3);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

namespace {

// The peak resident size in bytes (VmHWM of /proc/self/status), or -1 where there is none.
std::int64_t peak_memory_bytes()
{
    std::int64_t bytes = -1;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long long kib = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%lld", &kib) == 1)
                bytes = std::int64_t(kib) * 1024;
        }
        std::fclose(status);
    }
    return bytes;
}

// Sees the first paint event of a main window; what follows it (its children's paint
// events and the flush to the screen) runs before the event loop's next turn, where the
// moment is taken.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void(QMainWindow *)> then) : then_(std::move(then)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen_ && event->type() == QEvent::Paint) {
            if (auto *window = qobject_cast<QMainWindow *>(watched); window && window->isWindow()) {
                seen_ = true;
                QTimer::singleShot(0, window, [this, window] {
                    print("first_paint_ns", now_ns());
                    print("width", window->width());
                    print("height", window->height());
                    if (const std::int64_t peak = peak_memory_bytes(); peak >= 0)
                        print("peak_memory_bytes", peak);
                    then_(window);
                });
            }
        }
        return false;
    }

private:
    std::function<void(QMainWindow *)> then_;
    bool seen_ = false;
};

} // namespace

void on_first_paint(std::function<void(QMainWindow *)> then)
{
    auto *filter = new FirstPaint(std::move(then));
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace window_probe
