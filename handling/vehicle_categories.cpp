/*
 * Holds a fixed table that groups vehicle names under category keys, and answers two questions
 * from it: which names a key covers, and which keys a filter can offer. Both lookups read the one
 * table, so a category added there reaches them without further edits. Each list is built on first
 * use and handed out by const reference, which stays valid until the statics are destroyed at
 * program exit.
 */
#include "vehicle_categories.h"

const QList<std::pair<QString, QStringList>> &VEHICLE_CATEGORIES()
{
    // Order matters here, as filter_keys lists the categories in this order. A name may stand in
    // several categories: QUAD and BF400 are under both offroad and bikes, so a vehicle does not
    // map back to a single key.
    static const QList<std::pair<QString, QStringList>> table = {
        {QStringLiteral("sports"),
         {QStringLiteral("INFERNUS"), QStringLiteral("BANSHEE"), QStringLiteral("CHEETAH"),
          QStringLiteral("BULLET"), QStringLiteral("TURISMO"), QStringLiteral("ZR350"),
          QStringLiteral("COMET"), QStringLiteral("SUPERGT"), QStringLiteral("SULTAN"),
          QStringLiteral("ELEGY"), QStringLiteral("JESTER"), QStringLiteral("FLASH"),
          QStringLiteral("URANUS"), QStringLiteral("HOTRING"), QStringLiteral("BLISTAC"),
          QStringLiteral("CLUB"), QStringLiteral("ALPHA"), QStringLiteral("PHOENIX")}},
        {QStringLiteral("offroad"),
         {QStringLiteral("PATRIOT"), QStringLiteral("MONSTER"), QStringLiteral("BFINJECT"),
          QStringLiteral("DUNE"), QStringLiteral("RANCHER"), QStringLiteral("QUAD"),
          QStringLiteral("HUNTLEY"), QStringLiteral("SANDKING"), QStringLiteral("MESA"),
          QStringLiteral("YOSEMITE"), QStringLiteral("SADLER"), QStringLiteral("BF400")}},
        {QStringLiteral("lowrider"),
         {QStringLiteral("SAVANNA"), QStringLiteral("BLADE"), QStringLiteral("SLAMVAN"),
          QStringLiteral("VOODOO"), QStringLiteral("REMINGTN"), QStringLiteral("BROADWAY"),
          QStringLiteral("TORNADO"), QStringLiteral("TAMPA"), QStringLiteral("MANANA"),
          QStringLiteral("CLOVER"), QStringLiteral("VIRGO"), QStringLiteral("GREENWOO")}},
        {QStringLiteral("bikes"),
         {QStringLiteral("PCJ600"), QStringLiteral("NRG500"), QStringLiteral("FCR900"),
          QStringLiteral("FAGGIO"), QStringLiteral("FREEWAY"), QStringLiteral("BMX"),
          QStringLiteral("HPV1000"), QStringLiteral("WAYFARER"), QStringLiteral("SANCHEZ"),
          QStringLiteral("QUAD"), QStringLiteral("BF400"), QStringLiteral("CHOPPERB"),
          QStringLiteral("MTB"), QStringLiteral("BIKE"), QStringLiteral("MOPED"),
          QStringLiteral("DIRTBIKE")}},
        {QStringLiteral("boats"),
         {QStringLiteral("SQUALO"), QStringLiteral("SPEEDER"), QStringLiteral("REEFER"),
          QStringLiteral("TROPIC"), QStringLiteral("MARQUIS"), QStringLiteral("LAUNCH"),
          QStringLiteral("COASTGRD"), QStringLiteral("DINGHY"), QStringLiteral("PREDATOR")}},
        {QStringLiteral("air"),
         {QStringLiteral("HYDRA"), QStringLiteral("SHAMAL"), QStringLiteral("SEASPAR"),
          QStringLiteral("LEVIAHN"), QStringLiteral("HUNTER"), QStringLiteral("DODO"),
          QStringLiteral("CARGOBOB"), QStringLiteral("MAVERICK"), QStringLiteral("POLMAV"),
          QStringLiteral("RUSTLER"), QStringLiteral("BEAGLE"), QStringLiteral("CROPDUST"),
          QStringLiteral("STUNT"), QStringLiteral("NEVADA"), QStringLiteral("SKIMMER"),
          QStringLiteral("SPARROW"), QStringLiteral("VORTEX"), QStringLiteral("ANDROM"),
          QStringLiteral("AT400")}},
    };
    return table;
}

// Finds the key by a linear, case-sensitive comparison, so "Boats" does not match "boats". An
// unknown key gives an empty list, and so does "all", which filter_keys offers but the table
// lacks: a caller must treat "all" itself.
const QStringList &category_members(const QString &key)
{
    // The binding refers to the table's own entries, not to copies, so returning members by
    // reference does not dangle.
    for (const auto &[category, members] : VEHICLE_CATEGORIES()) {
        if (category == key)
            return members;
    }
    // Static because the function returns a reference, which a plain local would leave dangling.
    static const QStringList none;
    return none;
}

const QStringList &filter_keys()
{
    // The lambda runs once, on the first call; the table is const, so the result cannot go stale.
    // It gives "all", then "sports" through "air", seven keys.
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("all")};
        for (const auto &entry : VEHICLE_CATEGORIES())
            list.append(entry.first);
        return list;
    }();
    return keys;
}
