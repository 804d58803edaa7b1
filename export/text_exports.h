#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QDateTime>
#include <QString>

// The text exports: UTF-8 without byte-order mark, no final line break, each LF written
// as the platform's line separator. The *_text functions give the whole text. The
// export_* functions write into the new file that replaces the target once complete (see
// file_write::Writer) while they make the text; what each holds meanwhile:
// - JSON is made in stretches of records, in file order, each written as soon as the
//   ones before it are: a few stretches at a time.
// - TXT lists the vehicles sorted by identifier: every line of the report is made first
//   (in the records' own order, which is their order in memory) and held until the
//   sorted order is known, about the size of the report, then copied to the file through
//   a buffer of a megabyte.
// - HTML copies the five shown values of every record first, for the same reason, and
//   writes the cards around them in sorted order through that buffer: far less than the
//   page.
namespace text_exports {

QString json_text(const HandlingDocument &document);
QString txt_report_text(const HandlingDocument &document, const QDateTime &local_now);
QString html_page_text(const HandlingDocument &document);

Outcome export_json(const HandlingDocument &document, const QString &path);
Outcome export_txt(const HandlingDocument &document,
                   const QString &path); // uses the local time now
Outcome export_html(const HandlingDocument &document, const QString &path);

} // namespace text_exports
