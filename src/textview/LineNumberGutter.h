#pragma once

#include <QList>
#include <QWidget>

#include <functional>

// The line numbers beside the text, the caret's line marked.
class LineNumberGutter : public QWidget
{
    Q_OBJECT

public:
    struct Line {
        int number; // from 1
        int top; // in the gutter's coordinates
        int height;
        bool current;
    };
    using LinesShown = std::function<QList<Line>()>;

    LineNumberGutter(LinesShown linesShown, QWidget *parent);

    // The width that fits the numbers of a text with lineCount lines.
    int widthFor(int lineCount) const;
    // Numbers have at least this many digits, so the text does not shift as a
    // file grows from 99 to 100 lines.
    static int digitsFor(int lineCount);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LinesShown m_linesShown;
};
