// How a design list's rows are filled in: a small folder's at once, a big
// one's read on a worker and added a batch per turn of the event loop; and how
// a great many rows that go are deleted a batch per turn too.
#include "designs/FileLister.h"

#include "designs/FileIcons.h"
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

// A folder whose rows are still to come: being read on the worker, then
// added a batch at a time.
struct FileLister::Listing {
    quint64 id = 0;
    QTreeWidgetItem *parent = nullptr;
    QString prefix;
    // Set when the rows are no longer wanted; the worker stops at its next step.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    bool read = false;
    std::vector<FolderListing::Item> items;
    // The first item whose row has not been added yet.
    std::size_t next = 0;

    // Adds the rows of items [next, end) after parent's last child.
    void addRows(std::size_t end);
};

void FileLister::ListingDeleter::operator()(Listing *listing) const
{
    delete listing;
}

void FileLister::Listing::addRows(std::size_t end)
{
    FileIcons &icons = FileIcons::instance();
    QList<QTreeWidgetItem *> newRows;
    newRows.reserve(qsizetype(end - next));
    for (; next < end; ++next) {
        const FolderListing::Item &listed = items[next];
        auto *item = new QTreeWidgetItem(QStringList(listed.name));
        item->setData(0, pathRole, prefix + listed.name);
        item->setIcon(0, icons.rowIcon(listed.name, listed.isFolder, listed.isLink));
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
        newRows.append(item);
    }
    parent->insertChildren(parent->childCount(), newRows);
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
    }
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
    listing->addRows(std::min(listing->items.size(), listing->next + std::size_t(m_rowsPerTurn)));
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
