#include "MainWindowFixture.h"

#include "ScriptedDialogs.h"
#include "designs/FileLister.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "textview/TextView.h"

#include <QTest>

bool MainWindowFixture::open(ScriptedDialogs &dialogs)
{
    setDialogs(&dialogs);
    m_app = std::make_unique<App>();
    m_app->Event_Open();
    m_window = m_app->mainWindow();
    if (!m_window)
        return false;
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window))
        return false;
    dialogs.forgetShown();
    return true;
}

void MainWindowFixture::close()
{
    m_app.reset();
    setDialogs(nullptr);
}

int MainWindowFixture::rowOf(const FileLister *list, const QString &relative)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 1).endsWith("/" + relative))
            return row;
    }
    return -1;
}

bool MainWindowFixture::select(FileLister *list, const QString &relative)
{
    list->setFocus();
    const QStringList parts = relative.split('/');
    for (int depth = 1; depth < parts.size(); ++depth) {
        const QString folder = "/" + parts.mid(0, depth).join('/');
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->cellText(row, 1).endsWith(folder) && !list->isExpanded(row))
                list->setExpanded(row, true);
        }
    }
    const int row = rowOf(list, relative);
    if (row < 0)
        return false;
    list->setSelectedRow(row);
    return true;
}

void MainWindowFixture::type(const QString &text)
{
    m_window->EditField1->setFocus();
    m_window->EditField1->moveCursor(QTextCursor::Start);
    QTest::keyClicks(m_window->EditField1, text);
}

QString MainWindowFixture::userFile(const QString &name)
{
    return Paths::userDesignsFolder() + "/Mine.svxDesign/" + name;
}
