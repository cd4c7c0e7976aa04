/*
 * Turns XML text into a tree of element, text and entity reference nodes, and finds nodes in it by
 * name or by slash-separated path. Bytes are first decoded by byte order mark or declared
 * encoding, then handed on as a string to a single forward scan. The scan keeps a stack of open
 * elements and hangs each new node under the innermost one. Parsing is all or nothing: malformed
 * markup gives a null pointer, not a partial tree. The caller owns the returned document node, and
 * the lookups give plain pointers into it that last only as long as it does.
 */
#include "import/readers/LGROFXTree.h"

#include "foundation/QKStringEncodings.h"

#include <QHash>
#include <QRegularExpression>

// Looks at direct children only and gives the first match in document order, so later elements of
// the same name have to be found by walking the children.
const LGROFXNode* LGROFXNode::childElement(QStringView name) const
{
    for (const auto& child : children)
        if (child->kind == Element && child->string == name)
            return child.get();
    return nullptr;
}

namespace LGROFXTree {

namespace {

bool isTreeSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (!isTreeSpace(c))
            return false;
    return true;
}

bool isEntityNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'#' || c == u'.' || c == u'-' || c == u'_' || c == u':';
}

// Joining keeps text that arrives in pieces as one node: "a<![CDATA[b]]>c" becomes the single text
// "abc". With join off, a new node is started even right after another text.
void appendText(LGROFXNode* parent, const QString& text, bool join = true)
{
    if (join && !parent->children.empty() && parent->children.back()->kind == LGROFXNode::Text) {
        parent->children.back()->string += text;
        return;
    }
    auto node = std::make_unique<LGROFXNode>();
    node->kind = LGROFXNode::Text;
    node->string = text;
    parent->children.push_back(std::move(node));
}

// Drops the last child when it is text of only white space; called when the text can grow no more.
void closeText(LGROFXNode* parent)
{
    if (!parent->children.empty() && parent->children.back()->kind == LGROFXNode::Text
        && isBlank(parent->children.back()->string))
        parent->children.pop_back();
}

} // namespace

std::unique_ptr<LGROFXNode> treeWithString(const QString& s)
{
    auto document = std::make_unique<LGROFXNode>();
    // The document node stays at the bottom, so a size of 1 means the scan is outside the root
    // element. The raw pointers stay good while children are added, because each node is held by
    // its own unique_ptr and does not move when a vector grows.
    std::vector<LGROFXNode*> open { document.get() };
    // Element names share one copy each: a statement names the same dozen elements hundreds of thousands of times.
    QHash<QStringView, QString> names;
    bool hasRoot = false;
    // A comment or processing instruction ends a text, as in the platform's tree: the white space after it is a
    // text of its own, and dropped.
    bool joinText = true;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'<') {
            const QStringView rest = QStringView(s).mid(i);
            if (rest.startsWith(u"<!--")) {
                // The search starts past the opening marker, so in "<!-->" the marker's own dashes
                // are not taken for the end.
                const qsizetype end = s.indexOf(u"-->", i + 4);
                if (end < 0)
                    return nullptr;
                closeText(open.back());
                joinText = false;
                i = end + 3;
                continue;
            }
            if (rest.startsWith(u"<![CDATA[")) {
                const qsizetype end = s.indexOf(u"]]>", i + 9);
                if (end < 0 || open.size() == 1)
                    return nullptr;
                appendText(open.back(), s.mid(i + 9, end - i - 9));
                i = end + 3;
                continue;
            }
            if (rest.startsWith(u"<?")) {
                const qsizetype end = s.indexOf(u"?>", i + 2);
                if (end < 0)
                    return nullptr;
                closeText(open.back());
                joinText = false;
                i = end + 2;
                continue;
            }
            // Comes after the CDATA branch because CDATA continues the current text, while a
            // declaration or tag ends it.
            closeText(open.back());
            // CDATA and comments also begin with "<!", so they have to be tested before this.
            if (rest.startsWith(u"<!")) {
                // A document type declaration: skipped whole, its internal subset included, and never read.
                int brackets = 0;
                qsizetype j = i + 2;
                for (; j < n; ++j) {
                    // Counting brackets steps over the ">" of inner declarations: in "<!DOCTYPE A
                    // [<!ELEMENT A (B)>]>" the first ">" is met at depth 1 and passed, the last at
                    // depth 0 ends the skip.
                    if (s.at(j) == u'[')
                        ++brackets;
                    else if (s.at(j) == u']')
                        --brackets;
                    else if (s.at(j) == u'>' && brackets <= 0)
                        break;
                }
                if (j >= n)
                    return nullptr;
                i = j + 1;
                continue;
            }
            if (rest.startsWith(u"</")) {
                const qsizetype end = s.indexOf(u'>', i);
                if (end < 0 || open.size() == 1)
                    return nullptr;
                // An end tag has to name the innermost open element, in the same case; trimming
                // lets "</A >" close "A".
                if (QStringView(s).mid(i + 2, end - i - 2).trimmed() != open.back()->string)
                    return nullptr;
                open.pop_back();
                i = end + 1;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && !isTreeSpace(s.at(j)) && s.at(j) != u'/' && s.at(j) != u'>' && s.at(j) != u'<')
                ++j;
            if (j == i + 1)
                return nullptr;
            const QStringView nameView = QStringView(s).mid(i + 1, j - i - 1);
            // The keys are views into the input string, which outlives the table, so a lookup
            // copies nothing.
            auto named = names.constFind(nameView);
            if (named == names.constEnd())
                named = names.insert(nameView, nameView.toString());
            const QString& name = named.value();
            // Attributes are stepped over and not kept. Quotes are tracked so that a ">" inside a
            // value does not end the tag.
            QChar quote;
            for (; j < n; ++j) {
                const QChar a = s.at(j);
                if (!quote.isNull()) {
                    if (a == quote)
                        quote = QChar();
                } else if (a == u'"' || a == u'\'') {
                    quote = a;
                } else if (a == u'>' || a == u'<') {
                    break;
                }
            }
            if (j >= n || s.at(j) != u'>')
                return nullptr;
            // For "<A/>" the name scan stops at the slash and this one at ">", so the character
            // before is the slash. Such an element is never pushed and expects no end tag.
            const bool empty = s.at(j - 1) == u'/';
            if (open.size() == 1) {
                if (hasRoot)
                    return nullptr;
                hasRoot = true;
            }
            auto element = std::make_unique<LGROFXNode>();
            element->kind = LGROFXNode::Element;
            element->string = name;
            LGROFXNode* raw = element.get();
            open.back()->children.push_back(std::move(element));
            if (!empty) {
                // The stack size before the push equals the new element's depth, the root being 1,
                // so an element at exactly the maximum depth is still accepted.
                if (int(open.size()) > maximumDepth)
                    return nullptr;
                open.push_back(raw);
            }
            i = j + 1;
        } else if (c == u'&') {
            qsizetype j = i + 1;
            // Takes at most 32 name characters. An ampersand with no ";" after its name fails the
            // whole parse, so bare ones must be escaped beforehand.
            while (j < n && j - i <= 32 && isEntityNameCharacter(s.at(j)))
                ++j;
            if (j >= n || s.at(j) != u';' || j == i + 1 || open.size() == 1)
                return nullptr;
            const QString name = s.mid(i + 1, j - i - 1);
            if (name.startsWith(u'#')) {
                bool ok = false;
                const uint code = name.startsWith(u"#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
                // Surrogate halves and values past the end of Unicode are no characters, and zero
                // is refused with them.
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    return nullptr;
                const char32_t character = char32_t(code);
                // A character reference is decoded into the surrounding text: "A&#38;B" gives one
                // text "A&B".
                appendText(open.back(), QString::fromUcs4(&character, 1));
            } else {
                // A named reference is kept undecoded as its own node, "amp" included: "A&amp;B"
                // gives text "A", reference "amp", text "B". Readers of a value have to put the
                // pieces together.
                closeText(open.back());
                auto reference = std::make_unique<LGROFXNode>();
                reference->kind = LGROFXNode::EntityReference;
                reference->string = name;
                open.back()->children.push_back(std::move(reference));
            }
            i = j + 1;
        } else {
            qsizetype j = i;
            while (j < n && s.at(j) != u'<' && s.at(j) != u'&')
                ++j;
            const QStringView text = QStringView(s).mid(i, j - i);
            if (open.size() == 1) {
                if (!isBlank(text))
                    return nullptr;
            } else {
                // White space between elements that starts a text of its own and is followed by a tag (not by text
                // that would join it) is dropped when the tag comes: it is not made at all.
                LGROFXNode* parent = open.back();
                const bool joins = joinText && !parent->children.empty() && parent->children.back()->kind == LGROFXNode::Text;
                const bool dropped = !joins && j < n && s.at(j) == u'<' && !QStringView(s).mid(j).startsWith(u"<![CDATA[")
                    && isBlank(text);
                if (!dropped)
                    appendText(parent, text.toString(), joinText);
                // The break made by a comment or processing instruction holds for one run of text
                // only.
                joinText = true;
            }
            i = j;
        }
    }
    // Fails when elements are left open at the end, or when the text held no element, as with
    // empty input.
    if (open.size() != 1 || !hasRoot)
        return nullptr;
    return document;
}

std::unique_ptr<LGROFXNode> treeWithData(const QByteArray& data)
{
    QKStringEncoding encoding = QKUTF8StringEncoding;
    // A byte order mark wins over the declared encoding, which is then not looked at.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        encoding = QKUnicodeStringEncoding;
    } else if (!data.startsWith("\xEF\xBB\xBF") && data.startsWith("<?xml")) {
        // An unterminated declaration is read as empty, which leaves UTF-8 in force, as does an
        // encoding name not listed below.
        const qsizetype end = data.indexOf("?>");
        const QString declaration = QString::fromLatin1(data.left(end < 0 ? 0 : end));
        static const QRegularExpression pattern(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"),
            QRegularExpression::CaseInsensitiveOption);
        const QString name = pattern.match(declaration).captured(1).toLower();
        if (name == u"iso-8859-1" || name == u"latin1")
            encoding = QKISOLatin1StringEncoding;
        else if (name == u"windows-1252" || name == u"cp1252")
            encoding = QKWindowsCP1252StringEncoding;
        else if (name == u"us-ascii" || name == u"usascii" || name == u"ascii")
            encoding = QKASCIIStringEncoding;
    }
    std::optional<QString> text = QKStringEncodings::stringWithDataEncoding(data, encoding);
    // A file whose bytes are not what its declaration says (a stray "é" in a file declared ASCII or UTF-8) is read as
    // Windows Latin 1, which agrees with ASCII on every ASCII byte and decodes any other: one character must not
    // cost the whole statement.
    if (!text && encoding != QKUnicodeStringEncoding)
        text = QKStringEncodings::stringWithDataEncoding(data, QKWindowsCP1252StringEncoding, true);
    if (!text)
        return nullptr;
    return treeWithString(*text);
}

// One leading slash is optional, and an empty path or "/" gives the starting node itself. Each
// step takes the first child of that name and never goes back to try a later sibling, so "A/B" is
// null when only the second "A" holds a "B".
const LGROFXNode* nodeAtPath(const LGROFXNode* node, QStringView path)
{
    if (!node)
        return nullptr;
    if (path.startsWith(u'/'))
        path = path.mid(1);
    if (path.isEmpty())
        return node;
    for (QStringView step : path.split(u'/')) {
        node = node->childElement(step);
        if (!node)
            return nullptr;
    }
    return node;
}

} // namespace LGROFXTree
