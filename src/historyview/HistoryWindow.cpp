#include "historyview/HistoryWindow.h"

#include "history/DesignHistory.h"
#include "history/HistoryRestore.h"
#include "historyview/Comparison.h"
#include "historyview/HistoryLimitRow.h"
#include "historyview/SideBySideView.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "platform/rules/ItemNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString changeText(const HistoryStore::FileChange &change)
{
    const QString path = QFile::decodeName(change.path);
    switch (change.kind) {
    case HistoryStore::ChangeKind::Added:
        return HistoryWindow::tr("added %1").arg(path);
    case HistoryStore::ChangeKind::Removed:
        return HistoryWindow::tr("removed %1").arg(path);
    case HistoryStore::ChangeKind::Renamed:
        return HistoryWindow::tr("renamed %1 to %2").arg(QFile::decodeName(change.oldPath), path);
    case HistoryStore::ChangeKind::Changed:
        break;
    }
    return HistoryWindow::tr("changed %1").arg(path);
}

QString summary(const HistoryStore::Version &version)
{
    QStringList parts;
    for (const HistoryStore::FileChange &change : version.changes)
        parts << changeText(change);
    if (parts.size() > 4) {
        const int more = int(parts.size()) - 3;
        parts = parts.mid(0, 3);
        parts << HistoryWindow::tr("%n more", nullptr, more);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

HistoryWindow *HistoryWindow::open(DesignHistory &history, const QString &path, QWidget *parent)
{
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty()) {
        dialogs().message(tr("“%1” is not part of a design, so Kestrelbox keeps no history of it.")
                              .arg(QFileInfo(path).fileName()));
        return nullptr;
    }
    const QByteArray file = path == design ? QByteArray() : QFile::encodeName(path.mid(design.size() + 1));
    // Whatever another program changed since the last version is recorded
    // first; the window then reads the history as it is.
    history.recorder().noticeOutsideChanges(design);
    auto *window = new HistoryWindow(history, design, file, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

HistoryWindow::HistoryWindow(
    DesignHistory &history, const QString &design, const QByteArray &file, QWidget *parent)
    : QDialog(parent)
    , m_history(history)
    , m_design(design)
    , m_file(file)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    const QString name
        = file.isEmpty() ? QFileInfo(design).fileName() : QFileInfo(QFile::decodeName(file)).fileName();
    setWindowTitle(tr("History of “%1”").arg(name));
    resize(900, 600);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("HistoryVersions"));
    m_list->setHeaderLabels({ tr("Date"), tr("Changed by"), tr("What changed") });
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(true);
    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("HistoryFiles"));

    m_sides = new SideBySideView(QStringLiteral("History"));

    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(m_files);
    right->addWidget(m_sides);
    right->setStretchFactor(1, 3);
    auto *split = new QSplitter;
    split->addWidget(m_list);
    split->addWidget(right);
    split->setStretchFactor(1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_restoreFile = buttons->addButton(tr("Restore This Version"), QDialogButtonBox::ActionRole);
    m_restoreFile->setObjectName(QStringLiteral("RestoreFile"));
    m_restoreDesign = buttons->addButton(tr("Restore Design to This Version"), QDialogButtonBox::ActionRole);
    m_restoreDesign->setObjectName(QStringLiteral("RestoreDesign"));
    m_restoreFile->setEnabled(false);
    m_restoreDesign->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_restoreFile, &QPushButton::clicked, this, &HistoryWindow::restoreFile);
    connect(m_restoreDesign, &QPushButton::clicked, this, &HistoryWindow::restoreDesign);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &HistoryWindow::versionSelected);
    connect(m_files, &QListWidget::currentRowChanged, this, &HistoryWindow::fileSelected);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(new HistoryLimitRow(history.recorder(), this));
    layout->addWidget(buttons);
    reload();
}

void HistoryWindow::reload()
{
    m_loaded = false;
    const QPointer<HistoryWindow> self(this);
    const QString design = m_design;
    const QByteArray file = m_file;
    ChangeRecorder &recorder = m_history.recorder();
    recorder.afterRecordings([self, &recorder, design, file] {
        const QList<HistoryStore::Version> versions = recorder.store()->versions(design, file);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, versions] {
                if (self)
                    self->showVersions(versions);
            },
            Qt::QueuedConnection);
    });
}

void HistoryWindow::showVersions(const QList<HistoryStore::Version> &versions)
{
    m_versions = versions;
    m_list->clear();
    for (const HistoryStore::Version &version : versions) {
        auto *row = new QTreeWidgetItem(
            { QLocale().toString(version.when, QLocale::ShortFormat), version.who, summary(version) });
        row->setData(0, Qt::UserRole, version.id);
        m_list->addTopLevelItem(row);
    }
    m_loaded = true;
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    Q_EMIT loaded();
}

QByteArray HistoryWindow::selectedVersion() const
{
    const QTreeWidgetItem *row = m_list->currentItem();
    return row ? row->data(0, Qt::UserRole).toByteArray() : QByteArray();
}

QByteArray HistoryWindow::selectedFile() const
{
    const QListWidgetItem *row = m_files->currentItem();
    return row ? row->data(Qt::UserRole).toByteArray() : QByteArray();
}

void HistoryWindow::versionSelected()
{
    m_files->clear();
    const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_restoreDesign->setEnabled(index >= 0);
    if (index < 0)
        return;
    QList<QByteArray> files;
    if (!m_file.isEmpty()) {
        files << m_file;
    } else {
        for (const HistoryStore::FileChange &change : m_versions[index].changes)
            files << change.path;
    }
    for (const QByteArray &file : files) {
        auto *row = new QListWidgetItem(QFile::decodeName(file));
        row->setData(Qt::UserRole, file);
        m_files->addItem(row);
    }
    if (m_files->count() > 0)
        m_files->setCurrentRow(0);
    else
        fileSelected();
}

void HistoryWindow::fileSelected()
{
    m_compared = false;
    const QByteArray version = selectedVersion();
    const QByteArray file = selectedFile();
    m_restoreFile->setEnabled(!version.isEmpty() && !file.isEmpty());
    m_sides->clear();
    if (version.isEmpty() || file.isEmpty())
        return;
    const int asked = ++m_comparison;
    const QPointer<HistoryWindow> self(this);
    const QString design = m_design;
    const std::shared_ptr<const HistoryStore> store = m_history.recorder().store();
    QThreadPool::globalInstance()->start([self, asked, store, design, version, file] {
        const auto kept = store->content(design, version, file);
        const std::optional<QByteArray> old = kept ? std::optional<QByteArray>(kept->bytes) : std::nullopt;
        const Comparison comparison
            = Comparison::make(old, Comparison::readCurrent(QFile::encodeName(design) + '/' + file));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, asked, comparison] {
                if (!self || asked != self->m_comparison)
                    return;
                self->m_sides->showComparison(comparison, tr("This version"), tr("Now"));
                self->m_compared = true;
                Q_EMIT self->compared();
            },
            Qt::QueuedConnection);
    });
}

void HistoryWindow::restoreFile()
{
    const QByteArray version = selectedVersion();
    const QByteArray file = selectedFile();
    if (version.isEmpty() || file.isEmpty())
        return;
    if (m_history.recorder().commandRunning())
        return;
    const QString design = m_design;
    auto error = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    DesignHistory *history = &m_history;
    m_history.recorder().runCommand(
        this,
        [history, design, version, file, error, done] {
            *done = HistoryRestore::restoreFile(*history, design, version, file, error.get());
        },
        [this, design, file, error, done] {
            if (!*done) {
                dialogs().message(tr("“%1” could not be restored: %2").arg(QFile::decodeName(file), *error));
                return;
            }
            Q_EMIT restored(design);
            reload();
        });
}

void HistoryWindow::restoreDesign()
{
    const QByteArray version = selectedVersion();
    if (version.isEmpty())
        return;
    if (m_history.recorder().commandRunning())
        return;
    const QString design = m_design;
    // Said before acting: how much changes, and that nothing is lost.
    const qsizetype count = HistoryRestore::filesChanged(m_history, design, version).size();
    if (count == 0) {
        dialogs().message(tr("“%1” is already as it was in that version.").arg(QFileInfo(design).fileName()));
        return;
    }
    AlertRequest request;
    request.icon = AlertIcon::Caution;
    request.message = tr("Restore “%1” to this version?").arg(QFileInfo(design).fileName());
    const QString changes = count == 1 ? tr("One file of the design will change.")
                                       : tr("%1 files of the design will change.").arg(count);
    request.explanation = changes + QLatin1Char(' ')
        + tr("The design as it is now stays in its history, and Edit ▸ Undo Restore takes the restore back.");
    request.actionCaption = tr("Restore");
    request.showCancel = true;
    if (dialogs().alert(request) != AlertButton::Action)
        return;
    struct Outcome {
        explicit Outcome(DesignHistory &history)
            : scope(history, HistoryRestore::command())
        { }
        QStringList added;
        QString error;
        bool done = false;
        ChangeScope scope;
    };
    auto outcome = std::make_shared<Outcome>(m_history);
    DesignHistory *history = &m_history;
    m_history.recorder().runCommand(
        this,
        [history, design, version, outcome] {
            outcome->done = HistoryRestore::restoreDesign(
                *history, design, version, &outcome->added, &outcome->scope, &outcome->error);
        },
        [this, design, outcome] {
            if (!outcome->done) {
                dialogs().message(
                    tr("“%1” could not be restored: %2").arg(QFileInfo(design).fileName(), outcome->error));
                return;
            }
            trashAdded(design, outcome->added, outcome->scope);
        });
}

void HistoryWindow::trashAdded(const QString &design, const QStringList &added, const ChangeScope &scope)
{
    // Files added since that version go to the trash, not away for good;
    // the restore is recorded once they are there.
    FinderScripts::startTrashAll(added, this, [this, design, scope] {
        ChangeScope restore = scope;
        restore.commit(design, design);
        Q_EMIT restored(design);
        reload();
    });
}
