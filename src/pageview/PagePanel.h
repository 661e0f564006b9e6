#pragma once

#include <QString>
#include <QWidget>

class PageSurface;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QStackedWidget;

// The Page view: the width buttons and a short status above the design's
// rendered page, or a note where there is no page to show. The engine is
// loaded when the panel is first activated, never before.
class PagePanel : public QWidget
{
    Q_OBJECT

public:
    explicit PagePanel(QWidget *parent = nullptr);

    // Loads the engine and makes the page, once; says why when it cannot.
    void activate();
    bool isActive() const { return m_active; }

    // Shows the page of the design path lies in, or a note when it lies in none.
    void showItem(const QString &path);
    // See PageSurface.
    void setLiveText(const QString &path, const QString &text);
    void setRuleSelector(const QString &selector);
    // Phone, Tablet, Desktop or Fit (0).
    void setLayoutWidth(int cssPixels);
    int layoutWidth() const { return m_layoutWidth; }

    // The page, once the engine is loaded; nullptr before or without it.
    PageSurface *surface() const { return m_surface; }
    // The note shown instead of a page (empty while the page is shown).
    QString note() const;
    QString statusText() const;
    void setStatusText(const QString &text);
    QString design() const { return m_design; }

    // The widths of the width buttons, in CSS pixels; 0 is Fit.
    static const int phoneWidth = 375;
    static const int tabletWidth = 768;
    static const int desktopWidth = 1280;

Q_SIGNALS:
    void loaded(bool ok);
    void restyled();
    // The user asked for the design's page in their own browser.
    void openInBrowser();

private:
    void showNote(const QString &text);
    void showDesign();

    QButtonGroup *m_widths = nullptr;
    QAbstractButton *m_openInBrowser = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_note = nullptr;
    QStackedWidget *m_stack = nullptr;
    PageSurface *m_surface = nullptr;
    bool m_active = false;
    QString m_unavailable;
    QString m_design;
    QString m_selector;
    QString m_livePath;
    QString m_liveText;
    int m_layoutWidth = 0;
};
