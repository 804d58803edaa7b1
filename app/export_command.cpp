#include "app/handling_editor.h"

#include "app/prompts.h"
#include "export/export_formats.h"
#include "export/pdf_export.h"
#include "export/text_exports.h"
#include "handling/file_backup.h"
#include "ui/translations.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Where a path leads once every symbolic link on the way is followed, also when nothing
// is there yet (a new file in an existing folder, or a link that points nowhere yet).
QString resolved(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) {
        QString target = info.symLinkTarget();
        if (target.isEmpty())
            break;
        info = QFileInfo(target);
    }
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

// Whether the two paths name one file: the same file on the disk (through hard and
// symbolic links), or the same place when a file is not there yet.
bool same_file(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
        // Without a file at both paths (or where the system gives no file identity, which
        // leaves hard links untold) the places are compared once every link is followed.
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return QString::compare(resolved(a), resolved(b), cs) == 0;
}

} // namespace

// An export writes a copy of the whole document elsewhere: it changes nothing in the
// document or in the window (no Save target, no backup, no status text).
void HandlingEditor::export_as(const QString &format)
{
    // The editor links the PDF writer itself.
    static const bool pdf_provided =
        (export_formats::provide_writer(u"pdf", &pdf_export::export_pdf), true);
    Q_UNUSED(pdf_provided);

    const export_formats::Format *chosen = export_formats::labelled(format);
    if (chosen && chosen->menu_place == 0)
        chosen = nullptr; // offered by handling-tool only
    const QString suffix = chosen ? chosen->suffix : format.toLower();
    const QString path =
        prompts::save_file(this, QStringLiteral("Exportar"), QStringLiteral("handling.") + suffix,
                           export_formats::dialog_filter(format, suffix));
    if (path.isEmpty())
        return;

    Outcome outcome = Outcome::ok();
    if (!data)
        outcome = Outcome::failure(QStringLiteral("No handling file is loaded."));
    else if (current_filepath && (same_file(path, *current_filepath) ||
                                  same_file(path, file_backup::backup_path(*current_filepath))))
        // An export there would put another format (or a copy without backup) in place
        // of the user's handling file, or of the one copy of it as it was before Save.
        outcome =
            Outcome::failure(texts::strict(current_lang, QStringLiteral("file_export_onto_target"))
                                 .arg(QDir::toNativeSeparators(path)));
    else if (chosen)
        outcome = export_formats::write(*chosen, *data, path);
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
