#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The UI text table: for each language code ("en", "es", "ru", "jp") the same keys.
namespace texts {

using TextMap = QHash<QString, QString>;

// Language code -> key -> text.
extern const QHash<QString, TextMap> TRANSLATIONS;
// "en", "es", "ru", "jp", in this order.
const QStringList &language_codes();
// The keys in table order.
const QStringList &keys();

// Strict lookup: the key's text in that language (both must be in the table).
QString strict(const QString &lang, const QString &key);
// Language fallback: the texts of lang, or the English texts for a code not in the table.
const TextMap &language_or_english(const QString &lang);
// Key fallback: the key's text in texts, or fallback when texts lacks it.
QString key_or(const TextMap &texts, const QString &key, const QString &fallback);
// A table text as a group title or button takes it: Qt reads "&" there as the mark of
// a keyboard shortcut and shows the next letter underlined, so each "&" is doubled.
QString widget_text(const QString &text);

} // namespace texts
