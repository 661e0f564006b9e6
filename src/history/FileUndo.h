#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class ChangeRecorder;

// Undo and Redo of this run's file commands (Delete, Rename, Replace,
// Duplicate, Copy to This Design, Restore). Each step knows the version of
// its design before the command and the one the command made; taking it
// back puts back just the files that differ between the two, as they were
// before, and doing it again puts them back as the command left them. Every
// other file of the design is left as it is. A file of the step that changed
// since (another program, a write-back, a restore) is never overwritten
// without the user's consent, and the later version is recorded first.
class FileUndo
{
public:
    struct Step {
        QString command;
        QString item; // the item the command acted on, where it was
        QString itemAfter; // where it is afterwards; empty when it is gone
        QString before; // its design, where it was
        QString after; // where that design is afterwards (the same unless renamed)
        quint64 ticket = 0; // the recording that tells the versions (ChangeRecorder::recorded)
        bool duplicate = false; // after is a copy the command made
        bool designGone = false; // the command removed the whole design
        // Once known: the design's version before the command and after it.
        bool resolved = false;
        QByteArray versionBefore = {};
        QByteArray versionAfter = {};
    };

    // What the user allowed for the step at hand, once asked.
    struct Consent {
        QList<QByteArray> anyway; // files that changed since, put back all the same
        bool freeName = false; // a design whose name is taken comes back under a free name
    };

    struct Outcome {
        bool done = false;
        QString error; // why nothing was done, for the user
        // Files of the step that changed since the command (inside the design),
        // when consent is needed first.
        QList<QByteArray> changedLater;
        // The design would come back where another item now stands.
        QString takenPath;
        QString freePath; // where it can come back instead
        QStringList toTrash; // for the caller to move to the trash
        QString select; // the item to show once done
        QString design; // the design changed, recorded as recordAs once the trash has its items
        QString recordAs;
    };

    // The steps' versions are those recorder records.
    explicit FileUndo(ChangeRecorder &recorder);
    FileUndo(const FileUndo &) = delete;
    FileUndo &operator=(const FileUndo &) = delete;

    // A command just ended; the steps that could be done again are forgotten.
    void push(const Step &step);
    // The command Undo or Redo would take back or do again; empty when none.
    QString undoName() const;
    QString redoName() const;
    // Takes the last command back (or does it again); of a worker (see
    // ChangeRecorder::runCommand), since it waits for the recordings. When the
    // user must be asked first, nothing is done and the outcome says about what;
    // the step then stays where it was.
    Outcome undo(const Consent &consent);
    Outcome redo(const Consent &consent);

private:
    Outcome takeStep(bool redo, const Consent &consent);

    ChangeRecorder &m_recorder;
    mutable QMutex m_mutex; // guards the stacks: steps are taken on a worker
    QList<Step> m_undo;
    QList<Step> m_redo;
};
