#include "foundation/QKStringEncodings.h"
#include "import/windows/LGRImportOptionsControls.h"

#include <QComboBox>
#include <QSet>
#include <gtest/gtest.h>

namespace {

uint64_t encodingAt(const QComboBox& box, int index)
{
    return box.itemData(index).value<qulonglong>();
}

// The three usual encodings lead, then a separator, then every other encoding once, by name; the default 8-bit
// encoding is selected. Filling twice gives the same menu, and a stored choice selects its item (or none).
TEST(EncodingMenuTest, TheMenuOffersEveryEncodingOnceWithTheUsualOnesFirst)
{
    QComboBox box;
    box.addItem(QStringLiteral("left over"), 999);
    for (int round = 0; round < 2; ++round) {
        LGRImportOptionsControls::populateEncodingMenu(&box);
        const QList<QKStringEncoding> available = QKStringEncodings::availableStringEncodings();
        ASSERT_EQ(box.count(), available.size() + 1) << "round " << round;
        EXPECT_EQ(encodingAt(box, 0), QKStringEncodings::defaultCStringEncoding());
        EXPECT_EQ(encodingAt(box, 1), QKUnicodeStringEncoding);
        EXPECT_EQ(encodingAt(box, 2), QKUTF8StringEncoding);
        EXPECT_FALSE(box.itemData(3).isValid()) << "a separator follows the usual three";
        QSet<uint64_t> seen;
        QString previous;
        for (int i = 0; i < box.count(); ++i) {
            if (i == 3)
                continue;
            const uint64_t encoding = encodingAt(box, i);
            EXPECT_TRUE(available.contains(encoding)) << encoding;
            EXPECT_FALSE(seen.contains(encoding)) << encoding;
            seen.insert(encoding);
            EXPECT_EQ(box.itemText(i), QKStringEncodings::localizedNameOfStringEncoding(encoding));
            if (i > 4) {
                EXPECT_LE(previous, box.itemText(i));
            }
            previous = box.itemText(i);
        }
        EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(&box), QKStringEncodings::defaultCStringEncoding());
    }

    // Numbers above 32 bits survive the round trip through the item's data.
    LGRImportOptionsControls::selectEncoding(&box, QKUTF16LittleEndianStringEncoding);
    EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(&box), QKUTF16LittleEndianStringEncoding);
    LGRImportOptionsControls::selectEncoding(&box, 0x12345);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(&box), 0u);
}

} // namespace
