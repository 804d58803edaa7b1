/*
 * Builds the whole table in memory as UTF-16, one row per record, and converts it to UTF-8 once at
 * the end. The file export only hands those bytes on, so the file and standard output get the same
 * table.
 */
#include "csv_export.h"

#include "handling/csv_table.h"
#include "handling/handling_text.h"
#include "handling/file_write.h"
#include "handling/line_layout.h"

namespace csv_export {
namespace {

void append_cell(QString &out, QStringView cell)
{
    if (csv_table::needs_guard(cell))
        out += QLatin1Char('\'');
    bool quote = false;
    for (const QChar c : cell) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += cell;
        return;
    }
    out += QLatin1Char('"');
    // A quote inside a quoted cell is doubled: a"b comes out as "a""b".
    for (const QChar c : cell) {
        if (c == u'"')
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

} // namespace

QByteArray document_csv(const HandlingDocument &document)
{
    const QList<QString> &keys = line_layout::keys_in_line_order();
    QList<int> known;
    // Keys are resolved to indices once, ahead of the rows. The cells follow this order, so
    // csv_table::header must list the keys in the same one.
    for (const QString &key : keys)
        known.append(VehicleRecord::known_key_index(key));

    QString out = csv_table::header().join(QLatin1Char(',')) + QLatin1String("\r\n");
    QString scratch; // a Latin-1 value as UTF-16, reused from value to value
    for (qsizetype r = 0; r < document.cars.size(); ++r) {
        document.cars.prefetch(r + 4);
        const VehicleRecord &record = document.cars.at(r);
        append_cell(out, record.id);
        for (const int index : known) {
            // The comma comes before the test, so a missing member still leaves an empty cell and
            // later values keep their columns.
            out += QLatin1Char(',');
            if (const std::optional<QAnyStringView> value = record.known_value(index))
                append_cell(out, handling_text::utf16_of(*value, scratch));
        }
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

Outcome export_csv(const HandlingDocument &document, const QString &path)
{
    return file_write::replace_contents(path, document_csv(document));
}

} // namespace csv_export
