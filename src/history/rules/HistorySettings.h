#pragma once

#include <QByteArray>

// What the user chose for the designs' history: whether it is kept, and how
// much room its store may take before the oldest versions go. Kept as lines
// of "name=value"; unknown lines are ignored, a value that cannot be read
// keeps its default, and a size out of range is brought within it.
struct HistorySettings {
    static constexpr int defaultLimitMiB = 500;
    static constexpr int smallestLimitMiB = 16;
    static constexpr int largestLimitMiB = 1024 * 1024;

    bool keep = true;
    int limitMiB = defaultLimitMiB;

    qint64 limitBytes() const { return qint64(limitMiB) << 20; }

    static HistorySettings fromText(const QByteArray &text);
    QByteArray text() const;

    friend bool operator==(const HistorySettings &, const HistorySettings &) = default;
};
