#include "comparison/CopyToDesign.h"

#include "comparison/rules/BlockCopy.h"
#include "history/ChangeScope.h"
#include "historyview/Comparison.h"
#include "platform/rules/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CopyToDesign", text);
}

// Whether file is a plain path inside a design: no empty, "." or ".."
// part, so that it cannot lead out.
bool isInside(const QByteArray &file)
{
    if (file.isEmpty() || file.startsWith('/'))
        return false;
    for (const QByteArray &part : file.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// Makes the folders above file inside design; false when one of them is
// anything but a real folder (a link out, say).
bool makeFolders(const QByteArray &design, const QByteArray &file, QString *error)
{
    QByteArray folder = design;
    const QList<QByteArray> parts = file.split('/');
    for (qsizetype part = 0; part + 1 < parts.size(); ++part) {
        folder += '/' + parts[part];
        struct stat status {
        };
        if (::lstat(folder.constData(), &status) != 0 && ::mkdir(folder.constData(), 0777) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            *error = tr("“%1” is not a folder.").arg(QFile::decodeName(folder));
            return false;
        }
    }
    return true;
}

// Replaces path by a link to target, whole or not at all.
bool writeLink(const QByteArray &path, const QByteArray &target, QString *error)
{
    const QByteArray temporary = path + ".kestrelbox-link-" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0
        || ::rename(temporary.constData(), path.constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// Runs write as the command, recorded before and after.
bool recorded(DesignHistory &history, const QString &path, const std::function<bool()> &write)
{
    ChangeScope scope(history, CopyToDesign::command());
    scope.keep(path);
    if (!write())
        return false;
    scope.commit(path, path);
    return true;
}

bool checked(const QString &design, const QString &other, const QByteArray &file, QString *error)
{
    if (!isInside(file)) {
        *error = tr("“%1” is not inside the design.").arg(QFile::decodeName(file));
        return false;
    }
    if (QFileInfo(design).canonicalFilePath() == QFileInfo(other).canonicalFilePath()) {
        *error = tr("A design cannot be copied into itself.");
        return false;
    }
    return makeFolders(QFile::encodeName(design), file, error);
}

} // namespace

namespace CopyToDesign {

QString command()
{
    return tr("Copy to This Design");
}

bool copyFile(DesignHistory &history, const QString &design, const QString &other, const QByteArray &file,
    QString *error)
{
    if (!checked(design, other, file, error))
        return false;
    const QByteArray source = QFile::encodeName(other) + '/' + file;
    const QByteArray target = QFile::encodeName(design) + '/' + file;
    struct stat status {
    };
    if (::lstat(source.constData(), &status) != 0 || !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
        *error = tr("“%1” is not a file of the other design.").arg(QFile::decodeName(file));
        return false;
    }
    const std::optional<QByteArray> bytes = Comparison::readCurrent(source);
    if (!bytes) {
        *error = tr("“%1” could not be read.").arg(QFile::decodeName(source));
        return false;
    }
    const bool link = S_ISLNK(status.st_mode);
    const int modeBits = int(status.st_mode & 07777);
    return recorded(history, QFile::decodeName(target), [&] {
        return link ? writeLink(target, *bytes, error)
                    : writeFileAtomically(QFile::decodeName(target), *bytes, error, modeBits);
    });
}

bool copyBlock(DesignHistory &history, const QString &design, const QString &other, const QByteArray &file,
    const LineDiff::Block &block, QString *error)
{
    if (!checked(design, other, file, error))
        return false;
    const QByteArray target = QFile::encodeName(design) + '/' + file;
    const std::optional<QByteArray> theirs = Comparison::readCurrent(QFile::encodeName(other) + '/' + file);
    const std::optional<QByteArray> mine = Comparison::readCurrent(target);
    if (!theirs || !mine) {
        *error = tr("“%1” could not be read.").arg(QFile::decodeName(file));
        return false;
    }
    struct stat status {
    };
    if (::lstat(target.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        *error = tr("“%1” is not a text file.").arg(QFile::decodeName(file));
        return false;
    }
    // Either file may have changed since the block was shown.
    const std::vector<LineDiff::Block> blocks
        = LineDiff::compare(BlockCopy::lines(*theirs), BlockCopy::lines(*mine));
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) {
        *error = tr("“%1” changed since it was compared.").arg(QFile::decodeName(file));
        return false;
    }
    const QByteArray bytes = BlockCopy::copyBlock(*theirs, *mine, block);
    const int modeBits = int(status.st_mode & 07777);
    return recorded(history, QFile::decodeName(target),
        [&] { return writeFileAtomically(QFile::decodeName(target), bytes, error, modeBits); });
}

} // namespace CopyToDesign
