#include "handling_generator.h"

#include "handling/vehicle_categories.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

namespace handling_generator {
namespace {

constexpr int kTokens = 36;

class Maker {
public:
    explicit Maker(std::uint32_t seed) : rng_(seed) {}

    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double real(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }
    bool chance(double p) { return real(0.0, 1.0) < p; }

    template <std::size_t N>
    const char *pick(const std::array<const char *, N> &from)
    {
        return from[std::size_t(integer(0, int(N) - 1))];
    }

    std::mt19937 &engine() { return rng_; }

private:
    std::mt19937 rng_;
};

// A number with a fixed count of decimals, "." as the point: the way the shipped table
// writes its values (1250.0, 0.85, 76).
QByteArray number(double value, int decimals)
{
    char buffer[64];
    const int size = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return QByteArray(buffer, size);
}

QByteArray hex(unsigned value)
{
    char buffer[16];
    const int size = std::snprintf(buffer, sizeof buffer, "%x", value);
    return QByteArray(buffer, size);
}

// Upper-case names from syllables, some with a number after them, all distinct.
QStringList make_ids(Maker &maker, int count)
{
    static const std::array<const char *, 30> syllables = {
        "KA",  "VO",  "REN", "TA",  "ZE",  "MIR", "DO",  "SAN", "LUX", "BRA",
        "COR", "VEL", "NIX", "TOR", "PHA", "QUI", "RAD", "SEN", "GAL", "HEX",
        "JUN", "MAR", "OS",  "PUL", "STR", "TEK", "UL",  "WAR", "YON", "ZIP"};

    QStringList ids;
    QSet<QString> seen;
    ids.reserve(count);
    seen.reserve(count);
    // The category table's names come first, so that every filter has members.
    for (const auto &[category, members] : VEHICLE_CATEGORIES()) {
        for (const QString &id : members) {
            if (ids.size() < count && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    while (ids.size() < count) {
        QString name;
        const int parts = maker.integer(2, 4);
        for (int i = 0; i < parts; ++i)
            name += QLatin1String(maker.pick(syllables));
        if (maker.chance(0.3))
            name += QString::number(maker.integer(1, 999));
        if (!seen.contains(name)) {
            seen.insert(name);
            ids.append(name);
        }
    }
    // Category names end up spread over the file instead of all in its first groups.
    std::shuffle(ids.begin(), ids.end(), maker.engine());
    return ids;
}

// The 36 tokens of one vehicle line: the drive-type pair sits at tokens 15 and 16, and
// nothing before it can be mistaken for one (token 11, the gear count, is never
// followed by P, D or E).
std::array<QByteArray, kTokens> vehicle_tokens(Maker &maker, const QString &id)
{
    static const std::array<const char *, 3> drives = {"F", "R", "4"};
    static const std::array<const char *, 3> engines = {"P", "D", "E"};
    const double mass = maker.real(400.0, 30000.0);
    return {
        id.toLatin1(),
        number(mass, 1),                             // mass
        number(mass * maker.real(1.5, 4.0), 1),      // turnMass
        number(maker.real(0.2, 5.0), 1),             // dragMult
        number(0.0, 1),                              // centre of mass x
        number(maker.real(-0.3, 0.3), 2),            // y
        number(maker.real(-0.4, 0.0), 2),            // z
        number(maker.integer(60, 130), 0),           // percentSubmerged
        number(maker.real(0.5, 1.3), 2),             // tractionMult
        number(maker.real(0.6, 0.95), 2),            // tractionLoss
        number(maker.real(0.4, 0.6), 2),             // tractionBias
        number(maker.integer(1, 6), 0),              // numGears
        number(maker.real(60.0, 350.0), 1),          // maxVelocity
        number(maker.real(4.0, 30.0), 1),            // engineAccel
        number(maker.real(4.0, 40.0), 1),            // engineInertia
        maker.pick(drives),                          // driveType
        maker.pick(engines),                         // engineType
        number(maker.real(3.0, 12.0), 1),            // brakeDecel
        number(maker.real(0.4, 0.8), 2),             // brakeBias
        number(maker.integer(0, 1), 0),              // abs
        number(maker.real(24.0, 45.0), 1),           // steeringLock
        number(maker.real(0.5, 2.5), 2),             // suspForce
        number(maker.real(0.05, 0.3), 2),            // suspDamp
        number(0.0, 1),                              // suspHighSpd
        number(maker.real(0.1, 0.5), 2),             // suspUpper
        number(maker.real(-0.3, -0.05), 2),          // suspLower
        number(maker.real(0.4, 0.6), 2),             // suspBias
        number(maker.real(0.0, 0.5), 1),             // suspAntiDive
        number(maker.real(-0.2, 0.4), 2),            // seatOffset
        number(maker.real(0.1, 1.0), 2),             // collisionMult
        number(maker.integer(5, 900) * 500.0, 0),    // monetaryValue
        hex(unsigned(maker.integer(0, 0x7fffffff))), // model flags
        hex(unsigned(maker.integer(0, 0xffffff))),   // handling flags
        number(maker.integer(0, 3), 0),              // front lights
        number(maker.integer(0, 3), 0),              // rear lights
        number(maker.integer(0, 30), 0),             // animation group
    };
}

const char kColumns[] =
    "name  mass  turn  drag  cx  cy  cz  sub  tMul  tLos  tBia  g  vMax  acc  ine  D  E  brk  bBia "
    " abs  lock  "
    "sFor  sDmp  sHi  sUp  sLow  sBia  aDiv  seat  coll  value  mflags  hflags  fl  rl  an";

void append_header(QByteArray &out, int vehicles)
{
    out += "; TARVELIN handling table, generated for measurements: ";
    out += QByteArray::number(vehicles);
    out += " vehicles\n";
    out += "; ================================================================\n";
    out += "; One vehicle a line, values separated by blanks; columns as in the shipped table:\n";
    out += ";   ";
    out += kColumns;
    out += "\n;\n";
    // A Latin-1 note, as a hand-kept file has them.
    out += "; \xDAltima revisi\xF3n: valores de f\xE1"
           "brica para un mod de prueba.\n";
}

void append_group_opening(QByteArray &out, Maker &maker, int group, bool tabs)
{
    static const std::array<char, 4> marks = {'%', '!', '$', '^'};
    static const std::array<const char *, 6> kinds = {"SPORTS PACK", "OFF-ROAD PACK", "CLASSICS",
                                                      "BIKES",       "BOATS",         "AIRCRAFT"};
    const char mark = marks[std::size_t(group) % marks.size()];
    out += '\n';
    out += QByteArray(3, mark);
    out += ' ';
    out += maker.pick(kinds);
    out += ' ';
    out += QByteArray::number(group + 1);
    out += ' ';
    out += QByteArray(60, mark);
    out += '\n';
    out += mark;
    out += " added by a mod: tuned values, kept in the order the mod lists them\n";
    out += mark;
    out += " check the suspension values after editing\n";
    if (tabs) {
        QByteArray columns(kColumns);
        columns.replace("  ", "\t");
        out += "; ";
        out += columns;
    } else {
        out += ';';
        out += kColumns;
    }
    out += '\n';
}

void append_vehicle(QByteArray &out, const std::array<QByteArray, kTokens> &tokens, bool tabs)
{
    if (tabs) {
        for (int i = 0; i < kTokens; ++i) {
            if (i)
                out += '\t';
            out += tokens[std::size_t(i)];
        }
    } else {
        // Columns aligned with spaces, the identifier left and the values right.
        out += tokens[0];
        out += QByteArray(std::max<qsizetype>(1, 12 - tokens[0].size()), ' ');
        for (int i = 1; i < kTokens; ++i) {
            const QByteArray &token = tokens[std::size_t(i)];
            out += QByteArray(std::max<qsizetype>(1, 8 - token.size()), ' ');
            out += token;
        }
    }
    out += '\n';
}

// What a hand-kept file has besides clean vehicle lines, so that check has something to
// report and the readers meet it: now and then a short line that is no vehicle line, a
// comment between vehicle lines, and a value in a form the editor shows differently or
// refuses. They come from a generator of their own, so that the vehicle lines and
// groups are those the same seed gives without them; the mass is never made odd, since
// the benchmark's batch edits multiply it.
class Oddities {
public:
    explicit Oddities(std::uint32_t seed) : maker_(seed ^ 0x5bd1e995u) {}

    void after_group_opening(QByteArray &out)
    {
        if (maker_.chance(0.05)) {
            out += "TRAILER";
            out += QByteArray::number(maker_.integer(1, 99));
            out += "  1200.0  3000.0  2.0  0.0  0.0  -0.2  70\n";
        }
    }

    void before_vehicle(QByteArray &out)
    {
        if (maker_.chance(0.01))
            out += "; kept from the previous release of the mod\n";
    }

    void odd_value(std::array<QByteArray, kTokens> &tokens)
    {
        if (!maker_.chance(0.005))
            return;
        switch (maker_.integer(0, 4)) {
        case 0: // a decimal comma in dragMult
            tokens[3].replace('.', ',');
            break;
        case 1: // percentSubmerged, a whole number, with a fraction
            tokens[7] += ".5";
            break;
        case 2: // tractionMult with more decimals than the editor keeps
            tokens[8] += "37";
            break;
        case 3: // suspAntiDive, no number at all
            tokens[27] = "none";
            break;
        default: // monetaryValue beyond the editor's range
            tokens[30] = "12000000";
            break;
        }
    }

private:
    Maker maker_;
};

} // namespace

Generated generate(int vehicles, std::uint32_t seed, int distinct)
{
    Maker maker(seed);
    Oddities odd(seed);
    Generated result;
    vehicles = std::max(0, vehicles);
    if (distinct > 0 && distinct < vehicles) {
        const QStringList names = make_ids(maker, distinct);
        result.ids.reserve(vehicles);
        for (int i = 0; i < vehicles; ++i)
            result.ids.append(names[i % distinct]);
    } else {
        result.ids = make_ids(maker, vehicles);
    }
    result.bytes.reserve(qsizetype(vehicles) * 300 + 1024);

    append_header(result.bytes, vehicles);
    int written = 0;
    int group = 0;
    while (written < result.ids.size()) {
        const bool tabs = maker.chance(0.25);
        append_group_opening(result.bytes, maker, group, tabs);
        odd.after_group_opening(result.bytes);
        const int size = std::min<int>(maker.integer(8, 40), int(result.ids.size()) - written);
        for (int i = 0; i < size; ++i) {
            std::array<QByteArray, kTokens> tokens = vehicle_tokens(maker, result.ids[written + i]);
            odd.before_vehicle(result.bytes);
            odd.odd_value(tokens);
            append_vehicle(result.bytes, tokens, tabs);
        }
        written += size;
        ++group;
    }
    result.bytes += "\n; end of the table: new vehicles go above this line, inside their section\n";
    return result;
}

} // namespace handling_generator
