#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QTextDocument>

// The filter label above a register list: one centred line of text followed by the quick filters' icons, each drawn
// inside the text as an image attachment (LGRTextAttachmentCell) centred on the text. The label's own text is the
// plain line, without the icons, for whoever reads it aloud. While a brush is set (the blue shading of an active
// application) the text is painted with it in place of its colour; the icons keep their own pixels.
class LGRQuickFilterLabel : public QLabel {
public:
    explicit LGRQuickFilterLabel(QWidget* parent = nullptr);

    void setContents(const QString& text, bool bold, const QColor& color, const QList<QImage>& icons);
    // Empties the text and the icons.
    void clearContents();
    void setTextBrush(const QBrush& brush);

    // What is drawn: the line with its attachments.
    const QTextDocument& document() const { return m_document; }
    bool isBold() const { return m_bold; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QTextDocument m_document;
    QString m_line;
    bool m_bold = false;
    QColor m_color;
    QList<QImage> m_icons;
    QBrush m_brush;
};
