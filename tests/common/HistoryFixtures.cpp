#include "HistoryFixtures.h"

#include "SampleDesigns.h"
#include "TestFiles.h"
#include "history/rules/StoreLocation.h"

#include <QDir>

#include <QRandomGenerator>

namespace HistoryFixtures {

QByteArray noise(qint64 size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const qsizetype words = bytes.size() / qsizetype(sizeof(quint32));
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), words);
    for (qsizetype at = words * qsizetype(sizeof(quint32)); at < bytes.size(); ++at)
        bytes[at] = char(generator.generate());
    return bytes;
}

QString makeBulkyDesign(const QString &folder, const QString &name, int files, qint64 fileSize, quint32 seed)
{
    const QString design = TestFiles::makeDesign(folder, name);
    for (int index = 0; index < files; ++index) {
        const QString path
            = QStringLiteral("%1/images/set%2/picture%3.png").arg(design).arg(index % 8).arg(index);
        if (!TestFiles::write(path, noise(fileSize, seed + quint32(index))))
            return {};
    }
    return design;
}

QString storeFolder()
{
    return StoreLocation::historyFolder();
}

bool startAfresh()
{
    QDir(storeFolder()).removeRecursively();
    return SampleDesigns::makeOperationDesigns(true);
}

} // namespace HistoryFixtures
