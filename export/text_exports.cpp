#include "text_exports.h"

#include "handling/file_write.h"

#include <QDir>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>

namespace text_exports {
namespace {

// ---- JSON ----

// The JSON text is pure ASCII (every other character is written as \uXXXX) and the HTML
// page is nearly so, so both are made as UTF-8 bytes straight away, with appends that
// only copy: building them as UTF-16 with one QString append per piece and converting
// afterwards took several times as long as writing the file.
class ByteSink {
public:
    void reserve(qsizetype size)
    {
        if (end_ - at_ < size)
            grow(size);
    }
    void put(char c)
    {
        reserve(1);
        *at_++ = c;
    }
    void put(const char *text, qsizetype size)
    {
        if (size <= 0)
            return;
        reserve(size);
        std::memcpy(at_, text, std::size_t(size));
        at_ += size;
    }
    template <std::size_t N>
    void put(const char (&text)[N])
    {
        put(text, qsizetype(N - 1));
    }
    // Only after reserve() has made room.
    void put_unchecked(char c) { *at_++ = c; }
    // Text in UTF-8.
    void put_text(QStringView text)
    {
        reserve(text.size());
        char *start = at_;
        for (const QChar ch : text) {
            if (ch.unicode() >= 0x80) {
                at_ = start;
                const QByteArray utf8 = text.toUtf8();
                put(utf8.constData(), utf8.size());
                return;
            }
            *at_++ = char(ch.unicode());
        }
    }

    QByteArray take()
    {
        bytes_.resize(used());
        at_ = end_ = nullptr;
        return std::move(bytes_);
    }

private:
    qsizetype used() const { return at_ ? at_ - bytes_.constData() : 0; }

    void grow(qsizetype size)
    {
        const qsizetype used = this->used();
        bytes_.resize(std::max(used + size, 2 * bytes_.size() + 4096));
        at_ = bytes_.data() + used;
        end_ = bytes_.data() + bytes_.size();
    }

    QByteArray bytes_;
    char *at_ = nullptr;
    char *end_ = nullptr;
};

void put_json_string(ByteSink &out, QStringView text)
{
    static const char digits[] = "0123456789abcdef";
    // The longest form of a character is \uXXXX.
    out.reserve(6 * text.size() + 2);
    out.put_unchecked('"');
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"': out.put_unchecked('\\'); out.put_unchecked('"'); break;
        case u'\\': out.put_unchecked('\\'); out.put_unchecked('\\'); break;
        case u'\b': out.put_unchecked('\\'); out.put_unchecked('b'); break;
        case u'\f': out.put_unchecked('\\'); out.put_unchecked('f'); break;
        case u'\n': out.put_unchecked('\\'); out.put_unchecked('n'); break;
        case u'\r': out.put_unchecked('\\'); out.put_unchecked('r'); break;
        case u'\t': out.put_unchecked('\\'); out.put_unchecked('t'); break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                // Characters above U+FFFF are already two UTF-16 units in a QString, so
                // escaping unit by unit writes their surrogate pair.
                out.put_unchecked('\\');
                out.put_unchecked('u');
                for (int shift = 12; shift >= 0; shift -= 4)
                    out.put_unchecked(digits[(c >> shift) & 0xF]);
            } else {
                out.put_unchecked(char(c));
            }
        }
    }
    out.put_unchecked('"');
}

void put_indent(ByteSink &out, int level)
{
    static const char spaces[] = "                                                                ";
    qsizetype wanted = qsizetype(level) * 4;
    while (wanted > 0) {
        const qsizetype part = std::min<qsizetype>(wanted, sizeof spaces - 1);
        out.put(spaces, part);
        wanted -= part;
    }
}

// Writes "name": at the start of a member line (indent included).
void put_member_name(ByteSink &out, int level, QStringView name)
{
    put_indent(out, level);
    put_json_string(out, name);
    out.put(": ");
}

void put_string_array(ByteSink &out, const QStringList &items, int level)
{
    if (items.isEmpty()) {
        out.put("[]");
        return;
    }
    out.put("[\n");
    for (qsizetype i = 0; i < items.size(); ++i) {
        put_indent(out, level + 1);
        put_json_string(out, items[i]);
        if (i + 1 < items.size())
            out.put(',');
        out.put('\n');
    }
    put_indent(out, level);
    out.put(']');
}

// A record always has id, _parts and _anchor, so its object is never empty.
void put_record(ByteSink &out, const VehicleRecord &record, int level)
{
    const int inner = level + 1;
    out.put("{\n");
    put_member_name(out, inner, u"id");
    put_json_string(out, record.id);
    out.put(",\n");
    put_member_name(out, inner, u"_parts");
    put_string_array(out, record.parts, inner);
    out.put(",\n");
    put_member_name(out, inner, u"_anchor");
    const QByteArray anchor = QByteArray::number(record.anchor);
    out.put(anchor.constData(), anchor.size());
    for (const auto &[key, text] : record.fields) {
        out.put(",\n");
        put_member_name(out, inner, key);
        put_json_string(out, text);
    }
    out.put('\n');
    put_indent(out, level);
    out.put('}');
}

QByteArray json_bytes(const HandlingDocument &document)
{
    if (document.cars.isEmpty())
        return QByteArrayLiteral("{}");
    ByteSink out;
    out.put("{\n");
    qsizetype index = 0;
    for (const VehicleRecord &record : document.cars) {
        put_member_name(out, 1, record.id);
        put_record(out, record, 1);
        if (++index < document.cars.size())
            out.put(',');
        out.put('\n');
    }
    out.put('}');
    return out.take();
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

// Left-aligned, filled with spaces to width; a longer text stays whole. Appended in
// place: a padded copy of every cell cost an allocation per cell.
void append_padded(QString &out, const QString &text, qsizetype width)
{
    out += text;
    const qsizetype count = char_count(text);
    if (count < width)
        out.resize(out.size() + (width - count), QLatin1Char(' '));
}

} // namespace

QString json_text(const HandlingDocument &document)
{
    return QString::fromLatin1(json_bytes(document));
}

QString txt_report_text(const HandlingDocument &document, const QDateTime &local_now)
{
    const QString doubled(90, QLatin1Char('='));
    QStringList header;
    header << doubled
           << QStringLiteral(" VELMORIA HANDLING REPORT - ") + local_now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
           << doubled
           << QStringLiteral("VEHICLE         | MASS     | TOP SPD  | ACCEL    | DRIVE | ENGINE")
           << QString(90, QLatin1Char('-'));
    QString out = header.join(QLatin1Char('\n'));

    const QString zero = QStringLiteral("0");
    const QString unknown = QStringLiteral("?");
    const QLatin1String sep(" | ");
    const QList<const VehicleRecord *> records = document.cars.sorted_records();
    out.reserve(out.size() + records.size() * 64);
    for (const VehicleRecord *entry : records) {
        const VehicleRecord &record = *entry;
        out += QLatin1Char('\n');
        append_padded(out, record.id, 15);
        out += sep;
        append_padded(out, record.value_or(field_keys::mass, zero), 8);
        out += sep;
        append_padded(out, record.value_or(field_keys::maxVelocity, zero), 8);
        out += sep;
        append_padded(out, record.value_or(field_keys::engineAccel, zero), 8);
        out += sep;
        append_padded(out, record.value_or(field_keys::driveType, unknown), 5);
        out += sep;
        out += record.value_or(field_keys::engineType, unknown);
    }
    return out;
}

namespace {

// The text as QString::toHtmlEscaped gives it (only < > & and " change), in UTF-8.
void put_html_escaped(ByteSink &out, const QString &text)
{
    for (const QChar c : text) {
        if (c == u'<' || c == u'>' || c == u'&' || c == u'"') {
            out.put_text(text.toHtmlEscaped());
            return;
        }
    }
    out.put_text(text);
}

QByteArray html_bytes(const HandlingDocument &document)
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
    static const char indent8[] = "        ";
    static const char indent12[] = "            ";
    static const char indent16[] = "                ";

    ByteSink out;
    out.put("<html><head><style>\n");
    for (const char *rule : rules) {
        out.put(indent8);
        out.put(rule, qsizetype(std::strlen(rule)));
        out.put('\n');
    }
    out.put(indent8);
    out.put("</style></head><body><h1>Velmoria Handling Fleet</h1><div class='grid'>");

    const QString empty;
    const auto stat = [&](const char *label, const QString *value, const char *unit) {
        out.put(indent16);
        out.put("<div class=\"stat\"><span>");
        out.put(label, qsizetype(std::strlen(label)));
        out.put("</span><span class=\"val\">");
        put_html_escaped(out, value ? *value : empty);
        out.put(unit, qsizetype(std::strlen(unit)));
        out.put("</span></div>\n");
    };
    for (const VehicleRecord *record : document.cars.sorted_records()) {
        out.put('\n');
        out.put(indent12);
        out.put("<div class=\"card\">\n");
        out.put(indent16);
        out.put("<span class=\"vid\">");
        put_html_escaped(out, record->id);
        out.put("</span>\n");
        stat("Mass:", record->value(field_keys::mass), "kg");
        stat("Max Speed:", record->value(field_keys::maxVelocity), "km/h");
        stat("Acceleration:", record->value(field_keys::engineAccel), "");
        stat("Traction:", record->value(field_keys::driveType), "");
        out.put(indent12);
        out.put("</div>\n");
        out.put(indent12);
    }
    out.put("</div></body></html>");
    return out.take();
}

} // namespace

QString html_page_text(const HandlingDocument &document)
{
    return QString::fromUtf8(html_bytes(document));
}

Outcome write_utf8_text(const QString &path, const QString &text)
{
    return file_write::replace_contents(path, file_write::with_platform_newlines(text.toUtf8()));
}

Outcome export_json(const HandlingDocument &document, const QString &path)
{
    // ASCII is its own UTF-8.
    return file_write::replace_contents(path, file_write::with_platform_newlines(json_bytes(document)));
}

Outcome export_txt(const HandlingDocument &document, const QString &path)
{
    return write_utf8_text(path, txt_report_text(document, QDateTime::currentDateTime()));
}

Outcome export_html(const HandlingDocument &document, const QString &path)
{
    return file_write::replace_contents(path, file_write::with_platform_newlines(html_bytes(document)));
}

} // namespace text_exports
