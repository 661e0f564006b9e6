#include "comparison/DesignComparer.h"

#include "designs/DesignDiscovery.h"
#include "history/ChangeRecorder.h"
#include "history/HistoryStore.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

DesignComparer::DesignComparer(ChangeRecorder &recorder, QObject *parent)
    : QObject(parent)
    , m_recorder(recorder)
{ }

DesignComparer::~DesignComparer()
{
    if (m_wanted)
        *m_wanted = false;
}

void DesignComparer::start(const QString &design, const QString &other)
{
    if (m_wanted)
        *m_wanted = false;
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    m_wanted = wanted;
    const QPointer<DesignComparer> self(this);
    const QString installed = other.isEmpty() ? installedFolder() : QString();
    const std::shared_ptr<const HistoryStore> store = m_recorder.store();
    QThreadPool::globalInstance()->start([self, wanted, store, design, given = other, installed] {
        // The store is read here, away from the window.
        const QString other = given.isEmpty()
            ? DesignDifferences::defaultOther(design, store->origin(design), installed)
            : given;
        const QList<DesignDifferences::Difference> list = other.isEmpty()
            ? QList<DesignDifferences::Difference>()
            : DesignDifferences::list(design, other, [&wanted] { return wanted->load(); });
        if (!*wanted)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, wanted, design, other, list] {
                if (self && *wanted)
                    Q_EMIT self->listed(design, other, list);
            },
            Qt::QueuedConnection);
    });
}

QString DesignComparer::installedFolder()
{
    const QString svLocation = prefsDict().text(PrefKey::gSVLocation);
    return QDir::isAbsolutePath(svLocation) ? installedDesignsFolder(svLocation) : QString();
}
