#include "handling_parser.h"

#include "byte_sink.h"
#include "file_write.h"
#include "handling_text.h"
#include "parallel.h"
#include "save_sequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// line: the raw line the tokens are views into, index its place among the lines.
VehicleRecord make_record(const QString &line, qsizetype index, const QList<QStringView> &tokens,
                          int anchor)
{
    // Members name their tokens through the layout: the record holds no text of its own
    // and no list of members until one is changed.
    VehicleRecord record = VehicleRecord::read_from_tokens(line, tokens, anchor, index);
    record.id = upper_case(tokens[0]);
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
    const QStringView first = record.part(0);
    if (record.id == first)
        return true;
    upper_case_into(first, scratch);
    return scratch == record.id;
}

// Whether record was read from the document's line at index k, that very text.
bool read_from_line(const VehicleRecord &record, const QStringList &lines, qsizetype k)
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
    const QStringList &lines = document.raw_lines;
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
    QHash<qint32, qsizetype> earlier; // a record's last vehicle line before its own, if any
    qsizetype stop = lines.size();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (record_of[k] >= 0)
            continue; // the reader made a record from it: a vehicle line
        const QStringView stripped = strip(lines[k]);
        if (!is_record_candidate(stripped))
            continue;
        split_tokens_into(stripped, tokens);
        const line_layout::LineInfo info = line_layout::classify(tokens, false);
        if (info.kind == LineKind::Stop) {
            stop = k;
            break;
        }
        if (info.kind != LineKind::Vehicle)
            continue;
        upper_case_into(tokens[0], id);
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
        const QString &entry = document.raw_lines[k];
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
            if (const QStringView joined = record.joined_tokens(); !joined.isNull()) {
                out.put(joined);
            } else {
                const qsizetype n = record.part_count();
                QVarLengthArray<QStringView, 48> tokens(n);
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

namespace {

// From this size on, a thread of its own for the hash costs less than it saves.
constexpr qsizetype hash_aside_from = qsizetype(256) << 10;

// Opens the file at path for one of the readers, or says in report why it cannot: missing,
// a folder, or not to be opened.
bool open_for_reading(const QString &path, QFile &file, ReadReport &report)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        report.status = ReadReport::Status::Missing;
        return false;
    }
    report.status = ReadReport::Status::Unreadable;
    if (info.isDir()) {
        report.error = QStringLiteral("Cannot read %1: it is a folder").arg(shown(path));
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.error = QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString());
        return false;
    }
    report.status = ReadReport::Status::Read;
    return true;
}

// What a read report says of the line at index that stops record making.
QString stop_description(qsizetype index, const line_layout::LineInfo &line)
{
    return QStringLiteral("line %1: the vehicle line has %2 values and ends before its "
                          "steering lock (value %3); no vehicles are read from here on")
        .arg(index + 1)
        .arg(line.tokens)
        .arg(line.anchor + line_layout::LAST_REQUIRED_OFFSET + 1);
}

} // namespace

ReadResult HandlingParser::read(const QString &path, ReadDetail detail)
{
    ReadResult result;
    QFile file;
    if (!open_for_reading(path, file, result.report))
        return result;
    const auto unreadable = [&](const QString &description) {
        result.report.status = ReadReport::Status::Unreadable;
        result.report.error = description;
        return result;
    };
    // Copied, not mapped: a mapped file that another program cuts while it is read ends
    // the process (SIGBUS) and with it the user's unsaved edits.
    QByteArray bytes;
    if (const Outcome got = read_all(file, &bytes); !got)
        return unreadable(QStringLiteral("Cannot read %1: %2").arg(shown(path), got.error()));
    file.close();
    // The hash takes about as long as the reading of a large file: it is made beside it.
    QByteArray hash;
    std::thread hasher;
    if (bytes.size() >= hash_aside_from)
        hasher = std::thread([&] { hash = file_guard::hash_of(bytes); });
    else
        hash = file_guard::hash_of(bytes);
    ReadResult read = read_bytes(bytes, detail);
    if (hasher.joinable())
        hasher.join();
    read.report.fingerprint = file_guard::fingerprint_with_hash(path, hash);
    return read;
}

namespace {

Outcome too_large_input(qint64 limit)
{
    const QString most = limit % (qint64(1) << 30) == 0 ? QStringLiteral("%1 GiB").arg(limit >> 30)
                                                        : QStringLiteral("%1 bytes").arg(limit);
    return Outcome::failure(
        QStringLiteral("it holds more than %1, the most a handling file is read to").arg(most));
}

} // namespace

Outcome HandlingParser::read_all(QIODevice &device, QByteArray *bytes, qint64 limit)
{
    bytes->clear();
    const auto too_large = [&] { return too_large_input(limit); };
    // A file says its size and is read in one piece; a pipe or device in pieces.
    const qint64 known =
        device.isSequential() ? 0 : std::max<qint64>(device.size() - device.pos(), 0);
    if (known > limit)
        return too_large();
    constexpr qint64 piece = qint64(1) << 20;
    for (;;) {
        const qint64 have = bytes->size();
        // One byte past the limit is asked for, to tell an input of exactly the limit.
        const qint64 want = std::min(have < known ? known - have : piece, limit + 1 - have);
        bytes->resize(have + want);
        const qint64 got = device.read(bytes->data() + have, want);
        if (got < 0) {
            bytes->clear();
            return Outcome::failure(device.errorString());
        }
        bytes->resize(have + got);
        if (bytes->size() > limit) {
            bytes->clear();
            return too_large();
        }
        if (got == 0)
            return Outcome::ok();
    }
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

// One bit a byte of 64 bytes, set for a blank.
inline quint64 blank_mask(const unsigned char *bytes)
{
#if defined(__SSE2__)
    // The blanks are two runs of five codes and two single codes: a run is a subtraction
    // and an unsigned comparison, sixteen bytes at a time.
    const __m128i four = _mm_set1_epi8(4);
    const auto in_run = [&](__m128i v, char first) {
        const __m128i from = _mm_sub_epi8(v, _mm_set1_epi8(first));
        return _mm_cmpeq_epi8(_mm_min_epu8(from, four), from);
    };
    quint64 mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16 * k));
        const __m128i blank =
            _mm_or_si128(_mm_or_si128(in_run(v, 0x09), in_run(v, 0x1C)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(0x85))),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(char(0xA0)))));
        mask |= quint64(unsigned(_mm_movemask_epi8(blank))) << (16 * k);
    }
    return mask;
#else
    quint64 mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= quint64(is_blank(char16_t(bytes[i]))) << i;
    return mask;
#endif
}

// Where the tokens of a line's bytes start and end.
struct TokenBounds {
    std::vector<quint32> starts;
    std::vector<quint32> ends;
};

// The tokens of a line's bytes: their count, their bounds in bounds. None for a blank or
// comment line. The bytes are taken 64 at a time as a mask of blanks, whose changes from
// blank to token and back are the bounds: a token is a few bytes, and going byte by byte
// the loop guessed wrong at every bound.
qsizetype split_line_bytes(const char *bytes, qsizetype size, TokenBounds &bounds)
{
    // A token takes at least one byte and its separator another.
    const std::size_t most = std::size_t(size / 2 + 2);
    if (bounds.starts.size() < most) {
        bounds.starts.resize(most);
        bounds.ends.resize(most);
    }
    quint32 *starts = bounds.starts.data();
    quint32 *ends = bounds.ends.data();
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    std::size_t started = 0;
    std::size_t ended = 0;
    quint64 carry = 0; // whether the byte before the block is a token's
    for (qsizetype base = 0; base < size; base += 64) {
        quint64 blank;
        if (size - base >= 64) {
            blank = blank_mask(b + base);
        } else {
            // The last bytes, after which the line is blank.
            unsigned char tail[64];
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, b + base, std::size_t(size - base));
            blank = blank_mask(tail);
        }
        const quint64 token = ~blank;
        const quint64 before = token << 1 | carry;
        carry = token >> 63;
        for (quint64 first = token & ~before; first != 0; first &= first - 1)
            starts[started++] = quint32(base + std::countr_zero(first));
        for (quint64 past = ~token & before; past != 0; past &= past - 1)
            ends[ended++] = quint32(base + std::countr_zero(past));
        // A comment line is not split further than its first character.
        if (started != 0 && is_comment_char(QChar(b[starts[0]])))
            return 0;
    }
    if (carry)
        ends[ended++] = quint32(size);
    Q_ASSERT(started == ended);
    return qsizetype(started);
}

// The tokens of bounds as views into a line's decoded text (one unit a byte).
void token_views(const TokenBounds &bounds, qsizetype count, const QString &text,
                 QList<QStringView> &tokens)
{
    if (tokens.size() != count)
        tokens.resize(count);
    QStringView *to = tokens.data();
    const QChar *units = text.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 start = bounds.starts[std::size_t(i)];
        to[i] = QStringView(units + start, qsizetype(bounds.ends[std::size_t(i)] - start));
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
    TokenBounds token_bounds;  // reused from line to line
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
        const qsizetype count = split_line_bytes(line_bytes, size, token_bounds);
        if (count == 0) {
            if (with_lines) {
                const bool blank = strip(kept).isEmpty();
                result.report.lines.append({blank ? LineKind::Blank : LineKind::Comment, 0, -1});
            }
            continue;
        }
        token_views(token_bounds, count, kept, tokens);
        const line_layout::LineInfo info = line_layout::classify(tokens, stopped);
        if (with_lines)
            result.report.lines.append(info);
        if (info.kind == LineKind::Stop) {
            // The file is not laid out as a handling file should be from here on: no
            // record is made from this line or any later one, but every line is still
            // kept, so that writing the document back loses nothing.
            result.report.error = stop_description(index, info);
            result.report.stopped_at_line = int(index);
            stopped = true;
        } else if (info.kind == LineKind::Vehicle) {
            document.cars.insert(make_record(kept, index, tokens, info.anchor));
        }
    }
    // The line count reserved room for a record on every comment and blank line too.
    document.cars.squeeze();
    return result;
}

ReadResult HandlingParser::read_vehicle(const QString &path, const QString &id)
{
    using line_layout::LineKind;
    ReadResult result;
    QFile file;
    if (!open_for_reading(path, file, result.report))
        return result;
    const auto unreadable = [&](const QString &description) {
        result.report.status = ReadReport::Status::Unreadable;
        result.report.error = description;
        result.document = HandlingDocument();
        return result;
    };
    const auto too_large = [&] {
        return unreadable(QStringLiteral("Cannot read %1: %2")
                              .arg(shown(path), too_large_input(MAX_INPUT_BYTES).error()));
    };
    if (!file.isSequential() && file.size() > MAX_INPUT_BYTES)
        return too_large();

    // Every line is split and classified as the reader does, for a line that stops record
    // making stops it here too; only a line of the identifier is kept, and only the last
    // one, as a later line of an identifier replaces what an earlier one read.
    std::optional<VehicleRecord> found;
    TokenBounds token_bounds;
    QList<QStringView> tokens;
    QString scratch;    // the line being looked at, decoded
    QString scratch_id; // its first token upper-cased
    qsizetype index = 0;
    bool stopped = false;
    const auto look_at = [&](const char *bytes, qsizetype size, bool has_break) {
        const qsizetype count = split_line_bytes(bytes, size, token_bounds);
        if (count == 0)
            return;
        scratch.resize(size);
        widen(bytes, reinterpret_cast<char16_t *>(scratch.data()), size);
        token_views(token_bounds, count, scratch, tokens);
        const line_layout::LineInfo line_info = line_layout::classify(tokens, false);
        if (line_info.kind == LineKind::Stop) {
            result.report.error = stop_description(index, line_info);
            result.report.stopped_at_line = int(index);
            stopped = true;
            return;
        }
        // Upper-casing never shortens a Latin-1 text: a longer token cannot be the one.
        if (line_info.kind != LineKind::Vehicle || tokens[0].size() > id.size())
            return;
        upper_case_into(tokens[0], scratch_id);
        if (scratch_id != id)
            return;
        QString line = scratch;
        if (has_break)
            line.append(u'\n');
        token_views(token_bounds, count, line, tokens);
        found = make_record(line, index, tokens, line_info.anchor);
    };

    constexpr qint64 piece = qint64(1) << 20;
    QByteArray buffer;
    qint64 total = 0;
    bool at_end = false;
    // After a stop the rest is still read, unlooked at: a file that fails to read or is
    // too large to read fails as it does for the whole read.
    for (;;) {
        const char *at = buffer.constData();
        const char *const end = at + buffer.size();
        while (at < end && !stopped) {
            const LineBounds bounds = next_line(at, end);
            // A line whose break is not in the buffer yet, or a CR that an LF may follow,
            // waits for the next piece.
            if (!at_end && (!bounds.has_break || (bounds.next == end && *bounds.text_end == '\r')))
                break;
            look_at(at, bounds.text_end - at, bounds.has_break);
            ++index;
            at = bounds.next;
        }
        if (at_end)
            break;
        buffer.remove(0, stopped ? buffer.size() : at - buffer.constData());
        const qsizetype have = buffer.size();
        buffer.resize(have + piece);
        const qint64 got = file.read(buffer.data() + have, piece);
        if (got < 0)
            return unreadable(
                QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
        buffer.resize(have + got);
        total += got;
        if (total > MAX_INPUT_BYTES)
            return too_large();
        at_end = got == 0;
    }
    if (found)
        result.document.cars.insert(std::move(*found));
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

RecordLines HandlingParser::record_lines(const HandlingDocument &document)
{
    return plan_lines(document, Names::Checked).lines;
}

Outcome HandlingParser::build_text(const HandlingDocument &document, QString *text)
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
    (void)HandlingParser::build_text(document, &wide);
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

Outcome HandlingParser::write_text(const HandlingDocument &document, WrittenText *text)
{
    if (document.raw_lines.size() >= parallel_lines_from)
        return write_text_in_parts(document, text);
    return write_text_whole(document, text);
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
