#include "app/handling_editor.h"

#include "app/resource_paths.h"
#include "handling/number_text.h"
#include "ui/translations.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

constexpr int FIELD_LIMIT = 9999999;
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
    static const QStringList devices = {QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                                        QStringLiteral("nul")};
    const QString lower = stem.toLower();
    if (devices.contains(lower))
        return false;
    if (lower.size() == 4 && (lower.startsWith(QLatin1String("com")) || lower.startsWith(QLatin1String("lpt")))
        && lower.at(3) >= QLatin1Char('1') && lower.at(3) <= QLatin1Char('9'))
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

// The integer a record value shows as in an integer field: the number cut toward zero,
// or 0 when the text does not read or the number does not fit in 32 bits.
int integer_field_value(const QString &text)
{
    const std::optional<double> number = number_text::parse(text);
    if (!number)
        return 0;
    const double whole = std::trunc(*number);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return 0;
    return int(whole);
}

} // namespace

void HandlingEditor::build_field_groups()
{
    const texts::TextMap &language = texts::language_or_english(current_lang);
    for (const auto &[category, fields] : FIELD_DEFS()) {
        auto *group = new QGroupBox(texts::key_or(language, category, category), editor_widget);
        auto *form = new QFormLayout(group);
        for (const FieldDef &def : fields) {
            auto *label = new QLabel(texts::key_or(language, def.key, def.key), group);
            QWidget *editor = nullptr;
            switch (def.kind) {
            case FieldKind::Decimal: {
                auto *spin = new QDoubleSpinBox(group);
                spin->setDecimals(2);
                spin->setRange(-FIELD_LIMIT, FIELD_LIMIT);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { on_field_changed(); });
                editor = spin;
                break;
            }
            case FieldKind::Integer: {
                auto *spin = new QSpinBox(group);
                spin->setRange(-FIELD_LIMIT, FIELD_LIMIT);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                connect(spin, &QSpinBox::valueChanged, this, [this] { on_field_changed(); });
                editor = spin;
                break;
            }
            case FieldKind::Text: {
                auto *line = new QLineEdit(group);
                connect(line, &QLineEdit::textChanged, this, [this] { on_field_changed(); });
                editor = line;
                break;
            }
            }
            field_widgets.append({def.key, FieldWidgets{editor, label, def.kind}});
            form->addRow(label, editor);
        }
        editor_layout->addWidget(group);
        group_boxes_data.append({group, category});
    }
}

const HandlingEditor::FieldWidgets *HandlingEditor::field(const QString &key) const
{
    for (const auto &[field_key, widgets] : field_widgets) {
        if (field_key == key)
            return &widgets;
    }
    return nullptr;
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

    static const QString absent = QStringLiteral("0");
    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        const QSignalBlocker blocker(widgets.editor);
        QString text = record->value_or(key, absent);
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        switch (widgets.kind) {
        case FieldKind::Decimal:
            static_cast<QDoubleSpinBox *>(widgets.editor)->setValue(number_text::parse(text).value_or(0.0));
            break;
        case FieldKind::Integer:
            static_cast<QSpinBox *>(widgets.editor)->setValue(integer_field_value(text));
            break;
        case FieldKind::Text:
            static_cast<QLineEdit *>(widgets.editor)->setText(text);
            break;
        }
    }

    bool found = false;
    const QString picture = picture_file(identifier, &found);
    if (found) {
        // A file that does not decode gives a null pixmap: the box goes blank.
        QPixmap pixmap(picture);
        if (!pixmap.isNull())
            pixmap = pixmap.scaled(PICTURE_WIDTH, PICTURE_HEIGHT, Qt::KeepAspectRatio, Qt::FastTransformation);
        image_label->setPixmap(pixmap);
    }
}

void HandlingEditor::on_field_changed()
{
    if (!current_vehicle || !data)
        return;
    VehicleRecord *record = data->cars.find(*current_vehicle);
    if (!record)
        return;

    for (const auto &[key, widgets] : std::as_const(field_widgets)) {
        switch (widgets.kind) {
        case FieldKind::Decimal:
            record->set(key, number_text::shortest(static_cast<QDoubleSpinBox *>(widgets.editor)->value()));
            break;
        case FieldKind::Integer:
            record->set(key, QString::number(static_cast<QSpinBox *>(widgets.editor)->value()));
            break;
        case FieldKind::Text:
            record->set(key, static_cast<QLineEdit *>(widgets.editor)->text());
            break;
        }
    }
    status_label->setText(texts::strict(current_lang, QStringLiteral("status_modified")));
}
