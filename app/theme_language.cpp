#include "ui/themes.h"
#include "ui/translations.h"
#include "app/handling_editor.h"
#include "app/resource_paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

void HandlingEditor::apply_theme(const QString &name)
{
    // Only exact catalogue names count; anything else leaves both the look and the
    // stored value as they are.
    const ThemePalette *palette = THEME_COLORS().find(name);
    if (!palette)
        return;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The palette first: set after the sheet, it does not reach widgets that the
        // sheet has already polished.
        QApplication::setPalette(get_palette(*palette));
        app->setStyleSheet(get_stylesheet(*palette));
    }
    if (settings)
        settings->setValue(QStringLiteral("theme"), name);
}

void HandlingEditor::change_lang(const QString &code)
{
    current_lang = code;
    setup_menubar();

    // A code outside the table shows the English texts.
    const texts::TextMap &language = texts::language_or_english(code);

    if (search_edit)
        search_edit->setPlaceholderText(language.value(QStringLiteral("search")));
    if (reset_btn)
        reset_btn->setText(texts::widget_text(language.value(QStringLiteral("action_reset"))));
    for (const auto &[box, category] : group_boxes_data) {
        if (box)
            box->setTitle(texts::widget_text(texts::key_or(language, category, category)));
    }
    for (const auto &[key, widgets] : field_widgets) {
        if (widgets.label)
            widgets.label->setText(texts::key_or(language, key, key));
    }
    // The status text is left alone on purpose: it keeps the language it was set in
    // until the next status change.
    update_window_title();
}

QString HandlingEditor::document_name() const
{
    if (current_filepath)
        return QFileInfo(*current_filepath).fileName();
    if (data)
        return QFileInfo(resources::DEFAULT_HANDLING()).fileName();
    return QString();
}

void HandlingEditor::update_window_title()
{
    const QString title = texts::language_or_english(current_lang).value(QStringLiteral("title"));
    const QString name = document_name();
    // The file path gives the platform's proxy icon where it has one; the title is set
    // in full so that it also carries the program's name. "[*]" is where Qt shows the
    // modified mark.
    setWindowFilePath(current_filepath.value_or(QString()));
    setWindowTitle(name.isEmpty() ? title + QStringLiteral("[*]") : name + QStringLiteral("[*] - ") + title);
}
