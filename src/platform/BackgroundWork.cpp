#include "platform/BackgroundWork.h"

BackgroundWork::BackgroundWork(QObject *parent, std::function<void(const ProgressReport &)> work,
    std::function<void()> done, ProgressReport onReport)
    : QObject(parent)
    , m_done(std::move(done))
    , m_onReport(std::move(onReport))
{
    m_thread = std::thread([this, work = std::move(work)] {
        work([this](qint64 files, qint64 allFiles, qint64 bytes, qint64 allBytes) {
            m_filesDone = files;
            m_filesTotal = allFiles;
            m_bytesDone = bytes;
            m_bytesTotal = allBytes;
            if (m_onReport && !m_onReport(files, allFiles, bytes, allBytes))
                m_cancelled = true;
            return !m_cancelled.load();
        });
        // Delivered on this object's thread, unless the object is gone by then.
        QMetaObject::invokeMethod(this, &BackgroundWork::finish, Qt::QueuedConnection);
    });
}

BackgroundWork::~BackgroundWork()
{
    if (!m_thread.joinable())
        return;
    m_cancelled = true;
    m_thread.join();
}

BackgroundWork::Figures BackgroundWork::figures() const
{
    return { m_filesDone.load(), m_filesTotal.load(), m_bytesDone.load(), m_bytesTotal.load() };
}

void BackgroundWork::finish()
{
    m_thread.join();
    Q_EMIT ended();
    if (m_done)
        m_done();
    Q_EMIT finished();
    deleteLater();
}
