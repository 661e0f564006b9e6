#pragma once

#include "history/HistoryStore.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class ChangeScope;
class DesignHistory;

class QListWidget;
class QPushButton;
class QTreeWidget;
class SideBySideView;

// File ▸ History…: the versions of a design, or of one file of it, newest
// first, with when, who and what changed. A version's file shows beside the
// file as it is now: texts line by line with the changed lines marked,
// pictures side by side with their sizes. Its buttons put the file, or the
// whole design, back as the version had it. The history is read and
// compared away from the window's thread.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    // The history of path (a design folder, or an item inside one) as
    // history keeps it. Says so and opens nothing when path is in no design.
    static HistoryWindow *open(DesignHistory &history, const QString &path, QWidget *parent);

    HistoryWindow(DesignHistory &history, const QString &design, const QByteArray &file, QWidget *parent);

    QString design() const { return m_design; }
    // The versions shown, once read.
    const QList<HistoryStore::Version> &versions() const { return m_versions; }
    bool isLoaded() const { return m_loaded; }
    // Whether the comparison of the selected version is on show.
    bool isCompared() const { return m_compared; }

Q_SIGNALS:
    void loaded();
    void compared();
    // A restore changed files of the design.
    void restored(const QString &design);

private:
    void reload();
    void showVersions(const QList<HistoryStore::Version> &versions);
    void versionSelected();
    void fileSelected();
    void restoreFile();
    void restoreDesign();
    void trashAdded(const QString &design, const QStringList &added, const ChangeScope &scope);
    QByteArray selectedVersion() const;
    QByteArray selectedFile() const;

    DesignHistory &m_history;
    QString m_design;
    QByteArray m_file; // empty for the whole design
    QList<HistoryStore::Version> m_versions;
    bool m_loaded = false;
    bool m_compared = false;
    int m_comparison = 0; // the latest comparison asked for

    QTreeWidget *m_list = nullptr;
    QListWidget *m_files = nullptr;
    SideBySideView *m_sides = nullptr;
    QPushButton *m_restoreFile = nullptr;
    QPushButton *m_restoreDesign = nullptr;
};
