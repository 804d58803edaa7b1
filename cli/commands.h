#pragma once

#include "cli_support.h"

#include <QString>
#include <QStringList>

// One function per command that returns the exit status. Most take their options parsed
// by their form (run_with_options); set and merge read some arguments of their own first
// and take the arguments after the command's name. Each command's form and help text live
// beside it.
namespace cli {

const CommandForm &export_form();
const CommandForm &check_form();
const CommandForm &diff_form();
const CommandForm &get_form();
const CommandForm &import_form();
int run_export(const Options &options);
int run_check(const Options &options);
int run_diff(const Options &options);
int run_get(const Options &options);
int run_import(const Options &options);
int run_set(const QStringList &arguments);
int run_merge(const QStringList &arguments);

// Whether the arguments of export ask for a PDF, which needs a graphical application object.
bool export_needs_gui(const QStringList &arguments);

QString export_help();
QString check_help();
QString diff_help();
QString get_help();
QString set_help();
QString merge_help();
QString import_help();

} // namespace cli
