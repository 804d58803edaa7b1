/*
 * Estimates top speed, acceleration time and a mass-to-acceleration ratio from three editable
 * numbers. The constructor lays out the inputs and the result label, fills the inputs from the
 * record, connects them and computes once. After that each change of an input runs
 * update_results(), which reads all three boxes and rewrites the whole label. Nothing is written
 * back to the record.
 */
#include "tools/interactive_calculator.h"

#include "handling/number_text.h"
#include "ui/translations.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString LABEL_STYLE =
    QStringLiteral("font-weight: bold; border: none; background: transparent;");

// A field the record does not have starts its input at 0.0.
double record_number(const VehicleRecord &car, QStringView key)
{
    const std::optional<QAnyStringView> text = car.value(key);
    return text ? number_text::read_or_zero(text->toString()) : 0.0;
}

} // namespace

// The record is used only while this runs and no reference to it is kept, so it need not outlive
// the constructor.
InteractiveCalculator::InteractiveCalculator(const VehicleRecord &car, QWidget *parent,
                                             const QString &lang)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Performance Calculator"));
    setMinimumSize(500, 400);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);

    // The identifier comes from a file: shown literally, never interpreted as markup.
    header = new QLabel(this);
    header->setObjectName(QStringLiteral("HeaderLabel"));
    header->setTextFormat(Qt::PlainText);
    header->setText(car.id);
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    auto *input_card = new QFrame(this);
    input_card->setObjectName(QStringLiteral("CardWidget"));
    auto *card_layout = new QHBoxLayout(input_card);
    card_layout->setContentsMargins(20, 20, 20, 20);
    auto *grid = new QGridLayout();
    card_layout->addLayout(grid);

    // The inputs must exist before the table below, which copies their pointers to pair each with
    // its label key.
    mass = create_spinbox();
    accel = create_spinbox();
    vel = create_spinbox();
    const std::pair<const char *, QDoubleSpinBox *> inputs[] = {
        {"calc_mass", mass}, {"calc_accel", accel}, {"calc_top", vel}};
    int row = 0;
    for (const auto &[key, input] : inputs) {
        auto *label = new QLabel(texts::strict(lang, QString::fromLatin1(key)), input_card);
        label->setStyleSheet(LABEL_STYLE);
        // Ties the label to its input for keyboard shortcuts and for assistive tools, which can
        // take the input's name from it.
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
        ++row;
    }
    layout->addWidget(input_card);

    auto *result_frame = new QFrame(this);
    result_frame->setObjectName(QStringLiteral("ResultFrame"));
    auto *result_layout = new QVBoxLayout(result_frame);
    auto *result_title =
        new QLabel(texts::strict(lang, QStringLiteral("calc_result")), result_frame);
    result_title->setAlignment(Qt::AlignCenter);
    result_title->setStyleSheet(QStringLiteral(
        "font-weight: bold; font-size: 14px; border: none; background: transparent;"));
    result_layout->addWidget(result_title);

    res_label = new QLabel(result_frame);
    res_label->setTextFormat(Qt::RichText);
    res_label->setAlignment(Qt::AlignCenter);
    res_label->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; border: none; background: transparent;"));
    res_label->setWordWrap(true);
    result_layout->addWidget(res_label);
    layout->addWidget(result_frame);

    // Start values first, then the connections, so that filling computes nothing.
    mass->setValue(record_number(car, field_keys::mass));
    accel->setValue(record_number(car, field_keys::engineAccel));
    vel->setValue(record_number(car, field_keys::maxVelocity));

    for (QDoubleSpinBox *input : {mass, accel, vel})
        connect(input, &QDoubleSpinBox::valueChanged, this, &InteractiveCalculator::update_results);

    // No signal was connected while the inputs were filled, so the first result has to be asked
    // for here.
    update_results();
}

// The range has to be set before any value, since the default maximum of 99.99 would cut a mass of
// 1500 down to it. The box starts as a child of the dialog and moves to the input card when it is
// added to the grid.
QDoubleSpinBox *InteractiveCalculator::create_spinbox()
{
    auto *box = new QDoubleSpinBox(this);
    // The lower limit of 0 also serves update_results(), whose divisor a * 10 + 0.1 then never
    // falls below 0.1.
    box->setRange(0, 999999);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setStyleSheet(QStringLiteral("padding: 5px;"));
    return box;
}

void InteractiveCalculator::update_results()
{
    const double m = mass->value();
    const double a = accel->value();
    const double v = vel->value();

    // The order of operations is part of the result: the figures are rounded for display
    // and a different order can move a value across a rounding boundary.
    const double top = v * 1.15;
    // With mass 1500 and acceleration 10 this is 100 / 100.1 * 1, about 0.999, shown with one
    // decimal as 1.0. The added 0.1 keeps an acceleration of 0 from dividing by zero; the same
    // mass then gives about 1000.
    const double zero_to_100 = (100.0 / (a * 10.0 + 0.1)) * (m / 1500.0);
    // Mass divided by acceleration, so a heavier vehicle gets a larger figure: 1500 and 10 give
    // about 14.99, and 3000 and 10 about 29.97.
    const double pw = m / (a * 10.0 + 0.1);

    res_label->setText(QStringLiteral("<b style='font-size:24px'>") + number_text::fixed(top, 0) +
                       QStringLiteral("</b> Km/h (Est. Top)<br><b style='font-size:24px'>") +
                       number_text::fixed(zero_to_100, 1) +
                       QStringLiteral("</b> s (0-100 Km/h)<br><b style='font-size:24px'>") +
                       number_text::fixed(pw, 1) + QStringLiteral("</b> P/W Ratio"));
}
