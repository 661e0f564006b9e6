#pragma once

#include <QString>

// The scripts the Page view runs in a design's page. Each is a complete
// expression whose value comes back to the view.
namespace PageScripts {

// Puts css in place of the style sheet whose address is sheetUrl, without
// reloading the page: a <style> after its <link> (which is switched off)
// when the sheet lies beside the page, so that its relative addresses
// resolve alike; otherwise a fresh <link> to the same sheet, which the
// design's file handler answers with the live text. A sheet taken in by
// @import is imported afresh in the same way. The value is the number of
// sheets replaced.
QString restyle(const QString &sheetUrl, const QString &css, int revision);
// The same for an edit of the text the page was last given (at baseRevision)
// for that sheet: removed characters at start replaced by inserted. Only the
// edit crosses to the page, not the whole sheet. The value is -2 when the
// page no longer holds that text (it was loaded afresh): send it whole.
QString restyleEdit(const QString &sheetUrl, int baseRevision, qsizetype start, qsizetype removed,
    const QString &inserted, int revision);

// Outlines the elements selector matches; the value is their number, -1 for
// a selector the page cannot use, 0 and no outline for an empty one.
QString outline(const QString &selector);

QString scrollTo(double x, double y);

} // namespace PageScripts
