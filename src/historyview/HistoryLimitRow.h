#pragma once

#include <QWidget>

class ChangeRecorder;
class QCheckBox;
class QSpinBox;

// The history's own settings, under its versions: whether changes are kept,
// and how many megabytes the history may take before its oldest versions
// go. A change is saved and put to use at once by the recorder.
class HistoryLimitRow : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryLimitRow(ChangeRecorder &recorder, QWidget *parent = nullptr);

private:
    void changed();

    ChangeRecorder &m_recorder;
    QCheckBox *m_keep = nullptr;
    QSpinBox *m_limit = nullptr;
};
