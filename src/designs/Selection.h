#pragma once

#include "designs/rules/ToolbarStates.h"

#include <QPointer>
#include <QString>

class FileLister;

// The row the user sees selected when a command is given, taken as a value:
// a command acts on this item even when the lists change while it asks its
// questions, and never on a list the user cannot see.
struct Selection {
    QPointer<FileLister> list; // none when no shown list is current
    DesignList role = DesignList::User;
    int row = -1; // -1 when the current list has no selected row
    QString rowText;
    QString path;
    // Why the row's item cannot be reached by its path (its name is not valid
    // in the file system's encoding, so the path names another item or none);
    // empty when it can.
    QString problem;

    bool hasList() const { return !list.isNull(); }
    bool hasRow() const { return hasList() && row >= 0; }
    bool isInstalled() const { return hasList() && role == DesignList::Installed; }
};
