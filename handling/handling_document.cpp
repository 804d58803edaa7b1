#include "handling_document.h"

#include <algorithm>
#include <vector>

namespace field_keys {

// QStringLiteral keeps the texts in static storage: every record that holds a key
// refers to the same bytes, so 100,000 records cost no key allocations.
const QString mass = QStringLiteral("mass");
const QString turnMass = QStringLiteral("turnMass");
const QString dragMult = QStringLiteral("dragMult");
const QString percentSubmerged = QStringLiteral("percentSubmerged");
const QString tractionMult = QStringLiteral("tractionMult");
const QString tractionLoss = QStringLiteral("tractionLoss");
const QString tractionBias = QStringLiteral("tractionBias");
const QString numGears = QStringLiteral("numGears");
const QString maxVelocity = QStringLiteral("maxVelocity");
const QString engineAccel = QStringLiteral("engineAccel");
const QString engineInertia = QStringLiteral("engineInertia");
const QString driveType = QStringLiteral("driveType");
const QString engineType = QStringLiteral("engineType");
const QString brakeDecel = QStringLiteral("brakeDecel");
const QString brakeBias = QStringLiteral("brakeBias");
const QString abs = QStringLiteral("abs");
const QString steeringLock = QStringLiteral("steeringLock");
const QString suspForce = QStringLiteral("suspForce");
const QString suspDamp = QStringLiteral("suspDamp");
const QString suspHighSpd = QStringLiteral("suspHighSpd");
const QString suspUpper = QStringLiteral("suspUpper");
const QString suspLower = QStringLiteral("suspLower");
const QString suspBias = QStringLiteral("suspBias");
const QString suspAntiDive = QStringLiteral("suspAntiDive");
const QString seatOffset = QStringLiteral("seatOffset");
const QString collisionMult = QStringLiteral("collisionMult");
const QString monetaryValue = QStringLiteral("monetaryValue");

const QList<QString> &optional_block()
{
    // Built on first use, so it never reads the constants above before they exist.
    static const QList<QString> block{suspForce, suspDamp, suspHighSpd, suspUpper, suspLower,
                                      suspBias, suspAntiDive, seatOffset, collisionMult,
                                      monetaryValue};
    return block;
}

} // namespace field_keys

const QString *VehicleRecord::value(QStringView key) const
{
    // Looked up for every member of every record by the writer and the exports: keys
    // that share the constants' text match on the pointer, and most others differ in
    // length or first letter, before any call to a full comparison.
    for (const auto &field : fields) {
        const QString &name = field.first;
        if (name.size() != key.size())
            continue;
        if (name.constData() == key.data() || key.isEmpty()
            || (name.front() == key.front() && name == key))
            return &field.second;
    }
    return nullptr;
}

QString VehicleRecord::value_or(QStringView key, const QString &fallback) const
{
    const QString *text = value(key);
    return text ? *text : fallback;
}

void VehicleRecord::set(const QString &key, const QString &text)
{
    for (auto &field : fields) {
        if (field.first == key) {
            field.second = text;
            return;
        }
    }
    fields.append({key, text});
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

namespace {

// A record with the first eight UTF-16 units of its identifier packed into two numbers.
struct SortEntry {
    quint64 head;
    quint64 tail;
    const VehicleRecord *record;
};

// The records sorted by the identifiers' UTF-16 code units, which is code point order for
// every identifier a handling file can hold (Latin-1 upper-cased stays in the BMP). The
// sort compares the packed units and reads the texts only on a tie: comparing the texts
// themselves reached into every record's memory at each step and made the sort the
// larger part of filling the list and of the exports.
std::vector<SortEntry> sorted_entries(const QList<VehicleRecord> &records)
{
    const auto pack = [](const char16_t *text, qsizetype size, qsizetype from) {
        quint64 packed = 0;
        for (qsizetype i = from; i < from + 4; ++i)
            packed = (packed << 16) | (i < size ? quint64(text[i]) : 0u);
        return packed;
    };
    std::vector<SortEntry> entries;
    entries.reserve(std::size_t(records.size()));
    for (const VehicleRecord &record : records) {
        const char16_t *text = QStringView(record.id).utf16();
        const qsizetype size = record.id.size();
        entries.push_back({pack(text, size, 0), pack(text, size, 4), &record});
    }
    // A shorter text packs as zeros, which no longer text can beat at that place, so
    // unequal packs order like the texts; equal packs fall back to the texts.
    std::sort(entries.begin(), entries.end(), [](const SortEntry &a, const SortEntry &b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.tail != b.tail)
            return a.tail < b.tail;
        return a.record->id < b.record->id;
    });
    return entries;
}

} // namespace

QList<const VehicleRecord *> VehicleMap::sorted_records() const
{
    QList<const VehicleRecord *> sorted;
    sorted.reserve(records_.size());
    for (const SortEntry &entry : sorted_entries(records_))
        sorted.append(entry.record);
    return sorted;
}

QStringList VehicleMap::sorted_ids() const
{
    QStringList ids;
    ids.reserve(records_.size());
    for (const SortEntry &entry : sorted_entries(records_))
        ids.append(entry.record->id);
    return ids;
}
