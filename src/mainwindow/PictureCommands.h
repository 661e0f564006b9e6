#pragma once

#include "designs/Selection.h"

#include <QList>
#include <QUrl>

class DesignHistory;
class QWidget;

// Replacing the selected picture of a design with another picture file:
// chosen in a dialog, or dropped on the preview. Each replacement is a
// command of history.
namespace PictureCommands {

// Asks for the new picture, then replaces; with no row, asks the user to
// select a picture first.
void replaceImage(DesignHistory &history, const Selection &selection, QWidget *preview);
// Files dropped on the preview: the first local one replaces the selected
// picture, which must be a user design's.
void dropOnPreview(
    DesignHistory &history, const Selection &target, const QList<QUrl> &urls, QWidget *preview);
// Replaces the picture with newFile, asking first when the sizes differ; the
// folder is then listed afresh and the picture selected again.
void replaceImageWith(DesignHistory &history, const Selection &picture, const QString &newFile);

} // namespace PictureCommands
