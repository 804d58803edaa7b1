#pragma once

#include "outcome.h"

#include <QString>

namespace file_backup {

// The backup path of a Save target: in the same folder, the part of the file name from
// its last "." on replaced by ".cfg.bak" when that "." is neither its first nor its last
// character; otherwise ".cfg.bak" appended.
QString backup_path(const QString &target);

// Copies source over target: content byte for byte, the source's permission bits and its
// modification and access times (to the nanosecond where the system keeps them). The
// copy is made beside target and replaces it only when complete and on the disk, so a
// failure leaves a previous target byte for byte. A symbolic link at target is replaced
// itself, never written through. The copy takes the source's owner, group and extended
// attributes where the system lets it. A target that cannot be opened for writing
// (read-only, locked) or a folder that takes no new file is a failure.
Outcome copy_with_metadata(const QString &source, const QString &target);

} // namespace file_backup
