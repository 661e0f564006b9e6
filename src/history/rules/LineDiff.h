#pragma once

#include <QStringList>

#include <vector>

// The lines two texts differ in, as blocks: each block replaces
// leftCount lines of the left text, from leftStart, by rightCount lines of
// the right text, from rightStart (either count may be 0: lines added or
// removed). Lines outside every block are the same on both sides, in the same
// order. Lines found once in each text are matched first, in the longest
// run that keeps their order (as patience diff does); between them the
// blocks are as few changed lines as can be (Myers' algorithm). Past
// maxChanges changed lines the rest is given in whole blocks.
namespace LineDiff {

struct Block {
    int leftStart = 0;
    int leftCount = 0;
    int rightStart = 0;
    int rightCount = 0;
    bool operator==(const Block &other) const = default;
};

constexpr int maxChanges = 4000;

std::vector<Block> compare(const QStringList &left, const QStringList &right);

// right with the lines of block taken from left instead: one changed block
// copied across.
QStringList applyBlock(const QStringList &left, const QStringList &right, const Block &block);

} // namespace LineDiff
