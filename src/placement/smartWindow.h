#pragma once

#include <QMainWindow>

// A main window that remembers its placement by title for the rest of the run.
// Opening takes the placement recorded for its title, or records the window's
// own, fitted to the screen first; closing records the final placement and
// writes the placement file.
// Subclasses hook in through Open() and Close(), which run in every case.
class smartWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit smartWindow(QWidget *parent = nullptr);

    virtual void Event_Close();
    virtual void Event_Open();
    virtual void getMySpecs();
    virtual void saveMySpecs();

protected:
    // Raised after the placement was taken or recorded.
    virtual void Open() { }
    // Raised after the final placement was recorded.
    virtual void Close() { }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Shrinks and moves the window, as far as its minimum size allows, so that
    // its title bar and menu bar are on its screen.
    void keepOnScreen();
    // Index of the record for this window's title, or -1.
    qsizetype mySpecsIndex() const;

    bool m_isOpen = false;
};
