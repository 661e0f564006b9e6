#include "mainwindow/CommandStates.h"

#include "history/DesignHistory.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "textview/TextViewSettings.h"

#include <QAction>
#include <QSignalBlocker>

CommandStates::CommandStates(MenuBar1 &menus, Toolbar1 &toolbar, DesignHistory &history)
    : m_menus(menus)
    , m_toolbarItems(toolbar)
    , m_history(history)
{
    // Until the window decides, the buttons are as the toolbar made them.
    const QList<QAction *> items = m_toolbarItems.itemCommands();
    for (int i = 0; i < toolbarItemCount; ++i)
        m_toolbar.setEnabled(static_cast<ToolbarItem>(i), items.at(i)->isEnabled());
}

void CommandStates::setToolbar(const ToolbarStates &states)
{
    m_toolbar = states;
    const QList<QAction *> items = m_toolbarItems.itemCommands();
    for (int i = 0; i < toolbarItemCount; ++i)
        items.at(i)->setEnabled(states.isEnabled(static_cast<ToolbarItem>(i)));
}

void CommandStates::setMenus(const Classification::MenuStates &states, const TextSide::EditState &edit)
{
    m_menus.resetEnabling();
    m_menus.FileSaveAs->setEnabled(states.saveAs);
    m_menus.FileSaveItemAs->setEnabled(states.saveItemAs);
    m_menus.EditFind->setEnabled(states.find);
    m_menus.EditSelectAll->setEnabled(states.selectAll);
    setEditItems(edit);
}

void CommandStates::setEditItems(const TextSide::EditState &edit)
{
    // The text view's own undo while it has the focus (or nothing else can
    // be undone); the file commands' otherwise, by name.
    const QString fileUndo = m_history.undo().undoName();
    const QString fileRedo = m_history.undo().redoName();
    const bool textUndo = textUndoFirst(edit, false);
    const bool textRedo = textUndoFirst(edit, true);
    // One file command is taken back at a time.
    const bool fileFree = !m_history.recorder().commandRunning();
    m_menus.EditUndo->setEnabled(textUndo ? edit.canUndo : !fileUndo.isEmpty() && fileFree);
    m_menus.EditUndo->setText(textUndo || fileUndo.isEmpty() ? tr("Undo") : tr("Undo %1").arg(fileUndo));
    m_menus.EditRedo->setEnabled(textRedo ? edit.canRedo : !fileRedo.isEmpty() && fileFree);
    m_menus.EditRedo->setText(textRedo || fileRedo.isEmpty() ? tr("Redo") : tr("Redo %1").arg(fileRedo));
    m_menus.EditCut->setEnabled(edit.hasSelection);
    m_menus.EditGoToLine->setEnabled(edit.shown);
}

bool CommandStates::textUndoFirst(const TextSide::EditState &edit, bool redo) const
{
    const bool textCan = redo ? edit.canRedo : edit.canUndo;
    const QString file = redo ? m_history.undo().redoName() : m_history.undo().undoName();
    return (textCan && edit.focused) || file.isEmpty();
}

void CommandStates::showViewSettings(const TextViewSettings &settings)
{
    for (const auto &[toggle, on] : { std::pair { m_menus.ViewSyntaxColouring, settings.syntaxColouring },
             std::pair { m_menus.ViewLineNumbers, settings.lineNumbers },
             std::pair { m_menus.ViewSpellChecking, settings.spellChecking },
             std::pair { m_menus.ViewShowPage, settings.showPage } }) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
}
