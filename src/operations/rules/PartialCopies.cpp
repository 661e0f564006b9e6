#include "operations/rules/PartialCopies.h"

#include "operations/rules/ProcessStart.h"
#include "platform/rules/FolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char marker[] = ".kestrelbox-partial-";

// The clock of a process's start is read to a second at best; a copy changed
// within this margin of its owner's start is kept, as it may be that
// process's own.
constexpr qint64 startUncertaintyMs = 2000;

QString suffix(qint64 pid, const QString &token)
{
    return QLatin1String(marker) + QString::number(pid) + QLatin1Char('-') + token;
}

#ifdef Q_OS_DARWIN
qint64 changeMs(const struct stat &info)
{
    return qint64(info.st_ctimespec.tv_sec) * 1000 + info.st_ctimespec.tv_nsec / 1000000;
}
#else
qint64 changeMs(const struct stat &info)
{
    return qint64(info.st_ctim.tv_sec) * 1000 + info.st_ctim.tv_nsec / 1000000;
}
#endif

// The record is a short list; anything much larger is not this program's.
constexpr qint64 recordSizeLimit = 1024 * 1024;

QStringList readRecord(const QString &recordFile)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > recordSizeLimit)
        return {};
    QStringList folders;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString folder = QString::fromUtf8(line);
        if (QDir::isAbsolutePath(folder) && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

bool writeRecord(const QString &recordFile, const QStringList &folders)
{
    if (folders.isEmpty())
        return !QFileInfo::exists(recordFile) || QFile::remove(recordFile);
    if (!QDir().mkpath(QFileInfo(recordFile).absolutePath()))
        return false;
    QSaveFile file(recordFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &folder : folders)
        file.write(folder.toUtf8() + '\n');
    return file.commit();
}

bool holdsPartialCopies(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (PartialCopies::owner(name))
            return true;
    return false;
}

} // namespace

namespace PartialCopies {

QString partialName(const QString &finalName, qint64 pid, const QString &token, int maxNameBytes)
{
    const QString end = suffix(pid, token);
    const qsizetype room = maxNameBytes - 1 - QFile::encodeName(end).size();
    QString kept = finalName;
    // Shortened a character at a time, so a character of several bytes is
    // never cut in half.
    while (!kept.isEmpty() && QFile::encodeName(kept).size() > room) {
        kept.chop(1);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    return QLatin1Char('.') + kept + end;
}

QString newPartialName(const QString &finalName, int maxNameBytes)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < 6; ++i)
        token += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return partialName(finalName, QCoreApplication::applicationPid(), token, maxNameBytes);
}

std::optional<qint64> owner(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..*\\.kestrelbox-partial-([1-9][0-9]{0,9})-[a-z0-9]{6}$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 pid = match.captured(1).toLongLong();
    // Process numbers are positive ints; anything else is not a name this
    // program made.
    if (pid > std::numeric_limits<int>::max())
        return std::nullopt;
    return pid;
}

OwnerState probeProcess(qint64 pid)
{
    OwnerState state;
    // EPERM: the number belongs to a process of another user, which runs.
    state.running = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    if (state.running)
        state.startedMs = processStartMs(pid).value_or(-1);
    return state;
}

bool isLeftover(qint64 changedMs, const OwnerState &owner)
{
    if (!owner.running)
        return true;
    return owner.startedMs >= 0 && changedMs < owner.startedMs - startUncertaintyMs;
}

int removeLeftovers(const QString &folder, const OwnerProbe &probe)
{
    const FolderWalk::Fd folderFd(FolderWalk::openFolder(AT_FDCWD, QFile::encodeName(folder).constData()));
    std::vector<QByteArray> names;
    if (!folderFd.isValid() || !FolderWalk::readEntries(folderFd.get(), names))
        return 0;
    int removed = 0;
    for (const QByteArray &name : names) {
        const std::optional<qint64> pid = owner(QFile::decodeName(name));
        if (!pid)
            continue;
        struct stat info {
        };
        if (::fstatat(folderFd.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (isLeftover(changeMs(info), probe(*pid))
            && FolderWalk::removeEntry(folderFd.get(), name.constData()))
            ++removed;
    }
    return removed;
}

bool recordFolder(const QString &recordFile, const QString &folder)
{
    QStringList folders = readRecord(recordFile);
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (folders.contains(absolute))
        return true;
    folders << absolute;
    return writeRecord(recordFile, folders);
}

int removeRecordedLeftovers(
    const QString &recordFile, const QStringList &alsoFolders, const OwnerProbe &probe)
{
    const QStringList recorded = readRecord(recordFile);
    QStringList folders = recorded;
    for (const QString &folder : alsoFolders)
        if (!folders.contains(folder))
            folders << folder;
    int removed = 0;
    for (const QString &folder : folders)
        removed += removeLeftovers(folder, probe);
    QStringList still;
    for (const QString &folder : recorded)
        if (holdsPartialCopies(folder))
            still << folder;
    if (still != recorded)
        writeRecord(recordFile, still);
    return removed;
}

} // namespace PartialCopies
