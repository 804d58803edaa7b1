#pragma once

// Shared by the export tests: the fixture document, file helpers and a file-size limit.
#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/lines.h"

#include <QByteArray>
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

using support::entry_count;
using support::platform_lines;
using support::read_bytes;
using support::write_bytes;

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
