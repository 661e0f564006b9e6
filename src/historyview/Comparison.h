#pragma once

#include "history/rules/LineDiff.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A version of a file against the file as it is now, worked out away from
// the window: the lines of two texts and the blocks they differ in, or two
// pictures.
struct Comparison {
    bool pictures = false;
    QStringList oldLines;
    QStringList currentLines;
    std::vector<LineDiff::Block> blocks;
    QImage oldPicture;
    QImage currentPicture;

    // old and current are the two contents; none when the file is missing
    // on that side.
    static Comparison make(const std::optional<QByteArray> &old, const std::optional<QByteArray> &current);
    // The lines of a text file's bytes, in the encoding its byte-order mark
    // names (UTF-8 without one), without their line ends.
    static QStringList lines(const QByteArray &bytes);
    // What path (the file system's bytes) holds now: a link's target, a
    // regular file's bytes; none for anything else or nothing. FIFOs and
    // devices are never opened.
    static std::optional<QByteArray> readCurrent(const QByteArray &path);
};
