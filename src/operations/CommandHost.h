#pragma once

#include "designs/Selection.h"
#include "designs/rules/ToolbarStates.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the design commands need of the window, and nothing more: the text
// view's pending edits, the preview, the toolbar and the lists.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // The file the text view's edits go to (empty when none), and whether
    // the view holds edits not yet on disk.
    virtual QString editedFile() const = 0;
    virtual bool hasUnsavedEdits() const = 0;
    // Writes pending edits and keeps the link; false when they are still
    // pending (the write failed, or the user kept another program's version).
    virtual bool writePendingEdits() = 0;
    // Writes pending edits and drops the link; when they cannot be written,
    // asks whether to save them elsewhere or discard them. False when the
    // user cancelled: the edits are then still pending.
    virtual bool releaseEdits() = 0;
    // The bytes the file would hold with the view's text, in the file's own
    // encoding and line ends; none when the text cannot be encoded.
    virtual std::optional<QByteArray> shownBytes() const = 0;
    // Releases the edits and empties the text view, showing the splash.
    virtual void clearShownItem() = 0;

    virtual ToolbarStates toolbarStates() const = 0;
    virtual void setToolbarStates(const ToolbarStates &states) = 0;

    // Fills the installed and user lists afresh.
    virtual void refreshDesigns() = 0;
    virtual bool isUninstalledListShown() const = 0;
    // Shows the designs of folder in the uninstalled list, over the other two.
    virtual void showUninstalledList(const QString &folder) = 0;
    // Goes back to the installed and user lists and their selection.
    virtual void closeUninstalledList() = 0;
    // The renamed item of selection's row is shown afresh.
    virtual void showRenamed(const Selection &selection) = 0;
    // Replaces the selected picture by one the user chooses.
    virtual void replaceImage(const Selection &selection) = 0;
};
