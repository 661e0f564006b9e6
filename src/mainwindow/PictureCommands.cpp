#include "mainwindow/PictureCommands.h"

#include "designs/FileLister.h"
#include "images/ImageReplacement.h"
#include "images/rules/ReplacementRules.h"
#include "mainwindow/DesignLists.h"
#include "platform/Dialogs.h"
#include "platform/rules/Sentence.h"
#include "prefs/FileTypes1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

namespace PictureCommands {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PictureCommands", text);
}

void askToSelectAnImage(QWidget *preview)
{
    dialogs().beep();
    dialogs().message(tr("Please select an image to replace."));
    preview->repaint();
}

} // namespace

void replaceImage(DesignHistory &history, const Selection &selection, QWidget *preview)
{
    if (!selection.hasRow()) {
        if (selection.hasList())
            askToSelectAnImage(preview);
        return;
    }
    const QFileInfo old(selection.path);
    if (!old.exists() || old.isDir())
        return;
    const QString chosen = dialogs().chooseFile({ tr("Select a replacement image"),
        FileTypes1::nameFiltersFor(FileTypes1::pImage), QString(), false });
    if (chosen.isEmpty())
        return;
    replaceImageWith(history, selection, chosen);
}

void dropOnPreview(DesignHistory &history, const Selection &target, const QList<QUrl> &urls, QWidget *preview)
{
    if (!target.hasList() || target.role != DesignList::User)
        return;
    QString dropped;
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            dropped = url.toLocalFile();
            break;
        }
    }
    if (dropped.isEmpty())
        return;
    if (!target.hasRow()) {
        askToSelectAnImage(preview);
        return;
    }
    if (!target.problem.isEmpty()) {
        dialogs().message(target.problem);
        return;
    }
    const QFileInfo old(target.path);
    if (!old.exists() || old.isDir() || !FileTypes1::admits(FileTypes1::pImage, dropped))
        return;
    replaceImageWith(history, target, dropped);
}

void replaceImageWith(DesignHistory &history, const Selection &picture, const QString &newFile)
{
    const QString oldPath = picture.path;
    const std::optional<ImageReplacement::PictureFile> oldPicture = ImageReplacement::inspect(oldPath);
    if (!oldPicture)
        return;
    const std::optional<ImageReplacement::PictureFile> newPicture = ImageReplacement::inspect(newFile);
    if (!newPicture)
        return;

    ImageReplacement::Mode mode = ImageReplacement::Mode::AsItIs;
    if (ReplacementRules::needsSizeQuestion(oldPicture->size, newPicture->size)) {
        const ReplacementRules::SizeQuestion question
            = ReplacementRules::sizeQuestion(oldPicture->size, newPicture->size);
        // Escape replaces without resizing; closing the window changes nothing.
        const AlertButton answer
            = dialogs().question({ AlertIcon::Caution, question.message, question.explanation,
                question.resize, question.dontResize, question.cancel, AlertButton::Alternate });
        if (answer == AlertButton::Alternate)
            return;
        if (answer == AlertButton::Action)
            mode = ImageReplacement::Mode::Resized;
    }

    const ImageReplacement::Outcome outcome
        = ImageReplacement::replaceWithProgress(history, oldPath, newFile, mode);
    const qsizetype slash = oldPath.lastIndexOf(QLatin1Char('/'));
    const QString name = oldPath.mid(slash + 1);
    if (outcome.cancelled)
        return;
    if (!outcome.replaced) {
        dialogs().message(
            tr("“%1” could not be replaced: %2 Nothing was changed.").arg(name, asSentence(outcome.error)));
        return;
    }
    // The folder is listed afresh, so its row shows the backup too, and the
    // picture is selected again and shown as it now is.
    DesignLists::relistAndSelect(picture.list, oldPath.left(slash), name);
}

} // namespace PictureCommands
