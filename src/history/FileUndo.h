#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Undo and Redo of this run's file commands (Delete, Rename, Replace,
// Duplicate, Restore), through the designs' history: taking a command back
// puts its design back to the version recorded before it (under its old
// name, for a renamed design), and doing it again puts back the state it had
// made. What a command added goes to the trash, by the caller.
namespace FileUndo {

struct Step {
    QString command;
    QString before; // the design the command acted on, where it was
    QString after; // where it is afterwards (the same unless renamed)
    QByteArray version; // the version to go back to
    bool duplicate = false; // after is a copy the command made
    // When version is still being recorded: the recording that finds it
    // (ChangeRecorder::versionBefore).
    quint64 ticket = 0;
};

// A command just ended; the steps that could be done again are forgotten.
void push(const Step &step);
// The command Undo or Redo would take back or do again; empty when none.
QString undoName();
QString redoName();
// Takes the last command back (or does it again). The items to move to the
// trash are added to toTrash. False with error when nothing could be done;
// the step then stays where it was.
bool undo(QStringList *toTrash, QString *error);
bool redo(QStringList *toTrash, QString *error);
// Forgets every step (a new run, or a test).
void clear();

} // namespace FileUndo
