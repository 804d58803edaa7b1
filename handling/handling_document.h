#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The 27 field members of a vehicle record, in the positions of a vehicle line.
// Field key constants are shared so records hold implicitly shared key strings.
namespace field_keys {
extern const QString mass, turnMass, dragMult, percentSubmerged, tractionMult, tractionLoss,
    tractionBias, numGears, maxVelocity, engineAccel, engineInertia, driveType, engineType,
    brakeDecel, brakeBias, abs, steeringLock, suspForce, suspDamp, suspHighSpd, suspUpper,
    suspLower, suspBias, suspAntiDive, seatOffset, collisionMult, monetaryValue;

// The ten optional members, in line order (suspForce at anchor + 6 ... monetaryValue at anchor + 15).
const QList<QString> &optional_block();
} // namespace field_keys

// One vehicle line: its identifier, all tokens as read, the index of the drive-type token,
// and the field members as texts in the order they were first set.
struct VehicleRecord {
    QString id;          // token 0 upper-cased (full case mapping)
    QStringList parts;   // "_parts": every token of the line, exactly as read
    int anchor = 0;      // "_anchor": index of the drive-type token, 10 to 24
    QList<std::pair<QString, QString>> fields;  // (field key, text), in first-set order

    // The text under a key, or nullptr when the record lacks it.
    const QString *value(QStringView key) const;
    bool has(QStringView key) const { return value(key) != nullptr; }
    QString value_or(QStringView key, const QString &fallback) const;
    // Sets a key: a key set again keeps its place, a new key goes to the end.
    void set(const QString &key, const QString &text);

    friend bool operator==(const VehicleRecord &, const VehicleRecord &) = default;
};

// Map from identifier to record, iterating in the order of first appearance; storing a
// record under an identifier already present replaces it in its place.
class VehicleMap {
public:
    using const_iterator = QList<VehicleRecord>::const_iterator;

    const VehicleRecord *find(const QString &id) const;
    VehicleRecord *find(const QString &id);
    bool contains(const QString &id) const { return index_.contains(id); }
    // Replaces the record under record.id in its place, or appends it.
    void insert(VehicleRecord record);
    qsizetype size() const { return records_.size(); }
    bool isEmpty() const { return records_.isEmpty(); }
    const_iterator begin() const { return records_.cbegin(); }
    const_iterator end() const { return records_.cend(); }
    // Identifiers ascending by code point (the order of the list, the reports and the pages).
    QStringList sorted_ids() const;
    // The records in the same order, for callers that go on to read each record.
    QList<const VehicleRecord *> sorted_records() const;

    friend bool operator==(const VehicleMap &a, const VehicleMap &b) { return a.records_ == b.records_; }

private:
    QList<VehicleRecord> records_;
    QHash<QString, qsizetype> index_;
};

// A handling file as read: the records and every line. A plain value: copying it is a
// full, independent copy.
struct HandlingDocument {
    VehicleMap cars;
    QStringList raw_lines;  // each line with its "\n", the last one without when the file lacks it

    friend bool operator==(const HandlingDocument &, const HandlingDocument &) = default;
};
