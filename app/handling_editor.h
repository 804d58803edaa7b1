#pragma once

#include "app/vehicle_list.h"
#include "handling/field_defs.h"
#include "handling/handling_document.h"
#include "handling/handling_parser.h"
#include "handling/outcome.h"
#include "handling/save_sequence.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCloseEvent;
class QDialog;
class QFileSystemWatcher;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QSettings;
class QSplitter;
class QTimer;
class QUndoStack;
class QVBoxLayout;
class QWidget;

class AboutDialog;
class BarComparator;
class InteractiveCalculator;
class SettingsDialog;
class TechnicalGuide;

// The main window: the vehicle list, the field editor and every command. It owns all
// working state of the program.
class HandlingEditor : public QMainWindow {
    Q_OBJECT
public:
    struct FieldWidgets {
        QWidget *editor = nullptr; // QDoubleSpinBox, QSpinBox or QLineEdit, by kind
        QLabel *label = nullptr;
        FieldKind kind = FieldKind::Decimal;
    };

    HandlingEditor();
    ~HandlingEditor() override;

    // ---- frame and list: app/handling_editor.cpp ----
    void setup_ui();
    void populate_list();

    // ---- field editor: app/field_editor.cpp ----
    void build_field_groups();
    // The list's current row changed: the editor shows that vehicle. No row, or a row the
    // filter hides, changes nothing.
    void on_vehicle_selected(const QModelIndex &current);
    // Stores the one field the user changed; the record's other members keep their texts.
    void on_field_changed(const QString &key);
    const FieldWidgets *field(const QString &key) const;
    // The state before any selection: no vehicle, the initial title, no picture, the
    // fields at zero; edits are stored nowhere.
    void clear_selection();

    // ---- search and category filter: app/vehicle_filter.cpp ----
    void set_filter(const QString &key);
    void apply_combined_filter();

    // ---- menu bar and dialogs: app/menu_bar.cpp ----
    void setup_menubar();
    void open_settings_dialog();
    // The Settings dialog on the current language and stored theme, its choices
    // connected to apply_theme and change_lang.
    std::unique_ptr<SettingsDialog> make_settings_dialog();
    // The Tools and Help entries; each returns the new modeless dialog, or null when its
    // guard fails.
    InteractiveCalculator *open_calculator();
    BarComparator *open_comparator();
    TechnicalGuide *open_guide();
    AboutDialog *open_about();

    // ---- file commands: app/file_commands.cpp ----
    void load_file();
    void select_game_path();
    // True when the file was saved (nothing is then left unsaved); false when there was
    // nothing to save or it failed (the user has been told why).
    bool save_current_file();
    void reset_vehicle();
    // After a successful Load or Game Path: the new document becomes the snapshot, the
    // list shows what the search and the category say, and the editor shows the new
    // record of the selected vehicle, or no selection when the document has none.
    void take_document(std::shared_ptr<HandlingDocument> document, const QString &path);

    // ---- undo history and marks of unsaved changes: app/edit_history.cpp ----
    // Replaces the whole document as one step of the undo history (Restore Default, a
    // merge): the list, the fields and the marks follow, and undo gives the document back
    // exactly as it was. Nothing is recorded when after equals the current document.
    void replace_document_undoably(HandlingDocument after, const QString &text);
    // Whether a vehicle's record differs from the file as last read or saved.
    bool vehicle_changed(const QString &id) const;
    // The identifiers of the vehicles with unsaved changes, sorted.
    QStringList changed_vehicles() const;
    // A field whose text is no value (emptied, half typed) shows its stored value again,
    // so that what a field shows is what Save writes.
    void settle_fields();
    // The marks of every vehicle and of the fields shown, worked out again from the
    // document and the file as last read or saved.
    void refresh_marks();

    // ---- unsaved work and the file on disk: app/file_commands.cpp ----
    // With unsaved edits, asks whether to save them before what question_key (a text key
    // with the file name as %1) names. True when the caller may go on: nothing was
    // unsaved, the Save succeeded, or the user discarded the edits.
    bool settle_unsaved_edits(const QString &question_key);
    // What the Save target held when this window last read or wrote it; Save writes
    // nothing over anything else without asking (Merge, Overwrite, Cancel). The file is
    // watched from here on: changed while the window holds no unsaved edits, it is read
    // again.
    void remember_disk_state(const file_guard::Fingerprint &fingerprint);
    std::optional<file_guard::Fingerprint> disk_state;

    // ---- theme and language: app/theme_language.cpp ----
    void apply_theme(const QString &name);
    void change_lang(const QString &code);
    // The accessible names of the search box, the list, the reset button and the fields,
    // in the active language.
    void name_widgets();
    // The active language's title with the open file's name and the modified mark.
    void update_window_title();
    // The file name of the current document, or empty when there is none.
    QString document_name() const;

    // ---- a file given at start, Recent Files, the window's place and size ----
    // Opens a file as Load File does once its dialog has answered (app/file_commands.cpp):
    // true when it became the document and the Save target; otherwise the user has been
    // told why and the window keeps what it had. A file given on the command line and a
    // Recent Files entry come here too.
    bool open_path(const QString &path);
    // The files opened last, the most recent first, as stored (app/menu_bar.cpp).
    QStringList recent_files() const;
    // A Recent Files entry: asks about unsaved edits as Load File does; a file that is no
    // longer there leaves the list with a message.
    void open_recent(const QString &path);
    void clear_recent_files();
    // A file opened goes to the top of Recent Files; the list keeps RECENT_LIMIT files.
    void remember_recent(const QString &path);
    void store_recent_files(const QStringList &paths);
    void fill_recent_menu();
    static constexpr int RECENT_LIMIT = 5;
    // Puts the focus in the search box with its text selected (Ctrl+F).
    void focus_search();
    // The window's size, place and splitter, kept in the settings store
    // (app/handling_editor.cpp); a place off every screen comes back onto one.
    void save_window_state();
    void restore_window_state();
    QSplitter *splitter = nullptr; // between the side panel and the field editor
    QMenu *recent_menu = nullptr;  // File > Recent Files, made anew with the menu bar

    // ---- export command: app/export_command.cpp ----
    void export_as(const QString &format);
    Outcome export_txt(const QString &path);
    Outcome export_html(const QString &path);
    Outcome export_pdf(const QString &path);

    // ---- state ----
    QString current_lang = QStringLiteral("en");
    std::shared_ptr<HandlingDocument> data; // null: no document
    // The document as last read from its file; Restore Default gives a vehicle back its
    // values from here.
    std::shared_ptr<const HandlingDocument> original_data;
    std::optional<QString> current_vehicle;
    QList<std::pair<QString, FieldWidgets>> field_widgets; // in FIELD_DEFS order
    QList<std::pair<QGroupBox *, QString>> group_boxes_data;
    QString current_filter = QStringLiteral("all");
    std::optional<QString> current_filepath;
    std::unique_ptr<QSettings> settings;

    // ---- widgets of the frame ----
    QWidget *central = nullptr;
    QHBoxLayout *main_layout = nullptr;
    QLineEdit *search_edit = nullptr;
    VehicleList *vehicle_list = nullptr;
    QLabel *image_label = nullptr;
    QLabel *vid_display = nullptr;
    QPushButton *reset_btn = nullptr;
    QWidget *editor_widget = nullptr;
    QVBoxLayout *editor_layout = nullptr;
    QScrollArea *editor_scroll = nullptr;
    QLabel *status_label = nullptr;

    // ---- undo history and marks ----
    // Every change of the document goes through it; its clean state is the file as last
    // read or saved, and the window's modified mark follows it.
    QUndoStack *undo_stack = nullptr;
    QAction *undo_action = nullptr; // the Edit menu's entries, made anew with the menu bar
    QAction *redo_action = nullptr;
    QLabel *changes_label = nullptr; // how many vehicles have unsaved changes

    static inline const QString INITIAL_TITLE = QStringLiteral("Handling Editor by TARVELIN");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void show_field(const FieldWidgets &widgets, const QString *text);

    // Undo history and marks (app/edit_history.cpp).
    friend class RecordEdit;
    friend class DocumentReplace;
    void setup_history();
    // The Edit menu's entries: enabled and named after the step they would take back or
    // take again, in the active language.
    void update_history_actions();
    // The descriptions of the steps in the history, in the active language.
    void retext_history();
    // Records an edit of one vehicle made in the fields: before is the record as it was.
    void record_field_edit(const QString &key, VehicleRecord before);
    // Puts a record back from the history and shows it where it is visible.
    void put_record(const VehicleRecord &record);
    // Puts a whole document back from the history.
    void put_document(const HandlingDocument &document);
    // Shows the record of the selected vehicle again in the fields.
    void show_current_record();
    void update_vehicle_mark(const QString &id);
    void update_field_marks();
    void update_changes_label();
    // The list row of an identifier, or -1.
    int row_of(const QString &id) const;
    // When the filter hides the selected vehicle, nothing stays selected: an edit must
    // never go to a vehicle the list does not show.
    void drop_hidden_selection();
    // Keystrokes in one field, until the focus or the vehicle changes, are one step.
    int edit_session_ = 0;
    // The visit of a field under way: its key, the text it showed and the record when the
    // visit began. Typing back exactly that text (the field's own undo) gives the member
    // back its text as it was, not the field's form of the number.
    QString visit_key_;
    QString visit_text_;
    std::optional<VehicleRecord> visit_record_;
    QStringList marked_ids_; // sorted: the vehicles marked as changed in the list
    // The fields that share a token with another at the selected vehicle's anchor.
    QString twin_of(const QString &key) const;

    // For the filter, the identifiers upper-cased one after the other in one text, with
    // where each ends, so that a keystroke reads them in one sweep instead of reaching
    // into memory all over the heap; and the rows it hides, made anew by each keystroke.
    QString list_text_;
    QList<qsizetype> list_ends_;
    std::vector<bool> list_hidden_;
    // Makes the filter's text from the list's identifiers.
    void mirror_list();

    // Reads a handling file at start-up or for a command. Returns null when the file
    // exists but could not be read, so that callers keep what they have instead of
    // putting an empty document in place of a file that merely could not be read.
    static std::shared_ptr<HandlingDocument> read_document(const QString &path,
                                                           ReadReport *report = nullptr);
    // What a read that stopped before the end of its file left out, or empty.
    static QString stop_text(const HandlingDocument &document, const ReadReport &report,
                             const QString &lang);
    // The game's handling file inside a game folder: FOLDER/data/handling.cfg.
    static QString game_handling_file(const QString &folder);

    // ---- unsaved work and the file on disk: app/file_commands.cpp ----
    QFileSystemWatcher *disk_watcher_ = nullptr;
    // A write comes as several change signals: the file is looked at once they are over.
    QTimer *disk_settle_timer_ = nullptr;
    void on_save_target_changed();
    // Save after another program changed the file: its change and the window's edits
    // merged with what was last read as the base, written only when nothing conflicts.
    bool merge_and_save();
    // The one place a merged document becomes the window's document.
    void take_merged_document(HandlingDocument merged);
    // The end of every Save that wrote: what the file holds now is the new base.
    bool finish_save(const save_sequence::SaveResult &result, const QString &taken = QString());
};
