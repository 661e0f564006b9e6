#pragma once

#include <QString>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

// The rendered page of a design, as the window sees it. The engine that draws
// it lives in a module of its own, loaded the first time the page is shown;
// nothing here names the engine's types, so the program links none of it.
class PageSurface
{
public:
    virtual ~PageSurface() = default;

    // The widget the page is drawn in, owned by the surface's parent.
    virtual QWidget *widget() = 0;

    // Shows the page of the design folder (empty: shows nothing). The same
    // folder again leaves the page as it is.
    virtual void setDesign(const QString &folder) = 0;
    // The text the user is editing for the file at path, unsaved: the page
    // uses it instead of the file's. A style sheet is restyled in place, any
    // other file of the page reloads it. An empty path drops the text.
    virtual void setLiveText(const QString &path, const QString &text) = 0;
    // Outlines the elements selector matches (empty: none).
    virtual void setRuleSelector(const QString &selector) = 0;
    // The page's layout width in CSS pixels, scaled to fit the view; 0 lays
    // it out at the view's own width.
    virtual void setLayoutWidth(int cssPixels) = 0;
    // Runs a script in the page; done gets its result (never when the page
    // does not answer).
    virtual void runScript(const QString &script, const std::function<void(const QVariant &)> &done) = 0;

    // What the page tells the window.
    struct Listener {
        std::function<void(bool ok)> loaded;
        // The page shows the latest live text of a style sheet.
        std::function<void()> restyled;
        // A short note for the user ("3 elements", "Not a valid selector").
        std::function<void(const QString &)> status;
        // A request the page made and was refused.
        std::function<void(const QString &url)> refused;
    };
    virtual void setListener(const Listener &listener) = 0;
};

// What the engine's module gives: surfaces.
class PageEngine
{
public:
    virtual ~PageEngine() = default;
    virtual PageSurface *createSurface(QWidget *parent) = 0;
};

#define KestrelboxPageEngine_iid "org.kestrelbox.PageEngine/1.0"
Q_DECLARE_INTERFACE(PageEngine, KestrelboxPageEngine_iid)
