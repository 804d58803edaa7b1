#include "handling_document.h"

#include "handling_text.h"
#include "parallel.h"
#include "prefetch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Every cache line of the first bytes of a block (of at most limit bytes).
void prefetch_block(const void *start, qsizetype bytes, qsizetype limit = 640)
{
    const char *at = static_cast<const char *>(start);
    const qsizetype end = std::min(bytes, limit);
    for (qsizetype offset = 0; offset < end; offset += 64)
        prefetch_address(at + offset);
}

} // namespace

void VehicleRecord::prefetch() const
{
    // A vehicle line is several cache lines, and its members are spread over it; its
    // token spans are several lines too.
    prefetch_block(spans_.constData(), spans_.size() * qsizetype(sizeof(quint32)));
    if (edits_)
        prefetch_block(edits_->members.constData(),
                       edits_->members.size() * qsizetype(sizeof(Member)));
    prefetch_block(text_.constData(), text_.size());
    prefetch_address(id.constData());
}

int VehicleRecord::known_key_index(QStringView key)
{
    // Callers nearly always pass the constants themselves, which match on the pointer.
    const QList<QString> &known = field_keys::in_read_order();
    for (qsizetype i = 0; i < known.size(); ++i) {
        if (known[i].constData() == key.data() && known[i].size() == key.size())
            return int(i);
    }
    // Otherwise the length and the first letter rule out nearly every key before a
    // comparison of the texts.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < known.size(); ++i) {
        const QString &candidate = known[i];
        if (candidate.size() == key.size() && candidate.front() == key.front() && candidate == key)
            return int(i);
    }
    return -1;
}

VehicleRecord VehicleRecord::read_from_tokens(const QByteArray &line, QStringView decoded,
                                              const QList<QStringView> &tokens, int anchor,
                                              qsizetype line_index)
{
    VehicleRecord record;
    record.set_spans(line, decoded, tokens);
    record.anchor = anchor;
    record.read_line_ = line_index <= std::numeric_limits<qint32>::max() ? qint32(line_index) : -1;
    // The required members, then the optional block up to the first position past the
    // line's end.
    const qsizetype n = tokens.size();
    int members = 0;
    while (members < line_layout::MEMBER_COUNT &&
           (line_layout::MEMBERS[std::size_t(members)].required ||
            line_layout::position_of(members, anchor) < n))
        ++members;
    Q_ASSERT(n > 0 && anchor + line_layout::LAST_REQUIRED_OFFSET < n);
    record.layout_members_ = quint8(members);
    record.read_anchor_ = quint8(anchor);
    bool joined = true;
    for (qsizetype i = 1; i < n && joined; ++i) {
        const QStringView before = tokens[i - 1];
        joined = before.data() + before.size() + 1 == tokens[i].data() &&
                 before.data()[before.size()] == u'\t';
    }
    record.joined_ = joined;
    record.read_ = true;
    record.as_read_ = true;
    return record;
}

QLatin1StringView VehicleRecord::joined_tokens() const
{
    if (!as_read() || !joined_ || spans_.isEmpty())
        return QLatin1StringView();
    const QLatin1StringView first = part(0);
    const QLatin1StringView last = part(part_count() - 1);
    return QLatin1StringView(first.data(), last.data() + last.size());
}

QStringList VehicleRecord::parts() const
{
    QStringList list;
    const qsizetype n = part_count();
    list.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        list.append(part(i).toString());
    return list;
}

void VehicleRecord::set_spans(const QByteArray &text, QStringView decoded,
                              const QList<QStringView> &tokens)
{
    const qsizetype n = tokens.size();
    const QChar *base = decoded.data();
    wide_ = text.size() > 0xFFFF;
    QList<quint32> spans(wide_ ? 2 * n : n);
    quint32 *to = spans.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto start = quint32(tokens[i].data() - base);
        const auto size = quint32(tokens[i].size());
        if (wide_) {
            to[2 * i] = start;
            to[2 * i + 1] = size;
        } else {
            to[i] = start | size << 16;
        }
    }
    text_ = text;
    spans_ = std::move(spans);
}

void VehicleRecord::set_parts(const QStringList &parts)
{
    detach_members_from_parts();
    QString decoded;
    qsizetype size = 0;
    for (const QString &token : parts)
        size += token.size();
    decoded.reserve(size);
    for (const QString &token : parts)
        decoded += token;
    QList<QStringView> tokens;
    tokens.reserve(parts.size());
    qsizetype at = 0;
    for (const QString &token : parts) {
        tokens.append(QStringView(decoded.constData() + at, token.size()));
        at += token.size();
    }
    Q_ASSERT(std::all_of(decoded.cbegin(), decoded.cend(),
                         [](QChar c) { return c.unicode() <= 0xFF; }));
    set_spans(decoded.toLatin1(), decoded, tokens);
    as_read_ = read_ = joined_ = false;
}

VehicleRecord::Edits &VehicleRecord::edits()
{
    as_read_ = false;
    if (!edits_) {
        edits_ = new Edits;
        QList<Member> &members = edits_->members;
        members.reserve(field_keys::in_read_order().size());
        for (int i = 0; i < layout_members_; ++i)
            members.append({qint32(i), qint32(line_layout::position_of(i, read_anchor_))});
        layout_members_ = 0;
    }
    return *edits_;
}

void VehicleRecord::detach_members_from_parts()
{
    if (field_count() == 0)
        return;
    Edits &own = edits();
    for (Member &member : own.members) {
        if (member.source >= 0) {
            own.texts.append(part(member.source).toString());
            member.source = qint32(-own.texts.size());
        }
    }
}

QStringView VehicleRecord::field_key(qsizetype index) const
{
    if (!edits_)
        return field_keys::in_read_order()[index];
    const qint32 key = edits_->members[index].key;
    return key >= 0 ? QStringView(field_keys::in_read_order()[key])
                    : QStringView(edits_->extra_keys[-1 - key]);
}

QList<std::pair<QString, QString>> VehicleRecord::fields() const
{
    QList<std::pair<QString, QString>> list;
    const qsizetype n = field_count();
    list.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        list.append({field_key(i).toString(), field_text(i).toString()});
    return list;
}

qsizetype VehicleRecord::member_index_known(int known) const
{
    if (!edits_)
        return known >= 0 && known < layout_members_ ? known : -1;
    // A record from the reader holds the known keys at their own index, and set() keeps
    // every member in its place.
    const QList<Member> &members = edits_->members;
    if (known < members.size() && members[known].key == known)
        return known;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members[i].key == known)
            return i;
    }
    return -1;
}

qsizetype VehicleRecord::member_index(QStringView key) const
{
    const int known = known_key_index(key);
    if (known >= 0)
        return member_index_known(known);
    if (!edits_)
        return -1;
    const QList<Member> &members = edits_->members;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members[i].key < 0 && edits_->extra_keys[-1 - members[i].key] == key)
            return i;
    }
    return -1;
}

std::optional<QAnyStringView> VehicleRecord::value(QStringView key) const
{
    const qsizetype index = member_index(key);
    if (index < 0)
        return std::nullopt;
    return field_text(index);
}

std::optional<QAnyStringView> VehicleRecord::known_value(int known_index) const
{
    const qsizetype index = member_index_known(known_index);
    if (index < 0)
        return std::nullopt;
    return field_text(index);
}

QString VehicleRecord::value_or(QStringView key, const QString &fallback) const
{
    const qsizetype index = member_index(key);
    if (index < 0)
        return fallback;
    if (!edits_)
        return field_text(index).toString();
    const qint32 source = edits_->members[index].source;
    // A set text is shared rather than copied.
    return source >= 0 ? part(source).toString() : edits_->texts[-1 - source];
}

void VehicleRecord::set_source(const QString &key, qint32 source)
{
    Edits &own = edits();
    const qsizetype index = member_index(key);
    if (index >= 0) {
        own.members[index].source = source;
        return;
    }
    qint32 code = qint32(known_key_index(key));
    if (code < 0) {
        own.extra_keys.append(key);
        code = qint32(-own.extra_keys.size());
    }
    own.members.append({code, source});
}

void VehicleRecord::set(const QString &key, const QString &text)
{
    Edits &own = edits();
    const qsizetype index = member_index(key);
    if (index >= 0 && own.members[index].source < 0) {
        // A member set again reuses its text's place.
        own.texts[-1 - own.members[index].source] = text;
        return;
    }
    own.texts.append(text);
    set_source(key, qint32(-own.texts.size()));
}

bool VehicleRecord::remove(QStringView key)
{
    const qsizetype index = member_index(key);
    if (index < 0)
        return false;
    // A set text or an extra key stays in its list, unused: removing is rare, and the
    // indices of the other members stay valid.
    edits().members.removeAt(index);
    return true;
}

void VehicleRecord::add_member_from_part(int known_index, qsizetype part_index)
{
    Q_ASSERT(known_index >= 0 && known_index < field_keys::in_read_order().size());
    Q_ASSERT(part_index >= 0 && part_index < part_count());
    Q_ASSERT(member_index_known(known_index) < 0);
    edits().members.append({qint32(known_index), qint32(part_index)});
}

bool operator==(const VehicleRecord &a, const VehicleRecord &b)
{
    if (a.id != b.id || a.anchor != b.anchor || a.part_count() != b.part_count() ||
        a.field_count() != b.field_count())
        return false;
    // Records as the reader made them hold the members the layout gives for their anchor
    // and tokens, so the same text from the first token's start to the last token's end
    // is the same record: one comparison instead of one a token and a member, for every
    // vehicle of two large files. Other texts may still hold the same tokens apart by
    // other blanks.
    if (a.as_read() && b.as_read() && a.part_count() > 0) {
        const QLatin1StringView a_last = a.part(a.part_count() - 1);
        const QLatin1StringView b_last = b.part(b.part_count() - 1);
        if (QLatin1StringView(a.part(0).data(), a_last.data() + a_last.size()) ==
            QLatin1StringView(b.part(0).data(), b_last.data() + b_last.size()))
            return true;
    }
    for (qsizetype i = 0; i < a.part_count(); ++i) {
        if (a.part(i) != b.part(i))
            return false;
    }
    // Members that read their tokens through the same layout are equal with the tokens.
    if (!a.edits_ && !b.edits_ && a.read_anchor_ == b.read_anchor_ &&
        a.layout_members_ == b.layout_members_)
        return true;
    for (qsizetype i = 0; i < a.field_count(); ++i) {
        if (a.field_key(i) != b.field_key(i) ||
            !handling_text::same_text(a.field_text(i), b.field_text(i)))
            return false;
    }
    return true;
}

namespace {

quint32 hash_of(const QString &id)
{
    const size_t hash = qHash(QStringView(id), QHashSeed::globalSeed());
    return quint32(hash ^ (quint64(hash) >> 32));
}

} // namespace

qsizetype VehicleMap::slot_of(const QString &id, quint32 hash) const
{
    const quint64 *table = index_.constData();
    const qsizetype mask = index_.size() - 1;
    for (qsizetype at = qsizetype(hash) & mask;; at = (at + 1) & mask) {
        const quint64 slot = table[at];
        if (slot == 0 ||
            (quint32(slot >> 32) == hash && this->at(qsizetype(quint32(slot)) - 1).id == id))
            return at;
    }
}

void VehicleMap::grow_index(qsizetype records)
{
    if (2 * records <= index_.size())
        return;
    qsizetype size = 16;
    while (size < 2 * records)
        size *= 2;
    QList<quint64> table(size, 0);
    const qsizetype mask = size - 1;
    for (const quint64 slot : std::as_const(index_)) {
        if (slot == 0)
            continue;
        qsizetype at = qsizetype(quint32(slot >> 32)) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = slot;
    }
    index_ = std::move(table);
}

const VehicleRecord *VehicleMap::find(const QString &id) const
{
    if (index_.isEmpty())
        return nullptr;
    const quint64 slot = index_[slot_of(id, hash_of(id))];
    return slot == 0 ? nullptr : &at(qsizetype(quint32(slot)) - 1);
}

qsizetype VehicleMap::index_of(const QString &id) const
{
    if (index_.isEmpty())
        return -1;
    const quint64 slot = index_[slot_of(id, hash_of(id))];
    return slot == 0 ? -1 : qsizetype(quint32(slot)) - 1;
}

VehicleRecord *VehicleMap::find(const QString &id)
{
    if (index_.isEmpty())
        return nullptr;
    const quint64 slot = index_.constData()[slot_of(id, hash_of(id))];
    return slot == 0 ? nullptr : &mutable_at(qsizetype(quint32(slot)) - 1);
}

void VehicleMap::insert(VehicleRecord record)
{
    const quint32 hash = hash_of(record.id);
    grow_index(size_ + 1);
    const qsizetype at = slot_of(record.id, hash);
    const quint64 slot = index_.constData()[at];
    if (slot != 0) {
        mutable_at(qsizetype(quint32(slot)) - 1) = std::move(record);
        return;
    }
    index_[at] = quint64(hash) << 32 | quint64(size_ + 1);
    if ((size_ & (BLOCK - 1)) == 0) {
        auto *block = new Block;
        block->records.reserve(BLOCK);
        blocks_.append(BlockPointer(block));
    }
    blocks_.last()->records.append(std::move(record));
    ++size_;
}

void VehicleMap::reserve(qsizetype records)
{
    // The blocks themselves are made as records arrive, each with room for BLOCK.
    blocks_.reserve((records + BLOCK - 1) >> BLOCK_BITS);
    grow_index(records);
}

void VehicleMap::squeeze()
{
    // A reader reserves a record for each comment line too, a fifth of a typical file's
    // lines; the list of blocks is small, the last block holds at most BLOCK - 1 spare.
    blocks_.squeeze();
    if (!blocks_.isEmpty() && blocks_.constLast()->records.size() < BLOCK)
        blocks_.last()->records.squeeze();
}

bool operator==(const VehicleMap &a, const VehicleMap &b)
{
    if (a.size_ != b.size_)
        return false;
    for (qsizetype i = 0; i < a.blocks_.size(); ++i) {
        const VehicleMap::Block *x = a.blocks_.at(i).constData();
        const VehicleMap::Block *y = b.blocks_.at(i).constData();
        if (x != y && x->records != y->records)
            return false;
    }
    return true;
}

namespace {

// The head of an identifier packed into two numbers that order like the texts: when
// every unit of every head is below U+0100 (upper-cased identifiers nearly always are
// ASCII), a unit is a byte and the head sixteen units; otherwise a unit is two bytes and
// the head eight. A shorter text packs as zeros, which no longer text can beat at that
// place, so unequal heads order like the texts; equal heads fall back to the texts.
struct SortKey {
    quint64 high;
    quint64 low;
};

// An entry of the sort: one of the numbers of a record's key, and the record. The first
// number decides nearly every place; entries that share it take the second.
struct SortEntry {
    quint64 word;
    quint32 index;
};

inline unsigned word_byte(quint64 word, int byte)
{
    return unsigned(word >> (56 - 8 * byte)) & 0xFFu;
}

// Sorts entries by their word from byte on (the bytes before it shared by all of them),
// then by the key's second number (on the first) and the texts: a radix pass a byte at a
// time from the most significant, each bucket sorted alone, a small bucket by insertion.
// The identifiers of a file share long heads (a make's models, generated names), which
// sent a comparison sort on a shorter key to the texts or to long runs of ties. A pass
// visits only the byte values its entries hold (identifiers use a few dozen) and skips at
// once every byte its entries share; counts holds zeros on entry and is left so (a table
// of 256 for each byte of the two numbers, so that no pass counts into the table of a
// pass it is nested in).
template <typename TextBefore>
void sort_entries(SortEntry *entries, SortEntry *spare, std::size_t n, int byte, bool second,
                  const std::vector<SortKey> &keys, const TextBefore &text_before, quint32 *counts)
{
    const auto before = [&](const SortEntry &a, const SortEntry &b) {
        if (a.word != b.word)
            return a.word < b.word;
        if (!second) {
            const quint64 x = keys[a.index].low;
            const quint64 y = keys[b.index].low;
            if (x != y)
                return x < y;
        }
        return text_before(a.index, b.index);
    };
    constexpr std::size_t small = 24;
    for (;;) {
        if (n <= small) {
            for (std::size_t i = 1; i < n; ++i) {
                const SortEntry entry = entries[i];
                std::size_t j = i;
                for (; j > 0 && before(entry, entries[j - 1]); --j)
                    entries[j] = entries[j - 1];
                entries[j] = entry;
            }
            return;
        }
        if (byte == 8) {
            if (second) {
                std::sort(entries, entries + n, before);
                return;
            }
            // Every entry here shares the first number: on to the second.
            for (std::size_t i = 0; i < n; ++i)
                entries[i].word = keys[entries[i].index].low;
            second = true;
            byte = 0;
        }
        // The counts of this byte; the bits in which any word differs from the first.
        quint32 *count = counts + 256 * (second ? 8 + byte : byte);
        unsigned lowest = 255;
        unsigned highest = 0;
        quint64 differs = 0;
        const quint64 first = entries[0].word;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned value = word_byte(entries[i].word, byte);
            ++count[value];
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            differs |= entries[i].word ^ first;
        }
        if (lowest == highest) {
            count[lowest] = 0;
            byte = differs != 0 ? std::countl_zero(differs) / 8 : 8;
            continue;
        }
        std::array<quint32, 256> next;
        quint32 at = 0;
        for (unsigned value = lowest; value <= highest; ++value) {
            next[value] = at;
            at += count[value];
        }
        for (std::size_t i = 0; i < n; ++i)
            spare[next[word_byte(entries[i].word, byte)]++] = entries[i];
        std::copy(spare, spare + n, entries);
        quint32 start = 0;
        for (unsigned value = lowest; value <= highest; ++value) {
            const quint32 size = std::exchange(count[value], 0);
            if (size > 1)
                sort_entries(entries + start, spare + start, size, byte + 1, second, keys,
                             text_before, counts);
            start += size;
        }
        return;
    }
}

// The key of an identifier as sixteen units of a byte each; any unit past U+00FF marks
// wide.
inline SortKey narrow_key(const QString &id, char16_t &wide)
{
    const char16_t *text = QStringView(id).utf16();
    const qsizetype size = std::min<qsizetype>(id.size(), 16);
    quint64 half[2] = {0, 0};
    char16_t seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        seen |= text[i];
        half[i >> 3] |= quint64(text[i] & 0xFF) << (56 - 8 * (i & 7));
    }
    wide |= seen & 0xFF00;
    return {half[0], half[1]};
}

// The key of an identifier as eight units of two bytes each.
inline SortKey wide_key(const QString &id)
{
    const char16_t *text = QStringView(id).utf16();
    const qsizetype size = std::min<qsizetype>(id.size(), 8);
    quint64 half[2] = {0, 0};
    for (qsizetype i = 0; i < size; ++i)
        half[i >> 2] |= quint64(text[i]) << (48 - 16 * (i & 3));
    return {half[0], half[1]};
}

// What a visit reads of each record, for the processor to load ahead.
enum class Reach { Identifier, Record };

// From how many records the sort works on several threads, and on how many: the
// identifiers are read on them when nothing else of the records is, and the buckets of
// the first radix pass are sorted on them.
constexpr std::size_t parallel_keys_from = 16384;
constexpr std::size_t key_threads = parallel::threads;

// The indices of the records sorted by the identifiers' UTF-16 code units, which is code
// point order for every identifier a handling file can hold (Latin-1 upper-cased stays in
// the BMP). The sort works on keys made of each identifier's head (SortKey) and reads the
// texts only on a tie: comparing the texts themselves reached into every record's memory
// at each step. Each record is given to visit first, in the records' own order.
std::vector<quint32> sorted_order(const VehicleMap &records,
                                  const std::function<void(const VehicleRecord &)> &visit,
                                  Reach reach)
{
    const std::size_t n = std::size_t(records.size());
    std::vector<SortKey> keys(n);
    char16_t wide = 0;
    if (!visit && n >= parallel_keys_from) {
        // Nothing else is read of the records: the identifiers are read on a few threads
        // at once, as one core waits for each far longer than it takes to read it.
        std::array<char16_t, key_threads> wides{};
        const std::size_t run = (n + key_threads - 1) / key_threads;
        parallel::run_on_pool(key_threads, [&](std::size_t t) {
            const std::size_t end = std::min(n, (t + 1) * run);
            char16_t seen = 0;
            for (std::size_t i = t * run; i < end; ++i) {
                if (i + 8 < end)
                    prefetch_address(records.at(qsizetype(i + 8)).id.constData());
                keys[i] = narrow_key(records.at(qsizetype(i)).id, seen);
            }
            wides[t] = seen;
        });
        for (const char16_t seen : wides)
            wide |= seen;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            if (reach == Reach::Record && visit) {
                if (i + 4 < n)
                    records.at(qsizetype(i + 4)).prefetch();
            } else if (i + 8 < n) {
                prefetch_address(records.at(qsizetype(i + 8)).id.constData());
            }
            const VehicleRecord &record = records.at(qsizetype(i));
            if (visit)
                visit(record);
            keys[i] = narrow_key(record.id, wide);
        }
    }
    if (wide != 0) {
        // Rare: some identifier holds a unit past U+00FF; two bytes a unit for all.
        for (std::size_t i = 0; i < n; ++i)
            keys[i] = wide_key(records.at(qsizetype(i)).id);
    }
    std::vector<SortEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = {keys[i].high, quint32(i)};
    // Identifiers are distinct, so a tie of the texts never comes up.
    const auto text_before = [&](quint32 a, quint32 b) {
        return records.at(qsizetype(a)).id < records.at(qsizetype(b)).id;
    };
    std::vector<SortEntry> spare(n);
    std::vector<quint32> counts(256 * 16 * key_threads);
    if (n < parallel_keys_from) {
        sort_entries(entries.data(), spare.data(), n, 0, false, keys, text_before, counts.data());
    } else {
        // One radix pass on the first byte, then the buckets in a few runs of about equal
        // size, each sorted on a thread of its own.
        std::array<std::size_t, 257> starts{};
        for (const SortEntry &entry : entries)
            ++starts[word_byte(entry.word, 0) + 1];
        for (std::size_t value = 0; value < 256; ++value)
            starts[value + 1] += starts[value];
        std::array<std::size_t, 256> next;
        std::copy(starts.begin(), starts.end() - 1, next.begin());
        for (const SortEntry &entry : entries)
            spare[next[word_byte(entry.word, 0)]++] = entry;
        entries.swap(spare);
        std::array<std::size_t, key_threads + 1> bounds{};
        std::size_t value = 0;
        for (std::size_t t = 0; t < key_threads; ++t) {
            // Whole buckets up to this run's share of the entries.
            const std::size_t share = n * (t + 1) / key_threads;
            while (value < 256 && starts[value + 1] <= share)
                ++value;
            bounds[t + 1] = t + 1 == key_threads ? 256 : value;
        }
        parallel::run_on_pool(key_threads, [&](std::size_t t) {
            quint32 *own = counts.data() + 256 * 16 * t;
            for (std::size_t v = bounds[t]; v < bounds[t + 1]; ++v) {
                const std::size_t size = starts[v + 1] - starts[v];
                if (size > 1)
                    sort_entries(entries.data() + starts[v], spare.data() + starts[v], size, 1,
                                 false, keys, text_before, own);
            }
        });
    }
    std::vector<quint32> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = entries[i].index;
    return sorted;
}

} // namespace

QList<qsizetype>
VehicleMap::sorted_indices(const std::function<void(const VehicleRecord &)> &visit) const
{
    QList<qsizetype> sorted;
    sorted.reserve(size_);
    for (const quint32 index : sorted_order(*this, visit, Reach::Record))
        sorted.append(index);
    return sorted;
}

QStringList VehicleMap::sorted_ids() const
{
    // Copied in the records' own order, then moved into sorted order: a copy touches the
    // text's shared data, and touching it in sorted order reached all over the heap.
    QStringList in_order;
    in_order.reserve(size_);
    const std::vector<quint32> order = sorted_order(
        *this, [&](const VehicleRecord &record) { in_order.append(record.id); }, Reach::Identifier);
    QStringList ids;
    ids.reserve(size_);
    for (const quint32 index : order)
        ids.append(std::move(in_order[index]));
    return ids;
}
