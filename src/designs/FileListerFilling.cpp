// How a design list's rows are filled in: a small folder's at once, a big
// one's read on a worker and added a batch per turn of the event loop; and how
// a great many rows that go are deleted a batch per turn too.
#include "designs/FileLister.h"

#include "designs/FileIcons.h"
#include "designs/FileListerListing.h"
#include "designs/rules/FolderListing.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// The worker reads a big folder in steps of this many entries, looking
// between steps whether the listing is still wanted.
constexpr std::size_t readStep = 4096;
// Rows taken out of the tree are deleted this many times as many per turn
// as rows are added: deleting a row costs a fraction of making one.
constexpr int deletedPerAdded = 10;

} // namespace

void FileLister::ListingDeleter::operator()(Listing *listing) const
{
    delete listing;
}

QTreeWidgetItem *FileLister::Listing::makeRow(const FolderListing::Item &listed) const
{
    auto *item = new QTreeWidgetItem(QStringList(listed.name));
    item->setData(0, pathRole, prefix + listed.name);
    item->setData(0, linkRole, listed.isLink);
    item->setIcon(0, FileIcons::instance().rowIcon(listed.name, listed.isFolder, listed.isLink));
    if (listed.nameUnreachable) {
        const QString problem
            = FileLister::tr("The name of “%1” is not valid text in the file system's encoding, "
                             "so Kestrelbox can't open it. Rename it in a file manager to use it here.")
                  .arg(listed.name);
        item->setData(0, problemRole, problem);
        item->setToolTip(0, problem);
        item->setForeground(0, QColor(150, 40, 30));
    }
    // A folder's contents are read when its row is opened, not before.
    if (listed.isFolder)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void FileLister::Listing::addRows(std::size_t end)
{
    while (next < end) {
        // A run of rows with places one after another goes in at once.
        const std::size_t first = next;
        QList<QTreeWidgetItem *> newRows;
        do {
            newRows.append(makeRow(items[next]));
            ++next;
        } while (next < end && (places.empty() || places[next] == places[next - 1] + 1));
        // Rows taken out by someone else meanwhile put a place past the end.
        const int at
            = places.empty() ? parent->childCount() : std::min(int(places[first]), parent->childCount());
        parent->insertChildren(at, newRows);
    }
}

void FileLister::listfiles(const QString &folder, int row)
{
    QTreeWidgetItem *parent = row == -1 ? invisibleRootItem() : itemAtRow(row);
    if (!parent || folder.isEmpty())
        return;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return;
    ListingPointer listing(new Listing);
    listing->parent = parent;
    listing->prefix = QDir::cleanPath(folderInfo.absoluteFilePath());
    if (!listing->prefix.endsWith(QLatin1Char('/')))
        listing->prefix += QLatin1Char('/');

    if (row == -1) {
        m_sourceFolder = QDir::cleanPath(folderInfo.absoluteFilePath());
        Q_EMIT shownFoldersChanged();
    }
    // A listing still to come into the same rows would add to these.
    dropListings([parent](const Listing &other) { return other.parent == parent; });
    auto reading = std::make_shared<FolderListing::Reading>(listing->prefix);
    if (reading->readMore(std::size_t(m_readAtOnce))) {
        listing->items = reading->takeSorted();
        listing->addRows(listing->items.size());
        return;
    }

    // A big folder: the rest is read and sorted on the worker, and the rows
    // are added here once it is done, a batch per turn of the event loop.
    listing->id = ++m_lastListing;
    const quint64 id = listing->id;
    const std::shared_ptr<std::atomic<bool>> cancelled = listing->cancelled;
    m_listings.push_back(std::move(listing));
    listingsChanged();
    // The list waits for the worker before it goes, so the worker may post
    // to it; a result that arrives for a dropped listing is thrown away.
    reader().start([this, id, cancelled, reading] {
        while (!cancelled->load() && !reading->readMore(readStep)) { }
        if (cancelled->load())
            return;
        auto items = std::make_shared<std::vector<FolderListing::Item>>(reading->takeSorted());
        QMetaObject::invokeMethod(
            this,
            [this, id, items] {
                if (Listing *read = findListing(id)) {
                    read->items = std::move(*items);
                    read->read = true;
                    if (read->refresh)
                        applyRefresh(*read, std::move(read->items));
                    everyTurn(m_batches, &FileLister::addBatch)->start();
                }
            },
            Qt::QueuedConnection);
    });
}

void FileLister::setListingLimits(int readAtOnce, int rowsPerTurn)
{
    m_readAtOnce = std::max(readAtOnce, 0);
    m_rowsPerTurn = std::max(rowsPerTurn, 1);
}

bool FileLister::isListing() const
{
    return !m_listings.empty();
}

FileLister::Listing *FileLister::findListing(quint64 id) const
{
    for (const ListingPointer &listing : m_listings) {
        if (listing->id == id)
            return listing.get();
    }
    return nullptr;
}

void FileLister::finishListing(int row)
{
    QTreeWidgetItem *parent = row == -1 ? invisibleRootItem() : itemAtRow(row);
    if (!parent)
        return;
    const auto found = std::find_if(m_listings.begin(), m_listings.end(),
        [parent](const ListingPointer &listing) { return listing->parent == parent; });
    if (found == m_listings.end())
        return;
    const ListingPointer listing = std::move(*found);
    m_listings.erase(found);
    // Not read yet: read here rather than wait for the worker, which stops
    // at its next step.
    if (!listing->read) {
        listing->cancelled->store(true);
        listing->items = FolderListing::list(listing->prefix);
        if (listing->refresh)
            applyRefresh(*listing, std::move(listing->items));
    }
    if (listing->refresh)
        keepingTopRow([&listing] { listing->addRows(listing->items.size()); });
    else
        listing->addRows(listing->items.size());
    listingsChanged();
}

void FileLister::addBatch()
{
    const auto found = std::find_if(
        m_listings.begin(), m_listings.end(), [](const ListingPointer &listing) { return listing->read; });
    if (found == m_listings.end()) {
        m_batches->stop();
        return;
    }
    // Taken out while its rows go in, as whatever the insertion sets off
    // might drop listings.
    ListingPointer listing = std::move(*found);
    m_listings.erase(found);
    const std::size_t end = std::min(listing->items.size(), listing->next + std::size_t(m_rowsPerTurn));
    if (listing->refresh)
        keepingTopRow([&listing, end] { listing->addRows(end); });
    else
        listing->addRows(end);
    if (listing->next < listing->items.size())
        m_listings.insert(m_listings.begin(), std::move(listing));
    listingsChanged();
}

void FileLister::dropListings(const std::function<bool(const Listing &)> &drop)
{
    const auto dropped = std::erase_if(m_listings, [&drop](const ListingPointer &listing) {
        if (!drop(*listing))
            return false;
        listing->cancelled->store(true);
        return true;
    });
    if (dropped > 0)
        listingsChanged();
}

void FileLister::dropListingsBelow(const QModelIndex &parent, int start, int end)
{
    if (m_listings.empty())
        return;
    const QTreeWidgetItem *root = invisibleRootItem();
    const QTreeWidgetItem *from = parent.isValid() ? itemFromIndex(parent) : root;
    dropListings([root, from, start, end](const Listing &listing) {
        for (const QTreeWidgetItem *item = listing.parent; item && item != root;) {
            const QTreeWidgetItem *holder = item->parent() ? item->parent() : root;
            if (holder == from) {
                const int index = holder->indexOfChild(const_cast<QTreeWidgetItem *>(item));
                return index >= start && index <= end;
            }
            item = holder;
        }
        return false;
    });
}

void FileLister::listingsChanged()
{
    // The pointer says that rows are still to come.
    if (!m_listings.empty())
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->unsetCursor();
    if (m_batches && std::none_of(m_listings.begin(), m_listings.end(), [](const ListingPointer &listing) {
            return listing->read;
        }))
        m_batches->stop();
}

void FileLister::discardChildren(QTreeWidgetItem *item)
{
    dropListings([item](const Listing &listing) { return listing.parent == item; });
    const QList<QTreeWidgetItem *> taken = item->takeChildren();
    if (taken.size() <= qsizetype(m_rowsPerTurn) * deletedPerAdded) {
        qDeleteAll(taken);
        return;
    }
    // Out of the tree at once; deleted over the next turns.
    m_discarded.insert(m_discarded.end(), taken.begin(), taken.end());
    everyTurn(m_discarding, &FileLister::deleteDiscarded)->start();
}

void FileLister::deleteDiscarded()
{
    const std::size_t count = std::min(m_discarded.size(), std::size_t(m_rowsPerTurn) * deletedPerAdded);
    const auto first = m_discarded.end() - qsizetype(count);
    std::for_each(first, m_discarded.end(), [](QTreeWidgetItem *item) { delete item; });
    m_discarded.erase(first, m_discarded.end());
    if (m_discarded.empty())
        m_discarding->stop();
}

void FileLister::stopFilling()
{
    for (const ListingPointer &listing : m_listings)
        listing->cancelled->store(true);
    if (m_reader) {
        m_reader->clear();
        m_reader->waitForDone();
    }
    m_listings.clear();
    qDeleteAll(m_discarded);
    m_discarded.clear();
}

QThreadPool &FileLister::reader()
{
    if (!m_reader) {
        m_reader = std::make_unique<QThreadPool>();
        m_reader->setMaxThreadCount(1);
    }
    return *m_reader;
}

QTimer *FileLister::everyTurn(QTimer *&timer, void (FileLister::*work)())
{
    if (!timer) {
        timer = new QTimer(this);
        timer->setInterval(0);
        connect(timer, &QTimer::timeout, this, work);
    }
    return timer;
}
