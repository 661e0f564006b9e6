// The window's commands: the Edit menu on the text side, the toolbar and the
// File menu's design commands run on the selection of the moment, and what
// those commands use of the window (the shown item, the uninstalled list).
#include "mainwindow/Window1.h"

#include "designs/FileLister.h"
#include "designs/rules/PictureCheck.h"
#include "history/DesignHistory.h"
#include "mainwindow/CommandStates.h"
#include "mainwindow/DesignLists.h"
#include "mainwindow/ItemView.h"
#include "mainwindow/PictureCommands.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/TextSide.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/UndoQuestions.h"
#include "operations/DesignOperations.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "textview/TextView.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

void Window1::replaceImage(const Selection &selection)
{
    PictureCommands::replaceImage(m_history, selection, Canvas1);
}

void Window1::Canvas1_DropObject(const QList<QUrl> &urls)
{
    PictureCommands::dropOnPreview(m_history, selection(), urls, Canvas1);
}

void Window1::updateReplacement(const QString &folder, const QString &name)
{
    DesignLists::relistAndSelect(m_lists->current(), folder, name);
}

findWindow *Window1::findDialog() const
{
    return m_text->findDialog();
}

bool Window1::_EditCopy_Action()
{
    const QString path = DesignLists::selectedPath(m_lists->current());
    if (!path.isEmpty()) {
        const PictureCheck::Decoded picture = PictureCheck::decode(path, QSize());
        if (!picture.image.isNull())
            QGuiApplication::clipboard()->setImage(picture.image);
    }
    if (EditField1->hasFocus())
        m_text->copy();
    return false;
}

bool Window1::_EditSelectAll_Action()
{
    m_text->selectAll();
    return false;
}

bool Window1::_EditUndo_Action()
{
    if (m_commands->textUndoFirst(m_text->editState(), false))
        m_text->undo();
    else
        fileUndo(false);
    return true;
}

bool Window1::_EditRedo_Action()
{
    if (m_commands->textUndoFirst(m_text->editState(), true))
        m_text->redo();
    else
        fileUndo(true);
    return true;
}

void Window1::fileUndo(bool redo, const FileUndo::Consent &consent)
{
    // Edits of a file the command puts back go to it first, so that it is
    // recorded as the user left it.
    if (m_history.recorder().commandRunning() || !releaseEdits())
        return;
    // Undoing may wait for the history and rewrite a whole design: the
    // window goes on meanwhile.
    auto outcome = std::make_shared<FileUndo::Outcome>();
    FileUndo &steps = m_history.undo();
    const QString command = redo ? steps.redoName() : steps.undoName();
    m_history.recorder().runCommand(
        this,
        [&steps, outcome, redo, consent] { *outcome = redo ? steps.redo(consent) : steps.undo(consent); },
        [this, outcome, command, redo, consent] {
            Event_EnableMenuItems();
            if (!outcome->done) {
                FileUndo::Consent given = consent;
                // Asked again once this command has ended.
                const auto again = [this, redo, &given] {
                    QMetaObject::invokeMethod(
                        this, [this, redo, given] { fileUndo(redo, given); }, Qt::QueuedConnection);
                };
                if (UndoQuestions::askChangedLater(command, redo, outcome->changedLater)) {
                    given.anyway += outcome->changedLater;
                    again();
                } else if (UndoQuestions::askFreeName(command, redo, outcome->takenPath, outcome->freePath)) {
                    given.freeName = true;
                    again();
                } else if (!outcome->error.isEmpty()) {
                    dialogs().message(tr("“%1” could not be taken back: %2").arg(command, outcome->error));
                }
                return;
            }
            finishFileUndo(*outcome);
        });
    Event_EnableMenuItems();
}

void Window1::finishFileUndo(const FileUndo::Outcome &outcome)
{
    // Recorded as the undo once the trash has what it took away, so that the
    // history says what happened; shown once this command has ended, so that
    // the menus offer the next one.
    const QString design = outcome.design;
    const QString recordAs = outcome.recordAs;
    const QString select = outcome.select;
    FinderScripts::startTrashAll(outcome.toTrash, this, [this, design, recordAs, select] {
        if (!design.isEmpty() && !recordAs.isEmpty())
            m_history.recorder().recordAs(design, recordAs);
        refreshDesigns();
        if (!select.isEmpty())
            selectPath(select);
        Event_EnableMenuItems();
    });
}

bool Window1::_EditCut_Action()
{
    m_text->cut();
    return true;
}

bool Window1::_EditGoToLine_Action()
{
    m_text->goToLine();
    return true;
}

bool Window1::_EditFind_Action()
{
    m_text->openFind(this);
    return false;
}

void Window1::Toolbar11_Action(QAction *item)
{
    if (!item)
        return;
    // A space is a widget in the toolbar; its name is the widget's.
    QString name = item->objectName();
    if (const QWidget *widget = Toolbar11->widgetForAction(item); widget && name.isEmpty())
        name = widget->objectName();
    runLater([this, name](const Selection &given) { m_operations->Toolbar11_Action(name, given); });
}

void Window1::runLater(const std::function<void(const Selection &)> &command)
{
    // The command acts on what the user saw when giving it. It runs after
    // the click has been answered, so an assistive tool that pressed the
    // button or chose the menu item is not held waiting while a question of
    // the command is open.
    const Selection given = selection();
    QMetaObject::invokeMethod(
        this, [command, given] { command(given); }, Qt::QueuedConnection);
}

void Window1::Toolbar11_Action(const QString &itemName)
{
    m_operations->Toolbar11_Action(itemName, selection());
}

void Window1::_FileSaveAs_Action()
{
    m_operations->_FileSaveAs_Action(selection());
}

void Window1::_FileSaveItemAs_Action()
{
    m_operations->_FileSaveItemAs_Action(selection());
}

bool Window1::writeBackText(bool detach)
{
    // Dropping the link asks about edits that cannot be written.
    return detach ? m_text->release() : m_text->writeBack(false);
}

bool Window1::hasUnsavedEdits() const
{
    return m_text->hasUnsavedEdits();
}

std::optional<QByteArray> Window1::shownBytes() const
{
    return m_text->shownBytes();
}

void Window1::showSplash()
{
    m_items->showSplash();
}

void Window1::clearShownItem()
{
    m_text->empty();
    showSplash();
}

bool Window1::isUninstalledListShown() const
{
    return m_lists->isUninstalledShown();
}

void Window1::showUninstalledList(const QString &folder)
{
    showSplash();
    m_lists->showUninstalled(folder);
    // Nothing is selected in the new list: the item commands wait for a row.
    ToolbarStates states = afterSelection(DesignList::Uninstalled, Classification::ItemKind::NoRow, QString(),
        false, afterFocus(DesignList::Uninstalled, toolbarStates()));
    states.DoOtherButtons();
    setToolbarStates(states);
    Event_EnableMenuItems();
}

void Window1::closeUninstalledList()
{
    FileLister *back = m_lists->closeUninstalled();
    if (!back) {
        setToolbarStates(ToolbarStates::allDisabled());
        showSplash();
        Event_EnableMenuItems();
        return;
    }
    // The toolbar speaks for the list the user is back in, row or none.
    setToolbarStates(afterFocus(m_lists->roleOf(back), toolbarStates()));
    back->setSelectedRow(m_lists->rowBeforeUninstalled());
    if (back->selectedRow() < 0) {
        updateToolbarForSelection(back);
        DoOtherButtons();
        showSplash();
    }
    Event_EnableMenuItems();
}

void Window1::showRenamed(const Selection &renamed)
{
    FileLister *list = renamed.list;
    if (!list)
        return;
    if (list == ListBox2 && m_lists->current() == ListBox2) {
        UpdateEdit();
    } else {
        list->setSelectedRow(-1);
        list->setSelectedRow(renamed.row);
    }
    list->viewport()->update();
}
