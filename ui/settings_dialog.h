#pragma once

#include <QDialog>

class HandlingEditor;
class QButtonGroup;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QLineEdit;

// Language and theme choice. A click on a theme applies and stores it at once; the
// language changes only through the OK button.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(HandlingEditor *parent_editor);

    void switch_page(int index);
    void filter_themes(const QString &text);
    void preview_theme(QListWidgetItem *item);
    void apply_selected_theme();
    void save_and_close();

    HandlingEditor *parent_editor = nullptr;
    QPushButton *btn_lang = nullptr;
    QPushButton *btn_theme = nullptr;
    QStackedWidget *stack = nullptr;
    QButtonGroup *lang_buttons = nullptr;
    QListWidget *theme_list = nullptr;
    QLineEdit *theme_search = nullptr;
    QPushButton *apply_btn = nullptr;
    QPushButton *ok_btn = nullptr;
};
