#include "history/rules/LineDiff.h"

#include <QHash>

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
    const auto a = [&](int i) {
        return left[size_t(head + i)];
    };
    const auto b = [&](int j) {
        return right[size_t(head + j)];
    };

    const int limit = std::min(n + m, maxChanges);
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
    if (found < 0) {
        blocks.push_back({ head, n, head, m });
        return blocks;
    }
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
        addChange(blocks, head + it->leftStart, head + it->rightStart, it->leftCount, it->rightCount);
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
