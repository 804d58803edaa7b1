#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <utility>

// A palette of colour texts, slots 0 to 7 (see get_stylesheet for the roles).
using ThemePalette = QStringList;

// The theme catalogue: name -> palette, in catalogue order.
class ThemeCatalogue {
public:
    QList<std::pair<QString, ThemePalette>> entries;

    const ThemePalette *find(const QString &name) const;
    bool contains(const QString &name) const { return find(name) != nullptr; }
    QStringList names() const;
    qsizetype size() const { return entries.size(); }
};

// 11 accents on the Dark base, then 11 on the Midnight base: "Dark Gray (1)" ... "Midnight Cyan
// (22)".
ThemeCatalogue generate_safe_themes();
// Built on first use, before any window exists, and never changed.
const ThemeCatalogue &THEME_COLORS();

inline const QString DEFAULT_THEME = QStringLiteral("Dark Gray (1)");

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double relative_luminance(const QColor &colour);
double contrast_ratio(const QColor &a, const QColor &b);
// The text colour on the accent (slot 6): white or the window colour (slot 0), whichever
// stands out more against the accent. White text on the light accents was unreadable.
QString accent_text_colour(const ThemePalette &palette);

// The application style sheet of a palette; a palette of 7 colours gets slot 6 as slot 7.
QString get_stylesheet(ThemePalette palette);

// The widget palette of a theme. The style sheet colours only the widgets it names, and
// Qt passes no colour from a styled parent to its children: without this, labels, radio
// buttons and the editor's background would keep the light default palette's colours
// and show dark text on the dark theme.
QPalette get_palette(const ThemePalette &palette);
