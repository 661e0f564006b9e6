/*
 * Paints the line numbers of whatever lines the callback given at construction reports. Each paint
 * asks for those lines, skips any outside the exposed area, and draws the caret's line bold in its
 * own colour, right-aligned. widthFor() sizes the gutter for a line count through digitsFor().
 */
#include "textview/LineNumberGutter.h"

#include "textview/TokenFormats.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int padding = 6;

} // namespace

LineNumberGutter::LineNumberGutter(LinesShown linesShown, QWidget *parent)
    : QWidget(parent)
    , m_linesShown(std::move(linesShown))
{
    setObjectName(QStringLiteral("lineNumbers"));
    // paintEvent() fills the whole exposed area itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int LineNumberGutter::digitsFor(int lineCount)
{
    int digits = 1;
    // Example: 1234 goes 1234, 123, 12, giving 4 digits. 42 gives 2, which is raised to 3. A count
    // of 0 is taken as 1.
    for (int n = std::max(lineCount, 1); n >= 10; n /= 10)
        ++digits;
    return std::max(digits, 3);
}

int LineNumberGutter::widthFor(int lineCount) const
{
    // Width of that many '9's plus padding on both sides.
    return fontMetrics().horizontalAdvance(QString(digitsFor(lineCount), u'9')) + 2 * padding;
}

void LineNumberGutter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const TextColours &colours = TokenFormats(palette()).colours();
    painter.fillRect(event->rect(), colours.gutter);
    painter.setPen(palette().color(QPalette::Mid));
    // A separator along the right edge.
    painter.drawLine(width() - 1, event->rect().top(), width() - 1, event->rect().bottom());
    const QColor numberColour = colours.lineNumber;
    const QColor currentColour = colours.currentLineNumber;
    for (const Line &line : m_linesShown()) {
        // Lines wholly outside the exposed area are not drawn.
        if (line.top > event->rect().bottom() || line.top + line.height < event->rect().top())
            continue;
        painter.setPen(line.current ? currentColour : numberColour);
        QFont font = painter.font();
        font.setBold(line.current);
        painter.setFont(font);
        // The right edge is inset by the padding.
        painter.drawText(QRect(0, line.top, width() - padding, fontMetrics().height()),
            Qt::AlignRight | Qt::AlignTop, QString::number(line.number));
    }
}
