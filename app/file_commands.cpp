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
#include <QUndoStack>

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
    // A new file starts a new history, clean as read.
    undo_stack->clear();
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
    if (!isWindowModified() || !data) {
        event->accept();
        return;
    }
    const QString name = document_name();
    const prompts::Choice choice =
        prompts::save_discard_cancel(this, QStringLiteral("Unsaved changes"),
                                     QStringLiteral("Save changes to %1 before closing?").arg(name),
                                     current_filepath.has_value());
    switch (choice) {
    case prompts::Choice::Save:
        if (current_filepath && save_current_file())
            event->accept();
        else
            event->ignore();
        return;
    case prompts::Choice::Discard:
        event->accept();
        return;
    case prompts::Choice::Cancel:
        event->ignore();
        return;
    }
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
    // Restore Default and the marks now go by the file as saved.
    original_data = std::make_shared<const HandlingDocument>(*data);
    undo_stack->setClean();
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

    // A copy: later edits of the restored record must never reach the snapshot. Restoring
    // what the vehicle already holds changes nothing and is no step of the history.
    HandlingDocument after = *data;
    after.cars.insert(VehicleRecord(*snapshot));
    replace_document_undoably(std::move(after),
                              *current_vehicle + QStringLiteral(": ") +
                                  texts::strict(current_lang, QStringLiteral("action_reset")));
}
