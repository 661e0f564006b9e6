#pragma once

#include <QByteArray>
#include <QString>

// What a change to the history store came to.
struct StoreResult {
    bool ok = true;
    bool recorded = false; // a new version was made
    QString error; // why not ok, for the user
    QByteArray version; // the design's newest version once recorded
    bool mapRebuilt = false; // the list of designs was damaged and has been rebuilt
};
