#pragma once

#include <QString>

// Where to watch for a folder that is not there yet (the user designs folder
// before the first design is made, say): the nearest folder above it that
// exists, whose entries change when the missing folder, or a folder on the way
// to it, is made. The folder itself when it exists; empty for a relative path.
QString nearestExistingFolder(const QString &path);
