#pragma once

#include "platform/Dialogs.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// Work that runs on a thread of its own while the window goes on answering.
// Its reports are kept for whoever shows the progress (read them on any
// thread); done runs on the thread that started it once the work has ended.
// Destroyed before that (its parent goes, the application ends), it tells
// the work to stop and waits for it, and done does not run.
class BackgroundWork : public QObject
{
    Q_OBJECT

public:
    // Each report of the work also goes to onReport, on the work's thread;
    // false from it cancels, as the user would.
    BackgroundWork(QObject *parent, std::function<void(const ProgressReport &)> work,
        std::function<void()> done, ProgressReport onReport = {});
    ~BackgroundWork() override;

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    struct Figures {
        qint64 filesDone = 0, filesTotal = 0, bytesDone = 0, bytesTotal = 0;
    };
    Figures figures() const;

Q_SIGNALS:
    // The work has ended, and done is about to run (what shows the work's
    // progress goes now, before done says how it went).
    void ended();
    // The work has ended; done has run.
    void finished();

private:
    void finish();

    std::atomic<qint64> m_filesDone { 0 }, m_filesTotal { 0 }, m_bytesDone { 0 }, m_bytesTotal { 0 };
    std::atomic<bool> m_cancelled { false };
    std::function<void()> m_done;
    ProgressReport m_onReport;
    std::thread m_thread;
};
