#pragma once

#include "find/FindTarget.h"
#include "find/rules/SearchState.h"
#include "textview/FileIdentity.h"
#include "textview/TextViewSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AnchoredLayout;
class DesignHistory;
class SpellChecker;
class TextSession;
class TextView;
class TextViewFinder;
class QWidget;
class findWindow;

// The text view, the file its edits go to, and the find window that searches
// it. The rest of the window asks for what it needs (show this file, write the
// pending edits, the bytes the view would save) and never edits the view's
// text itself.
class TextSide : public QObject, private FindTarget
{
    Q_OBJECT

public:
    TextSide(QWidget *content, AnchoredLayout &layout, DesignHistory &history, QObject *parent = nullptr);
    ~TextSide() override;

    TextView *view() const { return m_view; }

    // Shows the file; linkForEdits lets edits be written back to it.
    void load(const QString &path, bool readOnly, bool linkForEdits);
    // Writes pending edits; detach also drops the link, asking what to do
    // with edits that cannot be written. False when edits are still pending.
    bool writeBack(bool detach);
    // Before the view shows something else: true when nothing is pending
    // any more (written, saved elsewhere or discarded), false on Cancel.
    bool release();
    // Writes pending edits, drops the link and empties the view.
    void empty();
    // The file shown may have been changed by another program
    // (TextSideDisk.cpp): without edits it is shown afresh, on the same line
    // and scrolled as it was; edits pending ask at once whether to replace
    // the other version; a file moved or deleted is said so, its text kept.
    // The program's own writes change nothing.
    void followDisk();
    bool isLinked() const;
    bool hasUnsavedEdits() const;
    std::optional<QByteArray> shownBytes() const;
    QString currentTextFile() const;
    bool textEdited() const;
    QString notSavedReason() const;
    // For an ending asked for by the system: the edits are written, or kept
    // in a rescue file; what happened is said on the terminal.
    void writeOrRescueForEnding();
    // For an unexpected error: keeps unsaved edits in a rescue file; returns
    // a sentence for the user naming it (empty when nothing was unsaved).
    QString rescueUnsavedText();

    // What the Edit menu may do with the view now.
    struct EditState {
        bool shown = false;
        bool editable = false;
        bool canUndo = false;
        bool canRedo = false;
        bool hasSelection = false;
        bool focused = false; // the view has the keyboard focus
    };
    EditState editState() const;

    void copy();
    void selectAll();
    void undo();
    void redo();
    void cut();
    void goToLine();
    // Opens the find window over parent, afresh when it was closed.
    void openFind(QWidget *parent);
    findWindow *findDialog() const;
    SearchState &searchState() { return m_searchState; }

    const TextViewSettings &settings() const { return m_settings; }
    // Applies the View menu's toggles to the view and remembers them.
    void setSettings(const TextViewSettings &settings);

    // What the find window uses of the view.
    QString searchedText() const override;
    SearchState &searchProgress() override { return m_searchState; }
    bool viewAcceptsReplacing() const override;
    bool replaceViewText(const QString &text) override;
    void showSearchOutcome(const SearchOutcome &outcome) override;
    void findNext() override;
    void replaceAll(const QString &find, const QString &replacement) override;

Q_SIGNALS:
    // Undo, redo or the selection may have changed.
    void editStateChanged();

private:
    TextView *m_view = nullptr;
    std::unique_ptr<TextSession> m_session;
    std::unique_ptr<SpellChecker> m_spellChecker;
    TextViewSettings m_settings;
    SearchState m_searchState;
    std::unique_ptr<TextViewFinder> m_finder;
    // The view lost the focus during a Replace All: its edits are written
    // once the last match is replaced.
    bool m_writeWhenReplaced = false;
    QPointer<findWindow> m_findWindow;
    // What the view was last loaded with, to load it again.
    struct Loaded {
        QString path;
        bool readOnly = false;
        bool linkForEdits = false;
        FileIdentity seen;
        bool gone = false;
    };
    Loaded m_loaded;
};
