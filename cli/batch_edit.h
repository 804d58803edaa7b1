#pragma once

#include <QString>
#include <QStringList>

// set FILE --all|--category KEY|--match TEXT EDIT...: one change on every vehicle chosen.
namespace cli {

// Whether set's arguments choose vehicles by --all, --category or --match.
bool is_batch_set(const QStringList &arguments);
int run_batch_set(const QStringList &arguments);
QString batch_set_help();

} // namespace cli
