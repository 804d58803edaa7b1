#include "app/handling_editor.h"

#include "app/prompts.h"
#include "handling/handling_parser.h"
#include "handling/save_sequence.h"
#include "ui/translations.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSettings>

namespace {

const QString ERROR_TITLE = QStringLiteral("Error");

QString not_found_text(const QString &path)
{
    return QStringLiteral("File not found:\n") + QDir::toNativeSeparators(path);
}

// A file whose reading stopped before its end says so: the vehicles after that line
// are missing from the list, and a user who does not know might take the file for whole.
void warn_if_stopped(QWidget *parent, const QString &text)
{
    if (!text.isEmpty())
        prompts::message(parent, prompts::Kind::Warning, QStringLiteral("File read in part"), text);
}

} // namespace

void HandlingEditor::load_file()
{
    // The document about to be replaced may hold the user's only copy of an edit.
    if (!settle_unsaved_edits(QStringLiteral("file_save_before_load")))
        return;
    const QString path = prompts::open_file(this, QStringLiteral("Load"), QString(),
                                            QStringLiteral("Handling (*.cfg *.txt)"));
    if (path.isEmpty())
        return;

    // A file that could not be read must not replace the document or become the Save
    // target: a later Save would write an empty document over it.
    ReadReport report;
    HandlingDocument document = HandlingParser::parse_file(path, &report);
    if (report.status == ReadReport::Status::Unreadable) {
        prompts::message(this, prompts::Kind::Critical, ERROR_TITLE,
                         QStringLiteral("Could not read the file:\n") + report.error);
        return;
    }
    if (report.status == ReadReport::Status::Missing) {
        // Removed between the dialog and the read.
        prompts::message(this, prompts::Kind::Critical, ERROR_TITLE, not_found_text(path));
        return;
    }

    take_document(std::make_shared<HandlingDocument>(std::move(document)), path);
    status_label->setText(QStringLiteral("Loaded: ") + QFileInfo(path).fileName());
    warn_if_stopped(this, stop_text(*data, report));
}

void HandlingEditor::select_game_path()
{
    if (!settle_unsaved_edits(QStringLiteral("file_save_before_game_path")))
        return;
    const QString folder = prompts::existing_folder(this, QStringLiteral("Select Velmoria Folder"));
    if (folder.isEmpty())
        return;

    const QString handling_path = game_handling_file(folder);
    if (!QFileInfo::exists(handling_path)) {
        prompts::message(this, prompts::Kind::Critical, ERROR_TITLE, not_found_text(handling_path));
        return;
    }

    ReadReport report;
    HandlingDocument document = HandlingParser::parse_file(handling_path, &report);
    if (report.status == ReadReport::Status::Missing) {
        prompts::message(this, prompts::Kind::Critical, ERROR_TITLE, not_found_text(handling_path));
        return;
    }
    if (report.status == ReadReport::Status::Unreadable || document.cars.isEmpty()) {
        prompts::message(this, prompts::Kind::Warning, ERROR_TITLE,
                         QStringLiteral("File is empty or corrupt."));
        return;
    }

    if (settings) {
        settings->setValue(QStringLiteral("game_path"), folder);
        settings->sync();
    }
    take_document(std::make_shared<HandlingDocument>(std::move(document)), handling_path);
    status_label->setText(QStringLiteral("Loaded: ") + QFileInfo(handling_path).fileName());
    warn_if_stopped(this, stop_text(*data, report));
}

void HandlingEditor::take_document(std::shared_ptr<HandlingDocument> document, const QString &path)
{
    data = std::move(document);
    // Restore Default gives a vehicle back what it had in the file as last read.
    original_data = std::make_shared<const HandlingDocument>(*data);
    current_filepath = path;
    populate_list();
    apply_combined_filter();
    setWindowModified(false);
    update_window_title();

    // The editor must never go on showing, and storing into, the previous document's
    // vehicle: it shows the new record, or nothing.
    QListWidgetItem *item = nullptr;
    if (current_vehicle) {
        const QList<QListWidgetItem *> found =
            vehicle_list->findItems(*current_vehicle, Qt::MatchExactly);
        if (!found.isEmpty() && data->cars.find(*current_vehicle))
            item = found.front();
    }
    if (item)
        vehicle_list->setCurrentItem(item);
    else
        clear_selection();
}

void HandlingEditor::closeEvent(QCloseEvent *event)
{
    if (settle_unsaved_edits(QStringLiteral("file_save_before_close")))
        event->accept();
    else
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
        prompts::message(this, prompts::Kind::Warning, ERROR_TITLE,
                         QStringLiteral("No file loaded."));
        return false;
    }
    // The whole sequence (read-back check, backup, write) is the core's, shared with the
    // command-line tool; nothing in memory changes when it fails, so the user can save again.
    const save_sequence::SaveResult saved =
        save_sequence::save_with_backup(*current_filepath, *data);
    if (!saved) {
        prompts::message(this, prompts::Kind::Critical, ERROR_TITLE,
                         QStringLiteral("Save failed:\n") + saved.description());
        return false;
    }

    // Saved, nothing is left unsaved, whoever asked (the menu, the shortcut, the close prompt).
    setWindowModified(false);
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_saved")));
    prompts::message(this, prompts::Kind::Information, QStringLiteral("OK"),
                     QStringLiteral("Saved successfully."));
    return true;
}

void HandlingEditor::reset_vehicle()
{
    if (!current_vehicle || !original_data || !data)
        return;
    const VehicleRecord *snapshot = original_data->cars.find(*current_vehicle);
    if (!snapshot)
        return;

    // A copy: later edits of the restored record must never reach the snapshot.
    data->cars.insert(VehicleRecord(*snapshot));

    if (QListWidgetItem *item = vehicle_list->currentItem())
        on_vehicle_selected(item, nullptr);
}
