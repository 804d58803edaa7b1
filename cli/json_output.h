#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <variant>

// A small JSON value for the --json reports. Objects keep their members in the order
// they were added (QJsonObject would sort them), so a report reads in the order of the
// file and of the fields.
class JsonValue {
public:
    using Members = QList<std::pair<QString, JsonValue>>;
    using Items = QList<JsonValue>;

    JsonValue() = default; // null
    JsonValue(bool value) : value_(value) {}
    JsonValue(int value) : value_(qint64(value)) {}
    JsonValue(long value) : value_(qint64(value)) {}
    JsonValue(long long value) : value_(qint64(value)) {}
    JsonValue(const QString &text) : value_(text) {}
    JsonValue(const char *) = delete; // say which encoding: QStringLiteral

    static JsonValue object()
    {
        JsonValue v;
        v.value_ = Members();
        return v;
    }
    static JsonValue array()
    {
        JsonValue v;
        v.value_ = Items();
        return v;
    }
    // A text, or null when there is none.
    static JsonValue text_or_null(const std::optional<QAnyStringView> &text)
    {
        return text ? JsonValue(text->toString()) : JsonValue();
    }

    // Adds a member to an object; returns the object for chaining.
    JsonValue &add(const QString &name, JsonValue value);
    // Appends an item to an array.
    JsonValue &append(JsonValue value);

    // Indented by two spaces per level, ending with a line break.
    QString to_text() const;

private:
    void write(QString &out, int level) const;

    std::variant<std::monostate, bool, qint64, QString, Items, Members> value_;
};
