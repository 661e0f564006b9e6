/*
 * Decides which toolbar commands are enabled after a focus change or a selection in one of the
 * three design lists. afterSelection picks a helper for the list. Each helper takes the current
 * states by value, changes only the items its case touches and returns the copy, so untouched
 * items keep their earlier state. setRowButtons sets Duplicate, Reveal, Rename and Delete
 * together; the edit commands are set separately.
 */
#include "designs/rules/ToolbarStates.h"

#include <QStringList>

using Classification::hasDesignName;
using Classification::ItemKind;

namespace {

// Duplicate, Reveal, Rename and Delete: the commands on the row as a whole.
void setRowButtons(ToolbarStates &states, bool duplicate, bool revealRenameDelete)
{
    states.setEnabled(ToolbarItem::Duplicate, duplicate);
    states.setEnabled(ToolbarItem::Reveal, revealRenameDelete);
    states.setEnabled(ToolbarItem::Rename, revealRenameDelete);
    states.setEnabled(ToolbarItem::Delete, revealRenameDelete);
}

// Installed designs are read-only: only Duplicate follows the selection.
ToolbarStates afterInstalledSelection(ItemKind kind, const QString &rowText, ToolbarStates states)
{
    // A design folder may be duplicated. An other or missing row with a design's name returns the
    // states unchanged, so Duplicate keeps its earlier state. Any other kind disables Duplicate.
    // Reveal, Rename and Delete are never touched here.
    if (kind == ItemKind::DesignFolder)
        states.setEnabled(ToolbarItem::Duplicate, true);
    else if ((kind == ItemKind::OtherFile || kind == ItemKind::Missing) && hasDesignName(rowText))
        return states;
    else
        states.setEnabled(ToolbarItem::Duplicate, false);
    return states;
}

ToolbarStates afterUserSelection(ItemKind kind, const QString &rowText, ToolbarStates states)
{
    switch (kind) {
    case ItemKind::DesignFolder:
        setRowButtons(states, true, true);
        states.DoOtherButtons();
        break;
    case ItemKind::OtherFolder:
        // The edit commands have nothing to act on in a plain folder.
        setRowButtons(states, false, true);
        states.DoOtherButtons();
        break;
    case ItemKind::PictureFile:
        setRowButtons(states, false, true);
        states.DoImageButtons();
        break;
    case ItemKind::OtherFile:
        setRowButtons(states, hasDesignName(rowText), true);
        states.DoTextButtons();
        break;
    case ItemKind::Missing:
        // A missing row named as a design is handled like a design folder. Otherwise EditText is
        // enabled, and the other edit commands keep their earlier state.
        if (hasDesignName(rowText)) {
            setRowButtons(states, true, true);
            states.DoOtherButtons();
        } else {
            setRowButtons(states, false, true);
            states.setEnabled(ToolbarItem::EditText, true);
        }
        break;
    // With no row selected, all four row commands are disabled and the edit commands keep their
    // earlier state.
    case ItemKind::NoRow:
        setRowButtons(states, false, false);
        break;
    }
    return states;
}

// Every row of the uninstalled list may be duplicated, revealed, renamed and
// deleted.
ToolbarStates afterUninstalledSelection(ItemKind kind, bool designHasThumbnailPng, ToolbarStates states)
{
    // Every kind but NoRow enables all four row commands. A design folder reaches DoOtherButtons
    // only when it holds a thumbnail, and Missing and NoRow leave the edit commands as they were.
    setRowButtons(states, kind != ItemKind::NoRow, kind != ItemKind::NoRow);
    switch (kind) {
    case ItemKind::DesignFolder:
        if (designHasThumbnailPng)
            states.DoOtherButtons();
        break;
    case ItemKind::OtherFolder:
        states.DoOtherButtons();
        break;
    case ItemKind::PictureFile:
        states.DoImageButtons();
        break;
    case ItemKind::OtherFile:
        states.DoTextButtons();
        break;
    case ItemKind::Missing:
    case ItemKind::NoRow:
        break;
    }
    return states;
}

} // namespace

ToolbarStates ToolbarStates::allEnabled()
{
    ToolbarStates states;
    states.m_enabled.fill(true);
    return states;
}

void ToolbarStates::setEditButtons(bool editText, bool editImage, bool replace)
{
    setEnabled(ToolbarItem::EditText, editText);
    setEnabled(ToolbarItem::EditImage, editImage);
    setEnabled(ToolbarItem::Replace, replace);
}

QString ToolbarStates::toString() const
{
    // The names follow the order and count of ToolbarItem. A disabled item gets a leading "-", for
    // example "Duplicate -Reveal ...".
    static const char *const names[toolbarItemCount]
        = { "Duplicate", "Reveal", "Rename", "Delete", "EditText", "EditImage", "Replace" };
    QStringList parts;
    for (int i = 0; i < toolbarItemCount; ++i)
        parts << (m_enabled[i] ? QString() : QStringLiteral("-")) + QLatin1String(names[i]);
    return parts.join(QLatin1Char(' '));
}

ToolbarStates afterFocus(DesignList list, ToolbarStates current)
{
    // Only focus on the installed list changes anything. Duplicate keeps its state, while Reveal,
    // Rename and Delete are disabled.
    if (list != DesignList::Installed)
        return current;
    setRowButtons(current, current.isEnabled(ToolbarItem::Duplicate), false);
    current.DoOtherButtons();
    return current;
}

ToolbarStates afterSelection(
    DesignList list, ItemKind kind, const QString &rowText, bool designHasThumbnailPng, ToolbarStates current)
{
    switch (list) {
    case DesignList::Installed:
        return afterInstalledSelection(kind, rowText, current);
    case DesignList::User:
        return afterUserSelection(kind, rowText, current);
    case DesignList::Uninstalled:
        return afterUninstalledSelection(kind, designHasThumbnailPng, current);
    }
    // Reached only when list holds none of the three handled values; the states are returned
    // unchanged.
    return current;
}
