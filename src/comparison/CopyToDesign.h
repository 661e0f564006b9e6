#pragma once

#include "history/rules/LineDiff.h"

#include <QByteArray>
#include <QString>

class DesignHistory;

// Copy to This Design: a file of another design, whole or one changed block
// of it, written into this design. The write is atomic and recorded in the
// design's history (in history) as one command Edit ▸ Undo takes back. Nothing is ever
// written into the other design, nor through a link out of this one.
namespace CopyToDesign {

// The name the copies are recorded under.
QString command();

// file (inside both designs, as the file system's bytes) of other becomes
// design's as it is there: a file's bytes and permissions, a link as a link.
bool copyFile(DesignHistory &history, const QString &design, const QString &other, const QByteArray &file,
    QString *error);

// The lines of block (between other's file, left, and design's, right, as
// the side-by-side view counted them) are taken from other's file.
bool copyBlock(DesignHistory &history, const QString &design, const QString &other, const QByteArray &file,
    const LineDiff::Block &block, QString *error);

} // namespace CopyToDesign
