#pragma once

#include "handling_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The vehicles as a spreadsheet table (RFC 4180 CSV, UTF-8) and back.
namespace csv_table {

// "id" and the 27 member names in line order.
const QStringList &header();

// A header row, then one row per vehicle in the order of first appearance: the identifier
// and every member's text as the record holds it (empty where the record lacks one).
// Rows end in CR LF; a cell with a comma, a quote or a line break is quoted.
QByteArray document_csv(const HandlingDocument &document);

// A parsed table: its cells are views into its own texts, which it keeps.
struct Table {
    QString text;         // the decoded file
    QStringList unquoted; // cells that held "" for a quote, with single quotes
    QList<QList<QStringView>> rows;
};

// The rows of RFC 4180 text (CR LF or LF rows, quoted cells with "" for a quote, a
// UTF-8 byte-order mark ignored). False with a description when the text is malformed.
// Tables of 100,000 rows are common, so cells are not copied.
bool parse(const QByteArray &bytes, Table *table, QString *error);

struct Change {
    QString id, key, before, after;
};

// Why a value cannot be stored under a key, or an empty text when it can.
using Check = std::function<QString(const QString &key, const QString &text)>;

// Applies a table (header first) to the vehicles it names. A cell whose text equals the
// record's, or that reads as the same number for a numeric member, changes nothing; any
// other cell is checked and stored as written. Any error (a vehicle the document lacks,
// an unknown or repeated column, a refused value) names the row (1 is the header) and the
// column, and leaves the document as it was.
bool apply(HandlingDocument &document, const Table &table, const Check &check,
           QList<Change> *changes, QString *error);

} // namespace csv_table
