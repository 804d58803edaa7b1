#pragma once

// The check that a text the writer made reads back, through the reader, as the document
// it was made from. After the reader and the writer; the save sequence runs it.

#include "handling_document.h"
#include "handling_reader.h"
#include "handling_writer.h"
#include "outcome.h"

#include <QByteArray>
#include <QList>

namespace read_back {

// Whether the handling-file text made from document reads back as the same vehicles with
// the same values: every record that has a line in the text (handling_writer::record_lines)
// must be read from it under its identifier, with the values the writer put in its line,
// and no other vehicle may appear before the line where reading stops; lines from there
// on are not read, as they were not when the document was read. A record that a line
// names but that gets no line (its vehicle line lies after that stop) would be lost, and
// is refused too. latin1 is that text exactly as the writer made it (every character held
// by Latin-1), with LF line breaks. The failure names the vehicle and the value. written,
// when the writer gives it, says per record of cars (in their order) whether it got a
// line; otherwise that is worked out from the document's lines.
//
// Only the lines that need it are read again: the line of a record that is exactly its
// tokens, with its values written over them, joined by tabs, none empty or holding a
// blank, the drive-type pair still first at the record's anchor, reads back as that
// record by construction, edited or not, so its line is not read. The outcome is that of reading
// the whole text again, as check_reads_back_plainly does; a text whose lines are not the document's
// lines one for one is read whole.
Outcome check_reads_back(const HandlingDocument &document, const QByteArray &latin1,
                         const QList<bool> *written = nullptr);
// The same check for the text as the writer made it (handling_writer::write_text): a line
// that the writer says is a record's line as read is not looked at again.
Outcome check_reads_back(const HandlingDocument &document, const WrittenText &text);
// The same check by reading the whole text again and comparing every record.
Outcome check_reads_back_plainly(const HandlingDocument &document, const QByteArray &latin1,
                                 const QList<bool> *written = nullptr);

} // namespace read_back
