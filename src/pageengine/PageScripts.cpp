#include "PageScripts.h"

namespace {

// A JavaScript string literal holding text. Written out directly: a style
// sheet of thousands of rules goes through here on every keystroke.
QString literal(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == '<') {
            // Control characters, the two line ends JavaScript knows beyond
            // JSON's, and '<' (no "</script>" ever closes anything).
            out += QLatin1String("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(hex[(u >> shift) & 0xf]);
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

namespace PageScripts {

namespace {

// The restyle itself, given the sheet's new text as a script expression (null:
// the page no longer holds the text an edit applies to).
QString restyleWith(const QString &sheetUrl, const QString &cssExpression, int revision)
{
    return QStringLiteral(R"((function (target, css, revision) {
  if (css === null) return -2;
  // Kept for the next edit, which then sends only what changed.
  document.kestrelboxLiveText = { target: target, revision: revision, text: css };
  function bare(address) { return address.split('#')[0].split('?')[0]; }
  function folder(address) { return bare(address).replace(/[^\/]*$/, ''); }
  var replaced = 0;
  var links = document.querySelectorAll('link[rel~="stylesheet"]');
  for (var i = 0; i < links.length; i++) {
    var link = links[i];
    if (link.hasAttribute('data-kestrelbox-live') || bare(link.href) !== target) continue;
    replaced++;
    if (folder(target) === folder(document.baseURI)) {
      var style = link.kestrelboxLive;
      if (!style) {
        style = document.createElement('style');
        style.setAttribute('data-kestrelbox-live', '');
        link.after(style);
        link.kestrelboxLive = style;
      }
      style.textContent = css;
      link.disabled = true;
    } else {
      var fresh = document.createElement('link');
      fresh.rel = 'stylesheet';
      fresh.href = target + '?live=' + revision;
      fresh.setAttribute('data-kestrelbox-live', '');
      var previous = link.kestrelboxLive;
      fresh.onload = function () { if (previous) previous.remove(); };
      (previous || link).after(fresh);
      link.kestrelboxLive = fresh;
      link.disabled = true;
    }
  }
  // A sheet taken in by @import (from a linked sheet, a style element or
  // another import) is imported afresh, in the same place, by the live address.
  function imports(sheet) {
    var rules;
    try { rules = sheet.cssRules; } catch (e) { return; }
    for (var k = 0; k < rules.length; k++) {
      var rule = rules[k];
      if (rule.type !== CSSRule.IMPORT_RULE) continue;
      var address = bare(new URL(rule.href, sheet.href || document.baseURI).href);
      if (address !== target) {
        if (rule.styleSheet) imports(rule.styleSheet);
        continue;
      }
      var media = rule.media.mediaText;
      sheet.deleteRule(k);
      sheet.insertRule('@import url(' + JSON.stringify(target + '?live=' + revision) + ')'
        + (media ? ' ' + media : '') + ';', k);
      replaced++;
    }
  }
  for (var s = 0; s < document.styleSheets.length; s++) imports(document.styleSheets[s]);
  return replaced;
})(%1, %2, %3))")
        // In one pass: the sheet's own text is never scanned for placeholders.
        .arg(literal(sheetUrl), cssExpression, QString::number(revision));
}

} // namespace

QString restyle(const QString &sheetUrl, const QString &css, int revision)
{
    return restyleWith(sheetUrl, literal(css), revision);
}

QString restyleEdit(const QString &sheetUrl, int baseRevision, qsizetype start, qsizetype removed,
    const QString &inserted, int revision)
{
    const QString edited = QStringLiteral(R"((function (target, base, start, removed, inserted) {
  var live = document.kestrelboxLiveText;
  if (!live || live.target !== target || live.revision !== base) return null;
  return live.text.slice(0, start) + inserted + live.text.slice(start + removed);
})(%1, %2, %3, %4, %5))")
                               .arg(literal(sheetUrl), QString::number(baseRevision), QString::number(start),
                                   QString::number(removed), literal(inserted));
    return restyleWith(sheetUrl, edited, revision);
}

QString outline(const QString &selector)
{
    return QStringLiteral(R"((function (selector) {
  var marked = document.querySelectorAll('[data-kestrelbox-match]');
  for (var i = 0; i < marked.length; i++) marked[i].removeAttribute('data-kestrelbox-match');
  if (!document.getElementById('kestrelbox-match-style')) {
    var style = document.createElement('style');
    style.id = 'kestrelbox-match-style';
    style.textContent = '[data-kestrelbox-match] { outline: 2px solid rgba(230, 0, 120, 0.85) !important;'
      + ' outline-offset: -1px !important; }';
    (document.head || document.documentElement).appendChild(style);
  }
  if (!selector) return 0;
  var found;
  try { found = document.querySelectorAll(selector); } catch (e) { return -1; }
  for (var j = 0; j < found.length; j++) found[j].setAttribute('data-kestrelbox-match', '');
  return found.length;
})(%1))")
        .arg(literal(selector));
}

QString scrollTo(double x, double y)
{
    return QStringLiteral("window.scrollTo(%1, %2)").arg(x).arg(y);
}

} // namespace PageScripts
