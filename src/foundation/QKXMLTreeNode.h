#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

// A parsed XML document as a tree of nodes, the form the OFX reader walks with QKXMLTreeNodeAtPath.
struct QKXMLTreeNode {
    enum NodeType : int32_t {
        Document = 1,
        Element = 2,
        ProcessingInstruction = 4,
        Comment = 5,
        Text = 6,
        CDATASection = 7
    };

    int32_t nodeType = Document;
    QString name; // an element's or instruction's name
    QString value; // text, comment, CDATA or instruction data
    QVariantMap attributes; // an element's attributes by name
    QList<std::shared_ptr<QKXMLTreeNode>> children;

    // Deeper documents count as broken (no document the system reads comes near it).
    static constexpr int maximumDepth = 1000;

    // The document node of the parsed data; nothing when the data is not well-formed XML or nests elements deeper
    // than maximumDepth.
    static std::shared_ptr<QKXMLTreeNode> treeWithData(const QByteArray& data);
};

// Follows a path of element names from a node: "/OFX" from the document, "BANKACCTFROM/ACCTID" from an element. At
// each step the first child element with exactly that name is taken. No node gives nothing; a null path or "/"
// gives the node itself.
std::shared_ptr<QKXMLTreeNode> QKXMLTreeNodeAtPath(const std::shared_ptr<QKXMLTreeNode>& tree, const QString& path);
