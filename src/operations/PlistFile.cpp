#include "operations/PlistFile.h"

#include "operations/rules/PlistRewrite.h"
#include "platform/rules/AtomicFile.h"
#include "platform/rules/Sentence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A property list is small; anything far larger is not one to rewrite.
constexpr qint64 largestPlist = 16 * 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("PlistFile", text);
}

QString problem(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("PlistFile", "The Info.plist file “%1” was not changed: %2")
        .arg(QDir::toNativeSeparators(path), asSentence(reason));
}

} // namespace

namespace PlistFile {

Outcome doRenamePlist(const QString &design, const QString &oldText, const QString &newText)
{
    Outcome outcome;
    const QString path = QDir(design).filePath(QStringLiteral("Info.plist"));
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {
    };
    if (::lstat(encoded.constData(), &info) != 0)
        return outcome; // no Info.plist: nothing to change
    if (!S_ISREG(info.st_mode))
        return { false, problem(path, tr("it is not a regular file")) };
    if (info.st_size > largestPlist)
        return { false, problem(path, tr("it is too large to be a property list")) };

    QFile file(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return { false, problem(path, tr("it could not be read")) };
    }
    const QByteArray content = file.read(largestPlist + 1);
    file.close();

    const PlistRewrite::Result result = PlistRewrite::replaceText(content, oldText, newText);
    if (result.status == PlistRewrite::Status::NoOccurrence)
        return outcome;
    if (result.status == PlistRewrite::Status::Refused)
        return { false, problem(path, result.reason) };
    QString error;
    if (!writeFileAtomically(path, result.bytes, &error, int(info.st_mode & 07777)))
        return { false, problem(path, error) };
    outcome.changed = true;
    return outcome;
}

Outcome doPlist(const QString &design, const QString &originalBaseName, const QString &copyBaseName)
{
    return doRenamePlist(design, originalBaseName, copyBaseName);
}

} // namespace PlistFile
