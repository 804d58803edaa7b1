#pragma once

// Shared by the export tests: the fixture document, file helpers and a file-size limit.
#include "handling/handling_parser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

namespace export_fixture {

inline QString data_path(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/export/") + name;
}

inline QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + path.toUtf8() + '>';
    return file.readAll();
}

inline bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Expected files hold LF breaks; on disk every break is the platform's separator.
inline QByteArray on_disk(QByteArray lf_text)
{
#ifdef Q_OS_WIN
    lf_text.replace("\n", "\r\n");
#endif
    return lf_text;
}

inline int entry_count(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size());
}

// fleet.cfg as read, then edited as the field editor does it: the mass of MESA changed,
// and the editor's fields that its line lacked appended in the editor's order.
inline HandlingDocument edited_fleet()
{
    HandlingDocument document = HandlingParser::parse_file(data_path(QStringLiteral("fleet.cfg")));
    if (VehicleRecord *mesa = document.cars.find(QStringLiteral("MESA"))) {
        mesa->set(field_keys::mass, QStringLiteral("1500"));
        mesa->set(field_keys::suspUpper, QStringLiteral("0.25"));
        mesa->set(field_keys::suspLower, QStringLiteral("-0.15"));
        mesa->set(field_keys::suspBias, QStringLiteral("0.5"));
        mesa->set(field_keys::suspAntiDive, QStringLiteral("0"));
        mesa->set(field_keys::seatOffset, QStringLiteral("0.2"));
        mesa->set(field_keys::collisionMult, QStringLiteral("0.6"));
        mesa->set(field_keys::monetaryValue, QStringLiteral("35000"));
    }
    return document;
}

#ifdef Q_OS_UNIX
// Lowers the file-size limit so that writes fail as on a full disk (SIGXFSZ ignored,
// so a write past the limit returns EFBIG instead of killing the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
    bool active_ = false;
};
#endif

} // namespace export_fixture
