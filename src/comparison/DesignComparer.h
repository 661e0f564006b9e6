#pragma once

#include "comparison/rules/DesignDifferences.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class ChangeRecorder;

// Lists the differences between two designs on a worker thread, so that a
// big design never holds up the window; the list comes back by signal, on
// the comparer's thread. Work asked for earlier, or under way when the
// comparer goes, is abandoned. Where a design came from is read from
// recorder's store.
class DesignComparer : public QObject
{
    Q_OBJECT

public:
    explicit DesignComparer(ChangeRecorder &recorder, QObject *parent = nullptr);
    ~DesignComparer() override;

    // other empty: the design design came from (see
    // DesignDifferences::defaultOther).
    void start(const QString &design, const QString &other = {});

    // The folder of the installed designs; empty when unknown.
    static QString installedFolder();

Q_SIGNALS:
    // other is the design compared with, empty when there was none to find.
    void listed(
        const QString &design, const QString &other, const QList<DesignDifferences::Difference> &list);

private:
    ChangeRecorder &m_recorder;
    std::shared_ptr<std::atomic<bool>> m_wanted;
};
