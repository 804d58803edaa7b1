#pragma once

#include "handling_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The vehicles' spreadsheet table (RFC 4180 CSV, UTF-8) as read back, and the rule of the
// cells both directions share.
namespace csv_table {

// "id" and the member names in line order.
const QStringList &header();

// Whether a cell is written with a leading "'" (the table export, export/csv_export.*),
// which spreadsheets read as "text follows" and parse removes again: a text that a
// spreadsheet would run as a formula (beginning with "=", "+", "-", "@", TAB or CR, and no
// number), or one that begins with "'" before any of these or another "'", so that
// removing one "'" always gives the text back.
bool needs_guard(QStringView cell);

// A parsed table: its cells are views into its own texts, which it keeps.
struct Table {
    QString text;         // the decoded file
    QStringList unquoted; // cells that held "" for a quote, with single quotes
    QList<QList<QStringView>> rows;
    QChar separator = QLatin1Char(',');
};

// The rows of RFC 4180 text (CR LF or LF rows, quoted cells with "" for a quote, a
// UTF-8 byte-order mark ignored). The separator is "," or, when the header line holds
// more of them, ";" as spreadsheets write it where the decimal point is a comma. Each
// cell loses its surrounding blanks and the "'" of a guarded cell (needs_guard).
// False with a description when the text is malformed. Tables of 100,000 rows are common,
// so cells are not copied.
bool parse(const QByteArray &bytes, Table *table, QString *error);

struct Change {
    QString id, key, before, after;
};

// Applies a table (header first; id and field names in any letter case) to the vehicles
// it names. Each cell is an edit of its field by the editor's rules (field_rules::edit):
// a cell whose text equals the record's, or that is the same number, changes nothing; a
// refused value is an error; any other cell is stored in the editor's text (a decimal
// comma becomes a point). Any error (a vehicle the document lacks, an unknown or repeated
// column, a refused value) names the row (1 is the header) and the column, and leaves the
// document as it was.
bool apply(HandlingDocument &document, const Table &table, QList<Change> *changes, QString *error);

} // namespace csv_table
