#include "handling_parser.h"

#include "byte_sink.h"
#include "file_write.h"
#include "handling_text.h"
#include "save_sequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using namespace handling_text;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void print_error(const QString &description)
{
    const QByteArray line = "Error: " + description.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

bool is_record_candidate(QStringView stripped)
{
    return !stripped.isEmpty() && !is_comment_char(stripped[0]);
}

// line: the raw line the tokens are views into.
VehicleRecord make_record(const QString &line, const QList<QStringView> &tokens, int anchor)
{
    VehicleRecord record;
    const qsizetype n = tokens.size();
    record.set_parts(line, tokens);
    record.id = upper_case(tokens[0]);
    record.anchor = anchor;

    // Members name their tokens: the record holds no text of its own until one is set.
    for (int member = 0; member < line_layout::MEMBER_COUNT; ++member) {
        const qsizetype pos = line_layout::position_of(member, anchor);
        if (!line_layout::MEMBERS[std::size_t(member)].required && pos >= n)
            break;
        record.add_member_from_part(member, pos);
    }
    record.mark_as_read();
    return record;
}

// The writer's output as UTF-16 text.
class TextSink {
public:
    explicit TextSink(qsizetype estimate) { text_.reserve(estimate); }
    void put(QStringView text) { text_.append(text); }
    void put(char16_t c) { text_.append(QChar(c)); }
    // The texts with a tab between each two.
    void put_tab_joined(const QStringView *texts, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                text_.append(u'\t');
            text_.append(texts[i]);
        }
    }
    QString take() { return std::move(text_); }
    qsizetype size() const { return text_.size(); }

private:
    QString text_;
};

// Copies UTF-16 units to bytes, keeping the low eight bits of each, and returns all the
// units or'ed together (above 0xFF when one was). Apart from the sink so that the
// compiler may take it as the vector loop it is: through the sink's own members it had
// to assume the bytes written could change the units read.
char16_t narrow(const char16_t *__restrict from, char *__restrict to, qsizetype size)
{
    char16_t seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        seen |= from[i];
        to[i] = char(from[i]);
    }
    return seen;
}

// The writer's output as Latin-1 bytes, made in one pass instead of building the text and
// converting it; a character Latin-1 cannot hold is noted, for the caller to refuse.
class Latin1Sink {
public:
    explicit Latin1Sink(qsizetype estimate) { bytes_.reserve(estimate); }
    void put(QStringView text)
    {
        char *to = bytes_.claim(text.size());
        seen_ |= narrow(text.utf16(), to, text.size());
        bytes_.commit(to + text.size());
    }
    void put(char16_t c)
    {
        seen_ |= c;
        bytes_.put(char(c));
    }
    // The texts with a tab between each two, in one reservation and with the pointer and
    // the check kept in locals: a vehicle line is 36 short texts.
    void put_tab_joined(const QStringView *texts, qsizetype count)
    {
        qsizetype size = count > 0 ? count - 1 : 0;
        for (qsizetype i = 0; i < count; ++i)
            size += texts[i].size();
        char *to = bytes_.claim(size);
        char16_t seen = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                *to++ = '\t';
            seen |= narrow(texts[i].utf16(), to, texts[i].size());
            to += texts[i].size();
        }
        bytes_.commit(to);
        seen_ |= seen;
    }
    bool all_latin1() const { return seen_ <= 0xFF; }
    QByteArray take() { return bytes_.take(); }
    qsizetype size() const { return bytes_.size(); }

private:
    ByteSink bytes_;
    char16_t seen_ = 0;
};

template <typename Sink>
Outcome append_record_line(const VehicleRecord &record, Sink &out)
{
    const qsizetype n = record.part_count();
    const auto misplaced = [&](const QString &key, qsizetype pos) {
        return Outcome::failure(
            QStringLiteral("vehicle %1: %2 belongs at value %3 of its line, which has %4 values")
                .arg(record.id, key)
                .arg(pos + 1)
                .arg(n));
    };
    // The text of each position: the member written there last, or the token as read.
    QVarLengthArray<QStringView, 48> line(n);
    for (qsizetype i = 0; i < n; ++i)
        line[i] = record.part(i);

    // Where each known member is among the record's members (-1: absent), in one pass
    // over them (a key is held once, so the first is the only one).
    std::array<qint32, line_layout::MEMBERS.size()> member_of;
    member_of.fill(-1);
    for (qsizetype i = 0; i < record.field_count(); ++i) {
        const int known = record.field_known_index(i);
        if (known >= 0)
            member_of[std::size_t(known)] = qint32(i);
    }

    // The optional block ends at the first member the record lacks, even when later ones
    // exist.
    for (const int known : line_layout::LINE_ORDER) {
        const line_layout::Member &slot = line_layout::MEMBERS[std::size_t(known)];
        const qint32 member = member_of[std::size_t(known)];
        if (member < 0) {
            if (!slot.required)
                break;
            return Outcome::failure(
                QStringLiteral("vehicle %1 has no value for %2").arg(record.id, *slot.key));
        }
        const qsizetype pos = line_layout::position_of(known, record.anchor);
        if (pos < 0 || pos >= n)
            return misplaced(*slot.key, pos);
        line[pos] = record.field_text(member);
    }
    out.put_tab_joined(line.constData(), n);
    return Outcome::ok();
}

qsizetype text_size(const HandlingDocument &document)
{
    qsizetype size = 0;
    for (const QString &entry : document.raw_lines)
        size += entry.size();
    return size + size / 8;
}

// notes, when given, gets what the check before a save needs of each line: one flag per
// record of cars (in their order), whether the record got a line, and per line the
// record it was made from and where its text ends.
template <typename Sink>
Outcome write_document(const HandlingDocument &document, Sink &out, WrittenText *notes = nullptr)
{
    if (notes) {
        notes->written.fill(false, document.cars.size());
        notes->lines.clear();
        notes->lines.reserve(document.raw_lines.size());
    }
    QString id; // reused from line to line
    // The records are in the order their lines first appear, so the next record in that
    // order is nearly always the one of the next vehicle line: checked first, it saves a
    // lookup by identifier per line. Only the identifier decides: a map holds one record
    // per identifier, so a record with the line's identifier is the one a lookup finds.
    const VehicleMap &cars = document.cars;
    qsizetype next = 0;
    for (qsizetype i = 0; i < 4; ++i)
        cars.prefetch(i);
    bool first = true;
    for (const QString &entry : document.raw_lines) {
        if (!first)
            out.put(u'\n');
        first = false;
        const auto note = [&](const VehicleRecord *record, bool as_read) {
            if (!notes)
                return;
            const qint32 index = record ? qint32(record - &cars.at(0)) : -1;
            if (record)
                notes->written[index] = true;
            notes->lines.append({out.size(), index, as_read});
        };
        // A record still as read from this very line, whose identifier is its first token
        // as it stands, is the one the lookup below would find, and its line is the
        // line's own tokens joined by tabs: copied at once when they were joined so.
        if (next < cars.size()) {
            const VehicleRecord &candidate = cars.at(next);
            if (candidate.read_from(entry) && candidate.id == candidate.part(0)) {
                ++next;
                cars.prefetch(next + 3);
                if (const QStringView joined = candidate.joined_tokens(); !joined.isNull()) {
                    out.put(joined);
                } else {
                    const qsizetype n = candidate.part_count();
                    QVarLengthArray<QStringView, 48> tokens(n);
                    for (qsizetype i = 0; i < n; ++i)
                        tokens[i] = candidate.part(i);
                    out.put_tab_joined(tokens.constData(), n);
                }
                note(&candidate, true);
                continue;
            }
        }
        const QStringView stripped = strip(entry);
        if (is_record_candidate(stripped)) {
            upper_case_into(first_token(stripped), id);
            const VehicleRecord *record = nullptr;
            if (next < cars.size() && cars.at(next).id == id) {
                record = &cars.at(next++);
                cars.prefetch(next + 3);
            } else {
                record = cars.find(id);
            }
            if (record) {
                const Outcome made = append_record_line(*record, out);
                if (!made)
                    return made;
                note(record, false);
                continue;
            }
        }
        out.put(strip_trailing(entry));
        note(nullptr, false);
    }
    return Outcome::ok();
}

// The first character Latin-1 cannot hold: its index in text, or -1.
qsizetype find_non_latin1(const QString &text)
{
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (data[i].unicode() > 0xFF)
            return i;
    }
    return -1;
}

Outcome refuse_non_latin1(const QString &text, qsizetype bad)
{
    char32_t code = text[bad].unicode();
    if (text[bad].isHighSurrogate() && bad + 1 < text.size() && text[bad + 1].isLowSurrogate())
        code = QChar::surrogateToUcs4(text[bad], text[bad + 1]);
    const qsizetype line = text.first(bad).count(u'\n') + 1;
    const QString hex = QStringLiteral("%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper();
    return Outcome::failure(
        QStringLiteral("line %1 holds the character U+%2, which a Latin-1 handling file "
                       "cannot hold")
            .arg(line)
            .arg(hex));
}

} // namespace

ReadResult HandlingParser::read(const QString &path, ReadDetail detail)
{
    ReadResult result;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        result.report.status = ReadReport::Status::Missing;
        return result;
    }
    const auto unreadable = [&](const QString &description) {
        result.report.status = ReadReport::Status::Unreadable;
        result.report.error = description;
        return result;
    };
    if (info.isDir())
        return unreadable(QStringLiteral("Cannot read %1: it is a folder").arg(shown(path)));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(
            QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable(
            QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
    file.close();
    return read_bytes(bytes, detail);
}

namespace {

// The next line of bytes from at: where its text ends and where the next line starts.
// LF, CR LF and a lone CR each end a line.
struct LineBounds {
    const char *text_end;
    const char *next;
    bool has_break;
};

LineBounds next_line(const char *at, const char *end)
{
    const char *lf = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at)));
    const char *stop = lf ? lf : end;
    if (const char *cr = static_cast<const char *>(std::memchr(at, '\r', std::size_t(stop - at)))) {
        if (cr + 1 == lf)
            return {cr, lf + 1, true};
        return {cr, cr + 1, true};
    }
    if (lf)
        return {lf, lf + 1, true};
    return {end, end, false};
}

// The blank characters among the 256 codes of Latin-1.
constexpr std::array<bool, 256> latin1_blanks = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = is_blank(char16_t(c));
    return table;
}();

// The tokens of a line's bytes, as views into its decoded text (one unit a byte), by a
// table over the bytes: the reader's share of its time that went to telling blanks apart
// one UTF-16 unit at a time. Leaves tokens empty for a blank or comment line.
void split_line_bytes(const char *bytes, qsizetype size, const QString &text,
                      QList<QStringView> &tokens)
{
    tokens.resize(0);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    const QChar *units = text.constData();
    qsizetype i = 0;
    while (i < size && latin1_blanks[b[i]])
        ++i;
    if (i == size || is_comment_char(QChar(b[i])))
        return;
    while (i < size) {
        const qsizetype start = i;
        while (i < size && !latin1_blanks[b[i]])
            ++i;
        tokens.append(QStringView(units + start, i - start));
        while (i < size && latin1_blanks[b[i]])
            ++i;
    }
}

// Latin-1 bytes to the UTF-16 units of the same codes.
void widen(const char *__restrict from, char16_t *__restrict to, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        to[i] = char16_t(static_cast<unsigned char>(from[i]));
}

} // namespace

ReadResult HandlingParser::read_bytes(const QByteArray &bytes, ReadDetail detail)
{
    using line_layout::LineKind;
    ReadResult result;
    const bool with_lines = detail == ReadDetail::Lines;
    HandlingDocument &document = result.document;

    // Latin-1 maps every byte to the character of the same code; no byte-order mark is
    // looked for. Each line is decoded on its own, straight from the bytes: decoding the
    // whole text first and copying the lines out of it doubled the memory the reader
    // touched. The line count sizes the lists once.
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    qsizetype breaks = 0;
    for (const char *p = at;
         (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
        ++breaks;
    QStringList &lines = document.raw_lines;
    lines.reserve(breaks + 1);
    document.cars.reserve(breaks + 1);
    if (with_lines)
        result.report.lines.reserve(breaks + 1);

    bool stopped = false;
    QList<QStringView> tokens; // reused from line to line
    while (at < end) {
        const LineBounds bounds = next_line(at, end);
        const qsizetype size = bounds.text_end - at;
        QString line(size + (bounds.has_break ? 1 : 0), Qt::Uninitialized);
        char16_t *units = reinterpret_cast<char16_t *>(line.data());
        widen(at, units, size);
        if (bounds.has_break)
            units[size] = u'\n';
        const char *const line_bytes = at;
        at = bounds.next;
        const qsizetype index = lines.size();
        lines.append(std::move(line));
        if (stopped && !with_lines)
            continue;

        const QString &kept = lines.back();
        split_line_bytes(line_bytes, size, kept, tokens);
        if (tokens.isEmpty()) {
            if (with_lines) {
                const bool blank = strip(kept).isEmpty();
                result.report.lines.append({blank ? LineKind::Blank : LineKind::Comment, 0, -1});
            }
            continue;
        }
        const line_layout::LineInfo info = line_layout::classify(tokens, stopped);
        if (with_lines)
            result.report.lines.append(info);
        if (info.kind == LineKind::Stop) {
            // The file is not laid out as a handling file should be from here on: no
            // record is made from this line or any later one, but every line is still
            // kept, so that writing the document back loses nothing.
            result.report.error =
                QStringLiteral("line %1: the vehicle line has %2 values and ends before its "
                               "steering lock (value %3); no vehicles are read from here on")
                    .arg(index + 1)
                    .arg(info.tokens)
                    .arg(info.anchor + line_layout::LAST_REQUIRED_OFFSET + 1);
            result.report.stopped_at_line = int(index);
            stopped = true;
        } else if (info.kind == LineKind::Vehicle) {
            document.cars.insert(make_record(kept, tokens, info.anchor));
        }
    }
    // The line count reserved room for a record on every comment and blank line too.
    document.cars.squeeze();
    return result;
}

HandlingDocument HandlingParser::parse_file(const QString &path, ReadReport *report)
{
    ReadResult result = read(path);
    if (!result.report.error.isEmpty())
        print_error(result.report.error);
    if (report)
        *report = result.report;
    return std::move(result.document);
}

Outcome HandlingParser::build_text(const HandlingDocument &document, QString *text)
{
    TextSink out(text_size(document));
    const Outcome built = write_document(document, out);
    if (built && text)
        *text = out.take();
    return built;
}

Outcome HandlingParser::write_text(const HandlingDocument &document, WrittenText *text)
{
    Latin1Sink out(text_size(document));
    const Outcome built = write_document(document, out, text);
    if (!built)
        return built;
    // Latin-1 cannot hold it; the text is made again only to say where it is.
    if (!out.all_latin1()) {
        QString wide;
        (void)build_text(document, &wide);
        return refuse_non_latin1(wide, find_non_latin1(wide));
    }
    text->latin1 = out.take();
    return Outcome::ok();
}

Outcome HandlingParser::file_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    WrittenText made;
    if (const Outcome built = write_text(document, &made); !built)
        return built;
    if (const Outcome same = save_sequence::check_reads_back(document, made); !same)
        return same;
    if (bytes)
        *bytes = std::move(made.latin1);
    return Outcome::ok();
}

Outcome HandlingParser::save_file(const QString &path, const HandlingDocument &document)
{
    QByteArray bytes;
    if (const Outcome made = file_bytes(document, &bytes); !made)
        return made;
    return file_write::replace_contents(path, file_write::with_platform_newlines(std::move(bytes)));
}
