#pragma once

#include "handling/handling_document.h"

#include <QString>

#include <cstddef>

class QCoreApplication;

// The PDF writer as a module of its own, which handling-tool loads for "export pdf" only:
// Qt Gui and PrintSupport, and the dozens of libraries under them, cost every other
// command a good part of its time just to be mapped and linked at start-up.
//
// The tool and the module pass the editor's own types, so they must come from one build:
// the revision of this table, the version and the document's size say whether they do.
namespace pdf_module {

inline constexpr int kRevision = 1;

struct Functions {
    int revision; // first, so that a table of another revision is never read further
    const char *version;
    std::size_t document_size;
    // The application object of a PDF export: a QGuiApplication on the offscreen platform.
    QCoreApplication *(*make_application)(int *argc, char **argv);
    // Writes the listing; false with the reason in *error.
    bool (*export_pdf)(const HandlingDocument *document, const QString *path, QString *error);
};

// The module's one exported function: extern "C" const Functions *handling_pdf_module().
inline constexpr char kEntryPoint[] = "handling_pdf_module";
using EntryPoint = const Functions *(*)();

} // namespace pdf_module
