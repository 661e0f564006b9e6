#pragma once

#include <QtGlobal>

#include <optional>

// When process pid started, in milliseconds since the epoch, or nothing when
// that cannot be told (no such process, or the system does not say).
std::optional<qint64> processStartMs(qint64 pid);
