#pragma once

#include <QStackedWidget>
#include <QString>

class QLabel;
class QPlainTextEdit;
struct Comparison;

// Two versions of a file side by side: texts line by line with the changed
// lines marked on each side, pictures next to each other with their sizes.
// Its parts are named prefix + "OldText", "CurrentText", "OldCaption" and
// "CurrentCaption".
class SideBySideView : public QStackedWidget
{
    Q_OBJECT

public:
    explicit SideBySideView(const QString &prefix, QWidget *parent = nullptr);

    // oldSide and currentSide name the two sides under pictures.
    void showComparison(const Comparison &comparison, const QString &oldSide, const QString &currentSide);
    void clear();
    // Marks the given block of the texts shown as the one picked, over the
    // changed lines.
    void pickLines(int oldStart, int oldCount, int currentStart, int currentCount);

private:
    QPlainTextEdit *m_old = nullptr;
    QPlainTextEdit *m_current = nullptr;
    QLabel *m_oldPicture = nullptr;
    QLabel *m_currentPicture = nullptr;
    QLabel *m_oldCaption = nullptr;
    QLabel *m_currentCaption = nullptr;
};
