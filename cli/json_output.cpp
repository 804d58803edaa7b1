/*
 * Builds JSON values piece by piece and turns the finished tree into indented text. Members and
 * items are appended in call order; to_text then starts a recursive walk in which write adds each
 * value to one shared string.
 */
#include "json_output.h"

#include "export/json_string.h"

namespace {

void indent(QString &out, int level)
{
    out += QString(level * 2, QLatin1Char(' '));
}

// Output is UTF-8, so only the characters JSON forbids in a string are escaped.
void write_string(QString &out, const QString &text)
{
    json_string::append(out, text, json_string::Form::Utf8);
}

} // namespace

// The value must already be an object, otherwise std::get throws std::bad_variant_access. Names
// are not compared with earlier ones, so adding a name twice gives two members.
JsonValue &JsonValue::add(const QString &name, JsonValue value)
{
    std::get<Members>(value_).append({name, std::move(value)});
    return *this;
}

JsonValue &JsonValue::append(JsonValue value)
{
    std::get<Items>(value_).append(std::move(value));
    return *this;
}

QString JsonValue::to_text() const
{
    QString out;
    write(out, 0);
    out += QLatin1Char('\n');
    return out;
}

// Writes no indentation before the value and no line break after it; both are left to the caller,
// so a value can follow "name: " on the same line. An array at level 1 puts its items behind four
// spaces and its closing bracket behind two.
void JsonValue::write(QString &out, int level) const
{
    if (std::holds_alternative<std::monostate>(value_)) {
        out += QLatin1String("null");
    } else if (const bool *flag = std::get_if<bool>(&value_)) {
        out += *flag ? QLatin1String("true") : QLatin1String("false");
    } else if (const qint64 *number = std::get_if<qint64>(&value_)) {
        out += QString::number(*number);
    } else if (const QString *text = std::get_if<QString>(&value_)) {
        write_string(out, *text);
    } else if (const Items *items = std::get_if<Items>(&value_)) {
        if (items->isEmpty()) {
            out += QLatin1String("[]");
            return;
        }
        out += QLatin1String("[\n");
        for (qsizetype i = 0; i < items->size(); ++i) {
            indent(out, level + 1);
            (*items)[i].write(out, level + 1);
            out += i + 1 < items->size() ? QLatin1String(",\n") : QLatin1String("\n");
        }
        indent(out, level);
        out += QLatin1Char(']');
    } else {
        // Members is the only type left at this point. A new type in the variant needs its own
        // branch above, or std::get would throw here.
        const Members &members = std::get<Members>(value_);
        if (members.isEmpty()) {
            out += QLatin1String("{}");
            return;
        }
        out += QLatin1String("{\n");
        for (qsizetype i = 0; i < members.size(); ++i) {
            indent(out, level + 1);
            write_string(out, members[i].first);
            out += QLatin1String(": ");
            members[i].second.write(out, level + 1);
            out += i + 1 < members.size() ? QLatin1String(",\n") : QLatin1String("\n");
        }
        indent(out, level);
        out += QLatin1Char('}');
    }
}
