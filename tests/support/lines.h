#pragma once

// Handling-file text made to measure: vehicle lines and the line breaks the writers give.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace support {

// The bytes a writer produces for a text with LF breaks on this system (expected files
// hold LF breaks; on disk every break is the platform's separator).
QByteArray platform_lines(QByteArray text);

// Tokens "t1", "t2", ... after the identifier, n in all, with the drive-type pair at anchor.
QStringList vehicle_tokens(const QString &id, int n, int anchor,
                           const QString &drive = QStringLiteral("R"),
                           const QString &engine = QStringLiteral("P"));
QByteArray vehicle_line(const QString &id, int n, int anchor, const char *separator = " ");

// A full vehicle line's tokens (drive type at token 14, every optional member, three
// unnamed tokens after the block), so that an edited record can always be written back.
// unnamed is token 4, which no field names.
QStringList full_vehicle(const QString &id, const QString &mass = QStringLiteral("1500.0"),
                         const QString &unnamed = QStringLiteral("7"));

} // namespace support
