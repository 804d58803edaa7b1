#include "pdf_export.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPoint>
#include <QPrinter>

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

} // namespace

Outcome export_pdf(const HandlingDocument &document, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));

    QPainter painter;
    if (!painter.begin(&printer)) {
        return Outcome::failure(QStringLiteral("Cannot open the PDF file for writing: %1")
                                    .arg(QDir::toNativeSeparators(path)));
    }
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

    if (!painter.end() || !ends_like_complete_pdf(path)) {
        return Outcome::failure(QStringLiteral("Could not write the PDF file completely: %1")
                                    .arg(QDir::toNativeSeparators(path)));
    }
    return Outcome::ok();
}

} // namespace pdf_export
