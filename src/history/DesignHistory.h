#pragma once

#include "history/ChangeRecorder.h"
#include "history/FileUndo.h"

#include <QString>

// The history of the designs as one run of the program keeps it: the store
// the versions go to, the worker that records them and the steps Edit ▸ Undo
// takes back. The application makes one and hands it to whatever changes
// designs (through a ChangeScope) or shows their history. Ending it waits for
// the commands and recordings under way.
class DesignHistory
{
public:
    explicit DesignHistory(const QString &storeFolder);
    ~DesignHistory();
    DesignHistory(const DesignHistory &) = delete;
    DesignHistory &operator=(const DesignHistory &) = delete;

    ChangeRecorder &recorder() { return m_recorder; }
    FileUndo &undo() { return m_undo; }

private:
    ChangeRecorder m_recorder;
    FileUndo m_undo;
};
