#pragma once

#include "handling_document.h"

#include <QList>
#include <QString>

#include <optional>

// Three-way merge of handling documents made from one stock file: by vehicle, and within a
// vehicle by value (the named members, and the unnamed tokens by their position).
namespace handling_merge {

enum class Side { Ours, Theirs };

// Something the two sides changed differently.
struct Conflict {
    enum class Kind {
        Value,         // one value: base, ours and theirs hold its three texts (or none)
        RemovedByOurs, // ours removed the vehicle, theirs changed it
        RemovedByTheirs,
        Shape, // each side's values are fine, but together they make no vehicle line
    };
    Kind kind = Kind::Value;
    QString id;
    QString what; // Value: a member name, or "token N" for an unnamed token
    std::optional<QString> base, ours, theirs;
};

struct Result {
    HandlingDocument document; // ours with the merged vehicles
    QList<Conflict> conflicts; // each settled as the preferred side has it
};

// A change on one side is taken, the same change on both sides once; a conflict takes the
// preferred side's value. A vehicle added on one side is added after ours's last vehicle
// line; a vehicle removed on one side and unchanged on the other is removed (its lines
// dropped). Every line that is not a vehicle line comes from ours.
//
// The documents are expected as the reader makes them: every member the text of its token.
Result merge(const HandlingDocument &base, const HandlingDocument &ours,
             const HandlingDocument &theirs, Side prefer = Side::Ours);

// One line: "BANSHEE mass: base 1400, ours 1500, theirs 1600".
QString describe(const Conflict &conflict);

} // namespace handling_merge
