#include "history/rules/LineDiff.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

using LineDiff::Block;

// Adds the step from (x, y) on to the blocks, joining it to the last block
// when they touch.
void addChange(std::vector<Block> &blocks, int x, int y, int removed, int added)
{
    if (!blocks.empty()) {
        Block &last = blocks.back();
        if (last.leftStart + last.leftCount == x && last.rightStart + last.rightCount == y) {
            last.leftCount += removed;
            last.rightCount += added;
            return;
        }
    }
    blocks.push_back({ x, removed, y, added });
}

// The fewest changed lines turning a[0, n) into b[0, m), found with Myers'
// algorithm; the blocks are given from (leftAt, rightAt) on. Returns false
// when more than limit lines change.
template<typename A, typename B>
bool shortestEdit(A a, B b, int n, int m, int leftAt, int rightAt, int limit, std::vector<Block> &blocks)
{
    limit = std::min(n + m, limit);
    const int offset = limit + 1;
    std::vector<int> v(size_t(2 * limit + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= limit && found < 0; ++d) {
        // What the step back from d needs: the reach of each diagonal before it.
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                ? v[size_t(offset + k + 1)]
                : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && a(x) == b(y)) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Back from the end through the steps taken, then in order.
    std::vector<Block> steps;
    int x = n;
    int y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int> &before = trace[size_t(d)];
        const int k = x - y;
        const auto reach = [&](int diagonal) {
            return before[size_t(diagonal + d)];
        };
        const bool down = k == -d || (k != d && reach(k - 1) < reach(k + 1));
        const int previousK = down ? k + 1 : k - 1;
        const int previousX = reach(previousK);
        const int previousY = previousX - previousK;
        while (x > previousX + (down ? 0 : 1) && y > previousY + (down ? 1 : 0)) {
            --x;
            --y;
        }
        if (down)
            steps.push_back({ x, 0, y - 1, 1 });
        else
            steps.push_back({ x - 1, 1, y, 0 });
        x = previousX;
        y = previousY;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        addChange(blocks, leftAt + it->leftStart, rightAt + it->rightStart, it->leftCount, it->rightCount);
    return true;
}

// The lines found once in each text, as pairs of their places, in the
// longest run that keeps the order of both: they are taken as unchanged, and
// split the rest into small parts.
std::vector<std::pair<int, int>> uniqueAnchors(
    const std::vector<int> &left, const std::vector<int> &right, int head, int n, int m, int lineKinds)
{
    // For each line: how often it is on each side, and where it was last seen.
    std::vector<int> leftCount(size_t(lineKinds), 0);
    std::vector<int> rightCount(size_t(lineKinds), 0);
    std::vector<int> rightPlace(size_t(lineKinds), -1);
    for (int i = 0; i < n; ++i)
        ++leftCount[size_t(left[size_t(head + i)])];
    for (int j = 0; j < m; ++j) {
        const int line = right[size_t(head + j)];
        ++rightCount[size_t(line)];
        rightPlace[size_t(line)] = j;
    }
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < n; ++i) {
        const int line = left[size_t(head + i)];
        if (leftCount[size_t(line)] == 1 && rightCount[size_t(line)] == 1)
            pairs.emplace_back(i, rightPlace[size_t(line)]);
    }
    // The longest increasing run of right places (patience sorting).
    std::vector<int> tails; // index into pairs of the smallest tail of each length
    std::vector<int> before(pairs.size(), -1);
    for (int at = 0; at < int(pairs.size()); ++at) {
        const int place = pairs[size_t(at)].second;
        const auto it = std::lower_bound(tails.begin(), tails.end(), place,
            [&pairs](int index, int value) { return pairs[size_t(index)].second < value; });
        if (it != tails.begin())
            before[size_t(at)] = *(it - 1);
        if (it == tails.end())
            tails.push_back(at);
        else
            *it = at;
    }
    std::vector<std::pair<int, int>> anchors;
    for (int at = tails.empty() ? -1 : tails.back(); at >= 0; at = before[size_t(at)])
        anchors.push_back(pairs[size_t(at)]);
    std::reverse(anchors.begin(), anchors.end());
    return anchors;
}

} // namespace

namespace LineDiff {

std::vector<Block> compare(const QStringList &leftText, const QStringList &rightText)
{
    // Lines as numbers, so that comparing them is cheap.
    QHash<QString, int> numbers;
    std::vector<int> left;
    std::vector<int> right;
    left.reserve(size_t(leftText.size()));
    right.reserve(size_t(rightText.size()));
    const auto number = [&numbers](const QString &line) {
        const auto found = numbers.constFind(line);
        return found != numbers.cend() ? *found : numbers.insert(line, int(numbers.size())).value();
    };
    for (const QString &line : leftText)
        left.push_back(number(line));
    for (const QString &line : rightText)
        right.push_back(number(line));
    // The same start and end are no change and cost nothing.
    int head = 0;
    while (head < int(left.size()) && head < int(right.size()) && left[size_t(head)] == right[size_t(head)])
        ++head;
    int tail = 0;
    while (tail < int(left.size()) - head && tail < int(right.size()) - head
        && left[left.size() - 1 - size_t(tail)] == right[right.size() - 1 - size_t(tail)])
        ++tail;
    const int n = int(left.size()) - head - tail;
    const int m = int(right.size()) - head - tail;
    std::vector<Block> blocks;
    if (n == 0 && m == 0)
        return blocks;

    // Long texts with few changes are mostly lines found once on each side:
    // those split the work into small parts, each compared on its own.
    std::vector<std::pair<int, int>> anchors = uniqueAnchors(left, right, head, n, m, int(numbers.size()));
    anchors.emplace_back(n, m); // the end, as the last part's bound
    int fromLeft = 0;
    int fromRight = 0;
    int changes = 0;
    for (const auto &[toLeft, toRight] : anchors) {
        const int partLeft = toLeft - fromLeft;
        const int partRight = toRight - fromRight;
        if (partLeft > 0 || partRight > 0) {
            const int leftAt = head + fromLeft;
            const int rightAt = head + fromRight;
            const auto a = [&](int i) {
                return left[size_t(leftAt + i)];
            };
            const auto b = [&](int j) {
                return right[size_t(rightAt + j)];
            };
            const size_t blocksBefore = blocks.size();
            if (changes > maxChanges
                || !shortestEdit(a, b, partLeft, partRight, leftAt, rightAt, maxChanges - changes, blocks)) {
                blocks.resize(blocksBefore);
                addChange(blocks, leftAt, rightAt, partLeft, partRight);
            }
            for (size_t at = blocksBefore; at < blocks.size(); ++at)
                changes += blocks[at].leftCount + blocks[at].rightCount;
        }
        fromLeft = toLeft + 1;
        fromRight = toRight + 1;
    }
    return blocks;
}

QStringList applyBlock(const QStringList &left, const QStringList &right, const Block &block)
{
    QStringList result = right.mid(0, block.rightStart);
    result += left.mid(block.leftStart, block.leftCount);
    result += right.mid(block.rightStart + block.rightCount);
    return result;
}

} // namespace LineDiff
