#include "pdf_writer.h"

#include "cli_support.h"
#include "pdf_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>

namespace cli::pdf_writer {
namespace {

const pdf_module::Functions *loaded = nullptr;
QString problem = QStringLiteral("the PDF writer was not loaded");

// The module's place: beside the program when it is there (the build tree, and Windows,
// where it is installed beside the program), else the installed program's library
// folder. Both are absolute, from the program's own folder, so that no search path,
// environment variable or working folder chooses the code that runs.
QString module_path()
{
    const QDir program_dir(QCoreApplication::applicationDirPath());
    const QString beside = program_dir.filePath(QStringLiteral(HANDLING_PDF_MODULE));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(
        program_dir.filePath(QStringLiteral(HANDLING_PDF_MODULE_FROM_BIN "/" HANDLING_PDF_MODULE)));
}

} // namespace

bool load()
{
    if (loaded)
        return true;
    const QString path = module_path();
    const QString native = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        problem = QStringLiteral("the PDF writer %1 is missing").arg(native);
        return false;
    }
    // Never unloaded: the application object it makes lives to the end of the program.
    static QLibrary library;
    library.setFileName(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        problem = QStringLiteral("the PDF writer %1 cannot be loaded (%2)")
                      .arg(native, cause(library.errorString()));
        return false;
    }
    const auto entry =
        reinterpret_cast<pdf_module::EntryPoint>(library.resolve(pdf_module::kEntryPoint));
    const pdf_module::Functions *functions = entry ? entry() : nullptr;
    if (!functions || functions->revision != pdf_module::kRevision ||
        std::strcmp(functions->version, HANDLING_VERSION) != 0 ||
        functions->document_size != sizeof(HandlingDocument)) {
        problem =
            QStringLiteral("the PDF writer %1 is not the one of this handling-tool").arg(native);
        return false;
    }
    loaded = functions;
    return true;
}

QCoreApplication *make_application(int &argc, char **argv)
{
    return loaded->make_application(&argc, argv);
}

Outcome write(const HandlingDocument &document, const QString &path)
{
    if (!loaded)
        return Outcome::failure(problem);
    QString error;
    if (!loaded->export_pdf(&document, &path, &error))
        return Outcome::failure(error);
    return Outcome::ok();
}

} // namespace cli::pdf_writer
