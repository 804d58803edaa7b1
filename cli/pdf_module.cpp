// The module that handling-tool loads for "export pdf": the editor's PDF writer and the
// graphical application object it needs.

#include "cli/pdf_module.h"

#include "export/pdf_export.h"

#include <QDir>
#include <QGuiApplication>

namespace {

// The listing draws text, which needs a graphical application object. It never opens a
// window, so the offscreen platform does, and no display is needed.
QCoreApplication *make_application(int *argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_WIN
    // The offscreen platform looks for fonts only in Qt's own folder (<Qt>/lib/fonts),
    // which a Windows installation does not have: without this the pages carry no text.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
        const QString windows = qEnvironmentVariable("SystemRoot", qEnvironmentVariable("WINDIR"));
        if (!windows.isEmpty())
            qputenv("QT_QPA_FONTDIR", QDir(windows).filePath(QStringLiteral("Fonts")).toUtf8());
    }
#endif
    return new QGuiApplication(*argc, argv);
}

bool export_pdf(const HandlingDocument *document, const QString *path, QString *error)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        *error = QStringLiteral("the PDF writer needs a graphical application object");
        return false;
    }
    const Outcome written = pdf_export::export_pdf(*document, *path);
    if (!written)
        *error = written.error();
    return written.succeeded();
}

const pdf_module::Functions functions{pdf_module::kRevision, HANDLING_VERSION,
                                      sizeof(HandlingDocument), &make_application, &export_pdf};

} // namespace

extern "C" Q_DECL_EXPORT const pdf_module::Functions *handling_pdf_module()
{
    return &functions;
}
