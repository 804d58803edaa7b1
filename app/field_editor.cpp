#include "app/handling_editor.h"

#include "app/resource_paths.h"
#include "ui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>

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

    QValidator::State validate(QString &input, int &pos) const override
    {
        Q_UNUSED(pos);
        if (!specialValueText().isEmpty() && input == specialValueText())
            return QValidator::Acceptable;
        switch (field_rules::read_typed_decimal(input).state) {
        case field_rules::Typed::Acceptable:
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

const QString NO_VALUE_TIP = QStringLiteral("This vehicle's line has no such value.");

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
                spin->setDecimals(field_rules::DECIMALS);
                spin->setRange(-field_rules::LIMIT, field_rules::LIMIT);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                connect(spin, &QDoubleSpinBox::valueChanged, this,
                        [this, key] { on_field_changed(key); });
                editor = spin;
                break;
            }
            case FieldKind::Integer: {
                auto *spin = new QSpinBox(group);
                spin->setRange(-field_rules::LIMIT, field_rules::LIMIT);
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
                spin->installEventFilter(this);
            }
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

bool HandlingEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && editor_scroll) {
        auto *spin = qobject_cast<QAbstractSpinBox *>(watched);
        if (spin && !spin->hasFocus()) {
            QCoreApplication::sendEvent(editor_scroll->viewport(), event);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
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
    widgets.editor->setToolTip(text ? QString() : NO_VALUE_TIP);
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

void HandlingEditor::on_vehicle_selected(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(previous);
    if (!current)
        return;

    const QString identifier = current->text();
    current_vehicle = identifier;
    vid_display->setText(identifier);

    const VehicleRecord *record = data ? data->cars.find(identifier) : nullptr;
    if (!record)
        return;

    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        const std::optional<QStringView> value = record->value(key);
        const QString text = value ? value->toString() : QString();
        show_field(widgets, value ? &text : nullptr);
    }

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

void HandlingEditor::clear_selection()
{
    current_vehicle.reset();
    vid_display->setText(INITIAL_TITLE);
    image_label->clear();
    static const QString zero = QStringLiteral("0");
    static const QString empty;
    for (const auto &[key, widgets] : std::as_const(field_widgets))
        show_field(widgets, widgets.kind == FieldKind::Text ? &empty : &zero);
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
    record->set(key, text);
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_modified")));
    setWindowModified(true);
}
