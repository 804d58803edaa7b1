#pragma once

// Real files for the tests: bytes in and out, folder listings, fixtures copied into a
// temporary tree, and golden files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace support {

// The file's bytes, or "<missing>" when it cannot be read (so that a comparison with the
// expected bytes fails and says why).
QByteArray read_bytes(const QString &path);

// Writes a fixture and returns its path; a fixture that cannot be written ends the run.
// Missing parent folders are made.
QString write_file(const QString &path, const QByteArray &bytes);

// Writes bytes where the test itself checks the result (for example in a folder the test
// made read-only).
bool write_bytes(const QString &path, const QByteArray &bytes);

// A copy of the file at source at target, with mode 0644, replacing what was there; an
// empty text when it cannot copy.
QString copy_file(const QString &source, const QString &target);

// Gives the existing file a second name (a hard link), as mod managers deploy files: POSIX
// link() on Unix, CreateHardLinkW on Windows. False when the file system cannot.
bool hard_link(const QString &existing, const QString &new_name);

// The permission bits a file keeps when given mode: all of them on Unix; on Windows only
// the read-only attribute, which Qt shows as read (and write) bits for every class.
QFile::Permissions kept_mode(QFile::Permissions mode);

// The names in a folder, sorted, without "." and "..".
QStringList entries(const QString &folder,
                    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
int entry_count(const QString &folder);

// Makes a temporary folder usable by the ordinary user of support::ordinary_user_command.
void open_to_everyone(const QString &path);

// The text split at the platform's line separator (LF; CR LF on Windows), without the
// empty piece after a final break.
QStringList lines_of(const QByteArray &bytes);

// The bytes of a golden file. With UPDATE_GOLDEN=1 in the environment it first writes
// actual there, so that the golden file is made again from the code.
QByteArray golden_bytes(const QString &path, const QByteArray &actual);

} // namespace support
