#include "operations/rules/ProcessStart.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QByteArray readProcFile(const QByteArray &path)
{
    // /proc files report a size of 0: read until the end.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

std::optional<qint64> processStartMs(qint64 pid)
{
    // The start is counted in clock ticks since boot (field 22 of stat), the
    // boot in seconds since the epoch (btime).
    const QByteArray stat = readProcFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    constexpr int startField = 22 - 3; // the fields after the name start at 3
    if (fields.size() <= startField)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields.at(startField).toLongLong(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0)
        return std::nullopt;
    for (const QByteArray &line : readProcFile("/proc/stat").split('\n')) {
        if (!line.startsWith("btime "))
            continue;
        const qint64 bootSeconds = line.mid(6).trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return bootSeconds * 1000 + ticks * 1000 / ticksPerSecond;
    }
    return std::nullopt;
}
