#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QDateTime>
#include <QString>

// The text exports: UTF-8 without byte-order mark, no final line break, each LF written
// as the platform's line separator. The *_text functions give the whole text; the
// export_* functions stream it into the new file that replaces the target once complete
// (see file_write::Writer), so an export holds a bounded buffer, not the whole text.
namespace text_exports {

QString json_text(const HandlingDocument &document);
QString txt_report_text(const HandlingDocument &document, const QDateTime &local_now);
QString html_page_text(const HandlingDocument &document);

Outcome export_json(const HandlingDocument &document, const QString &path);
Outcome export_txt(const HandlingDocument &document,
                   const QString &path); // uses the local time now
Outcome export_html(const HandlingDocument &document, const QString &path);

} // namespace text_exports
