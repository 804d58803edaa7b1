#include "tools/about_dialog.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent, const QString &animation_path) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About TARVELIN Editor"));
    setFixedSize(400, 450);

    auto *layout = new QVBoxLayout(this);
    gif = new QLabel(this);
    layout->addWidget(gif, 0, Qt::AlignCenter);

    // The animation is optional: a missing or unplayable file leaves the picture empty.
    // QMovie only checks the header, so the first frame is decoded once to tell a
    // playable file from a damaged one.
    if (!animation_path.isEmpty() && QFileInfo::exists(animation_path) &&
        !QImageReader(animation_path).read().isNull()) {
        movie = new QMovie(animation_path, QByteArray(), this);
        movie->setScaledSize(QSize(250, 250));
        gif->setMovie(movie);
        movie->start();
    }

    // Rich text by Qt's own test: the line feed shows as a space, on one line.
    text_label = new QLabel(QStringLiteral("<b>TARVELIN</b>\nHandling Editor v1,1"), this);
    text_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(text_label);
}
