#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QString>

// The PDF listing: one row per vehicle (identifier, mass, top speed), 57 rows an A4
// page. Needs a QGuiApplication (the offscreen platform will do).
namespace pdf_export {
Outcome export_pdf(const HandlingDocument &document, const QString &path);
}
