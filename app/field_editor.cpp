#include "app/handling_editor.h"

#include "app/resource_paths.h"
#include "handling/line_layout.h"
#include "ui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>

namespace {

constexpr int PICTURE_WIDTH = 240;
constexpr int PICTURE_HEIGHT = 150;

// A picture is named after the identifier, which comes from a file: the name must
// stay a plain file name inside the picture folder.
bool is_safe_picture_stem(const QString &stem)
{
    if (stem.isEmpty() || stem.contains(QLatin1String("..")))
        return false;
    for (const QChar c : stem) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '/' || u == '\\' || u == ':')
            return false;
    }
    // Windows device names refer to no file in the folder, whatever the extension.
    static const QStringList devices = {QStringLiteral("con"), QStringLiteral("prn"),
                                        QStringLiteral("aux"), QStringLiteral("nul")};
    const QString lower = stem.toLower();
    if (devices.contains(lower))
        return false;
    if (lower.size() == 4 &&
        (lower.startsWith(QLatin1String("com")) || lower.startsWith(QLatin1String("lpt"))) &&
        lower.at(3) >= QLatin1Char('1') && lower.at(3) <= QLatin1Char('9'))
        return false;
    return true;
}

// The picture file for an identifier, or empty when the folder holds none.
QString picture_file(const QString &identifier, bool *found)
{
    *found = false;
    const QString folder = resources::IMG_DIR();
    if (!QFileInfo(folder).isDir())
        return QString();
    const QString stem = identifier.toLower();
    if (!is_safe_picture_stem(stem))
        return QString();
    const QString clean_folder = QDir::cleanPath(folder);
    for (const QLatin1String extension : {QLatin1String(".jpg"), QLatin1String(".png")}) {
        const QString path = QDir::cleanPath(clean_folder + QLatin1Char('/') + stem + extension);
        if (QFileInfo(path).absolutePath() != QFileInfo(clean_folder).absoluteFilePath())
            return QString();
        if (QFileInfo(path).isFile()) {
            *found = true;
            return path;
        }
    }
    return QString();
}

// A decimal field that takes "." and "," as its decimal point in every locale and never
// reads a group separator: the spin box's own reading drops the group separator of the
// locale, so "0,75" would give 75 in English and "0.75" 75 in German. It still shows its
// value in the user's locale.
class DecimalSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Set while the field shares its token with an integer field: both hold one text, so
    // a fraction here would be a value the other field cannot take.
    void set_whole_only(bool whole) { whole_only_ = whole; }

    QValidator::State validate(QString &input, int &pos) const override
    {
        Q_UNUSED(pos);
        if (!specialValueText().isEmpty() && input == specialValueText())
            return QValidator::Acceptable;
        const field_rules::TypedDecimal typed = field_rules::read_typed_decimal(input);
        switch (typed.state) {
        case field_rules::Typed::Acceptable:
            if (whole_only_ && typed.value != std::trunc(typed.value))
                return QValidator::Invalid;
            return QValidator::Acceptable;
        case field_rules::Typed::Intermediate:
            return QValidator::Intermediate;
        case field_rules::Typed::Invalid:
            break;
        }
        return QValidator::Invalid;
    }

    double valueFromText(const QString &text) const override
    {
        return field_rules::read_typed_decimal(text).value;
    }

private:
    bool whole_only_ = false;
};

// A type field (drive or engine type) takes one of its letters; lower case is turned
// into upper case as it is typed, and anything else is refused.
class LetterValidator : public QValidator {
public:
    LetterValidator(QStringView letters, QObject *parent)
        : QValidator(parent), letters_(letters.toString())
    {}

    State validate(QString &input, int &pos) const override
    {
        Q_UNUSED(pos);
        input = input.toUpper();
        if (input.isEmpty())
            return Intermediate;
        return input.size() == 1 && letters_.contains(input.front()) ? Acceptable : Invalid;
    }

private:
    QString letters_;
};

} // namespace

void HandlingEditor::build_field_groups()
{
    const texts::TextMap &language = texts::language_or_english(current_lang);
    for (const auto &[category, fields] : FIELD_DEFS()) {
        auto *group = new QGroupBox(texts::widget_text(texts::key_or(language, category, category)),
                                    editor_widget);
        auto *form = new QFormLayout(group);
        for (const FieldDef &def : fields) {
            auto *label = new QLabel(texts::key_or(language, def.key, def.key), group);
            const QString key = def.key;
            QWidget *editor = nullptr;
            switch (def.kind) {
            case FieldKind::Decimal: {
                auto *spin = new DecimalSpinBox(group);
                spin->setDecimals(def.decimals);
                spin->setRange(def.range.low, def.range.high);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                connect(spin, &QDoubleSpinBox::valueChanged, this,
                        [this, key] { on_field_changed(key); });
                editor = spin;
                break;
            }
            case FieldKind::Integer: {
                auto *spin = new QSpinBox(group);
                spin->setRange(def.range.low, def.range.high);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                connect(spin, &QSpinBox::valueChanged, this,
                        [this, key] { on_field_changed(key); });
                editor = spin;
                break;
            }
            case FieldKind::Text: {
                auto *line = new QLineEdit(group);
                if (const QStringView letters = field_rules::allowed_letters(key);
                    !letters.isEmpty())
                    line->setValidator(new LetterValidator(letters, line));
                connect(line, &QLineEdit::textChanged, this,
                        [this, key] { on_field_changed(key); });
                editor = line;
                break;
            }
            }
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
                // The wheel belongs to the form while the pointer merely passes over a
                // field: a spin box takes wheel steps only once a click or Tab has given
                // it focus (see eventFilter).
                spin->setFocusPolicy(Qt::StrongFocus);
            }
            // Focus, the wheel and the undo keys of a field pass through eventFilter.
            editor->installEventFilter(this);
            // The label belongs to this field: assistive tools relate the two, so the field
            // is not announced by its group's title.
            label->setBuddy(editor);
            field_widgets.append({def.key, FieldWidgets{editor, label, def.kind}});
            form->addRow(label, editor);
        }
        editor_layout->addWidget(group);
        group_boxes_data.append({group, category});
    }
}

namespace {

// The text a field or the search box is typed into: its own line edit, whose undo
// history is the typing in it.
QLineEdit *typing_line(QObject *object)
{
    if (auto *line = qobject_cast<QLineEdit *>(object))
        return line;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(object))
        return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

bool has_acceptable_input(const QWidget *editor)
{
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->hasAcceptableInput();
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return !line->validator() || line->hasAcceptableInput();
    return true;
}

} // namespace

bool HandlingEditor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (editor_scroll) {
            auto *spin = qobject_cast<QAbstractSpinBox *>(watched);
            if (spin && !spin->hasFocus()) {
                QCoreApplication::sendEvent(editor_scroll->viewport(), event);
                return true;
            }
        }
        break;
    case QEvent::ShortcutOverride: {
        // While a field or the search box has typing of its own to undo, Ctrl+Z undoes
        // that; once it has none, the key reaches the document's Undo, wherever the focus is.
        QLineEdit *line = typing_line(watched);
        if (!line || !undo_action || !redo_action)
            break;
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        const bool undo = undo_action->shortcuts().contains(pressed);
        const bool redo = redo_action->shortcuts().contains(pressed);
        if ((undo && !line->isUndoAvailable()) || (redo && !line->isRedoAvailable())) {
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        for (const auto &[key, widgets] : std::as_const(field_widgets)) {
            if (widgets.editor != watched)
                continue;
            // A new visit of a field is a new step of the history, and its text undo
            // reaches back only to what the field showed when the visit began.
            ++edit_session_;
            QLineEdit *line = typing_line(watched);
            if (line && line->isUndoAvailable()) {
                const QSignalBlocker blocker(line);
                line->setText(line->text());
            }
            const VehicleRecord *record = current_vehicle && data
                                              ? std::as_const(data->cars).find(*current_vehicle)
                                              : nullptr;
            visit_key_ = record && line ? key : QString();
            visit_text_ = line ? line->text() : QString();
            visit_record_ = record ? std::optional<VehicleRecord>(*record) : std::nullopt;
        }
        break;
    case QEvent::FocusOut:
        if (watched != search_edit && typing_line(watched))
            settle_fields();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void HandlingEditor::settle_fields()
{
    const VehicleRecord *record =
        current_vehicle && data ? std::as_const(data->cars).find(*current_vehicle) : nullptr;
    if (!record)
        return;
    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        if (has_acceptable_input(widgets.editor))
            continue;
        const std::optional<QAnyStringView> value = record->value(key);
        const QString text = value ? value->toString() : QString();
        show_field(widgets, value ? &text : nullptr);
    }
}

QString HandlingEditor::twin_of(const QString &key) const
{
    const VehicleRecord *record =
        current_vehicle && data ? std::as_const(data->cars).find(*current_vehicle) : nullptr;
    if (!record || !record->has(key))
        return QString();
    const qsizetype position = line_layout::position_of(key, record->anchor);
    for (const QString &other : line_layout::keys_in_line_order()) {
        if (other != key && record->has(other) &&
            line_layout::position_of(other, record->anchor) == position)
            return other;
    }
    return QString();
}

const HandlingEditor::FieldWidgets *HandlingEditor::field(const QString &key) const
{
    for (const auto &[field_key, widgets] : field_widgets) {
        if (field_key == key)
            return &widgets;
    }
    return nullptr;
}

void HandlingEditor::show_field(const FieldWidgets &widgets, const QString *text)
{
    const QSignalBlocker blocker(widgets.editor);
    // A member the record does not have shows no value and takes no edit: storing one
    // would give the record a value its line has no token for, which no Save can write.
    widgets.editor->setEnabled(text != nullptr);
    widgets.editor->setToolTip(
        text ? QString() : texts::strict(current_lang, QStringLiteral("field_no_value")));
    static const QString blank = QStringLiteral(" ");
    switch (widgets.kind) {
    case FieldKind::Decimal: {
        auto *spin = static_cast<QDoubleSpinBox *>(widgets.editor);
        spin->setSpecialValueText(text ? QString() : blank);
        spin->setValue(text ? field_rules::decimal_value(*text) : spin->minimum());
        break;
    }
    case FieldKind::Integer: {
        auto *spin = static_cast<QSpinBox *>(widgets.editor);
        spin->setSpecialValueText(text ? QString() : blank);
        spin->setValue(text ? field_rules::integer_value(*text) : spin->minimum());
        break;
    }
    case FieldKind::Text: {
        QString shown = text ? *text : QString();
        shown.replace(QLatin1Char(','), QLatin1Char('.'));
        static_cast<QLineEdit *>(widgets.editor)->setText(shown);
        break;
    }
    }
}

void HandlingEditor::on_vehicle_selected(const QModelIndex &current)
{
    if (!current.isValid())
        return;

    // Only a row the list shows can be the vehicle edited.
    const VehicleListModel *rows = vehicle_list->vehicles();
    if (current.model() == rows && rows->is_hidden(rows->row_of_index(current)))
        return;

    const QString identifier = current.data().toString();
    current_vehicle = identifier;
    vid_display->setText(identifier);
    ++edit_session_;
    visit_key_.clear();

    const VehicleRecord *record = data ? std::as_const(data->cars).find(identifier) : nullptr;
    if (!record) {
        // No record to edit: the fields keep what they showed, but take no typing.
        for (const auto &[key, widgets] : std::as_const(field_widgets))
            widgets.editor->setEnabled(false);
        reset_btn->setEnabled(false);
        return;
    }

    reset_btn->setEnabled(true);
    show_current_record();

    bool found = false;
    const QString picture = picture_file(identifier, &found);
    if (!found) {
        // Never leave the previous vehicle's picture under this one's title.
        image_label->clear();
        return;
    }
    // A file that does not decode gives a null pixmap: the box goes blank.
    QPixmap pixmap(picture);
    if (!pixmap.isNull())
        pixmap = pixmap.scaled(PICTURE_WIDTH, PICTURE_HEIGHT, Qt::KeepAspectRatio,
                               Qt::FastTransformation);
    image_label->setPixmap(pixmap);
}

void HandlingEditor::show_current_record()
{
    const VehicleRecord *record =
        current_vehicle && data ? std::as_const(data->cars).find(*current_vehicle) : nullptr;
    if (!record)
        return;
    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        const std::optional<QAnyStringView> value = record->value(key);
        const QString text = value ? value->toString() : QString();
        show_field(widgets, value ? &text : nullptr);
        // A decimal field that shares its token with an integer field takes whole numbers.
        if (auto *spin = dynamic_cast<DecimalSpinBox *>(widgets.editor)) {
            const FieldWidgets *twin = field(twin_of(key));
            spin->set_whole_only(twin && twin->kind == FieldKind::Integer);
        }
    }
    update_field_marks();
}

void HandlingEditor::clear_selection()
{
    current_vehicle.reset();
    ++edit_session_;
    visit_key_.clear();
    vid_display->setText(INITIAL_TITLE);
    image_label->clear();
    static const QString zero = QStringLiteral("0");
    static const QString empty;
    // Without a vehicle the fields take no typing: it would go nowhere.
    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        show_field(widgets, widgets.kind == FieldKind::Text ? &empty : &zero);
        widgets.editor->setEnabled(false);
    }
    if (reset_btn)
        reset_btn->setEnabled(false);
    update_field_marks();
}

void HandlingEditor::on_field_changed(const QString &key)
{
    if (!current_vehicle || !data)
        return;
    VehicleRecord *record = data->cars.find(*current_vehicle);
    if (!record)
        return;
    const FieldWidgets *widgets = field(key);
    // Only a member the record has is edited; the editor disables the others.
    if (!widgets || !record->has(key))
        return;

    QString text;
    switch (widgets->kind) {
    case FieldKind::Decimal:
        text = field_rules::decimal_text(static_cast<QDoubleSpinBox *>(widgets->editor)->value());
        break;
    case FieldKind::Integer:
        text = field_rules::integer_text(static_cast<QSpinBox *>(widgets->editor)->value());
        break;
    case FieldKind::Text: {
        auto *line = static_cast<QLineEdit *>(widgets->editor);
        // An empty type field, half way through retyping it, is no value to store.
        if (line->validator() && !line->hasAcceptableInput())
            return;
        text = line->text();
        break;
    }
    }
    // The text the visit began with, typed again: the member's own text as it was then.
    if (key == visit_key_ && visit_record_ && visit_record_->id == record->id &&
        typing_line(widgets->editor)->text() == visit_text_) {
        if (const std::optional<QAnyStringView> then = visit_record_->value(key))
            text = then->toString();
    }
    VehicleRecord before = *record;
    record->set(key, text);
    // A field on the same token as this one (drive type at token 10 or 11) holds the same
    // text: the line has one place for both.
    const QString twin = twin_of(key);
    if (!twin.isEmpty()) {
        record->set(twin, text);
        if (const FieldWidgets *other = field(twin))
            show_field(*other, &text);
    }
    if (*record == before)
        return;
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_modified")));
    record_field_edit(key, std::move(before));
}
