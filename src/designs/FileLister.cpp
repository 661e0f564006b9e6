#include "designs/FileLister.h"

#include "designs/FileIcons.h"
#include "designs/rules/FolderListing.h"
#include "platform/Dialogs.h"
#include "platform/FolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// Column 1 of a row, the item's absolute path, kept as data of the one shown
// column so that the heading shows a single column.
constexpr int pathRole = Qt::UserRole;
// Why a row's item cannot be opened by its path, when it cannot.
constexpr int problemRole = Qt::UserRole + 1;

const QColor gradientTop(170, 180, 194);
const QColor gradientBottom(130, 143, 160);
const QColor selectionEdge(153, 163, 176);
const QColor rowColour(214, 221, 229);

// The worker reads a big folder in steps of this many entries, looking
// between steps whether the listing is still wanted.
constexpr std::size_t readStep = 4096;

QTreeWidgetItem *makeRow(const QString &prefix, const FolderListing::Item &listed, FileIcons &icons)
{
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
    return item;
}

// Adds the rows of items [begin, end) after parent's last child.
void addRows(QTreeWidgetItem *parent, const QString &prefix, const std::vector<FolderListing::Item> &items,
    std::size_t begin, std::size_t end)
{
    FileIcons &icons = FileIcons::instance();
    QList<QTreeWidgetItem *> newRows;
    newRows.reserve(qsizetype(end - begin));
    for (std::size_t i = begin; i < end; ++i)
        newRows.append(makeRow(prefix, items[i], icons));
    parent->insertChildren(parent->childCount(), newRows);
}

void appendShownRows(const QTreeWidgetItem *parent, std::vector<QTreeWidgetItem *> &rows)
{
    for (int i = 0, count = parent->childCount(); i < count; ++i) {
        QTreeWidgetItem *child = parent->child(i);
        rows.push_back(child);
        // Only rows with children are asked: the first isExpanded() of an item
        // searches its siblings, which is slow over a big folder.
        if (child->childCount() > 0 && child->isExpanded())
            appendShownRows(child, rows);
    }
}

bool isBelow(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

// Rows are 20 pixels high and carry no focus or hover marks of their own: the
// list paints every row's background itself.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(FileLister::rowHeight);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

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
};

QColor selectionGradientColour(int y, int height)
{
    if (height <= 0)
        return gradientTop;
    const double down = double(y) / height;
    const double up = double(height - y) / height;
    return QColor(int(down * gradientBottom.red() + up * gradientTop.red()),
        int(down * gradientBottom.green() + up * gradientTop.green()),
        int(down * gradientBottom.blue() + up * gradientTop.blue()));
}

FileLister::FileLister(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(true);
    setIconSize(QSize(FileIcons::pictureSize, FileIcons::rowIconHeight));
    setItemDelegate(new RowDelegate(this));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragEnabled(false);
    setDragDropMode(NoDragDrop);
    setSortingEnabled(false);
    setAnimated(false);
    // A double click is the owner's (reveal, open); it does not also open the row.
    setExpandsOnDoubleClick(false);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);

    // The platform's selection highlight is made invisible; drawRow() paints the
    // list's own, and dark text stays readable on both backgrounds.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, rowColour);
    colours.setColor(QPalette::AlternateBase, rowColour);
    colours.setColor(QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::HighlightedText, Qt::black);
    colours.setColor(QPalette::Active, QPalette::Text, Qt::black);
    colours.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
    setPalette(colours);

    connect(model(), &QAbstractItemModel::rowsInserted, this, &FileLister::forgetRows);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &FileLister::forgetRows);
    connect(model(), &QAbstractItemModel::rowsMoved, this, &FileLister::forgetRows);
    connect(model(), &QAbstractItemModel::modelReset, this, &FileLister::forgetRows);
    connect(model(), &QAbstractItemModel::layoutChanged, this, &FileLister::forgetRows);
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { dropListings([](const Listing &) { return true; }); });
    m_batches = new QTimer(this);
    m_batches->setInterval(0);
    connect(m_batches, &QTimer::timeout, this, &FileLister::addBatch);
    connect(this, &QTreeWidget::itemExpanded, this, &FileLister::itemOpened);
    connect(this, &QTreeWidget::itemCollapsed, this, &FileLister::itemClosed);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &FileLister::Event_Change);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT DoubleClick(); });
}

FileLister::~FileLister()
{
    // The tree widget empties its model after this destructor has run, and
    // the model's signals must not reach a list that is no longer whole.
    model()->disconnect(this);
    disconnect(this, nullptr, this, nullptr);
    for (const std::unique_ptr<Listing> &listing : m_listings)
        listing->cancelled->store(true);
    if (m_reader) {
        m_reader->clear();
        m_reader->waitForDone();
    }
}

void FileLister::setHeading(const QString &text)
{
    setHeaderLabels({ text });
}

QString FileLister::heading() const
{
    return headerItem()->text(0);
}

const std::vector<QTreeWidgetItem *> &FileLister::rows() const
{
    if (!m_rowsKnown) {
        m_rows.clear();
        appendShownRows(invisibleRootItem(), m_rows);
        m_rowsKnown = true;
    }
    return m_rows;
}

int FileLister::rowCount() const
{
    return int(rows().size());
}

QTreeWidgetItem *FileLister::itemAtRow(int row) const
{
    const std::vector<QTreeWidgetItem *> &shown = rows();
    if (row < 0 || row >= int(shown.size()))
        return nullptr;
    return shown[size_t(row)];
}

int FileLister::rowOfItem(const QTreeWidgetItem *item) const
{
    const std::vector<QTreeWidgetItem *> &shown = rows();
    const auto found = std::find(shown.begin(), shown.end(), item);
    return found == shown.end() ? -1 : int(found - shown.begin());
}

QString FileLister::cellText(int row, int column) const
{
    const QTreeWidgetItem *item = itemAtRow(row);
    if (!item)
        return {};
    if (column == 0)
        return item->text(0);
    if (column == 1)
        return item->data(0, pathRole).toString();
    return {};
}

void FileLister::setCellText(int row, int column, const QString &text)
{
    QTreeWidgetItem *item = itemAtRow(row);
    if (!item)
        return;
    if (column == 0)
        item->setText(0, text);
    else if (column == 1)
        item->setData(0, pathRole, text);
}

QString FileLister::selectedRowProblem() const
{
    const QTreeWidgetItem *item = itemAtRow(selectedRow());
    return item ? item->data(0, problemRole).toString() : QString();
}

bool FileLister::isFolderRow(int row) const
{
    const QTreeWidgetItem *item = itemAtRow(row);
    return item && item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

int FileLister::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : rowOfItem(selected.constFirst());
}

void FileLister::setSelectedRow(int row)
{
    QTreeWidgetItem *item = itemAtRow(row);
    if (!item) {
        clearSelection();
        selectionModel()->clearCurrentIndex();
        return;
    }
    setCurrentItem(item);
    scrollToItem(item);
}

bool FileLister::isExpanded(int row) const
{
    const QTreeWidgetItem *item = itemAtRow(row);
    return item && item->isExpanded();
}

void FileLister::setExpanded(int row, bool expanded)
{
    if (QTreeWidgetItem *item = itemAtRow(row))
        item->setExpanded(expanded);
}

void FileLister::removeRow(int row)
{
    QTreeWidgetItem *item = itemAtRow(row);
    if (!item)
        return;
    // The row and the shown rows beneath it go; the rest stay as they are, so
    // a filter removing rows one by one does not rebuild the list of rows each time.
    std::vector<QTreeWidgetItem *> remaining = rows();
    auto end = remaining.begin() + row + 1;
    while (end != remaining.end() && isBelow(*end, item))
        ++end;
    remaining.erase(remaining.begin() + row, end);
    delete item;
    m_rows = std::move(remaining);
    m_rowsKnown = true;
}

void FileLister::removeAllRows()
{
    clear();
}

void FileLister::listfiles(const QString &folder, int row)
{
    QTreeWidgetItem *parent = row == -1 ? invisibleRootItem() : itemAtRow(row);
    if (!parent || folder.isEmpty())
        return;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return;
    QString prefix = QDir::cleanPath(folderInfo.absoluteFilePath());
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');

    // A listing still to come into the same rows would add to these.
    dropListings([parent](const Listing &listing) { return listing.parent == parent; });
    auto reading = std::make_unique<FolderListing::Reading>(prefix);
    if (reading->readMore(std::size_t(m_readAtOnce))) {
        const std::vector<FolderListing::Item> items = reading->takeSorted();
        addRows(parent, prefix, items, 0, items.size());
        return;
    }

    // A big folder: the rest is read and sorted on the worker, and the rows
    // are added here once it is done, a batch per turn of the event loop.
    auto listing = std::make_unique<Listing>();
    listing->id = ++m_lastListing;
    listing->parent = parent;
    listing->prefix = prefix;
    const quint64 id = listing->id;
    std::shared_ptr<std::atomic<bool>> cancelled = listing->cancelled;
    m_listings.push_back(std::move(listing));
    listingsChanged();
    // The list waits for the worker before it goes, so the worker may post
    // to it; a result that arrives for a dropped listing is thrown away.
    const std::shared_ptr<FolderListing::Reading> rest(std::move(reading));
    reader().start([this, id, cancelled, reading = rest] {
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
                    m_batches->start();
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
    for (const std::unique_ptr<Listing> &listing : m_listings) {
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
    for (std::size_t i = 0; i < m_listings.size();) {
        Listing &listing = *m_listings[i];
        if (listing.parent != parent) {
            ++i;
            continue;
        }
        // Not read yet: read here rather than wait for the worker, which
        // stops at its next step.
        if (!listing.read) {
            listing.cancelled->store(true);
            listing.items = FolderListing::list(listing.prefix);
            listing.next = 0;
        }
        const std::unique_ptr<Listing> done = std::move(m_listings[i]);
        m_listings.erase(m_listings.begin() + qsizetype(i));
        addRows(parent, done->prefix, done->items, done->next, done->items.size());
    }
    listingsChanged();
}

void FileLister::addBatch()
{
    const auto found = std::find_if(m_listings.begin(), m_listings.end(),
        [](const std::unique_ptr<Listing> &listing) { return listing->read; });
    if (found == m_listings.end()) {
        m_batches->stop();
        return;
    }
    // Taken out while its rows go in, as whatever the insertion sets off
    // might drop listings.
    std::unique_ptr<Listing> listing = std::move(*found);
    m_listings.erase(found);
    const std::size_t end = std::min(listing->items.size(), listing->next + std::size_t(m_rowsPerTurn));
    addRows(listing->parent, listing->prefix, listing->items, listing->next, end);
    listing->next = end;
    if (end < listing->items.size())
        m_listings.insert(m_listings.begin(), std::move(listing));
    listingsChanged();
}

template<typename Predicate> void FileLister::dropListings(Predicate drop)
{
    const auto dropped = std::erase_if(m_listings, [&drop](const std::unique_ptr<Listing> &listing) {
        if (!drop(*listing))
            return false;
        listing->cancelled->store(true);
        return true;
    });
    if (dropped > 0)
        listingsChanged();
}

void FileLister::listingsChanged()
{
    // The pointer says that rows are still to come.
    if (!m_listings.empty())
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->unsetCursor();
    if (std::none_of(m_listings.begin(), m_listings.end(),
            [](const std::unique_ptr<Listing> &listing) { return listing->read; }))
        m_batches->stop();
}

QThreadPool &FileLister::reader()
{
    if (!m_reader) {
        m_reader = std::make_unique<QThreadPool>();
        m_reader->setMaxThreadCount(1);
    }
    return *m_reader;
}

void FileLister::Event_ExpandRow(int row)
{
    QTreeWidgetItem *item = itemAtRow(row);
    if (!item) {
        dialogs().beep();
        return;
    }
    // Whatever the row held before is replaced by what is on disk now.
    qDeleteAll(item->takeChildren());
    const QString path = item->data(0, pathRole).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir()) {
        dialogs().beep();
        return;
    }
    // A folder that cannot be read opens to nothing; selecting it says why.
    if (!FolderAccess::readProblem(path).isEmpty())
        return;
    listfiles(path, row);
}

void FileLister::Event_CollapseRow(int row)
{
    if (QTreeWidgetItem *item = itemAtRow(row)) {
        dropListings([item](const Listing &listing) { return listing.parent == item; });
        qDeleteAll(item->takeChildren());
    }
}

void FileLister::Event_Change()
{
    m_oldlistindex = selectedRow();
    Q_EMIT Change();
}

void FileLister::itemOpened(QTreeWidgetItem *item)
{
    forgetRows();
    const int row = rowOfItem(item);
    if (row >= 0)
        Event_ExpandRow(row);
}

void FileLister::itemClosed(QTreeWidgetItem *item)
{
    forgetRows();
    const int row = rowOfItem(item);
    if (row >= 0) {
        Event_CollapseRow(row);
    } else {
        dropListings([item](const Listing &listing) { return listing.parent == item; });
        qDeleteAll(item->takeChildren());
    }
}

void FileLister::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    Q_EMIT GotFocus();
}

void FileLister::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // With single selection Qt selects a neighbour of a removed current row;
    // here a removed row takes the selection with it and leaves none.
    for (QModelIndex index = currentIndex(); index.isValid(); index = index.parent()) {
        if (index.parent() == parent && index.row() >= start && index.row() <= end) {
            selectionModel()->clear();
            break;
        }
    }
    // Rows still to come beneath a row that goes never come.
    if (!m_listings.empty()) {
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
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void FileLister::drawRow(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    painter->save();
    if (selectionModel()->isSelected(index)) {
        for (int y = 0; y < row.height(); ++y) {
            painter->setPen(selectionGradientColour(y, row.height()));
            painter->drawLine(row.left(), row.top() + y, row.right(), row.top() + y);
        }
        painter->setPen(selectionEdge);
        painter->drawLine(row.left(), row.top(), row.right(), row.top());
    } else {
        painter->fillRect(row, rowColour);
    }
    painter->restore();
    QTreeWidget::drawRow(painter, option, index);
}
