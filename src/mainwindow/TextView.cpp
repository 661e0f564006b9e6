#include "mainwindow/TextView.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

const QString tabSpaces = QStringLiteral("      ");

} // namespace

TextView::TextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true);
    m_notice->setMargin(4);
    m_notice->setAutoFillBackground(true);
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::Window, QColor(255, 244, 204));
    palette.setColor(QPalette::WindowText, QColor(0x4c, 0x4c, 0x4c));
    m_notice->setPalette(palette);
    m_notice->hide();
}

void TextView::setNotice(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->setAccessibleName(notice);
    m_notice->setVisible(!notice.isEmpty());
    placeNotice();
}

QString TextView::notice() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void TextView::placeNotice()
{
    if (m_notice->isHidden()) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    const QRect area = contentsRect();
    const int height = m_notice->heightForWidth(area.width());
    m_notice->setGeometry(area.left(), area.top(), area.width(), height);
    setViewportMargins(0, height, 0, 0);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeNotice();
}

bool TextView::EditField1_KeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        // Tab never moves the focus and never types a tab character.
        if (!isReadOnly() && !textCursor().hasSelection())
            insertPlainText(tabSpaces);
        return true;
    }
    if (event->key() == Qt::Key_G && (event->modifiers() & Qt::ControlModifier))
        Q_EMIT findNextRequested();
    return false;
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (!EditField1_KeyDown(event))
        QPlainTextEdit::keyPressEvent(event);
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT LostFocus();
}
