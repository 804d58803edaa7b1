#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;

// One writer at a time for a handling file, and the means to tell whether another program
// changed a file since it was read: a program that rewrites the file holds its lock from
// the read to the write, and writes nothing when the file is no longer what it read.
namespace file_guard {

// What a file held when it was last read or written: enough to tell whether another
// program changed it since.
struct Fingerprint {
    bool exists = false;
    qint64 size = 0;
    qint64 modified_ns = 0; // modification time, nanoseconds since the epoch
    QByteArray hash;        // of the file's bytes (hash_of)
    bool operator==(const Fingerprint &) const = default;
};

// What the file at path holds now (exists false when there is none); reads it whole.
// A fifo, device or folder is not read: it exists, and the rest stays empty.
Fingerprint fingerprint_of(const QString &path);
// The fingerprint of bytes just read from or written to path: the file's size and time
// now with the hash of these bytes.
Fingerprint fingerprint_of_bytes(const QString &path, const QByteArray &bytes);
// The same with the hash of the bytes made already (hash_of), for a caller that makes it
// on another thread while it does other work with them.
Fingerprint fingerprint_with_hash(const QString &path, const QByteArray &hash);
// The hash of a fingerprint: BLAKE2b-256 of the bytes; for bytes longer than 4 MiB, of
// their size and the BLAKE2b-256 of each 4 MiB piece, the pieces hashed on several threads.
QByteArray hash_of(const QByteArray &bytes);

// hash_of made as the bytes come: given in order, every piece but the last a whole
// multiple of PIECE bytes, it ends with the hash of them all.
class StreamHash {
public:
    static constexpr qsizetype PIECE = qsizetype(4) << 20;
    void add(const char *data, qsizetype size);
    QByteArray result() const;

private:
    QByteArray hashes_; // of each PIECE bytes in order, the last piece perhaps shorter
    quint64 total_ = 0;
};

// The name of the lock file of path: beside the file (the one a symbolic link names), its
// name with ".lock" appended.
QString lock_path(const QString &path);

// The one-writer-at-a-time lock of a handling file (a QLockFile beside it, stale locks
// handled). Held while alive.
class WriteLock {
public:
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // Whether a lock file is held. A fifo or device has none (it is written into, never
    // replaced), nor has a file in a folder where no lock file can be made (no new file
    // allowed, a full disk): nobody can make a lock there, and the check that the file is
    // still what was read stands alone.
    bool holds_file() const { return lock_ != nullptr; }

private:
    friend std::unique_ptr<WriteLock> lock_for_writing(const QString &, QString *, int);
    explicit WriteLock(std::unique_ptr<QLockFile> lock);
    std::unique_ptr<QLockFile> lock_;
};

// Waits up to wait_ms for the lock; on failure returns null and sets *error to a sentence
// that says another program is writing the file.
std::unique_ptr<WriteLock> lock_for_writing(const QString &path, QString *error,
                                            int wait_ms = 10000);

} // namespace file_guard
