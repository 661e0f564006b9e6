#pragma once

#include "history/rules/LineDiff.h"

#include <QByteArray>
#include <QStringList>

// One changed block of a text file copied from another design's version of
// it. Lines are counted as the side-by-side view counts them (see lines()),
// so a block the user picked there is the block copied. Everything outside
// the block keeps its bytes: the file's encoding, its byte-order mark and
// its line ends; the copied lines take the file's own line end.
namespace BlockCopy {

// The lines of a text file's bytes, in the encoding its byte-order mark
// names (UTF-8 without one), without their line ends.
QStringList lines(const QByteArray &bytes);

// mine with the lines of block (as LineDiff::compare(lines(theirs),
// lines(mine)) gives it) taken from theirs.
QByteArray copyBlock(const QByteArray &theirs, const QByteArray &mine, const LineDiff::Block &block);

} // namespace BlockCopy
