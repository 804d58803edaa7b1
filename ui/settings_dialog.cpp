/*
 * Builds a two-page dialog, a sidebar beside a stack of pages, and turns the user's choices into
 * signals. The constructor creates the widgets, fills the theme list from the catalogue and
 * connects the controls last. Page buttons lead to switch_page, which keeps the stack and the
 * checked button in step; the search box only hides rows of the theme list. A theme leaves through
 * theme_chosen, by a click on a row or the apply button, while the language waits in the radio
 * group until save_and_close sends it and accepts the dialog.
 */
#include "ui/settings_dialog.h"

#include "ui/themes.h"
#include "ui/translations.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString SIDEBAR_BUTTON_STYLE = QStringLiteral(
    "QPushButton#SidebarBtn { background: transparent; color: #ecf0f1; text-align: left; padding: "
    "15px; "
    "font-size: 14px; border: none; border-radius: 0px; }\n"
    "QPushButton#SidebarBtn:hover { background-color: rgba(255,255,255,0.1); }\n"
    "QPushButton#SidebarBtn:checked { background-color: #3498db; color: white; }\n"
    // This sheet is the buttons' own, so the application's focus frame cannot reach them.
    "QPushButton#SidebarBtn:focus { border: 2px solid white; }");

const QString HEADING_STYLE =
    QStringLiteral("font-size: 22px; font-weight: bold; border: none; background: transparent;");

// Name of the dynamic property that carries a language code on its radio button. The constructor
// writes it and save_and_close reads it; under a differing name the read would give an empty code.
const char *const LANG_CODE = "lang_code";

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent, const QString &lang, const QString &theme)
    : QDialog(parent)
{
    // Holds lang by reference, so it must not outlive the constructor; the connected lambdas below
    // capture this alone. A key or language absent from the table stops a debug build in
    // texts::strict and gives an empty text otherwise.
    const auto text = [&lang](const char *key) {
        return texts::strict(lang, QString::fromLatin1(key));
    };

    setWindowTitle(text("settings_title"));
    setMinimumSize(800, 550);

    auto *top_layout = new QHBoxLayout(this);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->setSpacing(0);

    // ---- sidebar ----
    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("SettingsSidebar"));
    sidebar->setFixedWidth(220);
    auto *sidebar_layout = new QVBoxLayout(sidebar);
    sidebar_layout->setContentsMargins(0, 0, 0, 0);
    sidebar_layout->addSpacing(20);
    auto *sidebar_title = new QLabel(QLatin1Char(' ') + text("settings_title"), sidebar);
    sidebar_title->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: white; background: transparent;"));
    sidebar_layout->addWidget(sidebar_title);
    sidebar_layout->addSpacing(20);

    const auto make_sidebar_button = [this, sidebar](QStyle::StandardPixmap icon,
                                                     const QString &label) {
        auto *button = new QPushButton(style()->standardIcon(icon),
                                       texts::widget_text(QLatin1Char(' ') + label), sidebar);
        // The selectors of SIDEBAR_BUTTON_STYLE match on this object name; without it none of its
        // rules would apply.
        button->setObjectName(QStringLiteral("SidebarBtn"));
        // Takes the plain label: the leading space and the doubled ampersands serve the visible
        // caption only.
        button->setAccessibleName(label);
        button->setCheckable(true);
        button->setStyleSheet(SIDEBAR_BUTTON_STYLE);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(20, 20));
        // Page buttons switch pages; Enter should never land on them.
        button->setAutoDefault(false);
        return button;
    };
    btn_lang = make_sidebar_button(QStyle::SP_FileDialogDetailedView, text("settings_lang"));
    btn_theme = make_sidebar_button(QStyle::SP_DesktopIcon, text("settings_themes"));
    // Set by hand because switch_page uses stack, which is still null here. It matches page 0,
    // shown at the end of the constructor.
    btn_lang->setChecked(true);
    sidebar_layout->addWidget(btn_lang);
    sidebar_layout->addWidget(btn_theme);
    sidebar_layout->addStretch();
    top_layout->addWidget(sidebar);

    // ---- content area ----
    auto *content = new QWidget(this);
    auto *content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(30, 30, 30, 30);
    stack = new QStackedWidget(content);
    content_layout->addWidget(stack);
    // The stretch of 1 gives the content the width the fixed sidebar leaves: at the minimum of 800
    // that is 800 - 220 = 580, or 520 inside the two margins of 30.
    top_layout->addWidget(content, 1);

    // Page 0: language.
    auto *lang_page = new QWidget(stack);
    auto *lang_layout = new QVBoxLayout(lang_page);
    lang_layout->setContentsMargins(0, 0, 0, 0);
    auto *lang_heading = new QLabel(text("settings_lang"), lang_page);
    lang_heading->setStyleSheet(HEADING_STYLE);
    lang_layout->addWidget(lang_heading);
    lang_layout->addSpacing(15);
    auto *lang_card = new QFrame(lang_page);
    lang_card->setObjectName(QStringLiteral("CardWidget"));
    auto *lang_card_layout = new QVBoxLayout(lang_card);
    lang_card_layout->setContentsMargins(20, 20, 20, 20);
    lang_buttons = new QButtonGroup(this);
    lang_buttons->setExclusive(true);
    // Each language is named in its own language, whatever the UI language is.
    const std::pair<const char16_t *, const char *> languages[] = {
        {u"English", "en"}, {u"Español", "es"}, {u"Русский", "ru"}, {u"日本語", "jp"}};
    for (const auto &[name, code] : languages) {
        auto *radio = new QRadioButton(QString::fromUtf16(name), lang_card);
        radio->setProperty(LANG_CODE, QString::fromLatin1(code));
        radio->setStyleSheet(QStringLiteral("font-size: 14px; border: none; padding: 5px;"));
        lang_buttons->addButton(radio);
        // A lang outside the four codes checks no button, and save_and_close then sends no
        // language unless the user picks one.
        radio->setChecked(lang == QLatin1String(code));
        lang_card_layout->addWidget(radio);
    }
    lang_layout->addWidget(lang_card);
    lang_layout->addStretch();
    // The order of the addWidget calls sets the page indexes that switch_page relies on: language
    // 0, themes 1.
    stack->addWidget(lang_page);

    // Page 1: themes. No stretch here: the card takes the remaining height.
    auto *theme_page = new QWidget(stack);
    auto *theme_layout = new QVBoxLayout(theme_page);
    theme_layout->setContentsMargins(0, 0, 0, 0);
    auto *theme_heading = new QLabel(text("settings_themes"), theme_page);
    theme_heading->setStyleSheet(HEADING_STYLE);
    theme_layout->addWidget(theme_heading);
    theme_layout->addSpacing(15);
    auto *theme_card = new QFrame(theme_page);
    theme_card->setObjectName(QStringLiteral("CardWidget"));
    auto *theme_card_layout = new QVBoxLayout(theme_card);
    theme_card_layout->setContentsMargins(15, 15, 15, 15);
    theme_search = new QLineEdit(theme_card);
    theme_search->setPlaceholderText(text("settings_search"));
    theme_search->setAccessibleName(text("settings_search"));
    theme_card_layout->addWidget(theme_search);
    theme_list = new QListWidget(theme_card);
    theme_list->setSpacing(5);
    theme_list->setAccessibleName(text("settings_themes"));
    QStringList names = THEME_COLORS().names();
    names.sort(Qt::CaseSensitive); // UTF-16 order: code point order for these names
    theme_list->addItems(names);
    // Sorting breaks the catalogue order, so the row is found by its text: "Dark Gray (1)" comes
    // first in the catalogue but lands in row 2, after "Dark Blue (2)" and "Dark Cyan (11)". A
    // theme that is not listed leaves no row selected here.
    for (int row = 0; row < theme_list->count(); ++row) {
        if (theme_list->item(row)->text() == theme) {
            theme_list->setCurrentRow(row);
            break;
        }
    }
    theme_card_layout->addWidget(theme_list);
    apply_btn = new QPushButton(texts::widget_text(text("settings_btn_apply")), theme_card);
    apply_btn->setStyleSheet(QStringLiteral("padding: 15px; font-weight: bold;"));
    apply_btn->setAccessibleName(text("settings_btn_apply"));
    // Enter in the search box or the list applies the current theme.
    apply_btn->setDefault(true);
    theme_card_layout->addWidget(apply_btn);
    theme_layout->addWidget(theme_card);
    stack->addWidget(theme_page);

    // ---- footer ----
    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(0, 20, 0, 10);
    footer->addStretch();
    ok_btn = new QPushButton(texts::widget_text(text("settings_btn_ok")), content);
    ok_btn->setStyleSheet(
        QStringLiteral("padding: 12px 40px; font-weight: bold; font-size: 14px;"));
    ok_btn->setAccessibleName(text("settings_btn_ok"));
    footer->addWidget(ok_btn);
    // Being outside the stack, the OK button stays visible on both pages. addLayout also gives the
    // footer, created without a parent, its owner.
    content_layout->addLayout(footer);

    stack->setCurrentIndex(0);

    connect(btn_lang, &QPushButton::clicked, this, [this] { switch_page(0); });
    connect(btn_theme, &QPushButton::clicked, this, [this] { switch_page(1); });
    connect(theme_search, &QLineEdit::textChanged, this, &SettingsDialog::filter_themes);
    connect(theme_list, &QListWidget::itemClicked, this, &SettingsDialog::preview_theme);
    connect(apply_btn, &QPushButton::clicked, this, [this] { apply_selected_theme(); });
    connect(ok_btn, &QPushButton::clicked, this, [this] { save_and_close(); });
}

void SettingsDialog::switch_page(int index)
{
    // Another index would leave the page as it is but uncheck both buttons below.
    if (index != 0 && index != 1)
        return;
    stack->setCurrentIndex(index);
    // A click on the checked button unchecks it first; this checks it again, so one
    // button is always checked and it matches the page shown.
    btn_lang->setChecked(index == 0);
    btn_theme->setChecked(index == 1);
}

void SettingsDialog::filter_themes(const QString &text)
{
    // Lower-casing both sides makes the match ignore case: "gray" keeps "Dark Gray (1)" and
    // "Midnight Gray (12)". An empty search is contained in every name and shows all rows again.
    const QString needle = text.toLower();
    for (int row = 0; row < theme_list->count(); ++row) {
        QListWidgetItem *item = theme_list->item(row);
        item->setHidden(!item->text().toLower().contains(needle));
    }
}

void SettingsDialog::preview_theme(QListWidgetItem *item)
{
    if (item)
        emit theme_chosen(item->text());
}

void SettingsDialog::apply_selected_theme()
{
    // A current item hidden by the search still counts.
    if (QListWidgetItem *item = theme_list->currentItem())
        emit theme_chosen(item->text());
}

void SettingsDialog::save_and_close()
{
    // The signal goes out before accept(), so a directly connected slot runs while the dialog is
    // still open. It is sent even if the language is unchanged.
    if (QAbstractButton *checked = lang_buttons->checkedButton())
        emit language_chosen(checked->property(LANG_CODE).toString());
    accept();
}
