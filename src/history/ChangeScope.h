#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DesignHistory;
class QObject;

// One command's change to the designs, as the history and Edit ▸ Undo see it.
// A command opens a scope, keeps what it is about to change, acts, and
// commits: the state it replaced and the one it made are then recorded as
// one step under its name, and Undo takes back just that step. A scope left
// without a commit (a failure, an early return) drops what it kept and
// records nothing. Copies of a scope are the same scope (a command that goes
// on in a callback takes one along).
class ChangeScope
{
public:
    enum class Undo { Offered, NotOffered };

    // A scope of command on history.
    ChangeScope(DesignHistory &history, const QString &command, Undo undo = Undo::Offered);

    QString command() const;
    // What path holds now is kept before the command changes it (a file is
    // kept open; a folder or a design is recorded at once).
    void keep(const QString &path);
    // The same for a command that can wait for a folder or a design to be
    // recorded: then runs on the window's thread once it is, unless context
    // has gone.
    void keepThen(const QString &path, QObject *context, const std::function<void()> &then);
    // The command is done: it acted on item, which is now at itemAfter
    // (empty when it is gone). alsoMade are other files it made (a backup).
    void commit(const QString &item, const QString &itemAfter, const QStringList &alsoMade = {});
    // The command made copy from source.
    void commitCopy(const QString &source, const QString &copy);

private:
    struct State;
    std::shared_ptr<State> d;
};
