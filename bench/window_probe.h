#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QMainWindow;

// What the window figures share: the moment of the first paint of a main window, and how
// a probe prints its figures and ends. See window_probe.cpp.
namespace window_probe {

// CLOCK_MONOTONIC in nanoseconds (steady_clock on Linux), the clock Python's
// time.monotonic_ns() reads.
std::int64_t now_ns();
void print(const char *name, std::int64_t value);
[[noreturn]] void finish(int status);
[[noreturn]] void failed(const QString &why);
// Lets the window do what a change left for the event loop (layout, repaint).
void settle();
// Calls then once the first main window was painted, from the event loop's next turn.
// Needs the application object.
void on_first_paint(std::function<void(QMainWindow *)> then);

} // namespace window_probe
