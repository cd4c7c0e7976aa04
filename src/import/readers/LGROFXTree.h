#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// The XML tree of an OFX file: elements, texts and entity references. Entity references stay nodes of their own
// (only "&amp;" counts as text when a value is read), text of only white space is not kept, and comments,
// processing instructions and document type declarations are skipped without reading them: no entity is defined by
// the file and nothing is ever fetched.
struct LGROFXNode {
    enum Kind { Document, Element, Text, EntityReference };

    Kind kind = Document;
    QString string; // the element's name, the text, or the entity's name without "&" and ";"
    std::vector<std::unique_ptr<LGROFXNode>> children;

    // The first child element of exactly that name (letter case counts).
    const LGROFXNode* childElement(QStringView name) const;
};

namespace LGROFXTree {

// Deeper documents are refused; a bank file is never deeper than a dozen levels.
constexpr int maximumDepth = 256;

// The tree of a well-formed document, or none. Unclosed or mismatched elements, a bare "&", text outside the root
// element or a document without an element are refused.
std::unique_ptr<LGROFXNode> treeWithString(const QString& text);

// The same for an XML file's bytes: the encoding is taken from the byte-order mark, else the declaration, else UTF-8;
// bytes not valid in it are refused.
std::unique_ptr<LGROFXNode> treeWithData(const QByteArray& data);

// The node at a "/"-separated path of element names below `node` (a leading "/" is skipped; an empty path is the
// node itself); none when a step is missing.
const LGROFXNode* nodeAtPath(const LGROFXNode* node, QStringView path);

} // namespace LGROFXTree
