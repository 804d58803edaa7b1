// Arbitrary bytes through the reader, the writer and the text exports, checking what
// must hold for any file: an unedited document written again rewrites only the lines its
// records were read from, keeps every other line (less its trailing blanks) and reads
// back as the same vehicles, stopping at the same line; the JSON is valid with one member
// per vehicle; the fast reader gives what the plain one gives; the read-back check before
// a save, which reads only the lines that need it, gives the verdict of reading the whole
// text again, for the document as read and after an edit made from the input, also on
// the writer's own notes; every record read is as read, from its own line, and joins its
// tokens as that line does, until an edit ends it; the writer, which copies the lines of
// records as read and takes most lines' records from what the reader noted, makes what
// the plain writer makes, also of the plain reader's document; three files cut from the
// input merge without a crash, and without conflicts into a file that reads back; a CSV
// table cut from the input imports without harm and its values read back. The sanitizers
// watch the rest.

#include "export/text_exports.h"
#include "handling/csv_table.h"
#include "handling/handling_parser.h"
#include "handling/handling_text.h"
#include "handling/line_layout.h"
#include "handling/merge.h"
#include "handling/save_sequence.h"
#include "support/plain_reader.h"
#include "support/plain_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "handling_fuzz: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

bool same_record(const VehicleRecord &a, const VehicleRecord &b)
{
    return a.id == b.id && a.anchor == b.anchor && a.parts() == b.parts() &&
           a.fields() == b.fields();
}

QString written(const HandlingDocument &document, const char *which)
{
    QString text;
    const Outcome built = HandlingParser::build_text(document, &text);
    if (!built)
        broken(which, built.error());
    return text;
}

// Only the line each record was read from is rewritten, as its tokens joined by tabs;
// every other line keeps its text less its trailing blanks.
void check_write(const HandlingDocument &document, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype expected = document.raw_lines.isEmpty() ? 1 : document.raw_lines.size();
    if (lines.size() != expected)
        broken("the written text has another number of lines than the file:",
               QString::number(lines.size()));
    const RecordLines records = HandlingParser::record_lines(document);
    qsizetype with_line = 0;
    for (qsizetype i = 0; i < document.raw_lines.size(); ++i) {
        const QByteArray &entry = document.raw_lines[i];
        const qint32 index = records.record[i];
        if (index >= 0) {
            const VehicleRecord &record = document.cars.at(index);
            if (!record.read_from(entry))
                broken("a record is written on another line than its own:", record.id);
            if (lines[i] != record.parts().join(QLatin1Char('\t')))
                broken("a vehicle line is not its record's tokens:", lines[i]);
            ++with_line;
        } else if (lines[i] != handling_text::strip_trailing(entry)) {
            broken("a line that is no record's changed:", lines[i]);
        }
    }
    if (with_line != document.cars.size() || records.written.contains(false))
        broken("a record read from the file gets no line");
}

// The text of a document as read reads back as that document: the same vehicles in the
// same order, and reading stops at the same line.
void check_second_read(const ReadResult &first, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            broken("the written text holds a character above U+00FF");
    }
    const ReadResult second = HandlingParser::read_bytes(text.toLatin1());
    const VehicleMap &before = first.document.cars;
    const VehicleMap &after = second.document.cars;
    if (after.size() != before.size())
        broken("the second read has another number of vehicles");
    if (second.report.stopped_at_line != first.report.stopped_at_line)
        broken("the second read stops at another line");
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!same_record(before.at(i), after.at(i)))
            broken("a vehicle changed in a write and a second read:", before.at(i).id);
    }
}

void check_json(const HandlingDocument &document)
{
    QJsonParseError error;
    const QJsonDocument json =
        QJsonDocument::fromJson(text_exports::json_text(document).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        broken("the JSON does not parse:", error.errorString());
    const QJsonObject members = json.object();
    if (members.size() != document.cars.size())
        broken("the JSON has another number of members than vehicles:",
               QString::number(members.size()));
    for (const VehicleRecord &record : document.cars) {
        const QJsonObject member = members.value(record.id).toObject();
        if (member.value(QStringLiteral("id")).toString() != record.id)
            broken("the JSON lacks the member of", record.id);
        if (member.value(QStringLiteral("_parts")).toVariant().toStringList() != record.parts())
            broken("the JSON holds other tokens for", record.id);
        for (const auto &[key, value] : record.fields()) {
            if (member.value(key).toString() != value)
                broken("the JSON holds another value for", record.id + QLatin1Char(' ') + key);
        }
    }
}

// The reader's shortcuts (line-by-line decoding, a reused token list) must give the plain
// reader's document and report on every input.
void check_plain_reader(const QByteArray &bytes, const ReadResult &fast)
{
    const ReadResult plain = plain_reader::read_bytes(bytes);
    if (fast.document.raw_lines != plain.document.raw_lines)
        broken("the fast reader splits the lines otherwise than the plain reader");
    if (fast.document.cars.size() != plain.document.cars.size())
        broken("the fast reader makes another number of records than the plain reader:",
               QString::number(fast.document.cars.size()));
    for (qsizetype i = 0; i < plain.document.cars.size(); ++i) {
        const VehicleRecord &a = fast.document.cars.at(i);
        const VehicleRecord &b = plain.document.cars.at(i);
        if (a.id != b.id)
            broken("the fast reader names a record otherwise than the plain reader:", a.id);
        if (a.anchor != b.anchor || a.parts() != b.parts())
            broken("the fast reader finds other tokens or another anchor than the plain reader for",
                   a.id);
        if (a.fields() != b.fields())
            broken("the fast reader gives other member values than the plain reader for", a.id);
    }
    if (!(fast.document == plain.document))
        broken("the fast reader's document differs from the plain reader's");
    if (fast.report.status != plain.report.status || fast.report.error != plain.report.error ||
        fast.report.stopped_at_line != plain.report.stopped_at_line ||
        fast.report.unread_lines != plain.report.unread_lines)
        broken("the fast reader stops or reports otherwise than the plain reader:",
               fast.report.error);
}

// What as_read, read_from and joined_tokens promise of the records just read, of a copy,
// and of a record once an edit changed it.
void check_as_read(const HandlingDocument &document, const HandlingDocument &edited,
                   const QByteArray &bytes)
{
    if (const QString failed = plain_reader::check_as_read(document); !failed.isEmpty())
        broken("the records read do not keep what they promise of their lines:", failed);
    if (bytes.size() < 4 || document.cars.isEmpty())
        return;
    const VehicleRecord &before = document.cars.at(uchar(bytes[0]) % document.cars.size());
    const VehicleRecord *after = edited.cars.find(before.id);
    if (!after || after->as_read() || !after->joined_tokens().isNull())
        broken("an edited record is still as read:", before.id);
    if (!before.as_read())
        broken("an edit of a copy changed the record it was copied from:", before.id);
}

void compare_read_back_checks(const HandlingDocument &document)
{
    QByteArray latin1;
    {
        QString text;
        if (!HandlingParser::build_text(document, &text))
            return;
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                return;
        }
        latin1 = text.toLatin1();
    }
    const Outcome fast = save_sequence::check_reads_back(document, latin1);
    const Outcome plain = save_sequence::check_reads_back_plainly(document, latin1);
    if (fast.succeeded() != plain.succeeded() || fast.error() != plain.error())
        broken("the read-back check gives another verdict than reading the whole text again:",
               fast.error() + QStringLiteral(" / ") + plain.error());
    WrittenText written;
    if (!HandlingParser::write_text(document, &written) || written.latin1 != latin1)
        broken("the writer's Latin-1 text differs from its text");
    const Outcome noted = save_sequence::check_reads_back(document, written);
    if (noted.succeeded() != plain.succeeded() || noted.error() != plain.error())
        broken("the read-back check on the writer's notes gives another verdict than reading "
               "the whole text again:",
               noted.error() + QStringLiteral(" / ") + plain.error());
}

void compare_plain_writer(const HandlingDocument &document)
{
    QString text;
    const bool built = HandlingParser::build_text(document, &text).succeeded();
    const std::optional<QString> plain = plain_writer::text(document);
    if (built != plain.has_value() || (built && text != *plain))
        broken("the writer makes another text than the plain writer");
    const QList<const VehicleRecord *> plain_lines = plain_writer::records_of_lines(document);
    const RecordLines lines = HandlingParser::record_lines(document);
    for (qsizetype k = 0; k < plain_lines.size(); ++k) {
        const qint32 index = lines.record[k];
        if ((index >= 0 ? &document.cars.at(index) : nullptr) != plain_lines[k])
            broken("the writer puts another record on a line than the plain writer:",
                   QString::number(k));
    }
}

// An edit chosen by the input's first bytes: one member of one record set to a text cut
// from the input (empty, with blanks or line breaks, any Latin-1 byte).
void edit_from_input(HandlingDocument &document, const QByteArray &bytes)
{
    if (bytes.size() < 4 || document.cars.isEmpty())
        return;
    const auto byte = [&](int i) { return uchar(bytes[i]); };
    VehicleRecord record = document.cars.at(byte(0) % document.cars.size());
    const QList<QString> &keys = field_keys::in_read_order();
    const QString &key = keys[byte(1) % keys.size()];
    const int length = qMin<int>(byte(2) % 8, int(bytes.size()) - 3);
    record.set(key, QString::fromLatin1(bytes.constData() + 3, length));
    document.cars.insert(std::move(record));
    // Now and then a record as read whose anchor moves, which the writer must not copy.
    if (byte(3) % 4 == 0) {
        VehicleRecord &moved =
            *document.cars.find(document.cars.at(byte(1) % document.cars.size()).id);
        moved.anchor += byte(2) % 2 == 0 ? 1 : -1;
    }
}

// Three files cut from the input (at its first two bytes 0x1e), merged both ways round and
// with either side preferred: the merge must not crash, and a result without conflicts
// of files read whole that the writer takes reads back as its vehicles.
void check_merge(const QByteArray &bytes)
{
    const qsizetype first = bytes.indexOf('\x1e');
    const qsizetype second = first < 0 ? -1 : bytes.indexOf('\x1e', first + 1);
    const QByteArray base = first < 0 ? bytes : bytes.first(first);
    const QByteArray ours =
        first < 0 ? bytes
                  : bytes.sliced(first + 1, (second < 0 ? bytes.size() : second) - first - 1);
    const QByteArray theirs = second < 0 ? base : bytes.sliced(second + 1);
    const ReadResult read_base = HandlingParser::read_bytes(base);
    const ReadResult read_ours = HandlingParser::read_bytes(ours);
    const ReadResult read_theirs = HandlingParser::read_bytes(theirs);
    const HandlingDocument &b = read_base.document;
    const HandlingDocument &o = read_ours.document;
    const HandlingDocument &t = read_theirs.document;
    // handling-tool merges no file whose reading stopped: a vehicle added after such a
    // line would be refused at the save (not lost), so only the crash check applies.
    const bool read_whole = read_base.report.stopped_at_line < 0 &&
                            read_ours.report.stopped_at_line < 0 &&
                            read_theirs.report.stopped_at_line < 0;
    for (const bool swapped : {false, true}) {
        for (const handling_merge::Side prefer :
             {handling_merge::Side::Ours, handling_merge::Side::Theirs}) {
            handling_merge::Options options;
            options.prefer = prefer;
            options.allow_removals = bytes.size() % 2 == 0;
            const handling_merge::Result merged = swapped ? handling_merge::merge(b, t, o, options)
                                                          : handling_merge::merge(b, o, t, options);
            QByteArray marked;
            (void)handling_merge::marked_bytes(merged.document, merged.regions,
                                               QStringLiteral("ours"), QStringLiteral("theirs"),
                                               &marked);
            if (!merged.conflicts.isEmpty() || !read_whole)
                continue;
            QByteArray text;
            // The read-back check may refuse a merged text (a vehicle's line that would come
            // after a line where reading stops): then nothing is written and nothing lost.
            // A text it lets through keeps every merged vehicle that has a line.
            if (!HandlingParser::file_bytes(merged.document, &text))
                continue;
            const HandlingDocument again = HandlingParser::read_bytes(text).document;
            const RecordLines lines = HandlingParser::record_lines(merged.document);
            for (qsizetype i = 0; i < merged.document.cars.size(); ++i) {
                const QString &id = merged.document.cars.at(i).id;
                if (lines.written.value(i) && !again.cars.contains(id))
                    broken("a merged vehicle is lost on reading the result back:", id);
            }
        }
    }
}

// CSV text cut from the input (after its first line) imported onto the document: never a
// crash, and a document that took it still writes and reads back as itself.
void import_csv_from_input(const HandlingDocument &document, const QByteArray &bytes)
{
    const qsizetype cut = bytes.indexOf('\n');
    if (cut < 0)
        return;
    csv_table::Table table;
    QString error;
    if (!csv_table::parse(bytes.sliced(cut + 1), &table, &error))
        return;
    HandlingDocument imported = document;
    QList<csv_table::Change> changes;
    if (!csv_table::apply(imported, table, &changes, &error)) {
        if (!(imported == document))
            broken("a refused CSV import changed the document:", error);
        return;
    }
    QString text;
    if (!HandlingParser::build_text(imported, &text))
        return; // a record whose line ends before an imported member (see the writer)
    const ReadResult again = HandlingParser::read_bytes(text.toLatin1());
    for (const csv_table::Change &change : changes) {
        const VehicleRecord *record = again.document.cars.find(change.id);
        if (!record || record->value_or(change.key, QString()) != change.after)
            broken("an imported value does not read back:", change.id + u' ' + change.key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadResult first = HandlingParser::read_bytes(bytes);
    check_plain_reader(bytes, first);

    const QString text = written(first.document, "the writer refused an unedited document:");
    check_write(first.document, text);
    check_second_read(first, text);
    check_json(first.document);

    compare_read_back_checks(first.document);
    compare_plain_writer(first.document);
    // The plain reader's records were not read from the document's lines by the reader:
    // the writer judges every line as the reader would, and must make the same text.
    const HandlingDocument plain_read = plain_reader::read_bytes(bytes).document;
    compare_plain_writer(plain_read);
    compare_read_back_checks(plain_read);
    if (written(plain_read, "the writer refused the plain reader's document:") != text)
        broken("the writer makes another text of the plain reader's document");
    HandlingDocument edited = first.document;
    edit_from_input(edited, bytes);
    check_as_read(first.document, edited, bytes);
    compare_read_back_checks(edited);
    compare_plain_writer(edited);
    import_csv_from_input(first.document, bytes);

    // Only the sanitizers judge these two.
    (void)text_exports::txt_report_text(first.document,
                                        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    (void)text_exports::html_page_text(first.document);

    check_merge(bytes);
    return 0;
}
