#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PagePanel;
class PreviewServer;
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
    // It is docked beside the content where the screen has room for both,
    // and floats inside the screen where it has not.
    void setShown(bool shown);
    bool isShown() const;
    // The selected item changed.
    void showItem(const QString &path);

    // The panel and its dock are made when first asked for (or shown), not
    // with the window: a window that never shows the page never lays them out.
    PagePanel *panel();
    // Serves the shown design's page to the user's browser and opens it there.
    void openInBrowser();
    // The server behind Open in Browser; nullptr until it is first used.
    PreviewServer *previewServer() const { return m_server; }
    QDockWidget *dock();

Q_SIGNALS:
    // The user closed the panel by its own button.
    void closedByUser();

private:
    void makePanel();
    void textChanged();
    void caretMoved();

    QMainWindow *m_window = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    TextState m_text;
    QDockWidget *m_dock = nullptr;
    PagePanel *m_panel = nullptr;
    QString m_item; // the selected item, for a panel made later
    PreviewServer *m_server = nullptr;
    bool m_settingShown = false;
    bool m_liveSent = false;
    bool m_besideContent = true; // shown docked beside the content, not floating
    int m_widthWithoutPage = 0;
};
