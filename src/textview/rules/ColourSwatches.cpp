#include "textview/rules/ColourSwatches.h"

#include <QStringList>

#include <cmath>

namespace ColourSwatches {

namespace {

// A number with an optional percent sign or angle unit; percentages and
// plain numbers are scaled as the argument at index needs.
std::optional<double> argument(QStringView text, bool *percent)
{
    text = text.trimmed();
    *percent = text.endsWith(u'%');
    if (*percent)
        text.chop(1);
    else if (text.endsWith(u"deg"))
        text.chop(3);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QColor> functional(QStringView name, QStringView inside)
{
    // "0, 0, 0, .5" and "0 0 0 / 50%" are both accepted.
    QString arguments = inside.toString();
    arguments.replace(u'/', u' ');
    arguments.replace(u',', u' ');
    const QStringList parts = arguments.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    double values[4] = { 0, 0, 0, 1 };
    bool percents[4] = {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<double> value = argument(parts.at(i), &percents[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    double alpha = percents[3] ? values[3] / 100.0 : values[3];
    alpha = std::clamp(alpha, 0.0, 1.0);
    QColor colour;
    if (name.startsWith(u"rgb", Qt::CaseInsensitive)) {
        int channels[3];
        for (int i = 0; i < 3; ++i)
            channels[i] = int(
                std::lround(std::clamp(percents[i] ? values[i] * 255.0 / 100.0 : values[i], 0.0, 255.0)));
        colour = QColor(channels[0], channels[1], channels[2]);
    } else {
        double hue = std::fmod(values[0], 360.0);
        if (hue < 0)
            hue += 360.0;
        colour = QColor::fromHslF(float(hue / 360.0), float(std::clamp(values[1] / 100.0, 0.0, 1.0)),
            float(std::clamp(values[2] / 100.0, 0.0, 1.0)));
    }
    colour.setAlphaF(float(alpha));
    return colour;
}

bool isColourFunction(QStringView name)
{
    for (const char16_t *known : { u"rgb", u"rgba", u"hsl", u"hsla" }) {
        if (name.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<QColor> parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(u'#')) {
        const QStringView digits = text.sliced(1);
        for (const QChar c : digits) {
            if (!isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
                return std::nullopt;
        }
        // CSS puts alpha last, Qt first.
        if (digits.size() == 3 || digits.size() == 6)
            return QColor::fromString(text);
        if (digits.size() == 4 || digits.size() == 8) {
            const qsizetype split = digits.size() == 4 ? 3 : 6;
            QColor colour = QColor::fromString(u'#' + digits.first(split).toString());
            int alpha = digits.sliced(split).toString().toInt(nullptr, 16);
            if (digits.size() == 4)
                alpha *= 17;
            colour.setAlpha(alpha);
            return colour;
        }
        return std::nullopt;
    }
    const qsizetype open = text.indexOf(u'(');
    if (open > 0) {
        if (!text.endsWith(u')') || !isColourFunction(text.first(open)))
            return std::nullopt;
        return functional(text.first(open), text.sliced(open + 1, text.size() - open - 2));
    }
    for (const QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return std::nullopt;
    }
    if (text.compare(u"transparent", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QString name = text.toString().toLower();
    if (!QColor::isValidColorName(name))
        return std::nullopt;
    return QColor::fromString(name);
}

QList<Swatch> find(QStringView line, const std::vector<grammar::Span> &spans)
{
    // No colour is written longer than these; longer words and calls are not
    // read, so a line costs its length, whatever it holds.
    constexpr qsizetype longestName = 20; // lightgoldenrodyellow
    constexpr qsizetype longestCall = 64;
    QList<Swatch> swatches;
    qsizetype nextClose = -1; // the first ")" after the last call looked at
    for (const grammar::Span &span : spans) {
        const QStringView text = line.sliced(span.start, span.length);
        if (span.kind == TokenKind::Colour) {
            if (const std::optional<QColor> colour = parse(text))
                swatches.append({ span.start, span.length, *colour });
        } else if (span.kind == TokenKind::Value) {
            // A value span may hold several words ("solid red").
            qsizetype i = 0;
            while (i < text.size()) {
                while (i < text.size() && !text[i].isLetter())
                    ++i;
                qsizetype end = i;
                while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'-'))
                    ++end;
                const bool wholeWord = (i == 0 || text[i - 1] != u'-') && end > i;
                if (wholeWord && end - i <= longestName) {
                    if (const std::optional<QColor> colour = parse(text.sliced(i, end - i)))
                        swatches.append({ span.start + int(i), int(end - i), *colour });
                }
                i = std::max(end, i + 1);
            }
        } else if (span.kind == TokenKind::Function && isColourFunction(text)) {
            const qsizetype from = span.start + span.length;
            if (nextClose < from) {
                nextClose = line.indexOf(u')', from);
                if (nextClose < 0)
                    nextClose = line.size(); // none to the line's end
            }
            if (nextClose == line.size() || nextClose + 1 - span.start > longestCall)
                continue;
            const QStringView call = line.sliced(span.start, nextClose + 1 - span.start);
            if (const std::optional<QColor> colour = parse(call))
                swatches.append({ span.start, int(call.size()), *colour });
        }
    }
    return swatches;
}

} // namespace ColourSwatches
