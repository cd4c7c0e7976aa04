#include "foundation/QKStringEncodings.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "model/LGRAccount.h"

#include <QComboBox>
#include <QSet>
#include <gtest/gtest.h>

namespace {

uint64_t encodingAt(const QComboBox& box, int index)
{
    return box.itemData(index).value<qulonglong>();
}

// The platform's default (UTF-8 here) and UTF-16 lead, then a separator, then every other encoding once, by name;
// the default is selected. Filling twice gives the same menu, and a stored choice selects its item (or none).
TEST(EncodingMenuTest, TheMenuOffersEveryEncodingOnceWithTheUsualOnesFirst)
{
    QComboBox box;
    box.addItem(QStringLiteral("left over"), 999);
    for (int round = 0; round < 2; ++round) {
        LGRImportOptionsControls::populateEncodingMenu(&box);
        const QList<QKStringEncoding> available = QKStringEncodings::availableStringEncodings();
        ASSERT_EQ(box.count(), available.size() + 1) << "round " << round;
        EXPECT_EQ(encodingAt(box, 0), LGRAccount::defaultCStringEncoding);
        EXPECT_EQ(encodingAt(box, 0), QKUTF8StringEncoding) << "the platform's own, not a one-byte encoding";
        EXPECT_EQ(encodingAt(box, 1), QKUnicodeStringEncoding);
        EXPECT_FALSE(box.itemData(2).isValid()) << "a separator follows the usual ones";
        QSet<uint64_t> seen;
        QString previous;
        for (int i = 0; i < box.count(); ++i) {
            if (i == 2)
                continue;
            const uint64_t encoding = encodingAt(box, i);
            EXPECT_TRUE(available.contains(encoding)) << encoding;
            EXPECT_FALSE(seen.contains(encoding)) << encoding;
            seen.insert(encoding);
            EXPECT_EQ(box.itemText(i), QKStringEncodings::localizedNameOfStringEncoding(encoding));
            if (i > 3) {
                EXPECT_LE(previous, box.itemText(i));
            }
            previous = box.itemText(i);
        }
        EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(&box), LGRAccount::defaultCStringEncoding);
    }

    // Numbers above 32 bits survive the round trip through the item's data.
    LGRImportOptionsControls::selectEncoding(&box, QKUTF16LittleEndianStringEncoding);
    EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(&box), QKUTF16LittleEndianStringEncoding);
    LGRImportOptionsControls::selectEncoding(&box, 0x12345);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(&box), 0u);
}

// A Lithuanian bank's statement in either Baltic encoding: the menu offers it by name, and "už" reads as written.
TEST(EncodingMenuTest, BalticStatementsAreOfferedAndReadAsWritten)
{
    QComboBox box;
    LGRImportOptionsControls::populateEncodingMenu(&box);
    struct Case {
        QKStringEncoding encoding;
        const char* name;
    };
    for (const Case& c : { Case { QKWindowsBalticRimStringEncoding, "Baltic (Windows)" },
             Case { QKISOLatin7StringEncoding, "Baltic (ISO Latin 7)" } }) {
        SCOPED_TRACE(c.name);
        const int item = box.findText(QString::fromLatin1(c.name));
        ASSERT_GE(item, 0);
        EXPECT_EQ(encodingAt(box, item), c.encoding);
        EXPECT_EQ(QKStringEncodings::stringWithDataEncoding(QByteArray("Mokestis u\xFE elektr\xE0"), c.encoding),
            QStringLiteral("Mokestis už elektrą"));
    }
}

} // namespace
