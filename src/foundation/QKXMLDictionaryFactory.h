#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <vector>

class QXmlStreamReader;

// Turns an XML document into nested dictionaries that can be read by key path ("OFX.SIGNONMSGSRSV1.SONRS.STATUS"):
//   the root dictionary holds the document element under its name (namespace prefixes stay part of names);
//   an element with child elements is a dictionary of them; an element with text is that text (QString);
//   an element with neither is an empty dictionary; a name repeated among one element's children is a list of the
//   occurrences' values in document order; attributes, comments, processing instructions and CDATA are dropped.
// Text: while an element has none, chunks of only white space are ignored; the first other chunk starts the text as
// delivered (its own surrounding blanks kept), later chunks are appended. Text after an element's last child replaces
// the element's dictionary. When an element's text is followed by child elements (mixed content), the children are
// not entered: their text joins the element's text.
//
// A document that fails to parse (or nests deeper than maximumDepth) gives what was built before the failure (the
// elements still open are kept as the dictionaries they had become). One factory serves one run at a time; separate
// factories may run on separate threads.
class QKXMLDictionaryFactory {
public:
    // Deeper documents are treated as broken at the element that goes too deep (no document the system reads
    // comes near it).
    static constexpr int maximumDepth = 1000;

    QKXMLDictionaryFactory();
    ~QKXMLDictionaryFactory();

    // A factory run on the file at a local URL; a URL that cannot be read gives an empty dictionary.
    static QVariantMap dictionaryWithContentsOfURL(const QUrl& url);
    // A factory run on XML bytes; a parse error is logged ("parserError:  <description>").
    static QVariantMap dictionaryWithData(const QByteArray& data);

    // Runs this factory; each run starts afresh.
    QVariantMap runWithContentsOfURL(const QUrl& url);
    QVariantMap runWithData(const QByteArray& data);

    // The names of the open elements, outermost first (during a run; empty after one).
    QStringList elementsPathComponents() const;

private:
    struct OpenElement {
        QString name;
        QVariantMap dictionary;
    };

    QVariantMap run(const QByteArray& data, bool logErrors);
    void parserDidStartElement(const QString& elementName);
    void parserFoundCharacters(QStringView characters);
    void parserDidEndElement();
    void parserDidEndDocument();
    static void store(QVariantMap& parent, const QString& name, const QVariant& value);

    // The root first; the last one receives new children.
    std::vector<OpenElement> elementsStack;
    // Children of a mixed-content element not entered, still open.
    int mixedDepth = 0;
    // The text collected for the innermost open element.
    std::optional<QString> elementString;
};

namespace QKNSMutableDictionaryAdditions {

// The dictionary QKXMLDictionaryFactory::dictionaryWithContentsOfURL gives.
QVariantMap initXMLDictionaryWithContentsOfURL(const QUrl& url);

} // namespace QKNSMutableDictionaryAdditions
