#pragma once

#include <QDialog>

class QLabel;
class QMovie;

// The program's animated picture with its name and version.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // animation_path: the shipped "Nuvra.gif"; a missing file leaves the picture empty.
    AboutDialog(QWidget *parent, const QString &animation_path);

    QLabel *gif = nullptr;
    QLabel *text_label = nullptr;
    QMovie *movie = nullptr; // owned by the dialog; null without the file
};
