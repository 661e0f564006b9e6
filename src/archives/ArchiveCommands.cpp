#include "archives/ArchiveCommands.h"

#include "archives/ArchiveExport.h"
#include "archives/ArchiveInstall.h"
#include "operations/rules/PartialCopies.h"
#include "operations/rules/TreeCopy.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/rules/ItemNames.h"
#include "platform/rules/Sentence.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The user designs folder, made when missing; empty (and said) when it cannot be.
QString designsFolder()
{
    const QString folder = Paths::userDesignsFolder();
    if (!QDir().mkpath(folder)) {
        dialogs().message(
            ArchiveCommands::tr("The folder for your designs, “%1”, could not be made.").arg(shown(folder)));
        return {};
    }
    return folder;
}

} // namespace

ArchiveCommands::ArchiveCommands(Host host)
    : m_host(std::move(host))
{ }

ArchiveCommands::~ArchiveCommands() = default;

QString ArchiveCommands::designOf(const Selection &selection)
{
    if (!selection.hasRow() || !selection.problem.isEmpty() || !QDir::isAbsolutePath(selection.path))
        return {};
    const QString design = ItemNames::designHolding(selection.path);
    return QFileInfo(design).isDir() ? design : QString();
}

bool ArchiveCommands::canInstall(const Selection &selection)
{
    return selection.role == DesignList::Uninstalled && !designOf(selection).isEmpty();
}

QStringList ArchiveCommands::installable(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo item(url.toLocalFile());
        if ((item.isFile() && ArchiveInstall::isArchiveName(item.fileName()))
            || (item.isDir() && ItemNames::isDesignName(item.fileName())))
            paths << item.absoluteFilePath();
    }
    return paths;
}

void ArchiveCommands::chooseAndInstall()
{
    ChooseFileRequest request;
    request.title = tr("Install Design");
    request.nameFilters = { tr("Design archives (*.zip *.tar *.tar.gz *.tgz *.tar.bz2 *.tar.xz)") };
    const QString archive = dialogs().chooseFile(request);
    if (!archive.isEmpty())
        installArchive(archive);
}

void ArchiveCommands::finished(const QString &installed)
{
    --m_busy;
    if (!installed.isEmpty() && m_host.showInstalled)
        m_host.showInstalled(installed);
}

void ArchiveCommands::installArchive(const QString &archive)
{
    const QString folder = designsFolder();
    if (folder.isEmpty())
        return;
    ProgressRequest request;
    request.title = tr("Install Design");
    request.label = tr("Installing “%1”…").arg(QFileInfo(archive).fileName());
    // Written on the work's thread, read here once it has ended.
    auto result = std::make_shared<ArchiveInstall::Result>();
    ++m_busy;
    dialogs().startWithProgress(
        request,
        [result, archive, folder](const ProgressReport &report) {
            *result = ArchiveInstall::install(
                archive, folder, [&](qint64 read, qint64 total) { return report(0, 0, read, total); });
        },
        m_work.get(),
        [this, result, archive] {
            if (!result->ok && !result->cancelled)
                dialogs().message(tr("“%1” was not installed: %2 Nothing was installed.")
                                      .arg(QFileInfo(archive).fileName(), asSentence(result->error)));
            finished(result->installed.isEmpty() ? QString() : result->installed.constFirst());
        });
}

void ArchiveCommands::installDesignFolder(const QString &design)
{
    const QString folder = designsFolder();
    if (folder.isEmpty())
        return;
    const QFileInfo item(design);
    const QString source = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
    const QString name = item.fileName();
    const QStringList taken = ItemNames::entryNames(folder);
    const QString finalName
        = taken.contains(name, Qt::CaseInsensitive) ? ItemNames::freeCopyName(name, taken) : name;
    const QString destination = QDir(folder).filePath(finalName);
    ProgressRequest request;
    request.title = tr("Install Design");
    request.label = tr("Installing “%1”…").arg(name);
    auto result = std::make_shared<TreeCopy::Result>();
    ++m_busy;
    dialogs().startWithProgress(
        request,
        [result, source, destination](const ProgressReport &report) {
            *result = TreeCopy::copyItem(source, destination, [&](const TreeCopy::Progress &progress) {
                return report(
                    progress.done.files, progress.total.files, progress.done.bytes, progress.total.bytes);
            });
        },
        m_work.get(),
        [this, result, name, destination] {
            if (!result->ok && !result->cancelled)
                dialogs().message(tr("“%1” was not installed: %2 Nothing was installed.")
                                      .arg(name, asSentence(result->error)));
            finished(result->ok ? destination : QString());
        });
}

void ArchiveCommands::installDropped(const QList<QUrl> &urls)
{
    for (const QString &path : installable(urls)) {
        if (QFileInfo(path).isDir())
            installDesignFolder(path);
        else
            installArchive(path);
    }
}

void ArchiveCommands::exportDesign(const Selection &selection)
{
    const QString design = designOf(selection);
    if (design.isEmpty()) {
        dialogs().message(tr("Select a design, or an item inside one, to export it."));
        return;
    }
    SaveFileRequest request;
    request.title = tr("Export Design");
    request.prompt = tr("Export");
    request.suggestedName = ItemNames::designBaseName(QFileInfo(design).fileName()) + QStringLiteral(".zip");
    QString target = dialogs().saveFile(request);
    if (target.isEmpty())
        return;
    if (!target.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        target += QStringLiteral(".zip");
    if (m_host.settleEditsFor && !m_host.settleEditsFor(design))
        return;
    // Should the program be killed while it writes, the next start removes
    // the hidden file it leaves.
    PartialCopies::recordFolder(Paths::copyRecordFile(), QFileInfo(target).absolutePath());
    const QFileInfo item(design);
    const QString source = item.isSymLink() ? item.canonicalFilePath() : item.absoluteFilePath();
    ProgressRequest progress;
    progress.title = tr("Export Design");
    progress.label = tr("Exporting “%1”…").arg(item.fileName());
    auto result = std::make_shared<ArchiveExport::Result>();
    ++m_busy;
    dialogs().startWithProgress(
        progress,
        [result, source, target](const ProgressReport &report) {
            *result = ArchiveExport::exportDesign(
                source, target, [&](qint64 done, qint64 total) { return report(0, 0, done, total); });
        },
        m_work.get(),
        [this, result, item] {
            --m_busy;
            if (!result->ok && !result->cancelled)
                dialogs().message(tr("“%1” was not exported: %2 Nothing was written.")
                                      .arg(item.fileName(), asSentence(result->error)));
        });
}
