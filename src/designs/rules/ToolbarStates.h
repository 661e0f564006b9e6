#pragma once

#include "designs/rules/Classification.h"

#include <QString>

#include <array>

// The seven toolbar items that act on the selected item; the others are
// always enabled.
enum class ToolbarItem { Duplicate, Reveal, Rename, Delete, EditText, EditImage, Replace };
inline constexpr int toolbarItemCount = 7;

enum class DesignList { Installed, User, Uninstalled };

// Which of the seven item commands are enabled. Starts all disabled, as when
// the main window opens.
class ToolbarStates
{
public:
    static ToolbarStates allEnabled();
    static ToolbarStates allDisabled() { return {}; }

    bool isEnabled(ToolbarItem item) const { return m_enabled[index(item)]; }
    void setEnabled(ToolbarItem item, bool enabled) { m_enabled[index(item)] = enabled; }

    // The three edit commands at once, for text, pictures and anything else.
    void DoTextButtons() { setEditButtons(true, false, false); }
    void DoImageButtons() { setEditButtons(false, true, true); }
    void DoOtherButtons() { setEditButtons(false, false, false); }

    bool operator==(const ToolbarStates &) const = default;

    // "Duplicate Reveal -Rename ..." with a minus for disabled, for test output.
    QString toString() const;

private:
    static int index(ToolbarItem item) { return static_cast<int>(item); }
    void setEditButtons(bool editText, bool editImage, bool replace);

    std::array<bool, toolbarItemCount> m_enabled {};
};

// The states after a list takes the keyboard focus.
ToolbarStates afterFocus(DesignList list, ToolbarStates current);

// The states after the selection of a list changed to a row of this kind.
// designHasThumbnailPng matters only for a design folder in the uninstalled
// list: whether the folder holds "thumbnail.png".
ToolbarStates afterSelection(DesignList list, Classification::ItemKind kind, const QString &rowText,
    bool designHasThumbnailPng, ToolbarStates current);
