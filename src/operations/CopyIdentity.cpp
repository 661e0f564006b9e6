#include "operations/CopyIdentity.h"

#include "operations/rules/BundleIdentifier.h"
#include "platform/rules/ItemNames.h"

#include <QDir>

namespace CopyIdentity {

QSet<QString> identifiersIn(const QStringList &folders)
{
    QSet<QString> identifiers;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!ItemNames::isDesignName(name))
                continue;
            const QString identifier = PlistFile::identifierOf(dir.filePath(name));
            if (!identifier.isEmpty())
                identifiers.insert(identifier);
        }
    }
    return identifiers;
}

PlistFile::Outcome giveOwnIdentifier(
    const QString &copy, const QString &sourceIdentifier, const QStringList &designFolders)
{
    if (sourceIdentifier.isEmpty())
        return {};
    QSet<QString> taken = identifiersIn(designFolders);
    taken.insert(sourceIdentifier);
    return PlistFile::setIdentifier(copy, BundleIdentifier::forCopy(sourceIdentifier, taken));
}

} // namespace CopyIdentity
