#pragma once

#include <QDialog>

class QButtonGroup;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QLineEdit;

// Language and theme choice. A click on a theme chooses it at once; the language is
// chosen only through the OK button. The dialog tells its owner through its signals and
// changes nothing itself.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // lang: the language the dialog speaks and starts on; theme: the stored theme, which
    // the list starts on.
    SettingsDialog(QWidget *parent, const QString &lang, const QString &theme);

    void switch_page(int index);
    void filter_themes(const QString &text);
    void preview_theme(QListWidgetItem *item);
    void apply_selected_theme();
    void save_and_close();

    QPushButton *btn_lang = nullptr;
    QPushButton *btn_theme = nullptr;
    QStackedWidget *stack = nullptr;
    QButtonGroup *lang_buttons = nullptr;
    QListWidget *theme_list = nullptr;
    QLineEdit *theme_search = nullptr;
    QPushButton *apply_btn = nullptr;
    QPushButton *ok_btn = nullptr;

signals:
    void theme_chosen(const QString &name);
    void language_chosen(const QString &code);
};
