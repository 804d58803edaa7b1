// The table of export formats as its callers use it, and the JSON string forms that the
// export and handling-tool's reports write.
#include "export/export_formats.h"
#include "export/json_string.h"
#include "export_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace export_fixture;

namespace {

// The report's time of writing, which may pass a minute between two exports.
QByteArray without_date(QByteArray bytes)
{
    // Built once, on the first call, and kept for later ones. It matches a stamp to the minute:
    // "REPORT - 2024-03-09 14:05" becomes "REPORT - DATE", and text without such a stamp keeps its
    // content.
    static const QRegularExpression date(
        QStringLiteral("REPORT - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
    // Both sides of a comparison must pass through here, since decoding and encoding again can
    // change bytes that are not UTF-8.
    return QString::fromUtf8(bytes).replace(date, QStringLiteral("REPORT - DATE")).toUtf8();
}

// A stand-in for a writer that a program linking Qt Gui gives.
Outcome marker_writer(const HandlingDocument &document, const QString &path)
{
    // The file holds just the number of cars, so its content proves both that this writer ran and
    // that the document reached it.
    return write_bytes(path, QByteArray::number(document.cars.size()))
               ? Outcome::ok()
               : Outcome::failure(QStringLiteral("cannot write the marker"));
}

} // namespace

// Qt Test runs the slots in the order declared, and each _data slot fills the rows for the test
// after it. The agreement test comes before the one that registers marker_writer, because that
// registration outlasts its test and could otherwise change which formats get a row.
class TestExportFormats : public QObject {
    Q_OBJECT

private slots:
    void file_and_standard_output_agree_data();
    void file_and_standard_output_agree();
    void format_without_writer_data();
    void format_without_writer();
    void json_string_forms_data();
    void json_string_forms();
};

void TestExportFormats::file_and_standard_output_agree_data()
{
    QTest::addColumn<QString>("name");
    for (const export_formats::Format &format : export_formats::all()) {
        // Both functions are needed: the test calls bytes directly, and a format without a writer
        // is refused.
        if (format.write && format.bytes)
            QTest::newRow(qPrintable(format.name)) << format.name;
    }
}

// What the tool prints for a format is what its file gets, through each row's writer.
void TestExportFormats::file_and_standard_output_agree()
{
    QFETCH(QString, name);
    const export_formats::Format *format = export_formats::named(name);
    QVERIFY(format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.") + format->suffix);
    const HandlingDocument document = edited_fleet();

    const Outcome written = export_formats::write(*format, document, path);
    QVERIFY2(written.succeeded(), qPrintable(written.error()));
    QByteArray bytes;
    const Outcome made = format->bytes(document, &bytes);
    QVERIFY2(made.succeeded(), qPrintable(made.error()));
    // Without this, two empty results would compare as equal.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(without_date(read_bytes(path)), without_date(bytes));
}

void TestExportFormats::format_without_writer_data()
{
    QTest::addColumn<QString>("name");
    for (const export_formats::Format &format : export_formats::all()) {
        if (!format.write)
            QTest::newRow(qPrintable(format.name)) << format.name;
    }
}

// A format drawn with Qt Gui fails with a reason, writing nothing, until a program gives
// its writer; then its exports go through that writer.
void TestExportFormats::format_without_writer()
{
    QFETCH(QString, name);
    const export_formats::Format *format = export_formats::named(name);
    QVERIFY(format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.") + format->suffix);

    // Must come before provide_writer, as the refusal can be seen only while the format has no
    // writer.
    const Outcome refused = export_formats::write(*format, edited_fleet(), path);
    QVERIFY(!refused.succeeded());
    QVERIFY2(refused.error().contains(format->label), qPrintable(refused.error()));
    // Checked before the second export, which uses the same path.
    QVERIFY(!QFile::exists(path));

    export_formats::provide_writer(name, &marker_writer);
    const Outcome written = export_formats::write(*format, edited_fleet(), path);
    QVERIFY2(written.succeeded(), qPrintable(written.error()));
    // The fleet has four cars, so the file holds the single character 4.
    QCOMPARE(read_bytes(path), QByteArray::number(edited_fleet().cars.size()));
}

void TestExportFormats::json_string_forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ascii"); // the JSON export
    QTest::addColumn<QString>("utf8");  // handling-tool's --json reports

    QTest::newRow("plain and solidus")
        << QStringLiteral("a/b ~1.0") << QStringLiteral("\"a/b ~1.0\"")
        << QStringLiteral("\"a/b ~1.0\"");
    QTest::newRow("quote and backslash")
        << QStringLiteral("\"x\\y") << QStringLiteral("\"\\\"x\\\\y\"")
        << QStringLiteral("\"\\\"x\\\\y\"");
    QTest::newRow("line feed, return, tab")
        << QStringLiteral("\n\r\t") << QStringLiteral("\"\\n\\r\\t\"")
        << QStringLiteral("\"\\n\\r\\t\"");
    // The two forms differ here: Ascii uses the short escapes, Utf8 the four-digit ones in
    // lower-case hex.
    QTest::newRow("backspace and form feed")
        << QStringLiteral("\b\f") << QStringLiteral("\"\\b\\f\"")
        << QStringLiteral("\"\\u0008\\u000c\"");
    QTest::newRow("other controls")
        << QStringLiteral("\u0001\u001f") << QStringLiteral("\"\\u0001\\u001f\"")
        << QStringLiteral("\"\\u0001\\u001f\"");
    // Ascii escapes from U+007F upwards, while Utf8 leaves both characters as they are.
    QTest::newRow("delete and latin-1")
        << QStringLiteral("\u007f\u00c9") << QStringLiteral("\"\\u007f\\u00c9\"")
        << QStringLiteral("\"\u007f\u00c9\"");
    // Ascii escapes each UTF-16 unit on its own. U+1F600 less 0x10000 is 0xF600; its upper ten
    // bits, 0x3D, give d83d and its lower ten, 0x200, give de00.
    QTest::newRow("surrogate pair")
        << QString::fromUcs4(U"\U0001F600") << QStringLiteral("\"\\ud83d\\ude00\"")
        << QString::fromUcs4(U"\"\U0001F600\"");
    // A null string still gives a pair of quotes.
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"") << QStringLiteral("\"\"");
}

void TestExportFormats::json_string_forms()
{
    QFETCH(QString, text);
    QFETCH(QString, ascii);
    QFETCH(QString, utf8);

    QString written = QStringLiteral("x");
    json_string::append(written, text, json_string::Form::Ascii);
    QCOMPARE(written, QStringLiteral("x") + ascii); // appended, not replaced
    // Emptied so that the second comparison sees the Utf8 form alone.
    written.clear();
    json_string::append(written, text, json_string::Form::Utf8);
    QCOMPARE(written, utf8);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestExportFormats test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_export_formats.moc"
