#include "MainWindowFixture.h"

#include "operations/DesignOperations.h"

#include "app/Globals.h"
#include "designs/FileLister.h"
#include "history/DesignHistory.h"
#include "mainwindow/Toolbar1.h"
#include "placement/smartWindowsGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QToolButton>

namespace {

// Opens every row for which opens(row path) holds, top to bottom, so that a
// folder shown by opening its parent is met too.
template<typename Opens> void openRows(FileLister *list, Opens opens)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (!list->isExpanded(row) && opens(list->cellText(row, 1))) {
            list->setExpanded(row, true);
            list->finishListing(row);
        }
    }
}

// How many questions and messages the test's dialogs have shown.
qsizetype shownCount()
{
    const auto *scripted = dynamic_cast<const ScriptedDialogs *>(&dialogs());
    return scripted ? scripted->shown().size() : 0;
}

// Selects the row rowFor finds. A folder listed afresh meanwhile (the
// watcher's answer to a file just written) may take the selection with it:
// it is given again once the listing is done. A selection the program
// refused after asking (the user kept the edits' row) is not asked again.
template<typename RowFor> bool selectRow(FileLister *list, RowFor rowFor, const QString &wanted)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int row = rowFor();
        if (row < 0) {
            qWarning("no row for %s", qPrintable(wanted));
            return false;
        }
        const qsizetype asked = shownCount();
        list->setSelectedRow(row);
        if (list->selectedRow() == row && rowFor() == row)
            return true;
        if (shownCount() != asked)
            return false;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

bool MainWindowFixture::open(ScriptedDialogs &dialogs, Wait wait, const QList<QByteArray> &startPaths)
{
    m_dialogs = &dialogs;
    setDialogs(&dialogs);
    m_app = std::make_unique<App>();
    m_app->setStartPaths(startPaths);
    m_app->Event_Open();
    m_window = m_app->mainWindow();
    if (!m_window)
        return false;
    if (wait == Wait::Active) {
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window))
            return false;
    } else if (!QTest::qWaitForWindowExposed(m_window)) {
        return false;
    }
    m_shownAtStart = dialogs.shown();
    m_unansweredAtStart = dialogs.unanswered();
    dialogs.forgetShown();
    return true;
}

QStringList MainWindowFixture::questionsAtStart() const
{
    QStringList questions;
    for (const ScriptedDialogs::Shown &shown : m_shownAtStart) {
        if (shown.kind == ScriptedDialogs::Kind::Alert || shown.kind == ScriptedDialogs::Kind::ChooseFile)
            questions << shown.message;
    }
    return questions;
}

bool MainWindowFixture::openAfresh(ScriptedDialogs &dialogs, Wait wait)
{
    dialogs.clear();
    prefsDict() = PrefsDictionary();
    QDir(Paths::preferencesFolder()).removeRecursively();
    // The placements read at the last start, and recorded since, go too.
    smartWindowsGlobals::resetWindowSpecs();
    Globals::theBox = nullptr;
    return open(dialogs, wait);
}

QWidget *MainWindowFixture::content() const
{
    return m_window ? m_window->centralWidget() : nullptr;
}

QWidget *MainWindowFixture::control(const QString &name) const
{
    return m_window ? m_window->findChild<QWidget *>(name) : nullptr;
}

FileLister *MainWindowFixture::list(const QString &name) const
{
    return m_window ? m_window->findChild<FileLister *>(name) : nullptr;
}

DesignHistory &MainWindowFixture::history() const
{
    return m_app->history();
}

ChangeRecorder &MainWindowFixture::recorder() const
{
    return m_app->history().recorder();
}

void MainWindowFixture::close()
{
    m_app.reset();
    setDialogs(nullptr);
    m_dialogs = nullptr;
}

int MainWindowFixture::rowOf(const FileLister *list, const QString &relative)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 1).endsWith("/" + relative))
            return row;
    }
    return -1;
}

int MainWindowFixture::rowOfPath(const FileLister *list, const QString &path)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 1) == path)
            return row;
    }
    return -1;
}

int MainWindowFixture::rowNamed(const FileLister *list, const QString &name)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 0) == name)
            return row;
    }
    return -1;
}

QStringList MainWindowFixture::rowNames(const FileLister *list)
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->cellText(row, 0);
    return names;
}

bool MainWindowFixture::select(FileLister *list, const QString &relative, Focus focus)
{
    if (focus == Focus::Take)
        list->setFocus();
    const QStringList parts = relative.split('/');
    const auto rowFor = [&] {
        for (int depth = 1; depth < parts.size(); ++depth) {
            const QString folder = "/" + parts.mid(0, depth).join('/');
            openRows(list, [&folder](const QString &row) { return row.endsWith(folder); });
        }
        return rowOf(list, relative);
    };
    return selectRow(list, rowFor, relative);
}

bool MainWindowFixture::selectPath(FileLister *list, const QString &path, Focus focus)
{
    if (focus == Focus::Take)
        list->setFocus();
    const auto rowFor = [&] {
        openRows(list, [&path](const QString &row) { return path.startsWith(row + "/"); });
        return rowOfPath(list, path);
    };
    return selectRow(list, rowFor, path);
}

bool MainWindowFixture::focusList(FileLister *list)
{
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window))
        return false;
    list->setFocus(Qt::MouseFocusReason);
    return list->hasFocus() && Globals::theBox == list;
}

bool MainWindowFixture::openUninstalled(const QString &folder)
{
    m_dialogs->answerPath(folder);
    m_window->Toolbar11_Action("Designs");
    return !m_window->uninstalledList->isHidden();
}

void MainWindowFixture::type(const QString &text)
{
    m_window->EditField1->setFocus();
    m_window->EditField1->moveCursor(QTextCursor::Start);
    QTest::keyClicks(m_window->EditField1, text);
}

bool MainWindowFixture::resizeContent(QSize size)
{
    QWidget *content = m_window->centralWidget();
    const QSize chrome = m_window->size() - content->size();
    m_window->resize(size + chrome);
    return QTest::qWaitFor([&] { return content->size() == size; });
}

QStringList MainWindowFixture::enabledToolbarButtons() const
{
    QStringList names;
    for (QAction *action : m_window->Toolbar11->actions()) {
        auto *button = qobject_cast<QToolButton *>(m_window->Toolbar11->widgetForAction(action));
        if (button && button->isEnabled())
            names << action->objectName();
    }
    return names;
}

QString MainWindowFixture::installedDesigns()
{
    return Paths::applicationsFolder() + "/Sandvox.app/Contents/Designs";
}

QString MainWindowFixture::userFile(const QString &name)
{
    return Paths::userDesignsFolder() + "/Mine.svxDesign/" + name;
}

bool MainWindowFixture::waitForCopies()
{
    return QTest::qWaitFor([this] { return !m_window->operations()->isCopying(); }, 60000);
}
