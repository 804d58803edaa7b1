#include "app/handling_editor.h"

#include "app/prompts.h"
#include "handling/file_guard.h"
#include "handling/file_platform.h"
#include "handling/handling_parser.h"
#include "handling/line_up.h"
#include "handling/merge.h"
#include "handling/save_sequence.h"
#include "ui/translations.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QUndoStack>

namespace {

QString error_title(const QString &lang)
{
    return texts::strict(lang, QStringLiteral("file_error_title"));
}

QString not_found_text(const QString &lang, const QString &path)
{
    return texts::strict(lang, QStringLiteral("file_not_found")) + u'\n' +
           QDir::toNativeSeparators(path);
}

// A file whose reading stopped before its end says so: the vehicles after that line
// are missing from the list, and a user who does not know might take the file for whole.
void warn_if_stopped(QWidget *parent, const QString &lang, const QString &text)
{
    if (!text.isEmpty())
        prompts::message(parent, prompts::Kind::Warning,
                         texts::strict(lang, QStringLiteral("file_read_in_part_title")), text);
}

bool same_bytes(const file_guard::Fingerprint &a, const file_guard::Fingerprint &b)
{
    return a.exists == b.exists && a.size == b.size && a.hash == b.hash;
}

QString value_text(QAnyStringView text)
{
    return text.isEmpty() ? QStringLiteral("\"\"") : text.toString();
}

// The one text of taken_by_merge's lines that is no value: a member the record lacks.
QString none_text(const texts::TextMap &t)
{
    return t.value(QStringLiteral("recent_none"));
}

// What a merged document took in from the file on disk: every vehicle added or removed
// and every value that is not what the window held, one a line ("BANSHEE mass: 1400 ->
// 1444"), so that nothing comes in or goes out unsaid.
QStringList taken_by_merge(const HandlingDocument &ours, const HandlingDocument &merged,
                           const texts::TextMap &t)
{
    QStringList lines;
    for (const VehicleRecord &record : merged.cars) {
        const VehicleRecord *before = ours.cars.find(record.id);
        if (!before) {
            lines << t.value(QStringLiteral("merge_added")).arg(record.id);
            continue;
        }
        if (*before == record)
            continue;
        for (const auto &[key, text] : record.fields()) {
            const std::optional<QAnyStringView> old = before->value(key);
            if (!old || *old != text)
                lines << QStringLiteral("%1 %2: %3 -> %4")
                             .arg(record.id, key, old ? value_text(*old) : none_text(t),
                                  value_text(text));
        }
        for (const auto &[key, text] : before->fields()) {
            if (!record.has(key))
                lines << QStringLiteral("%1 %2: %3 -> %4")
                             .arg(record.id, key, value_text(text), none_text(t));
        }
        // Tokens that no field names, lined up as the merge lined them up (by offset from
        // the drive type after it), and named by their position in the merged line.
        for (const line_up::Row &row : line_up::lined_up(before, &record)) {
            if (line_up::member_at(row.place) >= 0)
                continue;
            const std::optional<QLatin1StringView> was = row.token(before, 0);
            const std::optional<QLatin1StringView> now = row.token(&record, 1);
            if (now != was)
                lines << QStringLiteral("%1 %2: %3 -> %4")
                             .arg(record.id,
                                  t.value(QStringLiteral("merge_token"))
                                      .arg(row.position[1] >= 0 ? row.position[1] : row.position[0]),
                                  was ? value_text(*was) : none_text(t),
                                  now ? value_text(*now) : none_text(t));
        }
    }
    for (const VehicleRecord &record : ours.cars) {
        if (!merged.cars.find(record.id))
            lines << t.value(QStringLiteral("merge_removed")).arg(record.id);
    }
    return lines;
}

} // namespace

void HandlingEditor::load_file()
{
    // The document about to be replaced may hold the user's only copy of an edit.
    if (!settle_unsaved_edits(QStringLiteral("file_save_before_load")))
        return;
    const QString path =
        prompts::open_file(this, texts::strict(current_lang, QStringLiteral("file_load_caption")),
                           QString(), texts::strict(current_lang, QStringLiteral("file_filter")));
    if (path.isEmpty())
        return;
    open_path(path);
}

bool HandlingEditor::open_path(const QString &given)
{
    // Absolute, so that the Save target and the Recent Files entry stay the same file
    // whatever the working folder becomes.
    const QString path = QFileInfo(given).absoluteFilePath();
    // A file that could not be read must not replace the document or become the Save
    // target: a later Save would write an empty document over it.
    ReadReport report;
    HandlingDocument document = HandlingParser::parse_file(path, &report);
    if (report.status == ReadReport::Status::Unreadable) {
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         texts::strict(current_lang, QStringLiteral("file_unreadable")) + u'\n' +
                             report.error);
        return false;
    }
    if (report.status == ReadReport::Status::Missing) {
        // Removed between the dialog and the read, or a name given that is not there.
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         not_found_text(current_lang, path));
        return false;
    }

    take_document(std::make_shared<HandlingDocument>(std::move(document)), path);
    remember_disk_state(report.fingerprint);
    remember_recent(path);
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_loaded"))
                              .arg(QFileInfo(path).fileName()));
    warn_if_stopped(this, current_lang, stop_text(*data, report, current_lang));
    return true;
}

void HandlingEditor::select_game_path()
{
    if (!settle_unsaved_edits(QStringLiteral("file_save_before_game_path")))
        return;
    const QString folder = prompts::existing_folder(
        this, texts::strict(current_lang, QStringLiteral("file_game_path_caption")));
    if (folder.isEmpty())
        return;

    const QString handling_path = game_handling_file(folder);
    if (!QFileInfo::exists(handling_path)) {
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         not_found_text(current_lang, handling_path));
        return;
    }

    ReadReport report;
    HandlingDocument document = HandlingParser::parse_file(handling_path, &report);
    if (report.status == ReadReport::Status::Missing) {
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         not_found_text(current_lang, handling_path));
        return;
    }
    if (report.status == ReadReport::Status::Unreadable || document.cars.isEmpty()) {
        prompts::message(this, prompts::Kind::Warning, error_title(current_lang),
                         texts::strict(current_lang, QStringLiteral("file_empty_or_corrupt")));
        return;
    }

    if (settings) {
        settings->setValue(QStringLiteral("game_path"), folder);
        settings->sync();
    }
    take_document(std::make_shared<HandlingDocument>(std::move(document)), handling_path);
    remember_disk_state(report.fingerprint);
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_loaded"))
                              .arg(QFileInfo(handling_path).fileName()));
    warn_if_stopped(this, current_lang, stop_text(*data, report, current_lang));
}

void HandlingEditor::take_document(std::shared_ptr<HandlingDocument> document, const QString &path)
{
    data = std::move(document);
    // Restore Default gives a vehicle back what it had in the file as last read.
    original_data = std::make_shared<const HandlingDocument>(*data);
    // A new file starts a new history, clean as read.
    undo_stack->clear();
    current_filepath = path;
    populate_list();
    apply_combined_filter();
    setWindowModified(false);
    update_window_title();

    // The editor must never go on showing, and storing into, the previous document's
    // vehicle: it shows the new record, or nothing.
    const int row = current_vehicle && std::as_const(data->cars).find(*current_vehicle)
                        ? row_of(*current_vehicle)
                        : -1;
    if (row >= 0)
        vehicle_list->setCurrentRow(row);
    else
        clear_selection();

    // A merge's conflict left in the file holds both sides' lines of a vehicle, and the
    // reader keeps the last: a Save would settle the conflict without the user seeing it.
    const QList<qsizetype> markers = handling_merge::conflict_marker_lines(data->raw_lines);
    if (!markers.isEmpty()) {
        prompts::message(this, prompts::Kind::Warning,
                         texts::strict(current_lang, QStringLiteral("file_conflict_title")),
                         texts::strict(current_lang, QStringLiteral("file_conflict_text"))
                             .arg(markers.front() + 1)
                             .arg(markers.size()));
    }
}

void HandlingEditor::closeEvent(QCloseEvent *event)
{
    if (settle_unsaved_edits(QStringLiteral("file_save_before_close"))) {
        // Where the window was left is where the next start opens it.
        save_window_state();
        event->accept();
    } else
        event->ignore();
}

bool HandlingEditor::settle_unsaved_edits(const QString &question_key)
{
    if (!isWindowModified() || !data)
        return true;
    const prompts::Choice choice = prompts::save_discard_cancel(
        this, texts::strict(current_lang, QStringLiteral("file_unsaved_title")),
        texts::strict(current_lang, question_key).arg(document_name()),
        current_filepath.has_value());
    switch (choice) {
    case prompts::Choice::Save:
        // Goes on only when the edits are on the disk.
        return current_filepath && save_current_file();
    case prompts::Choice::Discard:
        return true;
    case prompts::Choice::Cancel:
        return false;
    }
    return false;
}

bool HandlingEditor::save_current_file()
{
    if (!current_filepath || !data) {
        prompts::message(this, prompts::Kind::Warning, error_title(current_lang),
                         texts::strict(current_lang, QStringLiteral("file_none_loaded")));
        return false;
    }
    const QString path = *current_filepath;
    // The whole sequence (lock, read-back check, backup, write) is the core's, shared with
    // the command-line tool; nothing in memory changes when it fails, so the user can save
    // again. It writes nothing over a file that is no longer what this window last read or
    // wrote. A file that is gone holds nothing to lose: it is written anew, unless another
    // program puts one there meanwhile.
    save_sequence::SaveGuard guard;
    switch (file_platform::facts(path).kind) {
    case file_platform::Kind::Missing:
        guard.expected = file_guard::fingerprint_of(path);
        break;
    case file_platform::Kind::Regular:
        if (disk_state) {
            // A file whose bytes are still the ones read holds no other change, whatever
            // touched its time; the core checks again under the lock.
            const file_guard::Fingerprint now = file_guard::fingerprint_of(path);
            guard.expected = same_bytes(now, *disk_state) ? now : *disk_state;
        }
        break;
    case file_platform::Kind::Folder:
    case file_platform::Kind::Other:
        // A fifo or device is written into and keeps nothing to lose; a folder fails.
        break;
    }
    save_sequence::SaveResult result = save_sequence::save_with_backup(path, *data, guard);
    if (result.stage != save_sequence::SaveResult::Stage::Changed)
        return finish_save(result);

    const auto text = [this](const char *key) {
        return texts::strict(current_lang, QString::fromLatin1(key));
    };
    // While the question is open the window is not read again behind it: the answer is
    // about the document it shows.
    if (disk_settle_timer_)
        disk_settle_timer_->stop();
    const QSignalBlocker quiet(disk_watcher_);
    const prompts::ChangedChoice choice = prompts::merge_overwrite_cancel(
        this, text("file_changed_title"), text("file_changed_text").arg(QFileInfo(path).fileName()),
        prompts::ChangedButtons{text("file_merge"), text("file_overwrite"), text("file_cancel")});
    switch (choice) {
    case prompts::ChangedChoice::Merge:
        return merge_and_save();
    case prompts::ChangedChoice::Overwrite:
        // The user's word: the other program's change goes, into the backup.
        return finish_save(save_sequence::save_with_backup(path, *data));
    case prompts::ChangedChoice::Cancel:
        // A window without unsaved edits catches up with the file now.
        if (disk_settle_timer_)
            disk_settle_timer_->start();
        break;
    }
    return false;
}

bool HandlingEditor::merge_and_save()
{
    const QString path = *current_filepath;
    // Held from reading the other program's file to writing the merge, so that no third
    // change can slip in between.
    QString busy;
    const std::unique_ptr<file_guard::WriteLock> lock = file_guard::lock_for_writing(path, &busy);
    if (!lock) {
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         texts::strict(current_lang, QStringLiteral("file_save_failed")) + u'\n' +
                             busy);
        return false;
    }
    ReadResult theirs = HandlingParser::read(path);
    QString unusable;
    if (theirs.report.status == ReadReport::Status::Missing)
        unusable = not_found_text(current_lang, path);
    else if (theirs.report.status == ReadReport::Status::Unreadable)
        unusable = texts::strict(current_lang, QStringLiteral("file_unreadable")) + u'\n' +
                   theirs.report.error;
    else if (theirs.report.stopped_at_line >= 0)
        // Its vehicles after that line would look removed to the merge.
        unusable = stop_text(theirs.document, theirs.report, current_lang);
    if (!unusable.isEmpty()) {
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         texts::strict(current_lang, QStringLiteral("file_merge_unusable")) +
                             u'\n' + unusable);
        return false;
    }

    // The merge compares documents as the reader makes them, each value the text of its
    // token; an edited record keeps its old tokens, so both sides go in as their text.
    HandlingDocument base;
    HandlingDocument ours;
    for (const auto &[from, to] : {std::pair{original_data.get(), &base}, {data.get(), &ours}}) {
        if (!from)
            continue;
        QByteArray bytes;
        if (const Outcome made = HandlingParser::file_bytes(*from, &bytes); !made) {
            prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                             texts::strict(current_lang, QStringLiteral("file_save_failed")) +
                                 u'\n' + made.error());
            return false;
        }
        *to = HandlingParser::read_bytes(bytes).document;
    }
    handling_merge::Result merged = handling_merge::merge(base, ours, theirs.document);
    if (!merged.conflicts.isEmpty()) {
        QStringList lines;
        for (const handling_merge::Conflict &conflict : merged.conflicts)
            lines << handling_merge::describe(conflict);
        prompts::message(this, prompts::Kind::Warning,
                         texts::strict(current_lang, QStringLiteral("file_changed_title")),
                         texts::strict(current_lang, QStringLiteral("file_merge_conflicts")) +
                             u'\n' + lines.join(u'\n'));
        return false;
    }

    const QStringList taken =
        taken_by_merge(ours, merged.document, texts::language_or_english(current_lang));
    take_merged_document(std::move(merged.document));
    // The window now holds the other program's file with the edits on top: that file is
    // the base from here on, also when the write below fails.
    original_data = std::make_shared<const HandlingDocument>(std::move(theirs.document));
    disk_state = theirs.report.fingerprint;

    save_sequence::SaveGuard guard;
    guard.expected = theirs.report.fingerprint;
    guard.take_lock = false;
    return finish_save(save_sequence::save_with_backup(path, *data, guard),
                       taken.isEmpty()
                           ? QString()
                           : texts::strict(current_lang, QStringLiteral("file_merge_taken")) +
                                 u'\n' + taken.join(u'\n'));
}

void HandlingEditor::take_merged_document(HandlingDocument merged)
{
    // One step of the undo history: the list, the fields and the marks follow, and undo
    // gives back the window's document as it was before the merge.
    replace_document_undoably(std::move(merged),
                              texts::strict(current_lang, QStringLiteral("file_merge")));
}

bool HandlingEditor::finish_save(const save_sequence::SaveResult &result, const QString &taken)
{
    if (!result) {
        prompts::message(this, prompts::Kind::Critical, error_title(current_lang),
                         texts::strict(current_lang, QStringLiteral("file_save_failed")) + u'\n' +
                             result.description());
        return false;
    }
    // What was written is the base of the next merge, of Restore Default and of the marks,
    // and what the watcher takes for this window's own write.
    original_data = std::make_shared<const HandlingDocument>(*data);
    remember_disk_state(result.written);

    // Saved, nothing is left unsaved, whoever asked (the menu, the shortcut, the close prompt).
    undo_stack->setClean();
    setWindowModified(false);
    refresh_marks();
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_saved")));
    prompts::message(this, prompts::Kind::Information,
                     texts::strict(current_lang, QStringLiteral("file_saved_title")),
                     texts::strict(current_lang, QStringLiteral("file_saved_text")) +
                         (taken.isEmpty() ? QString() : QStringLiteral("\n\n") + taken));
    return true;
}

void HandlingEditor::remember_disk_state(const file_guard::Fingerprint &fingerprint)
{
    disk_state = fingerprint;
    if (!disk_watcher_) {
        disk_watcher_ = new QFileSystemWatcher(this);
        disk_settle_timer_ = new QTimer(this);
        disk_settle_timer_->setSingleShot(true);
        disk_settle_timer_->setInterval(200);
        connect(disk_settle_timer_, &QTimer::timeout, this,
                &HandlingEditor::on_save_target_changed);
        // A file replaced by renaming drops out of the watch, and one removed and made
        // again only shows in its folder: both are watched, and the file put back.
        const auto changed = [this] {
            if (current_filepath && QFileInfo::exists(*current_filepath) &&
                !disk_watcher_->files().contains(*current_filepath))
                disk_watcher_->addPath(*current_filepath);
            disk_settle_timer_->start();
        };
        connect(disk_watcher_, &QFileSystemWatcher::fileChanged, this, changed);
        connect(disk_watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    }
    const QStringList watched = disk_watcher_->files() + disk_watcher_->directories();
    if (!watched.isEmpty())
        disk_watcher_->removePaths(watched);
    if (!current_filepath)
        return;
    const QString folder = QFileInfo(*current_filepath).absolutePath();
    if (QFileInfo(folder).isDir())
        disk_watcher_->addPath(folder);
    if (QFileInfo::exists(*current_filepath))
        disk_watcher_->addPath(*current_filepath);
}

void HandlingEditor::on_save_target_changed()
{
    if (!current_filepath)
        return;
    const QString path = *current_filepath;
    // Only a regular file is read again: a fifo would wait for a writer.
    if (isWindowModified() || file_platform::facts(path).kind != file_platform::Kind::Regular)
        return;
    // This window's own Save, or a change that left the bytes as they were: nothing to do.
    // With unsaved edits the window keeps them; its next Save asks what to do.
    if (disk_state && same_bytes(file_guard::fingerprint_of(path), *disk_state))
        return;
    ReadResult read = HandlingParser::read(path);
    if (read.report.status != ReadReport::Status::Read)
        return;
    // A file read only in part is not put in place of a whole one behind the user's back.
    if (read.report.stopped_at_line >= 0 && read.document.cars.size() < data->cars.size())
        return;
    take_document(std::make_shared<HandlingDocument>(std::move(read.document)), path);
    remember_disk_state(read.report.fingerprint);
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_reloaded"))
                              .arg(QFileInfo(path).fileName()));
}

void HandlingEditor::reset_vehicle()
{
    if (!current_vehicle || !original_data || !data)
        return;
    const VehicleRecord *snapshot = original_data->cars.find(*current_vehicle);
    if (!snapshot)
        return;

    // A copy: later edits of the restored record must never reach the snapshot. Restoring
    // what the vehicle already holds changes nothing and is no step of the history.
    HandlingDocument after = *data;
    after.cars.insert(VehicleRecord(*snapshot));
    replace_document_undoably(std::move(after),
                              *current_vehicle + QStringLiteral(": ") +
                                  texts::strict(current_lang, QStringLiteral("action_reset")));
}
