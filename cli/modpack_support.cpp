#include "modpack_support.h"

#include "cli_support.h"
#include "editor_fields.h"

#include "handling/file_backup.h"
#include "handling/handling_parser.h"
#include "handling/handling_text.h"
#include "handling/save_sequence.h"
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
    const auto unmade = [](const QString &error) {
        return fail(QStringLiteral("Cannot make the changed file, so nothing was written: %1.").arg(cause(error)));
    };
    const QString target = output.value_or(path);
    if (target == QLatin1String("-")) {
        // Made and checked to read back as the same vehicles before a byte goes out.
        QByteArray bytes;
        if (const Outcome built = HandlingParser::file_bytes(document, &bytes); !built)
            return unmade(built.error());
        print_bytes(bytes);
        return ok_status;
    }

    if (!output || same_file(path, target)) {
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(path, document);
        switch (saved.stage) {
        case save_sequence::SaveResult::Stage::Done:
            break;
        case save_sequence::SaveResult::Stage::Check:
            return unmade(saved.error);
        case save_sequence::SaveResult::Stage::Backup:
            return fail(QStringLiteral("Cannot back up %1 to %2, so the file was not written (%3).")
                            .arg(shown(path), shown(file_backup::backup_path(path)), cause(saved.error)));
        case save_sequence::SaveResult::Stage::Write: {
            QString sentence = failure_sentence(path, QStringLiteral("Cannot write %1"), saved.error);
            if (!saved.backup.isEmpty()) {
                sentence.chop(1);
                sentence += QStringLiteral("; the backup %1 holds the file as it was.").arg(shown(saved.backup));
            }
            return fail(sentence);
        }
        }
    } else if (const Outcome written = HandlingParser::save_file(target, document); !written) {
        return fail(failure_sentence(target, QStringLiteral("Cannot write %1"), written.error()));
    }
    print(report);
    return ok_status;
}

} // namespace cli
