#include "app/handling_editor.h"

#include "app/prompts.h"
#include "export/pdf_export.h"
#include "export/text_exports.h"
#include "handling/handling_parser.h"

// An export writes a copy of the whole document elsewhere: it changes nothing in the
// document or in the window (no Save target, no backup, no status text).
void HandlingEditor::export_as(const QString &format)
{
    const QString suffix = format.toLower();
    const QString path =
        prompts::save_file(this, QStringLiteral("Exportar"), QStringLiteral("handling.") + suffix,
                           format + QStringLiteral(" Files (*.") + suffix + QStringLiteral(")"));
    if (path.isEmpty())
        return;

    Outcome outcome = Outcome::ok();
    if (!data)
        outcome = Outcome::failure(QStringLiteral("No handling file is loaded."));
    else if (format == QLatin1String("TXT"))
        outcome = export_txt(path);
    else if (format == QLatin1String("HTML"))
        outcome = export_html(path);
    else if (format == QLatin1String("PDF"))
        outcome = export_pdf(path);
    else if (format == QLatin1String("JSON"))
        outcome = text_exports::export_json(*data, path);
    else if (format == QLatin1String("CFG"))
        outcome = HandlingParser::save_file(path, *data);
    else
        // Nothing was written, so this must not end in the success box.
        outcome = Outcome::failure(QStringLiteral("Unknown export format: ") + format);

    if (outcome) {
        prompts::message(this, prompts::Kind::Information, QStringLiteral("Éxito"),
                         QStringLiteral("Archivo exportado correctamente como ") + format);
    } else {
        prompts::message(this, prompts::Kind::Critical, QStringLiteral("Error"),
                         QStringLiteral("No se pudo exportar:\n") + outcome.error());
    }
}

Outcome HandlingEditor::export_txt(const QString &path)
{
    if (!data)
        return Outcome::failure(QStringLiteral("No handling file is loaded."));
    return text_exports::export_txt(*data, path);
}

Outcome HandlingEditor::export_html(const QString &path)
{
    if (!data)
        return Outcome::failure(QStringLiteral("No handling file is loaded."));
    return text_exports::export_html(*data, path);
}

Outcome HandlingEditor::export_pdf(const QString &path)
{
    if (!data)
        return Outcome::failure(QStringLiteral("No handling file is loaded."));
    return pdf_export::export_pdf(*data, path);
}
