#include "designs/FileLister.h"

#include "designs/FileIcons.h"
#include "platform/Dialogs.h"
#include "platform/FolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <algorithm>

namespace {

const QColor gradientTop(170, 180, 194);
const QColor gradientBottom(130, 143, 160);
const QColor selectionEdge(153, 163, 176);
const QColor rowColour(214, 221, 229);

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
    // Rows still to come into a list that is emptied never come.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        dropListings([](const Listing &) { return true; });
        m_sourceFolder.clear();
        Q_EMIT shownFoldersChanged();
    });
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
    stopFilling();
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

void FileLister::Event_ExpandRow(int row)
{
    QTreeWidgetItem *item = itemAtRow(row);
    if (!item) {
        dialogs().beep();
        return;
    }
    // Whatever the row held before is replaced by what is on disk now.
    discardChildren(item);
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
    if (QTreeWidgetItem *item = itemAtRow(row))
        discardChildren(item);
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
    Q_EMIT shownFoldersChanged();
}

void FileLister::itemClosed(QTreeWidgetItem *item)
{
    forgetRows();
    const int row = rowOfItem(item);
    if (row >= 0)
        Event_CollapseRow(row);
    else
        discardChildren(item);
    Q_EMIT shownFoldersChanged();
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
    dropListingsBelow(parent, start, end);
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
