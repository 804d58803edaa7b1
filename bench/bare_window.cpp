// The floor of the editor's first paint: a bare QMainWindow under the same application
// style, its one widget a QListWidget of the identifiers in IDS (one a line, Latin-1,
// already sorted), shown at WIDTH x HEIGHT (the editor's own size). It prints the moment
// of its first paint as window_probe does and ends.
// Usage: bare_window IDS WIDTH HEIGHT

#include "window_probe.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_window IDS WIDTH HEIGHT\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    window_probe::on_first_paint([](QMainWindow *) { window_probe::finish(0); });

    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        window_probe::failed(QStringLiteral("cannot read %1").arg(in.fileName()));
    const QByteArray bytes = in.readAll();
    QStringList ids = QString::fromLatin1(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QMainWindow window;
    auto *list = new QListWidget(&window);
    list->setUniformItemSizes(true);
    list->addItems(ids);
    window.setCentralWidget(list);
    window.resize(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    window.show();
    return app.exec();
}
