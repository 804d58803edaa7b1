#include "csv_table.h"

#include "field_defs.h"
#include "handling_text.h"
#include "line_layout.h"
#include "parallel.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace csv_table {
namespace {

// Whether a cell as read holds the guard "'" that needs_guard puts before a text.
bool is_guarded(QStringView cell)
{
    return cell.size() >= 2 && cell.front() == u'\'' &&
           (cell[1] == u'\'' || cell[1] == u'=' || cell[1] == u'+' || cell[1] == u'-' ||
            cell[1] == u'@' || cell[1] == u'\t' || cell[1] == u'\r');
}

// The separator of a table: ";" when its header line holds more of them than commas
// outside quotes (a spreadsheet set to a language with a decimal comma writes it).
QChar separator_of(QStringView text)
{
    qsizetype commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

bool is_cell_blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A cell as imported: surrounding blanks trimmed, then the guard "'" of a text that
// would read as a formula removed.
QStringView imported(QStringView cell)
{
    cell = handling_text::strip(cell);
    return is_guarded(cell) ? cell.sliced(1) : cell;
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

bool needs_guard(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.front();
    if (c == u'\t' || c == u'\r')
        return true;
    if ((c == u'=' || c == u'+' || c == u'-' || c == u'@') && !field_rules::reads_as_number(cell))
        return true;
    // A text that begins with "'" before what the guard protects is guarded in turn, so
    // that removing one "'" on import always gives the text back.
    return is_guarded(cell);
}

namespace {

// The rows of text from index from to index to, which ends the text or follows a line
// break; cells that held "" for a quote go to unquoted. False with a description when
// the text is malformed; line is the number of the line at from.
bool parse_rows(const QString &text, qsizetype from, qsizetype to, QChar separator, int line,
                QList<QList<QStringView>> &rows, QStringList &unquoted, QString *error)
{
    const qsizetype n = to;
    QList<QStringView> row;
    qsizetype i = from;
    while (i < n) {
        // One cell, then the separator or row end after it. Blanks before a quoted cell
        // and after it are no part of it.
        QStringView cell;
        qsizetype first = i;
        while (first < n && is_cell_blank(text[first]))
            ++first;
        if (first < n && text[first] == u'"') {
            i = first;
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
                unquoted.append(
                    cell.toString().replace(QStringLiteral("\"\""), QStringLiteral("\"")));
                cell = unquoted.back();
            }
            while (i < n && is_cell_blank(text[i]))
                ++i;
            if (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'\n') {
                *error = QStringLiteral("line %1: text follows a quoted cell").arg(line);
                return false;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            cell = QStringView(text).sliced(start, i - start);
        }
        row.append(imported(cell));
        if (i >= n)
            break;
        if (text[i] == separator) {
            ++i;
            if (i == n)
                row.append(QStringView()); // a last row ending in a comma
            continue;
        }
        i += text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
        ++line;
        rows.append(std::exchange(row, QList<QStringView>()));
        row.reserve(rows.front().size());
    }
    if (!row.isEmpty())
        rows.append(row);
    return true;
}

// From this size on, a table without quotes is read in parts on several threads.
constexpr qsizetype read_in_parts_from = qsizetype(1) << 20;

} // namespace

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
    const QChar separator = separator_of(text);
    table->separator = separator;
    if (n < read_in_parts_from)
        return parse_rows(text, 0, n, separator, 1, table->rows, table->unquoted, error);

    // The parts, each ending after a line feed, are read apart and their rows joined in
    // order. A part read from a row's start reads as the whole text reads there; the first
    // part starts a row, and a part that reads to its end without a fault ends one, so
    // that the next starts one too. A fault in any part (or a quoted cell across a cut)
    // has the whole text read in one piece, for the fault's own line.
    constexpr std::size_t parts = parallel::threads;
    qsizetype bounds[parts + 1] = {};
    for (std::size_t k = 1; k < parts; ++k) {
        const qsizetype at =
            text.indexOf(u'\n', std::max(bounds[k - 1], n * qsizetype(k) / qsizetype(parts)));
        bounds[k] = at < 0 ? n : at + 1;
    }
    bounds[parts] = n;
    QList<QList<QStringView>> rows[parts];
    QStringList unquoted[parts];
    bool read[parts] = {};
    parallel::run_on_pool(parts, [&](std::size_t k) {
        QString fault;
        read[k] =
            parse_rows(text, bounds[k], bounds[k + 1], separator, 1, rows[k], unquoted[k], &fault);
    });
    if (!std::all_of(std::begin(read), std::end(read), [](bool ok) { return ok; }))
        return parse_rows(text, 0, n, separator, 1, table->rows, table->unquoted, error);
    qsizetype total = 0;
    for (const auto &part : rows)
        total += part.size();
    table->rows.reserve(total);
    for (std::size_t k = 0; k < parts; ++k) {
        table->unquoted += unquoted[k]; // shared texts: the rows' views stay valid
        for (QList<QStringView> &row : rows[k])
            table->rows.append(std::move(row));
    }
    return true;
}

bool apply(HandlingDocument &document, const Table &table, QList<Change> *changes, QString *error)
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
        if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
            if (id_column >= 0) {
                *error = where() + QStringLiteral(": a second id column");
                return false;
            }
            id_column = c;
            continue;
        }
        const QList<QString> &names = line_layout::keys_in_line_order();
        const qsizetype index = std::find_if(names.cbegin(), names.cend(),
                                             [&](const QString &key) {
                                                 return key.compare(name, Qt::CaseInsensitive) == 0;
                                             }) -
                                names.cbegin();
        if (index == names.size()) {
            *error = where() + QStringLiteral(": not a field name");
            return false;
        }
        if (keys.contains(line_layout::keys_in_line_order()[index])) {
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
    // Per record (its index in the document): the row that named it, or 0.
    std::vector<qsizetype> seen(std::size_t(document.cars.size()), 0);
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
        // A table made by export lists the vehicles in the file's order: the record at the
        // row's place is tried before the lookup by identifier.
        qsizetype index = r - 1;
        if (index >= document.cars.size() || document.cars.at(index).id != id)
            index = document.cars.index_of(id);
        if (index < 0) {
            *error = QStringLiteral("row %1, column %2 (id): the file has no vehicle %3")
                         .arg(number)
                         .arg(id_column + 1)
                         .arg(row[id_column]);
            return false;
        }
        if (const qsizetype earlier = seen[std::size_t(index)]; earlier > 0) {
            *error = QStringLiteral("row %1, column %2 (id): %3 stands in row %4 already")
                         .arg(number)
                         .arg(id_column + 1)
                         .arg(id)
                         .arg(earlier);
            return false;
        }
        seen[std::size_t(index)] = number;
        const VehicleRecord *const original = &document.cars.at(index);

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
            const std::optional<QAnyStringView> stored = original->known_value(known[c]);
            if (!stored) {
                if (cell.isEmpty())
                    continue;
                *error = where() +
                         QStringLiteral(": the line of %1 ends before %2, so it has no such value")
                             .arg(id, key);
                return false;
            }
            if (cell == *stored)
                continue;
            const QString value = cell.toString();
            const field_rules::Edited edited =
                field_rules::edit(key, stored->toString(), field_rules::Operation::Assign, value);
            if (!edited.refused.isEmpty()) {
                *error =
                    where() +
                    QStringLiteral(": the value \"%1\" is refused: %2").arg(value, edited.refused);
                return false;
            }
            // A spreadsheet writes numbers in its own form ("850.0" comes back as "850"):
            // the same number is no edit.
            if (edited.text == *stored)
                continue;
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
            if (const QString why =
                    field_rules::shared_token_refusal(key, original->anchor, edited.text);
                !why.isEmpty()) {
                *error =
                    where() + QStringLiteral(": the value \"%1\" is refused: %2").arg(value, why);
                return false;
            }
            if (!record)
                record = *original;
            for (const QString &shared : field_rules::fields_on_token(key, original->anchor)) {
                const std::optional<QAnyStringView> before = original->value(shared);
                if (!before)
                    continue;
                made.append({id, shared, before->toString(), edited.text});
                record->set(shared, edited.text);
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
