#pragma once

#include <QWidget>

class QCheckBox;
class QSpinBox;

// The history's own settings, under its versions: whether changes are kept,
// and how many megabytes the history may take before its oldest versions
// go. A change is saved and put to use at once.
class HistoryLimitRow : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryLimitRow(QWidget *parent = nullptr);

private:
    void changed();

    QCheckBox *m_keep = nullptr;
    QSpinBox *m_limit = nullptr;
};
