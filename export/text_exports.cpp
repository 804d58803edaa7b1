#include "text_exports.h"

#include "handling/file_write.h"

#include <QDir>
#include <QStringBuilder>

namespace text_exports {
namespace {

const QString kIndentUnit = QStringLiteral("    ");

// ---- JSON ----

void append_hex4(QString &out, char16_t unit)
{
    static const char digits[] = "0123456789abcdef";
    out += QLatin1String("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(digits[(unit >> shift) & 0xF]);
}

// A JSON string of pure ASCII. Characters above U+FFFF are already two UTF-16 units in
// a QString, so escaping unit by unit writes their surrogate pair.
void append_json_string(QString &out, QStringView text)
{
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c < 0x20 || c >= 0x7F)
                append_hex4(out, c);
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
}

void append_indent(QString &out, int level)
{
    for (int i = 0; i < level; ++i)
        out += kIndentUnit;
}

// Writes "name": at the start of a member line (indent included).
void append_member_name(QString &out, int level, QStringView name)
{
    append_indent(out, level);
    append_json_string(out, name);
    out += QLatin1String(": ");
}

void append_string_array(QString &out, const QStringList &items, int level)
{
    if (items.isEmpty()) {
        out += QLatin1String("[]");
        return;
    }
    out += QLatin1String("[\n");
    for (qsizetype i = 0; i < items.size(); ++i) {
        append_indent(out, level + 1);
        append_json_string(out, items[i]);
        if (i + 1 < items.size())
            out += QLatin1Char(',');
        out += QLatin1Char('\n');
    }
    append_indent(out, level);
    out += QLatin1Char(']');
}

// A record always has id, _parts and _anchor, so its object is never empty.
void append_record(QString &out, const VehicleRecord &record, int level)
{
    const int inner = level + 1;
    out += QLatin1String("{\n");
    append_member_name(out, inner, u"id");
    append_json_string(out, record.id);
    out += QLatin1String(",\n");
    append_member_name(out, inner, u"_parts");
    append_string_array(out, record.parts, inner);
    out += QLatin1String(",\n");
    append_member_name(out, inner, u"_anchor");
    out += QString::number(record.anchor);
    for (const auto &[key, text] : record.fields) {
        out += QLatin1String(",\n");
        append_member_name(out, inner, key);
        append_json_string(out, text);
    }
    out += QLatin1Char('\n');
    append_indent(out, level);
    out += QLatin1Char('}');
}

// ---- TXT ----

// Width in characters (code points), so a character outside the BMP counts once.
qsizetype char_count(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// Left-aligned, filled with spaces to width; a longer text stays whole.
QString pad(const QString &text, qsizetype width)
{
    const qsizetype count = char_count(text);
    if (count >= width)
        return text;
    return text + QString(width - count, QLatin1Char(' '));
}

} // namespace

QString json_text(const HandlingDocument &document)
{
    if (document.cars.isEmpty())
        return QStringLiteral("{}");
    QString out = QStringLiteral("{\n");
    qsizetype index = 0;
    for (const VehicleRecord &record : document.cars) {
        append_member_name(out, 1, record.id);
        append_record(out, record, 1);
        if (++index < document.cars.size())
            out += QLatin1Char(',');
        out += QLatin1Char('\n');
    }
    out += QLatin1Char('}');
    return out;
}

QString txt_report_text(const HandlingDocument &document, const QDateTime &local_now)
{
    const QString doubled(90, QLatin1Char('='));
    QStringList lines;
    lines << doubled
          << QStringLiteral(" VELMORIA HANDLING REPORT - ") + local_now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
          << doubled
          << QStringLiteral("VEHICLE         | MASS     | TOP SPD  | ACCEL    | DRIVE | ENGINE")
          << QString(90, QLatin1Char('-'));

    const QString zero = QStringLiteral("0");
    const QString unknown = QStringLiteral("?");
    const QString sep = QStringLiteral(" | ");
    for (const QString &id : document.cars.sorted_ids()) {
        const VehicleRecord &record = *document.cars.find(id);
        lines << pad(id, 15) % sep % pad(record.value_or(field_keys::mass, zero), 8) % sep
                     % pad(record.value_or(field_keys::maxVelocity, zero), 8) % sep
                     % pad(record.value_or(field_keys::engineAccel, zero), 8) % sep
                     % pad(record.value_or(field_keys::driveType, unknown), 5) % sep
                     % record.value_or(field_keys::engineType, unknown);
    }
    return lines.join(QLatin1Char('\n'));
}

QString html_page_text(const HandlingDocument &document)
{
    static const char *const rules[] = {
        "body { font-family: 'Segoe UI', sans-serif; background: #121212; color: #e0e0e0; padding: 40px; }",
        "h1 { color: #64B5F6; border-bottom: 2px solid #333; padding-bottom: 10px; }",
        ".grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(250px, 1fr)); gap: 20px; "
        "margin-top: 30px; }",
        ".card { background: #1e1e1e; border: 1px solid #333; border-radius: 12px; padding: 20px; "
        "transition: 0.3s; }",
        ".card:hover { border-color: #64B5F6; transform: translateY(-5px); box-shadow: 0 10px 20px "
        "rgba(0,0,0,0.5); }",
        ".vid { font-size: 1.4em; font-weight: bold; color: #fff; margin-bottom: 10px; display: block; }",
        ".stat { display: flex; justify-content: space-between; font-size: 0.9em; margin-bottom: 5px; "
        "color: #aaa; }",
        ".val { color: #64B5F6; font-weight: bold; }",
    };
    const QString indent8(8, QLatin1Char(' '));
    const QString indent12(12, QLatin1Char(' '));
    const QString indent16(16, QLatin1Char(' '));

    QString out = QStringLiteral("<html><head><style>\n");
    for (const char *rule : rules)
        out += indent8 + QLatin1String(rule) + QLatin1Char('\n');
    out += indent8;
    out += QLatin1String("</style></head><body><h1>Velmoria Handling Fleet</h1><div class='grid'>");

    const QString empty;
    const auto stat = [&](const char *label, const QString &value, const char *unit) -> QString {
        return indent16 % QLatin1String("<div class=\"stat\"><span>") % QLatin1String(label)
               % QLatin1String("</span><span class=\"val\">") % value.toHtmlEscaped() % QLatin1String(unit)
               % QLatin1String("</span></div>\n");
    };
    for (const QString &id : document.cars.sorted_ids()) {
        const VehicleRecord &record = *document.cars.find(id);
        out += QLatin1Char('\n');
        out += indent12 + QLatin1String("<div class=\"card\">\n");
        out += indent16 % QLatin1String("<span class=\"vid\">") % id.toHtmlEscaped() % QLatin1String("</span>\n");
        out += stat("Mass:", record.value_or(field_keys::mass, empty), "kg");
        out += stat("Max Speed:", record.value_or(field_keys::maxVelocity, empty), "km/h");
        out += stat("Acceleration:", record.value_or(field_keys::engineAccel, empty), "");
        out += stat("Traction:", record.value_or(field_keys::driveType, empty), "");
        out += indent12 + QLatin1String("</div>\n");
        out += indent12;
    }
    out += QLatin1String("</div></body></html>");
    return out;
}

Outcome write_utf8_text(const QString &path, const QString &text)
{
    return file_write::replace_contents(path, file_write::with_platform_newlines(text.toUtf8()));
}

Outcome export_json(const HandlingDocument &document, const QString &path)
{
    return write_utf8_text(path, json_text(document));
}

Outcome export_txt(const HandlingDocument &document, const QString &path)
{
    return write_utf8_text(path, txt_report_text(document, QDateTime::currentDateTime()));
}

Outcome export_html(const HandlingDocument &document, const QString &path)
{
    return write_utf8_text(path, html_page_text(document));
}

} // namespace text_exports
