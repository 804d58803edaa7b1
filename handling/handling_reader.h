#pragma once

// The reader of handling files: bytes to a HandlingDocument and a report of how the read
// went. Below the writer, the read-back check and the save sequence; includes none of them.

#include "file_guard.h"
#include "handling_document.h"
#include "line_layout.h"
#include "outcome.h"

#include <QList>
#include <QString>

class QIODevice;

// The most bytes a handling file or standard input is read to. A larger input (a file of
// a wrong kind, a device or a pipe without end) is refused instead of being read until
// memory runs out: 4 GiB, hundreds of times the largest handling file.
inline constexpr qint64 MAX_INPUT_BYTES = qint64(4) << 30;

// How a read went, for callers that must not mistake "could not read" for "empty".
struct ReadReport {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Read;
    QString error;            // description when Unreadable, or when record making stopped
    int stopped_at_line = -1; // 0-based line index of the vehicle line that ended record making
    // 0-based indices of the lines after that one that would have been vehicle lines (at
    // least 20 tokens and a drive-type pair) had reading not stopped: the vehicles the
    // file holds that no record was made of. Lines with too few tokens or without a pair
    // are not among them: they are never vehicles.
    QList<qsizetype> unread_lines;
    // What each line was read as, one entry a line; only when the read was asked for it
    // (ReadDetail::Lines).
    QList<line_layout::LineInfo> lines;
    file_guard::Fingerprint fingerprint; // of the bytes read (read of a path)
};

enum class ReadDetail {
    Records, // the document and the report
    Lines,   // also what each line was read as
};

// A document read from a file together with how the read went.
struct ReadResult {
    HandlingDocument document;
    ReadReport report;
};

namespace handling_reader {

// Reads the handling file at path and prints nothing: the report says whether the file
// was missing or unreadable, where record making stopped and which later lines were
// vehicle lines left unread, and callers decide what to tell the user.
ReadResult read(const QString &path, ReadDetail detail = ReadDetail::Records);

// Reads handling-file bytes that come from elsewhere than a named file (standard input),
// decoded as a file's bytes are. Prints nothing.
ReadResult read_bytes(const QByteArray &bytes, ReadDetail detail = ReadDetail::Records);

// Reads an open device to its end into bytes, at most limit bytes: a longer input is a
// failure that says so (nothing past the limit is read). Prints nothing.
Outcome read_all(QIODevice &device, QByteArray *bytes, qint64 limit = MAX_INPUT_BYTES);

// What read gives of one vehicle, without making the rest of the document: the record the
// reader keeps for the identifier id (upper-cased as the reader upper-cases; the last line
// of it before record making stops), and the report (status, error, the line where record
// making stopped and the unread lines after it; no fingerprint, no lines). The document
// holds that record alone and no lines. The file is read in pieces, so a large file is
// never held whole.
ReadResult read_vehicle(const QString &path, const QString &id);

// read, then one "Error: " line on standard output for an unreadable file or a line that
// stopped record making: the one function of handling/ that prints. Never fails toward the
// caller: an unreadable file yields an empty document. The report, when asked for, tells
// a missing file and an unreadable one apart from a file that was read.
HandlingDocument parse_file(const QString &path, ReadReport *report = nullptr);

} // namespace handling_reader
