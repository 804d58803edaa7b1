// Reading an input to its end stops at a limit, so that a device or a pipe without end,
// or a file far larger than any handling file, is an error and not a read until memory
// runs out.
#include "test_support.h"

#include "handling/handling_parser.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestInputLimit : public QObject {
    Q_OBJECT

private slots:
    // A file, a pipe and a device against a small limit.
    void stops_at_the_limit_data()
    {
        // The words file, buffer and fifo each pick a branch of the test; other text is taken as
        // the path of a device to open.
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("size"); // bytes the source holds; -1: no end
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("read");

        QTest::newRow("file under the limit") << "file" << qint64(999) << qint64(1000) << true;
        QTest::newRow("file of the limit") << "file" << qint64(1000) << qint64(1000) << true;
        QTest::newRow("file one byte over") << "file" << qint64(1001) << qint64(1000) << false;
        QTest::newRow("empty file") << "file" << qint64(0) << qint64(1000) << true;
        // 3 MiB is more than a Linux pipe holds by default (64 KiB), so the content passes only
        // while writer and reader run side by side.
        QTest::newRow("fifo of the limit") << "fifo" << qint64(3 << 20) << qint64(3 << 20) << true;
        QTest::newRow("fifo over the limit")
            << "fifo" << qint64(3 << 20) + 1 << qint64(3 << 20) << false;
        // /dev/zero never reports an end, so only the limit of 5 MiB can stop this read.
        QTest::newRow("device without end")
            << "/dev/zero" << qint64(-1) << qint64(5 << 20) << false;
        QTest::newRow("small buffer, the default limit")
            << "buffer" << qint64(0) << MAX_INPUT_BYTES << true;
    }
    void stops_at_the_limit()
    {
        QFETCH(QString, source);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(bool, read);

        QTemporaryDir dir;
        // The device's -1 becomes 0 here; its bytes are never compared, since its row expects a
        // refusal.
        const QByteArray content(size > 0 ? size : 0, 'x');
        // Filled beforehand, so that the empty file and the refused reads pass only if read_all
        // clears what the caller handed in.
        QByteArray bytes = "not emptied";
        Outcome got = Outcome::ok();
        if (source == u"file") {
            QFile file(support::write_file(dir.filePath("in.cfg"), content));
            QVERIFY(file.open(QIODevice::ReadOnly));
            got = HandlingParser::read_all(file, &bytes, limit);
        } else if (source == u"buffer") {
            QBuffer buffer;
            buffer.setData("; small\n");
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            got = HandlingParser::read_all(buffer, &bytes, limit);
            QCOMPARE(bytes, QByteArray("; small\n"));
        } else if (source == u"fifo") {
#ifndef Q_OS_UNIX
            QSKIP("fifos are made with POSIX means here");
#else
            const QString fifo = dir.filePath("in.fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            // Opening one end of a fifo blocks until the other end is opened, so the writer needs
            // a thread of its own. It holds fifo and content by reference, which stay alive
            // because the thread is joined in this block.
            std::thread writer([&] {
                QFile out(fifo);
                if (out.open(QIODevice::WriteOnly))
                    out.write(content); // fails once the reader has stopped
            });
            QFile in(fifo);
            QVERIFY(in.open(QIODevice::ReadOnly));
            got = HandlingParser::read_all(in, &bytes, limit);
            // Closed before the join: after a refused read the writer may still be blocked on a
            // full pipe, and it is released only when the read end goes. Joined first, the two
            // would wait for each other.
            in.close();
            writer.join();
#endif
        } else {
            QFile device(source);
            if (!device.open(QIODevice::ReadOnly))
                QSKIP("the device cannot be opened here");
            got = HandlingParser::read_all(device, &bytes, limit);
        }
        QCOMPARE(bool(got), read);
        if (read) {
            // The buffer was compared in its own branch; content is empty for it.
            if (source != u"buffer")
                QCOMPARE(bytes, content);
        } else {
            QVERIFY(bytes.isEmpty());
            QVERIFY2(got.error().contains(QStringLiteral("more than %1 bytes, the most a handling "
                                                         "file is read to")
                                              .arg(limit)),
                     qPrintable(got.error()));
        }
    }

    // The reader refuses a file over 4 GiB (a sparse one here) before reading a byte of it.
    void reader_refuses_a_file_over_the_limit()
    {
        QTemporaryDir dir;
        QFile huge(dir.filePath("huge.cfg"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit, made by setting the length and writing no data. FAT32, for one,
        // holds files of at most 4 GiB less one byte, and the resize fails there.
        if (!huge.resize(MAX_INPUT_BYTES + 1))
            QSKIP("this file system takes no file of 4 GiB");
        huge.close();
        const ReadResult read = HandlingParser::read(huge.fileName());
        QCOMPARE(read.report.status, ReadReport::Status::Unreadable);
        QVERIFY2(read.report.error.contains("huge.cfg"), qPrintable(read.report.error));
        QVERIFY2(read.report.error.contains("more than 4 GiB"), qPrintable(read.report.error));
        QVERIFY(read.document.raw_lines.isEmpty());
    }
};

HANDLING_TEST_MAIN(TestInputLimit)
#include "test_input_limit.moc"
