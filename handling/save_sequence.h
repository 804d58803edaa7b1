#pragma once

#include "file_guard.h"
#include "handling_document.h"
#include "handling_writer.h"
#include "outcome.h"
#include "read_back.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace save_sequence {

// The check before a save that the text reads back (read_back.h), under the names the
// save's callers use.
using read_back::check_reads_back;
using read_back::check_reads_back_plainly;

// The bytes save_file writes (Latin-1, LF line breaks), once the writer has made them and
// they read back as the same vehicles with the same values; otherwise a failure that
// names the vehicle and the value.
Outcome file_bytes(const HandlingDocument &document, QByteArray *bytes);

// Writes the document over the file at path, in Latin-1, the lines of records (see
// RecordLines) rebuilt from them and every other line kept. The whole text is made,
// encoded and checked to read back as the same vehicles before the file is touched, and
// the file is replaced so that a failed write leaves its previous content (see
// file_write::Writer). No backup and no lock: the Save of a handling file is
// save_with_backup.
Outcome save_file(const QString &path, const HandlingDocument &document);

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

// The same lock, check, backup and write for bytes made already (Latin-1, LF line
// breaks), as a merge makes them with its conflict markers; without backup the file is
// only ever replaced (never written in place), so a failure leaves it as it was.
SaveResult save_bytes(const QString &path, QByteArray lf_bytes, bool backup,
                      const SaveGuard &guard = {});

} // namespace save_sequence
