#pragma once

#include <QString>

// The result of every operation that writes a file: either it wrote the whole file,
// or it failed and says why. Writers never throw; commands show the description.
class [[nodiscard]] Outcome {
public:
    static Outcome ok() { return Outcome(); }
    static Outcome failure(QString description) { return Outcome(std::move(description), true); }

    bool succeeded() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const QString &error() const { return error_; }

private:
    Outcome() = default;
    Outcome(QString description, bool failed) : error_(std::move(description)), failed_(failed) {}

    QString error_;
    bool failed_ = false;
};
