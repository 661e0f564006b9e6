#pragma once

#include "comparison/rules/DesignDifferences.h"
#include "history/rules/LineDiff.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <vector>

class DesignComparer;
class DesignHistory;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class SideBySideView;

// File ▸ Compare With…: the files a design differs in from another (by
// default the one it came from), each shown side by side with this
// design's, and Copy to This Design for a whole file or one changed block
// of a text. Listing and comparing run away from the window's thread.
class CompareWindow : public QDialog
{
    Q_OBJECT

public:
    // Compares the design holding path (a design folder or an item inside
    // one); its copies are recorded in history. Says so and opens nothing
    // when path is in no design.
    static CompareWindow *open(DesignHistory &history, const QString &path, QWidget *parent);

    // other empty: the design design came from.
    CompareWindow(DesignHistory &history, const QString &design, const QString &other, QWidget *parent);

    QString design() const { return m_design; }
    // The design compared with, once listed; empty when none was found.
    QString other() const { return m_other; }
    bool isListed() const { return m_listed; }
    const QList<DesignDifferences::Difference> &differences() const { return m_differences; }
    // Whether the selected file's comparison is on show.
    bool isCompared() const { return m_compared; }
    // The changed blocks of the text on show, the other design's on the left.
    const std::vector<LineDiff::Block> &blocks() const { return m_blocks; }

Q_SIGNALS:
    void listed();
    void compared();
    // A copy changed a file of the design.
    void copied(const QString &path);

private:
    void relist(const QString &other);
    void showDifferences(const QString &other, const QList<DesignDifferences::Difference> &differences);
    void fileSelected();
    void chooseOther();
    void copyFile();
    void copyBlock();
    void afterCopy(const QByteArray &file, bool ok, const QString &error);
    int selectedIndex() const;

    DesignHistory &m_history;
    QString m_design;
    QString m_other;
    QList<DesignDifferences::Difference> m_differences;
    std::vector<LineDiff::Block> m_blocks;
    QByteArray m_keep; // the file to select again once listed afresh
    bool m_listed = false;
    bool m_compared = false;
    int m_comparison = 0; // the latest comparison asked for

    DesignComparer *m_comparer = nullptr;
    QLabel *m_against = nullptr;
    QListWidget *m_files = nullptr;
    SideBySideView *m_sides = nullptr;
    QComboBox *m_blockChoice = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_copyFile = nullptr;
    QPushButton *m_copyBlock = nullptr;
};
