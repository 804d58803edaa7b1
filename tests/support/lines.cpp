/*
 * Builds vehicle lines as token lists and turns LF breaks into the platform's. vehicle_line joins
 * what vehicle_tokens makes, for lines of a chosen length, while full_vehicle returns a fixed list
 * of 33 tokens in which the identifier, the mass and token 4 can vary.
 */
#include "support/lines.h"

namespace support {

QByteArray platform_lines(QByteArray text)
{
#ifdef Q_OS_WIN
    // The text must hold bare LF breaks: a CR LF already there would become CR CR LF.
    text.replace("\n", "\r\n");
#endif
    return text;
}

QStringList vehicle_tokens(const QString &id, int n, int anchor, const QString &drive,
                           const QString &engine)
{
    QStringList tokens{id};
    // The identifier is token 0, so each number matches its index: "t5" is tokens[5].
    for (int i = 1; i < n; ++i)
        tokens.append(QStringLiteral("t%1").arg(i));
    // The pair goes in whole or not at all: with n = 20 the last anchor that fits is 18, and -1
    // gives a line without a pair.
    if (anchor >= 0 && anchor + 1 < n) {
        tokens[anchor] = drive;
        tokens[anchor + 1] = engine;
    }
    // Matters for n = 0, where the identifier is already in the list and must go.
    return tokens.mid(0, n);
}

QByteArray vehicle_line(const QString &id, int n, int anchor, const char *separator)
{
    return vehicle_tokens(id, n, anchor).join(QString::fromLatin1(separator)).toLatin1();
}

QStringList full_vehicle(const QString &id, const QString &mass, const QString &unnamed)
{
    return {id,
            mass,
            QStringLiteral("4000.0"),
            QStringLiteral("2.5"),
            unnamed,
            QStringLiteral("9"),
            QStringLiteral("80"),
            QStringLiteral("0.75"),
            QStringLiteral("0.85"),
            QStringLiteral("0.5"),
            QStringLiteral("5"),
            QStringLiteral("160.0"),
            QStringLiteral("25.0"),
            QStringLiteral("10.0"),
            QStringLiteral("R"),
            QStringLiteral("P"),
            QStringLiteral("8.0"),
            QStringLiteral("0.5"),
            QStringLiteral("0"),
            QStringLiteral("35.0"),
            QStringLiteral("1.0"),
            QStringLiteral("0.1"),
            QStringLiteral("0.0"),
            QStringLiteral("0.3"),
            QStringLiteral("-0.15"),
            QStringLiteral("0.5"),
            QStringLiteral("0.0"),
            QStringLiteral("0.2"),
            QStringLiteral("0.5"),
            QStringLiteral("20000"),
            QStringLiteral("4000"),
            QStringLiteral("1"),
            QStringLiteral("0")};
}

} // namespace support
