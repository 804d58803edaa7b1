/*
 * Lets the user pick two vehicles and draws four of their figures as opposing bars. The
 * constructor builds the choosers, the button and an empty scroll area; rows appear only when
 * compare() runs. That method clears the old rows, looks both records up in the shared document,
 * turns their field texts into numbers and builds one card per figure from the helpers below. Both
 * bars of a row share one scale, so their lengths can be compared within a row but not between
 * rows.
 */
#include "tools/bar_comparator.h"

#include "handling/number_text.h"
#include "ui/translations.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Keeps a label from drawing a border or background of its own over the card it sits on.
const QString PLAIN_LABEL_STYLE = QStringLiteral("border: none; background: transparent;");

// Adding the chooser to this layout moves it from its first parent into the box, which then owns
// it. The object name is there for style sheets to select.
QFrame *vehicle_box(const QString &title, QComboBox *chooser, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("CardWidget"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(new QLabel(title, box));
    layout->addWidget(chooser);
    return box;
}

// A field the record does not have counts as 0.0, so its row is still drawn.
double record_number(const VehicleRecord &car, QStringView key)
{
    const std::optional<QAnyStringView> text = car.value(key);
    return text ? number_text::read_or_zero(text->toString()) : 0.0;
}

QLabel *value_label(double value, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(
        QStringLiteral("<b>") + number_text::fixed(value, 0) + QStringLiteral("</b>"), parent);
    label->setAlignment(alignment);
    label->setStyleSheet(PLAIN_LABEL_STYLE);
    return label;
}

// Expects max_val above zero, which compare() ensures. The bar shows the value as a whole
// percentage of it: 160 against 200 gives 80.
QProgressBar *value_bar(double value, double max_val, const QString &colour, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    // An empty format removes the percentage text, which would not fit the ten-pixel height.
    bar->setFormat(QString());
    bar->setFixedHeight(10);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: ") + colour +
                       QStringLiteral("; border-radius: 2px; }"));
    // Division first, then the scaling: 0.57 against 1 is 56.99..., which truncates to 56.
    const double scaled = std::trunc((value / max_val) * 100.0);
    // A value out of range leaves the bar in its empty, reset state, as QProgressBar
    // itself would; checking here first keeps a huge negative ratio from overflowing int.
    if (scaled >= 0.0 && scaled <= 100.0)
        bar->setValue(int(scaled));
    return bar;
}

} // namespace

BarComparator::BarComparator(std::shared_ptr<const HandlingDocument> data, QWidget *parent,
                             const QString &lang)
    : QDialog(parent), data(std::move(data)), lang(lang)
{
    setWindowTitle(QStringLiteral("Visual Comparator"));
    setMinimumSize(700, 550);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);

    auto *header = new QLabel(texts::strict(lang, QStringLiteral("tool_comp")), this);
    header->setObjectName(QStringLiteral("HeaderLabel"));
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    // The member must be named through this->, because the parameter of the same name has been
    // moved from and is empty by now. The list is read once, so vehicles added later do not appear
    // in the choosers.
    const QStringList ids = this->data ? this->data->cars.sorted_ids() : QStringList();

    auto *selection = new QWidget(this);
    auto *selection_layout = new QHBoxLayout(selection);
    c1 = new QComboBox(selection);
    // Both choosers start on the first identifier, so pressing Compare without choosing sets that
    // vehicle against itself.
    c1->addItems(ids);
    c2 = new QComboBox(selection);
    c2->addItems(ids);
    // The boxes' titles are rich text; the choosers take the plain words as their names.
    c1->setAccessibleName(QStringLiteral("Vehicle A"));
    c2->setAccessibleName(QStringLiteral("Vehicle B"));
    selection_layout->addWidget(vehicle_box(QStringLiteral("<b>Vehicle A</b>"), c1, selection));
    auto *vs = new QLabel(texts::strict(lang, QStringLiteral("comp_vs")), selection);
    vs->setAlignment(Qt::AlignCenter);
    vs->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    selection_layout->addWidget(vs);
    selection_layout->addWidget(vehicle_box(QStringLiteral("<b>Vehicle B</b>"), c2, selection));
    layout->addWidget(selection);

    auto *button = new QPushButton(
        texts::widget_text(texts::strict(lang, QStringLiteral("comp_compare"))), this);
    button->setStyleSheet(QStringLiteral("padding: 15px; font-size: 16px;"));
    connect(button, &QPushButton::clicked, this, &BarComparator::compare);
    layout->addWidget(button);

    auto *scroll = new QScrollArea(this);
    // Lets the content widget follow the size of the area and of the rows that compare() adds
    // later.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("border: none;"));
    // Created without a parent, as setWidget() below hands it to the scroll area.
    auto *content = new QWidget();
    vbox = new QVBoxLayout(content);
    vbox->setSpacing(10);
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

void BarComparator::compare()
{
    // Rows go at once, not later: a caller looking at the result area right after
    // Compare must see only the new rows.
    for (int i = vbox->count() - 1; i >= 0; --i) {
        QLayoutItem *item = vbox->takeAt(i);
        delete item->widget();
        delete item;
    }

    if (!data)
        return;
    // Records are looked up on every press: edits made since opening are compared.
    const VehicleRecord *car_a = data->cars.find(c1->currentText());
    const VehicleRecord *car_b = data->cars.find(c2->currentText());
    // Reached after the old rows are gone, so an identifier that is not found, or an empty
    // chooser, leaves the result area empty and not out of date.
    if (!car_a || !car_b)
        return;

    const QString vs_text = QStringLiteral("<b>") + texts::strict(lang, QStringLiteral("comp_vs")) +
                            QStringLiteral("</b>");
    for (const QString *key : {&field_keys::mass, &field_keys::maxVelocity,
                               &field_keys::engineAccel, &field_keys::tractionMult}) {
        const double val1 = record_number(*car_a, *key);
        const double val2 = record_number(*car_b, *key);
        // The floor of 1.0 prevents a division by zero when both values are 0 and keeps the scale
        // positive when both are negative. It also means that values below 1 do not fill the bar:
        // 0.8 and 0.6 give 80 and 60.
        const double max_val = std::max({val1, val2, 1.0});

        auto *row = new QFrame();
        row->setObjectName(QStringLiteral("CardWidget"));
        auto *row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(10, 5, 10, 5);

        // The heading is the field key in capitals, not a translated label.
        auto *key_label = new QLabel(key->toUpper(), row);
        key_label->setStyleSheet(
            QStringLiteral("font-weight: bold; border: none; background: transparent;"));
        row_layout->addWidget(key_label);
        row_layout->addWidget(value_label(val1, Qt::AlignRight | Qt::AlignVCenter, row));
        row_layout->addWidget(value_bar(val1, max_val, QStringLiteral("#3498db"), row));
        auto *vs_label = new QLabel(vs_text, row);
        vs_label->setAlignment(Qt::AlignCenter);
        vs_label->setStyleSheet(
            QStringLiteral("color: #888; border: none; background: transparent;"));
        row_layout->addWidget(vs_label);
        row_layout->addWidget(value_bar(val2, max_val, QStringLiteral("#e74c3c"), row));
        // Number and bar are in mirrored order on this side, so the two bars meet at the VS label.
        row_layout->addWidget(value_label(val2, Qt::AlignLeft | Qt::AlignVCenter, row));

        vbox->addWidget(row);
    }
}
