#pragma once

#include "file_guard.h"
#include "handling_document.h"
#include "line_layout.h"
#include "outcome.h"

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
    // What each line was read as, one entry a line; only when the read was asked for it
    // (ReadDetail::Lines).
    QList<line_layout::LineInfo> lines;
    file_guard::Fingerprint fingerprint; // of the bytes read (HandlingParser::read of a path)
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

// The writer's text with what it says of each line, for the check that the text reads
// back before a save (save_sequence::check_reads_back).
struct WrittenText {
    struct Line {
        qsizetype end; // where the line's text ends in latin1 (its line break, or the end)
        qint32 record; // the record of cars the line was made from, or -1
        bool as_read;  // the record as read, written as its own tokens joined by tabs
    };
    QByteArray latin1;   // Latin-1, LF line breaks
    QList<bool> written; // per record of cars (in their order): whether it got a line
    QList<Line> lines;   // per line of the text
};

// Which line of a document each record is written on. Only a line that the reader takes
// as a vehicle line is rewritten, and of those only the one the reader would make the
// record under that identifier from: the last one before reading stops, as a later line
// of an identifier replaces what an earlier one read. Every other line keeps its text: a
// note that names a vehicle, the line where reading stopped and every line after it, an
// earlier line of an identifier. A record that no such line names gets no line.
struct RecordLines {
    QList<qint32> record; // per line of raw_lines: the index in cars of its record, or -1
    QList<bool> written;  // per record of cars (in their order): whether it has a line
};

class HandlingParser {
public:
    // Reads the handling file at path and prints nothing: the report says whether the
    // file was missing or unreadable and where record making stopped, and callers decide
    // what to tell the user.
    static ReadResult read(const QString &path, ReadDetail detail = ReadDetail::Records);

    // Reads handling-file bytes that come from elsewhere than a named file (standard
    // input), decoded as a file's bytes are. Prints nothing.
    static ReadResult read_bytes(const QByteArray &bytes, ReadDetail detail = ReadDetail::Records);

    // Reads an open device to its end into bytes, at most limit bytes: a longer input is a
    // failure that says so (nothing past the limit is read). Prints nothing.
    static Outcome read_all(QIODevice &device, QByteArray *bytes, qint64 limit = MAX_INPUT_BYTES);

    // What read gives of one vehicle, without making the rest of the document: the record
    // the reader keeps for the identifier id (upper-cased as the reader upper-cases; the
    // last line of it before record making stops), and the report (status, error, the line
    // where record making stopped; no fingerprint, no lines). The document holds that record
    // alone and no lines. The file is read in pieces, so a large file is never held whole.
    static ReadResult read_vehicle(const QString &path, const QString &id);

    // read, then one "Error: " line on standard output for an unreadable file or a line
    // that stopped record making. Never fails toward the caller: an unreadable file
    // yields an empty document. The report, when asked for, tells
    // a missing file and an unreadable one apart from a file that was read.
    static HandlingDocument parse_file(const QString &path, ReadReport *report = nullptr);

    // Writes the document over the file at path, in Latin-1, the lines of records (see
    // RecordLines) rebuilt from them and every other line kept. The whole text is made, encoded and
    // checked to read back as the same vehicles before the file is touched, and the file is
    // replaced so that a failed write leaves its previous content (see file_write::Writer). No
    // backup: the Save of a handling file is save_sequence::save_with_backup.
    static Outcome save_file(const QString &path, const HandlingDocument &document);

    // The bytes save_file writes (Latin-1, LF line breaks), once they are made and read
    // back as the same vehicles with the same values; otherwise a failure that names the
    // vehicle and the value.
    static Outcome file_bytes(const HandlingDocument &document, QByteArray *bytes);

    // The text file_bytes makes, with the writer's notes on it, not yet checked to read
    // back.
    static Outcome write_text(const HandlingDocument &document, WrittenText *text);

    // The file text that save_file writes (LF line breaks), or a failure.
    static Outcome build_text(const HandlingDocument &document, QString *text);

    // The lines the writer rewrites, and from which record (see RecordLines).
    static RecordLines record_lines(const HandlingDocument &document);
};
