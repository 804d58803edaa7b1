#include "pdf_export.h"

#include "handling/file_platform.h"
#include "handling/file_write.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPoint>
#include <QPrinter>
#include <QTemporaryFile>

namespace pdf_export {
namespace {

// Device units of a high-resolution printer (1200 per inch).
constexpr int kFirstBaseline = 500;
constexpr int kRowHeight = 150;
constexpr int kPageLimit = 9000;
constexpr int kIdX = 150;
constexpr int kMassX = 1200;
constexpr int kSpeedX = 2200;

// Qt's PDF engine ignores write errors, so a full disk would still look like success.
// A complete PDF ends with its "%%EOF" marker; anything short of it was cut off.
bool ends_like_complete_pdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const qint64 tail = qMin<qint64>(size, 64);
    if (!file.seek(size - tail))
        return false;
    return file.read(tail).contains("%%EOF");
}

// Qt's PDF engine drops the reason of a failed write. Writing on at the end of the cut
// (unfinished, discarded) file meets the same cause again, and that write says it.
QString why_cut(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return file.errorString();
    const QByteArray more(64 * 1024, '\0');
    for (int i = 0; i < 64; ++i) {
        if (file.write(more) != more.size())
            return file.errorString();
    }
    return QStringLiteral("the PDF writer stopped before the end");
}

Outcome draw(const HandlingDocument &document, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));

    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome::failure(QStringLiteral("the PDF output could not be started"));
    painter.setFont(QFont(QStringLiteral("Arial"), 10));

    const QColor ink(QStringLiteral("#2d3436"));
    const QString empty;
    const QString kg = QStringLiteral(" kg");
    const QString kmh = QStringLiteral(" km/h");
    int y = kFirstBaseline;
    for (const QString &id : document.cars.sorted_ids()) {
        if (y > kPageLimit) {
            printer.newPage();
            y = kFirstBaseline;
        }
        const VehicleRecord &record = *document.cars.find(id);
        painter.setPen(ink);
        painter.drawText(QPoint(kIdX, y), id);
        painter.drawText(QPoint(kMassX, y), record.value_or(field_keys::mass, empty) + kg);
        painter.drawText(QPoint(kSpeedX, y), record.value_or(field_keys::maxVelocity, empty) + kmh);
        y += kRowHeight;
    }

    if (!painter.end() || !ends_like_complete_pdf(path))
        return Outcome::failure(QStringLiteral("the PDF could not be written completely: ") +
                                why_cut(path));
    return Outcome::ok();
}

} // namespace

Outcome export_pdf(const HandlingDocument &document, const QString &path)
{
    if (path.isEmpty())
        return Outcome::failure(QStringLiteral("No file name given"));
    // What the target allows (a folder or a read-only file refuses, a regular file is
    // replaced only when complete, a fifo or a device is written into) is the writer's
    // rule for every export: it is opened first, so that a target that refuses costs no
    // drawing, and takes the listing once it is drawn and checked.
    file_write::Writer out(path);
    if (const Outcome opened = out.open(); !opened)
        return opened;
    const auto fail = [&](const QString &reason) {
        return Outcome::failure(file_write::cannot_write(path, reason));
    };

    // Qt's PDF engine writes to a file of its own: a temporary one beside the target,
    // on the same disk, or the system's for a fifo or a device.
    const QFileInfo info(path);
    const bool beside = file_platform::facts(path).kind != file_platform::Kind::Other;
    QTemporaryFile drawn(
        beside ? info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX"))
               : QDir::temp().filePath(QStringLiteral("handling-listing.XXXXXX.pdf")));
    if (!drawn.open())
        return fail(QStringLiteral("no temporary file can be made (%1)").arg(drawn.errorString()));
    drawn.close();
    if (const Outcome made = draw(document, drawn.fileName()); !made)
        return fail(made.error());

    QFile finished(drawn.fileName());
    if (!finished.open(QIODevice::ReadOnly))
        return fail(finished.errorString());
    for (;;) {
        const QByteArray piece = finished.read(1024 * 1024);
        if (piece.isEmpty())
            break;
        if (const Outcome written = out.write(piece); !written)
            return written;
    }
    if (finished.error() != QFileDevice::NoError)
        return fail(finished.errorString());
    return out.commit();
}

} // namespace pdf_export
