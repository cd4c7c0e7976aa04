/*
 * Parses XML into a tree of shared nodes and looks up elements in it by path. The parser keeps a
 * chain of open nodes, with the document first, and hangs each new node under the last one; start
 * tags extend the chain and end tags shorten it. Unlike QKXMLDictionaryFactory, it keeps
 * attributes, comments and CDATA, and gives no partial result after an error.
 */
#include "foundation/QKXMLTreeNode.h"

#include <QStringList>
#include <QXmlStreamReader>

std::shared_ptr<QKXMLTreeNode> QKXMLTreeNode::treeWithData(const QByteArray& data)
{
    auto document = std::make_shared<QKXMLTreeNode>();
    // Plain pointers are enough here: each open node is owned by its parent's children and the
    // first by document, and the nodes do not move when those lists grow.
    QList<QKXMLTreeNode*> open { document.get() };
    // Namespace processing stays on, so an element prefix that is never declared makes the
    // document fail.
    QXmlStreamReader reader(data);
    auto append = [&](int32_t type, const QString& name, const QString& value) {
        auto node = std::make_shared<QKXMLTreeNode>();
        node->nodeType = type;
        node->name = name;
        node->value = value;
        open.last()->children.append(node);
        return node.get();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Nodes are taken apart recursively when the tree goes: a file nested a million deep would overflow the
            // stack then, so such a document is refused here.
            if (open.size() > maximumDepth) {
                // The chain includes the document node, so 1000 nested elements pass and the
                // 1001st stops the loop with an error.
                reader.raiseError(QStringLiteral("Elements are nested more than %1 deep.").arg(maximumDepth));
                break;
            }
            QKXMLTreeNode* element = append(Element, reader.qualifiedName().toString(), QString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element->attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            open.append(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.size() > 1)
                open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Blank runs between tags, such as indentation, get no node.
            if (!reader.isWhitespace())
                append(reader.isCDATA() ? CDATASection : Text, QString(), reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            append(Comment, QString(), reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(ProcessingInstruction, reader.processingInstructionTarget().toString(),
                reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return nullptr;
    return document;
}

std::shared_ptr<QKXMLTreeNode> QKXMLTreeNodeAtPath(const std::shared_ptr<QKXMLTreeNode>& tree, const QString& path)
{
    if (!tree)
        return nullptr;
    if (path.isNull())
        return tree;
    // Skipping empty parts makes "/OFX" and "OFX" equal; a leading slash does not go back to the
    // document but starts at the given node.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return tree; // "/" alone
    std::shared_ptr<QKXMLTreeNode> node = tree;
    // The search does not go back to a later sibling: for "A/B", if the first A has no B, the
    // result is nullptr even when a second A has one.
    for (const QString& part : parts) {
        std::shared_ptr<QKXMLTreeNode> found;
        for (const auto& child : node->children) {
            if (child->nodeType == QKXMLTreeNode::Element && child->name == part) {
                found = child;
                break;
            }
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}
