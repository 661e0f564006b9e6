#pragma once

#include "designs/rules/Classification.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/TextSide.h"

#include <QCoreApplication>

class DesignHistory;
class MenuBar1;
class Toolbar1;
struct TextViewSettings;

// Which commands the user can give now. The toolbar's states are kept here as
// a value, changed by the toolbar rules as the user moves around the lists,
// and shown on the buttons; the menu items the main window owns are set from
// the selection, the text view and the history's undo steps in one pass.
class CommandStates
{
    Q_DECLARE_TR_FUNCTIONS(CommandStates)

public:
    CommandStates(MenuBar1 &menus, Toolbar1 &toolbar, DesignHistory &history);

    const ToolbarStates &toolbar() const { return m_toolbar; }
    void setToolbar(const ToolbarStates &states);

    // The menu items only the main window enables; every other item goes back
    // to being enabled by itself.
    void setMenus(const Classification::MenuStates &states, const TextSide::EditState &edit);
    // Undo, Redo, Cut and Go to Line follow the text view; Undo and Redo
    // name the file command they would take back or do again instead.
    void setEditItems(const TextSide::EditState &edit);
    // Whether Undo (or Redo) goes to the text view rather than to the file
    // commands: while the view has the focus and can, or when no file
    // command can.
    bool textUndoFirst(const TextSide::EditState &edit, bool redo) const;
    // The View menu's check marks.
    void showViewSettings(const TextViewSettings &settings);

private:
    MenuBar1 &m_menus;
    Toolbar1 &m_toolbarItems;
    DesignHistory &m_history;
    ToolbarStates m_toolbar;
};
