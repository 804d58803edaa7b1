#include "line_layout.h"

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
    static const QList<QString> block = [] {
        QList<QString> list;
        for (const int member : line_layout::LINE_ORDER) {
            if (!line_layout::MEMBERS[std::size_t(member)].required)
                list.append(*line_layout::MEMBERS[std::size_t(member)].key);
        }
        return list;
    }();
    return block;
}

const QList<QString> &in_read_order()
{
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const line_layout::Member &member : line_layout::MEMBERS)
            list.append(*member.key);
        return list;
    }();
    return keys;
}

} // namespace field_keys

namespace line_layout {

int member_index(QStringView key)
{
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        if (*MEMBERS[std::size_t(i)].key == key)
            return i;
    }
    return -1;
}

qsizetype position_of(QStringView key, int anchor)
{
    const int member = member_index(key);
    return member < 0 ? -1 : position_of(member, anchor);
}

const QList<QString> &keys_in_line_order()
{
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const int member : LINE_ORDER)
            list.append(*MEMBERS[std::size_t(member)].key);
        return list;
    }();
    return keys;
}

int find_anchor(const QList<QStringView> &tokens)
{
    return find_anchor_in(tokens.size(), [&tokens](qsizetype i) { return tokens[i]; });
}

} // namespace line_layout
