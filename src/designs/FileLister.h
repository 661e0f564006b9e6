#pragma once

#include <QString>
#include <QTreeWidget>

#include <vector>

class QTreeWidgetItem;

// The colour of line y of a selected row that is height pixels high: light
// blue-grey at the top, darker at the bottom.
QColor selectionGradientColour(int y, int height);

// A design list: a folder's items as rows, folder rows opening into their own
// contents beneath them, each row holding its item's absolute path. Rows are
// addressed by their index among the rows on show, children counting directly
// beneath their folder's row.
class FileLister : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QString base READ base WRITE setBase)
    Q_PROPERTY(int oldlistindex READ oldlistindex WRITE setOldlistindex)

public:
    static constexpr int rowHeight = 20;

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

    void Event_ExpandRow(int row);
    void Event_CollapseRow(int row);
    void Event_Change();

Q_SIGNALS:
    void Change();
    void GotFocus();
    void DoubleClick();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void drawRow(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void forgetRows() { m_rowsKnown = false; }
    const std::vector<QTreeWidgetItem *> &rows() const;
    void itemOpened(QTreeWidgetItem *item);
    void itemClosed(QTreeWidgetItem *item);

    QString m_base;
    int m_oldlistindex = 0;
    // The rows on show in order, rebuilt after any change to the tree.
    mutable std::vector<QTreeWidgetItem *> m_rows;
    mutable bool m_rowsKnown = false;
};
