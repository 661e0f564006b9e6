#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The questions Edit ▸ Undo and Redo ask before a step would overwrite a
// later change or what now stands in its item's place (through the one
// dialog interface).
namespace UndoQuestions {

// Files of the step (inside its design) changed since command: true when
// the user says to take the step all the same. False at once without files.
bool askChangedLater(const QString &command, bool redo, const QList<QByteArray> &files);
// A design would come back at taken, where another item now stands: true
// when the user says to bring it back at free instead. False at once when
// nothing is taken.
bool askFreeName(const QString &command, bool redo, const QString &taken, const QString &free);

} // namespace UndoQuestions
