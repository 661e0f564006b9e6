#include "historyview/SideBySideView.h"

#include "historyview/Comparison.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Marks the given lines of view, in colour.
void markLines(QPlainTextEdit *view, const std::vector<std::pair<int, int>> &ranges, const QColor &colour)
{
    QList<QTextEdit::ExtraSelection> marks;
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
        return SideBySideView::tr("%1: none").arg(side);
    return SideBySideView::tr("%1: %2 × %3").arg(side).arg(picture.width()).arg(picture.height());
}

QPixmap shown(const QImage &picture)
{
    return QPixmap::fromImage(picture.scaled(360, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

SideBySideView::SideBySideView(const QString &prefix, QWidget *parent)
    : QStackedWidget(parent)
{
    m_old = new QPlainTextEdit;
    m_old->setObjectName(prefix + QStringLiteral("OldText"));
    m_current = new QPlainTextEdit;
    m_current->setObjectName(prefix + QStringLiteral("CurrentText"));
    for (QPlainTextEdit *view : { m_old, m_current }) {
        view->setReadOnly(true);
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    m_oldPicture = new QLabel;
    m_currentPicture = new QLabel;
    m_oldCaption = new QLabel;
    m_oldCaption->setObjectName(prefix + QStringLiteral("OldCaption"));
    m_currentCaption = new QLabel;
    m_currentCaption->setObjectName(prefix + QStringLiteral("CurrentCaption"));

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
    addWidget(texts);
    addWidget(pictures);
}

void SideBySideView::clear()
{
    m_old->clear();
    m_current->clear();
    m_oldPicture->clear();
    m_currentPicture->clear();
    m_oldCaption->clear();
    m_currentCaption->clear();
}

void SideBySideView::showComparison(
    const Comparison &comparison, const QString &oldSide, const QString &currentSide)
{
    if (comparison.pictures) {
        setCurrentIndex(1);
        m_oldPicture->setPixmap(shown(comparison.oldPicture));
        m_currentPicture->setPixmap(shown(comparison.currentPicture));
        m_oldCaption->setText(pictureCaption(oldSide, comparison.oldPicture));
        m_currentCaption->setText(pictureCaption(currentSide, comparison.currentPicture));
        return;
    }
    setCurrentIndex(0);
    m_old->setPlainText(comparison.oldLines.join(QLatin1Char('\n')));
    m_current->setPlainText(comparison.currentLines.join(QLatin1Char('\n')));
    std::vector<std::pair<int, int>> oldRanges;
    std::vector<std::pair<int, int>> currentRanges;
    for (const LineDiff::Block &block : comparison.blocks) {
        oldRanges.emplace_back(block.leftStart, block.leftCount);
        currentRanges.emplace_back(block.rightStart, block.rightCount);
    }
    const QColor colour = palette().color(QPalette::Highlight).lighter(170);
    markLines(m_old, oldRanges, colour);
    markLines(m_current, currentRanges, colour);
}

void SideBySideView::pickLines(int oldStart, int oldCount, int currentStart, int currentCount)
{
    for (const auto &[view, start, count] :
        { std::tuple { m_old, oldStart, oldCount }, std::tuple { m_current, currentStart, currentCount } }) {
        if (count > 0)
            view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(start)));
        view->ensureCursorVisible();
    }
}
