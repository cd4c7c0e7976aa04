/*
 * Tests the clipboard helpers: a styled text item that converts itself only when a format is read,
 * and saving and restoring whatever the clipboard holds. Both go through the real application
 * clipboard, so each test replaces its contents.
 */
#include "interface/controls/QKPasteboardItems.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(Pasteboard, StyledTextIsMadeIntoRTFAndHTMLOnlyWhenRead)
{
    QTextDocument text;
    QTextCursor cursor(&text);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("Rent {paid}", bold);
    cursor.insertBlock();
    cursor.insertText(QString::fromUtf8("Caf\u00e9 \\ \u20ac5"), QTextCharFormat());

    auto* item = new QKAttributedStringPasteboardItem(text);
    // The clipboard takes ownership of the item; the pointer stays usable only until the contents
    // are replaced.
    QGuiApplication::clipboard()->setMimeData(item);
    EXPECT_EQ(item->conversions(), 0) << "nothing is made before a reader asks";
    const QByteArray rtf = QGuiApplication::clipboard()->mimeData()->data("text/rtf");
    EXPECT_EQ(item->conversions(), 1);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.endsWith("}"));
    EXPECT_TRUE(rtf.contains("\\b Rent \\{paid\\}}"));
    EXPECT_TRUE(rtf.contains("\\par"));
    // Characters outside ASCII are written as their decimal code with a question mark as fallback:
    // U+00E9 is 233 and U+20AC is 8364.
    EXPECT_TRUE(rtf.contains("Caf\\u233?"));
    EXPECT_TRUE(rtf.contains("\\\\ \\u8364?5"));
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        // Skipping the character after a backslash keeps the escaped braces of "{paid}" out of the
        // group count.
        if (rtf[i] == '\\')
            ++i; // an escaped character
        else
            depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
    }
    EXPECT_EQ(depth, 0) << "groups balance: " << rtf.toStdString();
    EXPECT_TRUE(QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data("text/html")).contains("Rent {paid}"));
    EXPECT_TRUE(item->data("text/plain").isEmpty());

    QTextDocument empty;
    const QByteArray emptyRTF = QKRTFFromDocument(empty);
    EXPECT_TRUE(emptyRTF.startsWith("{\\rtf1") && emptyRTF.endsWith("}"));
}

TEST(Pasteboard, SaveAndRestoreGiveTheSameBytesBack)
{
    // The length is given because the first byte is zero, where a plain string constructor would
    // stop.
    const QByteArray binary("\x00\x01\xff{rtf", 7);
    auto* data = new QMimeData;
    data->setData("application/x-ledgerwick-entries", binary);
    data->setData("text/plain", "Groceries\t12.00");
    QGuiApplication::clipboard()->setMimeData(data);

    const QList<QKPasteboardItem> saved = QKNSPasteboardAdditions::save();
    ASSERT_EQ(saved.size(), 1);
    // Replacing the contents destroys the earlier data object, so the saved items must hold bytes
    // of their own.
    QGuiApplication::clipboard()->setText("something else");
    QKNSPasteboardAdditions::restore(saved);
    const QMimeData* back = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(back->data("application/x-ledgerwick-entries"), binary);
    EXPECT_EQ(back->data("text/plain"), QByteArray("Groceries\t12.00"));

    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(QKNSPasteboardAdditions::save().isEmpty());
    // Restoring an empty list leaves the clipboard empty.
    QKNSPasteboardAdditions::restore({});
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!now || now->formats().isEmpty());
}
