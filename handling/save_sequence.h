#pragma once

#include "file_guard.h"
#include "handling_document.h"
#include "handling_parser.h"
#include "outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace save_sequence {

// Whether the handling-file text made from document reads back as the same vehicles with
// the same values: every record that has a line in the text must be read from it under
// its identifier, with the values the writer put in its line, and no other vehicle may
// appear. latin1 is that text exactly as the writer made it (every character held by
// Latin-1), with LF line breaks. The failure names the vehicle and the
// value. written, when the writer gives it, says per record of cars (in their order)
// whether it got a line; otherwise that is worked out from the document's lines.
//
// Only the lines that need it are read again: the line of a record whose values are
// still its own tokens, unchanged and read at the same anchor, reads back as that record
// by construction, so its line is not read. The outcome is that of reading the whole
// text again, as check_reads_back_plainly does; a text whose lines are not the document's
// lines one for one is read whole.
Outcome check_reads_back(const HandlingDocument &document, const QByteArray &latin1,
                         const QList<bool> *written = nullptr);
// The same check for the text as the writer made it (HandlingParser::write_text): a line
// that the writer says is a record's line as read is not looked at again.
Outcome check_reads_back(const HandlingDocument &document, const WrittenText &text);
// The same check by reading the whole text again and comparing every record.
Outcome check_reads_back_plainly(const HandlingDocument &document, const QByteArray &latin1,
                                 const QList<bool> *written = nullptr);

// What a Save did, or where it stopped.
struct SaveResult {
    enum class Stage {
        Done,
        Check,
        Backup,
        Write,
        Changed, // the file is no longer what the caller read: nothing written, no backup
        Locked,  // another writer holds the file's lock: nothing written
    };
    Stage stage = Stage::Done;
    QString error;                   // the failure's own description
    QString backup;                  // the backup that was taken and is complete, or empty
    file_guard::Fingerprint written; // what the file holds after a Done save

    explicit operator bool() const { return stage == Stage::Done; }
    // The whole failure for a message: what failed and what holds the file now.
    QString description() const;
};

// The Save of a handling file: the text is made and checked to read back (nothing is
// touched when it does not), then an existing regular file is copied to its backup (the
// previous backup stays whole if that fails), then the text is written. A regular file
// with one link is replaced safely, the new file taking its mode, owner, group, extended
// attributes and ACL; one with several links is written in place, so that every link
// sees the new text; in a folder that takes no new file, or where a new file cannot keep
// what the old one had, the file is written in place too. These happen only after the
// backup is complete, and a failure then says
// that the backup holds the file as it was. A fifo or device is written into (and has
// no backup).
//
// The whole Save holds the file's write lock (unless the caller holds it already), and
// with an expected fingerprint it writes nothing, and takes no backup, when the file is
// no longer what the caller read.
struct SaveGuard {
    std::optional<file_guard::Fingerprint> expected; // write nothing unless the file still is this
    bool take_lock = true; // false: the caller holds the file's WriteLock already
};
SaveResult save_with_backup(const QString &path, const HandlingDocument &document,
                            const SaveGuard &guard = {});

} // namespace save_sequence
