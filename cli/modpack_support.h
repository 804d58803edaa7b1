#pragma once

#include "handling/handling_document.h"
#include "handling/save_sequence.h"

#include <QString>

#include <optional>

// What the commands that change a file share: the save.
namespace cli {

// Whether writing goes over path itself: no OUTPUT, or an OUTPUT that names path. A
// command that changed nothing leaves such a file alone, without a backup.
bool writes_in_place(const QString &path, const std::optional<QString> &output);

// How a command saves over the file it read to rewrite: under the lock its read took,
// and only while the file is still what was read.
save_sequence::SaveGuard rewrite_guard(const QString &path);

// Writes the document: to OUTPUT when given ("-" is standard output, without the report),
// else over path with the editor's save sequence (checked to read back, backup, write).
// Prints report once everything is written. Returns the exit
// status (ok_status on success), with an error printed on failure.
int write_document(const QString &path, const std::optional<QString> &output,
                   const HandlingDocument &document, const QString &report, int ok_status);

} // namespace cli
