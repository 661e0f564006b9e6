#include "historyview/HistoryWindow.h"

#include "history/ChangeRecorder.h"
#include "historyview/Comparison.h"
#include "historyview/HistoryLimitRow.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBlock>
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

// Marks the given lines of view as changed.
void markLines(QPlainTextEdit *view, const std::vector<std::pair<int, int>> &ranges)
{
    QList<QTextEdit::ExtraSelection> marks;
    const QColor colour = view->palette().color(QPalette::Highlight).lighter(170);
    for (const auto &[start, count] : ranges) {
        for (int line = start; line < start + count; ++line) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(view->document()->findBlockByNumber(line));
            mark.format.setBackground(colour);
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks << mark;
        }
    }
    view->setExtraSelections(marks);
}

QString pictureCaption(const QString &side, const QImage &picture)
{
    if (picture.isNull())
        return HistoryWindow::tr("%1: none").arg(side);
    return HistoryWindow::tr("%1: %2 × %3").arg(side).arg(picture.width()).arg(picture.height());
}

} // namespace

HistoryWindow *HistoryWindow::open(const QString &path, QWidget *parent)
{
    const QString design = ChangeRecorder::designHolding(path);
    if (design.isEmpty()) {
        dialogs().message(tr("“%1” is not part of a design, so Kestrelbox keeps no history of it.")
                              .arg(QFileInfo(path).fileName()));
        return nullptr;
    }
    const QByteArray file = path == design ? QByteArray() : QFile::encodeName(path.mid(design.size() + 1));
    // Whatever another program changed since the last version is recorded
    // first; the window then reads the history as it is.
    ChangeRecorder::noticeOutsideChanges(design);
    auto *window = new HistoryWindow(design, file, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

HistoryWindow::HistoryWindow(const QString &design, const QByteArray &file, QWidget *parent)
    : QDialog(parent)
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

    m_old = new QPlainTextEdit;
    m_old->setObjectName(QStringLiteral("HistoryOldText"));
    m_current = new QPlainTextEdit;
    m_current->setObjectName(QStringLiteral("HistoryCurrentText"));
    for (QPlainTextEdit *view : { m_old, m_current }) {
        view->setReadOnly(true);
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    m_oldPicture = new QLabel;
    m_currentPicture = new QLabel;
    m_oldCaption = new QLabel;
    m_oldCaption->setObjectName(QStringLiteral("HistoryOldCaption"));
    m_currentCaption = new QLabel;
    m_currentCaption->setObjectName(QStringLiteral("HistoryCurrentCaption"));

    auto *texts = new QSplitter;
    texts->addWidget(m_old);
    texts->addWidget(m_current);
    auto *pictures = new QWidget;
    auto *pictureGrid = new QHBoxLayout(pictures);
    for (const auto &[picture, caption] :
        { std::pair { m_oldPicture, m_oldCaption }, { m_currentPicture, m_currentCaption } }) {
        auto *column = new QVBoxLayout;
        picture->setAlignment(Qt::AlignCenter);
        column->addWidget(picture, 1);
        column->addWidget(caption);
        pictureGrid->addLayout(column);
    }
    m_sides = new QStackedWidget;
    m_sides->addWidget(texts);
    m_sides->addWidget(pictures);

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
    layout->addWidget(new HistoryLimitRow(this));
    layout->addWidget(buttons);
    reload();
}

void HistoryWindow::reload()
{
    m_loaded = false;
    const QPointer<HistoryWindow> self(this);
    const QString design = m_design;
    const QByteArray file = m_file;
    ChangeRecorder::afterRecordings([self, design, file] {
        const QList<HistoryStore::Version> versions = ChangeRecorder::store()->versions(design, file);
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
    m_old->clear();
    m_current->clear();
    if (version.isEmpty() || file.isEmpty())
        return;
    const int asked = ++m_comparison;
    const QPointer<HistoryWindow> self(this);
    const QString design = m_design;
    QThreadPool::globalInstance()->start([self, asked, design, version, file] {
        const auto kept = ChangeRecorder::store()->content(design, version, file);
        const std::optional<QByteArray> old = kept ? std::optional<QByteArray>(kept->bytes) : std::nullopt;
        const Comparison comparison
            = Comparison::make(old, Comparison::readCurrent(QFile::encodeName(design) + '/' + file));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, asked, comparison] {
                if (!self || asked != self->m_comparison)
                    return;
                if (comparison.pictures) {
                    self->m_sides->setCurrentIndex(1);
                    self->m_oldPicture->setPixmap(QPixmap::fromImage(comparison.oldPicture.scaled(
                        360, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                    self->m_currentPicture->setPixmap(QPixmap::fromImage(comparison.currentPicture.scaled(
                        360, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                    self->m_oldCaption->setText(pictureCaption(tr("This version"), comparison.oldPicture));
                    self->m_currentCaption->setText(pictureCaption(tr("Now"), comparison.currentPicture));
                } else {
                    self->m_sides->setCurrentIndex(0);
                    self->m_old->setPlainText(comparison.oldLines.join(QLatin1Char('\n')));
                    self->m_current->setPlainText(comparison.currentLines.join(QLatin1Char('\n')));
                    std::vector<std::pair<int, int>> oldRanges;
                    std::vector<std::pair<int, int>> currentRanges;
                    for (const LineDiff::Block &block : comparison.blocks) {
                        oldRanges.emplace_back(block.leftStart, block.leftCount);
                        currentRanges.emplace_back(block.rightStart, block.rightCount);
                    }
                    markLines(self->m_old, oldRanges);
                    markLines(self->m_current, currentRanges);
                }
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
    QString error;
    if (!ChangeRecorder::restoreFile(m_design, version, file, &error)) {
        dialogs().message(tr("“%1” could not be restored: %2").arg(QFile::decodeName(file), error));
        return;
    }
    Q_EMIT restored(m_design);
    reload();
}

void HistoryWindow::restoreDesign()
{
    const QByteArray version = selectedVersion();
    if (version.isEmpty())
        return;
    QString error;
    QStringList added;
    if (!ChangeRecorder::restoreDesign(m_design, version, &added, &error)) {
        dialogs().message(tr("“%1” could not be restored: %2").arg(QFileInfo(m_design).fileName(), error));
        return;
    }
    // Files added since that version go to the trash, not away for good.
    const QString design = m_design;
    auto left = std::make_shared<int>(int(added.size()));
    for (const QString &path : std::as_const(added)) {
        FinderScripts::startTrash(path, this, [this, path, left, design](const ScriptResult &result) {
            if (!result.ok)
                dialogs().message(tr("“%1” could not be moved to the trash: %2")
                                      .arg(QDir::toNativeSeparators(path), result.error));
            if (--*left == 0) {
                ChangeRecorder::afterChange(design, tr("Restore"));
                reload();
            }
        });
    }
    Q_EMIT restored(m_design);
    if (added.isEmpty())
        reload();
}
