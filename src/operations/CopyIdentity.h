#pragma once

#include "operations/PlistFile.h"

#include <QSet>
#include <QString>
#include <QStringList>

// A copy of a design is a design of its own: the site builder tells designs
// apart by their bundle identifiers, so a copy gets one that no installed or
// user design has.
namespace CopyIdentity {

// The bundle identifiers of the designs directly inside folders.
QSet<QString> identifiersIn(const QStringList &folders);

// copy, made from a design identified by sourceIdentifier (and its
// Info.plist already rewritten for its name), gets an identifier derived from
// that one and taken by no design in designFolders. Nothing changes when the
// source had none.
PlistFile::Outcome giveOwnIdentifier(
    const QString &copy, const QString &sourceIdentifier, const QStringList &designFolders);

} // namespace CopyIdentity
