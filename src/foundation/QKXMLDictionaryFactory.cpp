/*
 * Builds nested dictionaries from XML in a single pass over a stream reader. A start tag pushes an
 * entry on elementsStack, character data collects in elementString, and an end tag pops the entry
 * and stores its text or dictionary in the parent below it. Once an element has text, mixedDepth
 * merely counts the tags inside it, so the stack stays where it is. The state belongs to one run,
 * which resets it before and after parsing.
 */
#include "foundation/QKXMLDictionaryFactory.h"

#include "foundation/QKLog.h"

#include <QFile>
#include <QXmlStreamReader>

QKXMLDictionaryFactory::QKXMLDictionaryFactory() = default;
QKXMLDictionaryFactory::~QKXMLDictionaryFactory() = default;

QVariantMap QKXMLDictionaryFactory::dictionaryWithContentsOfURL(const QUrl& url)
{
    QKXMLDictionaryFactory factory;
    return factory.runWithContentsOfURL(url);
}

QVariantMap QKXMLDictionaryFactory::dictionaryWithData(const QByteArray& data)
{
    QKXMLDictionaryFactory factory;
    return factory.runWithData(data);
}

QVariantMap QKXMLDictionaryFactory::runWithContentsOfURL(const QUrl& url)
{
    elementsStack.clear();
    if (!url.isLocalFile())
        return QVariantMap();
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return QVariantMap();
    // Parse errors in a file are not logged, so a caller can't tell a partial dictionary from a
    // complete one.
    return run(file.readAll(), false);
}

QVariantMap QKXMLDictionaryFactory::runWithData(const QByteArray& data)
{
    return run(data, true);
}

QStringList QKXMLDictionaryFactory::elementsPathComponents() const
{
    QStringList names;
    // Entry 0 is the nameless root, which is no element of the document.
    for (size_t i = 1; i < elementsStack.size(); ++i)
        names.append(elementsStack[i].name);
    return names;
}

QVariantMap QKXMLDictionaryFactory::run(const QByteArray& data, bool logErrors)
{
    elementsStack.clear();
    // The root gives the document element a parent to be stored in, and its dictionary becomes the
    // result.
    elementsStack.push_back(OpenElement());
    mixedDepth = 0;
    elementString.reset();

    QXmlStreamReader parser(data);
    // With namespace processing off, a prefix that is never declared is not a parse error.
    parser.setNamespaceProcessing(false);
    while (!parser.atEnd()) {
        switch (parser.readNext()) {
        case QXmlStreamReader::StartElement:
            // The result nests as deep as the document, and nested values are taken apart recursively: a hostile
            // file nested a million deep would overflow the stack later, so such a document counts as broken.
            if (mixedDepth == 0 && !elementString && elementsStack.size() > size_t(maximumDepth)) {
                // Raising the error makes atEnd() true and ends the loop. The stack also holds the
                // root, so 1000 open elements are accepted and the 1001st is refused; elements
                // inside mixed content only raise a counter and are not limited.
                parser.raiseError(QStringLiteral("Elements are nested more than %1 deep.").arg(maximumDepth));
                break;
            }
            parserDidStartElement(parser.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            if (!parser.isCDATA())
                parserFoundCharacters(parser.text());
            break;
        case QXmlStreamReader::EndElement:
            parserDidEndElement();
            break;
        case QXmlStreamReader::EndDocument:
            parserDidEndDocument();
            break;
        default:
            break;
        }
    }
    if (parser.hasError() && logErrors)
        QKLog(QStringLiteral("parserError:  %1").arg(parser.errorString()));

    // Elements still open after a failure stay in their parents as the dictionaries they had become.
    while (elementsStack.size() > 1) {
        // Folds the stack from the innermost element outwards. "<a><b>1</b><c>" ends with a and c
        // open: c goes into a as an empty dictionary, then a into the root. Text collected for an
        // element that never closed is discarded.
        OpenElement open = std::move(elementsStack.back());
        elementsStack.pop_back();
        store(elementsStack.back().dictionary, open.name, open.dictionary);
    }
    QVariantMap result = std::move(elementsStack.front().dictionary);
    elementsStack.clear();
    elementString.reset();
    mixedDepth = 0;
    return result;
}

void QKXMLDictionaryFactory::parserDidStartElement(const QString& elementName)
{
    // For "<a>x<b>y</b>z</a>" the text "x" is already there when b starts, so mixedDepth goes to 1
    // and back to 0 while y and z are appended, and a is stored as "xyz".
    if (mixedDepth > 0 || elementString) {
        ++mixedDepth;
        return;
    }
    elementsStack.push_back(OpenElement { elementName, QVariantMap() });
}

void QKXMLDictionaryFactory::parserFoundCharacters(QStringView characters)
{
    if (elementString) {
        elementString->append(characters);
        return;
    }
    if (!characters.trimmed().isEmpty())
        elementString = characters.toString();
}

void QKXMLDictionaryFactory::parserDidEndElement()
{
    // Has to come first: the end tag of a child that was not entered has no stack entry, and
    // popping here would close its parent too early.
    if (mixedDepth > 0) {
        --mixedDepth;
        return;
    }
    if (elementsStack.size() <= 1)
        return;
    OpenElement ending = std::move(elementsStack.back());
    elementsStack.pop_back();
    if (elementString) {
        store(elementsStack.back().dictionary, ending.name, *elementString);
        // Cleared so that the parent, now innermost again, does not inherit the child's text.
        elementString.reset();
    } else {
        store(elementsStack.back().dictionary, ending.name, ending.dictionary);
    }
}

// Reached only when the document was read to its end, and logged for files too, whatever logErrors
// says.
void QKXMLDictionaryFactory::parserDidEndDocument()
{
    QKLog(QStringLiteral("Finished reading the XML document."));
}

// Values passed in are texts or dictionaries, so a list found under a name can only stem from
// earlier repeats. Readers must expect both shapes: one occurrence gives the bare value, three
// give a list of three.
void QKXMLDictionaryFactory::store(QVariantMap& parent, const QString& name, const QVariant& value)
{
    auto it = parent.find(name);
    if (it == parent.end()) {
        parent.insert(name, value);
        return;
    }
    // The second occurrence of a name turns its entry into a list, the first occurrence's value first.
    if (it.value().metaType().id() == QMetaType::QVariantList) {
        // In place: documents repeat an element thousands of times (one per transaction).
        static_cast<QVariantList*>(it.value().data())->append(value);
    } else {
        it.value() = QVariantList { it.value(), value };
    }
}

namespace QKNSMutableDictionaryAdditions {

QVariantMap initXMLDictionaryWithContentsOfURL(const QUrl& url)
{
    return QKXMLDictionaryFactory::dictionaryWithContentsOfURL(url);
}

} // namespace QKNSMutableDictionaryAdditions
