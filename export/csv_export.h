#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QByteArray>
#include <QString>

// The vehicles as a spreadsheet table (RFC 4180 CSV, UTF-8), which "handling-tool import
// csv" reads back (handling/csv_table.*).
namespace csv_export {

// A header row (csv_table::header), then one row per vehicle in the order of first
// appearance: the identifier and every member's text as the record holds it (empty where
// the record lacks one). Rows end in CR LF on every system, as CSV has them; a cell with a
// comma, a quote or a line break is quoted, and a cell csv_table::needs_guard names gets a
// leading "'".
QByteArray document_csv(const HandlingDocument &document);

// The table into the file that replaces the one at path once complete.
Outcome export_csv(const HandlingDocument &document, const QString &path);

} // namespace csv_export
