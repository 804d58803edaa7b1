#include "text_exports.h"

#include "json_string.h"

#include "handling/byte_sink.h"
#include "handling/file_write.h"
#include "handling/handling_text.h"
#include "handling/parallel.h"
#include "handling/prefetch.h"

#include <QDir>
#include <QStringBuilder>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

namespace text_exports {
namespace {

// ---- JSON ----

// The JSON text is pure ASCII (every other character is written as \uXXXX) and the HTML
// page is nearly so, so both are made as UTF-8 bytes straight away (ByteSink): building
// them as UTF-16 with one QString append per piece and converting afterwards took several
// times as long as writing the file.

// The bytes of one stretch of the JSON text: a ByteSink emptied from one stretch to the
// next, so that a stretch writes into pages already mapped rather than faulting in fresh
// ones every 4 KB.
using JsonBytes = ByteSink;

// Whether every unit of the text stands for itself in a JSON string: printable ASCII
// other than the quote and the backslash. Without an early exit, so that the compiler
// may check many units at a time.
bool json_plain(const char16_t *text, qsizetype size)
{
    bool plain = true;
    for (qsizetype i = 0; i < size; ++i) {
        plain &= json_string::is_plain(text[i]);
    }
    return plain;
}

void copy_narrow(const char16_t *__restrict from, char *__restrict to, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        to[i] = char(from[i]);
}

void put_json_string(JsonBytes &out, QStringView text)
{
    // Nearly every text of a handling file is a plain number or name: copied at one go.
    if (json_plain(text.utf16(), text.size())) {
        char *to = out.claim(text.size() + 2);
        *to++ = '"';
        copy_narrow(text.utf16(), to, text.size());
        to += text.size();
        *to++ = '"';
        out.commit(to);
        return;
    }
    // The longest form of a unit is \uXXXX.
    char *to = out.claim(6 * text.size() + 2);
    *to++ = '"';
    for (const QChar ch : text) {
        const int size = json_string::escape(ch.unicode(), json_string::Form::Ascii, to);
        if (size == 0)
            *to++ = char(ch.unicode());
        else
            to += size;
    }
    *to++ = '"';
    out.commit(to);
}

char *put_spaces(char *to, int level)
{
    const std::size_t count = std::size_t(level) * 4;
    std::memset(to, ' ', count);
    return to + count;
}

void put_indent(JsonBytes &out, int level)
{
    out.commit(put_spaces(out.claim(qsizetype(level) * 4), level));
}

char *put_plain_string(char *to, QStringView text)
{
    *to++ = '"';
    copy_narrow(text.utf16(), to, text.size());
    to += text.size();
    *to++ = '"';
    return to;
}

bool is_plain(QStringView text)
{
    return json_plain(text.utf16(), text.size());
}

// Writes "name": at the start of a member line (indent included).
void put_member_name(JsonBytes &out, int level, QStringView name)
{
    put_indent(out, level);
    put_json_string(out, name);
    out.put(": ");
}

// A line of a member: before (the end of the line before), the indent, "name": value.
// Each piece through its own call cost more than copying it; a plain line (nearly every
// line of a handling file) is written at one go.
void put_member(JsonBytes &out, std::string_view before, int level, QStringView name,
                QStringView value)
{
    if (is_plain(name) && is_plain(value)) {
        char *to = out.claim(qsizetype(before.size()) + level * 4 + name.size() + value.size() + 6);
        to = std::copy(before.begin(), before.end(), to);
        to = put_plain_string(put_spaces(to, level), name);
        *to++ = ':';
        *to++ = ' ';
        out.commit(put_plain_string(to, value));
        return;
    }
    out.put(before.data(), qsizetype(before.size()));
    put_member_name(out, level, name);
    put_json_string(out, value);
}

// Most of the JSON text is a few pieces that never change (the indents, the keys, the
// quotes and commas around them) each ahead of a short value. Each such lead is copied
// with one store of a fixed size, and each value narrowed and checked in one pass.

// The room a lead's store takes; the claim before it makes room for all of it.
constexpr qsizetype lead_room = 48;

struct Lead {
    std::array<char, lead_room> bytes{};
    qsizetype size = -1; // -1: too long for a lead, written piece by piece
};

Lead lead_of(std::string_view text)
{
    Lead lead;
    if (qsizetype(text.size()) <= lead_room) {
        std::copy(text.begin(), text.end(), lead.bytes.begin());
        lead.size = qsizetype(text.size());
    }
    return lead;
}

// Copies text narrowed to bytes; false when a unit needs escaping (or is not ASCII), and
// the bytes written are then to be overwritten. Without an early exit, like json_plain.
template <typename View>
bool put_plain_units(char *__restrict to, View text)
{
    bool plain = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = handling_text::unit_at(text, i);
        plain &= json_string::is_plain(c);
        to[i] = char(c);
    }
    return plain;
}

// The lead, then the value as a JSON string; the lead ends with the value's opening quote.
// A token as read is Latin-1, a set text or an identifier UTF-16: each is taken as it is.
void put_lead_value(JsonBytes &out, const Lead &lead, QAnyStringView value)
{
    char *to = out.claim(lead_room + value.size() + 1);
    std::memcpy(to, lead.bytes.data(), lead_room);
    to += lead.size;
    if (handling_text::visit_text(value, [to](auto view) { return put_plain_units(to, view); })) {
        to += value.size();
        *to++ = '"';
        out.commit(to);
        return;
    }
    out.commit(to - 1); // the escaping writes the opening quote itself
    put_json_string(out, value.toString());
}

// The leads of a record (its object's members at level 2, the items of _parts at 3).
struct JsonLeads {
    Lead record = lead_of("    \"");
    Lead id = lead_of(": {\n        \"id\": \"");
    Lead first_part = lead_of(",\n        \"_parts\": [\n            \"");
    Lead next_part = lead_of(",\n            \"");
    // Per known key (VehicleRecord::known_key_index): ",\n", the indent, "key": "
    std::vector<Lead> members;

    JsonLeads()
    {
        for (const QString &key : field_keys::in_read_order()) {
            Lead lead;
            if (is_plain(key)) {
                const QByteArray text = ",\n        \"" + key.toLatin1() + "\": \"";
                lead = lead_of(std::string_view(text.constData(), std::size_t(text.size())));
            }
            members.push_back(lead);
        }
    }
};

const JsonLeads &json_leads()
{
    static const JsonLeads leads;
    return leads;
}

// A record as a member of the document's object, with no comma or line break after it.
void put_record(JsonBytes &out, const VehicleRecord &record, const JsonLeads &leads)
{
    put_lead_value(out, leads.record, record.id);
    put_lead_value(out, leads.id, record.id);
    const qsizetype parts = record.part_count();
    if (parts == 0) {
        out.put(",\n        \"_parts\": []");
    } else {
        put_lead_value(out, leads.first_part, record.part(0));
        for (qsizetype i = 1; i < parts; ++i)
            put_lead_value(out, leads.next_part, record.part(i));
        out.put("\n        ]");
    }
    out.put(",\n        \"_anchor\": ");
    char anchor[16];
    const auto written = std::to_chars(anchor, anchor + sizeof anchor, record.anchor);
    out.put(anchor, written.ptr - anchor);
    for (qsizetype i = 0; i < record.field_count(); ++i) {
        const int known = record.field_known_index(i);
        if (known >= 0 && leads.members[std::size_t(known)].size >= 0)
            put_lead_value(out, leads.members[std::size_t(known)], record.field_text(i));
        else
            put_member(out, ",\n", 2, record.field_key(i), record.field_text(i).toString());
    }
    out.put("\n    }");
}

// The records from first to last (exclusive) of the document's object: each as its
// member, with the comma after every one but the document's last. The object is "{\n",
// every stretch in order, then "}".
void put_json_stretch(JsonBytes &out, const VehicleMap &cars, qsizetype first, qsizetype last)
{
    const JsonLeads &leads = json_leads();
    for (qsizetype i = first; i < last; ++i) {
        cars.prefetch(i + 4);
        put_record(out, cars.at(i), leads);
        if (i + 1 < cars.size())
            out.put(",\n");
        else
            out.put('\n');
    }
}

// Records in a stretch: a few hundred kilobytes, so that the first stretch is soon written
// and the stretches in flight stay a few megabytes.
constexpr qsizetype json_stretch_records = 256;
// From how many records the stretches are made on several threads, and on how many more
// than the calling one.
constexpr qsizetype json_threads_from = 1024;
constexpr int json_helpers = 4;

// Makes the stretches of a document's JSON and hands them to write in order. The calling
// thread writes every stretch as soon as it is made and the ones before it are written;
// a few threads of Qt's pool (those that are free) make the stretches meanwhile, each the
// next one not yet taken, and the calling thread makes one itself whenever none is ready
// to write. A stretch is held in one of a few buffers, which it takes only once the
// stretch that held it before is written: the text in memory stays bounded.
class JsonStretches {
public:
    explicit JsonStretches(const VehicleMap &cars)
        : cars_(cars), count_((cars.size() + json_stretch_records - 1) / json_stretch_records)
    {}

    // write(data, size) gives false on a failure, which ends the run: false then.
    template <typename Write>
    bool run(Write write)
    {
        const int helpers = cars_.size() >= json_threads_from
                                ? int(std::min<qsizetype>(json_helpers, count_ - 1))
                                : 0;
        slots_ = std::vector<Slot>(std::size_t(2 * (helpers + 1)));
        for (int h = 0; h < helpers; ++h) {
            {
                const std::lock_guard lock(mutex_);
                ++helping_;
            }
            if (!parallel::try_start([this] { help(); })) {
                const std::lock_guard lock(mutex_);
                --helping_;
                break;
            }
        }

        std::unique_lock lock(mutex_);
        bool written = true;
        while (written && written_ < count_) {
            Slot &next = slot(written_);
            if (next.made == written_) {
                lock.unlock();
                written = write(next.bytes.data(), next.bytes.size());
                lock.lock();
                ++written_;
                changed_.notify_all();
            } else if (taken_ < count_ && free(taken_)) {
                make_next(lock);
            } else {
                changed_.wait(lock);
            }
        }
        // The helpers still at work stop after their stretch; they use this object.
        stopped_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return helping_ == 0; });
        return written;
    }

private:
    struct Slot {
        JsonBytes bytes;
        qsizetype made = -1; // the stretch it holds, once made
    };

    Slot &slot(qsizetype stretch) { return slots_[std::size_t(stretch) % slots_.size()]; }
    // Whether the buffer of a stretch is free: the stretch that held it before is written.
    bool free(qsizetype stretch) const { return stretch - written_ < qsizetype(slots_.size()); }

    // Takes the next stretch and makes it, with the lock held on entry and on return.
    void make_next(std::unique_lock<std::mutex> &lock)
    {
        const qsizetype stretch = taken_++;
        Slot &into = slot(stretch);
        lock.unlock();
        into.bytes.clear();
        const qsizetype first = stretch * json_stretch_records;
        put_json_stretch(into.bytes, cars_, first,
                         std::min(cars_.size(), first + json_stretch_records));
        lock.lock();
        into.made = stretch;
        changed_.notify_all();
    }

    void help()
    {
        std::unique_lock lock(mutex_);
        while (!stopped_ && taken_ < count_) {
            if (free(taken_))
                make_next(lock);
            else
                changed_.wait(lock);
        }
        --helping_;
        changed_.notify_all();
    }

    const VehicleMap &cars_;
    const qsizetype count_; // stretches
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    qsizetype taken_ = 0;   // stretches taken to make
    qsizetype written_ = 0; // stretches written
    int helping_ = 0;
    bool stopped_ = false;
};

// The document's JSON to write(data, size), piece by piece in order; false once write
// failed.
template <typename Write>
bool put_json(const HandlingDocument &document, Write write)
{
    if (document.cars.isEmpty())
        return write("{}", 2);
    return write("{\n", 2) && JsonStretches(document.cars).run(write) && write("}", 1);
}

// ---- cells of the sorted exports ----

// Some member texts of every record, copied in the records' own order into one buffer, as
// UTF-8. The report and the page list the vehicles sorted by identifier: reading the
// records in that order reached all over the heap for every cell, while the records lie
// in memory in their own order. Copied once in that order, the cells are then read in
// sorted order from one buffer that stays in the cache.
class RecordCells {
public:
    explicit RecordCells(qsizetype records, int per_record) : per_record_(per_record)
    {
        ends_.reserve(records * per_record);
        bytes_.reserve(records * per_record * 8);
    }
    // The text of the next cell, in UTF-8; with escape, as an HTML page holds it.
    void add(QAnyStringView any, bool escape = false)
    {
        // A token as read is Latin-1: plain ASCII with nothing to escape (nearly every
        // value) goes in as it is.
        if (handling_text::visit_text(any, [&](auto view) {
                using View = decltype(view);
                if constexpr (std::is_same_v<View, QLatin1StringView>)
                    return put_plain_latin1(view, escape);
                else
                    return false;
            })) {
            ends_.append(quint32(bytes_.size()));
            return;
        }
        const QStringView text = handling_text::utf16_of(any, scratch_);
        if (escape)
            put_html_escaped(text);
        else
            bytes_.put_text(text);
        ends_.append(quint32(bytes_.size()));
    }
    void finish() { buffer_ = bytes_.take(); }
    // The bytes of all cells of a record.
    qsizetype row_size(qsizetype record) const
    {
        const qsizetype first = record * per_record_;
        return ends_[first + per_record_ - 1] - (first == 0 ? 0 : ends_[first - 1]);
    }
    QByteArrayView cell(qsizetype record, int k) const
    {
        const qsizetype index = record * per_record_ + k;
        const qsizetype start = index == 0 ? 0 : ends_[index - 1];
        return QByteArrayView(buffer_.constData() + start, ends_[index] - start);
    }

private:
    // Puts text when it is ASCII and, with escape, holds none of < > & and "; otherwise
    // puts nothing and says so.
    bool put_plain_latin1(QLatin1StringView text, bool escape)
    {
        bool plain = true;
        for (const char c : text) {
            plain &= static_cast<unsigned char>(c) < 0x80 &&
                     !(escape && (c == '<' || c == '>' || c == '&' || c == '"'));
        }
        if (plain)
            bytes_.put(text.data(), text.size());
        return plain;
    }

    // The text as QString::toHtmlEscaped gives it (only < > & and " change).
    void put_html_escaped(QStringView text)
    {
        for (const QChar c : text) {
            if (c == u'<' || c == u'>' || c == u'&' || c == u'"') {
                bytes_.put_text(text.toString().toHtmlEscaped());
                return;
            }
        }
        bytes_.put_text(text);
    }

    int per_record_;
    QString scratch_; // a Latin-1 cell as UTF-16, reused from cell to cell
    ByteSink bytes_;
    QByteArray buffer_;
    QList<quint32> ends_; // the cells of a report stay far below 4 GB
};

// The text under a key, or fallback.
QAnyStringView member_or(const VehicleRecord &record, int known_index, QAnyStringView fallback)
{
    const std::optional<QAnyStringView> text = record.known_value(known_index);
    return text ? *text : fallback;
}

// The members the report and the page show, as indices for VehicleRecord::known_value.
struct ShownKeys {
    int mass = VehicleRecord::known_key_index(field_keys::mass);
    int maxVelocity = VehicleRecord::known_key_index(field_keys::maxVelocity);
    int engineAccel = VehicleRecord::known_key_index(field_keys::engineAccel);
    int driveType = VehicleRecord::known_key_index(field_keys::driveType);
    int engineType = VehicleRecord::known_key_index(field_keys::engineType);
};

const ShownKeys &shown_keys()
{
    static const ShownKeys keys;
    return keys;
}

// ---- TXT ----

// Width in characters (code points) of UTF-8 text: every byte that does not continue a
// character, so that a character outside the BMP counts once.
qsizetype char_count(QByteArrayView utf8)
{
    qsizetype count = 0;
    for (const char c : utf8)
        count += (uchar(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// The columns of a report line but the last: the width of each, and the cell's fill of
// spaces with the " | " after it, written with one fixed-size store ahead of the text.
constexpr int txt_padded_columns = 5;
constexpr qsizetype txt_widths[txt_padded_columns] = {15, 8, 8, 8, 5};
constexpr qsizetype txt_fill_size = 32;
using TxtFill = std::array<char, txt_fill_size>;

constexpr TxtFill txt_fill(qsizetype width)
{
    TxtFill fill{};
    for (char &c : fill)
        c = ' ';
    fill[std::size_t(width) + 1] = '|';
    return fill;
}

constexpr TxtFill txt_fills[txt_padded_columns] = {txt_fill(15), txt_fill(8), txt_fill(8),
                                                   txt_fill(8), txt_fill(5)};

// The bytes one report line may take: the line break, every unit as three bytes of UTF-8
// at most, the fill of each column and the room a fixed store may write past the end.
qsizetype txt_line_bound(qsizetype units)
{
    return 1 + 3 * units + txt_padded_columns * txt_fill_size + txt_fill_size;
}

// Copies text narrowed to bytes; false when a unit is not ASCII, which then needs UTF-8
// (the bytes written are to be overwritten).
bool put_ascii(char *__restrict to, QAnyStringView text)
{
    return handling_text::visit_text(text, [to](auto view) {
        char16_t seen = 0;
        for (qsizetype i = 0; i < view.size(); ++i) {
            const char16_t c = handling_text::unit_at(view, i);
            seen |= c;
            to[i] = char(c);
        }
        return seen < 0x80;
    });
}

// A cell left-aligned and filled with spaces to its width (a longer text stays whole),
// then " | ". The cells are short: the fill goes down with one fixed-size store and the
// text over it, where a copy and a fill of variable size each cost a call per cell.
char *put_txt_cell(char *to, QAnyStringView text, int column)
{
    const qsizetype width = txt_widths[column];
    std::memcpy(to, txt_fills[column].data(), txt_fill_size);
    qsizetype bytes = text.size();
    if (!put_ascii(to, text)) {
        // Characters of several bytes leave the fill's bar out of place.
        const QByteArray utf8 = text.toString().toUtf8();
        std::memcpy(to, utf8.constData(), std::size_t(utf8.size()));
        bytes = utf8.size();
        const qsizetype chars = char_count(utf8);
        if (chars < width) {
            std::memset(to + bytes, ' ', std::size_t(width - chars));
            bytes += width - chars;
        }
    } else if (bytes <= width) {
        return to + width + 3;
    }
    std::memcpy(to + bytes, " | ", 3);
    return to + bytes + 3;
}

char *put_txt_last(char *to, QAnyStringView text)
{
    if (put_ascii(to, text))
        return to + text.size();
    const QByteArray utf8 = text.toString().toUtf8();
    std::memcpy(to, utf8.constData(), std::size_t(utf8.size()));
    return to + utf8.size();
}

// From how many records the report's lines are made on several threads, and on how
// many: enough to keep several times the memory requests of one core in flight, few
// enough to leave the machine's other work its cores.
constexpr qsizetype txt_threads_from = 4096;
constexpr int txt_threads = int(parallel::threads);

// The lines of the report, made in the records' own order (reading the records in
// sorted order reached all over the heap) and written out in sorted order. Each line is
// ready to copy whole, with its line break first.
class TxtLines {
public:
    // For the records from first on, count of them, added in their order.
    TxtLines(qsizetype first, qsizetype count) : first_(first), count_(count)
    {
        starts_.reserve(std::size_t(count) + 1);
        starts_.push_back(0);
        bytes_.reserve(count * 64 + 4096);
    }
    // Makes the lines of its records from the document, each loaded a few records ahead.
    void add_all(const VehicleMap &cars, const ShownKeys &keys)
    {
        for (qsizetype i = first_; i < first_ + count_; ++i) {
            cars.prefetch(i + 4);
            add(cars.at(i), keys);
        }
    }
    void add(const VehicleRecord &record, const ShownKeys &keys)
    {
        const QAnyStringView cells[txt_padded_columns + 1] = {
            record.id,
            member_or(record, keys.mass, u"0"),
            member_or(record, keys.maxVelocity, u"0"),
            member_or(record, keys.engineAccel, u"0"),
            member_or(record, keys.driveType, u"?"),
            member_or(record, keys.engineType, u"?"),
        };
        qsizetype units = 0;
        for (const QAnyStringView cell : cells)
            units += cell.size();
        char *to = bytes_.claim(txt_line_bound(units));
        *to++ = '\n';
        for (int k = 0; k < txt_padded_columns; ++k)
            to = put_txt_cell(to, cells[k], k);
        to = put_txt_last(to, cells[txt_padded_columns]);
        bytes_.commit(to);
        starts_.push_back(quint32(bytes_.size()));
    }
    // After the last add: room past the last line, for the fixed-size copies.
    void finish()
    {
        char *slack = bytes_.claim(copy_size);
        std::memset(slack, 0, copy_size);
        bytes_.commit(slack + copy_size);
        buffer_ = bytes_.take();
    }
    // Asks the processor to start loading where a line lies, and (once that is loaded)
    // the line.
    void prefetch_start(qsizetype record) const
    {
        prefetch_address(starts_.data() + (record - first_));
    }
    void prefetch(qsizetype record) const
    {
        const char *line = buffer_.constData() + starts_[std::size_t(record - first_)];
        prefetch_address(line);
        prefetch_address(line + 63);
    }
    void put(ByteSink &out, qsizetype record) const
    {
        const std::size_t at = std::size_t(record - first_);
        const quint32 start = starts_[at];
        const qsizetype size = starts_[at + 1] - start;
        const char *from = buffer_.constData() + start;
        // Nearly every line is 61 or 62 bytes: one fixed-size copy, which the buffer
        // has room to read past the line's end.
        if (size <= copy_size) {
            char *to = out.claim(copy_size);
            std::memcpy(to, from, copy_size);
            out.commit(to + size);
        } else {
            out.put(from, size);
        }
    }

private:
    static constexpr qsizetype copy_size = 64;
    qsizetype first_;
    qsizetype count_;
    ByteSink bytes_;
    QByteArray buffer_;
    std::vector<quint32> starts_; // a report stays far below 4 GB
};

void put_txt_report(ByteSink &out, const HandlingDocument &document, const QDateTime &local_now)
{
    const QByteArray doubled(90, '=');
    out.put(doubled.constData(), doubled.size());
    out.put("\n VELMORIA HANDLING REPORT - ");
    out.put_text(local_now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    out.put('\n');
    out.put(doubled.constData(), doubled.size());
    out.put("\nVEHICLE         | MASS     | TOP SPD  | ACCEL    | DRIVE | ENGINE\n");
    const QByteArray single(90, '-');
    out.put(single.constData(), single.size());

    const VehicleMap &cars = document.cars;
    const ShownKeys &keys = shown_keys();
    const qsizetype count = cars.size();
    // The records' memory is most of the time of a large report, and one core waits for
    // it far longer than it takes to read: the lines of a large document are made on a few
    // threads, each over its own run of the records, while this one sorts.
    const int threads = count >= txt_threads_from ? txt_threads : 1;
    std::vector<TxtLines> parts;
    parts.reserve(std::size_t(threads));
    const qsizetype run = (count + threads - 1) / threads;
    for (int t = 0; t < threads; ++t) {
        const qsizetype first = std::min(count, t * run);
        parts.emplace_back(first, std::min(run, count - first));
    }
    QList<qsizetype> sorted;
    if (threads == 1) {
        sorted = cars.sorted_indices(
            [&](const VehicleRecord &record) { parts.front().add(record, keys); });
    } else {
        parallel::run_on_pool(
            parts.size(), [&](std::size_t t) { parts[t].add_all(cars, keys); },
            [&] { sorted = cars.sorted_indices({}); });
    }
    for (TxtLines &part : parts)
        part.finish();

    out.expect(count * 64);
    // The lines are read in sorted order, so each from its own place in the buffer: where
    // a line lies is loaded ahead of the line, which is loaded ahead of its copy.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i + 2 * ahead < sorted.size()) {
            const qsizetype later = sorted[i + 2 * ahead];
            parts[std::size_t(later / run)].prefetch_start(later);
        }
        if (i + ahead < sorted.size()) {
            const qsizetype later = sorted[i + ahead];
            parts[std::size_t(later / run)].prefetch(later);
        }
        const qsizetype index = sorted[i];
        parts[std::size_t(index / run)].put(out, index);
    }
}

template <typename Fill>
QByteArray made(Fill fill)
{
    ByteSink out;
    fill(out);
    return out.take();
}

// Streams what fill makes into the file that replaces the one at path: the bytes go to
// the new file as they are made, a bounded buffer at a time, and the new file takes the
// name only once complete. A megabyte at a time: a sixteenth of the write calls of
// 64 KB, and still a small, bounded buffer for an export of any size.
template <typename Fill>
Outcome write_streamed(const QString &path, Fill fill)
{
    file_write::Writer writer(path);
    if (Outcome opened = writer.open(); !opened)
        return opened;
    Outcome failure = Outcome::ok();
    ByteSink out;
    out.drain_to(
        [&](const char *data, qsizetype size) {
            failure = writer.write_text(data, size);
            return failure.succeeded();
        },
        1024 * 1024);
    fill(out);
    if (!out.flush())
        return failure;
    return writer.commit();
}

} // namespace

QString json_text(const HandlingDocument &document)
{
    QByteArray text;
    put_json(document, [&](const char *data, qsizetype size) {
        text.append(data, size);
        return true;
    });
    return QString::fromLatin1(text);
}

QString txt_report_text(const HandlingDocument &document, const QDateTime &local_now)
{
    return QString::fromUtf8(
        made([&](ByteSink &out) { put_txt_report(out, document, local_now); }));
}

namespace {

void put_html_page(ByteSink &out, const HandlingDocument &document)
{
    static const char *const rules[] = {
        "body { font-family: 'Segoe UI', sans-serif; background: #121212; color: #e0e0e0; padding: "
        "40px; }",
        "h1 { color: #64B5F6; border-bottom: 2px solid #333; padding-bottom: 10px; }",
        ".grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(250px, 1fr)); gap: "
        "20px; "
        "margin-top: 30px; }",
        ".card { background: #1e1e1e; border: 1px solid #333; border-radius: 12px; padding: 20px; "
        "transition: 0.3s; }",
        ".card:hover { border-color: #64B5F6; transform: translateY(-5px); box-shadow: 0 10px 20px "
        "rgba(0,0,0,0.5); }",
        ".vid { font-size: 1.4em; font-weight: bold; color: #fff; margin-bottom: 10px; display: "
        "block; }",
        ".stat { display: flex; justify-content: space-between; font-size: 0.9em; margin-bottom: "
        "5px; "
        "color: #aaa; }",
        ".val { color: #64B5F6; font-weight: bold; }",
    };
    static const char indent8[] = "        ";

    out.put("<html><head><meta charset=\"utf-8\"><style>\n");
    for (const char *rule : rules) {
        out.put(indent8);
        out.put(rule, qsizetype(std::strlen(rule)));
        out.put('\n');
    }
    out.put(indent8);
    out.put("</style></head><body><h1>Velmoria Handling Fleet</h1><div class='grid'>");

    const VehicleMap &cars = document.cars;
    constexpr int columns = 5;
    RecordCells cells(cars.size(), columns);
    const QAnyStringView absent;
    const ShownKeys &keys = shown_keys();
    const QList<qsizetype> sorted = cars.sorted_indices([&](const VehicleRecord &record) {
        cells.add(record.id, true);
        cells.add(member_or(record, keys.mass, absent), true);
        cells.add(member_or(record, keys.maxVelocity, absent), true);
        cells.add(member_or(record, keys.engineAccel, absent), true);
        cells.add(member_or(record, keys.driveType, absent), true);
    });
    cells.finish();

    // A card is its five cells between fixed pieces of text, written at one go.
#define HANDLING_INDENT12 "            "
#define HANDLING_INDENT16 "                "
#define HANDLING_STAT(label)                                                                       \
    HANDLING_INDENT16 "<div class=\"stat\"><span>" label "</span><span class=\"val\">"
    static constexpr std::string_view pieces[columns + 1] = {
        "\n" HANDLING_INDENT12 "<div class=\"card\">\n" HANDLING_INDENT16 "<span class=\"vid\">",
        "</span>\n" HANDLING_STAT("Mass:"),
        "kg</span></div>\n" HANDLING_STAT("Max Speed:"),
        "km/h</span></div>\n" HANDLING_STAT("Acceleration:"),
        "</span></div>\n" HANDLING_STAT("Traction:"),
        "</span></div>\n" HANDLING_INDENT12 "</div>\n" HANDLING_INDENT12,
    };
#undef HANDLING_STAT
#undef HANDLING_INDENT16
#undef HANDLING_INDENT12
    qsizetype fixed = 0;
    for (const std::string_view piece : pieces)
        fixed += qsizetype(piece.size());
    const auto put_piece = [](char *to, std::string_view piece) {
        std::memcpy(to, piece.data(), piece.size());
        return to + piece.size();
    };
    out.expect(cars.size() * 520);
    for (const qsizetype index : sorted) {
        char *to = out.claim(fixed + cells.row_size(index));
        for (int k = 0; k < columns; ++k) {
            to = put_piece(to, pieces[k]);
            const QByteArrayView cell = cells.cell(index, k);
            std::memcpy(to, cell.data(), std::size_t(cell.size()));
            to += cell.size();
        }
        out.commit(put_piece(to, pieces[columns]));
    }
    out.put("</div></body></html>");
}

} // namespace

QString html_page_text(const HandlingDocument &document)
{
    return QString::fromUtf8(made([&](ByteSink &out) { put_html_page(out, document); }));
}

Outcome export_json(const HandlingDocument &document, const QString &path)
{
    // ASCII is its own UTF-8. Each stretch goes to the file as it is made, as a whole.
    file_write::Writer writer(path);
    if (Outcome opened = writer.open(); !opened)
        return opened;
    Outcome failure = Outcome::ok();
    const bool written = put_json(document, [&](const char *data, qsizetype size) {
        failure = writer.write_text(data, size);
        return failure.succeeded();
    });
    if (!written)
        return failure;
    return writer.commit();
}

Outcome export_txt(const HandlingDocument &document, const QString &path)
{
    const QDateTime now = QDateTime::currentDateTime();
    return write_streamed(path, [&](ByteSink &out) { put_txt_report(out, document, now); });
}

Outcome export_html(const HandlingDocument &document, const QString &path)
{
    return write_streamed(path, [&](ByteSink &out) { put_html_page(out, document); });
}

} // namespace text_exports
