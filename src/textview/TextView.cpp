#include "textview/TextView.h"

#include <algorithm>

#include "textview/LazyHighlighter.h"
#include "textview/LineNumberGutter.h"
#include "textview/SpellChecker.h"
#include "textview/rules/BracketMatch.h"
#include "textview/rules/Languages.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

const QString tabSpaces = QStringLiteral("      ");

// Sends the move and resize events a hidden widget and its children keep for
// their showing, as showing them would.
void sendPendingGeometry(QWidget *widget)
{
    if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
        QMoveEvent move(widget->pos(), widget->pos());
        QCoreApplication::sendEvent(widget, &move);
        widget->setAttribute(Qt::WA_PendingMoveEvent, false);
    }
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resize(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resize);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            sendPendingGeometry(static_cast<QWidget *>(child));
    }
}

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
    m_notice->setFont(QFont());
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::Window, QColor(255, 244, 204));
    palette.setColor(QPalette::WindowText, QColor(0x4c, 0x4c, 0x4c));
    m_notice->setPalette(palette);
    m_notice->hide();

    m_highlighter = std::make_unique<LazyHighlighter>(document());
    m_highlighter->setFormats(TokenFormats(this->palette()));
    connect(m_highlighter.get(), &LazyHighlighter::restyled, viewport(), qOverload<>(&QWidget::update));

    m_gutter = new LineNumberGutter(
        [this] {
            QList<LineNumberGutter::Line> lines;
            const int current = textCursor().blockNumber();
            const int height = viewport()->height();
            const int offset = viewport()->y() - m_gutter->y();
            for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
                const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
                if (box.top() > height)
                    break;
                if (block.isVisible())
                    lines.append({ block.blockNumber() + 1, int(box.top()) + offset, int(box.height()),
                        block.blockNumber() == current });
            }
            return lines;
        },
        this);
    m_gutter->setFont(font());
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TextView::placeMargins);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y() + viewport()->y() - m_gutter->y(), m_gutter->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextView::markCaret);
    connect(document(), &QTextDocument::contentsChange, this, [this] { ++m_revision; });
    measureFont();
    markCaret();
}

TextView::~TextView() = default;

void TextView::setNotice(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->setAccessibleName(notice);
    m_notice->setVisible(!notice.isEmpty());
    placeMargins();
}

QString TextView::notice() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void TextView::measureFont()
{
    if (!isVisible()) {
        m_measuresPending = true;
        return;
    }
    m_highlighter->setSwatchWidth(fontMetrics().height());
    placeMargins();
}

void TextView::placeMargins()
{
    if (!isVisible()) {
        m_measuresPending = true;
        return;
    }
    placeMarginsFor(blockCount());
}

void TextView::placeMarginsFor(int lineCount)
{
    const QRect area = contentsRect();
    const int top = m_notice->isHidden() ? 0 : m_notice->heightForWidth(area.width());
    if (!m_notice->isHidden())
        m_notice->setGeometry(area.left(), area.top(), area.width(), top);
    const int left = m_lineNumbers ? m_gutter->widthFor(lineCount) : 0;
    m_gutter->setVisible(m_lineNumbers);
    if (m_lineNumbers)
        m_gutter->setGeometry(area.left(), area.top() + top, left, area.height() - top);
    setViewportMargins(left, top, 0, 0);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeMargins();
}

void TextView::showEvent(QShowEvent *event)
{
    // Code is read in columns. The fixed font is found when the view is first
    // shown, not when a window that may never show text is built, and only if
    // no other font was chosen meanwhile.
    chooseFont();
    QPlainTextEdit::showEvent(event);
    if (m_measuresPending) {
        m_measuresPending = false;
        measureFont();
    }
}

void TextView::chooseFont()
{
    if (m_fontSettled)
        return;
    m_fontSettled = true;
    if (!m_fontChosen)
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TextView::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    if (busy) {
        m_readOnlyAsked = isReadOnly();
        m_busy = true;
        m_forcingReadOnly = true;
        setReadOnly(true);
        m_forcingReadOnly = false;
    } else {
        m_busy = false;
        setReadOnly(m_readOnlyAsked);
    }
}

void TextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange && m_busy && !m_forcingReadOnly) {
        // Asked for by others while busy: remembered for later, not done now.
        m_readOnlyAsked = isReadOnly();
        if (!isReadOnly()) {
            m_forcingReadOnly = true;
            setReadOnly(true);
            m_forcingReadOnly = false;
        }
    }
    // Called while the constructor sets the font, before the parts exist.
    if (!m_highlighter || !m_gutter)
        return;
    if (event->type() == QEvent::PaletteChange) {
        m_highlighter->setFormats(TokenFormats(palette()));
        markCaret();
    }
    if (event->type() == QEvent::FontChange) {
        m_fontChosen = true;
        m_gutter->setFont(font());
        measureFont();
    }
}

QString TextView::text() const
{
    if (m_textCopyRevision != m_revision) {
        m_textCopy = document()->toRawText();
        m_textCopy.replace(QChar::ParagraphSeparator, u'\n');
        m_textCopyRevision = m_revision;
    }
    return m_textCopy;
}

void TextView::adoptText(const QString &text)
{
    // The document makes a line end of every carriage return, paragraph
    // separator and frame mark: a text holding one reads back otherwise.
    const auto changedOnReadBack = [](QChar c) {
        return c == u'\r' || c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
    };
    if (std::any_of(text.cbegin(), text.cend(), changedOnReadBack))
        return;
    m_textCopy = text;
    m_textCopyRevision = m_revision;
}

void TextView::setText(const QString &text)
{
    m_textCopy.clear();
    m_textCopyRevision = ~quint64(0);
    m_highlighter->replaceWholeText([this, &text] {
        // The old text goes first, so that nothing below lays it out again.
        if (!document()->isEmpty())
            setPlainText(QString());
        // Every change of the view's width lays the whole text out again: the
        // font, the line numbers' width, the first resize of a view never
        // shown and the scroll bar a tall text needs are all settled while
        // the view is empty.
        chooseFont();
        if (m_measuresPending) {
            m_measuresPending = false;
            m_highlighter->setSwatchWidth(fontMetrics().height());
        }
        const int lines = int(text.count(u'\n')) + 1;
        placeMarginsFor(lines);
        const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
        const bool tall = policy == Qt::ScrollBarAsNeeded
            && qint64(lines) * fontMetrics().lineSpacing() > viewport()->height();
        if (tall)
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        sendPendingGeometry(this);
        setPlainText(text);
        if (tall)
            setVerticalScrollBarPolicy(policy);
    });
    adoptText(text);
}

void TextView::replaceText(const QString &text)
{
    const QString old = this->text();
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(old.size(), text.size());
    while (prefix < shorter && old.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    if (prefix == old.size() && prefix == text.size())
        return;
    QTextCursor cursor(document());
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(old.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(prefix, text.size() - suffix - prefix));
    adoptText(text);
}

void TextView::setFileName(const QString &fileName)
{
    m_highlighter->setLanguage(Languages::forFileName(fileName));
}

void TextView::setSyntaxColouring(bool on)
{
    m_highlighter->setColouring(on);
}

void TextView::setLineNumbers(bool on)
{
    m_lineNumbers = on;
    placeMargins();
}

void TextView::setSpellChecker(const SpellChecker *checker)
{
    m_spellChecker = checker;
    m_highlighter->setSpellChecker(checker);
}

void TextView::setSpellChecking(bool on)
{
    m_spellChecking = on;
    m_highlighter->setSpellChecking(on);
}

int TextView::goToLine(int line)
{
    const int target = std::clamp(line, 1, blockCount());
    QTextCursor cursor(document()->findBlockByNumber(target - 1));
    setTextCursor(cursor);
    centerCursor();
    return target;
}

int TextView::currentLine() const
{
    return textCursor().blockNumber() + 1;
}

void TextView::markCaret()
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextEdit::ExtraSelection line;
    line.format.setBackground(TokenFormats(palette()).colours().currentLine);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    marks.append(line);

    m_matchedBracket = -1;
    const QTextDocument *doc = document();
    const auto at = [doc](int pos) {
        return doc->characterAt(pos);
    };
    const int size = doc->characterCount() - 1;
    const int bracket = BracketMatch::bracketAtCaret(at, size, textCursor().position());
    if (bracket >= 0) {
        m_matchedBracket = BracketMatch::matching(at, size, bracket);
        if (m_matchedBracket >= 0) {
            QColor match = palette().color(QPalette::Highlight);
            match.setAlpha(70);
            for (const int pos : { bracket, m_matchedBracket }) {
                QTextEdit::ExtraSelection mark;
                mark.format.setBackground(match);
                mark.cursor = QTextCursor(document());
                mark.cursor.setPosition(pos);
                mark.cursor.setPosition(pos + 1, QTextCursor::KeepAnchor);
                marks.append(mark);
            }
        }
    }
    setExtraSelections(marks);
    m_gutter->update();
}

QTextBlock TextView::lastVisibleBlock() const
{
    // Every block takes at least one line, and a long one a line for every
    // so many characters (counted twice over, to be on the safe side); so
    // this many blocks cover the view. Laying them out to know better would
    // lay them out twice, and colouring lines far below the view could hold
    // the window when lines are long.
    const QFontMetrics metrics = fontMetrics();
    const int columns = 2 * std::max(1, viewport()->width() / std::max(1, metrics.horizontalAdvance(u'M')));
    int lines = viewport()->height() / std::max(1, metrics.lineSpacing()) + 2;
    QTextBlock last = firstVisibleBlock();
    while (lines > 0 && last.next().isValid()) {
        last = last.next();
        lines -= std::max(1, last.length() / columns);
    }
    return last;
}

void TextView::paintEvent(QPaintEvent *event)
{
    m_highlighter->prepare(firstVisibleBlock(), lastVisibleBlock());
    QPlainTextEdit::paintEvent(event);
    paintSwatches();
}

void TextView::paintSwatches()
{
    const int size = m_highlighter->swatchWidth();
    if (size <= 0)
        return;
    QPainter painter(viewport());
    const QPointF offset = contentOffset();
    const int height = viewport()->height();
    const QColor border = palette().color(QPalette::Mid);
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > height)
            break;
        const QTextLayout *layout = block.layout();
        for (const ColourSwatches::Swatch &swatch : m_highlighter->swatches(block)) {
            if (swatch.start == 0)
                continue;
            const QTextLine line = layout->lineForTextPosition(swatch.start);
            if (!line.isValid())
                continue;
            const qreal x = box.left() + line.cursorToX(swatch.start);
            const qreal side = std::min<qreal>(line.height() - 4, size - 4);
            const QRectF square(x - side - 2, box.top() + line.y() + (line.height() - side) / 2, side, side);
            painter.fillRect(square, Qt::white);
            painter.fillRect(square, swatch.colour);
            painter.setPen(border);
            painter.drawRect(square);
        }
    }
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (m_spellChecking && m_spellChecker && m_spellChecker->isReady() && !isReadOnly()) {
        QTextCursor at = cursorForPosition(event->pos());
        const QTextBlock block = at.block();
        const int column = at.positionInBlock();
        const QString text = block.text();
        for (const grammar::Span &span : m_highlighter->spans(block)) {
            if (!isProse(span.kind) || column < span.start || column > span.start + span.length)
                continue;
            const QStringView prose = QStringView(text).sliced(span.start, span.length);
            for (const WordRange &word : wordsToCheck(prose)) {
                const int start = span.start + word.start;
                if (column < start || column > start + word.length)
                    continue;
                const QString misspelled = text.mid(start, word.length);
                if (m_spellChecker->isCorrect(misspelled))
                    break;
                QAction *before = menu->actions().value(0);
                const QStringList suggestions = m_spellChecker->suggestions(misspelled);
                if (suggestions.isEmpty()) {
                    QAction *none = new QAction(tr("No Guesses Found"), menu.get());
                    none->setEnabled(false);
                    menu->insertAction(before, none);
                }
                for (const QString &suggestion : suggestions) {
                    QAction *replace = new QAction(suggestion, menu.get());
                    const int position = block.position() + start;
                    const int length = word.length;
                    connect(replace, &QAction::triggered, this, [this, position, length, suggestion] {
                        QTextCursor cursor(document());
                        cursor.setPosition(position);
                        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
                        cursor.insertText(suggestion);
                    });
                    menu->insertAction(before, replace);
                }
                menu->insertSeparator(before);
                break;
            }
        }
    }
    menu->exec(event->globalPos());
}

bool TextView::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab are the text's own keys: the focus stays here.
    return false;
}

bool TextView::EditField1_KeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))) {
        // Shift+Tab does nothing here, and above all does not leave the view.
        return true;
    }
    if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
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
    else
        event->accept();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT LostFocus();
}
