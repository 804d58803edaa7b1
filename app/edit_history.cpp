#include "app/handling_editor.h"

#include "ui/translations.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace {

// A step of the history that names itself in the active language: by a field's label or
// a table text, and the vehicle it changed.
class EditorStep : public QUndoCommand {
public:
    EditorStep(QString vehicle, QString text_key)
        : vehicle_(std::move(vehicle)), text_key_(std::move(text_key))
    {}
    void retext(const QString &lang)
    {
        if (text_key_.isEmpty())
            return;
        const texts::TextMap &language = texts::language_or_english(lang);
        setText(vehicle_ + QStringLiteral(": ") + texts::key_or(language, text_key_, text_key_));
    }

protected:
    QString vehicle_;
    QString text_key_; // empty: the text given stays
};

// The dot that marks a vehicle with changed values: the theme's accent, ringed in its text
// colour so that it still shows on the selected row, which the theme fills with the
// accent. The identifier's text stays as it is, for the list's search and for every tool
// that reads the rows.
QIcon mark_dot()
{
    const QPalette palette = QApplication::palette();
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.color(QPalette::Text), 1.5));
        painter.setBrush(palette.color(QPalette::Highlight));
        painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    }
    return QIcon(dot);
}

} // namespace

// An edit of one vehicle in the fields: the record before and after, exactly, so that
// undo puts back each member's text as it was. Keystrokes in one visit of one field are
// one step.
class RecordEdit : public EditorStep {
public:
    RecordEdit(HandlingEditor *editor, QString key, VehicleRecord before, VehicleRecord after,
               int session)
        : EditorStep(after.id, key), editor_(editor), key_(std::move(key)),
          before_(std::move(before)), after_(std::move(after)), session_(session)
    {}

    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const RecordEdit *>(other);
        if (next->session_ != session_ || next->key_ != key_ || next->vehicle_ != vehicle_)
            return false;
        after_ = next->after_;
        // Typed back to what it was: no step at all.
        setObsolete(after_ == before_);
        return true;
    }
    void undo() override { editor_->put_record(before_); }
    void redo() override
    {
        // The first time, the fields have already stored it.
        if (first_) {
            first_ = false;
            return;
        }
        editor_->put_record(after_);
    }

private:
    HandlingEditor *editor_;
    QString key_;
    VehicleRecord before_, after_;
    int session_;
    bool first_ = true;
};

// A whole document replaced (Restore Default, a merge).
class DocumentReplace : public EditorStep {
public:
    DocumentReplace(HandlingEditor *editor, HandlingDocument before, HandlingDocument after,
                    const std::optional<QString> &vehicle)
        : EditorStep(vehicle.value_or(QString()), QString()), editor_(editor),
          before_(std::move(before)), after_(std::move(after))
    {}
    void undo() override { editor_->put_document(before_); }
    void redo() override { editor_->put_document(after_); }

private:
    HandlingEditor *editor_;
    HandlingDocument before_, after_;
};

void HandlingEditor::setup_history()
{
    undo_stack = new QUndoStack(this);
    connect(undo_stack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowModified(!clean);
        // Clean after a Save: the file as saved is what the marks compare with now.
        if (clean)
            refresh_marks();
    });
    connect(undo_stack, &QUndoStack::indexChanged, this, [this] { update_history_actions(); });
    changes_label = new QLabel(this);
    changes_label->hide();
    statusBar()->addPermanentWidget(changes_label);
}

void HandlingEditor::update_history_actions()
{
    if (!undo_stack)
        return;
    const texts::TextMap &language = texts::language_or_english(current_lang);
    auto name = [](const QString &verb, const QString &step) {
        return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    };
    if (undo_action) {
        undo_action->setEnabled(undo_stack->canUndo());
        undo_action->setText(name(language.value(QStringLiteral("action_undo")),
                                  texts::widget_text(undo_stack->undoText())));
    }
    if (redo_action) {
        redo_action->setEnabled(undo_stack->canRedo());
        redo_action->setText(name(language.value(QStringLiteral("action_redo")),
                                  texts::widget_text(undo_stack->redoText())));
    }
}

void HandlingEditor::retext_history()
{
    if (!undo_stack)
        return;
    for (int i = 0; i < undo_stack->count(); ++i) {
        // Every step on the stack is one of ours.
        if (auto *step =
                dynamic_cast<EditorStep *>(const_cast<QUndoCommand *>(undo_stack->command(i))))
            step->retext(current_lang);
    }
    update_history_actions();
}

void HandlingEditor::record_field_edit(const QString &key, VehicleRecord before)
{
    const VehicleRecord *record = data ? std::as_const(data->cars).find(before.id) : nullptr;
    if (!record)
        return;
    auto *step = new RecordEdit(this, key, std::move(before), *record, edit_session_);
    step->retext(current_lang);
    undo_stack->push(step);
    update_vehicle_mark(record->id);
    update_field_marks();
    update_changes_label();
}

void HandlingEditor::replace_document_undoably(HandlingDocument after, const QString &text)
{
    if (!data || after == *data)
        return;
    auto *step = new DocumentReplace(this, *data, std::move(after), current_vehicle);
    step->setText(text);
    undo_stack->push(step);
}

void HandlingEditor::put_record(const VehicleRecord &record)
{
    if (!data)
        return;
    // Typing after an undo is a step of its own.
    ++edit_session_;
    visit_key_.clear();
    data->cars.insert(record);
    update_vehicle_mark(record.id);
    update_changes_label();
    if (current_vehicle == record.id) {
        show_current_record();
        return;
    }
    // Show what was taken back, where the list shows that vehicle.
    const int row = row_of(record.id);
    if (row >= 0 && !vehicle_list->isRowHidden(row))
        vehicle_list->setCurrentRow(row);
}

void HandlingEditor::put_document(const HandlingDocument &document)
{
    if (!data)
        return;
    ++edit_session_;
    visit_key_.clear();
    const bool same_vehicles = data->cars.sorted_ids() == document.cars.sorted_ids();
    *data = document;
    if (!same_vehicles) {
        const std::optional<QString> shown = current_vehicle;
        populate_list();
        apply_combined_filter();
        const int row = shown ? row_of(*shown) : -1;
        if (row >= 0 && !vehicle_list->isRowHidden(row))
            vehicle_list->setCurrentRow(row);
        else
            clear_selection();
    }
    refresh_marks();
    if (current_vehicle && std::as_const(data->cars).find(*current_vehicle))
        show_current_record();
}

bool HandlingEditor::vehicle_changed(const QString &id) const
{
    if (!data || !original_data)
        return false;
    const VehicleRecord *now = std::as_const(data->cars).find(id);
    const VehicleRecord *then = original_data->cars.find(id);
    if (!now || !then)
        return now != then;
    return !(*now == *then);
}

QStringList HandlingEditor::changed_vehicles() const
{
    QStringList ids;
    if (!data || !original_data || data->cars == original_data->cars)
        return ids;
    for (const VehicleRecord &record : data->cars) {
        const VehicleRecord *then = original_data->cars.find(record.id);
        if (!then || !(*then == record))
            ids.append(record.id);
    }
    for (const VehicleRecord &record : original_data->cars) {
        if (!std::as_const(data->cars).find(record.id))
            ids.append(record.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int HandlingEditor::row_of(const QString &id) const
{
    return vehicle_list->vehicles()->row_of(id);
}

void HandlingEditor::refresh_marks()
{
    const QStringList changed = changed_vehicles();
    VehicleListModel *rows = vehicle_list->vehicles();
    // The theme's colours and the language's description, for the rows marked before and
    // those marked now alike.
    QFont bold = vehicle_list->font();
    bold.setBold(true);
    rows->set_mark_look(
        mark_dot(), bold,
        texts::language_or_english(current_lang).value(QStringLiteral("mark_changed")));
    for (const QString &id : std::as_const(marked_ids_)) {
        if (!std::binary_search(changed.cbegin(), changed.cend(), id))
            rows->set_marked(id, false);
    }
    for (const QString &id : changed)
        rows->set_marked(id, true);
    marked_ids_ = changed;
    update_field_marks();
    update_changes_label();
}

void HandlingEditor::update_vehicle_mark(const QString &id)
{
    const bool changed = vehicle_changed(id);
    const auto at = std::lower_bound(marked_ids_.begin(), marked_ids_.end(), id);
    const bool marked = at != marked_ids_.end() && *at == id;
    if (changed == marked)
        return;
    if (changed)
        marked_ids_.insert(at, id);
    else
        marked_ids_.erase(at);
    vehicle_list->vehicles()->set_marked(id, changed);
}

void HandlingEditor::update_field_marks()
{
    const VehicleRecord *record =
        current_vehicle && data ? std::as_const(data->cars).find(*current_vehicle) : nullptr;
    const VehicleRecord *then =
        record && original_data ? original_data->cars.find(*current_vehicle) : nullptr;
    const QString description =
        texts::language_or_english(current_lang).value(QStringLiteral("mark_changed"));
    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        bool changed = false;
        if (record) {
            const std::optional<QAnyStringView> now = record->value(key);
            const std::optional<QAnyStringView> before =
                then ? then->value(key) : std::optional<QAnyStringView>();
            changed = now != before;
        }
        widgets.editor->setAccessibleDescription(changed ? description : QString());
        QLabel *label = widgets.label;
        if (label->property("changed").toBool() == changed)
            continue;
        // Bold in any case; the theme's sheet adds its accent for a changed label.
        QFont font = label->font();
        font.setBold(changed);
        label->setFont(font);
        label->setProperty("changed", changed);
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

void HandlingEditor::update_changes_label()
{
    if (!changes_label)
        return;
    const qsizetype count = marked_ids_.size();
    changes_label->setVisible(count > 0);
    changes_label->setText(count > 0 ? texts::language_or_english(current_lang)
                                           .value(QStringLiteral("status_unsaved"))
                                           .arg(count)
                                     : QString());
}

void HandlingEditor::drop_hidden_selection()
{
    if (!current_vehicle)
        return;
    const int row = row_of(*current_vehicle);
    if (row < 0 || !vehicle_list->isRowHidden(row))
        return;
    vehicle_list->setCurrentRow(-1);
    clear_selection();
}
