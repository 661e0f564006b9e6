#include "PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// A JavaScript string literal holding text.
QString literal(const QString &text)
{
    // A JSON document of one string, without the array around it.
    const QByteArray array = QJsonDocument(QJsonArray { QJsonValue(text) }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

namespace PageScripts {

QString restyle(const QString &sheetUrl, const QString &css, int revision)
{
    return QStringLiteral(R"((function (target, css, revision) {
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
  return replaced;
})(%1, %2, %3))")
        .arg(literal(sheetUrl), literal(css))
        .arg(revision);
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
