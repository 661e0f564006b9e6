#pragma once

#include "textview/rules/Grammar.h"

#include <QColor>
#include <QList>
#include <QStringView>

#include <optional>
#include <vector>

// The colours written in a style sheet, for the small squares shown beside
// them: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba(), hsl()/hsla() and the
// named colours.
namespace ColourSwatches {

struct Swatch {
    int start; // where the colour's text starts in its line
    int length;
    QColor colour;
    friend bool operator==(const Swatch &, const Swatch &) = default;
};

// The colour a piece of CSS names, or nothing.
std::optional<QColor> parse(QStringView text);

// The colours of a line, looked for only in values (never in comments,
// strings, selectors or property names).
QList<Swatch> find(QStringView line, const std::vector<grammar::Span> &spans);

} // namespace ColourSwatches
