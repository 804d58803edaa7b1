#include "csv_table.h"

#include "field_defs.h"
#include "handling_text.h"
#include "line_layout.h"
#include "number_text.h"

#include <QHash>
#include <QStringDecoder>

#include <utility>

namespace csv_table {
namespace {

void append_cell(QString &out, QStringView cell)
{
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
    for (const QChar c : cell) {
        if (c == u'"')
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

bool is_text_field(const QString &key)
{
    for (const FieldDef &field : editor_field_list()) {
        if (field.key == key)
            return field.kind == FieldKind::Text;
    }
    return false; // suspHighSpd, which no window shows, is a number
}

// A spreadsheet writes numbers in its own form ("850.0" comes back as "850"): that is
// no edit.
bool unchanged(const QString &key, QStringView cell, QStringView stored)
{
    if (cell == stored)
        return true;
    if (is_text_field(key))
        return false;
    const std::optional<double> a = number_text::parse(cell);
    const std::optional<double> b = number_text::parse(stored);
    return a && b && *a == *b;
}

} // namespace

const QStringList &header()
{
    static const QStringList columns = [] {
        QStringList list{QStringLiteral("id")};
        list.append(line_layout::keys_in_line_order());
        return list;
    }();
    return columns;
}

QByteArray document_csv(const HandlingDocument &document)
{
    const QList<QString> &keys = line_layout::keys_in_line_order();
    QList<int> known;
    for (const QString &key : keys)
        known.append(VehicleRecord::known_key_index(key));

    QString out = header().join(QLatin1Char(',')) + QLatin1String("\r\n");
    for (qsizetype r = 0; r < document.cars.size(); ++r) {
        document.cars.prefetch(r + 4);
        const VehicleRecord &record = document.cars.at(r);
        append_cell(out, record.id);
        for (const int index : known) {
            out += QLatin1Char(',');
            if (const std::optional<QStringView> value = record.known_value(index))
                append_cell(out, *value);
        }
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

bool parse(const QByteArray &bytes, Table *table, QString *error)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    table->text = decoder.decode(view);
    if (decoder.hasError()) {
        *error = QStringLiteral("the file is not UTF-8 text");
        return false;
    }
    table->unquoted.clear();
    table->rows.clear();

    const QString &text = table->text;
    const qsizetype n = text.size();
    QList<QStringView> row;
    int line = 1;
    qsizetype i = 0;
    while (i < n) {
        // One cell, then the comma or row end after it.
        QStringView cell;
        if (text[i] == u'"') {
            const int quote_line = line;
            const qsizetype start = ++i;
            bool doubled = false;
            for (;;) {
                if (i >= n) {
                    *error =
                        QStringLiteral("line %1: a quoted cell is never closed").arg(quote_line);
                    return false;
                }
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (text[i] == u'\n')
                    ++line;
                ++i;
            }
            cell = QStringView(text).sliced(start, i - start);
            ++i; // the closing quote
            if (doubled) {
                table->unquoted.append(
                    cell.toString().replace(QStringLiteral("\"\""), QStringLiteral("\"")));
                cell = table->unquoted.back();
            }
            if (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                *error = QStringLiteral("line %1: text follows a quoted cell").arg(line);
                return false;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            cell = QStringView(text).sliced(start, i - start);
        }
        row.append(cell);
        if (i >= n)
            break;
        if (text[i] == u',') {
            ++i;
            if (i == n)
                row.append(QStringView()); // a last row ending in a comma
            continue;
        }
        i += text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
        ++line;
        table->rows.append(std::exchange(row, QList<QStringView>()));
        row.reserve(table->rows.front().size());
    }
    if (!row.isEmpty())
        table->rows.append(row);
    return true;
}

bool apply(HandlingDocument &document, const Table &table, const Check &check,
           QList<Change> *changes, QString *error)
{
    const QList<QList<QStringView>> &rows = table.rows;
    if (rows.isEmpty()) {
        *error = QStringLiteral("the table is empty: it needs a header row with an id column");
        return false;
    }
    const QList<QStringView> &head = rows.front();
    qsizetype id_column = -1;
    QList<QString> keys(head.size()); // the member of each column; empty for id
    QList<int> known(head.size(), -1);
    for (qsizetype c = 0; c < head.size(); ++c) {
        const QString name = head[c].toString();
        const auto where = [&] {
            return QStringLiteral("row 1, column %1 (%2)").arg(c + 1).arg(name);
        };
        if (name == QLatin1String("id")) {
            if (id_column >= 0) {
                *error = where() + QStringLiteral(": a second id column");
                return false;
            }
            id_column = c;
            continue;
        }
        const qsizetype index = line_layout::keys_in_line_order().indexOf(name);
        if (index < 0) {
            *error = where() + QStringLiteral(": not a field name");
            return false;
        }
        if (keys.contains(name)) {
            *error = where() + QStringLiteral(": the column stands twice");
            return false;
        }
        keys[c] = line_layout::keys_in_line_order()[index];
        known[c] = VehicleRecord::known_key_index(keys[c]);
    }
    if (id_column < 0) {
        *error = QStringLiteral("row 1: the header has no id column");
        return false;
    }

    // Every row is checked before the document takes any change: the changed records
    // wait here.
    QList<VehicleRecord> edited;
    QList<Change> made;
    QHash<QString, qsizetype> seen; // identifier -> row number
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QList<QStringView> &row = rows[r];
        const qsizetype number = r + 1;
        if (row.size() == 1 && row.front().isEmpty())
            continue; // an empty line
        if (row.size() != head.size()) {
            *error = QStringLiteral("row %1 has %2 cells, the header %3")
                         .arg(number)
                         .arg(row.size())
                         .arg(head.size());
            return false;
        }
        const QString id = handling_text::upper_case(row[id_column]);
        const VehicleRecord *original = document.cars.find(id);
        if (!original) {
            *error = QStringLiteral("row %1, column %2 (id): the file has no vehicle %3")
                         .arg(number)
                         .arg(id_column + 1)
                         .arg(row[id_column]);
            return false;
        }
        if (const auto earlier = seen.constFind(id); earlier != seen.cend()) {
            *error = QStringLiteral("row %1, column %2 (id): %3 stands in row %4 already")
                         .arg(number)
                         .arg(id_column + 1)
                         .arg(id)
                         .arg(*earlier);
            return false;
        }
        seen.insert(id, number);

        std::optional<VehicleRecord> record;         // made on the row's first change
        QHash<qsizetype, qsizetype> position_column; // token -> the column that set it
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (known[c] < 0)
                continue;
            const QString &key = keys[c];
            const QStringView cell = row[c];
            const auto where = [&] {
                return QStringLiteral("row %1, column %2 (%3)").arg(number).arg(c + 1).arg(key);
            };
            const std::optional<QStringView> stored = original->known_value(known[c]);
            if (!stored) {
                if (cell.isEmpty())
                    continue;
                *error = where() +
                         QStringLiteral(": the line of %1 ends before %2, so it has no such value")
                             .arg(id, key);
                return false;
            }
            if (unchanged(key, cell, *stored))
                continue;
            const QString value = cell.toString();
            const QString refused = check(key, value);
            if (!refused.isEmpty()) {
                *error = where() +
                         QStringLiteral(": the value \"%1\" is refused: %2").arg(value, refused);
                return false;
            }
            // Two members on one token (drive type at token 10 or 11) are set together.
            const qsizetype position = line_layout::position_of(key, original->anchor);
            if (const auto other = position_column.constFind(position);
                other != position_column.cend()) {
                if (row[*other] != cell) {
                    *error = where() +
                             QStringLiteral(": %1 and %2 name the same token of the line of %3")
                                 .arg(keys[*other], key, id);
                    return false;
                }
                continue;
            }
            position_column.insert(position, c);
            if (!record)
                record = *original;
            for (const QString &shared : line_layout::keys_in_line_order()) {
                if (line_layout::position_of(shared, original->anchor) != position)
                    continue;
                const std::optional<QStringView> before = original->value(shared);
                if (!before)
                    continue;
                made.append({id, shared, before->toString(), value});
                record->set(shared, value);
            }
        }
        if (record)
            edited.append(std::move(*record));
    }
    for (VehicleRecord &record : edited)
        document.cars.insert(std::move(record));
    *changes = std::move(made);
    return true;
}

} // namespace csv_table
