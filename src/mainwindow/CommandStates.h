#pragma once

#include "designs/rules/Classification.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/TextSide.h"

class MenuBar1;
class Toolbar1;
struct TextViewSettings;

// Which commands the user can give now. The toolbar's states are kept here as
// a value, changed by the toolbar rules as the user moves around the lists,
// and shown on the buttons; the menu items the main window owns are set from
// the selection and the text view in one pass.
class CommandStates
{
public:
    CommandStates(MenuBar1 &menus, Toolbar1 &toolbar);

    const ToolbarStates &toolbar() const { return m_toolbar; }
    void setToolbar(const ToolbarStates &states);

    // The menu items only the main window enables; every other item goes back
    // to being enabled by itself.
    void setMenus(const Classification::MenuStates &states, const TextSide::EditState &edit);
    // Undo, Redo, Cut and Go to Line follow the text view.
    void setEditItems(const TextSide::EditState &edit);
    // The View menu's check marks.
    void showViewSettings(const TextViewSettings &settings);

private:
    MenuBar1 &m_menus;
    Toolbar1 &m_toolbarItems;
    ToolbarStates m_toolbar;
};
