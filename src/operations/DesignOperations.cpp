#include "operations/DesignOperations.h"

#include "app/Globals.h"
#include "designs/Classification.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/TextView.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "operations/PlistFile.h"
#include "operations/rules/ItemNames.h"
#include "platform/AppLauncher.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/EditorApps.h"
#include "prefs/PrefsDictionary.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

DesignOperations::DesignOperations(Window1 &window)
    : w(window)
{ }

void DesignOperations::Toolbar11_Action(const QString &itemName)
{
    struct Command {
        const char *name;
        void (DesignOperations::*run)();
    };
    // In this order; the first name that matches, letter case ignored, wins.
    static const Command commands[] = {
        { "Duplicate", &DesignOperations::Duplicate },
        { "Reveal", &DesignOperations::Reveal },
        { "Rename", &DesignOperations::Rename },
        { "Delete", &DesignOperations::Delete },
        { "EditText", &DesignOperations::EditText },
        { "EditImage", &DesignOperations::EditImage },
        { "Replace", &DesignOperations::Replace },
        { "Designs", &DesignOperations::Designs },
        { "Sandvox", &DesignOperations::Sandvox },
        { "Colors", &DesignOperations::Colors },
    };
    for (const Command &command : commands) {
        if (itemName.compare(QLatin1String(command.name), Qt::CaseInsensitive) == 0) {
            if (command.run)
                (this->*command.run)();
            return;
        }
    }
}

bool DesignOperations::isDesignList(const FileLister *list) const
{
    return list && (list == w.ListBox1 || list == w.ListBox2 || list == w.uninstalledList);
}

std::optional<DesignOperations::Selected> DesignOperations::resolveSelected() const
{
    FileLister *list = Globals::theBox;
    // A hidden list is never the one the user acts on.
    if (!isDesignList(list) || list->isHidden())
        return std::nullopt;
    const int row = list->selectedRow();
    if (row < 0)
        return std::nullopt;
    Selected selected { list, row, list->cellText(row, 0), list->cellText(row, 1) };
    if (selected.path.isEmpty() || !QDir::isAbsolutePath(selected.path) || !itemExists(selected.path))
        return std::nullopt;
    return selected;
}

void DesignOperations::Replace()
{
    w.replaceImage();
}

void DesignOperations::Reveal()
{
    const auto selected = resolveSelected();
    if (!selected)
        return;
    const ScriptResult result = FinderScripts::revealInFinder2(selected->path);
    if (!result.ok)
        dialogs().message(
            tr("“%1” could not be shown in the file manager: %2").arg(shown(selected->path), result.error));
}

void DesignOperations::Delete()
{
    // Installed designs belong to the host application and are never changed.
    if (!resolveSelected() || Globals::theBox == w.ListBox1)
        return;
    AlertRequest request;
    request.icon = AlertIcon::Caution;
    request.message = tr("Are you sure you want to trash the selected item?");
    request.explanation = tr("This action cannot be undone. ");
    request.actionCaption = tr("Trash");
    request.showCancel = true;
    if (dialogs().alert(request) != AlertButton::Action)
        return;
    // The list or its selection may have changed while the question was open.
    const auto selected = resolveSelected();
    if (!selected || selected->list == w.ListBox1)
        return;

    // Pending edits go to the file first: they are trashed with it, not lost,
    // and never written back to a path that no longer holds the file.
    if (!w.writeBackText(true))
        return;
    const ScriptResult result = FinderScripts::trashItem(selected->path);
    if (!result.ok) {
        dialogs().message(
            tr("“%1” could not be moved to the trash: %2").arg(shown(selected->path), result.error));
        return;
    }

    FileLister *list = selected->list;
    if (list->isExpanded(selected->row))
        list->setExpanded(selected->row, false);
    list->removeRow(selected->row);
    ToolbarStates states = w.toolbarStates();
    for (ToolbarItem item : { ToolbarItem::Duplicate, ToolbarItem::Reveal, ToolbarItem::Rename,
             ToolbarItem::EditText, ToolbarItem::EditImage, ToolbarItem::Replace })
        states.setEnabled(item, false);
    w.setToolbarStates(states);
    w.Canvas1->setPicture(Pictures::kstlsplash());
    w.Canvas1->setVisible(true);
    w.Canvas1->repaint();
    w.emptyTextView();
    w.EditField1->setVisible(false);
}

void DesignOperations::EditText()
{
    if (const auto selected = resolveSelected())
        openInEditor(selected->path, false);
}

void DesignOperations::EditImage()
{
    if (const auto selected = resolveSelected())
        openInEditor(selected->path, true);
}

void DesignOperations::Colors()
{
    // Only offers the picker: the colour chosen is not used.
    dialogs().chooseColor(QColor(0, 0, 0));
}

void DesignOperations::Sandvox()
{
    const QString location = prefsDict().text(PrefKey::gSVLocation);
    if (location.isEmpty() || !QDir::isAbsolutePath(location))
        return;
    if (!QFileInfo::exists(location)) {
        dialogs().message(tr("Sandvox was not found in the Applications folder."));
        return;
    }
    const AppLauncher::Result result = AppLauncher::launch(location);
    if (!result.ok)
        dialogs().message(tr("Sandvox could not be started: %1").arg(result.error));
}

void DesignOperations::Designs()
{
    if (w.uninstalledList->isHidden()) {
        ChooseFolderRequest request;
        request.title = tr("Select");
        request.actionCaption = tr("Select");
        request.prompt = tr("Select a folder of designs");
        const QString folder = dialogs().chooseFolder(request);
        if (folder.isEmpty())
            return;
        if (!w.writeBackText(true))
            return;
        w.Canvas1->setPicture(Pictures::kstlsplash());
        w.Canvas1->setVisible(true);
        w.EditField1->setVisible(false);
        w.Canvas1->repaint();
        ToolbarStates states = w.toolbarStates();
        for (ToolbarItem item : { ToolbarItem::Reveal, ToolbarItem::Rename, ToolbarItem::Delete })
            states.setEnabled(item, false);
        w.setToolbarStates(states);
        w.prevBox = isDesignList(Globals::theBox) ? Globals::theBox : nullptr;
        w.selRow = w.prevBox ? w.prevBox->selectedRow() : -1;
        for (QWidget *header :
            std::initializer_list<QWidget *> { w.Canvas3, w.StaticText1, w.Canvas4, w.StaticText5 })
            header->setVisible(false);
        w.uninstalledList->removeAllRows();
        fillUninstalledList(w.uninstalledList, folder);
        w.uninstalledList->setVisible(true);
        w.Canvas5->setVisible(true);
        w.StaticText4->setVisible(true);
        w.uninstalledList->setFocus();
        // The list is current even where the window has no focus to give.
        Globals::theBox = w.uninstalledList;
        w.Canvas1->setPicture(Pictures::kstlsplash());
        w.uninstalledList->setHeading(QFileInfo(folder).fileName() + tr(" (browse/edit)"));
        w.uninstalledList->setFocus();
        // Nothing is selected in the new list: the item commands wait for a row.
        ToolbarStates none = w.toolbarStates();
        for (ToolbarItem item :
            { ToolbarItem::Duplicate, ToolbarItem::EditText, ToolbarItem::EditImage, ToolbarItem::Replace })
            none.setEnabled(item, false);
        w.setToolbarStates(none);
        return;
    }

    if (!w.writeBackText(true))
        return;
    w.ListBox1->setSelectedRow(-1);
    w.ListBox2->setSelectedRow(-1);
    for (QWidget *header :
        std::initializer_list<QWidget *> { w.Canvas3, w.StaticText1, w.Canvas4, w.StaticText5 })
        header->setVisible(true);
    w.uninstalledList->setVisible(false);
    w.Canvas5->setVisible(false);
    w.StaticText4->setVisible(false);
    Globals::theBox = w.prevBox;
    if (w.prevBox) {
        w.prevBox->setFocus();
        Globals::theBox = w.prevBox;
        w.prevBox->setSelectedRow(w.selRow);
    } else {
        w.setToolbarStates(ToolbarStates::allDisabled());
    }
    if (w.selRow < 0) {
        w.Canvas1->setPicture(Pictures::kstlsplash());
        w.Canvas1->setVisible(true);
        w.EditField1->setVisible(false);
        w.Canvas1->repaint();
    }
}

TreeCopy::Result DesignOperations::copyWithProgress(
    const QString &source, const QString &destination, const QString &title)
{
    TreeCopy::Result result;
    ProgressRequest request;
    request.title = title;
    request.label = tr("Copying “%1”…").arg(QFileInfo(source).fileName());
    dialogs().runWithProgress(request, [&](const ProgressReport &report) {
        result = TreeCopy::copyItem(source, destination, [&](const TreeCopy::Progress &progress) {
            return report(
                progress.done.files, progress.total.files, progress.done.bytes, progress.total.bytes);
        });
    });
    if (!result.ok && !result.cancelled)
        dialogs().message(tr("“%1” could not be copied: %2 Nothing was copied.")
                              .arg(QFileInfo(source).fileName(), result.error));
    return result;
}

void DesignOperations::showSkipped(const TreeCopy::Result &result)
{
    if (result.skipped.isEmpty())
        return;
    dialogs().message(tr("These items are devices or sockets, which cannot be copied, and were left out: %1")
                          .arg(result.skipped.join(QStringLiteral(", "))));
}

void DesignOperations::Duplicate()
{
    const auto selected = resolveSelected();
    if (!selected || selected->list == w.uninstalledList)
        return;
    const QFileInfo item(selected->path);
    // A design reached through a link is copied whole, not as a link.
    const QString source = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
    if (source.isEmpty() || !QFileInfo(source).isDir() || !ItemNames::isDesignName(item.fileName()))
        return;
    // The copy takes the edits not yet written.
    w.writeBackText(false);
    if (selected->list == w.ListBox1) {
        const QString folder = Paths::userDesignsFolder();
        if (!QDir().mkpath(folder)) {
            dialogs().message(tr("The folder for your designs, “%1”, could not be made.").arg(shown(folder)));
            return;
        }
        duplicateInto(*selected, folder, false);
    } else {
        duplicateInto(*selected, item.absolutePath(), true);
    }
}

void DesignOperations::duplicateInto(const Selected &design, const QString &folder, bool userDesign)
{
    const QFileInfo item(design.path);
    const QString source = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
    const QString name = item.fileName();
    const QString copyName = ItemNames::freeCopyName(name, ItemNames::entryNames(folder));
    const QString copy = QDir(folder).filePath(copyName);
    const TreeCopy::Result result = copyWithProgress(source, copy, tr("Duplicate"));
    if (!result.ok)
        return;
    showSkipped(result);

    const QString base = ItemNames::designBaseName(name);
    // A copy of an installed design is named by its base name in Info.plist, a
    // copy of a user design by its whole folder name.
    const PlistFile::Outcome outcome = userDesign
        ? PlistFile::doRenamePlist(copy, base, copyName)
        : PlistFile::doPlist(copy, base, ItemNames::designBaseName(copyName));
    if (!outcome.problem.isEmpty())
        dialogs().message(outcome.problem);
    w.getDesigns();
}

void DesignOperations::Rename()
{
    const auto selected = resolveSelected();
    if (!selected || selected->list == w.ListBox1)
        return;
    w.selectedFile = selected->path;
    const QFileInfo item(selected->path);
    const QString folder = item.absolutePath();
    const QString currentName = item.fileName();

    NameRequest request;
    request.title = tr("Rename");
    request.prompt = tr("Enter new item name:");
    request.text = ItemNames::proposedRenameText(selected->rowText);
    request.check = [folder, currentName](const QString &typed) {
        return ItemNames::checkRename(folder, currentName, typed,
            ItemNames::finalRenameName(currentName, typed), ItemNames::entryNames(folder));
    };
    const std::optional<QString> typed = dialogs().askName(request);
    if (!typed)
        return;
    // The window may have changed under the dialog.
    const auto still = resolveSelected();
    if (!still || still->path != selected->path)
        return;

    const QString finalName = ItemNames::finalRenameName(currentName, *typed);
    const QString target = QDir(folder).filePath(finalName);
    FileLister *list = selected->list;
    if (!w.writeBackText(true))
        return;
    if (list->isExpanded(selected->row))
        list->setExpanded(selected->row, false);
    QString error;
    if (!ItemNames::renameWithoutReplacing(selected->path, target, &error)) {
        dialogs().message(tr("“%1” could not be renamed: %2").arg(currentName, error));
        return;
    }
    w.selectedFile = target;
    if (ItemNames::isDesignName(currentName) && QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
        const PlistFile::Outcome outcome
            = PlistFile::doRenamePlist(target, ItemNames::designBaseName(currentName), *typed);
        if (!outcome.problem.isEmpty())
            dialogs().message(outcome.problem);
    }
    list->setCellText(selected->row, 0, finalName);
    list->setCellText(selected->row, 1, target);
    if (list == w.ListBox2) {
        w.UpdateEdit();
    } else {
        list->setSelectedRow(-1);
        list->setSelectedRow(selected->row);
    }
    list->viewport()->update();
}

void DesignOperations::_FileSaveAs_Action()
{
    const auto selected = resolveSelected();
    if (!selected)
        return;
    ChooseFolderRequest request;
    request.title = tr("Save Theme As");
    request.actionCaption = tr("Select");
    request.prompt = tr("Select a location");
    const QString folder = dialogs().chooseFolder(request);
    if (folder.isEmpty())
        return;
    w.writeBackText(false);
    const QString name = QFileInfo(selected->path).fileName();
    if (ItemNames::entryNames(folder).contains(name, Qt::CaseInsensitive)) {
        dialogs().message(
            tr("“%1” already holds an item named “%2”. Nothing was saved; choose another folder.")
                .arg(shown(folder), name));
        return;
    }
    const QFileInfo item(selected->path);
    const QString source = item.isSymLink() && item.isDir() ? item.canonicalFilePath() : selected->path;
    const TreeCopy::Result result
        = copyWithProgress(source, QDir(folder).filePath(name), tr("Save Theme As"));
    if (result.ok)
        showSkipped(result);
}

void DesignOperations::_FileSaveItemAs_Action()
{
    const auto selected = resolveSelected();
    if (!selected)
        return;
    SaveFileRequest request;
    request.title = tr("Save Item As");
    request.prompt = tr("Save");
    request.suggestedName = tr("untitled");
    const QString chosen = dialogs().saveFile(request);
    if (chosen.isEmpty())
        return;
    w.writeBackText(false);
    const QFileInfo chosenInfo(chosen);
    const QString folder = chosenInfo.absolutePath();
    const QFileInfo item(selected->path);
    const bool isFolder = item.isDir();
    const QString source = item.isSymLink() && isFolder ? item.canonicalFilePath() : item.absoluteFilePath();
    const QString finalName = ItemNames::saveItemFinalName(chosenInfo.fileName(), item.fileName(), isFolder);
    const QString target = QDir(folder).filePath(finalName);

    // The save dialog asked about the chosen name, not about the final one:
    // an item of the final name is never replaced, and the chosen one is
    // left as it is.
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()
        || ItemNames::entryNames(folder).contains(finalName, Qt::CaseInsensitive)) {
        dialogs().message(tr("An item named “%1” already exists in “%2”. Nothing was saved.")
                              .arg(finalName, shown(folder)));
        return;
    }
    const TreeCopy::Result result = copyWithProgress(source, target, tr("Save Item As"));
    if (result.ok)
        showSkipped(result);
}
