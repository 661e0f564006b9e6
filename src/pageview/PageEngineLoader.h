#pragma once

#include <QString>

class PageEngine;

// Loads the page engine's module on first use. The program starts without it
// and runs without it: a build without the page view, or an installation
// without the engine's libraries, only loses the Page view.
namespace PageEngineLoader {

// The engine, loaded once; nullptr when it is not there, with why.
PageEngine *engine(QString *why = nullptr);

// Where the module is looked for: beside the program's own files, or the
// file KESTRELBOX_PAGE_ENGINE names.
QString modulePath();

// Whether this build has a page view at all.
bool builtIn();

} // namespace PageEngineLoader
