#pragma once

#include "handling/handling_document.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

// Rough performance estimates for one vehicle; the inputs are scratch values and the
// record is read once, at construction.
class InteractiveCalculator : public QDialog {
    Q_OBJECT
public:
    // lang: the main window's language when the dialog is opened.
    InteractiveCalculator(const VehicleRecord &car, QWidget *parent, const QString &lang);

    QDoubleSpinBox *create_spinbox();
    void update_results();

    QDoubleSpinBox *mass = nullptr;
    QDoubleSpinBox *accel = nullptr;
    QDoubleSpinBox *vel = nullptr;
    QLabel *res_label = nullptr;
    QLabel *header = nullptr;
};
