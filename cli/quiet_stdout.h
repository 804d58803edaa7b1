#pragma once

// While alive, standard output goes to the null device; the previous standard output
// comes back when it ends. Nothing written before is lost: both ends flush.
class QuietStdout {
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

private:
    int saved_ = -1;
};
