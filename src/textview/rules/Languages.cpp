/*
 * Describes the colouring of CSS, JavaScript, HTML and XML as state tables, and builds one shared
 * Grammar per language on first use. Small helpers build the Match values, and functions build the
 * rule lists the tables share: strings, comments, at-rule preludes and tag contents. The
 * JavaScript table tracks whether an operand or an operator is expected, so that "/" can be read
 * as division or as a pattern. The HTML table pushes into the CSS and JavaScript tables by
 * qualified name, which is why html() compiles all three. forFileName picks a grammar by file
 * suffix.
 */
#include "textview/rules/Languages.h"

#include <QFileInfo>

namespace Languages {

namespace {

using namespace grammar;
using K = TokenKind;

Match lit(const char *text)
{
    return Match { .type = MatchType::Literal, .text = text };
}

Match ilit(const char *text)
{
    return Match { .type = MatchType::Literal, .text = text, .ignoreCase = true };
}

// An empty prefix lets the word start with any name-start character, and the Grammar files it
// under all of them.
Match word(NameChars chars, const char *prefix = "")
{
    return Match { .type = MatchType::Word, .text = prefix, .chars = chars };
}

// Keywords are compared with the prefix included, so with prefix "@" the list holds "@page", not
// "page".
Match keywords(NameChars chars, const char *words, const char *prefix = "", bool ignoreCase = false)
{
    return Match {
        .type = MatchType::Word, .text = prefix, .ignoreCase = ignoreCase, .chars = chars, .keywords = words
    };
}

Match ofType(MatchType type, const char *text = "")
{
    return Match { .type = type, .text = text };
}

// ---- CSS -------------------------------------------------------------------

std::vector<RuleDef> cssStrings()
{
    return {
        { .match = lit("\""), .kind = K::String, .push = "dq" },
        { .match = lit("'"), .kind = K::String, .push = "sq" },
    };
}

const RuleDef cssComment { .match = lit("/*"), .kind = K::Comment, .push = "comment" };

// Covers the text between an at-rule's name and its block or ";". "{" pops the prelude frame and
// then pushes block, so "@media screen {" leaves a rules frame open until its "}". ";" ends a rule
// with no block, such as "@import url(x);".
std::vector<RuleDef> atRulePrelude(const char *block)
{
    std::vector<RuleDef> rules { cssComment };
    for (const RuleDef &rule : cssStrings())
        rules.push_back(rule);
    rules.push_back({ .match = ilit("url("), .kind = K::Url, .push = "url" });
    rules.push_back({ .match = ofType(MatchType::Number), .kind = K::Number });
    rules.push_back({ .match = word(NameChars::Css), .kind = K::Value });
    rules.push_back({ .match = lit("{"), .kind = K::Plain, .pop = true, .push = block });
    rules.push_back({ .match = lit(";"), .kind = K::Plain, .pop = true });
    rules.push_back({ .match = lit("}"), .kind = K::Plain, .pop = true });
    return rules;
}

// The escape rule takes the character after a backslash, so an escaped quote never reaches the
// closing rule.
std::vector<RuleDef> quoted(const char *quote, TokenKind kind, bool escapes = true)
{
    std::vector<RuleDef> rules;
    if (escapes)
        rules.push_back({ .match = ofType(MatchType::Escape), .kind = kind });
    rules.push_back({ .match = lit(quote), .kind = kind, .pop = true });
    return rules;
}

const LanguageTable cssTable {
    "css",
    {
        { "rules", K::Selector,
            [] {
                // The declaration-holding at-rules come before the general "@" word, because both
                // are filed under "@" and the first match wins. Any other at-rule, such as
                // "@media", goes to atrule and holds rules.
                std::vector<RuleDef> rules {
                    cssComment,
                    // These at-rules hold declarations, the others rules.
                    { .match = keywords(NameChars::Css,
                          "@font-face @page @counter-style @property @viewport @font-feature-values "
                          "@font-palette-values",
                          "@", true),
                        .kind = K::AtRule,
                        .push = "atdecls" },
                    { .match = word(NameChars::Css, "@"), .kind = K::AtRule, .push = "atrule" },
                    { .match = lit("{"), .kind = K::Plain, .push = "decls" },
                    { .match = lit("}"), .kind = K::Plain, .pop = true },
                };
                for (const RuleDef &rule : cssStrings())
                    rules.push_back(rule);
                return rules;
            }() },
        { "atrule", K::Value, atRulePrelude("rules") },
        { "atdecls", K::Value, atRulePrelude("decls") },
        { "decls", K::Property,
            {
                cssComment,
                { .match = lit(":"), .kind = K::Plain, .goTo = "value" },
                { .match = lit("}"), .kind = K::Plain, .pop = true },
                { .match = lit("{"), .kind = K::Plain, .push = "decls" },
                { .match = word(NameChars::Css, "@"), .kind = K::AtRule, .push = "atrule" },
            } },
        { "value", K::Value,
            [] {
                // ":" in declarations turns the frame into value, and ";" turns it back. A "{" met
                // in a value shows the ":" was part of a nested selector such as "&:hover {". The
                // frame returns to decls and a new decls frame is pushed, so the "}" that closes
                // the block pops only the new one.
                std::vector<RuleDef> rules { cssComment };
                for (const RuleDef &rule : cssStrings())
                    rules.push_back(rule);
                // "url(" comes before the Function rule, which would otherwise take "url" as a
                // function name and stop before "(".
                const std::vector<RuleDef> more {
                    { .match = ilit("url("), .kind = K::Url, .push = "url" },
                    { .match = ilit("!important"), .kind = K::Important },
                    { .match = ofType(MatchType::HexColour), .kind = K::Colour },
                    { .match = ofType(MatchType::Number), .kind = K::Number },
                    { .match = Match { .type = MatchType::Function, .chars = NameChars::Css },
                        .kind = K::Function },
                    { .match = word(NameChars::Css), .kind = K::Value },
                    { .match = lit(";"), .kind = K::Plain, .goTo = "decls" },
                    { .match = lit("}"), .kind = K::Plain, .pop = true },
                    { .match = lit("{"), .kind = K::Plain, .goTo = "decls", .push = "decls" },
                };
                rules.insert(rules.end(), more.begin(), more.end());
                return rules;
            }() },
        { "comment", K::Comment, { { .match = lit("*/"), .kind = K::Comment, .pop = true } } },
        { "dq", K::String, quoted("\"", K::String), true },
        { "sq", K::String, quoted("'", K::String), true },
        { "url", K::Url,
            {
                { .match = lit("\""), .kind = K::Url, .push = "urldq" },
                { .match = lit("'"), .kind = K::Url, .push = "urlsq" },
                { .match = lit(")"), .kind = K::Url, .pop = true },
            },
            true },
        { "urldq", K::Url, quoted("\"", K::Url), true },
        { "urlsq", K::Url, quoted("'", K::Url), true },
    },
};

// ---- JavaScript --------------------------------------------------------------

// Whether a "/" starts a regular expression depends on what came before it:
// after an operand it divides, elsewhere it opens a pattern.
std::vector<RuleDef> scriptRules(bool expectOperand)
{
    // Each rule sets the next state. A name, number, string, pattern, ")" or "]" leads to
    // operator, where "/" divides. An operator sign, "(", a keyword such as return, or "{" leads
    // to operand, where "/" opens a pattern. In "a / b" the "/" follows a name and divides; in "x
    // = /b/g" it follows "=" and opens a pattern.
    std::vector<RuleDef> rules {
        { .match = lit("//"), .kind = K::Comment, .push = "linecomment" },
        { .match = lit("/*"), .kind = K::Comment, .push = "comment" },
    };
    // Only the operand state tries a pattern; in the operator state "/" sits in the operator list
    // below.
    if (expectOperand)
        rules.push_back({ .match = ofType(MatchType::Regex), .kind = K::Regex, .goTo = "operator" });
    // Strings go to operator before pushing their own state, so after the closing quote the outer
    // frame already expects an operator. The keyword lists come before the plain word because they
    // share start characters: "returned" fails every list and is taken by the word rule. "{" makes
    // the current frame an operand before pushing a new one, so after its "}" a "/" opens a
    // pattern.
    const std::vector<RuleDef> more {
        { .match = lit("\""), .kind = K::String, .goTo = "operator", .push = "dq" },
        { .match = lit("'"), .kind = K::String, .goTo = "operator", .push = "sq" },
        { .match = lit("`"), .kind = K::String, .goTo = "operator", .push = "template" },
        { .match = ofType(MatchType::Number), .kind = K::Number, .goTo = "operator" },
        { .match = keywords(NameChars::Script,
              "return typeof instanceof in of new delete void throw case do else yield await"),
            .kind = K::Keyword,
            .goTo = "operand" },
        { .match = keywords(NameChars::Script,
              // untranslated: the language's own words
              "this true false null undefined super NaN Infinity"),
            .kind = K::Keyword,
            .goTo = "operator" },
        { .match = keywords(NameChars::Script,
              "var let const function if for while switch try catch finally class extends import "
              "export default break continue async debugger with"),
            .kind = K::Keyword,
            .goTo = "operand" },
        { .match = word(NameChars::Script), .kind = K::Plain, .goTo = "operator" },
        { .match = lit("{"), .kind = K::Plain, .goTo = "operand", .push = "operand" },
        { .match = lit("}"), .kind = K::Plain, .pop = true },
        { .match = ofType(MatchType::OneOf, ")]"), .kind = K::Plain, .goTo = "operator" },
        { .match = ofType(MatchType::OneOf, expectOperand ? "([,;:=+-*%&|^!~?<>" : "([,;:=+-*%&|^!~?<>/"),
            .kind = K::Plain,
            .goTo = "operand" },
    };
    rules.insert(rules.end(), more.begin(), more.end());
    return rules;
}

// A template's "${" pushes an operand frame that the operand state's "}" rule pops, returning to
// the template. Line comments have no rules and end at the line's end, while block comments and
// templates carry on across lines.
const LanguageTable scriptTable {
    "js",
    {
        { "operand", K::Plain, scriptRules(true) },
        { "operator", K::Plain, scriptRules(false) },
        { "linecomment", K::Comment, {}, true },
        { "comment", K::Comment, { { .match = lit("*/"), .kind = K::Comment, .pop = true } } },
        { "dq", K::String, quoted("\"", K::String), true },
        { "sq", K::String, quoted("'", K::String), true },
        { "template", K::String,
            {
                { .match = ofType(MatchType::Escape), .kind = K::String },
                { .match = lit("`"), .kind = K::String, .pop = true },
                { .match = lit("${"), .kind = K::Plain, .push = "operand" },
            } },
    },
};

// ---- HTML and XML --------------------------------------------------------------

std::vector<RuleDef> tagRules(const RuleDef &close)
{
    // A self-closing "/>" pops the tag without the close rule's push, so a script tag written as
    // "<script src=x />" starts no script.
    return {
        { .match = lit("/>"), .kind = K::Tag, .pop = true },
        close,
        { .match = lit("\""), .kind = K::AttributeValue, .push = "attrdq" },
        { .match = lit("'"), .kind = K::AttributeValue, .push = "attrsq" },
        { .match = lit("="), .kind = K::Plain },
    };
}

std::vector<RuleDef> attributeValue(const char *quote)
{
    // Attribute values colour entities and have no escape; they are not ended at a line end.
    return {
        { .match = lit(quote), .kind = K::AttributeValue, .pop = true },
        { .match = ofType(MatchType::Entity), .kind = K::Entity },
    };
}

// What HTML and XML share: tags, comments, CDATA, declarations, entities.
std::vector<StateDef> markupStates(TokenKind textKind, bool embeds)
{
    // Every rule here is filed under "<" and they are tried in this order. "<!--" and "<![CDATA["
    // come before "<!", which would also match them, and "<script" and "<style" come before the
    // general "<" name rule.
    std::vector<RuleDef> text {
        { .match = lit("<!--"), .kind = K::Comment, .push = "comment" },
        { .match = ilit("<![CDATA["), .kind = K::CData, .push = "cdata" },
        { .match = lit("<!"), .kind = K::Declaration, .push = "declaration" },
        { .match = lit("<?"), .kind = K::Declaration, .push = "pi" },
        { .match = word(NameChars::Markup, "</"), .kind = K::Tag, .push = "endtag" },
    };
    if (embeds) {
        text.push_back({ .match = keywords(NameChars::Markup, "<script", "<", true),
            .kind = K::Tag,
            .push = "scripttag" });
        text.push_back({ .match = keywords(NameChars::Markup, "<style", "<", true),
            .kind = K::Tag,
            .push = "styletag" });
    }
    text.push_back({ .match = word(NameChars::Markup, "<"), .kind = K::Tag, .push = "tag" });
    text.push_back({ .match = ofType(MatchType::Entity), .kind = K::Entity });

    std::vector<StateDef> states {
        { "text", textKind, text },
        { "tag", K::Attribute, tagRules({ .match = lit(">"), .kind = K::Tag, .pop = true }) },
        { "endtag", K::Tag, { { .match = lit(">"), .kind = K::Tag, .pop = true } } },
        { "comment", K::Comment, { { .match = lit("-->"), .kind = K::Comment, .pop = true } } },
        { "cdata", K::CData, { { .match = lit("]]>"), .kind = K::CData, .pop = true } } },
        { "declaration", K::Declaration, { { .match = lit(">"), .kind = K::Declaration, .pop = true } } },
        { "pi", K::Declaration, { { .match = lit("?>"), .kind = K::Declaration, .pop = true } } },
        { "attrdq", K::AttributeValue, attributeValue("\"") },
        { "attrsq", K::AttributeValue, attributeValue("'") },
    };
    // The ">" that ends a script or style start tag pops the tag frame and pushes the embedded
    // language with an exit. "</script" or "</style" then ends it at any depth, even inside a
    // string.
    if (embeds) {
        states.push_back({ "scripttag", K::Attribute,
            tagRules({ .match = lit(">"),
                .kind = K::Tag,
                .pop = true,
                .push = "js:operand",
                .exit = "</script" }) });
        states.push_back({ "styletag", K::Attribute,
            tagRules({ .match = lit(">"),
                .kind = K::Tag,
                .pop = true,
                .push = "css:rules",
                .exit = "</style" }) });
    }
    return states;
}

// HTML text has its own kind and embeds script and style; XML text is plain and embeds nothing.
const LanguageTable htmlTable { "html", markupStates(K::Text, true) };
const LanguageTable xmlTable { "xml", markupStates(K::Plain, false) };

} // namespace

// Each grammar is built on the first call and shared afterwards.
const Grammar &css()
{
    static const Grammar grammar({ &cssTable });
    return grammar;
}

// The CSS and script tables are compiled too, so that "css:rules" and "js:operand" resolve.
const Grammar &html()
{
    static const Grammar grammar({ &htmlTable, &cssTable, &scriptTable });
    return grammar;
}

const Grammar &javascript()
{
    static const Grammar grammar({ &scriptTable });
    return grammar;
}

const Grammar &xml()
{
    static const Grammar grammar({ &xmlTable });
    return grammar;
}

const Grammar *forFileName(const QString &fileName)
{
    // Takes the text after the last dot, lowercased: "Page.HTM" gives html and "data.json" the
    // JavaScript grammar. An unknown or missing suffix gives null.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("css"))
        return &css();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("xhtml")
        || suffix == QLatin1String("shtml"))
        return &html();
    if (suffix == QLatin1String("js") || suffix == QLatin1String("mjs") || suffix == QLatin1String("json"))
        return &javascript();
    if (suffix == QLatin1String("xml") || suffix == QLatin1String("plist") || suffix == QLatin1String("svg")
        || suffix == QLatin1String("rss") || suffix == QLatin1String("xsl"))
        return &xml();
    return nullptr;
}

bool showsSwatches(const Grammar *language)
{
    // Compares addresses with the shared instances, so only grammars from css() and html() count.
    return language == &css() || language == &html();
}

} // namespace Languages
