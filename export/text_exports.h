#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QDateTime>
#include <QString>

// The text exports: each builds its whole text first (LF line breaks, no final break),
// then writes it as UTF-8 without byte-order mark with the platform's line separator.
namespace text_exports {

QString json_text(const HandlingDocument &document);
QString txt_report_text(const HandlingDocument &document, const QDateTime &local_now);
QString html_page_text(const HandlingDocument &document);

Outcome export_json(const HandlingDocument &document, const QString &path);
Outcome export_txt(const HandlingDocument &document, const QString &path);  // uses the local time now
Outcome export_html(const HandlingDocument &document, const QString &path);

} // namespace text_exports
