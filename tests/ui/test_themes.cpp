// The theme catalogue and the application style sheet built from a palette.

#include "support/files.h"
#include "ui/themes.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

class TestThemes : public QObject {
    Q_OBJECT
private slots:
    void catalogue_names_in_order();
    void palettes_data();
    void palettes();
    void sheet_rules_in_order();
    void slot_use_per_rule();
    void accent_text_is_readable();
    void short_palettes_data();
    void short_palettes();
    void sheet_reaches_widgets();
    void palette_colours_unstyled_children();
    void focus_frame_stands_out();
    void focus_frame_painted_data();
    void focus_frame_painted();
};

namespace {

const QStringList ACCENT_NAMES = {"Gray",   "Blue",   "Indigo", "Purple", "Pink", "Red",
                                  "Orange", "Yellow", "Green",  "Teal",   "Cyan"};
const QStringList ACCENT_COLOURS = {"#B0BEC5", "#64B5F6", "#7986CB", "#BA68C8",
                                    "#F06292", "#E57373", "#FFB74D", "#FFF176",
                                    "#81C784", "#4DB6AC", "#4DD0E1"};

// The sheet of the default theme, byte for byte, is a golden file. After a deliberate
// change of the sheet, make it again with
//   UPDATE_GOLDEN=1 ctest --test-dir build-test -R test_themes
// and review its diff.
const QString GOLDEN_SHEET = QStringLiteral(TEST_DATA_DIR "/ui/stylesheet-dark-gray-1.qss");

// A palette whose slot n is a colour text that names n, so that each slot can be found
// in the sheet.
ThemePalette marker_palette(int size = 8)
{
    ThemePalette palette;
    for (int slot = 0; slot < size; ++slot)
        palette.append(QStringLiteral("#%1%1%1%1%1%1").arg(slot));
    return palette;
}

// The sheet as (selector, declarations) pairs, in order.
QList<std::pair<QString, QString>> parse_rules(const QString &sheet)
{
    QList<std::pair<QString, QString>> rules;
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    qsizetype consumed = 0;
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!sheet.mid(consumed, m.capturedStart() - consumed).trimmed().isEmpty())
            rules.append({QStringLiteral("<stray text>"), QString()});
        rules.append({m.captured(1).trimmed(), m.captured(2).trimmed()});
        consumed = m.capturedEnd();
    }
    if (!sheet.mid(consumed).trimmed().isEmpty())
        rules.append({QStringLiteral("<stray text>"), QString()});
    return rules;
}

} // namespace

void TestThemes::catalogue_names_in_order()
{
    QStringList expected;
    int number = 1;
    for (const char *family : {"Dark", "Midnight"}) {
        for (const QString &accent : ACCENT_NAMES)
            expected.append(
                QStringLiteral("%1 %2 (%3)").arg(QLatin1String(family), accent).arg(number++));
    }
    QCOMPARE(THEME_COLORS().names(), expected);
    QCOMPARE(THEME_COLORS().size(), 22);
    QCOMPARE(THEME_COLORS().names().first(), QString("Dark Gray (1)"));
    QCOMPARE(THEME_COLORS().names().at(11), QString("Midnight Gray (12)"));
    QCOMPARE(THEME_COLORS().names().last(), QString("Midnight Cyan (22)"));
    QCOMPARE(DEFAULT_THEME, QString("Dark Gray (1)"));
    QCOMPARE(generate_safe_themes().names(), expected);

    QVERIFY(THEME_COLORS().find("Dark Gray (1)"));
    for (const char *not_a_name :
         {"dark gray (1)", "Dark Gray", "Dark Gray (2)", "Dark Gray (1) ", ""})
        QVERIFY2(!THEME_COLORS().contains(QString::fromLatin1(not_a_name)), not_a_name);
}

void TestThemes::palettes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("base"); // slots 0, 1, 2, 4, 5
    QTest::addColumn<QString>("accent");

    const QStringList dark = {"#1e1e1e", "#252525", "#3a3a3a", "#2d2d2d", "#e0e0e0"};
    const QStringList midnight = {"#10121a", "#181b27", "#252a3b", "#1a1d28", "#d0d6e8"};
    for (int i = 0; i < 11; ++i) {
        const QString dark_name = QStringLiteral("Dark %1 (%2)").arg(ACCENT_NAMES[i]).arg(i + 1);
        const QString midnight_name =
            QStringLiteral("Midnight %1 (%2)").arg(ACCENT_NAMES[i]).arg(i + 12);
        QTest::newRow(qPrintable(dark_name)) << dark_name << dark << ACCENT_COLOURS[i];
        QTest::newRow(qPrintable(midnight_name)) << midnight_name << midnight << ACCENT_COLOURS[i];
    }
}

void TestThemes::palettes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, base);
    QFETCH(QString, accent);

    const ThemePalette *palette = THEME_COLORS().find(name);
    QVERIFY(palette);
    const QString lighter = QColor(accent).lighter(120).name();
    QVERIFY(QRegularExpression("^#[0-9a-f]{6}$").match(lighter).hasMatch());
    QVERIFY(lighter != accent.toLower());
    QCOMPARE(*palette,
             (ThemePalette{base[0], base[1], base[2], accent, base[3], base[4], accent, lighter}));
}

void TestThemes::sheet_rules_in_order()
{
    const ThemePalette palette = *THEME_COLORS().find("Dark Gray (1)");
    const QByteArray sheet = get_stylesheet(palette).toUtf8();
    const QByteArray golden = support::golden_bytes(GOLDEN_SHEET, sheet);
    QCOMPARE(sheet, golden);
    // The golden file itself is a sheet of whole rules, one per line.
    const QList<std::pair<QString, QString>> rules = parse_rules(QString::fromUtf8(golden));
    QCOMPARE(rules.size(), 37);
    for (const auto &[selector, declarations] : rules)
        QVERIFY2(selector != QLatin1String("<stray text>") && !declarations.isEmpty(),
                 qPrintable(selector));
    QCOMPARE(QString::fromUtf8(golden).trimmed().split('\n').size(), rules.size());
}

void TestThemes::slot_use_per_rule()
{
    const ThemePalette palette = marker_palette();
    const QList<std::pair<QString, QString>> rules = parse_rules(get_stylesheet(palette));
    QCOMPARE(rules.size(),
             parse_rules(QString::fromUtf8(support::read_bytes(GOLDEN_SHEET))).size());

    // In how many rules each slot occurs; no rule names a slot twice.
    QList<int> rules_using(8, 0);
    for (const auto &[selector, declarations] : rules) {
        for (int slot = 0; slot < 8; ++slot) {
            const qsizetype count = declarations.count(palette[slot]);
            QVERIFY2(count <= 1, qPrintable(selector));
            rules_using[slot] += int(count);
        }
    }
    QCOMPARE(rules_using, (QList<int>{5, 7, 17, 0, 2, 8, 12, 1}));
    QVERIFY(rules[13].second.contains(palette[7])); // the push button under the mouse

    // The accent's own slot 3 is never read.
    ThemePalette other = palette;
    other[3] = QStringLiteral("#abcdef");
    QCOMPARE(get_stylesheet(other), get_stylesheet(palette));
}

void TestThemes::short_palettes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("7 colours") << 7;
    QTest::newRow("6 colours") << 6;
    QTest::newRow("empty") << 0;
}

void TestThemes::short_palettes()
{
    QFETCH(int, size);
    const ThemePalette palette = marker_palette(size);
    if (size == 7) {
        // Slot 6 stands in for slot 7: push buttons keep their colour under the mouse.
        ThemePalette extended = palette;
        extended.append(palette[6]);
        QCOMPARE(get_stylesheet(palette), get_stylesheet(extended));
        QVERIFY(get_stylesheet(palette).contains("QPushButton:hover { background: " + palette[6] +
                                                 "; }"));
    } else {
        // Without slot 6 there is nothing to extend with: no sheet, rather than a sheet
        // with holes.
        QCOMPARE(get_stylesheet(palette), QString());
    }
}

void TestThemes::sheet_reaches_widgets()
{
    // Qt parses the sheet without complaint and paints with it.
    QTest::failOnWarning(QRegularExpression("(?i)style ?sheet|parse"));
    const ThemePalette palette = *THEME_COLORS().find("Midnight Orange (18)");
    qApp->setStyleSheet(get_stylesheet(palette));

    QPushButton button("Go");
    button.resize(120, 50);
    const QImage image = button.grab().toImage();
    QCOMPARE(image.pixelColor(10, 25), QColor(palette[6]));

    QPushButton sidebar_button("Page");
    sidebar_button.setObjectName("SidebarBtn");
    sidebar_button.setCheckable(true);
    sidebar_button.setChecked(true);
    sidebar_button.resize(120, 50);
    QCOMPARE(sidebar_button.grab().toImage().pixelColor(10, 25), QColor(palette[6]));
    sidebar_button.setChecked(false);
    const QColor unchecked = sidebar_button.grab().toImage().pixelColor(10, 25);
    QVERIFY(unchecked != QColor(palette[6]));

    qApp->setStyleSheet(QString());
}

void TestThemes::palette_colours_unstyled_children()
{
    // A label inside a styled group box gets no colour from the sheet: its text and the
    // background behind it come from the theme's palette, light text on the dark base.
    const ThemePalette palette = *THEME_COLORS().find("Midnight Red (17)");
    qApp->setStyleSheet(get_stylesheet(palette));
    qApp->setPalette(get_palette(palette));

    QGroupBox box("Engine");
    auto *label = new QLabel("Mass (Kg)", &box);
    auto *radio = new QRadioButton("English", &box);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(palette[5]));
    QCOMPARE(radio->palette().color(QPalette::WindowText), QColor(palette[5]));
    QWidget plain;
    QCOMPARE(plain.palette().color(QPalette::Window), QColor(palette[0]));

    qApp->setStyleSheet(QString());
    qApp->setPalette(QPalette());
}

// A focused field, button or list is framed in a colour that differs from its unfocused
// border and stands out (at least 3:1) against what it is drawn on, in every theme.
void TestThemes::focus_frame_stands_out()
{
    struct Surface {
        const char *type;
        QList<int> against; // the palette slots behind the frame
    };
    const Surface surfaces[] = {
        {"QLineEdit", {4, 0}},      {"QComboBox", {4, 0}}, {"QSpinBox", {4, 0}},
        {"QDoubleSpinBox", {4, 0}}, {"QPushButton", {6}},  {"QListWidget", {1}},
    };
    static const QRegularExpression frame(QStringLiteral("(?:^|; )border: 2px solid ([^;]+);"));
    for (const auto &[name, palette] : THEME_COLORS().entries) {
        const QList<std::pair<QString, QString>> rules = parse_rules(get_stylesheet(palette));
        for (const Surface &surface : surfaces) {
            const QString focused = QLatin1String(surface.type) + QStringLiteral(":focus");
            QString colour;
            for (const auto &[selector, declarations] : rules) {
                if (selector.split(QStringLiteral(", ")).contains(focused))
                    colour = frame.match(declarations).captured(1);
            }
            const QString where = name + QLatin1Char(' ') + focused;
            QVERIFY2(QColor::isValidColorName(colour), qPrintable(where));
            QVERIFY2(QColor(colour) != QColor(palette[2]), qPrintable(where));
            for (int slot : surface.against) {
                const double ratio = contrast_ratio(QColor(colour), QColor(palette[slot]));
                QVERIFY2(
                    ratio >= 3.0,
                    qPrintable(
                        QStringLiteral("%1 against slot %2: %3").arg(where).arg(slot).arg(ratio)));
            }
        }
    }
}

void TestThemes::focus_frame_painted_data()
{
    QTest::addColumn<QString>("theme");
    for (const QString &name : THEME_COLORS().names())
        QTest::newRow(qPrintable(name)) << name;
}

// What the user sees: the edge of each control takes the frame colour when it gets the
// keyboard focus, and only then.
void TestThemes::focus_frame_painted()
{
    QFETCH(QString, theme);
    const ThemePalette palette = *THEME_COLORS().find(theme);
    qApp->setPalette(get_palette(palette));
    qApp->setStyleSheet(get_stylesheet(palette));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    const QColor field_frame(palette[6]);
    const QColor button_frame(accent_text_colour(palette));
    const QList<std::pair<QWidget *, QColor>> controls = {
        {new QSpinBox(&window), field_frame},
        {new QDoubleSpinBox(&window), field_frame},
        {new QLineEdit(&window), field_frame},
        {new QComboBox(&window), field_frame},
        {new QPushButton("Apply", &window), button_frame},
        {new QListWidget(&window), field_frame},
    };
    for (const auto &[control, colour] : controls)
        layout->addWidget(control);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Something else holds the focus first, so each control is grabbed without it.
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(elsewhere);
    elsewhere->show();

    for (const auto &[control, colour] : controls) {
        const QString what = QString::fromLatin1(control->metaObject()->className());
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        const QPoint edge(1, control->height() / 2);
        const QColor before = control->grab().toImage().pixelColor(edge);
        control->setFocus();
        QTRY_VERIFY2(control->hasFocus(), qPrintable(what));
        const QColor after = control->grab().toImage().pixelColor(edge);
        QVERIFY2(after == colour,
                 qPrintable(what + QStringLiteral(": ") + after.name() + " != " + colour.name()));
        QVERIFY2(before != colour, qPrintable(what));
    }
    qApp->setStyleSheet(QString());
    qApp->setPalette(QPalette());
}

QTEST_MAIN(TestThemes)
#include "test_themes.moc"

// Text on the accent (buttons, the selected row and menu entry, the checked sidebar
// button, selected text) is white or the window colour, whichever reads better, in
// every theme: at least 4.5:1, or the better of the two where neither reaches it.
void TestThemes::accent_text_is_readable()
{
    const QStringList on_accent = {"QMenu::item:selected", "QPushButton",
                                   "QListWidget::item:selected", "QPushButton#SidebarBtn:checked"};
    for (const auto &[name, palette] : THEME_COLORS().entries) {
        const QColor accent(palette[6]);
        const double white = contrast_ratio(Qt::white, accent);
        const double window = contrast_ratio(QColor(palette[0]), accent);
        const QList<std::pair<QString, QString>> rules = parse_rules(get_stylesheet(palette));
        for (const auto &[selector, declarations] : rules) {
            const QStringList parts = selector.split(QStringLiteral(", "));
            if (std::none_of(parts.cbegin(), parts.cend(),
                             [&](const QString &part) { return on_accent.contains(part); }))
                continue;
            static const QRegularExpression colour(QStringLiteral("(?:^|; )color: ([^;]+);"));
            const QRegularExpressionMatch m = colour.match(declarations);
            QVERIFY2(m.hasMatch(), qPrintable(name + ": " + selector));
            const double ratio = contrast_ratio(QColor(m.captured(1)), accent);
            QVERIFY2(ratio >= 4.5 || ratio == std::max(white, window),
                     qPrintable(QStringLiteral("%1 %2: %3").arg(name, selector).arg(ratio)));
        }
        QCOMPARE(get_palette(palette).color(QPalette::Active, QPalette::HighlightedText),
                 QColor(accent_text_colour(palette)));
    }
    // The light accents take the dark window colour; WCAG's own figures hold.
    QCOMPARE(accent_text_colour(*THEME_COLORS().find("Dark Yellow (8)")), QString("#1e1e1e"));
    QVERIFY(qAbs(contrast_ratio(Qt::white, Qt::black) - 21.0) < 1e-9);
    QVERIFY(qAbs(contrast_ratio(Qt::white, QColor("#FFF176")) - 1.16) < 0.01);
}
