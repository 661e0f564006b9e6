#include "mainwindow/TextSide.h"

#include "find/TextViewFinder.h"
#include "find/findWindow.h"
#include "mainwindow/AnchoredLayout.h"
#include "platform/Dialogs.h"
#include "textview/SpellChecker.h"
#include "textview/TextSession.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>

#include <cstdio>
#include <utility>

TextSide::TextSide(QWidget *content, AnchoredLayout &layout, DesignHistory &history, QObject *parent)
    : QObject(parent)
{
    m_view = new TextView(content);
    m_view->setObjectName(QStringLiteral("EditField1"));
    m_view->setAccessibleName(tr("Text"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setTabChangesFocus(false);
    // The preview shows first; the text view is shown when a text is.
    m_view->setVisible(false);
    layout.add(m_view, QRect(336, 0, 565, 502), AnchoredLayout::AllEdges);
    m_session = std::make_unique<TextSession>(m_view, &history);
    connect(m_view, &QPlainTextEdit::textChanged, this, [this] { m_session->textChanged(); });
    m_finder = std::make_unique<TextViewFinder>(
        m_view, m_searchState, [this](const SearchOutcome &outcome) { showSearchOutcome(outcome); });
    connect(m_finder.get(), &TextViewFinder::replacingFinished, this, [this] {
        m_session->nameNextWrite(tr("Replace All"));
        if (std::exchange(m_writeWhenReplaced, false) && !m_view->hasFocus())
            m_session->writeBack(false);
        Q_EMIT editStateChanged();
    });
    connect(m_view, &TextView::LostFocus, this, [this] {
        // A text half replaced is never written.
        if (m_finder->isReplacing())
            m_writeWhenReplaced = true;
        else
            m_session->writeBack(false);
    });
    connect(m_view, &TextView::findNextRequested, this, &TextSide::findNext);
    m_spellChecker = systemSpellChecker();
    m_view->setSpellChecker(m_spellChecker.get());
    m_settings = TextViewSettings::load();
    setSettings(m_settings);
    for (auto signal :
        { &QPlainTextEdit::undoAvailable, &QPlainTextEdit::redoAvailable, &QPlainTextEdit::copyAvailable })
        connect(m_view, signal, this, &TextSide::editStateChanged);
}

TextSide::~TextSide()
{
    // Destroying the widgets moves the focus; the session is gone by then.
    disconnect(m_view, nullptr, this, nullptr);
}

void TextSide::load(const QString &path, bool readOnly, bool linkForEdits)
{
    m_finder->finishReplacing();
    m_finder->cancelSearches();
    m_view->setFileName(path);
    m_loaded = { path, readOnly, linkForEdits, FileIdentity::of(path), false };
    m_session->load(path, readOnly, linkForEdits);
}

bool TextSide::writeBack(bool detach)
{
    m_finder->finishReplacing();
    // Dropping the link asks about edits that cannot be written.
    return detach ? m_session->release() : m_session->writeBack(false);
}

bool TextSide::release()
{
    m_finder->finishReplacing();
    return m_session->release();
}

void TextSide::empty()
{
    m_finder->finishReplacing();
    m_finder->cancelSearches();
    if (m_session->release())
        m_view->clear();
}

bool TextSide::isLinked() const
{
    return m_session->isLinked();
}

bool TextSide::hasUnsavedEdits() const
{
    return m_session->hasUnsavedEdits();
}

std::optional<QByteArray> TextSide::shownBytes() const
{
    m_finder->finishReplacing();
    return m_session->shownBytes();
}

QString TextSide::currentTextFile() const
{
    return m_session->currentTextFile();
}

bool TextSide::textEdited() const
{
    return m_session->textEdited();
}

QString TextSide::notSavedReason() const
{
    return m_session->notSavedReason();
}

void TextSide::writeOrRescueForEnding()
{
    m_finder->finishReplacing();
    const QString name = QFileInfo(currentTextFile()).fileName();
    QString error;
    const QString kept = m_session->writeOrRescue(&error);
    if (!kept.isEmpty()) {
        std::fprintf(stderr, "kestrelbox: your unsaved changes to %s were kept in %s\n", qPrintable(name),
            qPrintable(QDir::toNativeSeparators(kept)));
    } else if (m_session->hasUnsavedEdits()) {
        std::fprintf(stderr, "kestrelbox: your unsaved changes to %s could not be kept: %s\n",
            qPrintable(name), qPrintable(error));
    }
}

QString TextSide::rescueUnsavedText()
{
    m_finder->finishReplacing();
    if (!m_session->hasUnsavedEdits())
        return {};
    const QString name = QFileInfo(currentTextFile()).fileName();
    QString error;
    const QString kept = m_session->rescue(&error);
    if (kept.isEmpty())
        return tr("Your unsaved changes to “%1” could not be kept (%2).").arg(name, error);
    return tr("Your unsaved changes to “%1” were kept in “%2”.").arg(name, QDir::toNativeSeparators(kept));
}

TextSide::EditState TextSide::editState() const
{
    EditState state;
    state.shown = m_view->isVisible();
    state.editable = state.shown && !m_view->isReadOnly();
    state.canUndo = state.editable && m_view->document()->isUndoAvailable();
    state.canRedo = state.editable && m_view->document()->isRedoAvailable();
    state.hasSelection = state.editable && m_view->textCursor().hasSelection();
    state.focused = m_view->hasFocus();
    return state;
}

void TextSide::copy()
{
    if (m_view->hasFocus())
        m_view->copy();
}

void TextSide::selectAll()
{
    if (m_view->isVisible())
        m_view->selectAll();
}

void TextSide::undo()
{
    if (editState().editable)
        m_view->undo();
}

void TextSide::redo()
{
    if (editState().editable)
        m_view->redo();
}

void TextSide::cut()
{
    if (editState().editable)
        m_view->cut();
}

void TextSide::goToLine()
{
    if (!m_view->isVisible())
        return;
    NumberRequest request;
    request.title = tr("Go to Line");
    request.prompt = tr("Line number (1 to %1):").arg(m_view->blockCount());
    request.value = m_view->currentLine();
    request.minimum = 1;
    request.maximum = m_view->blockCount();
    if (const std::optional<int> line = dialogs().askNumber(request)) {
        m_view->goToLine(*line);
        m_view->setFocus();
    }
}

void TextSide::openFind(QWidget *parent)
{
    // A closed find window is on its way out; each opening starts afresh.
    if (!m_findWindow || !m_findWindow->isVisible())
        m_findWindow = new findWindow(static_cast<FindTarget &>(*this), parent);
    m_findWindow->show();
    m_findWindow->raise();
    m_findWindow->activateWindow();
}

void TextSide::findNext()
{
    m_finder->findNext();
}

void TextSide::replaceAll(const QString &find, const QString &replacement)
{
    if (viewAcceptsReplacing())
        m_finder->replaceAll(find, replacement);
}

QString TextSide::searchedText() const
{
    return m_view->text();
}

void TextSide::showSearchOutcome(const SearchOutcome &outcome)
{
    if (!outcome.found) {
        dialogs().beep();
        return;
    }
    m_view->setFocus();
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(outcome.selectionStart);
    cursor.setPosition(outcome.selectionStart + outcome.selectionLength, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
    // The line before the match's line becomes the first visible line.
    const QTextBlock block = m_view->document()->findBlockByNumber(std::max(0, outcome.scrollLine));
    m_view->verticalScrollBar()->setValue(block.isValid() ? block.firstLineNumber() : 0);
}

bool TextSide::viewAcceptsReplacing() const
{
    return m_view->isVisible() && !m_view->isReadOnly();
}

bool TextSide::replaceViewText(const QString &text)
{
    if (!viewAcceptsReplacing())
        return false;
    // One step the user can undo, not a new document.
    m_view->replaceText(text);
    return true;
}

void TextSide::setSettings(const TextViewSettings &settings)
{
    const bool changed = !(settings == m_settings);
    m_settings = settings;
    m_view->setSyntaxColouring(settings.syntaxColouring);
    m_view->setLineNumbers(settings.lineNumbers);
    m_view->setSpellChecking(settings.spellChecking);
    // Remembering a toggle is a convenience: a failed write is not worth a message.
    if (changed)
        settings.save();
}

findWindow *TextSide::findDialog() const
{
    return m_findWindow;
}
