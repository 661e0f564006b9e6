#pragma once

#include "designs/Selection.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// The commands that install designs into the user designs folder (from an
// archive the user chooses or drops, or a design of the uninstalled list)
// and export a design to a .zip. The work runs on a thread of its own with a
// progress window and Cancel; questions and messages go through Dialogs.
class ArchiveCommands
{
    Q_DECLARE_TR_FUNCTIONS(ArchiveCommands)

public:
    struct Host {
        // A design has been installed at path: the lists show it, selected.
        std::function<void(const QString &path)> showInstalled;
        // Edits of the text view to a file at or inside path go to disk
        // first; false when they could not, and the command must not go on.
        std::function<bool(const QString &path)> settleEditsFor;
    };

    explicit ArchiveCommands(Host host);
    // Work under way is cancelled and waited for; nothing is left half made.
    ~ArchiveCommands();

    // File ▸ Install Design…: asks for an archive, then installs it.
    void chooseAndInstall();
    // Installs the designs of an archive.
    void installArchive(const QString &archive);
    // Installs a copy of a design folder (a design of the uninstalled list).
    void installDesignFolder(const QString &design);
    // Items dropped on a list: each archive and each design folder installs.
    void installDropped(const QList<QUrl> &urls);
    // File ▸ Export Design…: asks where, then writes the design as a .zip.
    void exportDesign(const Selection &selection);

    // The design folder the selection is or lies in; empty when none.
    static QString designOf(const Selection &selection);
    // Whether the selection is a design of the uninstalled list.
    static bool canInstall(const Selection &selection);
    // The dropped items that install: archives and design folders.
    static QStringList installable(const QList<QUrl> &urls);

    bool isBusy() const { return m_busy > 0; }

private:
    void finished(const QString &installed);

    Host m_host;
    int m_busy = 0;
    // Owns the work under way; goes first, so its ends find the rest.
    std::unique_ptr<QObject> m_work = std::make_unique<QObject>();
};
