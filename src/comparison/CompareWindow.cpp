#include "comparison/CompareWindow.h"

#include "comparison/CopyToDesign.h"
#include "comparison/DesignComparer.h"
#include "history/DesignHistory.h"
#include "historyview/Comparison.h"
#include "historyview/SideBySideView.h"
#include "platform/Dialogs.h"
#include "platform/rules/ItemNames.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

using DesignDifferences::Difference;
using DesignDifferences::Kind;

QString rowText(const Difference &difference)
{
    const QString path = QFile::decodeName(difference.path);
    switch (difference.kind) {
    case Kind::Added:
        return CompareWindow::tr("%1 (only in this design)").arg(path);
    case Kind::Removed:
        return CompareWindow::tr("%1 (only in the other design)").arg(path);
    case Kind::Changed:
        break;
    }
    if (difference.expected)
        return CompareWindow::tr("%1 (the design's name, as expected)").arg(path);
    return CompareWindow::tr("%1 (changed)").arg(path);
}

QString designName(const QString &design)
{
    return QFileInfo(design).fileName();
}

} // namespace

CompareWindow *CompareWindow::open(DesignHistory &history, const QString &path, QWidget *parent)
{
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty()) {
        dialogs().message(tr("“%1” is not part of a design, so there is nothing to compare.")
                              .arg(QFileInfo(path).fileName()));
        return nullptr;
    }
    auto *window = new CompareWindow(history, design, QString(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

CompareWindow::CompareWindow(
    DesignHistory &history, const QString &design, const QString &other, QWidget *parent)
    : QDialog(parent)
    , m_history(history)
    , m_design(design)
{
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(tr("Compare “%1”").arg(designName(design)));
    resize(900, 600);

    m_comparer = new DesignComparer(history.recorder(), this);
    connect(m_comparer, &DesignComparer::listed, this,
        [this](const QString &, const QString &found, const QList<Difference> &differences) {
            showDifferences(found, differences);
        });

    m_against = new QLabel;
    m_against->setObjectName(QStringLiteral("CompareAgainst"));
    m_against->setWordWrap(true);
    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("CompareFiles"));
    m_sides = new SideBySideView(QStringLiteral("Compare"));
    m_blockChoice = new QComboBox;
    m_blockChoice->setObjectName(QStringLiteral("CompareBlocks"));

    auto *split = new QSplitter;
    split->addWidget(m_files);
    split->addWidget(m_sides);
    split->setStretchFactor(1, 3);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_choose = buttons->addButton(tr("Choose Other Design…"), QDialogButtonBox::ActionRole);
    m_choose->setObjectName(QStringLiteral("ChooseOtherDesign"));
    m_copyFile = buttons->addButton(tr("Copy to This Design"), QDialogButtonBox::ActionRole);
    m_copyFile->setObjectName(QStringLiteral("CopyFile"));
    m_copyBlock = buttons->addButton(tr("Copy Block to This Design"), QDialogButtonBox::ActionRole);
    m_copyBlock->setObjectName(QStringLiteral("CopyBlock"));
    m_copyFile->setEnabled(false);
    m_copyBlock->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_choose, &QPushButton::clicked, this, &CompareWindow::chooseOther);
    connect(m_copyFile, &QPushButton::clicked, this, &CompareWindow::copyFile);
    connect(m_copyBlock, &QPushButton::clicked, this, &CompareWindow::copyBlock);
    connect(m_files, &QListWidget::currentRowChanged, this, &CompareWindow::fileSelected);
    connect(m_blockChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_blocks.size()) {
            const LineDiff::Block &block = m_blocks[size_t(index)];
            m_sides->pickLines(block.leftStart, block.leftCount, block.rightStart, block.rightCount);
        }
        m_copyBlock->setEnabled(index >= 0 && size_t(index) < m_blocks.size());
    });

    auto *blockRow = new QHBoxLayout;
    blockRow->addWidget(new QLabel(tr("Changed block:")));
    blockRow->addWidget(m_blockChoice, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_against);
    layout->addWidget(split, 1);
    layout->addLayout(blockRow);
    layout->addWidget(buttons);
    relist(other);
}

void CompareWindow::relist(const QString &other)
{
    m_listed = false;
    m_against->setText(tr("Looking for the differences…"));
    m_comparer->start(m_design, other);
}

void CompareWindow::showDifferences(const QString &other, const QList<Difference> &differences)
{
    m_other = other;
    m_differences = differences;
    if (other.isEmpty()) {
        m_against->setText(
            tr("Kestrelbox does not know which design “%1” came from: choose one to compare it "
               "with.")
                .arg(designName(m_design)));
    } else if (differences.isEmpty()) {
        m_against->setText(tr("“%1” has the same files as “%2”.")
                               .arg(designName(m_design), QDir::toNativeSeparators(other)));
    } else {
        m_against->setText(tr("“%1” against “%2”: %n file(s) differ.", nullptr, int(differences.size()))
                               .arg(designName(m_design), QDir::toNativeSeparators(other)));
    }
    {
        const QSignalBlocker quiet(m_files);
        m_files->clear();
        for (const Difference &difference : differences) {
            auto *row = new QListWidgetItem(rowText(difference));
            row->setData(Qt::UserRole, difference.path);
            m_files->addItem(row);
        }
    }
    int row = 0;
    for (int index = 0; index < int(differences.size()); ++index) {
        if (differences[index].path == m_keep)
            row = index;
    }
    m_keep.clear();
    m_listed = true;
    Q_EMIT listed();
    if (m_files->count() > 0)
        m_files->setCurrentRow(row);
    else
        fileSelected();
}

int CompareWindow::selectedIndex() const
{
    const int row = m_files->currentRow();
    return row >= 0 && row < int(m_differences.size()) ? row : -1;
}

void CompareWindow::fileSelected()
{
    m_compared = false;
    m_blocks.clear();
    m_blockChoice->clear();
    m_sides->clear();
    const int index = selectedIndex();
    m_copyFile->setEnabled(index >= 0 && m_differences[index].kind != Kind::Added);
    m_copyBlock->setEnabled(false);
    if (index < 0)
        return;
    const QByteArray file = m_differences[index].path;
    const int asked = ++m_comparison;
    const QPointer<CompareWindow> self(this);
    const QByteArray mine = QFile::encodeName(m_design) + '/' + file;
    const QByteArray theirs = QFile::encodeName(m_other) + '/' + file;
    QThreadPool::globalInstance()->start([self, asked, mine, theirs] {
        const Comparison comparison
            = Comparison::make(Comparison::readCurrent(theirs), Comparison::readCurrent(mine));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, asked, comparison] {
                if (!self || asked != self->m_comparison)
                    return;
                self->m_sides->showComparison(comparison, tr("Other design"), tr("This design"));
                if (!comparison.pictures)
                    self->m_blocks = comparison.blocks;
                for (const LineDiff::Block &block : self->m_blocks) {
                    const int first = block.rightStart + 1;
                    self->m_blockChoice->addItem(block.rightCount == 0
                            ? tr("Lines missing after line %1").arg(block.rightStart)
                            : tr("Lines %1 to %2").arg(first).arg(first + block.rightCount - 1));
                }
                self->m_compared = true;
                Q_EMIT self->compared();
            },
            Qt::QueuedConnection);
    });
}

void CompareWindow::chooseOther()
{
    ChooseFolderRequest request;
    request.title = tr("Compare With");
    request.actionCaption = tr("Compare");
    request.prompt = tr("Choose the design to compare “%1” with.").arg(designName(m_design));
    request.startFolder
        = m_other.isEmpty() ? QFileInfo(m_design).absolutePath() : QFileInfo(m_other).absolutePath();
    const QString chosen = dialogs().chooseFolder(request);
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isDir()
        || QFileInfo(chosen).canonicalFilePath() == QFileInfo(m_design).canonicalFilePath()) {
        dialogs().message(tr("“%1” cannot be compared with “%2”.")
                              .arg(designName(m_design), QDir::toNativeSeparators(chosen)));
        return;
    }
    relist(chosen);
}

void CompareWindow::copyFile()
{
    const int index = selectedIndex();
    if (index < 0 || m_other.isEmpty())
        return;
    const QByteArray file = m_differences[index].path;
    QString error;
    const bool ok = CopyToDesign::copyFile(m_history, m_design, m_other, file, &error);
    afterCopy(file, ok, error);
}

void CompareWindow::copyBlock()
{
    const int index = selectedIndex();
    const int block = m_blockChoice->currentIndex();
    if (index < 0 || m_other.isEmpty() || block < 0 || size_t(block) >= m_blocks.size())
        return;
    const QByteArray file = m_differences[index].path;
    QString error;
    const bool ok
        = CopyToDesign::copyBlock(m_history, m_design, m_other, file, m_blocks[size_t(block)], &error);
    afterCopy(file, ok, error);
}

void CompareWindow::afterCopy(const QByteArray &file, bool ok, const QString &error)
{
    if (!ok) {
        dialogs().message(tr("“%1” could not be copied: %2").arg(QFile::decodeName(file), error));
        return;
    }
    Q_EMIT copied(QFile::decodeName(QFile::encodeName(m_design) + '/' + file));
    m_keep = file;
    relist(m_other);
}
