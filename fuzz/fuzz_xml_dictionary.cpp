// XML read into dictionaries (the update feed, catalogues) and into a node tree (the bank statements' reader walks
// it by path).

#include "FuzzSupport.h"

#include "foundation/QKXMLDictionaryFactory.h"
#include "foundation/QKXMLTreeNode.h"
#include "foundation/QKLog.h"

namespace {

int depthOf(const QKXMLTreeNode& node)
{
    int deepest = 0;
    for (const auto& child : node.children) {
        LW_FUZZ_CHECK(child != nullptr);
        deepest = std::max(deepest, depthOf(*child));
    }
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refused documents are logged; thousands of lines a second would bury the one report that matters.
    QKLogSetSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = lwfuzz::bytes(data, size);
    QKXMLDictionaryFactory::dictionaryWithData(bytes);
    const std::shared_ptr<QKXMLTreeNode> tree = QKXMLTreeNode::treeWithData(bytes);
    if (!tree)
        return 0;
    LW_FUZZ_CHECK(depthOf(*tree) <= QKXMLTreeNode::maximumDepth + 1);
    // Every element found by a path of the names of first children is where the path says.
    QString path;
    std::shared_ptr<QKXMLTreeNode> node = tree;
    while (node) {
        std::shared_ptr<QKXMLTreeNode> element;
        for (const auto& child : node->children) {
            if (child->nodeType == QKXMLTreeNode::Element) {
                element = child;
                break;
            }
        }
        if (!element || element->name.contains(QLatin1Char('/')))
            break;
        path += QLatin1Char('/') + element->name;
        LW_FUZZ_CHECK(QKXMLTreeNodeAtPath(tree, path) != nullptr);
        node = element;
    }
    return 0;
}
