#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>

// Makes handling files of any size in the layout of the shipped table: a header of
// comment lines, then groups of vehicles, each group opened by a blank line, a section
// line, two notes and a column header. Every vehicle line has 36 tokens with its
// drive-type pair at tokens 15 and 16; identifiers are unique upper-case names, the
// first ones being those of the category table so that every filter finds vehicles.
// With distinct > 0, only that many identifiers are made and the vehicle lines go through
// them over and over, so each one stands on many lines (a file of repeated identifiers).
// A few lines are what a hand-kept file holds besides: short lines that are no vehicle
// lines, comments between vehicles, and values in a form the editor shows differently or
// refuses (a decimal comma, a fraction in a whole-number field, more decimals, no number,
// a price beyond range); the mass is always a plain number.
// The same count, seed and distinct always give the same bytes.
namespace handling_generator {

struct Generated {
    QByteArray bytes; // Latin-1, LF line breaks, a final line break
    QStringList ids;  // identifiers in file order
};

Generated generate(int vehicles, std::uint32_t seed = 20240601u, int distinct = 0);

} // namespace handling_generator
