#pragma once

#include "designs/Selection.h"
#include "operations/rules/TreeCopy.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CommandHost;
class DesignHistory;

// The toolbar's commands and the two save commands of the File menu. Each
// acts on the selection the user saw when giving it, passed in as a value;
// what they need of the window comes through CommandHost, questions through
// Dialogs, file work through the rules.
class DesignOperations
{
    Q_DECLARE_TR_FUNCTIONS(DesignOperations)

public:
    // The commands record their changes in history.
    DesignOperations(CommandHost &host, DesignHistory &history);
    // Copies still under way are cancelled and waited for: none is left half made.
    ~DesignOperations();

    // Runs the command named itemName (letter case ignored); a name that is
    // no command (the toolbar's spaces) does nothing.
    void Toolbar11_Action(const QString &itemName, const Selection &selection);

    void Duplicate(const Selection &selection);
    void Reveal(const Selection &selection);
    void Rename(const Selection &selection);
    void Delete(const Selection &selection);
    void EditText(const Selection &selection);
    void EditImage(const Selection &selection);
    void Replace(const Selection &selection);
    void Colors(const Selection &selection);
    void Designs(const Selection &selection);
    void Sandvox(const Selection &selection);

    void _FileSaveAs_Action(const Selection &selection);
    void _FileSaveItemAs_Action(const Selection &selection);

    // Copies source to destination (which must not exist) on a thread of its
    // own, the window answering meanwhile, with a progress window when it
    // takes long; says why when it fails. beforeRename (on the copy's thread)
    // adjusts the complete copy before it takes its name; done gets the
    // result on this thread. Until then the commands refuse to change either.
    using CopyDone = std::function<void(const TreeCopy::Result &)>;
    void copyInBackground(const QString &source, const QString &destination, const QString &title,
        const TreeCopy::BeforeRename &beforeRename, const CopyDone &done);

    // Whether a copy is under way.
    bool isCopying() const { return !m_copying.isEmpty(); }

private:
    // The selection when its item can be acted on: a row of a shown list
    // whose path names the item (a dangling link counts: it can be trashed
    // or renamed). A row whose name cannot be reached says why and is none.
    std::optional<Selection> resolve(const Selection &selection) const;
    // Edits of the text view that the command is about to hand on (to a
    // copy, an editor) go to disk first. For a copy of a design that holds
    // the edited file, edits that cannot be written are asked about, as on
    // closing. False when the command must not go on.
    bool settleEditsFor(const QString &path, bool asking);
    bool saveShownTextAs(const QString &target);

    // The trashed item's row goes; when it was the row on show, so does
    // what the window showed of it.
    void trashDone(const Selection &trashed);
    void duplicateInto(const Selection &design, const QString &folder, bool userDesign);
    void showSkipped(const TreeCopy::Result &result);
    // Whether path is being copied or made by a copy, or holds either, or a
    // restore or an undo is under way; says so when it is. Commands that
    // would change it refuse it meanwhile.
    bool refuseWhileBusy(const QString &path) const;

    CommandHost &m_host;
    DesignHistory &m_history;
    // The sources and destinations of the copies under way.
    QStringList m_copying;
    // Owns the copies under way; goes first, so their ends find the rest.
    std::unique_ptr<QObject> m_copies = std::make_unique<QObject>();
};
