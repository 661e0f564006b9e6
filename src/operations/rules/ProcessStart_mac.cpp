#include "operations/rules/ProcessStart.h"

#include <sys/sysctl.h>
#include <sys/types.h>

std::optional<qint64> processStartMs(qint64 pid)
{
    int query[4] = { CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid) };
    struct kinfo_proc info {
    };
    size_t size = sizeof info;
    if (::sysctl(query, 4, &info, &size, nullptr, 0) != 0 || size == 0)
        return std::nullopt;
    const struct timeval started = info.kp_proc.p_starttime;
    return qint64(started.tv_sec) * 1000 + started.tv_usec / 1000;
}
