/*
 * Tests the two help dialogs. The guide is built once for each language code and its plain text
 * compared line by line, with unknown codes expected to give English. The about dialog is built
 * with a real animation and then with a missing or broken one, checking that the movie exists or
 * is absent while the window size stays the same. Both dialogs take what they need, a language
 * code or a file path, in the constructor, so no set-up is shared between tests.
 */
#include "tools/about_dialog.h"
#include "tools/technical_guide.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

// Lets Qt's own HTML reader strip the tags and fold white space, so a text can be compared as it
// is displayed and not as it is written.
QString plain(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

class HelpDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void guide_per_language_data();
    void guide_per_language();
    void guide_keeps_its_language();
    void about_with_animation();
    void about_without_animation_data();
    void about_without_animation();
};

void HelpDialogsTest::guide_per_language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("lines");

    // The empty second entry is the blank line under the title. The same list serves the rows with
    // unknown codes, which are expected to fall back to English.
    const QStringList english = {"Parameter Guide:", "", "Mass: Weight in Kg. Affects collisions.",
                                 "Max Velocity: Theoretical limit.",
                                 "Acceleration: Power multiplier."};
    QTest::newRow("en") << "en" << english;
    QTest::newRow("es") << "es"
                        << QStringList{
                               QString::fromUtf8("Guía de Parámetros:"), "",
                               "Masa: Peso en Kg. Afecta colisiones.",
                               QString::fromUtf8("Velocidad Máx: Límite teórico."),
                               QString::fromUtf8("Aceleración: Multiplicador de potencia.")};
    // These two explain only mass and top speed.
    QTest::newRow("ru") << "ru"
                        << QStringList{
                               QString::fromUtf8("Техническое руководство:"), "",
                               QString::fromUtf8("Масса: Вес в кг. Влияет на столкновения."),
                               QString::fromUtf8("Макс. скорость: Теоретический предел.")};
    QTest::newRow("jp") << "jp"
                        << QStringList{QString::fromUtf8("テクニカルガイド:"), "",
                                       QString::fromUtf8("重量: Kg単位。衝突に影響。"),
                                       QString::fromUtf8("最高速度: 理論上の限界。")};
    QTest::newRow("unknown code") << "de" << english;
    // The code in use for Japanese is "jp"; the standard "ja" gets no special treatment.
    QTest::newRow("Japanese as ja is unknown") << "ja" << english;
    QTest::newRow("empty code") << "" << english;
}

void HelpDialogsTest::guide_per_language()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, lines);

    QWidget parent;
    TechnicalGuide guide(lang, &parent);
    QCOMPARE(guide.windowTitle(), QStringLiteral("Handling Technical Guide"));
    QCOMPARE(guide.minimumSize(), QSize(600, 500));
    QVERIFY(guide.text->isReadOnly());
    // QTextEdit writes a <br> as U+2028 in its plain text.
    QCOMPARE(guide.text->toPlainText().replace(QChar(0x2028), u'\n'), lines.join(u'\n'));
}

// Both dialogs are open at once, so a language kept in state shared between them would show up as
// a change in the first text.
void HelpDialogsTest::guide_keeps_its_language()
{
    QWidget parent;
    TechnicalGuide spanish(QStringLiteral("es"), &parent);
    const QString shown = spanish.text->toPlainText();
    TechnicalGuide russian(QStringLiteral("ru"), &parent);
    QCOMPARE(spanish.text->toPlainText(), shown);
    QVERIFY(russian.text->toPlainText() != shown);
}

void HelpDialogsTest::about_with_animation()
{
    // The shipped animation: 300 x 300 frames, so the scaling to 250 x 250 shows.
    const QString path = QStringLiteral(PROJECT_SOURCE_DIR "/resources/Nuvra.gif");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QImageReader reader(path);
    const int frames = reader.imageCount();
    // The next two checks are conditions for the test itself: with a single frame the later wait
    // could not succeed, and with a 250 x 250 source the size checks would pass without any
    // scaling.
    QVERIFY(frames > 1);
    QVERIFY(reader.size() != QSize(250, 250));

    QWidget parent;
    AboutDialog about(&parent, path);
    QCOMPARE(about.windowTitle(), QStringLiteral("About TARVELIN Editor"));
    QCOMPARE(about.size(), QSize(400, 450));
    QVERIFY(about.movie);
    // Parenthood is what ties the movie's lifetime to the dialog; the label is given the movie to
    // show but setMovie does not take ownership.
    QCOMPARE(about.movie->parent(), &about);
    QCOMPARE(about.gif->movie(), about.movie);
    QCOMPARE(about.movie->state(), QMovie::Running);
    QCOMPARE(about.movie->frameCount(), frames);
    QCOMPARE(about.movie->scaledSize(), QSize(250, 250));
    QCOMPARE(about.movie->currentPixmap().size(), QSize(250, 250));

    // The animation plays: the frame moves on while the dialog is shown.
    about.show();
    const int first = about.movie->currentFrameNumber();
    // QTRY_VERIFY runs the event loop while it polls, which the movie's timer needs in order to
    // advance. A plain QVERIFY would look once, before any frame had changed.
    QTRY_VERIFY(about.movie->currentFrameNumber() != first);

    // Deleting the dialog takes the movie with it (checked by the sanitizer build).
    QPointer<QMovie> movie = about.movie;
    {
        // The inner block ends the second dialog's life, and the QPointer then reports whether its
        // movie went too. The first dialog keeps its own movie.
        AboutDialog other(&parent, path);
        movie = other.movie;
    }
    QVERIFY(movie.isNull());
}

void HelpDialogsTest::about_without_animation_data()
{
    QTest::addColumn<QString>("content");
    // A null string means that no file is written at all, and the test tells it apart with
    // isNull(). The second row writes a file that starts with a GIF signature but holds no image,
    // so checking that the file exists or how it begins is not enough.
    QTest::newRow("missing file") << QString();
    QTest::newRow("not a picture") << QStringLiteral("GIF89a but nothing after");
}

void HelpDialogsTest::about_without_animation()
{
    QFETCH(QString, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Nuvra.gif"));
    if (!content.isNull()) {
        // The block closes the file, and so flushes it, before the dialog opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toLatin1());
    }

    QWidget parent;
    AboutDialog about(&parent, path);
    QCOMPARE(about.size(), QSize(400, 450));
    // Equal minimum and maximum sizes make the window fixed, with or without a picture.
    QCOMPARE(about.minimumSize(), QSize(400, 450));
    QCOMPARE(about.maximumSize(), QSize(400, 450));
    QVERIFY(!about.movie);
    // The label must be left blank: no stopped movie, no broken picture and no replacement text.
    QVERIFY(!about.gif->movie());
    QVERIFY(about.gif->pixmap().isNull());
    QVERIFY(about.gif->text().isEmpty());

    // Rich text by Qt's test, so the line feed shows as one space on a single line.
    QCOMPARE(about.text_label->text(), QStringLiteral("<b>TARVELIN</b>\nHandling Editor v1,1"));
    QCOMPARE(about.text_label->textFormat(), Qt::AutoText);
    QVERIFY(Qt::mightBeRichText(about.text_label->text()));
    QCOMPARE(plain(about.text_label->text()), QStringLiteral("TARVELIN Handling Editor v1,1"));
    QVERIFY(about.text_label->alignment() & Qt::AlignHCenter);
}

QTEST_MAIN(HelpDialogsTest)
#include "test_help_dialogs.moc"
