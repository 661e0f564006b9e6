#pragma once

#include <QString>

// Where the histories of designs are kept: outside every design, so that a
// copy, a duplicate or an archive of a design never carries its history.
namespace StoreLocation {

// "<state home>/kestrelbox/history", the state home being $XDG_STATE_HOME
// when it is an absolute path and ~/.local/state otherwise.
QString historyFolder();

} // namespace StoreLocation
