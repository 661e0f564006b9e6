#include "designs/FileLister.h"

#include "designs/FileIcons.h"
#include "designs/rules/Classification.h"
#include "designs/rules/NaturalOrder.h"
#include "platform/Dialogs.h"
#include "platform/FolderAccess.h"
#include "platform/rules/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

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

// Where the file system has no invisible flag, desktop file managers hide the
// names listed in a folder's ".hidden" file; so does the list.
const QString hiddenListName = QStringLiteral(".hidden");
constexpr qint64 hiddenListLimit = 1 << 20;

struct ListedItem {
    QString name;
    QString key;
    bool isFolder = false;
    bool isLink = false;
    // The name on disk is not valid in the file system's encoding, so the
    // path made from the name shown does not reach the item.
    bool nameUnreachable = false;
};

QSet<QString> hiddenNames(const QString &listPath)
{
    QSet<QString> names;
    const auto file = RegularFile::open(listPath);
    if (!file)
        return names;
    const QList<QByteArray> lines = file->read(hiddenListLimit).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            names.insert(QFile::decodeName(line));
    }
    return names;
}

// Whether the item at the native path is a folder once links are followed.
bool isFolderAt(const QByteArray &nativePath)
{
    struct stat info {
    };
    return ::stat(nativePath.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The listable items of the folder whose path, ending in "/", is prefix, in
// name order: one pass over the folder, and only the type the directory entry
// already carries, so that no item is opened. Links are taken as themselves,
// except that a link named as a design that leads to a folder is listed as
// the design folder it stands for. The folder is read by its bytes, so a name
// that is not valid in the file system's encoding is listed too (shown with
// replacement characters), where Qt's own listing leaves it out.
std::vector<ListedItem> listableItems(const QString &prefix)
{
    std::vector<ListedItem> items;
    bool hasHiddenList = false;
    const QByteArray nativePrefix = RegularFile::nativePath(prefix);
    DIR *folder = ::opendir(nativePrefix.constData());
    if (!folder)
        return items;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray raw(entry->d_name);
        if (raw.startsWith('.')) {
            hasHiddenList = hasHiddenList
                || (raw == hiddenListName.toLatin1() && RegularFile::isRegular(prefix + hiddenListName));
            continue;
        }
        QString name = QFile::decodeName(raw);
        const bool nameUnreachable = QFile::encodeName(name) != raw;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {
            };
            if (::lstat((nativePrefix + raw).constData(), &info) == 0)
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        const bool isLink = type == DT_LNK;
        bool isFolder = type == DT_DIR;
        if (isLink && Classification::hasDesignName(name))
            isFolder = isFolderAt(nativePrefix + raw);
#ifdef Q_OS_MACOS
        // The file system's invisible flag; elsewhere only the leading dot,
        // left out above, hides an item.
        if (!nameUnreachable && QFileInfo(prefix + name).isHidden())
            continue;
#endif
        QString key = NaturalOrder::sortKey(name);
        items.push_back({ std::move(name), std::move(key), isFolder, isLink, nameUnreachable });
    }
    ::closedir(folder);
    if (hasHiddenList) {
        const QSet<QString> hidden = hiddenNames(prefix + hiddenListName);
        std::erase_if(items, [&hidden](const ListedItem &item) { return hidden.contains(item.name); });
    }
    std::sort(items.begin(), items.end(), [](const ListedItem &a, const ListedItem &b) {
        const int order = NaturalOrder::compareKeys(a.key, b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return items;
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

    const std::vector<ListedItem> items = listableItems(prefix);
    if (items.empty())
        return;
    FileIcons &icons = FileIcons::instance();
    QList<QTreeWidgetItem *> newRows;
    newRows.reserve(qsizetype(items.size()));
    for (const ListedItem &listed : items) {
        auto *item = new QTreeWidgetItem(QStringList(listed.name));
        item->setData(0, pathRole, prefix + listed.name);
        item->setIcon(0, icons.rowIcon(listed.name, listed.isFolder, listed.isLink));
        if (listed.nameUnreachable) {
            const QString problem
                = tr("The name of “%1” is not valid text in the file system's encoding, "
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
    if (QTreeWidgetItem *item = itemAtRow(row))
        qDeleteAll(item->takeChildren());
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
    if (row >= 0)
        Event_CollapseRow(row);
    else
        qDeleteAll(item->takeChildren());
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
