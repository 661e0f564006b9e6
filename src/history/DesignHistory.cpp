#include "history/DesignHistory.h"

DesignHistory::DesignHistory(const QString &storeFolder)
    : m_recorder(storeFolder)
    , m_undo(m_recorder)
{ }

DesignHistory::~DesignHistory()
{
    // An undo under way takes its steps from the stacks that go first.
    m_recorder.waitForCommands();
}
