#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Every modal message box and file dialog of the program goes through here, so that a
// test can script the next answers and read what was shown instead of blocking.
namespace prompts {

enum class Kind { Information, Warning, Critical, Question };

void message(QWidget *parent, Kind kind, const QString &title, const QString &text);
// An empty result means the user cancelled.
QString open_file(QWidget *parent, const QString &caption, const QString &dir,
                  const QString &filter);
QString save_file(QWidget *parent, const QString &caption, const QString &proposed,
                  const QString &filter);
QString existing_folder(QWidget *parent, const QString &caption);

// A question with Save, Discard and Cancel, or only Discard and Cancel when there is
// nothing to save to. Closing the box counts as Cancel.
enum class Choice { Save, Discard, Cancel };
Choice save_discard_cancel(QWidget *parent, const QString &title, const QString &text,
                           bool can_save);

// What to do with a file that another program changed since the window read or wrote it.
// Return picks Merge (which writes nothing when the two changes conflict), never
// Overwrite; Escape and closing the box count as Cancel.
enum class ChangedChoice { Merge, Overwrite, Cancel };
struct ChangedButtons {
    QString merge;
    QString overwrite;
    QString cancel;
};
ChangedChoice merge_overwrite_cancel(QWidget *parent, const QString &title, const QString &text,
                                     const ChangedButtons &buttons);

// ---- for tests ----
struct Shown {
    Kind kind;
    QString title;
    QString text;
};
struct DialogCall {
    QString kind; // "open", "save" or "folder"
    QString caption;
    QString start; // starting folder or proposed file
    QString filter;
};

// In scripted mode no window opens: messages are recorded, and file dialogs return the
// scripted answers in order (an empty queue answers as a cancel).
void set_scripted(bool on);
void script_answer(const QString &path);
// The next answers to questions, in order; an empty queue answers Cancel. A question is
// recorded with what was shown, its kind Question.
void script_choice(Choice choice);
// The same for the Merge / Overwrite / Cancel question; an empty queue answers Cancel.
void script_changed_choice(ChangedChoice choice);
QList<Shown> take_shown();
QList<DialogCall> take_dialog_calls();

} // namespace prompts
