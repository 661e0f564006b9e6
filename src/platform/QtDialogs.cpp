#include "platform/QtDialogs.h"

#include "platform/BackgroundWork.h"

#include "platform/ApplicationChooser.h"
#include "platform/renameWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The dialogs a test put in place of these, if any.
Dialogs *installed = nullptr;

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

QMessageBox::Icon messageBoxIcon(AlertIcon icon)
{
    switch (icon) {
    case AlertIcon::Note:
        return QMessageBox::Information;
    case AlertIcon::Caution:
        return QMessageBox::Warning;
    case AlertIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Application bundles are folders on disk, yet a person picks one as an item:
// the chooser lists files and folders and accepts either.
class BundleFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.first()).isDir()
            && QFileInfo(chosen.first()).fileName().contains(QLatin1Char('.'))) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

void QtDialogs::message(const QString &text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, dialogParent());
    box.exec();
}

AlertButton QtDialogs::alert(const AlertRequest &request)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setIcon(messageBoxIcon(request.icon));
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    QPushButton *action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QPushButton *alternate = request.alternateCaption.isEmpty()
        ? nullptr
        : box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    if (request.showCancel)
        box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(action);
    box.exec();
    if (box.clickedButton() == action)
        return AlertButton::Action;
    if (alternate && box.clickedButton() == alternate)
        return AlertButton::Alternate;
    return AlertButton::Cancel;
}

namespace {

// A message box that tells a close by its close box from a click on its
// cancel button (or Escape), which Qt reports alike.
class QuestionBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool closedByWindow() const { return m_closedByWindow; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_closedByWindow = true;
        QMessageBox::closeEvent(event);
    }

private:
    bool m_closedByWindow = false;
};

} // namespace

AlertButton QtDialogs::question(const QuestionRequest &request)
{
    QuestionBox box(dialogParent());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setIcon(messageBoxIcon(request.icon));
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    QPushButton *action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(request.cancelCaption, QMessageBox::RejectRole);
    QPushButton *alternate = box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == action)
        return AlertButton::Action;
    if (box.clickedButton() == alternate)
        return AlertButton::Alternate;
    return box.closedByWindow() ? request.whenClosed : AlertButton::Cancel;
}

QString QtDialogs::chooseFile(const ChooseFileRequest &request)
{
    BundleFileDialog chooser(dialogParent(), request.title, request.startFolder);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (request.allowBundles)
        chooser.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.nameFilters.isEmpty())
        chooser.setNameFilters(request.nameFilters);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

QString QtDialogs::chooseApplication(const ChooseApplicationRequest &request)
{
    ApplicationChooser chooser(dialogParent());
    chooser.setWindowTitle(request.title);
    chooser.setStartFolder(request.startFolder);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return chooser.chosenPath();
}

QString QtDialogs::chooseFolder(const ChooseFolderRequest &request)
{
    QFileDialog chooser(dialogParent(), request.title, request.startFolder);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (!request.actionCaption.isEmpty())
        chooser.setLabelText(QFileDialog::Accept, request.actionCaption);
    if (!request.prompt.isEmpty())
        chooser.setLabelText(QFileDialog::LookIn, request.prompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

QString QtDialogs::saveFile(const SaveFileRequest &request)
{
    QFileDialog chooser(dialogParent(), request.title, request.startFolder);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.selectFile(request.suggestedName);
    if (!request.prompt.isEmpty())
        chooser.setLabelText(QFileDialog::FileName, request.prompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial, const QString &title)
{
    const QColor chosen = QColorDialog::getColor(initial, dialogParent(), title);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<int> QtDialogs::askNumber(const NumberRequest &request)
{
    bool ok = false;
    const int number = QInputDialog::getInt(dialogParent(), request.title, request.prompt, request.value,
        request.minimum, request.maximum, 1, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void QtDialogs::beep()
{
    QApplication::beep();
}

std::optional<QString> QtDialogs::askName(const NameRequest &request)
{
    renameWindow window(request, dialogParent());
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.name();
}

void QtDialogs::runWithProgress(
    const ProgressRequest &request, const std::function<void(const ProgressReport &)> &work)
{
    std::atomic<qint64> filesDone { 0 }, filesTotal { 0 }, bytesDone { 0 }, bytesTotal { 0 };
    std::atomic<bool> cancelled { false }, finished { false };
    std::thread worker([&] {
        work([&](qint64 files, qint64 allFiles, qint64 bytes, qint64 allBytes) {
            filesDone = files;
            filesTotal = allFiles;
            bytesDone = bytes;
            bytesTotal = allBytes;
            return !cancelled.load();
        });
        finished = true;
    });

    // The waits below run the event loop, so that a termination signal, the
    // session manager or the main window's close box can end the program
    // meanwhile. The application's exit ends every running loop, including
    // these, without their asking: the work is then cancelled, and this
    // returns as soon as it has stopped and cleaned up, not when it would
    // have ended.
    bool ending = false;

    // A short job ends before anyone would notice a window. Meanwhile the
    // user's clicks and keys wait.
    {
        QEventLoop loop;
        bool done = false;
        QTimer poll;
        const auto start = std::chrono::steady_clock::now();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished || std::chrono::steady_clock::now() - start >= std::chrono::seconds(1)) {
                done = true;
                loop.quit();
            }
        });
        poll.start(10);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        ending = !done;
    }

    if (!finished && !ending) {
        QProgressDialog window(request.label, QObject::tr("Cancel"), 0, 1000, dialogParent());
        window.setWindowTitle(request.title);
        window.setWindowModality(Qt::ApplicationModal);
        window.setAutoClose(false);
        window.setAutoReset(false);
        window.setMinimumDuration(0);
        QEventLoop loop;
        bool done = false;
        QTimer timer;
        auto refresh = [&] {
            const qint64 all = bytesTotal;
            window.setValue(all > 0 ? int(bytesDone * 1000 / all) : 0);
            window.setLabelText(
                QObject::tr("%1\n%2 of %3 files, %4 of %5")
                    .arg(request.label)
                    .arg(filesDone.load())
                    .arg(filesTotal.load())
                    .arg(QLocale().formattedDataSize(bytesDone.load()), QLocale().formattedDataSize(all)));
            if (finished) {
                done = true;
                loop.quit();
            }
        };
        QObject::connect(&timer, &QTimer::timeout, &loop, refresh);
        QObject::connect(&window, &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            window.setLabelText(QObject::tr("Cancelling…"));
            window.show();
        });
        refresh();
        window.show();
        timer.start(100);
        loop.exec();
        ending = !done;
    }
    if (ending)
        cancelled = true;
    worker.join();
}

void QtDialogs::startWithProgress(const ProgressRequest &request,
    std::function<void(const ProgressReport &)> work, QObject *context, std::function<void()> done)
{
    auto *job = new BackgroundWork(context, std::move(work), std::move(done));
    // A short job ends before anyone would notice a window; a longer one
    // shows its progress in a window of its own, which goes with the job.
    QPointer<QProgressDialog> window;
    auto *timer = new QTimer(job);
    QObject::connect(timer, &QTimer::timeout, job, [job, timer, request, window]() mutable {
        if (!window) {
            window = new QProgressDialog(request.label, QObject::tr("Cancel"), 0, 1000, dialogParent());
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(request.title);
            window->setWindowModality(Qt::NonModal);
            window->setAutoClose(false);
            window->setAutoReset(false);
            window->setMinimumDuration(0);
            // Gone before what the job's end says (an error) shows.
            QObject::connect(job, &BackgroundWork::ended, window, &QWidget::close);
            QObject::connect(job, &QObject::destroyed, window, &QWidget::close);
            QObject::connect(window, &QProgressDialog::canceled, job, [job, window] {
                job->cancel();
                if (window) {
                    window->setLabelText(QObject::tr("Cancelling…"));
                    window->show();
                }
            });
            window->show();
            timer->setInterval(100);
        }
        if (job->isCancelled())
            return;
        const BackgroundWork::Figures figures = job->figures();
        window->setValue(figures.bytesTotal > 0 ? int(figures.bytesDone * 1000 / figures.bytesTotal) : 0);
        window->setLabelText(QObject::tr("%1\n%2 of %3 files, %4 of %5")
                                 .arg(request.label)
                                 .arg(figures.filesDone)
                                 .arg(figures.filesTotal)
                                 .arg(QLocale().formattedDataSize(figures.bytesDone),
                                     QLocale().formattedDataSize(figures.bytesTotal)));
    });
    timer->start(1000);
}

Dialogs &dialogs()
{
    if (installed)
        return *installed;
    static QtDialogs qtDialogs;
    return qtDialogs;
}

void setDialogs(Dialogs *replacement)
{
    installed = replacement;
}
