#include "modpack_support.h"

#include "cli_support.h"

#include "handling/file_backup.h"
#include "handling/file_write.h"
#include "handling/handling_parser.h"
#include "handling/save_sequence.h"

#include <QFileInfo>

namespace cli {

bool writes_in_place(const QString &path, const std::optional<QString> &output)
{
    return !output || (*output != QLatin1String("-") && same_file(path, *output));
}

save_sequence::SaveGuard rewrite_guard(const QString &path)
{
    // The lock taken for the read, if the command read the file so, is held already; the
    // file must still be what was read.
    save_sequence::SaveGuard guard;
    if (const file_guard::Fingerprint *read = rewrite_fingerprint(path)) {
        guard.expected = *read;
        guard.take_lock = false;
    }
    return guard;
}

int write_document(const QString &path, const std::optional<QString> &output,
                   const HandlingDocument &document, const QString &report, int ok_status)
{
    const auto unmade = [](const QString &error) {
        return fail(QStringLiteral("Cannot make the changed file, so nothing was written: %1.")
                        .arg(cause(error)));
    };
    const QString target = output.value_or(path);
    if (target == QLatin1String("-")) {
        // Made and checked to read back as the same vehicles before a byte goes out.
        QByteArray bytes;
        if (const Outcome built = HandlingParser::file_bytes(document, &bytes); !built)
            return unmade(built.error());
        print_bytes(file_write::with_platform_newlines(std::move(bytes))); // as a file gets them
        return ok_status;
    }

    if (!output || same_file(path, target)) {
        const save_sequence::SaveResult saved =
            save_sequence::save_with_backup(path, document, rewrite_guard(path));
        release_rewrite(path);
        switch (saved.stage) {
        case save_sequence::SaveResult::Stage::Done:
            note_file_written(path);
            break;
        case save_sequence::SaveResult::Stage::Check:
            return unmade(saved.error);
        case save_sequence::SaveResult::Stage::Changed:
        case save_sequence::SaveResult::Stage::Locked:
            return fail(cause(saved.error) + QLatin1Char('.'));
        case save_sequence::SaveResult::Stage::Backup:
            return fail(
                QStringLiteral("Cannot back up %1 to %2, so the file was not written (%3).")
                    .arg(shown(path), shown(file_backup::backup_path(path)), cause(saved.error)));
        case save_sequence::SaveResult::Stage::Write: {
            QString sentence =
                failure_sentence(path, QStringLiteral("Cannot write %1"), saved.error);
            if (!saved.backup.isEmpty()) {
                sentence.chop(1);
                sentence += QStringLiteral("; the backup %1 holds the file as it was.")
                                .arg(shown(saved.backup));
            }
            return fail(sentence);
        }
        }
    } else if (const Outcome written = HandlingParser::save_file(target, document); !written) {
        return fail(failure_sentence(target, QStringLiteral("Cannot write %1"), written.error()));
    } else {
        note_file_written(target);
    }
    print(report);
    return ok_status;
}

} // namespace cli
