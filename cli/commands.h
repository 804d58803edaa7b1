#pragma once

#include <QString>
#include <QStringList>

// One function per command: it takes the arguments after the command's name and
// returns the exit status. Each command's help text lives beside it.
namespace cli {

int run_export(const QStringList &arguments);
int run_check(const QStringList &arguments);
int run_diff(const QStringList &arguments);
int run_get(const QStringList &arguments);
int run_set(const QStringList &arguments);
int run_merge(const QStringList &arguments);
int run_import(const QStringList &arguments);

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
