#pragma once

#include "designs/rules/FolderListing.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;
class QTimer;
class QTreeWidgetItem;

// The colour of line y of a selected row that is height pixels high: light
// blue-grey at the top, darker at the bottom.
QColor selectionGradientColour(int y, int height);

// A design list: a folder's items as rows, folder rows opening into their own
// contents beneath them, each row holding its item's absolute path. Rows are
// addressed by their index among the rows on show, children counting directly
// beneath their folder's row.
//
// A folder of many items is read on a worker thread and its rows are added in
// batches, one batch per turn of the event loop, so that the window answers
// while they come; a smaller folder's rows are there as soon as it is listed.
class FileLister : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QString base READ base WRITE setBase)
    Q_PROPERTY(int oldlistindex READ oldlistindex WRITE setOldlistindex)

public:
    static constexpr int rowHeight = 20;
    // A folder with more entries than this is listed in the background.
    static constexpr int defaultReadAtOnce = 2000;
    static constexpr int defaultRowsPerTurn = 1000;

    explicit FileLister(QWidget *parent = nullptr);
    ~FileLister() override;

    void setHeading(const QString &text);
    QString heading() const;

    QString base() const { return m_base; }
    void setBase(const QString &base) { m_base = base; }
    int oldlistindex() const { return m_oldlistindex; }
    void setOldlistindex(int index) { m_oldlistindex = index; }

    int rowCount() const;
    // Column 0 is the item's name, column 1 its absolute path.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    bool isFolderRow(int row) const;
    // Why the selected row's item cannot be opened by its path (its name is
    // not valid in the file system's encoding), or empty.
    QString selectedRowProblem() const;
    // -1 when no row is selected; setSelectedRow(-1) clears the selection.
    int selectedRow() const;
    void setSelectedRow(int row);
    using QTreeView::isExpanded;
    using QTreeView::setExpanded;
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void removeRow(int row);
    void removeAllRows();

    QTreeWidgetItem *itemAtRow(int row) const;
    int rowOfItem(const QTreeWidgetItem *item) const;

    // Adds the listable items of folder: as top-level rows when row is -1,
    // otherwise as children of that row.
    void listfiles(const QString &folder, int row);
    // How many entries a folder may have and still be listed at once, and how
    // many rows of a larger one are added per turn of the event loop (ten
    // times as many rows that go are deleted per turn).
    void setListingLimits(int readAtOnce, int rowsPerTurn);
    // Whether rows of some folder are still to come.
    bool isListing() const;
    // Adds now whatever rows of row's folder (the top level for -1) are still
    // to come, waiting for the folder to be read: for a command that selects
    // a row inside the folder right after opening it.
    void finishListing(int row);

    // The folder listed at the top level (empty when none), and every folder
    // whose items are on show: that one and each open folder row's.
    QString sourceFolder() const { return m_sourceFolder; }
    QStringList shownFolders() const;
    // Which of the source folder's items get a row (all when none is set).
    void setTopLevelFilter(std::function<bool(const QString &name)> filter);
    // Brings the rows of a shown folder in line with the folder on disk
    // (FileListerRefresh.cpp): rows of items gone are taken out, rows of new
    // items put in at their place, and every other row stays as it is, open or
    // selected. The top row in view stays there. A folder of many items is read
    // on the worker, and many new rows come a batch per turn. The selected row
    // taken out leaves no selection without a Change: selectedItemGone() says so.
    void refreshFolder(const QString &folder);

    void Event_ExpandRow(int row);
    void Event_CollapseRow(int row);
    void Event_Change();

Q_SIGNALS:
    void Change();
    void GotFocus();
    void DoubleClick();
    // The folders on show may be others now (a row opened or closed, the list
    // filled afresh, rows taken out).
    void shownFoldersChanged();
    // A refresh took out the selected row, whose item is no longer on disk.
    void selectedItemGone(const QString &path);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void drawRow(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    // Column 1 of a row, the item's absolute path, kept as data of the one
    // shown column so that the heading shows a single column.
    static constexpr int pathRole = Qt::UserRole;
    // Why a row's item cannot be opened by its path, when it cannot.
    static constexpr int problemRole = Qt::UserRole + 1;
    // Whether the row's item was a link when it was listed.
    static constexpr int linkRole = Qt::UserRole + 2;

    void forgetRows() { m_rowsKnown = false; }
    const std::vector<QTreeWidgetItem *> &rows() const;
    void itemOpened(QTreeWidgetItem *item);
    void itemClosed(QTreeWidgetItem *item);

    QString m_base;
    int m_oldlistindex = 0;
    // The rows on show in order, rebuilt after any change to the tree.
    mutable std::vector<QTreeWidgetItem *> m_rows;
    mutable bool m_rowsKnown = false;

    // Filling the rows in, at once or a batch per turn (FileListerFilling.cpp).
    struct Listing;
    // Listing is known in FileListerFilling.cpp only.
    struct ListingDeleter {
        void operator()(Listing *listing) const;
    };
    using ListingPointer = std::unique_ptr<Listing, ListingDeleter>;
    Listing *findListing(quint64 id) const;
    void addBatch();
    // Drops the listings for which drop holds: none of their rows come any more.
    void dropListings(const std::function<bool(const Listing &)> &drop);
    // Drops the listings into rows start to end of parent, or beneath them.
    void dropListingsBelow(const QModelIndex &parent, int start, int end);
    // Takes away item's child rows, and any still to come; a great many are
    // deleted a batch per turn.
    void discardChildren(QTreeWidgetItem *item);
    void deleteDiscarded();
    // Stops all filling in, waiting for the worker: the list is going.
    void stopFilling();
    void listingsChanged();
    QThreadPool &reader();
    QTimer *everyTurn(QTimer *&timer, void (FileLister::*work)());
    // Refreshing (FileListerRefresh.cpp).
    QTreeWidgetItem *folderItem(const QString &folder) const;
    void applyRefresh(Listing &listing, std::vector<FolderListing::Item> items);
    void readForRefresh(QTreeWidgetItem *parent, const QString &prefix);
    // Makes the change with the row at the top of the view kept there (the
    // view kept at its top when it was there).
    void keepingTopRow(const std::function<void()> &change);

    int m_readAtOnce = defaultReadAtOnce;
    int m_rowsPerTurn = defaultRowsPerTurn;
    // The folders whose rows are still to come, oldest first.
    std::vector<ListingPointer> m_listings;
    quint64 m_lastListing = 0;
    QTimer *m_batches = nullptr;
    std::unique_ptr<QThreadPool> m_reader;
    // Rows taken out of the tree, still to be deleted.
    std::vector<QTreeWidgetItem *> m_discarded;
    QTimer *m_discarding = nullptr;
    QString m_sourceFolder;
    std::function<bool(const QString &)> m_topLevelFilter;
};
