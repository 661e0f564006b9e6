#include "operations/DesignOperations.h"

#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/rules/Classification.h"
#include "history/ChangeScope.h"
#include "history/DesignHistory.h"
#include "operations/CommandHost.h"
#include "operations/CopyIdentity.h"
#include "operations/PlistFile.h"
#include "operations/rules/PartialCopies.h"
#include "platform/AppLauncher.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "platform/Paths.h"
#include "platform/rules/AtomicFile.h"
#include "platform/rules/ItemNames.h"
#include "platform/rules/RegularFile.h"
#include "platform/rules/Sentence.h"
#include "prefs/EditorApps.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QDir>
#include <QFileInfo>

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

// The row of list that shows path: the row it had when the command was
// given, or wherever the list has moved it since; -1 when it shows it no more.
int rowShowing(const FileLister *list, int row, const QString &path)
{
    if (!list)
        return -1;
    if (row >= 0 && row < list->rowCount() && list->cellText(row, 1) == path)
        return row;
    for (int other = 0; other < list->rowCount(); ++other) {
        if (list->cellText(other, 1) == path)
            return other;
    }
    return -1;
}

// Whether path is folder itself or lies inside it, by the names as given.
bool isAtOrInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

} // namespace

DesignOperations::DesignOperations(CommandHost &host, DesignHistory &history)
    : m_host(host)
    , m_history(history)
{ }

DesignOperations::~DesignOperations() = default;

bool DesignOperations::refuseWhileBusy(const QString &path) const
{
    // A restore or an undo under way may be rewriting any design.
    if (m_history.recorder().commandRunning()) {
        dialogs().message(
            tr("An earlier command is still being carried out. Try again once it has finished."));
        return true;
    }
    for (const QString &busy : m_copying) {
        if (isAtOrInside(path, busy) || isAtOrInside(busy, path)) {
            dialogs().message(tr("“%1” is being copied. Try again once the copy has finished.")
                                  .arg(QFileInfo(busy).fileName()));
            return true;
        }
    }
    return false;
}

void DesignOperations::Toolbar11_Action(const QString &itemName, const Selection &selection)
{
    struct Command {
        const char *name;
        void (DesignOperations::*run)(const Selection &);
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
            (this->*command.run)(selection);
            return;
        }
    }
}

std::optional<Selection> DesignOperations::resolve(const Selection &selection) const
{
    if (!selection.hasRow())
        return std::nullopt;
    // The path of a row whose name the system cannot give back names another
    // item, or none: never act on it.
    if (!selection.problem.isEmpty()) {
        dialogs().message(selection.problem);
        return std::nullopt;
    }
    if (selection.path.isEmpty() || !QDir::isAbsolutePath(selection.path) || !itemExists(selection.path))
        return std::nullopt;
    return selection;
}

bool DesignOperations::settleEditsFor(const QString &path, bool asking)
{
    if (!m_host.hasUnsavedEdits() || !isAtOrInside(m_host.editedFile(), path))
        return true;
    if (m_host.writePendingEdits())
        return true;
    if (asking)
        return m_host.releaseEdits();
    dialogs().message(tr("“%1” was not opened: your changes to it are not saved yet. Save them first, "
                         "then open it again.")
                          .arg(shown(m_host.editedFile())));
    return false;
}

void DesignOperations::Replace(const Selection &selection)
{
    // Pictures of installed designs belong to the host application.
    if (selection.isInstalled())
        return;
    if (selection.hasRow() && !selection.problem.isEmpty()) {
        dialogs().message(selection.problem);
        return;
    }
    if (selection.hasRow() && refuseWhileBusy(selection.path))
        return;
    m_host.replaceImage(selection);
}

void DesignOperations::Reveal(const Selection &selection)
{
    const auto selected = resolve(selection);
    if (!selected)
        return;
    // The file manager may take its time to answer: the window does not wait.
    const QString path = selected->path;
    FinderScripts::startReveal(path, QCoreApplication::instance(), [path](const ScriptResult &result) {
        if (!result.ok)
            dialogs().message(
                tr("“%1” could not be shown in the file manager: %2").arg(shown(path), result.error));
    });
}

void DesignOperations::Delete(const Selection &selection)
{
    // Installed designs belong to the host application and are never changed.
    if (selection.isInstalled())
        return;
    const auto selected = resolve(selection);
    if (!selected || refuseWhileBusy(selected->path))
        return;
    AlertRequest request;
    request.icon = AlertIcon::Caution;
    request.message = tr("Are you sure you want to trash the selected item?");
    request.explanation = tr("This action cannot be undone. ");
    request.actionCaption = tr("Trash");
    request.showCancel = true;
    if (dialogs().alert(request) != AlertButton::Action)
        return;
    // The item asked about is the one trashed, whatever the lists show now.
    if (!itemExists(selected->path))
        return;

    // Pending edits go to the file first: they are trashed with it, not lost,
    // and never written back to a path that no longer holds the file.
    if (!m_host.releaseEdits())
        return;
    // The trash is another program's work: the window goes on meanwhile and
    // the row goes when the item is in the trash (or stays, with the reason).
    const Selection trashed = *selected;
    ChangeScope scope(m_history, tr("Delete"));
    scope.keepThen(trashed.path, trashed.list, [this, trashed, scope] {
        FinderScripts::startTrash(
            trashed.path, trashed.list, [this, trashed, scope](const ScriptResult &result) {
                if (!result.ok) {
                    dialogs().message(tr("“%1” could not be moved to the trash: %2")
                                          .arg(shown(trashed.path), result.error));
                    return;
                }
                ChangeScope done = scope;
                done.commit(trashed.path, {});
                trashDone(trashed);
            });
    });
}

void DesignOperations::trashDone(const Selection &trashed)
{
    FileLister *list = trashed.list;
    const int row = rowShowing(list, trashed.row, trashed.path);
    if (row < 0)
        return;
    // What the user selected since is left alone.
    const bool wasSelected = list->selectedRow() == row;
    if (list->isExpanded(row))
        list->setExpanded(row, false);
    list->removeRow(row);
    if (!wasSelected)
        return;
    ToolbarStates states = m_host.toolbarStates();
    for (ToolbarItem item : { ToolbarItem::Duplicate, ToolbarItem::Reveal, ToolbarItem::Rename,
             ToolbarItem::EditText, ToolbarItem::EditImage, ToolbarItem::Replace })
        states.setEnabled(item, false);
    m_host.setToolbarStates(states);
    m_host.clearShownItem();
}

void DesignOperations::EditText(const Selection &selection)
{
    if (const auto selected = resolve(selection); selected && settleEditsFor(selected->path, false))
        openInEditor(selected->path, false);
}

void DesignOperations::EditImage(const Selection &selection)
{
    if (const auto selected = resolve(selection); selected && settleEditsFor(selected->path, false))
        openInEditor(selected->path, true);
}

void DesignOperations::Colors(const Selection &)
{
    // Only offers the picker: the colour chosen is not used.
    dialogs().chooseColor(QColor(0, 0, 0), tr("Select a Color"));
}

void DesignOperations::Sandvox(const Selection &)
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

void DesignOperations::Designs(const Selection &)
{
    if (m_host.isUninstalledListShown()) {
        if (m_host.releaseEdits())
            m_host.closeUninstalledList();
        return;
    }
    ChooseFolderRequest request;
    request.title = tr("Select");
    request.actionCaption = tr("Select");
    request.prompt = tr("Select a folder of designs");
    const QString folder = dialogs().chooseFolder(request);
    if (folder.isEmpty())
        return;
    if (m_host.releaseEdits())
        m_host.showUninstalledList(folder);
}

void DesignOperations::copyInBackground(const QString &source, const QString &destination,
    const QString &title, const TreeCopy::BeforeRename &beforeRename, const CopyDone &done)
{
    ProgressRequest request;
    request.title = title;
    request.label = tr("Copying “%1”…").arg(QFileInfo(source).fileName());
    // Should the program be killed during the copy, the next start looks
    // for what it left there; recorded once the copy has passed its checks.
    const QString folder = QFileInfo(destination).absolutePath();
    const bool recordedAlready = folder == QFileInfo(Paths::userDesignsFolder()).absoluteFilePath();
    // Written on the copy's thread, read here once it has ended.
    auto result = std::make_shared<TreeCopy::Result>();
    m_copying << source << destination;
    dialogs().startWithProgress(
        request,
        [result, source, destination, folder, recordedAlready, beforeRename](const ProgressReport &report) {
            bool recorded = recordedAlready;
            *result = TreeCopy::copyItem(
                source, destination,
                [&](const TreeCopy::Progress &progress) {
                    if (!recorded) {
                        PartialCopies::recordFolder(Paths::copyRecordFile(), folder);
                        recorded = true;
                    }
                    return report(
                        progress.done.files, progress.total.files, progress.done.bytes, progress.total.bytes);
                },
                beforeRename);
        },
        m_copies.get(),
        [this, result, source, destination, done] {
            m_copying.removeOne(source);
            m_copying.removeOne(destination);
            if (!result->ok && !result->cancelled)
                dialogs().message(tr("“%1” could not be copied: %2 Nothing was copied.")
                                      .arg(QFileInfo(source).fileName(), asSentence(result->error)));
            done(*result);
        });
}

void DesignOperations::showSkipped(const TreeCopy::Result &result)
{
    if (result.skipped.isEmpty())
        return;
    dialogs().message(tr("These items are devices or sockets, which cannot be copied, and were left out: %1")
                          .arg(result.skipped.join(QStringLiteral(", "))));
}

void DesignOperations::Duplicate(const Selection &selection)
{
    if (selection.role == DesignList::Uninstalled)
        return;
    const auto selected = resolve(selection);
    if (!selected || refuseWhileBusy(selected->path))
        return;
    const QFileInfo item(selected->path);
    // A design reached through a link is copied whole, not as a link.
    const QString source = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
    if (source.isEmpty() || !QFileInfo(source).isDir() || !ItemNames::isDesignName(item.fileName()))
        return;
    // The copy takes the edits not yet written, or the user decides first.
    if (!settleEditsFor(selected->path, true))
        return;
    if (selected->role == DesignList::Installed) {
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

void DesignOperations::duplicateInto(const Selection &design, const QString &folder, bool userDesign)
{
    const QFileInfo item(design.path);
    const QString source = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
    const QString name = item.fileName();
    const QString copyName = ItemNames::freeCopyName(name, ItemNames::entryNames(folder));
    const QString copy = QDir(folder).filePath(copyName);
    const QString base = ItemNames::designBaseName(name);
    // Info.plist is rewritten before the copy takes its name, so a copy under
    // that name is always a finished one. A copy of an installed design is
    // named by its base name in Info.plist, a copy of a user design by its
    // whole folder name.
    struct Adjusted {
        PlistFile::Outcome outcome;
        QString partialPath;
    };
    // Written on the copy's thread, read here once it has ended.
    auto adjusted = std::make_shared<Adjusted>();
    // The copy's bundle identifier is its own, taken by no installed or user design.
    const QString svLocation = prefsDict().text(PrefKey::gSVLocation);
    const QStringList designFolders { QDir::isAbsolutePath(svLocation) ? installedDesignsFolder(svLocation)
                                                                       : QString(),
        Paths::userDesignsFolder(), folder };
    copyInBackground(
        source, copy, tr("Duplicate"),
        [adjusted, userDesign, base, copyName, source, designFolders](const QString &partialCopy) {
            adjusted->partialPath = partialCopy;
            const QString identifier = PlistFile::identifierOf(source);
            adjusted->outcome = userDesign
                ? PlistFile::doRenamePlist(partialCopy, base, copyName)
                : PlistFile::doPlist(partialCopy, base, ItemNames::designBaseName(copyName));
            if (adjusted->outcome.problem.isEmpty())
                adjusted->outcome = CopyIdentity::giveOwnIdentifier(partialCopy, identifier, designFolders);
        },
        [this, adjusted, source, copy](const TreeCopy::Result &result) {
            if (!result.ok)
                return;
            ChangeScope(m_history, tr("Duplicate")).commitCopy(source, copy);
            showSkipped(result);
            // The problem was found under the copy's hidden name; it now has its own.
            QString problem = adjusted->outcome.problem;
            if (!adjusted->partialPath.isEmpty())
                problem.replace(shown(adjusted->partialPath), shown(copy));
            if (!problem.isEmpty())
                dialogs().message(problem);
            m_host.refreshDesigns();
        });
}

void DesignOperations::Rename(const Selection &selection)
{
    if (selection.isInstalled())
        return;
    const auto selected = resolve(selection);
    if (!selected || refuseWhileBusy(selected->path))
        return;
    const QFileInfo item(selected->path);
    const QString folder = item.absolutePath();
    const QString currentName = item.fileName();

    NameRequest request;
    request.title = tr("Rename");
    request.prompt = tr("Enter new item name:");
    request.text = ItemNames::proposedRenameText(selected->rowText);
    request.check = [folder, currentName](const QString &typed) {
        // The name as it is: nothing to do, nothing to say.
        if (ItemNames::finalRenameName(currentName, typed) == currentName)
            return QString();
        return ItemNames::checkRename(folder, currentName, typed,
            ItemNames::finalRenameName(currentName, typed), ItemNames::entryNames(folder));
    };
    const std::optional<QString> typed = dialogs().askName(request);
    if (!typed)
        return;
    const QString finalName = ItemNames::finalRenameName(currentName, *typed);
    if (finalName == currentName || !itemExists(selected->path))
        return;
    const QString target = QDir(folder).filePath(finalName);
    if (!m_host.releaseEdits())
        return;
    // The item asked about is renamed; its row is found where it is now.
    FileLister *list = selected->list;
    const int row = rowShowing(list, selected->row, selected->path);
    if (row >= 0 && list->isExpanded(row))
        list->setExpanded(row, false);
    QString error;
    // Renaming a design changes only its Info.plist: that file is kept as it
    // was, and the rest of the design is read away from the window.
    const bool wholeDesign = ItemNames::designHolding(selected->path) == selected->path;
    ChangeScope scope(m_history, tr("Rename"));
    scope.keep(wholeDesign ? QDir(selected->path).filePath(QStringLiteral("Info.plist")) : selected->path);
    if (!ItemNames::renameWithoutReplacing(selected->path, target, &error)) {
        dialogs().message(tr("“%1” could not be renamed: %2").arg(currentName, error));
        return;
    }
    if (wholeDesign)
        m_history.recorder().moved(selected->path, target);
    if (ItemNames::isDesignName(currentName) && QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
        const PlistFile::Outcome outcome
            = PlistFile::doRenamePlist(target, ItemNames::designBaseName(currentName), *typed);
        if (!outcome.problem.isEmpty())
            dialogs().message(outcome.problem);
    }
    scope.commit(selected->path, target);
    if (row < 0)
        return;
    list->setCellText(row, 0, finalName);
    list->setCellText(row, 1, target);
    Selection renamed = *selected;
    renamed.row = row;
    renamed.rowText = finalName;
    renamed.path = target;
    m_host.showRenamed(renamed);
}

void DesignOperations::_FileSaveAs_Action(const Selection &selection)
{
    const auto selected = resolve(selection);
    if (!selected || refuseWhileBusy(selected->path))
        return;
    ChooseFolderRequest request;
    request.title = tr("Save Theme As");
    request.actionCaption = tr("Select");
    request.prompt = tr("Select a location");
    const QString folder = dialogs().chooseFolder(request);
    if (folder.isEmpty() || !settleEditsFor(selected->path, true))
        return;
    const QString name = QFileInfo(selected->path).fileName();
    if (ItemNames::entryNames(folder).contains(name, Qt::CaseInsensitive)) {
        dialogs().message(
            tr("“%1” already holds an item named “%2”. Nothing was saved; choose another folder.")
                .arg(shown(folder), name));
        return;
    }
    const QFileInfo item(selected->path);
    const QString source = item.isSymLink() && item.isDir() ? item.canonicalFilePath() : selected->path;
    copyInBackground(
        source, QDir(folder).filePath(name), tr("Save Theme As"), {}, [this](const TreeCopy::Result &result) {
            if (result.ok)
                showSkipped(result);
        });
}

void DesignOperations::_FileSaveItemAs_Action(const Selection &selection)
{
    const auto selected = resolve(selection);
    if (!selected || refuseWhileBusy(selected->path))
        return;
    const QFileInfo item(selected->path);
    const bool isFolder = item.isDir();
    QString source = item.isSymLink() && isFolder ? item.canonicalFilePath() : item.absoluteFilePath();
    // A link to a file is saved as the file it leads to: a link copied to
    // another folder would lead nowhere. Only a file of the same design is
    // read through it.
    if (item.isSymLink() && !isFolder) {
        const QString target = item.canonicalFilePath();
        const QString design = ItemNames::designHolding(selected->path);
        const QString within = design.isEmpty() ? item.absolutePath() : design;
        const QString withinReal = QFileInfo(within).canonicalFilePath();
        if (target.isEmpty() || !RegularFile::isRegular(target) || !isAtOrInside(target, withinReal)) {
            dialogs().message(tr("“%1” is a link to an item outside its design, or to nothing, so it "
                                 "was not saved.")
                                  .arg(item.fileName()));
            return;
        }
        source = target;
    }
    SaveFileRequest request;
    request.title = tr("Save Item As");
    request.prompt = tr("Save");
    request.suggestedName = tr("untitled");
    const QString chosen = dialogs().saveFile(request);
    if (chosen.isEmpty())
        return;
    // The shown file with edits that cannot be written is saved as the user
    // sees it; a folder holding it waits for the user's decision.
    const bool savesShownText = !isFolder && m_host.hasUnsavedEdits() && m_host.editedFile() == selected->path
        && !m_host.writePendingEdits();
    if (!savesShownText && !settleEditsFor(selected->path, true))
        return;
    const QFileInfo chosenInfo(chosen);
    const QString folder = chosenInfo.absolutePath();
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
    if (savesShownText) {
        saveShownTextAs(target);
        return;
    }
    copyInBackground(source, target, tr("Save Item As"), {}, [this](const TreeCopy::Result &result) {
        if (result.ok)
            showSkipped(result);
    });
}

bool DesignOperations::saveShownTextAs(const QString &target)
{
    const std::optional<QByteArray> bytes = m_host.shownBytes();
    QString error = tr("the text holds a character its encoding cannot store");
    if (bytes && writeNewFile(target, *bytes, &error))
        return true;
    dialogs().message(
        tr("“%1” could not be saved: %2 Nothing was saved.").arg(shown(target), asSentence(error)));
    return false;
}
