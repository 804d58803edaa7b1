#include "handling_writer.h"

#include "byte_sink.h"
#include "file_platform.h"
#include "handling_text.h"
#include "parallel.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

using namespace handling_text;

// The writer's output as UTF-16 text.
class TextSink {
public:
    explicit TextSink(qsizetype estimate) { text_.reserve(estimate); }
    void put(QAnyStringView text)
    {
        text.visit([this](auto view) {
            if constexpr (std::is_same_v<decltype(view), QLatin1StringView> ||
                          std::is_same_v<decltype(view), QStringView>)
                text_.append(view);
            else
                text_.append(view.toString());
        });
    }
    void put(char16_t c) { text_.append(QChar(c)); }
    // The texts with a tab between each two.
    void put_tab_joined(const QAnyStringView *texts, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                text_.append(u'\t');
            put(texts[i]);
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

// A text's characters to Latin-1 bytes at to: a Latin-1 text as it is, a UTF-16 one
// narrowed. Returns the units or'ed together, as narrow does.
inline char16_t copy(QAnyStringView text, char *to)
{
    return text.visit([to](auto view) -> char16_t {
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            return narrow(reinterpret_cast<const char16_t *>(view.utf16()), to, view.size());
        } else if constexpr (std::is_same_v<decltype(view), QLatin1StringView>) {
            std::memcpy(to, view.data(), std::size_t(view.size()));
            return 0;
        } else {
            // Only a text given as UTF-8 (a literal) comes here.
            const QString wide = view.toString();
            return narrow(reinterpret_cast<const char16_t *>(wide.utf16()), to, wide.size());
        }
    });
}

// Bytes written into a stretch of a buffer that the caller made, for one part of a text
// made on its own thread. Bytes that would go past the stretch's end are dropped and
// the stretch is marked overrun; the caller then makes the text otherwise.
class StretchBytes {
public:
    StretchBytes(char *start, char *limit) : start_(start), at_(start), limit_(limit) {}
    char *claim(qsizetype size)
    {
        if (!overrun_ && limit_ - at_ >= size)
            return at_;
        overrun_ = true;
        spare_.resize(std::size_t(size));
        return spare_.data();
    }
    void commit(char *end)
    {
        if (!overrun_)
            at_ = end;
    }
    void put(char c)
    {
        char *to = claim(1);
        *to = c;
        commit(to + 1);
    }
    qsizetype size() const { return at_ - start_; }
    bool overrun() const { return overrun_; }

private:
    char *start_;
    char *at_;
    char *limit_;
    bool overrun_ = false;
    std::vector<char> spare_;
};

// The writer's output as Latin-1 bytes, made in one pass instead of building the text and
// converting it; a character Latin-1 cannot hold is noted, for the caller to refuse.
// Bytes: a ByteSink of its own, or a StretchBytes of a larger buffer.
template <typename Bytes>
class Latin1Sink {
public:
    explicit Latin1Sink(qsizetype estimate) requires std::is_same_v<Bytes, ByteSink>
    {
        bytes_.reserve(estimate);
    }
    explicit Latin1Sink(Bytes bytes) requires(!std::is_same_v<Bytes, ByteSink>)
        : bytes_(std::move(bytes))
    {}
    void put(QAnyStringView text)
    {
        char *to = bytes_.claim(text.size());
        seen_ |= copy(text, to);
        bytes_.commit(to + text.size());
    }
    void put(char16_t c)
    {
        seen_ |= c;
        bytes_.put(char(c));
    }
    // The texts with a tab between each two, in one reservation and with the pointer and
    // the check kept in locals: a vehicle line is 36 short texts.
    void put_tab_joined(const QAnyStringView *texts, qsizetype count)
    {
        qsizetype size = count > 0 ? count - 1 : 0;
        for (qsizetype i = 0; i < count; ++i)
            size += texts[i].size();
        char *to = bytes_.claim(size);
        char16_t seen = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                *to++ = '\t';
            seen |= copy(texts[i], to);
            to += texts[i].size();
        }
        bytes_.commit(to);
        seen_ |= seen;
    }
    bool all_latin1() const { return seen_ <= 0xFF; }
    QByteArray take() { return bytes_.take(); }
    qsizetype size() const { return bytes_.size(); }
    const Bytes &bytes() const { return bytes_; }

private:
    Bytes bytes_;
    char16_t seen_ = 0;
};

template <typename Sink>
Outcome append_record_line(const VehicleRecord &record, Sink &out)
{
    const qsizetype n = record.part_count();
    const auto misplaced = [&](const QString &key, qsizetype pos) {
        return Outcome::failure(
            QStringLiteral("vehicle %1: %2 belongs at token %3 of its line, which has %4 tokens")
                .arg(record.id, key)
                .arg(pos)
                .arg(n));
    };
    // The text of each position: the member written there last, or the token as read.
    QVarLengthArray<QAnyStringView, 48> line(n);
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
    for (const QByteArray &entry : document.raw_lines)
        size += entry.size();
    return size + size / 8;
}

// Whether the records read from a line of the document are taken to carry that line's
// identifier (token 0 upper-cased) as their own, or that is checked for each.
enum class Names { Trusted, Checked };

struct LinePlan {
    RecordLines lines;
    bool names_checked = false;
};

// Whether record's identifier is token 0 of its tokens upper-cased, as the reader makes it.
// scratch is reused from call to call.
bool names_own_tokens(const VehicleRecord &record, QString &scratch)
{
    if (record.part_count() == 0)
        return false;
    const QLatin1StringView first = record.part(0);
    if (record.id == first)
        return true;
    QString decoded = first.toString();
    identifier_into(decoded, scratch);
    return scratch == record.id;
}

// Whether record was read from the document's line at index k, that very text.
bool read_from_line(const VehicleRecord &record, const QList<QByteArray> &lines, qsizetype k)
{
    return record.read_line() == k && k < lines.size() && record.read_from(lines[k]);
}

// The line each record is written on (RecordLines). A record that the reader made from a
// line of this document, the very text at the index it notes, has that line without the
// line being read again: nearly every line of a file, and a record's memory need not be
// touched for it. Every other line that could be a vehicle line is judged as the reader
// judges it (lines that names of records, a record read elsewhere: merged in, restored
// from another file, given new tokens), and a later vehicle line of an identifier takes
// its record from an earlier one. With Names::Trusted, a record read from a line is taken
// to carry that line's identifier; the writer then checks it as it writes the line.
LinePlan plan_lines(const HandlingDocument &document, Names names)
{
    using line_layout::LineKind;
    const VehicleMap &cars = document.cars;
    const QList<QByteArray> &lines = document.raw_lines;
    LinePlan plan;
    plan.names_checked = names == Names::Checked;
    plan.lines.record.fill(-1, lines.size());
    plan.lines.written.fill(false, cars.size());
    qint32 *record_of = plan.lines.record.data();
    std::vector<qsizetype> line_of(std::size_t(cars.size()), -1);
    QString id;
    for (qsizetype i = 0; i < cars.size(); ++i) {
        const VehicleRecord &record = cars.at(i);
        const qsizetype k = record.read_line();
        if (k < 0 || k >= lines.size() || record_of[k] >= 0 || !record.read_from(lines[k]))
            continue;
        if (names == Names::Checked && !names_own_tokens(record, id))
            continue;
        record_of[k] = qint32(i);
        line_of[std::size_t(i)] = k;
    }
    QList<QStringView> tokens;
    QString line; // the line being judged, decoded
    QHash<qint32, qsizetype> earlier; // a record's last vehicle line before its own, if any
    qsizetype stop = lines.size();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (record_of[k] >= 0)
            continue; // the reader made a record from it: a vehicle line
        line = decoded(lines[k]);
        const QStringView stripped = strip(line);
        if (!names_something(stripped))
            continue;
        split_tokens_into(stripped, tokens);
        const line_layout::LineInfo info = line_layout::classify(tokens, false);
        if (info.kind == LineKind::Stop) {
            stop = k;
            break;
        }
        if (info.kind != LineKind::Vehicle)
            continue;
        identifier_into(tokens[0], id);
        const qsizetype found = cars.index_of(id);
        if (found < 0)
            continue;
        const std::size_t i = std::size_t(found);
        if (line_of[i] > k) {
            // Its own line comes later; this one is its line only if reading stops first.
            earlier.insert(qint32(i), k);
            continue;
        }
        if (line_of[i] >= 0)
            record_of[line_of[i]] = -1;
        record_of[k] = qint32(i);
        line_of[i] = k;
    }
    // The reader takes nothing from the line where it stops or any later one.
    for (qsizetype k = stop; k < lines.size(); ++k) {
        if (record_of[k] < 0)
            continue;
        const auto before = earlier.constFind(record_of[k]);
        if (before != earlier.cend())
            record_of[*before] = record_of[k];
        record_of[k] = -1;
    }
    for (qsizetype k = 0; k < stop; ++k) {
        if (record_of[k] >= 0)
            plan.lines.written[record_of[k]] = true;
    }
    return plan;
}

// Writes lines [from, to) of the document, each after a line break but the document's
// first, a record's line where the plan puts one and every other line as it was less its
// trailing blanks. notes, when given, gets what the check before a save needs of each
// line: one flag per record of cars (in their order), whether the record got a line, and
// per line the record it was made from and where its text ends in out. replan is set,
// and the writing given up, when a plan with trusted names meets a record read from its
// line that does not carry that line's identifier: the plan must be made again.
template <typename Sink>
Outcome write_lines(const HandlingDocument &document, const LinePlan &plan, qsizetype from,
                    qsizetype to, Sink &out, WrittenText *notes, bool *replan)
{
    if (notes) {
        notes->written.fill(false, document.cars.size());
        notes->lines.clear();
        notes->lines.reserve(to - from);
    }
    const VehicleMap &cars = document.cars;
    const qint32 *record_of = plan.lines.record.constData();
    QString scratch; // reused from line to line
    // The records are nearly always in the order of their lines: the processor is asked
    // for each a few records ahead.
    for (qsizetype k = from; k < to && k < from + 16; ++k) {
        if (record_of[k] >= 0) {
            for (qsizetype i = record_of[k]; i < record_of[k] + 4; ++i)
                cars.prefetch(i);
            break;
        }
    }
    for (qsizetype k = from; k < to; ++k) {
        const QByteArray &entry = document.raw_lines[k];
        if (k > 0)
            out.put(u'\n');
        // index: the record of cars the line was made from, or -1.
        const auto note = [&](qint32 index, bool as_read) {
            if (!notes)
                return;
            if (index >= 0)
                notes->written[index] = true;
            notes->lines.append({out.size(), index, as_read});
        };
        const qint32 owner = record_of[k];
        if (owner < 0) {
            out.put(strip_trailing(entry));
            note(-1, false);
            continue;
        }
        cars.prefetch(owner + 4);
        const VehicleRecord &record = cars.at(owner);
        const bool same_name = record.id == record.part(0);
        if (!same_name && !plan.names_checked && read_from_line(record, document.raw_lines, k) &&
            !names_own_tokens(record, scratch)) {
            *replan = true;
            return Outcome::ok();
        }
        // A record still as read, whose identifier is its first token as it stands: its
        // line is its own tokens joined by tabs, copied at once when they were joined so.
        if (same_name && record.as_read()) {
            if (const QLatin1StringView joined = record.joined_tokens(); !joined.isNull()) {
                out.put(joined);
            } else {
                const qsizetype n = record.part_count();
                QVarLengthArray<QAnyStringView, 48> tokens(n);
                for (qsizetype i = 0; i < n; ++i)
                    tokens[i] = record.part(i);
                out.put_tab_joined(tokens.constData(), n);
            }
            note(owner, true);
            continue;
        }
        const Outcome made = append_record_line(record, out);
        if (!made)
            return made;
        note(owner, false);
    }
    return Outcome::ok();
}

// The whole document into out, made anew with estimate (its constructor's argument)
// whenever the lines are planned again.
template <typename Sink>
Outcome write_document(const HandlingDocument &document, std::optional<Sink> &out,
                       WrittenText *notes = nullptr)
{
    const qsizetype estimate = text_size(document);
    const qsizetype lines = document.raw_lines.size();
    out.emplace(estimate);
    bool replan = false;
    const Outcome made =
        write_lines(document, plan_lines(document, Names::Trusted), 0, lines, *out, notes, &replan);
    if (!made || !replan)
        return made;
    out.emplace(estimate);
    return write_lines(document, plan_lines(document, Names::Checked), 0, lines, *out, notes,
                       &replan);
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

RecordLines handling_writer::record_lines(const HandlingDocument &document)
{
    return plan_lines(document, Names::Checked).lines;
}

Outcome handling_writer::build_text(const HandlingDocument &document, QString *text)
{
    std::optional<TextSink> out;
    const Outcome built = write_document(document, out);
    if (built && text)
        *text = out->take();
    return built;
}

namespace {

// From how many lines the writer cuts the document into parts made at once.
constexpr qsizetype parallel_lines_from = 4096;

Outcome refuse_text_of(const HandlingDocument &document)
{
    // Latin-1 cannot hold it; the text is made again only to say where it is.
    QString wide;
    (void)handling_writer::build_text(document, &wide);
    return refuse_non_latin1(wide, find_non_latin1(wide));
}

Outcome write_text_whole(const HandlingDocument &document, WrittenText *text)
{
    std::optional<Latin1Sink<ByteSink>> out;
    const Outcome built = write_document(document, out, text);
    if (!built)
        return built;
    if (!out->all_latin1())
        return refuse_text_of(document);
    text->latin1 = out->take();
    return Outcome::ok();
}

// The writer's text of a large document made in parts at once on Qt's pool: the writer
// waits for each record's memory in turn, and several parts wait for theirs at the same
// time. Each part writes into its own stretch of one buffer, as long as its lines were
// (a line as read is never longer; the stretches leave room for edits), and the parts
// are then moved together. A part that outgrows its stretch has the text made in one
// pass instead. The parts give what one pass gives.
Outcome write_text_in_parts(const HandlingDocument &document, WrittenText *text)
{
    const qsizetype lines = document.raw_lines.size();
    const std::size_t count = parallel::threads;
    const qsizetype run = (lines + qsizetype(count) - 1) / qsizetype(count);
    std::vector<qsizetype> first(count + 1, lines), room(count + 1, 0);
    for (std::size_t t = 0; t < count; ++t) {
        first[t] = std::min(lines, qsizetype(t) * run);
        qsizetype size = 0;
        for (qsizetype k = first[t]; k < std::min(lines, first[t] + run); ++k)
            size += document.raw_lines[k].size();
        room[t + 1] = room[t] + size + size / 8 + 64;
    }
    QByteArray latin1(room[count], Qt::Uninitialized);
    file_platform::prefer_large_pages(latin1.data(), latin1.size());
    char *const buffer = latin1.data();

    // Which line is whose is settled for the whole document first: a line's record may
    // depend on lines of other parts (a later line of its identifier, where reading stops).
    const LinePlan plan = plan_lines(document, Names::Trusted);
    struct Part {
        std::optional<Latin1Sink<StretchBytes>> out;
        WrittenText notes;
        Outcome made = Outcome::ok();
        bool replan = false;
    };
    std::vector<Part> parts(count);
    parallel::run_on_pool(count, [&](std::size_t t) {
        Part &part = parts[t];
        part.out.emplace(StretchBytes(buffer + room[t], buffer + room[t + 1]));
        part.made = write_lines(document, plan, first[t], first[t + 1], *part.out, &part.notes,
                                &part.replan);
    });
    for (const Part &part : parts) {
        if (part.replan)
            return write_text_whole(document, text);
    }
    // As one pass would: a line the writer refuses first, then a character Latin-1
    // cannot hold.
    for (const Part &part : parts) {
        if (!part.made)
            return part.made;
    }
    for (const Part &part : parts) {
        if (part.out->bytes().overrun())
            return write_text_whole(document, text);
    }
    for (const Part &part : parts) {
        if (!part.out->all_latin1())
            return refuse_text_of(document);
    }

    text->written.fill(false, document.cars.size());
    text->lines.clear();
    text->lines.reserve(lines);
    qsizetype size = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const qsizetype made = parts[t].out->size();
        if (room[t] != size)
            std::memmove(buffer + size, buffer + room[t], std::size_t(made));
        const WrittenText &notes = parts[t].notes;
        for (qsizetype i = 0; i < notes.written.size(); ++i) {
            if (notes.written[i])
                text->written[i] = true;
        }
        for (WrittenText::Line line : notes.lines) {
            line.end += size;
            text->lines.append(line);
        }
        size += made;
    }
    latin1.resize(size);
    text->latin1 = std::move(latin1);
    return Outcome::ok();
}

} // namespace

Outcome handling_writer::write_text(const HandlingDocument &document, WrittenText *text)
{
    if (document.raw_lines.size() >= parallel_lines_from)
        return write_text_in_parts(document, text);
    return write_text_whole(document, text);
}
