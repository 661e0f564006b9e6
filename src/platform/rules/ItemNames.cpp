#include "platform/rules/ItemNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QLatin1String designExtension(".svxDesign");

QString tr(const char *text)
{
    return QCoreApplication::translate("ItemNames", text);
}

bool hasControlCharacter(const QString &name)
{
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0))
            return true;
    }
    return false;
}

} // namespace

namespace ItemNames {

bool isDesignName(const QString &name)
{
    return name.endsWith(designExtension, Qt::CaseInsensitive);
}

QString designHolding(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    for (QString at = QDir::cleanPath(path); !at.isEmpty() && at != QLatin1String("/");
         at = QFileInfo(at).path()) {
        if (isDesignName(QFileInfo(at).fileName()))
            return at;
    }
    return {};
}

QString designBaseName(const QString &name)
{
    return isDesignName(name) ? name.left(name.size() - designExtension.size()) : name;
}

NameParts splitExtension(const QString &name)
{
    const qsizetype lead = name.startsWith(QLatin1Char('.')) ? 1 : 0;
    const QString rest = name.mid(lead);
    const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || rest.endsWith(QLatin1Char('.')))
        return { name, {} };
    return { name.left(lead + dot), rest.mid(dot) };
}

QString copyName(const QString &name, int number)
{
    const NameParts parts = splitExtension(name);
    const QString suffix = number <= 1 ? QStringLiteral(" copy") : QStringLiteral(" copy %1").arg(number);
    return parts.base + suffix + parts.extension;
}

QString freeCopyName(const QString &name, const QStringList &existingNames)
{
    for (int number = 1;; ++number) {
        const QString candidate = copyName(name, number);
        if (!existingNames.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

QStringList entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int maximumNameBytes(const QString &folder)
{
#ifdef Q_OS_UNIX
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit > 0)
        return int(qMin<long>(limit, INT_MAX));
#else
    Q_UNUSED(folder);
#endif
    return 255;
}

QString checkRename(const QString &folder, const QString &currentName, const QString &typed,
    const QString &finalName, const QStringList &existingNames)
{
    if (typed.isEmpty())
        return tr("Please enter a name.");
    if (typed == QLatin1String(".") || typed == QLatin1String(".."))
        return tr("\u201c%1\u201d cannot be used as a name.").arg(typed);
    if (typed.contains(QLatin1Char('/')))
        return tr("A name cannot contain \u201c/\u201d.");
    if (hasControlCharacter(typed))
        return tr("A name cannot contain control characters such as line breaks or tabs.");
    const QByteArray encoded = QFile::encodeName(finalName);
    if (QFile::decodeName(encoded) != finalName)
        return tr("That name cannot be written in this volume's character set.");
    if (encoded.size() > maximumNameBytes(folder))
        return tr("That name is too long for this volume.");
    for (const QString &existing : existingNames) {
        if (existing.compare(finalName, Qt::CaseInsensitive) != 0)
            continue;
        // Only a change of letter case of the item's own name may go ahead.
        if (existing == currentName && finalName != currentName)
            continue;
        return tr("A file with that name already exists in that location.");
    }
    return {};
}

QString finalRenameName(const QString &currentName, const QString &typed)
{
    return isDesignName(currentName) ? typed + designExtension : typed;
}

QString proposedRenameText(const QString &shownName)
{
    const qsizetype dot = shownName.indexOf(QLatin1Char('.'));
    return dot < 0 ? shownName : shownName.left(dot);
}

QString secondDotField(const QString &name)
{
    const QStringList fields = name.split(QLatin1Char('.'));
    return fields.size() < 2 ? QString() : fields.at(1);
}

QString saveItemFinalName(const QString &chosenName, const QString &sourceName, bool sourceIsFolder)
{
    if (sourceIsFolder)
        return chosenName;
    return chosenName + QLatin1Char('.') + secondDotField(sourceName);
}

bool renameWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const bool sameNameOtherCase = QFileInfo(from).absolutePath() == QFileInfo(to).absolutePath()
        && QFileInfo(from).fileName().compare(QFileInfo(to).fileName(), Qt::CaseInsensitive) == 0;
    int status = 0;
    if (sameNameOtherCase) {
        // On a volume that ignores letter case both names are one item, which
        // a no-replace rename would refuse.
        status = ::rename(source.constData(), target.constData());
    } else {
#if defined(Q_OS_LINUX)
        status = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
#elif defined(Q_OS_DARWIN)
        status = ::renamex_np(source.constData(), target.constData(), RENAME_EXCL);
#else
        struct stat info {
        };
        if (::lstat(target.constData(), &info) == 0) {
            errno = EEXIST;
            status = -1;
        } else {
            status = ::rename(source.constData(), target.constData());
        }
#endif
    }
    if (status == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace ItemNames
