#include "modpack_support.h"

#include "cli_support.h"
#include "editor_fields.h"

#include "handling/file_backup.h"
#include "handling/handling_parser.h"
#include "handling/handling_text.h"
#include "handling/number_text.h"

#include <QFileInfo>

namespace cli {

QString value_refusal(const QString &key, const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("an empty value would take a token out of the vehicle line");
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return QStringLiteral("the handling file is Latin-1, which cannot hold the character %1").arg(c);
        if (handling_text::is_blank(c.unicode()))
            return QStringLiteral("a value with a blank character would split into two tokens of the vehicle line");
    }
    if (key == field_keys::driveType && text != QLatin1String("F") && text != QLatin1String("R")
        && text != QLatin1String("4"))
        return QStringLiteral("the drive type is F, R or 4; any other text moves the vehicle line's anchor");
    if (key == field_keys::engineType && text != QLatin1String("P") && text != QLatin1String("D")
        && text != QLatin1String("E"))
        return QStringLiteral("the engine type is P, D or E; any other text moves the vehicle line's anchor");
    const editor_fields::Kind *kind = editor_fields::kind_of(key);
    if (kind && *kind != editor_fields::Kind::Text) {
        if (!number_text::parse(text))
            return QStringLiteral("it is not a number");
        if (editor_fields::rewrite(*kind, text).change == editor_fields::Change::OutOfRange)
            return QStringLiteral("it lies beyond the editor's range of -9999999 to 9999999");
    }
    return QString();
}

std::optional<QString> editor_form(const QString &key, const QString &text)
{
    const editor_fields::Kind *kind = editor_fields::kind_of(key);
    if (!kind)
        return std::nullopt;
    const editor_fields::Rewrite rewritten = editor_fields::rewrite(*kind, text);
    if (rewritten.change == editor_fields::Change::NotANumber || rewritten.change == editor_fields::Change::OutOfRange)
        return std::nullopt;
    return rewritten.text;
}

int write_document(const QString &path, const std::optional<QString> &output, const HandlingDocument &document,
                   const QString &report, int ok_status)
{
    const QString target = output.value_or(path);
    if (target == QLatin1String("-")) {
        QString text;
        const Outcome built = HandlingParser::build_text(document, &text);
        if (!built)
            return fail(QStringLiteral("Cannot make the file, so nothing was written: %1.").arg(cause(built.error())));
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                return fail(QStringLiteral("Cannot make the file: Latin-1 cannot hold the character %1.").arg(c));
        }
        print_bytes(text.toLatin1());
        return ok_status;
    }

    const bool in_place = !output || same_file(path, target);
    QString backup;
    if (in_place && QFileInfo::exists(path)) {
        backup = file_backup::backup_path(path);
        const Outcome copied = file_backup::copy_with_metadata(path, backup);
        if (!copied) {
            return fail(QStringLiteral("Cannot back up %1 to %2, so the file was not written (%3).")
                            .arg(shown(path), shown(backup), cause(copied.error())));
        }
    }
    const Outcome written = HandlingParser::save_file(target, document);
    if (!written) {
        QString sentence = failure_sentence(target, QStringLiteral("Cannot write %1"), written.error());
        if (!backup.isEmpty()) {
            sentence.chop(1);
            sentence += QStringLiteral("; the backup %1 holds the file as it was.").arg(shown(backup));
        }
        return fail(sentence);
    }
    print(report);
    return ok_status;
}

} // namespace cli
