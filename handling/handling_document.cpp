#include "handling_document.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

inline void prefetch_address(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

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
    // token spans and members are several lines too.
    prefetch_block(spans_.constData(), spans_.size() * qsizetype(sizeof(Span)));
    prefetch_block(members_.constData(), members_.size() * qsizetype(sizeof(Member)));
    prefetch_block(text_.constData(), text_.size() * 2);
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

QStringList VehicleRecord::parts() const
{
    QStringList list;
    list.reserve(spans_.size());
    for (qsizetype i = 0; i < spans_.size(); ++i)
        list.append(part(i).toString());
    return list;
}

QStringView VehicleRecord::joined_tokens() const
{
    if (!as_read() || spans_.isEmpty())
        return QStringView();
    const QChar *text = text_.constData();
    for (qsizetype i = 1; i < spans_.size(); ++i) {
        const quint32 gap = spans_[i - 1].start + spans_[i - 1].size;
        if (spans_[i].start != gap + 1 || text[gap] != u'\t')
            return QStringView();
    }
    const Span last = spans_.back();
    return QStringView(text + spans_[0].start, qsizetype(last.start + last.size - spans_[0].start));
}

void VehicleRecord::set_parts(const QStringList &parts)
{
    as_read_ = false;
    detach_members_from_parts();
    QString text;
    qsizetype size = 0;
    for (const QString &token : parts)
        size += token.size();
    text.reserve(size);
    QList<Span> spans;
    spans.reserve(parts.size());
    for (const QString &token : parts) {
        spans.append({quint32(text.size()), quint32(token.size())});
        text += token;
    }
    text_ = std::move(text);
    spans_ = std::move(spans);
}

void VehicleRecord::set_parts(const QString &line, const QList<QStringView> &tokens)
{
    as_read_ = false;
    detach_members_from_parts();
    text_ = line;
    spans_.clear();
    spans_.reserve(tokens.size());
    for (QStringView token : tokens)
        spans_.append({quint32(token.data() - line.constData()), quint32(token.size())});
}

void VehicleRecord::detach_members_from_parts()
{
    for (Member &member : members_) {
        if (member.source >= 0) {
            texts_.append(part(member.source).toString());
            member.source = qint32(-texts_.size());
        }
    }
}

QStringView VehicleRecord::field_key(qsizetype index) const
{
    const qint32 key = members_[index].key;
    return key >= 0 ? QStringView(field_keys::in_read_order()[key])
                    : QStringView(extra_keys_[-1 - key]);
}

QList<std::pair<QString, QString>> VehicleRecord::fields() const
{
    QList<std::pair<QString, QString>> list;
    list.reserve(members_.size());
    for (qsizetype i = 0; i < members_.size(); ++i)
        list.append({field_key(i).toString(), field_text(i).toString()});
    return list;
}

qsizetype VehicleRecord::member_index_known(int known) const
{
    // A record from the reader holds the known keys at their own index, and set() keeps
    // every member in its place.
    if (known < members_.size() && members_[known].key == known)
        return known;
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (members_[i].key == known)
            return i;
    }
    return -1;
}

qsizetype VehicleRecord::member_index(QStringView key) const
{
    const int known = known_key_index(key);
    if (known >= 0)
        return member_index_known(known);
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (members_[i].key < 0 && extra_keys_[-1 - members_[i].key] == key)
            return i;
    }
    return -1;
}

std::optional<QStringView> VehicleRecord::value(QStringView key) const
{
    const qsizetype index = member_index(key);
    if (index < 0)
        return std::nullopt;
    return field_text(index);
}

std::optional<QStringView> VehicleRecord::known_value(int known_index) const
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
    const qint32 source = members_[index].source;
    // A set text is shared rather than copied.
    return source >= 0 ? part(source).toString() : texts_[-1 - source];
}

void VehicleRecord::set_source(const QString &key, qint32 source)
{
    const qsizetype index = member_index(key);
    if (index >= 0) {
        members_[index].source = source;
        return;
    }
    qint32 code = qint32(known_key_index(key));
    if (code < 0) {
        extra_keys_.append(key);
        code = qint32(-extra_keys_.size());
    }
    members_.append({code, source});
}

void VehicleRecord::set(const QString &key, const QString &text)
{
    as_read_ = false;
    const qsizetype index = member_index(key);
    if (index >= 0 && members_[index].source < 0) {
        // A member set again reuses its text's place.
        texts_[-1 - members_[index].source] = text;
        return;
    }
    texts_.append(text);
    set_source(key, qint32(-texts_.size()));
}

bool VehicleRecord::remove(QStringView key)
{
    as_read_ = false;
    const qsizetype index = member_index(key);
    if (index < 0)
        return false;
    // A set text or an extra key stays in its list, unused: removing is rare, and the
    // indices of the other members stay valid.
    members_.removeAt(index);
    return true;
}

void VehicleRecord::add_member_from_part(int known_index, qsizetype part_index)
{
    Q_ASSERT(known_index >= 0 && known_index < field_keys::in_read_order().size());
    Q_ASSERT(part_index >= 0 && part_index < spans_.size());
    Q_ASSERT(member_index_known(known_index) < 0);
    if (members_.isEmpty())
        members_.reserve(field_keys::in_read_order().size());
    members_.append({qint32(known_index), qint32(part_index)});
}

bool operator==(const VehicleRecord &a, const VehicleRecord &b)
{
    if (a.id != b.id || a.anchor != b.anchor || a.part_count() != b.part_count() ||
        a.field_count() != b.field_count())
        return false;
    for (qsizetype i = 0; i < a.part_count(); ++i) {
        if (a.part(i) != b.part(i))
            return false;
    }
    for (qsizetype i = 0; i < a.field_count(); ++i) {
        if (a.field_key(i) != b.field_key(i) || a.field_text(i) != b.field_text(i))
            return false;
    }
    return true;
}

const VehicleRecord *VehicleMap::find(const QString &id) const
{
    const auto it = index_.constFind(id);
    return it == index_.cend() ? nullptr : &records_[*it];
}

VehicleRecord *VehicleMap::find(const QString &id)
{
    const auto it = index_.constFind(id);
    return it == index_.cend() ? nullptr : &records_[*it];
}

void VehicleMap::insert(VehicleRecord record)
{
    const auto it = index_.constFind(record.id);
    if (it != index_.cend()) {
        records_[*it] = std::move(record);
        return;
    }
    index_.insert(record.id, records_.size());
    records_.append(std::move(record));
}

void VehicleMap::reserve(qsizetype records)
{
    records_.reserve(records);
    index_.reserve(records);
}

namespace {

// A record's key: the first twelve UTF-16 units of its identifier, four to a number.
using SortKey = std::array<quint64, 3>;

// The order of the keys (indices into keys): a radix sort on the first packed number, a
// byte at a time from the lowest (bytes every key shares, such as the high byte of every
// ASCII unit, are skipped), then each run of keys sharing that number sorted with before.
// Comparison sorting alone took most of the time of filling the list.
template <typename Before>
std::vector<quint32> sort_keys(const std::vector<SortKey> &keys, const Before &before)
{
    struct Slot {
        quint64 key;
        quint32 index;
    };
    const std::size_t n = keys.size();
    std::vector<Slot> order(n), spare(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = {keys[i][0], quint32(i)};
    // The counts of every byte position, taken in one pass.
    std::vector<std::array<std::size_t, 256>> counts(8);
    for (const Slot &slot : order) {
        for (int b = 0; b < 8; ++b)
            ++counts[std::size_t(b)][(slot.key >> (8 * b)) & 0xFF];
    }
    for (int b = 0; b < 8; ++b) {
        std::array<std::size_t, 256> &start = counts[std::size_t(b)];
        if (std::find(start.begin(), start.end(), n) != start.end())
            continue; // every key has the same byte here
        std::size_t at = 0;
        for (std::size_t &count : start)
            at += std::exchange(count, at);
        for (const Slot &slot : order)
            spare[start[(slot.key >> (8 * b)) & 0xFF]++] = slot;
        order.swap(spare);
    }
    std::vector<quint32> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = order[i].index;
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && order[last].key == order[first].key)
            ++last;
        if (last - first > 1)
            std::sort(sorted.begin() + std::ptrdiff_t(first), sorted.begin() + std::ptrdiff_t(last),
                      before);
        first = last;
    }
    return sorted;
}

// What a visit reads of each record, for the processor to load ahead.
enum class Reach { Identifier, Record };

// The indices of the records sorted by the identifiers' UTF-16 code units, which is code
// point order for every identifier a handling file can hold (Latin-1 upper-cased stays in
// the BMP). The sort compares the first twelve units packed into three numbers and reads
// the texts only on a tie: comparing the texts themselves reached into every record's
// memory at each step. Each record is given to visit first, in the records' own order.
std::vector<quint32> sorted_order(const QList<VehicleRecord> &records,
                                  const std::function<void(const VehicleRecord &)> &visit,
                                  Reach reach)
{
    const auto pack = [](const char16_t *text, qsizetype size, qsizetype from) {
        quint64 packed = 0;
        for (qsizetype i = from; i < from + 4; ++i)
            packed = (packed << 16) | (i < size ? quint64(text[i]) : 0u);
        return packed;
    };
    std::vector<SortKey> keys(std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (reach == Reach::Record) {
            if (i + 4 < records.size())
                records[i + 4].prefetch();
        } else if (i + 8 < records.size()) {
            prefetch_address(records[i + 8].id.constData());
        }
        const VehicleRecord &record = records[i];
        if (visit)
            visit(record);
        const char16_t *text = QStringView(record.id).utf16();
        const qsizetype size = record.id.size();
        keys[std::size_t(i)] = {pack(text, size, 0), pack(text, size, 4), pack(text, size, 8)};
    }
    // A shorter text packs as zeros, which no longer text can beat at that place, so
    // unequal packs order like the texts; equal packs fall back to the texts.
    const auto before = [&](quint32 a, quint32 b) {
        const SortKey &x = keys[a];
        const SortKey &y = keys[b];
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (x[k] != y[k])
                return x[k] < y[k];
        }
        // A sort compares a key with itself too; only a true tie reads the texts.
        return a != b && records[a].id < records[b].id;
    };
    return sort_keys(keys, before);
}

} // namespace

QList<qsizetype>
VehicleMap::sorted_indices(const std::function<void(const VehicleRecord &)> &visit) const
{
    QList<qsizetype> sorted;
    sorted.reserve(records_.size());
    for (const quint32 index : sorted_order(records_, visit, Reach::Record))
        sorted.append(index);
    return sorted;
}

QStringList VehicleMap::sorted_ids() const
{
    // Copied in the records' own order, then moved into sorted order: a copy touches the
    // text's shared data, and touching it in sorted order reached all over the heap.
    QStringList in_order;
    in_order.reserve(records_.size());
    const std::vector<quint32> order = sorted_order(
        records_, [&](const VehicleRecord &record) { in_order.append(record.id); },
        Reach::Identifier);
    QStringList ids;
    ids.reserve(records_.size());
    for (const quint32 index : order)
        ids.append(std::move(in_order[index]));
    return ids;
}
