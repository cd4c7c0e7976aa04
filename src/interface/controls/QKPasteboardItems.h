#pragma once

#include <QClipboard>
#include <QList>
#include <QMap>
#include <QMimeData>

#include <memory>

class QTextDocument;

// Styled text as an RTF document (fonts, sizes, bold, italic, underline, colours, paragraphs; characters beyond
// ASCII as Unicode escapes).
QByteArray QKRTFFromDocument(const QTextDocument& document);

// Clipboard data serving styled text as RTF and HTML, each made only when a reader asks for it.
class QKAttributedStringPasteboardItem : public QMimeData {
    Q_OBJECT
public:
    static inline const QString rtfType = QStringLiteral("text/rtf");
    static inline const QString htmlType = QStringLiteral("text/html");

    explicit QKAttributedStringPasteboardItem(const QTextDocument& text);
    ~QKAttributedStringPasteboardItem() override;
    void setAttributedString(const QTextDocument& text);
    const QTextDocument& attributedString() const { return *document; }
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // How many times data was made (tests see that nothing is made before it is read).
    int conversions() const { return made; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::unique_ptr<QTextDocument> document;
    mutable int made = 0;
};

// A copy of clipboard contents: per item, each format with its bytes.
using QKPasteboardItem = QMap<QString, QByteArray>;

namespace QKNSPasteboardAdditions {
// Copies the data of every format now (so data made on request is made here). The clipboard of this system holds
// one item at most; an empty clipboard gives an empty list.
QList<QKPasteboardItem> save(QClipboard::Mode mode = QClipboard::Clipboard);
// Clears the clipboard and puts the items back; the formats of several items are merged into one, the first
// item's bytes winning for a format they share.
void restore(const QList<QKPasteboardItem>& items, QClipboard::Mode mode = QClipboard::Clipboard);
} // namespace QKNSPasteboardAdditions
