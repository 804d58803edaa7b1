#pragma once

#include "handling/handling_document.h"

#include <QString>

#include <optional>

// What the commands that change a file share: the editor form of a value and the save.
namespace cli {

// The text the editor stores for a value of the field: two decimals, whole numbers cut,
// commas made points. Nothing when the editor would not keep the value as meant (not a
// number, out of range).
std::optional<QString> editor_form(const QString &key, const QString &text);

// Whether writing goes over path itself: no OUTPUT, or an OUTPUT that names path. A
// command that changed nothing leaves such a file alone, without a backup.
bool writes_in_place(const QString &path, const std::optional<QString> &output);

// Writes the document: to OUTPUT when given ("-" is standard output, without the report),
// else over path with the editor's save sequence (checked to read back, backup, write).
// Prints report once everything is written. Returns the exit
// status (ok_status on success), with an error printed on failure.
int write_document(const QString &path, const std::optional<QString> &output,
                   const HandlingDocument &document, const QString &report, int ok_status);

} // namespace cli
