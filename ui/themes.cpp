#include "ui/themes.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

struct Accent {
    const char *name;
    const char *colour;
};

constexpr Accent ACCENTS[] = {
    {"Gray", "#B0BEC5"},  {"Blue", "#64B5F6"}, {"Indigo", "#7986CB"}, {"Purple", "#BA68C8"},
    {"Pink", "#F06292"},  {"Red", "#E57373"},  {"Orange", "#FFB74D"}, {"Yellow", "#FFF176"},
    {"Green", "#81C784"}, {"Teal", "#4DB6AC"}, {"Cyan", "#4DD0E1"},
};

struct Base {
    const char *family;
    // Slots 0, 1, 2, 4 and 5; the accent fills 3, 6 and 7.
    const char *window, *panel, *lines, *input, *text;
};

constexpr Base BASES[] = {
    {"Dark", "#1e1e1e", "#252525", "#3a3a3a", "#2d2d2d", "#e0e0e0"},
    {"Midnight", "#10121a", "#181b27", "#252a3b", "#1a1d28", "#d0d6e8"},
};

// The rules of the application sheet, in order. "{n}" stands for palette slot n; "{8}"
// for the text colour on the accent (accent_text_colour).
constexpr const char *SHEET_RULES[][2] = {
    {"QMainWindow", "background: {0}; color: {5};"},
    {"QWidget", "font-family: 'Segoe UI', sans-serif; font-size: 13px;"},
    {"QMenuBar", "background: {1}; color: {5}; border-bottom: 2px solid {2}; padding: 4px;"},
    {"QMenuBar::item:selected", "background: {2}; border-radius: 4px;"},
    {"QMenu",
     "background: {0}; color: {5}; border: 1px solid {2}; border-radius: 8px; padding: 5px;"},
    {"QMenu::item:selected", "background: {6}; color: {8}; border-radius: 4px;"},
    {"QFrame#SidePanel", "background: {1}; border-right: 2px solid {2};"},
    {"QGroupBox",
     "border: 1px solid {2}; border-radius: 12px; margin-top: 20px; padding: 20px 12px 12px 12px; "
     "font-weight: bold; color: {6}; font-size: 14px; background: {0};"},
    {"QGroupBox::title", "subcontrol-origin: margin; left: 20px; padding: 0 10px;"},
    {"QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox",
     "padding: 8px; border: 1px solid {2}; border-radius: 8px; background: {4}; color: {5}; "
     "min-height: 24px;"},
    // Every field and button shows where the keyboard is: the accent frames a focused
    // field, and a focused button, filled with the accent, is framed in its text colour.
    {"QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus",
     "border: 2px solid {6};"},
    // A field that takes no input (no vehicle selected, or a value its line lacks) looks
    // it: the window's colour and the lines' colour for its text.
    {"QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled",
     "background: {0}; color: {2};"},
    {"QPushButton", "background: {6}; color: {8}; border: none; border-radius: 8px; padding: 10px "
                    "20px; font-weight: bold;"},
    {"QPushButton:hover", "background: {7};"},
    {"QPushButton:pressed", "background: {2};"},
    {"QPushButton:focus", "border: 2px solid {8};"},
    {"QPushButton:disabled", "background: {1}; color: {2};"},
    // The editor's vehicle list is a view of its own model (VehicleList), not a QListWidget.
    {"QListWidget, VehicleList",
     "border: none; background: transparent; outline: none; padding: 5px; color: {5};"},
    {"QListWidget:focus, VehicleList:focus", "border: 2px solid {6};"},
    {"QListWidget::item, VehicleList::item", "padding: 10px; border-radius: 8px; margin: 2px 0;"},
    {"QListWidget::item:selected, VehicleList::item:selected",
     "background: {6}; color: {8}; font-weight: bold;"},
    {"QListWidget::item:hover:!selected, VehicleList::item:hover:!selected", "background: {2};"},
    {"QScrollBar:vertical", "width: 8px; background: {1};"},
    {"QScrollBar::handle:vertical", "background: {2}; border-radius: 4px; min-height: 30px;"},
    {"QLabel#VehicleTitle", "font-size: 32px; font-weight: bold; color: {6};"},
    // A field whose value differs from the file as last read or saved: its label in bold,
    // in the accent, on the lines' colour (which shows even where the accent is grey). No
    // padding or border: marking a label must not move the fields.
    {"QLabel[changed=\"true\"]", "font-weight: bold; color: {6}; background: {2};"},
    {"QStatusBar",
     "background: {1}; color: {5}; border-top: 2px solid {2}; font-size: 12px; padding: 5px;"},
    {"QProgressBar", "border: 2px solid {2}; border-radius: 5px; text-align: center; color: white; "
                     "font-weight: bold;"},
    {"QProgressBar::chunk", "background-color: {6}; border-radius: 3px;"},
    {"QDialog", "background-color: {0}; color: {5};"},
    {"QFrame#SettingsSidebar", "background: {1}; border-right: 2px solid {2};"},
    {"QPushButton#SidebarBtn", "background: transparent; color: {5}; text-align: left; padding: "
                               "15px; font-size: 14px; border: none; "
                               "border-radius: 0;"},
    {"QPushButton#SidebarBtn:checked", "background: {6}; color: {8}; font-weight: bold;"},
    {"QPushButton#SidebarBtn:hover:!checked", "background: {2};"},
    {"QFrame#CardWidget", "background: {1}; border: 1px solid {2}; border-radius: 10px;"},
    {"QLabel#HeaderLabel", "font-size: 28px; font-weight: bold; color: {6}; padding: 10px;"},
    {"QFrame#ResultFrame", "background-color: {4}; border-radius: 10px; border: 1px solid {6};"},
};

constexpr qsizetype PALETTE_SLOTS = 8;
constexpr qsizetype ACCENT_SLOT = 6;

// Replaces each "{n}" (one digit) by slot n of the palette.
QString fill_slots(const char *declarations, const ThemePalette &palette)
{
    const QString source = QString::fromLatin1(declarations);
    QString result;
    result.reserve(source.size() + 32);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == u'{' && i + 2 < source.size() && source[i + 1].isDigit() &&
            source[i + 2] == u'}') {
            result += palette.at(source[i + 1].digitValue());
            i += 2;
        } else {
            result += source[i];
        }
    }
    return result;
}

} // namespace

double relative_luminance(const QColor &colour)
{
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString accent_text_colour(const ThemePalette &palette)
{
    const QColor accent(palette.at(ACCENT_SLOT));
    const QString window = palette.at(0);
    const QString white = QStringLiteral("white");
    return contrast_ratio(QColor(Qt::white), accent) >= contrast_ratio(QColor(window), accent)
               ? white
               : window;
}

const ThemePalette *ThemeCatalogue::find(const QString &name) const
{
    for (const auto &[theme, palette] : entries) {
        if (theme == name)
            return &palette;
    }
    return nullptr;
}

QStringList ThemeCatalogue::names() const
{
    QStringList result;
    result.reserve(entries.size());
    for (const auto &entry : entries)
        result.append(entry.first);
    return result;
}

ThemeCatalogue generate_safe_themes()
{
    ThemeCatalogue catalogue;
    int number = 1;
    for (const Base &base : BASES) {
        for (const Accent &accent : ACCENTS) {
            const QString colour = QString::fromLatin1(accent.colour);
            // QColor::name writes "#" and six lower-case hex digits.
            const QString lighter = QColor(colour).lighter(120).name();
            ThemePalette palette = {
                QString::fromLatin1(base.window),
                QString::fromLatin1(base.panel),
                QString::fromLatin1(base.lines),
                colour,
                QString::fromLatin1(base.input),
                QString::fromLatin1(base.text),
                colour,
                lighter,
            };
            const QString name =
                QStringLiteral("%1 %2 (%3)")
                    .arg(QString::fromLatin1(base.family), QString::fromLatin1(accent.name))
                    .arg(number);
            catalogue.entries.append({name, palette});
            ++number;
        }
    }
    return catalogue;
}

const ThemeCatalogue &THEME_COLORS()
{
    static const ThemeCatalogue catalogue = generate_safe_themes();
    return catalogue;
}

QString get_stylesheet(ThemePalette palette)
{
    // The sheet needs slot 6 at least; without it there is no sheet to build, and the
    // caller gets an empty one (the plain style) rather than a sheet with holes.
    if (palette.size() <= ACCENT_SLOT)
        return QString();
    while (palette.size() < PALETTE_SLOTS)
        palette.append(palette.at(ACCENT_SLOT));
    palette.append(accent_text_colour(palette));

    QString sheet;
    for (const auto &rule : SHEET_RULES) {
        sheet += QString::fromLatin1(rule[0]);
        sheet += QStringLiteral(" { ");
        sheet += fill_slots(rule[1], palette);
        sheet += QStringLiteral(" }\n");
    }
    return sheet;
}

QPalette get_palette(const ThemePalette &palette)
{
    QPalette result;
    if (palette.size() < 7)
        return result;
    const QColor window(palette[0]), panel(palette[1]), input(palette[4]), text(palette[5]),
        accent(palette[6]);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        result.setColor(group, QPalette::Window, window);
        result.setColor(group, QPalette::WindowText, text);
        result.setColor(group, QPalette::Base, input);
        result.setColor(group, QPalette::AlternateBase, panel);
        result.setColor(group, QPalette::Text, text);
        result.setColor(group, QPalette::Button, panel);
        result.setColor(group, QPalette::ButtonText, text);
        result.setColor(group, QPalette::ToolTipBase, panel);
        result.setColor(group, QPalette::ToolTipText, text);
        result.setColor(group, QPalette::Highlight, accent);
        result.setColor(group, QPalette::HighlightedText, QColor(accent_text_colour(palette)));
        QColor placeholder = text;
        placeholder.setAlpha(128);
        result.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    QColor disabled = text;
    disabled.setAlpha(110);
    result.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    result.setColor(QPalette::Disabled, QPalette::Text, disabled);
    result.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    result.setColor(QPalette::Disabled, QPalette::Window, window);
    result.setColor(QPalette::Disabled, QPalette::Base, window);
    return result;
}
