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
    const auto fail = [&](const QString &reason) {
        return Outcome::failure(file_write::cannot_write(path, reason));
    };
    if (path.isEmpty())
        return Outcome::failure(QStringLiteral("No file name given"));
    const file_platform::Facts facts = file_platform::facts(path);
    const QFileInfo info(path);
    QFile::Permissions mode = file_platform::new_file_mode();
    switch (facts.kind) {
    case file_platform::Kind::Folder:
        return fail(QStringLiteral("it is a folder"));
    case file_platform::Kind::Regular: {
        mode = file_write::own_mode_bits(info.permissions());
        // Replaced by renaming, which a writable folder allows whatever the file allows:
        // a read-only or locked file must refuse as it refuses any writer.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return fail(probe.errorString());
        break;
    }
    case file_platform::Kind::Missing:
        if (!info.dir().exists())
            return fail(QStringLiteral("the folder %1 does not exist")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
        break;
    case file_platform::Kind::Other:
        break;
    }

    // The listing is drawn into a new file and takes the target's name only when it is
    // complete, so a failure leaves the old PDF and no empty or cut one. A fifo or device
    // cannot be replaced: the finished listing is written into it instead, from a
    // temporary file of the system's.
    const bool beside = facts.kind != file_platform::Kind::Other;
    QTemporaryFile drawn(
        beside ? info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX"))
               : QDir::temp().filePath(QStringLiteral("handling-listing.XXXXXX.pdf")));
    if (!drawn.open()) {
        if (facts.kind == file_platform::Kind::Regular)
            return fail(
                QStringLiteral("no new file can be made beside it (%1); it was left as it was")
                    .arg(drawn.errorString()));
        if (beside)
            return fail(QStringLiteral("no new file can be made in its folder (%1)")
                            .arg(drawn.errorString()));
        return fail(QStringLiteral("no temporary file can be made (%1)").arg(drawn.errorString()));
    }
    drawn.close();
    if (const Outcome made = draw(document, drawn.fileName()); !made)
        return fail(made.error());

    if (!beside) {
        QFile finished(drawn.fileName());
        if (!finished.open(QIODevice::ReadOnly))
            return fail(finished.errorString());
        file_write::Writer out(path);
        if (const Outcome opened = out.open(); !opened)
            return opened;
        for (;;) {
            const QByteArray piece = finished.read(64 * 1024);
            if (piece.isEmpty())
                break;
            if (const Outcome written = out.write(piece); !written)
                return written;
        }
        if (finished.error() != QFileDevice::NoError)
            return fail(finished.errorString());
        return out.commit();
    }

    QFile finished(drawn.fileName());
    if (!finished.open(QIODevice::ReadOnly))
        return fail(finished.errorString());
    if (const QString unsynced = file_platform::sync(finished); !unsynced.isEmpty())
        return fail(unsynced);
    finished.close();
    if (!QFile::setPermissions(drawn.fileName(), mode))
        return fail(QStringLiteral("the new file's permissions could not be set"));
    if (const QString why = file_platform::rename_over(drawn.fileName(), path); !why.isEmpty())
        return fail(why);
    drawn.setAutoRemove(false); // it is the target now
    return Outcome::ok();
}

} // namespace pdf_export
