#pragma once

#include "handling/handling_document.h"
#include "handling/outcome.h"

#include <QString>

class QCoreApplication;

// handling-tool's side of the PDF module (pdf_module.h): found from the program's own
// folder only, never through a search path, the environment or the working folder.
namespace cli::pdf_writer {

// Loads the module: beside the program (the build tree, Windows), else in the installed
// program's library folder. Needs an application object, which gives the program's
// folder. False when the module is missing or unusable; write then says why.
bool load();
// The application object of a PDF export, made by the loaded module.
QCoreApplication *make_application(int &argc, char **argv);
// The PDF listing through the loaded module, or the reason the module could not be loaded.
Outcome write(const HandlingDocument &document, const QString &path);

} // namespace cli::pdf_writer
