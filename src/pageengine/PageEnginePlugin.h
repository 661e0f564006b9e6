#pragma once

#include "pageview/PageSurface.h"

#include <QObject>

// The module's entry: makes the pages the window shows. Loading it registers
// the URL scheme design files are served under, before the engine starts.
class PageEnginePlugin : public QObject, public PageEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KestrelboxPageEngine_iid)
    Q_INTERFACES(PageEngine)

public:
    PageEnginePlugin();
    PageSurface *createSurface(QWidget *parent) override;
};
