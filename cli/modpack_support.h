#pragma once

#include "handling/handling_document.h"

#include <QString>

#include <optional>

// What the commands that change a file share: the value rules and the save.
namespace cli {

// Why a text cannot be stored under a field key, or an empty text when it can: empty, a
// blank or a character Latin-1 lacks, not a number (or beyond the editor's -9999999 ..
// 9999999) for a numeric field, a drive or engine type that would move the line's anchor.
QString value_refusal(const QString &key, const QString &text);

// The text the editor stores for a value of the field: two decimals, whole numbers cut,
// commas made points. Nothing when the editor would not keep the value as meant (not a
// number, out of range).
std::optional<QString> editor_form(const QString &key, const QString &text);

// Writes the document: to OUTPUT when given ("-" is standard output, without the report),
// else over path with the editor's save sequence (checked to read back, backup, write).
// Prints report once everything is written. Returns the exit
// status (ok_status on success), with an error printed on failure.
int write_document(const QString &path, const std::optional<QString> &output, const HandlingDocument &document,
                   const QString &report, int ok_status);

} // namespace cli
