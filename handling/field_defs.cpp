#include "field_defs.h"

const QList<FieldGroup> &FIELD_DEFS()
{
    using K = FieldKind;
    static const QList<FieldGroup> defs = {
        {QStringLiteral("cat_engine"),
         {{QStringLiteral("mass"), K::Decimal},
          {QStringLiteral("turnMass"), K::Decimal},
          {QStringLiteral("dragMult"), K::Decimal},
          {QStringLiteral("percentSubmerged"), K::Integer},
          {QStringLiteral("numGears"), K::Integer},
          {QStringLiteral("maxVelocity"), K::Decimal},
          {QStringLiteral("engineAccel"), K::Decimal},
          {QStringLiteral("engineInertia"), K::Decimal},
          {QStringLiteral("driveType"), K::Text},
          {QStringLiteral("engineType"), K::Text}}},
        {QStringLiteral("cat_brakes"),
         {{QStringLiteral("brakeDecel"), K::Decimal},
          {QStringLiteral("brakeBias"), K::Decimal},
          {QStringLiteral("abs"), K::Integer},
          {QStringLiteral("steeringLock"), K::Decimal}}},
        {QStringLiteral("cat_traction"),
         {{QStringLiteral("tractionMult"), K::Decimal},
          {QStringLiteral("tractionLoss"), K::Decimal},
          {QStringLiteral("tractionBias"), K::Decimal}}},
        {QStringLiteral("cat_susp"),
         {{QStringLiteral("suspForce"), K::Decimal},
          {QStringLiteral("suspDamp"), K::Decimal},
          {QStringLiteral("suspUpper"), K::Decimal},
          {QStringLiteral("suspLower"), K::Decimal},
          {QStringLiteral("suspBias"), K::Decimal},
          {QStringLiteral("suspAntiDive"), K::Decimal}}},
        {QStringLiteral("cat_misc"),
         {{QStringLiteral("seatOffset"), K::Decimal},
          {QStringLiteral("collisionMult"), K::Decimal},
          {QStringLiteral("monetaryValue"), K::Integer}}},
    };
    return defs;
}

const QList<FieldDef> &editor_field_list()
{
    static const QList<FieldDef> list = [] {
        QList<FieldDef> all;
        for (const FieldGroup &group : FIELD_DEFS())
            all += group.second;
        return all;
    }();
    return list;
}
