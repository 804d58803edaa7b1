#pragma once

#include "outcome.h"

#include <QString>

namespace file_backup {

// The backup path of a Save target: in the same folder, the part of the file name from
// its last "." on replaced by ".cfg.bak" when that "." is neither its first nor its last
// character; otherwise ".cfg.bak" appended.
QString backup_path(const QString &target);

// Copies source over target (replacing it): content byte for byte, then the source's
// permission bits and its modification and access times. A target that cannot be
// opened for writing (read-only, locked, folder not writable) is a failure.
Outcome copy_with_metadata(const QString &source, const QString &target);

} // namespace file_backup
