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

// The Info.plist directly inside design, read without following a link.
struct Read {
    QString path;
    mode_t mode = 0644;
    bool present = false;
    QByteArray content;
    QString problem; // why it was not read, for the user
};

Read readPlist(const QString &design)
{
    Read read;
    read.path = QDir(design).filePath(QStringLiteral("Info.plist"));
    const QByteArray encoded = QFile::encodeName(read.path);
    struct stat info {
    };
    if (::lstat(encoded.constData(), &info) != 0)
        return read; // no Info.plist: nothing to change
    read.present = true;
    read.mode = info.st_mode & 07777;
    if (!S_ISREG(info.st_mode)) {
        read.problem = problem(read.path, tr("it is not a regular file"));
        return read;
    }
    if (info.st_size > largestPlist) {
        read.problem = problem(read.path, tr("it is too large to be a property list"));
        return read;
    }
    QFile file;
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        read.problem = problem(read.path, tr("it could not be read"));
        return read;
    }
    read.content = file.read(largestPlist + 1);
    return read;
}

PlistFile::Outcome writePlist(const Read &read, const PlistRewrite::Result &result)
{
    if (result.status == PlistRewrite::Status::NoOccurrence)
        return {};
    if (result.status == PlistRewrite::Status::Refused)
        return { false, problem(read.path, result.reason) };
    QString error;
    if (!writeFileAtomically(read.path, result.bytes, &error, int(read.mode)))
        return { false, problem(read.path, error) };
    return { true, {} };
}

} // namespace

namespace PlistFile {

Outcome doRenamePlist(const QString &design, const QString &oldText, const QString &newText)
{
    const Read read = readPlist(design);
    if (!read.present || !read.problem.isEmpty())
        return { false, read.problem };
    return writePlist(read, PlistRewrite::replaceText(read.content, oldText, newText));
}

Outcome doPlist(const QString &design, const QString &originalBaseName, const QString &copyBaseName)
{
    return doRenamePlist(design, originalBaseName, copyBaseName);
}

QString identifierOf(const QString &design)
{
    const Read read = readPlist(design);
    return PlistRewrite::stringOf(read.content, QStringLiteral("CFBundleIdentifier")).value_or(QString());
}

Outcome setIdentifier(const QString &design, const QString &identifier)
{
    const Read read = readPlist(design);
    if (!read.present || !read.problem.isEmpty())
        return { false, read.problem };
    return writePlist(
        read, PlistRewrite::setStringOf(read.content, QStringLiteral("CFBundleIdentifier"), identifier));
}

} // namespace PlistFile
