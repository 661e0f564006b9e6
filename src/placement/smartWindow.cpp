#include "placement/smartWindow.h"

#include "placement/ScreenFit.h"
#include "placement/smartWindowsGlobals.h"

#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>

using smartWindowsGlobals::windowSpecs;

smartWindow::smartWindow(QWidget *parent)
    : QMainWindow(parent)
{ }

void smartWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Showing again after a minimise is not a new opening.
    if (m_isOpen)
        return;
    m_isOpen = true;
    Event_Open();
}

void smartWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // A window never shown, or already closed, has no placement to record.
    if (!m_isOpen)
        return;
    m_isOpen = false;
    Event_Close();
}

void smartWindow::Event_Open()
{
    if (!windowTitle().isEmpty())
        getMySpecs();
    Open();
}

void smartWindow::Event_Close()
{
    if (!windowTitle().isEmpty())
        saveMySpecs();
    Close();
}

qsizetype smartWindow::mySpecsIndex() const
{
    const QString title = windowTitle();
    for (qsizetype index = 0; index < windowSpecs.size(); ++index) {
        if (windowSpecs.at(index).theName.compare(title, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

void smartWindow::getMySpecs()
{
    const qsizetype index = mySpecsIndex();
    if (index >= 0) {
        const windowSpecsClass &record = windowSpecs.at(index);
        setGeometry(record.theLeft, record.theTop, record.theWidth, record.theHeight);
        return;
    }
    // The designed placement may not suit this screen (a small one, say).
    keepOnScreen();
    const QRect placement = geometry();
    windowSpecs.append(
        { windowTitle(), placement.left(), placement.top(), placement.width(), placement.height() });
}

void smartWindow::keepOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // The window system's frame around the window; none until it has told.
    const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(),
        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect fitted = fitOnScreen(frame, minimumSize().grownBy(decoration), screen->availableGeometry());
    if (fitted == frame)
        return;
    resize(fitted.size().shrunkBy(decoration));
    move(fitted.topLeft()); // a window's position is its frame's
}

void smartWindow::saveMySpecs()
{
    const qsizetype index = mySpecsIndex();
    if (index < 0)
        return;
    const QRect placement = geometry();
    windowSpecsClass &record = windowSpecs[index];
    record.theLeft = placement.left();
    record.theTop = placement.top();
    record.theWidth = placement.width();
    record.theHeight = placement.height();
    smartWindowsGlobals::saveWindowSpecs();
}
