#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace file_write {

// The file's own mode bits of a permission set. Qt's "User" flags say what the running
// user may do (root may write anything); copying them would widen a file's mode.
QFile::Permissions own_mode_bits(QFile::Permissions permissions);

// Turns LF line breaks into the platform's line separator (CR LF on Windows).
QByteArray with_platform_newlines(QByteArray lf_text);

// Replaces the file at path with bytes, or fails and leaves it as it was: the bytes go to
// a new file beside it that takes its place only once complete (written in place where the
// folder takes no new file). A read-only or locked existing file refuses, as it would any
// writer; the replaced file keeps its permission bits.
Outcome replace_contents(const QString &path, const QByteArray &bytes);

} // namespace file_write
