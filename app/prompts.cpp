/*
 * Each prompt either opens a real Qt dialog or, while scripted mode is on, records what it was
 * asked and answers from a queue at once. One shared state holds the mode switch, three answer
 * queues and two records. A run starts with set_scripted, then queues answers, calls the code that
 * prompts, and collects the records with take_shown and take_dialog_calls. Message and question
 * texts go to one record, file dialogs to the other.
 */
#include "app/prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace prompts {
namespace {

// All prompts run on the GUI thread, so plain module state is enough.
struct Script {
    bool on = false;
    QStringList answers;
    QList<Choice> choices;
    QList<ChangedChoice> changed_choices;
    QList<Shown> shown;
    QList<DialogCall> calls;
};

Script &script()
{
    static Script s;
    return s;
}

// The call is recorded even when no answer is queued. The null string returned then matches what
// Qt's file dialogs give on cancel.
QString next_answer(const QString &kind, const QString &caption, const QString &start,
                    const QString &filter)
{
    Script &s = script();
    s.calls.append(DialogCall{kind, caption, start, filter});
    return s.answers.isEmpty() ? QString() : s.answers.takeFirst();
}

} // namespace

void message(QWidget *parent, Kind kind, const QString &title, const QString &text)
{
    if (script().on) {
        script().shown.append(Shown{kind, title, text});
        return;
    }
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
        break;
    case Kind::Critical:
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
        break;
    case Kind::Question:
        // question() would offer Yes and No by default; passing Ok alone leaves nothing to choose,
        // as message returns no answer.
        QMessageBox::question(parent, title, text, QMessageBox::StandardButtons(QMessageBox::Ok));
        break;
    }
}

Choice save_discard_cancel(QWidget *parent, const QString &title, const QString &text,
                           bool can_save)
{
    if (script().on) {
        Script &s = script();
        s.shown.append(Shown{Kind::Question, title, text});
        return s.choices.isEmpty() ? Choice::Cancel : s.choices.takeFirst();
    }
    const QMessageBox::StandardButtons buttons =
        can_save ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel
                 : QMessageBox::Discard | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    // With nothing to save to, Return lands on Cancel, so a hasty key press does not discard the
    // work.
    box.setDefaultButton(can_save ? QMessageBox::Save : QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Choice::Save;
    case QMessageBox::Discard:
        return Choice::Discard;
    default:
        return Choice::Cancel;
    }
}

ChangedChoice merge_overwrite_cancel(QWidget *parent, const QString &title, const QString &text,
                                     const ChangedButtons &buttons)
{
    if (script().on) {
        Script &s = script();
        s.shown.append(Shown{Kind::Question, title, text});
        // This queue is separate from the one for save_discard_cancel, so answers to the two kinds
        // of question can be queued in either order.
        return s.changed_choices.isEmpty() ? ChangedChoice::Cancel : s.changed_choices.takeFirst();
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton *merge = box.addButton(buttons.merge, QMessageBox::AcceptRole);
    QPushButton *overwrite = box.addButton(buttons.overwrite, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(buttons.cancel, QMessageBox::RejectRole);
    // Overwrite drops the other program's change: it must be a deliberate click.
    overwrite->setAutoDefault(false);
    box.setDefaultButton(merge);
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are custom ones, so the pointer clicked is compared, not exec()'s result. Escape
    // reports the cancel button and falls through to the last return.
    if (box.clickedButton() == merge)
        return ChangedChoice::Merge;
    if (box.clickedButton() == overwrite)
        return ChangedChoice::Overwrite;
    return ChangedChoice::Cancel;
}

QString open_file(QWidget *parent, const QString &caption, const QString &dir,
                  const QString &filter)
{
    if (script().on)
        return next_answer(QStringLiteral("open"), caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString save_file(QWidget *parent, const QString &caption, const QString &proposed,
                  const QString &filter)
{
    if (script().on)
        return next_answer(QStringLiteral("save"), caption, proposed, filter);
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString existing_folder(QWidget *parent, const QString &caption)
{
    if (script().on)
        return next_answer(QStringLiteral("folder"), caption, QString(), QString());
    return QFileDialog::getExistingDirectory(parent, caption);
}

// Clears the queues and records whichever way the mode is switched, even when it does not change,
// so answers must be queued after this call.
void set_scripted(bool on)
{
    Script &s = script();
    s.on = on;
    s.answers.clear();
    s.choices.clear();
    s.changed_choices.clear();
    s.shown.clear();
    s.calls.clear();
}

void script_answer(const QString &path)
{
    script().answers.append(path);
}

void script_choice(Choice choice)
{
    script().choices.append(choice);
}

void script_changed_choice(ChangedChoice choice)
{
    script().changed_choices.append(choice);
}

// Hands over the record and leaves an empty one, so a second call returns only what was shown in
// between. Queued answers stay.
QList<Shown> take_shown()
{
    return std::exchange(script().shown, {});
}

QList<DialogCall> take_dialog_calls()
{
    return std::exchange(script().calls, {});
}

} // namespace prompts
