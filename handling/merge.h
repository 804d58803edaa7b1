#pragma once

#include "handling_document.h"
#include "outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Three-way merge of handling documents made from one stock file: by vehicle, and within a
// vehicle by value (the named members, and the unnamed tokens by their position); the
// lines that are no vehicle lines are merged as lines.
namespace handling_merge {

enum class Side { Ours, Theirs };
enum class Input { Base, Ours, Theirs };

// Something the two sides changed differently, or a merge that would lose too much.
struct Conflict {
    enum class Kind {
        Value,         // one value: base, ours and theirs hold its three texts (or none)
        RemovedByOurs, // ours removed the vehicle, theirs changed it
        RemovedByTheirs,
        Shape, // each side's values are fine, but together they make no vehicle line
        Lines, // lines that are no vehicle lines, changed differently on both sides
        // The two below are not settled by the preferred side; Options::allow_removals
        // lets the merge go on without them.
        NoVehicles,   // an input (input) holds no vehicle record at all
        ManyRemovals, // a side (input) removes more than half of base's vehicles
    };
    Kind kind = Kind::Value;
    QString id;   // the vehicle; for Lines empty
    QString what; // Value: a member name, or "token N" for an unnamed token
    std::optional<QString> base, ours, theirs;
    // Lines: the first line of the stretch in ours (1-based, 0 when ours has none there).
    // ManyRemovals: how many of base's vehicles the side removes.
    qsizetype number = 0;
    Input input = Input::Base; // NoVehicles, ManyRemovals
};

// Whether the preferred side settles a conflict of this kind.
bool settled_by_preference(Conflict::Kind kind);

// A stretch of the merged text that is in conflict: lines first_line .. first_line +
// line_count - 1 of the document (line_count 0: the place before first_line), and what
// each side holds there, as whole lines of text.
struct Region {
    qsizetype first_line = 0;
    qsizetype line_count = 0;
    QStringList ours, theirs;
    // False for the vehicles kept against a side's removals (NoVehicles, ManyRemovals).
    bool settled_by_preference = true;
};

struct Options {
    Side prefer = Side::Ours;
    // Takes the removals of a side that removes more than half of base's vehicles, and
    // merges inputs without vehicle records, as any other change.
    bool allow_removals = false;
};

struct Result {
    HandlingDocument document; // ours with theirs's changes
    QList<Conflict> conflicts; // each settled as the preferred side has it (see Kind)
    QStringList added;         // vehicles ours lacks that came from theirs, in theirs's order
    QStringList removed;       // vehicles of ours taken out because theirs removed them
    QList<Region> regions;     // where the conflicts stand in the document, in line order
};

// A change on one side is taken, the same change on both sides once; a conflict takes the
// preferred side's value. A vehicle added on one side is added after the line it follows
// in theirs when the merged file has that line, otherwise after ours's last vehicle line;
// a vehicle removed on one side and unchanged on the other is removed (its lines dropped).
// The other lines are merged three-way as lines: a stretch changed on one side is taken,
// one changed differently on both is a Lines conflict.
//
// An input without vehicle records, or a side that removes more than half of base's
// vehicles, is a conflict that no preference settles (unless options allow it); such a
// side's removals are not taken: the vehicles stay.
//
// The documents are expected as the reader makes them: every member the text of its token.
Result merge(const HandlingDocument &base, const HandlingDocument &ours,
             const HandlingDocument &theirs, Options options);
Result merge(const HandlingDocument &base, const HandlingDocument &ours,
             const HandlingDocument &theirs, Side prefer = Side::Ours);

// One line: "BANSHEE mass: base 1400, ours 1500, theirs 1600".
QString describe(const Conflict &conflict);

// The document's bytes (Latin-1, LF line breaks, checked to read back as the document),
// each of the regions (of Result, in line order) written as git writes a conflict: "<<<<<<< "
// ours_label, ours's lines, "=======", theirs's lines, ">>>>>>> " theirs_label.
Outcome marked_bytes(const HandlingDocument &document, const QList<Region> &regions,
                     const QString &ours_label, const QString &theirs_label, QByteArray *bytes);

// The 0-based indices of the lines that open a conflict ("<<<<<<<" alone or before a
// blank), and of marker lines ("=======", ">>>>>>>", "|||||||") outside any block opened.
QList<qsizetype> conflict_marker_lines(const QList<QByteArray> &lines);

} // namespace handling_merge
