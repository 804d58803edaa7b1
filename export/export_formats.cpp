/*
 * Keeps one fixed table of export formats and answers lookups, the menu and writing from it. A row
 * may carry two functions: one fills a file, the other makes the content in memory for standard
 * output. PDF has neither; its writer arrives at run time through provide_writer, into a separate
 * list guarded by a mutex. write turns to that list only when the row has no writer of its own, so
 * provide_writer must run before such a format is written.
 */
#include "export_formats.h"

#include "csv_export.h"
#include "text_exports.h"

#include "handling/field_table.h"
#include "handling/file_write.h"
#include "handling/handling_parser.h"

#include <QDateTime>

#include <algorithm>
#include <mutex>

namespace export_formats {
namespace {

Outcome write_cfg(const HandlingDocument &document, const QString &path)
{
    return HandlingParser::save_file(path, document);
}

// The writer's own text with LF line breaks, as its file gets it.
Outcome platform_text(const QString &text, QByteArray *bytes)
{
    *bytes = file_write::with_platform_newlines(text.toUtf8());
    return Outcome::ok();
}

Outcome cfg_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    // The same bytes, checked to read back as the same vehicles, that a file would get.
    QByteArray lf_bytes;
    // On failure *bytes is left as it was, so the outcome has to be checked before the bytes are
    // used.
    const Outcome built = HandlingParser::file_bytes(document, &lf_bytes);
    if (built)
        *bytes = file_write::with_platform_newlines(lf_bytes);
    return built;
}

Outcome json_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    return platform_text(text_exports::json_text(document), bytes);
}

Outcome txt_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    // The heading carries the minute of this call, so two runs over the same document can give
    // different bytes.
    return platform_text(text_exports::txt_report_text(document, QDateTime::currentDateTime()),
                         bytes);
}

Outcome html_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    return platform_text(text_exports::html_page_text(document), bytes);
}

Outcome csv_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    *bytes = csv_export::document_csv(document); // CR LF rows on every system already
    return Outcome::ok();
}

const QList<Format> &rows()
{
    // Built on first use and not changed afterwards: named, labelled and menu hand out pointers
    // into this list, which stay valid only while no row is added or moved.
    static const QList<Format> formats = {
        {QStringLiteral("cfg"), QStringLiteral("CFG"), QStringLiteral("cfg"), &write_cfg,
         &cfg_bytes, QStringLiteral("the handling file"), 1,
         QStringLiteral("the handling file itself (Latin-1), as Save writes it, without a backup")},
        {QStringLiteral("json"), QStringLiteral("JSON"), QStringLiteral("json"),
         &text_exports::export_json, &json_bytes, QStringLiteral("the JSON text"), 4,
         QStringLiteral("every vehicle record as JSON")},
        {QStringLiteral("txt"), QStringLiteral("TXT"), QStringLiteral("txt"),
         &text_exports::export_txt, &txt_bytes, QStringLiteral("the text report"), 2,
         QStringLiteral("the text report (vehicle, mass, top speed, acceleration, drive, engine)")},
        {QStringLiteral("html"), QStringLiteral("HTML"), QStringLiteral("html"),
         &text_exports::export_html, &html_bytes, QStringLiteral("the fleet page"), 3,
         QStringLiteral("the fleet page of vehicle cards")},
        {QStringLiteral("pdf"), QStringLiteral("PDF"), QStringLiteral("pdf"), nullptr, nullptr,
         QStringLiteral("the PDF listing"), 5,
         QStringLiteral("the PDF listing (needs no display)")},
        {QStringLiteral("csv"), QStringLiteral("CSV"), QStringLiteral("csv"),
         &csv_export::export_csv, &csv_bytes, QStringLiteral("the table"), 0,
         QStringLiteral("a spreadsheet table: a header of id and the %1 field names, one row\n"
                        "per vehicle in file order, texts as the file holds them (UTF-8);\n"
                        "a text a spreadsheet would run as a formula (=, +, -, @, TAB or CR,\n"
                        "and no number) gets a leading ', which import removes;\n"
                        "\"handling-tool import csv\" applies an edited table")
             .arg(field_table::FIELD_COUNT)},
    };
    return formats;
}

// The writers given by provide_writer, by format name.
struct Provided {
    std::mutex mutex;
    QList<std::pair<QString, Writer>> writers;
};

// A local static is built at the first call, so a writer can be provided even while other static
// objects are still being set up.
Provided &provided()
{
    static Provided writers;
    return writers;
}

} // namespace

const QList<Format> &all()
{
    return rows();
}

const Format *named(QStringView name)
{
    // The comparison is exact, case included: "pdf" finds the row, "PDF" gives nullptr here but is
    // found by labelled.
    for (const Format &format : all()) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

const Format *labelled(QStringView label)
{
    for (const Format &format : all()) {
        if (format.label == label)
            return &format;
    }
    return nullptr;
}

QList<const Format *> menu()
{
    QList<const Format *> entries;
    for (const Format &format : all()) {
        if (format.menu_place > 0)
            entries.append(&format);
    }
    // The rows from cfg to pdf hold the places 1, 4, 2, 3, 5, so the menu reads CFG, TXT, HTML,
    // JSON, PDF; CSV, at 0, was left out above. The places must stay distinct, since std::sort
    // does not keep the order of equal entries.
    std::sort(entries.begin(), entries.end(),
              [](const Format *a, const Format *b) { return a->menu_place < b->menu_place; });
    return entries;
}

QString dialog_filter(QStringView label, QStringView suffix)
{
    return label.toString() + QStringLiteral(" Files (*.") + suffix.toString() + QLatin1Char(')');
}

void provide_writer(QStringView name, Writer write)
{
    Provided &given = provided();
    const std::lock_guard lock(given.mutex);
    // A second writer for the same name replaces the first, which keeps one entry per name. The
    // name is not checked against the table.
    for (auto &[format, writer] : given.writers) {
        if (format == name) {
            writer = write;
            return;
        }
    }
    given.writers.append({name.toString(), write});
}

Outcome write(const Format &format, const HandlingDocument &document, const QString &path)
{
    // The row's own writer wins: one provided for a format that already has a writer is stored but
    // not used.
    Writer writer = format.write;
    if (!writer) {
        Provided &given = provided();
        // The lock covers only the search. It is released before the writer runs, so a long export
        // does not hold up provide_writer, and a writer may itself call into this list without a
        // deadlock.
        const std::lock_guard lock(given.mutex);
        for (const auto &[name, write] : given.writers) {
            if (name == format.name)
                writer = write;
        }
    }
    if (!writer)
        return Outcome::failure(QStringLiteral("No writer for %1 is available.").arg(format.label));
    return writer(document, path);
}

} // namespace export_formats
