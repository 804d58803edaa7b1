#pragma once

// The writer of handling files: a HandlingDocument back to its text, each line a record
// is written on rebuilt from it and every other line kept. It checks nothing against the
// reader; the read-back check (read_back.h) and the save sequence (save_sequence.h) come
// after it and it includes neither.

#include "handling_document.h"
#include "outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The writer's text with what it says of each line, for the check that the text reads
// back before a save (read_back::check_reads_back).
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

namespace handling_writer {

// The text the writer makes (Latin-1, LF line breaks), with its notes on each line, not
// yet checked to read back (save_sequence::file_bytes does that).
Outcome write_text(const HandlingDocument &document, WrittenText *text);

// The same file text as UTF-16 (LF line breaks), or a failure.
Outcome build_text(const HandlingDocument &document, QString *text);

// The lines the writer rewrites, and from which record (see RecordLines).
RecordLines record_lines(const HandlingDocument &document);

} // namespace handling_writer
