#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PagePanel;
class QDockWidget;
class QMainWindow;
class QPlainTextEdit;
class QTimer;

// The Page view in the main window: a panel docked beside the window's
// content, fed with the selected item's design, the text view's unsaved
// text and the rule under its caret.
class PageViewHook : public QObject
{
    Q_OBJECT

public:
    struct TextState {
        std::function<QString()> file; // the file the text view's edits go to
        std::function<bool()> edited; // whether the view holds unsaved edits
    };
    PageViewHook(QMainWindow *window, QPlainTextEdit *textView, TextState text);

    // Shows or hides the panel; the engine is loaded the first time it shows.
    void setShown(bool shown);
    bool isShown() const;
    // The selected item changed.
    void showItem(const QString &path);

    PagePanel *panel() const { return m_panel; }
    QDockWidget *dock() const { return m_dock; }

Q_SIGNALS:
    // The user closed the panel by its own button.
    void closedByUser();

private:
    void textChanged();
    void caretMoved();

    QMainWindow *m_window = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    TextState m_text;
    QDockWidget *m_dock = nullptr;
    PagePanel *m_panel = nullptr;
    bool m_settingShown = false;
    bool m_liveSent = false;
    int m_widthWithoutPage = 0;
};
