#pragma once

#include <QMimeData>
#include <QObject>
#include <QTextEdit>
#include <QTextObjectInterface>

#include <functional>
#include <optional>

// The MIME format of a capsule on the clipboard: a property-list dictionary {"title": text, "tag": integer}.
inline const QString QKPopUpButtonTextAttachmentCellPasteboardType
    = QStringLiteral("QKPopUpButtonTextAttachmentCellPasteboardType");

// A pop-up-button-like capsule drawn inside text: a rounded shape in the selection colour holding a title.
class QKPopUpButtonTextAttachmentCell : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 104;
    enum Property { TitleProperty = QTextFormat::UserProperty + 1, TagProperty, PasteboardStringProperty };

    explicit QKPopUpButtonTextAttachmentCell(QObject* parent = nullptr) : QObject(parent) { }

    // Registers the capsule drawing with a document (once per document).
    static void registerWithDocument(QTextDocument* document);
    // The format of one capsule; insert it with QTextCursor::insertText(QChar::ObjectReplacementCharacter, format).
    static QTextCharFormat capsuleFormat(const QString& title, int tag, const QString& pasteboardString = QString());
    // The title's width plus its height plus 4, by the title's height.
    static QSizeF cellSize(const QString& title, const QFont& font);
    // What a capsule puts on the clipboard: its pasteboard string, else its title, as plain text.
    static QMimeData* mimeDataForCapsule(const QTextFormat& format);
    // The title and tag of a clipboard capsule; none unless the data is a dictionary with a text "title" and an
    // integer "tag".
    static std::optional<std::pair<QString, int>> capsuleFromMimeData(const QMimeData* data);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
        const QTextFormat& format) override;
};

// A text view that pastes capsules back from the clipboard, lets its owner turn pasted text into a capsule, and
// otherwise pastes plain text only.
class QKPopUpButtonTextAttachmentAwareTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit QKPopUpButtonTextAttachmentAwareTextView(QWidget* parent = nullptr);
    // The owner's hook: a capsule (title, tag) for pasted text, or none.
    void setAttachmentForString(std::function<std::optional<std::pair<QString, int>>(const QString&)> hook)
    {
        attachmentForString = std::move(hook);
    }
    // The capsules in the text, in order: (title, tag).
    QList<std::pair<QString, int>> capsules() const;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::function<std::optional<std::pair<QString, int>>(const QString&)> attachmentForString;
};
