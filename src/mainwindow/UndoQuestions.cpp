#include "mainwindow/UndoQuestions.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UndoQuestions", text);
}

QString quoted(const QString &name)
{
    return QStringLiteral("“%1”").arg(name);
}

} // namespace

namespace UndoQuestions {

bool askChangedLater(const QString &command, bool redo, const QList<QByteArray> &files)
{
    if (files.isEmpty())
        return false;
    QStringList names;
    for (const QByteArray &file : files)
        names << quoted(QFile::decodeName(file));
    // A long list is cut short: the History window shows them all.
    constexpr int named = 5;
    QString listed = QLocale().createSeparatedList(names.mid(0, named));
    if (names.size() == named + 1)
        listed = tr("%1 and one other file").arg(names.mid(0, named).join(QStringLiteral(", ")));
    else if (names.size() > named + 1)
        listed = tr("%1 and %2 other files")
                     .arg(names.mid(0, named).join(QStringLiteral(", ")))
                     .arg(names.size() - named);
    AlertRequest request;
    request.icon = AlertIcon::Caution;
    request.message = (redo ? tr("%1 changed after Undo %2. Redo %2 anyway?")
                            : tr("%1 changed after %2. Undo %2 anyway?"))
                          .arg(listed, command);
    request.explanation = tr("The later version stays in File ▸ History…");
    request.actionCaption = redo ? tr("Redo Anyway") : tr("Undo Anyway");
    request.showCancel = true;
    return dialogs().alert(request) == AlertButton::Action;
}

bool askFreeName(const QString &command, bool redo, const QString &taken, const QString &free)
{
    if (taken.isEmpty() || free.isEmpty())
        return false;
    AlertRequest request;
    request.icon = AlertIcon::Caution;
    request.message = tr("Another item now stands at %1.").arg(quoted(QFileInfo(taken).fileName()));
    request.explanation = (redo ? tr("Redo %1 can bring the design back as %2 instead. The item there now is "
                                     "left as it is.")
                                : tr("Undo %1 can bring the design back as %2 instead. The item there now is "
                                     "left as it is."))
                              .arg(command, quoted(QFileInfo(free).fileName()));
    request.actionCaption = tr("Bring Back as %1").arg(quoted(QFileInfo(free).fileName()));
    request.showCancel = true;
    return dialogs().alert(request) == AlertButton::Action;
}

} // namespace UndoQuestions
