#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Fixed category membership by exact identifier; "QUAD" and "BF400" stand in two.
const QList<std::pair<QString, QStringList>> &VEHICLE_CATEGORIES();
// The identifiers listed under a category key; empty for a key the table lacks.
const QStringList &category_members(const QString &key);
// "all" then the six category keys, the order of the Filters menu.
const QStringList &filter_keys();
