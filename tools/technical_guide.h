#pragma once

#include <QDialog>

class QTextEdit;

// A short explanation of the main handling values, in the language given at opening.
class TechnicalGuide : public QDialog {
    Q_OBJECT
public:
    TechnicalGuide(const QString &lang, QWidget *parent);
    static QString guide_text(const QString &lang); // English for a code without a text

    QTextEdit *text = nullptr;
};
