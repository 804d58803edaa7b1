#include "file_guard.h"

#include "file_platform.h"
#include "parallel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace file_guard {

namespace {

// A lock older than this whose owner cannot be asked (another host shares the folder) is
// taken as left behind. A lock whose owner on this host has ended is stale at once.
constexpr int STALE_AFTER_MS = 5 * 60 * 1000;

qint64 modified_ns(const file_platform::Times &times)
{
    if (!times.known)
        return 0;
#ifdef Q_OS_UNIX
    return times.seconds[1] * 1000000000 + times.nanoseconds[1];
#else
    return times.modified.toMSecsSinceEpoch() * 1000000;
#endif
}

// Size and time of what path names now; exists false when it names nothing. Only a
// regular file is one whose bytes are hashed.
Fingerprint facts_of(const QString &path, bool *regular)
{
    Fingerprint print;
    const file_platform::Facts facts = file_platform::facts(path);
    *regular = facts.kind == file_platform::Kind::Regular;
    if (facts.kind == file_platform::Kind::Missing)
        return print;
    print.exists = true;
    if (!*regular)
        return print;
    print.size = QFileInfo(path).size();
    print.modified_ns = modified_ns(file_platform::times_of(path));
    return print;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The bytes of a large file are hashed in pieces of this size, on several threads: one
// BLAKE2b pass over a file of a million vehicles took longer than writing it.
constexpr qsizetype PIECE = StreamHash::PIECE;

QByteArray blake2b(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

// The hashes of the whole pieces and the last one of bytes, one after the other, made on
// several threads.
void add_piece_hashes(const char *data, qsizetype size, QByteArray &hashes)
{
    constexpr qsizetype HASH = 32;
    const qsizetype pieces = (size + PIECE - 1) / PIECE;
    const qsizetype at_start = hashes.size();
    hashes.resize(at_start + pieces * HASH);
    char *const out = hashes.data() + at_start;
    parallel::run_on_pool(parallel::threads, [&](std::size_t part) {
        for (qsizetype k = qsizetype(part); k < pieces; k += qsizetype(parallel::threads)) {
            const qsizetype at = k * PIECE;
            const QByteArray hash = blake2b(QByteArrayView(data + at, std::min(PIECE, size - at)));
            std::memcpy(out + k * HASH, hash.constData(), std::size_t(HASH));
        }
    });
}

// Beyond one piece: the BLAKE2b-256 of the size and of the pieces' own hashes in order,
// which two different texts share only if BLAKE2b gives two texts one hash.
QByteArray root_hash(quint64 size, const QByteArray &hashes)
{
    QCryptographicHash root(QCryptographicHash::Blake2b_256);
    const quint64 length = qToLittleEndian(size);
    root.addData(QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length));
    root.addData(hashes);
    return root.result();
}

} // namespace

Fingerprint fingerprint_of(const QString &path)
{
    bool regular = false;
    Fingerprint print = facts_of(path, &regular);
    if (!regular)
        return print;
    QFile file(path);
    // A file that cannot be read has no hash: it is told from the one that was read.
    if (!file.open(QIODevice::ReadOnly))
        return print;
    // Read a few pieces at a time, each batch hashed on several threads: the same hash as
    // hash_of of the whole, without holding a large file whole. The file is read, not
    // mapped: another program that shortens it meanwhile would end this one with a bus
    // error on a mapping.
    QByteArray batch(PIECE * qsizetype(parallel::threads), Qt::Uninitialized);
    StreamHash hash;
    for (;;) {
        qint64 got = 0;
        while (got < batch.size()) {
            const qint64 n = file.read(batch.data() + got, batch.size() - got);
            if (n < 0)
                return print;
            if (n == 0)
                break;
            got += n;
        }
        hash.add(batch.constData(), got);
        if (got < batch.size())
            break;
    }
    print.hash = hash.result();
    // Taken again after the read, so a write during it shows as a change.
    const Fingerprint after = facts_of(path, &regular);
    if (after.size != print.size || after.modified_ns != print.modified_ns)
        print.hash.clear();
    return print;
}

void StreamHash::add(const char *data, qsizetype size)
{
    Q_ASSERT(total_ % quint64(PIECE) == 0);
    if (size == 0)
        return;
    // One piece is hashed here: handing it to the pool cost more than the hash of a small
    // file.
    if (size <= PIECE)
        hashes_ += blake2b(QByteArrayView(data, size));
    else
        add_piece_hashes(data, size, hashes_);
    total_ += quint64(size);
}

QByteArray StreamHash::result() const
{
    // Up to one piece, its own hash is the hash of the bytes.
    if (total_ == 0)
        return blake2b(QByteArrayView());
    if (total_ <= quint64(PIECE))
        return hashes_;
    return root_hash(total_, hashes_);
}

Fingerprint fingerprint_of_bytes(const QString &path, const QByteArray &bytes)
{
    return fingerprint_with_hash(path, hash_of(bytes));
}

Fingerprint fingerprint_with_hash(const QString &path, const QByteArray &hash)
{
    bool regular = false;
    Fingerprint print = facts_of(path, &regular);
    if (regular)
        print.hash = hash;
    return print;
}

QByteArray hash_of(const QByteArray &bytes)
{
    StreamHash hash;
    hash.add(bytes.constData(), bytes.size());
    return hash.result();
}

QString lock_path(const QString &path)
{
    // Beside the file itself, so that writers that name it through different symbolic
    // links still meet at one lock.
    const QString real = QFileInfo(path).canonicalFilePath();
    return (real.isEmpty() ? path : real) + QStringLiteral(".lock");
}

WriteLock::WriteLock(std::unique_ptr<QLockFile> lock) : lock_(std::move(lock)) {}

WriteLock::~WriteLock() = default; // QLockFile removes its file when destroyed

std::unique_ptr<WriteLock> lock_for_writing(const QString &path, QString *error, int wait_ms)
{
    // Nothing is opened before the lock is held: a handle here would stop the writer
    // that holds it from replacing the file on Windows.
    const file_platform::Kind kind = file_platform::kind_of(path);
    if (kind == file_platform::Kind::Other)
        return std::unique_ptr<WriteLock>(new WriteLock(nullptr));
    auto lock = std::make_unique<QLockFile>(lock_path(path));
    lock->setStaleLockTime(STALE_AFTER_MS);
    if (lock->tryLock(wait_ms < 0 ? 0 : wait_ms))
        return std::unique_ptr<WriteLock>(new WriteLock(std::move(lock)));

    QString reason;
    switch (lock->error()) {
    case QLockFile::NoError:
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, program;
        if (lock->getLockInfo(&pid, &host, &program) && pid > 0) {
            const QString who = program.isEmpty()
                                    ? QStringLiteral("process %1").arg(pid)
                                    : QStringLiteral("%1 (process %2)").arg(program).arg(pid);
            reason = QStringLiteral(" (%1 holds its lock %2)").arg(who, shown(lock_path(path)));
        } else {
            reason = QStringLiteral(" (its lock %1 is held)").arg(shown(lock_path(path)));
        }
        break;
    }
    case QLockFile::PermissionError:
    case QLockFile::UnknownError:
        // No lock file can be made here (a folder that takes no new file, a full disk),
        // by this program or any other: the check that the file is still what was read
        // stands alone, and the write itself says what stops it.
        return std::unique_ptr<WriteLock>(new WriteLock(nullptr));
    }
    if (error)
        *error = QStringLiteral("Another program is writing %1%2; nothing was written")
                     .arg(shown(path), reason);
    return nullptr;
}

} // namespace file_guard
