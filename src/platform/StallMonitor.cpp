#include "platform/StallMonitor.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QVariant>

#include <cstdio>

namespace {

QString objectText(const QObject *object)
{
    QString text = QString::fromLatin1(object->metaObject()->className());
    const QVariant caption = object->property("text");
    if (caption.typeId() == QMetaType::QString && !caption.toString().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(caption.toString().left(40).replace(u'&', QString()));
    else if (!object->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(object->objectName());
    return text;
}

} // namespace

StallMonitor *StallMonitor::fromEnvironment()
{
    const QString path = qEnvironmentVariable("KESTRELBOX_STALL_LOG");
    if (path.isEmpty())
        return nullptr;
    auto *monitor = new StallMonitor(path);
    if (!monitor->isLogging()) {
        std::fprintf(stderr, "Kestrelbox: the stall log %s cannot be written; no stalls are logged.\n",
            qPrintable(path));
        delete monitor;
        return nullptr;
    }
    return monitor;
}

StallMonitor::StallMonitor(const QString &logPath, int thresholdMilliseconds, Clock clock)
    : m_log(logPath)
    , m_threshold(thresholdMilliseconds)
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [steady = QElapsedTimer()]() mutable {
            if (!steady.isValid())
                steady.start();
            return steady.elapsed();
        };
    }
    m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void StallMonitor::eventStarting(const QObject *receiver, const QEvent *event)
{
    ++m_depth;
    if (m_pausing)
        return;
    m_causes.append({ m_depth, describe(receiver, event) });
    startPause();
}

void StallMonitor::eventFinished()
{
    if (m_depth == 0)
        return;
    if (m_pausing && m_depth == m_pauseDepth)
        endPause();
    while (!m_causes.isEmpty() && m_causes.constLast().first >= m_depth)
        m_causes.removeLast();
    --m_depth;
    // Back in a handler that went on running after a nested loop waited: its
    // work from here on is a pause of its own, caused by the same event.
    if (!m_pausing && m_depth > 0 && !m_causes.isEmpty())
        startPause();
}

void StallMonitor::waiting()
{
    endPause();
}

void StallMonitor::startPause()
{
    m_pausing = true;
    m_pauseDepth = m_depth;
    m_pauseStart = m_clock();
}

void StallMonitor::endPause()
{
    if (!m_pausing)
        return;
    m_pausing = false;
    const qint64 length = m_clock() - m_pauseStart;
    if (length <= m_threshold || !m_log.isOpen() || m_causes.isEmpty())
        return;
    const QString line = QStringLiteral("%1  %2 ms  %3\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(length)
                             .arg(m_causes.constLast().second);
    m_log.write(line.toUtf8());
}

QString StallMonitor::describe(const QObject *receiver, const QEvent *event)
{
    const int type = int(event->type());
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    QString text = name ? QString::fromLatin1(name) : QStringLiteral("Event %1").arg(type);
    if (!receiver)
        return text;
    text += QStringLiteral(" to ") + objectText(receiver);
    if (receiver->objectName().isEmpty() || receiver->property("text").isValid()) {
        for (const QObject *parent = receiver->parent(); parent; parent = parent->parent()) {
            if (!parent->objectName().isEmpty()) {
                text += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className())
                    + QStringLiteral(" \"%1\"").arg(parent->objectName());
                break;
            }
        }
    }
    return text;
}
