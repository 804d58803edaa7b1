#include "handling_reader.h"

#include "handling_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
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
// line: the raw line, decoded its text, which the tokens are views into; index its place
// among the lines.
VehicleRecord make_record(const QByteArray &line, QStringView decoded, qsizetype index,
                          const QList<QStringView> &tokens, int anchor)
{
    // Members name their tokens through the layout: the record holds no text of its own
    // and no list of members until one is changed.
    VehicleRecord record = VehicleRecord::read_from_tokens(line, decoded, tokens, anchor, index);
    record.id = identifier_of(tokens[0]);
    return record;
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

// What a read report says of the line at index that stops record making. Tokens are
// numbered from 0, the identifier, as everywhere a position in a line is named.
QString stop_description(qsizetype index, const line_layout::LineInfo &line)
{
    return QStringLiteral("line %1: the vehicle line has %2 tokens and ends before its "
                          "steering lock (token %3); no vehicles are read from here on")
        .arg(index + 1)
        .arg(line.tokens)
        .arg(line.anchor + line_layout::LAST_REQUIRED_OFFSET);
}

} // namespace

namespace {

Outcome too_large_input(qint64 limit)
{
    const QString most = limit % (qint64(1) << 30) == 0 ? QStringLiteral("%1 GiB").arg(limit >> 30)
                                                        : QStringLiteral("%1 bytes").arg(limit);
    return Outcome::failure(
        QStringLiteral("it holds more than %1, the most a handling file is read to").arg(most));
}

} // namespace

Outcome handling_reader::read_all(QIODevice &device, QByteArray *bytes, qint64 limit)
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

// Gives take(start, text size, has_break) every whole line of bytes[0, size) and returns
// how many bytes they took. A line whose break is not there yet, or a CR that an LF may
// follow, waits for the next piece, unless at_end: then every byte is taken.
template <typename Take>
qsizetype take_whole_lines(const char *bytes, qsizetype size, bool at_end, Take &&take)
{
    const char *at = bytes;
    const char *const end = bytes + size;
    while (at < end) {
        const LineBounds bounds = next_line(at, end);
        if (!at_end && (!bounds.has_break || (bounds.next == end && *bounds.text_end == '\r')))
            break;
        take(at, bounds.text_end - at, bounds.has_break);
        at = bounds.next;
    }
    return at - bytes;
}

// One bit a byte of 64 bytes, set for a blank.
inline quint64 blank_mask(const unsigned char *bytes)
{
#if defined(__SSE2__)
    // Each run of blank codes (BLANK_RUNS) is a subtraction and an unsigned comparison,
    // sixteen bytes at a time.
    const auto in_run = [](__m128i v, BlankRun run) {
        const __m128i from = _mm_sub_epi8(v, _mm_set1_epi8(char(run.first)));
        return _mm_cmpeq_epi8(_mm_min_epu8(from, _mm_set1_epi8(char(run.count - 1))), from);
    };
    static_assert(BLANK_RUNS.size() == 4, "the vector test below takes four runs");
    quint64 mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16 * k));
        const __m128i blank =
            _mm_or_si128(_mm_or_si128(in_run(v, BLANK_RUNS[0]), in_run(v, BLANK_RUNS[1])),
                         _mm_or_si128(in_run(v, BLANK_RUNS[2]), in_run(v, BLANK_RUNS[3])));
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

namespace {

// Makes the lines and records of a file from its bytes, given in order in as many pieces
// as the caller likes.
class LineReader {
public:
    // expected: the file's size when known, to size the lists once; 0 otherwise.
    LineReader(ReadResult &result, ReadDetail detail, qint64 expected)
        : result_(result), document_(result.document), with_lines_(detail == ReadDetail::Lines),
          expected_(expected)
    {}

    // Room for this many lines in the lists, so that they are made once.
    void reserve(qsizetype lines)
    {
        document_.raw_lines.reserve(lines);
        document_.cars.reserve(lines);
        if (with_lines_)
            result_.report.lines.reserve(lines);
    }

    // Makes every whole line of bytes[0, size) and says how many bytes they took: the rest
    // begins a line that the next piece goes on with, and comes first in it. With at_end,
    // every byte is taken.
    qsizetype take(const char *bytes, qsizetype size, bool at_end)
    {
        const char *at = bytes;
        const char *const end = bytes + size;
        if (expected_ > 0 && size > 0) {
            // The lines of the first piece, in proportion, for the whole file.
            qsizetype breaks = 0;
            for (const char *p = at;
                 (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
                ++breaks;
            reserve(qsizetype(double(breaks + 1) * double(expected_) / double(size) * 1.02) + 16);
            expected_ = 0;
        }
        return take_whole_lines(bytes, size, at_end,
                                [this](const char *line, qsizetype line_size, bool has_break) {
                                    take_line(line, line_size, has_break);
                                });
    }

    void finish()
    {
        // The lists were sized for more lines than most files have.
        document_.cars.squeeze();
        document_.raw_lines.squeeze();
    }

private:
    void take_line(const char *bytes, qsizetype size, bool has_break)
    {
        using line_layout::LineKind;
        QByteArray line(bytes, size + (has_break ? 1 : 0));
        if (has_break)
            line[size] = '\n';
        const qsizetype index = document_.raw_lines.size();
        document_.raw_lines.append(std::move(line));
        const QByteArray &kept = document_.raw_lines.back();

        const qsizetype count = split_line_bytes(bytes, size, token_bounds_);
        if (count == 0) {
            if (with_lines_) {
                const bool blank = strip_trailing(QLatin1StringView(bytes, size)).isEmpty();
                result_.report.lines.append({blank ? LineKind::Blank : LineKind::Comment, 0, -1});
            }
            return;
        }
        // Tokens are told apart as text: the line is decoded, one character a byte, into
        // a text used from line to line.
        decoded_.resize(size);
        widen(bytes, reinterpret_cast<char16_t *>(decoded_.data()), size);
        token_views(token_bounds_, count, decoded_, tokens_);
        const line_layout::LineInfo info = line_layout::classify(tokens_, stopped_);
        if (with_lines_)
            result_.report.lines.append(info);
        if (info.kind == LineKind::Stop) {
            // The file is not laid out as a handling file should be from here on: no
            // record is made from this line or any later one, but every line is still
            // kept, so that writing the document back loses nothing.
            result_.report.error = stop_description(index, info);
            result_.report.stopped_at_line = int(index);
            stopped_ = true;
        } else if (info.kind == LineKind::Vehicle) {
            document_.cars.insert(make_record(kept, decoded_, index, tokens_, info.anchor));
        } else if (info.kind == LineKind::Unread) {
            result_.report.unread_lines.append(index);
        }
    }

    ReadResult &result_;
    HandlingDocument &document_;
    const bool with_lines_;
    qint64 expected_; // the file's size, until the lists are sized from the first piece
    bool stopped_ = false;
    TokenBounds token_bounds_;  // reused from line to line
    QList<QStringView> tokens_; // reused from line to line
    QString decoded_;           // reused from line to line
};

} // namespace

ReadResult handling_reader::read_bytes(const QByteArray &bytes, ReadDetail detail)
{
    // Latin-1 maps every byte to the character of the same code; no byte-order mark is
    // looked for.
    ReadResult result;
    LineReader lines(result, detail, 0);
    // The line count sizes the lists once.
    qsizetype breaks = 0;
    const char *const end = bytes.constData() + bytes.size();
    for (const char *p = bytes.constData();
         (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
        ++breaks;
    lines.reserve(breaks + 1);
    lines.take(bytes.constData(), bytes.size(), true);
    lines.finish();
    return result;
}

ReadResult handling_reader::read(const QString &path, ReadDetail detail)
{
    ReadResult result;
    QFile file;
    if (!open_for_reading(path, file, result.report))
        return result;
    ReadReport opened = result.report;
    const auto unreadable = [&](const QString &description) {
        ReadResult failed;
        failed.report = opened;
        failed.report.status = ReadReport::Status::Unreadable;
        failed.report.error = description;
        return failed;
    };
    // Read and made into lines a batch at a time, so that the file's bytes are never held
    // whole beside the lines made of them: at a million vehicles that was a third more
    // memory at the peak. The file is copied, not mapped: a mapped file that another
    // program cuts while it is read ends the process (SIGBUS) and with it the user's
    // unsaved edits.
    if (!file.isSequential() && file.size() > MAX_INPUT_BYTES)
        return unreadable(QStringLiteral("Cannot read %1: %2")
                              .arg(shown(path), too_large_input(MAX_INPUT_BYTES).error()));
    // A file that says its size takes no more room than that (and a byte, to see its end):
    // a fresh batch's first page cost a small file's read more than the reading.
    const qint64 known = file.isSequential() ? -1 : file.size();
    LineReader lines(result, detail, std::max<qint64>(known, 0));
    file_guard::StreamHash hash;
    constexpr qsizetype batch = 4 * file_guard::StreamHash::PIECE;
    QByteArray buffer;
    qint64 total = 0;
    for (;;) {
        const qsizetype have = buffer.size();
        qsizetype room =
            known < 0 ? batch
                      : qsizetype(std::min<qint64>(batch, std::max<qint64>(known - total, 0) + 1));
        buffer.resize(have + room);
        qint64 got = 0;
        while (got < batch) {
            if (got == room) { // longer than it said: the batch takes its whole size
                room = batch;
                buffer.resize(have + room);
            }
            const qint64 n = file.read(buffer.data() + have + got, room - got);
            if (n < 0)
                return unreadable(
                    QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
            if (n == 0)
                break;
            got += n;
        }
        buffer.resize(have + got);
        total += got;
        if (total > MAX_INPUT_BYTES)
            return unreadable(QStringLiteral("Cannot read %1: %2")
                                  .arg(shown(path), too_large_input(MAX_INPUT_BYTES).error()));
        const bool at_end = got < batch;
        // The hash takes about as long as the lines: it is made beside them.
        std::thread hasher;
        if (got >= hash_aside_from)
            hasher = std::thread([&] { hash.add(buffer.constData() + have, got); });
        else
            hash.add(buffer.constData() + have, got);
        const qsizetype used = lines.take(buffer.constData(), buffer.size(), at_end);
        if (hasher.joinable())
            hasher.join();
        if (at_end)
            break;
        buffer.remove(0, used);
    }
    file.close();
    lines.finish();
    result.report.fingerprint = file_guard::fingerprint_with_hash(path, hash.result());
    return result;
}

ReadResult handling_reader::read_vehicle(const QString &path, const QString &id)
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
        const line_layout::LineInfo line_info = line_layout::classify(tokens, stopped);
        if (line_info.kind == LineKind::Unread)
            result.report.unread_lines.append(index);
        if (line_info.kind == LineKind::Stop) {
            result.report.error = stop_description(index, line_info);
            result.report.stopped_at_line = int(index);
            stopped = true;
            return;
        }
        // Upper-casing never shortens a Latin-1 text: a longer token cannot be the one.
        if (line_info.kind != LineKind::Vehicle || tokens[0].size() > id.size())
            return;
        identifier_into(tokens[0], scratch_id);
        if (scratch_id != id)
            return;
        QByteArray line(bytes, size + (has_break ? 1 : 0));
        if (has_break)
            line[size] = '\n';
        found = make_record(line, scratch, index, tokens, line_info.anchor);
    };

    constexpr qint64 piece = qint64(1) << 20;
    QByteArray buffer;
    qint64 total = 0;
    bool at_end = false;
    // After a stop the rest is still read, for the vehicle lines left unread and so that a
    // file that fails to read or is too large to read fails as it does for the whole read.
    for (;;) {
        const qsizetype used =
            take_whole_lines(buffer.constData(), buffer.size(), at_end,
                             [&](const char *line, qsizetype line_size, bool has_break) {
                                 look_at(line, line_size, has_break);
                                 ++index;
                             });
        if (at_end)
            break;
        buffer.remove(0, used);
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

HandlingDocument handling_reader::parse_file(const QString &path, ReadReport *report)
{
    ReadResult result = read(path);
    if (!result.report.error.isEmpty())
        print_error(result.report.error);
    if (report)
        *report = result.report;
    return std::move(result.document);
}
