#pragma once

#include "handling/handling_document.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QVBoxLayout;

// Two vehicles' mass, top speed, acceleration and grip side by side with bars. It shares
// the document with the main window, so edits made since opening show on the next
// Compare, and the document stays alive while the dialog is open.
class BarComparator : public QDialog {
    Q_OBJECT
public:
    BarComparator(std::shared_ptr<const HandlingDocument> data, QWidget *parent,
                  const QString &lang);

    void compare();

    std::shared_ptr<const HandlingDocument> data;
    QString lang;
    QComboBox *c1 = nullptr;
    QComboBox *c2 = nullptr;
    QVBoxLayout *vbox = nullptr;
};
