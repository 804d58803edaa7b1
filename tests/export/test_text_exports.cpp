// The text writers (JSON, TXT, HTML) and the handling writer as the CFG export, checked
// byte for byte against hand-written expected files.
#include "export/text_exports.h"
#include "export_fixture.h"
#include "handling/handling_parser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <QTextStream>

#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

using namespace export_fixture;

namespace {

HandlingDocument small_document()
{
    VehicleRecord record;
    record.id = QStringLiteral("BANSHEE");
    record.set_parts(QStringList{QStringLiteral("BANSHEE")});
    record.anchor = 14;
    record.set(field_keys::mass, QStringLiteral("1400.0"));
    HandlingDocument document;
    document.cars.insert(record);
    return document;
}

using Writer = std::function<Outcome(const HandlingDocument &, const QString &)>;

Writer writer_for(const QString &format)
{
    if (format == QLatin1String("TXT"))
        return text_exports::export_txt;
    if (format == QLatin1String("HTML"))
        return text_exports::export_html;
    if (format == QLatin1String("JSON"))
        return text_exports::export_json;
    return [](const HandlingDocument &document, const QString &path) {
        return HandlingParser::save_file(path, document);
    };
}

// Run as a helper process (as an ordinary user): writes a small document in the given
// format and reports the outcome through the exit code and standard output.
int run_writer_helper(const QString &format, const QString &path)
{
    const Outcome outcome = writer_for(format)(small_document(), path);
    QTextStream(stdout) << outcome.error();
    return outcome ? 0 : 1;
}

// The JSON text as plainly as it can be written: one piece at a time, every unit of every
// string looked at on its own. The export makes the same text from fixed pieces, in
// stretches on several threads; this is what it must equal.
QString plain_json_string(QStringView text)
{
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\b')
            out += QStringLiteral("\\b");
        else if (c == u'\f')
            out += QStringLiteral("\\f");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c < 0x20 || c >= 0x7F)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out + u'"';
}

QString plain_json(const HandlingDocument &document)
{
    if (document.cars.isEmpty())
        return QStringLiteral("{}");
    const QString in1(4, u' '), in2(8, u' '), in3(12, u' ');
    QStringList records;
    for (const VehicleRecord &record : document.cars) {
        QString text = in1 + plain_json_string(record.id) + QStringLiteral(": {\n");
        text +=
            in2 + QStringLiteral("\"id\": ") + plain_json_string(record.id) + QStringLiteral(",\n");
        text += in2 + QStringLiteral("\"_parts\": ");
        QStringList parts;
        for (const QString &part : record.parts())
            parts << in3 + plain_json_string(part);
        text += parts.isEmpty() ? QStringLiteral("[]")
                                : QStringLiteral("[\n") + parts.join(QStringLiteral(",\n")) +
                                      u'\n' + in2 + u']';
        text += QStringLiteral(",\n") + in2 + QStringLiteral("\"_anchor\": ") +
                QString::number(record.anchor);
        for (const auto &[key, value] : record.fields())
            text += QStringLiteral(",\n") + in2 + plain_json_string(key) + QStringLiteral(": ") +
                    plain_json_string(value);
        records << text + u'\n' + in1 + u'}';
    }
    return QStringLiteral("{\n") + records.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

// count vehicles read from a file, as the reader makes them; then every seventh record
// edited (a member set, one removed, one outside the known keys) and every eleventh given
// identifier, tokens and values with characters that need escaping. At most one record
// has no tokens at all.
HandlingDocument many_vehicles(const QString &dir, int count, bool odd_texts)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        QString id = QStringLiteral("car%1").arg(i);
        if (odd_texts && i % 11 == 3)
            id += QStringLiteral("\u00e9\"\\\u0001\u007f");
        QStringList tokens = support::full_vehicle(id, QString::number(1000 + i));
        if (odd_texts && i % 11 == 5)
            tokens[16] = QStringLiteral("8.\u00ff\u0002\"");
        if (odd_texts && i % 11 == 7) {
            // One kind of character to escape in each.
            tokens[17] = QStringLiteral("0\\5");
            tokens[18] = QStringLiteral("\"0");
            tokens[19] = QStringLiteral("3\u00e95");
            tokens[20] = QStringLiteral("1\u00021");
        }
        text += tokens.join(u' ').toLatin1() + "\n";
    }
    const QString path = dir + QStringLiteral("/many.cfg");
    write_bytes(path, text);
    HandlingDocument document = HandlingParser::parse_file(path);
    qsizetype i = 0;
    for (const VehicleRecord &read : document.cars) {
        if (i % 7 == 2) {
            VehicleRecord record = read;
            record.set(field_keys::mass,
                       odd_texts ? QStringLiteral("15\t00\n") : QStringLiteral("1500"));
            record.remove(field_keys::brakeBias);
            record.set(QStringLiteral("custom\"key"), QStringLiteral("x"));
            document.cars.insert(record);
        }
        ++i;
    }
    if (count > 0) {
        VehicleRecord bare;
        bare.id = QStringLiteral("BARE");
        document.cars.insert(bare);
    }
    return document;
}

} // namespace

class TestTextExports : public QObject {
    Q_OBJECT

private slots:
    void fleet_fixture_reads_as_expected();
    void texts_match_expected_files_data();
    void texts_match_expected_files();
    void files_match_expected_files_data();
    void files_match_expected_files();
    void report_date_is_now();
    void json_escapes_data();
    void json_escapes();
    void json_record_without_fields();
    void json_matches_plain_writer_data();
    void json_matches_plain_writer();
    void missing_keys_take_their_fallbacks();
    void report_pads_by_characters();
    void report_matches_plain_layout_data();
    void report_matches_plain_layout();
    void uncreatable_target_data();
    void uncreatable_target();
    void permission_denied_leaves_file_data();
    void permission_denied_leaves_file();
    void write_failure_is_reported_data();
    void write_failure_is_reported();
};

// Guards the fixture itself, so that a wrong expected file is not blamed on a writer.
void TestTextExports::fleet_fixture_reads_as_expected()
{
    const HandlingDocument document = edited_fleet();
    QCOMPARE(document.cars.size(), 4);
    const QStringList file_order = [&] {
        QStringList ids;
        for (const VehicleRecord &record : document.cars)
            ids << record.id;
        return ids;
    }();
    QCOMPARE(file_order, (QStringList{QStringLiteral("STRETCHLIMOUSINE"), QStringLiteral("MESA"),
                                      QStringLiteral("CAF\u00c9"), QStringLiteral("BANSHEE")}));
    QCOMPARE(document.cars.find(QStringLiteral("STRETCHLIMOUSINE"))->id.size(), 16);
    QVERIFY(!document.cars.find(QStringLiteral("STRETCHLIMOUSINE"))->has(field_keys::suspForce));
}

void TestTextExports::texts_match_expected_files_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("expected");

    QTest::newRow("json fleet") << "JSON" << false << "fleet_edited.json";
    QTest::newRow("txt fleet") << "TXT" << false << "fleet_edited.txt";
    QTest::newRow("html fleet") << "HTML" << false << "fleet_edited.html";
    QTest::newRow("txt empty") << "TXT" << true << "empty.txt";
    QTest::newRow("html empty") << "HTML" << true << "empty.html";
}

// The built texts, with LF breaks and a fixed report time.
void TestTextExports::texts_match_expected_files()
{
    QFETCH(QString, format);
    QFETCH(bool, empty);
    QFETCH(QString, expected);

    const HandlingDocument document = empty ? HandlingDocument() : edited_fleet();
    QString text;
    if (format == QLatin1String("JSON"))
        text = text_exports::json_text(document);
    else if (format == QLatin1String("TXT"))
        text =
            text_exports::txt_report_text(document, QDateTime(QDate(2024, 3, 9), QTime(14, 5, 59)));
    else
        text = text_exports::html_page_text(document);
    QCOMPARE(text.toUtf8(), read_bytes(data_path(expected)));
}

void TestTextExports::files_match_expected_files_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QByteArray>("expected"); // LF breaks; empty: from the named file

    const auto file = [](const char *name) { return read_bytes(data_path(QLatin1String(name))); };
    QTest::newRow("cfg fleet") << "CFG" << false << file("fleet_edited.cfg");
    QTest::newRow("json fleet") << "JSON" << false << file("fleet_edited.json");
    QTest::newRow("txt fleet") << "TXT" << false << file("fleet_edited.txt");
    QTest::newRow("html fleet") << "HTML" << false << file("fleet_edited.html");
    QTest::newRow("cfg empty") << "CFG" << true << QByteArray();
    QTest::newRow("json empty") << "JSON" << true << QByteArray("{}");
    QTest::newRow("txt empty") << "TXT" << true << file("empty.txt");
    QTest::newRow("html empty") << "HTML" << true << file("empty.html");
}

// The written files: UTF-8 (Latin-1 for CFG) without byte-order mark, platform breaks,
// no final break. The report's date line is checked on its own.
void TestTextExports::files_match_expected_files()
{
    QFETCH(QString, format);
    QFETCH(bool, empty);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.") + format.toLower());
    const Outcome outcome = writer_for(format)(empty ? HandlingDocument() : edited_fleet(), path);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.error()));

    QByteArray written = read_bytes(path);
    expected = platform_lines(expected);
    if (format == QLatin1String("TXT")) {
        const QByteArray brk = platform_lines("\n");
        QList<QByteArray> lines = written.split('\n');
        QVERIFY(lines.size() >= 5);
        QVERIFY(QByteArray(lines[1] + '\n').endsWith(brk)); // the break after it is the platform's
        QVERIFY(QRegularExpression(
                    QStringLiteral(
                        "^ VELMORIA HANDLING REPORT - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\r?$"))
                    .match(QString::fromUtf8(lines[1]))
                    .hasMatch());
        lines[1] = "DATE";
        written = lines.join('\n');
        QList<QByteArray> expected_lines = expected.split('\n');
        expected_lines[1] = "DATE";
        expected = expected_lines.join('\n');
    }
    QCOMPARE(written, expected);
    QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
}

// The report time is the local time of the export, to the minute.
void TestTextExports::report_date_is_now()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.txt"));

    QDateTime before = QDateTime::currentDateTime();
    before.setTime(QTime(before.time().hour(), before.time().minute()));
    QVERIFY(text_exports::export_txt(HandlingDocument(), path).succeeded());
    const QDateTime after = QDateTime::currentDateTime();

    const QList<QByteArray> lines = read_bytes(path).split('\n');
    QVERIFY(lines.size() >= 2);
    const QByteArray prefix = " VELMORIA HANDLING REPORT - ";
    QVERIFY(lines[1].startsWith(prefix));
    const QString stamp = QString::fromUtf8(lines[1].mid(prefix.size())).trimmed();
    const QDateTime shown = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm"));
    QVERIFY2(shown.isValid(), qPrintable(stamp));
    QVERIFY2(shown >= before && shown <= after, qPrintable(stamp));
}

void TestTextExports::json_escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json");

    QTest::newRow("plain ascii and solidus")
        << QStringLiteral("a/b ~1.0") << QStringLiteral("\"a/b ~1.0\"");
    QTest::newRow("quote and backslash")
        << QStringLiteral("say \"x\\y\"") << QStringLiteral("\"say \\\"x\\\\y\\\"\"");
    QTest::newRow("short escapes")
        << QStringLiteral("\b\f\n\r\t") << QStringLiteral("\"\\b\\f\\n\\r\\t\"");
    QTest::newRow("other controls")
        << QStringLiteral("\u0001\u000b\u001f") << QStringLiteral("\"\\u0001\\u000b\\u001f\"");
    QTest::newRow("delete and latin-1") << QStringLiteral("\u007f\u0080\u00c9\u00ff")
                                        << QStringLiteral("\"\\u007f\\u0080\\u00c9\\u00ff\"");
    QTest::newRow("above latin-1")
        << QStringLiteral("\u0178\u20ac\uabcd") << QStringLiteral("\"\\u0178\\u20ac\\uabcd\"");
    QTest::newRow("surrogate pair")
        << QString::fromUcs4(U"\U0001F600") << QStringLiteral("\"\\ud83d\\ude00\"");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
}

// Every value, identifier and part is written as a pure-ASCII JSON string.
void TestTextExports::json_escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, json);

    // A file's tokens are Latin-1; an identifier and a set value may hold any character.
    const bool latin1 =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    VehicleRecord record;
    record.id = text;
    record.set_parts(QStringList{latin1 ? text : QStringLiteral("P")});
    record.anchor = 10;
    record.set(field_keys::engineType, text);
    HandlingDocument document;
    document.cars.insert(record);

    const QString expected =
        QStringLiteral("{\n    %1: {\n        \"id\": %1,\n        \"_parts\": [\n"
                       "            %2\n        ],\n        \"_anchor\": 10,\n"
                       "        \"engineType\": %1\n    }\n}")
            .arg(json, latin1 ? json : QStringLiteral("\"P\""));
    const QString written = text_exports::json_text(document);
    QCOMPARE(written, expected);
    for (const QChar c : written)
        QVERIFY2(c.unicode() < 0x80, "JSON text must be ASCII");
}

// A record without fields and without parts: "[]" and no comma after the last member.
void TestTextExports::json_record_without_fields()
{
    VehicleRecord record;
    record.id = QStringLiteral("X");
    HandlingDocument document;
    document.cars.insert(record);
    QCOMPARE(text_exports::json_text(document),
             QStringLiteral("{\n    \"X\": {\n        \"id\": \"X\",\n        \"_parts\": [],\n"
                            "        \"_anchor\": 0\n    }\n}"));
}

void TestTextExports::json_matches_plain_writer_data()
{
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<bool>("odd_texts");

    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("a few hundred, plain") << 300 << false;
    QTest::newRow("a few hundred, escapes") << 300 << true;
    // Enough records to be made in many stretches on several threads.
    QTest::newRow("thousands, escapes") << 5000 << true;
}

// The text and the file, as the plain writer makes them, and as JSON that reads back with
// one member per vehicle under its identifier.
void TestTextExports::json_matches_plain_writer()
{
    QFETCH(int, vehicles);
    QFETCH(bool, odd_texts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const HandlingDocument document = many_vehicles(dir.path(), vehicles, odd_texts);

    const QString expected = plain_json(document);
    QCOMPARE(text_exports::json_text(document), expected);
    const QString path = dir.filePath(QStringLiteral("many.json"));
    QVERIFY(text_exports::export_json(document, path).succeeded());
    const QByteArray written = read_bytes(path);
    QVERIFY(written == platform_lines(expected.toLatin1()));

    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(written, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.size(), document.cars.size());
    for (const VehicleRecord &record : document.cars)
        QCOMPARE(object.value(record.id).toObject().value(u"id").toString(), record.id);
}

// A record lacking the shown keys: "0" and "?" in the report, empty text in the page.
void TestTextExports::missing_keys_take_their_fallbacks()
{
    VehicleRecord record;
    record.id = QStringLiteral("NOKEYS");
    record.set_parts(QStringList{QStringLiteral("NOKEYS")});
    record.anchor = 14;
    record.set(field_keys::turnMass, QStringLiteral("9.0"));
    HandlingDocument document;
    document.cars.insert(record);

    const QStringList report =
        text_exports::txt_report_text(document, QDateTime::currentDateTime()).split(u'\n');
    QCOMPARE(report.size(), 6);
    QCOMPARE(report.last(),
             QStringLiteral("NOKEYS          | 0        | 0        | 0        | ?     | ?"));

    const QString page = text_exports::html_page_text(document);
    QVERIFY(page.contains(QStringLiteral("<span>Mass:</span><span class=\"val\">kg</span>")));
    QVERIFY(
        page.contains(QStringLiteral("<span>Max Speed:</span><span class=\"val\">km/h</span>")));
    QVERIFY(page.contains(QStringLiteral("<span>Acceleration:</span><span class=\"val\"></span>")));
    QVERIFY(page.contains(QStringLiteral("<span>Traction:</span><span class=\"val\"></span>")));
}

// Field widths count characters: a character outside the BMP is one, a value as long
// as its field gets no fill, and a longer one is never cut.
void TestTextExports::report_pads_by_characters()
{
    VehicleRecord record;
    record.id = QStringLiteral("\u00c0\u00c9");
    record.set_parts(QStringList{record.id});
    record.anchor = 14;
    record.set(field_keys::mass, QStringLiteral("12345678"));
    record.set(field_keys::maxVelocity, QStringLiteral("123456789"));
    record.set(field_keys::engineAccel, QString());
    record.set(field_keys::driveType, QString::fromUcs4(U"\U0001F600"));
    record.set(field_keys::engineType, QStringLiteral("P "));
    HandlingDocument document;
    document.cars.insert(record);

    const QStringList report =
        text_exports::txt_report_text(document, QDateTime::currentDateTime()).split(u'\n');
    QCOMPARE(report.last(),
             QStringLiteral("\u00c0\u00c9              | 12345678 | 123456789 |          | ") +
                 QString::fromUcs4(U"\U0001F600") + QStringLiteral("     | P "));
}

// The report lays a line out with fixed-size stores and copies whole lines; here it is
// compared with the plain layout of each cell (the text, then spaces up to the width in
// characters) over many records whose cells are empty, short, as wide as the field,
// longer than any store, or hold characters of two to four bytes of UTF-8.
void TestTextExports::report_matches_plain_layout_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("a few hundred") << 600;
    // Large enough a report's lines are made on several threads.
    QTest::newRow("many") << 20000;
}

void TestTextExports::report_matches_plain_layout()
{
    QFETCH(int, records);
    const QString letters = QString::fromUcs4(U"AZ09.\u00C9\u20AC\U0001F600");
    quint32 state = 2024;
    const auto next = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return int(state >> 16) % below;
    };
    const auto drawn = [&] {
        static const int lengths[] = {0, 1, 4, 5, 8, 9, 15, 16, 40};
        QString text;
        for (int length = lengths[next(9)]; length > 0; --length) {
            const qsizetype at = next(int(letters.size()));
            // A character outside the BMP is two units: never half of one.
            text += letters[at].isLowSurrogate()    ? letters.mid(at - 1, 2)
                    : letters[at].isHighSurrogate() ? letters.mid(at, 2)
                                                    : QString(letters[at]);
        }
        return text;
    };
    const auto plain = [](const QString &text, qsizetype width) {
        const qsizetype chars = text.toUcs4().size();
        return text + QString(std::max<qsizetype>(width - chars, 0), u' ');
    };
    const QString keys[] = {field_keys::mass, field_keys::maxVelocity, field_keys::engineAccel,
                            field_keys::driveType, field_keys::engineType};
    const qsizetype widths[] = {15, 8, 8, 8, 5};
    HandlingDocument document;
    QMap<QString, QString> expected; // by identifier, which is the report's order
    for (int i = 0; i < records; ++i) {
        VehicleRecord record;
        record.id = drawn() + QString::number(i);
        record.set_parts(QStringList{QStringLiteral("P")}); // a file's tokens are Latin-1
        QStringList cells{record.id};
        for (const QString &key : keys) {
            cells.append(drawn());
            record.set(key, cells.last());
        }
        QString line;
        for (int k = 0; k < 5; ++k)
            line += plain(cells[k], widths[k]) + QStringLiteral(" | ");
        expected.insert(record.id, line + cells[5]);
        document.cars.insert(record);
    }

    const QStringList report =
        text_exports::txt_report_text(document, QDateTime::currentDateTime()).split(u'\n');
    QCOMPARE(report.mid(5), QStringList(expected.values()));
}

void TestTextExports::uncreatable_target_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("folder_at_target");

    for (const char *format : {"TXT", "HTML", "JSON"}) {
        QTest::addRow("%s folder at target", format) << QString::fromLatin1(format) << true;
        QTest::addRow("%s missing folder", format) << QString::fromLatin1(format) << false;
    }
}

// A target that cannot be created: a failure that names the file, and nothing changed.
void TestTextExports::uncreatable_target()
{
    QFETCH(QString, format);
    QFETCH(bool, folder_at_target);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path;
    if (folder_at_target) {
        path = dir.filePath(QStringLiteral("handling.") + format.toLower());
        QVERIFY(QDir().mkpath(path));
        QVERIFY(write_bytes(path + QStringLiteral("/keep.txt"), "kept"));
    } else {
        path = dir.filePath(QStringLiteral("missing/handling.") + format.toLower());
    }

    const Outcome outcome = writer_for(format)(edited_fleet(), path);
    QVERIFY(!outcome.succeeded());
    QVERIFY2(outcome.error().contains(QDir::toNativeSeparators(path)), qPrintable(outcome.error()));
    QVERIFY2(outcome.error().size() > QDir::toNativeSeparators(path).size() + 2,
             qPrintable(outcome.error()));

    if (folder_at_target) {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(read_bytes(path + QStringLiteral("/keep.txt")), QByteArray("kept"));
    } else {
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }
    QCOMPARE(entry_count(dir.path()), folder_at_target ? 1 : 0);
}

void TestTextExports::permission_denied_leaves_file_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("folder_writable");

    for (const char *format : {"TXT", "HTML", "JSON"}) {
        QTest::addRow("%s read-only folder", format) << QString::fromLatin1(format) << false;
        QTest::addRow("%s read-only file", format) << QString::fromLatin1(format) << true;
    }
}

// An existing file that the user may not write keeps its content. Root ignores
// permission bits, so as root the writer runs in a helper process as user "nobody".
void TestTextExports::permission_denied_leaves_file()
{
#ifndef Q_OS_UNIX
    QSKIP("Permission bits are tested on POSIX systems only.");
#else
    QFETCH(QString, format);
    QFETCH(bool, folder_writable);

    const bool as_root = geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (as_root && setpriv.isEmpty())
        QSKIP("Running as root without setpriv: cannot run the writer as an ordinary user.");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/handling.") + format.toLower();
    const QByteArray old_content = "previous export\n";
    QVERIFY(write_bytes(path, old_content));

    const auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const auto all =
        rx | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QVERIFY(QFile::setPermissions(dir.path(), rx));
    QVERIFY(QFile::setPermissions(folder, folder_writable ? all : rx));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));

    bool failed = false;
    QString error;
    if (as_root) {
        QProcess helper;
        helper.start(setpriv,
                     {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                      QStringLiteral("--writer-helper"), format, path});
        QVERIFY(helper.waitForFinished(60000));
        if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() > 1)
            QSKIP(qPrintable(QStringLiteral("The helper could not run as user nobody: ") +
                             QString::fromLocal8Bit(helper.readAllStandardError())));
        failed = helper.exitCode() == 1;
        error = QString::fromLocal8Bit(helper.readAllStandardOutput());
    } else {
        const Outcome outcome = writer_for(format)(small_document(), path);
        failed = !outcome.succeeded();
        error = outcome.error();
    }
    QFile::setPermissions(folder, all);
    QFile::setPermissions(dir.path(), all);

    QVERIFY2(failed, "writing over a file without permission must fail");
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QCOMPARE(read_bytes(path), old_content);
    QCOMPARE(entry_count(folder), 1);
#endif
}

void TestTextExports::write_failure_is_reported_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("vehicles"); // 0: the fleet
    for (const char *format : {"TXT", "HTML", "JSON", "CFG"})
        QTest::newRow(format) << QString::fromLatin1(format) << 0;
    // Failing while other threads still make the text that follows.
    QTest::newRow("JSON, thousands of vehicles") << QStringLiteral("JSON") << 5000;
}

// A write that fails part way (here a file-size limit, as on a full disk) is a failure
// with the system's reason, and an existing file keeps its content.
void TestTextExports::write_failure_is_reported()
{
#ifndef Q_OS_UNIX
    QSKIP("The file-size limit is a POSIX facility.");
#else
    QFETCH(QString, format);
    QFETCH(int, vehicles);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir source_dir;
    QVERIFY(source_dir.isValid());
    const QString path = dir.filePath(QStringLiteral("handling.") + format.toLower());
    const QByteArray old_content = "previous export";
    QVERIFY(write_bytes(path, old_content));
    const HandlingDocument document =
        vehicles == 0 ? edited_fleet() : many_vehicles(source_dir.path(), vehicles, false);

    Outcome outcome = Outcome::ok();
    {
        const FileSizeLimit limit(vehicles == 0 ? 256 : 1024 * 1024);
        QVERIFY(limit.active());
        outcome = writer_for(format)(document, path);
    }
    QVERIFY(!outcome.succeeded());
    QVERIFY2(outcome.error().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(outcome.error()));
    QCOMPARE(read_bytes(path), old_content);
    QCOMPARE(entry_count(dir.path()), 1);
#endif
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--writer-helper") == 0)
        return run_writer_helper(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestTextExports test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_text_exports.moc"
