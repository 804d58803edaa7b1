#include "handling_document.h"

#include <algorithm>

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
    for (const auto &field : fields) {
        if (field.first == key)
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

QStringList VehicleMap::sorted_ids() const
{
    QStringList ids;
    ids.reserve(records_.size());
    for (const auto &record : records_)
        ids.append(record.id);
    // QString's operator< compares UTF-16 code units, which is code point order for
    // every identifier a handling file can hold (Latin-1 upper-cased stays in the BMP).
    std::sort(ids.begin(), ids.end());
    return ids;
}
