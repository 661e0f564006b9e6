#include "images/rules/BackupName.h"

#include <QFileInfo>

namespace {

struct NameParts {
    QString base;
    QString extensionPart;
};

NameParts split(const QString &name)
{
    const qsizetype first = name.indexOf(QLatin1Char('.'));
    if (first < 0)
        return { name, QStringLiteral(".") };
    const qsizetype second = name.indexOf(QLatin1Char('.'), first + 1);
    const QString field2 = name.mid(first + 1, second < 0 ? -1 : second - first - 1);
    return { name.left(first), QLatin1Char('.') + field2 };
}

bool namesSomething(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

namespace BackupName {

QString backupName(const QString &name)
{
    const NameParts parts = split(name);
    return parts.base + QStringLiteral("_original") + parts.extensionPart;
}

QString numberedBackupName(const QString &name, int n)
{
    const NameParts parts = split(name);
    return parts.base + QStringLiteral("_original ") + QString::number(n) + parts.extensionPart;
}

QString freeBackupName(const QString &folder, const QString &name)
{
    constexpr int maxTries = 10000;
    for (int n = 1; n <= maxTries; ++n) {
        const QString candidate = n == 1 ? backupName(name) : numberedBackupName(name, n);
        if (!namesSomething(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
    return {};
}

} // namespace BackupName
