// Writes a generated handling file: generate_handling VEHICLES OUTPUT [SEED [DISTINCT]]
// DISTINCT, when given and above 0, is the number of distinct identifiers the lines repeat.
#include "handling_generator.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Checks the arguments and builds the whole text in memory before it opens OUTPUT, so a bad
// argument ends with status 2 and leaves an existing file as it was. A failed write ends with
// status 1.
int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s VEHICLES OUTPUT [SEED [DISTINCT]]\n",
                     argc > 0 ? argv[0] : "generate_handling");
        return 2;
    }
    bool ok = false;
    const int vehicles = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    // toInt returns 0 for "12x" or a number too large for int, so only ok tells that from a real
    // 0.
    if (!ok || vehicles < 0) {
        std::fprintf(stderr, "generate_handling: VEHICLES must be a whole number of 0 or more\n");
        return 2;
    }
    std::uint32_t seed = 20240601u;
    if (argc >= 4) {
        seed = QString::fromLocal8Bit(argv[3]).toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "generate_handling: SEED must be a whole number\n");
            return 2;
        }
    }
    int distinct = 0;
    // The arguments go by position, so DISTINCT can be given only after a SEED.
    if (argc == 5) {
        distinct = QString::fromLocal8Bit(argv[4]).toInt(&ok);
        if (!ok || distinct < 0) {
            std::fprintf(stderr,
                         "generate_handling: DISTINCT must be a whole number of 0 or more\n");
            return 2;
        }
    }
    const QByteArray bytes = handling_generator::generate(vehicles, seed, distinct).bytes;
    QFile out(QString::fromLocal8Bit(argv[2]));
    // Opening empties an existing file. QFile buffers small writes, so a full disk may show only
    // at the flush.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "generate_handling: cannot write %s: %s\n", argv[2],
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
