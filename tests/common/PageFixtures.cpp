#include "PageFixtures.h"

#include "pageview/PageSurface.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace PageFixtures {

QString copySample(const QString &relative, const QString &destination)
{
    const QString source = QStringLiteral(KESTRELBOX_SOURCE_DIR "/samples/") + relative;
    const QString copy = destination + QLatin1Char('/') + QFileInfo(source).fileName();
    if (!QFileInfo(source).isDir() || !QDir().mkpath(copy)) {
        QTest::qFail("the sample design could not be copied", __FILE__, __LINE__);
        return {};
    }
    QDirIterator it(
        source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = copy + path.mid(source.size());
        const bool made = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!made) {
            QTest::qFail(qPrintable(QStringLiteral("could not copy ") + path), __FILE__, __LINE__);
            return {};
        }
    }
    return copy;
}

bool waitFor(const std::function<bool()> &condition, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QVariant evaluate(PageSurface *surface, const QString &script, int seconds)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    surface->runScript(script, [result](const QVariant &value) { *result = value; });
    if (!waitFor([result] { return result->has_value(); }, seconds))
        return {};
    return **result;
}

} // namespace PageFixtures
