// How a design list follows changes on disk: the rows of a shown folder are
// brought in line with the folder as it is now, touching only the rows that
// differ, so that open folders, the selection and the view stay as they are.
#include "designs/FileLister.h"
#include "designs/FileListerListing.h"

#include "designs/rules/FolderChanges.h"

#include <QDir>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

bool isOrIsBelow(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    for (; item; item = item->parent()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// The open folder rows beneath parent, in order, found by model index: asking
// an item whether it is open first searches its siblings for it, which over
// a folder of many rows takes long.
void appendOpenFolders(const QTreeView &view, const QModelIndex &parent, QList<QModelIndex> &open)
{
    const QAbstractItemModel *model = view.model();
    for (int i = 0, count = model->rowCount(parent); i < count; ++i) {
        const QModelIndex index = model->index(i, 0, parent);
        if (!view.isExpanded(index))
            continue;
        open.append(index);
        appendOpenFolders(view, index, open);
    }
}

QString folderPrefix(const QString &folder)
{
    QString prefix = QDir::cleanPath(folder);
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix;
}

} // namespace

QStringList FileLister::shownFolders() const
{
    QStringList folders;
    if (!m_sourceFolder.isEmpty())
        folders.append(m_sourceFolder);
    QList<QModelIndex> open;
    appendOpenFolders(*this, QModelIndex(), open);
    for (const QModelIndex &index : std::as_const(open))
        folders.append(index.data(pathRole).toString());
    return folders;
}

void FileLister::setTopLevelFilter(std::function<bool(const QString &name)> filter)
{
    m_topLevelFilter = std::move(filter);
}

QTreeWidgetItem *FileLister::folderItem(const QString &folder) const
{
    const QString cleaned = QDir::cleanPath(folder);
    if (!m_sourceFolder.isEmpty() && cleaned == m_sourceFolder)
        return invisibleRootItem();
    // Only an open folder row's rows are on show.
    QList<QModelIndex> open;
    appendOpenFolders(*this, QModelIndex(), open);
    for (const QModelIndex &index : std::as_const(open)) {
        if (index.data(pathRole).toString() == cleaned)
            return itemFromIndex(index);
    }
    return nullptr;
}

void FileLister::refreshFolder(const QString &folder)
{
    QTreeWidgetItem *parent = folderItem(folder);
    if (!parent)
        return;
    const QString prefix = folderPrefix(folder);
    const bool stillComing = std::any_of(m_listings.begin(), m_listings.end(),
        [parent](const ListingPointer &listing) { return listing->parent == parent && !listing->refresh; });
    if (stillComing) {
        // Rows still to come may have been read before the change: the
        // folder is listed again from the start.
        const QString path = parent == invisibleRootItem() ? QString() : parent->data(0, pathRole).toString();
        discardChildren(parent);
        listfiles(parent == invisibleRootItem() ? m_sourceFolder : path, rowOfItem(parent));
        return;
    }
    // A refresh of these rows still under way gives way to this one, which
    // starts from the rows as they are.
    dropListings([parent](const Listing &other) { return other.parent == parent; });

    ListingPointer listing(new Listing);
    listing->parent = parent;
    listing->prefix = prefix;
    listing->refresh = true;
    FolderListing::Reading reading(prefix);
    if (reading.readMore(std::size_t(m_readAtOnce))) {
        listing->read = true;
        applyRefresh(*listing, reading.takeSorted());
        keepingTopRow([&listing] { listing->addRows(listing->items.size()); });
        return;
    }
    // A big folder is read on the worker, from the start.
    readForRefresh(parent, prefix);
}

void FileLister::readForRefresh(QTreeWidgetItem *parent, const QString &prefix)
{
    ListingPointer listing(new Listing);
    listing->parent = parent;
    listing->prefix = prefix;
    listing->refresh = true;
    listing->id = ++m_lastListing;
    const quint64 id = listing->id;
    const std::shared_ptr<std::atomic<bool>> cancelled = listing->cancelled;
    m_listings.push_back(std::move(listing));
    listingsChanged();
    reader().start([this, id, cancelled, prefix] {
        FolderListing::Reading reading(prefix);
        while (!cancelled->load() && !reading.readMore(4096)) { }
        if (cancelled->load())
            return;
        auto items = std::make_shared<std::vector<FolderListing::Item>>(reading.takeSorted());
        QMetaObject::invokeMethod(
            this,
            [this, id, items] {
                if (Listing *read = findListing(id)) {
                    read->read = true;
                    applyRefresh(*read, std::move(*items));
                    everyTurn(m_batches, &FileLister::addBatch)->start();
                }
            },
            Qt::QueuedConnection);
    });
}

void FileLister::applyRefresh(Listing &listing, std::vector<FolderListing::Item> items)
{
    QTreeWidgetItem *parent = listing.parent;
    if (parent == invisibleRootItem() && m_topLevelFilter) {
        std::erase_if(
            items, [this](const FolderListing::Item &item) { return !m_topLevelFilter(item.name); });
    }
    std::vector<FolderChanges::ShownRow> shown;
    shown.reserve(std::size_t(parent->childCount()));
    for (int i = 0, count = parent->childCount(); i < count; ++i) {
        const QTreeWidgetItem *child = parent->child(i);
        shown.push_back({ child->text(0), child->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator,
            child->data(0, linkRole).toBool() });
    }
    const FolderChanges::Difference difference = FolderChanges::compare(shown, items);

    // The new rows wait in the listing, each with its place.
    listing.items.clear();
    listing.places.clear();
    listing.next = 0;
    listing.items.reserve(difference.addedCount());
    listing.places.reserve(difference.addedCount());
    for (const auto &[first, end] : difference.added) {
        for (std::size_t i = first; i < end; ++i) {
            listing.items.push_back(std::move(items[i]));
            listing.places.push_back(i);
        }
    }
    if (difference.removed.empty())
        return;

    QTreeWidgetItem *selected = selectedItems().isEmpty() ? nullptr : selectedItems().constFirst();
    bool selectedGone = false;
    QString selectedPath;
    if (selected)
        selectedPath = selected->data(0, pathRole).toString();
    bool folderGone = false;
    const QModelIndex parentIndex = parent == invisibleRootItem() ? QModelIndex() : indexFromItem(parent);
    keepingTopRow([&] {
        // Taking the selected row out leaves no selection, quietly: the item
        // shown stays on show, saying it is gone.
        for (auto row = difference.removed.rbegin(); row != difference.removed.rend(); ++row) {
            QTreeWidgetItem *gone = parent->child(int(*row));
            if (selected && isOrIsBelow(selected, gone))
                selectedGone = true;
            folderGone = folderGone || QTreeView::isExpanded(model()->index(int(*row), 0, parentIndex));
            discardChildren(gone);
            delete parent->takeChild(int(*row));
        }
    });
    if (selectedGone) {
        setOldlistindex(-1);
        Q_EMIT selectedItemGone(selectedPath);
    }
    if (folderGone)
        Q_EMIT shownFoldersChanged();
}

void FileLister::keepingTopRow(const std::function<void()> &change)
{
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    QTreeWidgetItem *top = before > 0 ? itemAt(QPoint(1, 1)) : nullptr;
    // The row's place is known by its item, which a change may delete: only
    // an item still in the tree afterwards is looked for.
    QModelIndex topIndex = top ? indexFromItem(top) : QModelIndex();
    const QPersistentModelIndex kept(topIndex);
    {
        // Rows coming or going before the selected row move its selection
        // along, which the selection model reports as a change: the same row
        // stays selected, so no Change is given.
        const QSignalBlocker quiet(this);
        change();
    }
    if (kept.isValid())
        scrollTo(kept, PositionAtTop);
    else if (before == 0)
        bar->setValue(0);
}
