/*
 * Checks that amounts and categories become text documents carrying the character format passed
 * in, and that values which are no amount give null. The test builds a dollar formatter, passes
 * values in as QVariant, and reads back the plain text and the first fragment's format.
 */
#include "foundation/LGRNumberFormatter.h"
#include "interface/controls/QKAttributedFormatting.h"
#include "model/LGRCategory.h"
#include "model/LGRCategoryFormatter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

LGRNumberFormatter dollars()
{
    LGRNumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    formatter.setNumberStyle(LGRNumberFormatter::CurrencyStyle);
    formatter.setCurrencySymbol("$");
    formatter.setCurrencyDecimalSeparator(".");
    formatter.setCurrencyGroupingSeparator(",");
    formatter.setPositiveFormat("\u00A4#,##0.00");
    formatter.setNegativeFormat("-\u00A4#,##0.00");
    return formatter;
}

QTextCharFormat redText()
{
    QTextCharFormat format;
    format.setForeground(Qt::red);
    format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

TEST(AttributedFormatting, AmountsAndCategoriesCarryTheGivenStyle)
{
    LGRNumberFormatter formatter = dollars();
    const auto amount = QKAttributedFormatting::attributedStringForAmount(formatter, 1234.5, redText());
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->toPlainText(), "$1,234.50");
    const QTextCharFormat shown = amount->begin().begin().fragment().charFormat();
    EXPECT_EQ(shown.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(shown.fontWeight(), QFont::Bold);

    // The variant holds only a pointer, so this document has to outlive the call.
    QTextDocument typed("$12.00");
    EXPECT_EQ(QKAttributedFormatting::attributedStringForAmount(formatter, QVariant::fromValue(&typed), redText())
                  ->toPlainText(),
        "$12.00")
        << "styled text counts as its plain text";
    // An empty variant and a list both give null, not an empty document, so callers must check
    // before using the result.
    EXPECT_EQ(QKAttributedFormatting::attributedStringForAmount(formatter, QVariant(), redText()), nullptr);
    EXPECT_EQ(
        QKAttributedFormatting::attributedStringForAmount(formatter, QVariant(QVariantList()), redText()), nullptr);

    auto home = LGRCategory::categoryWithDictionary({{"name", "Home"}});
    LGRCategoryFormatter categories;
    const auto category
        = QKAttributedFormatting::attributedStringForCategory(categories, QVariant::fromValue(home), redText());
    // Stops the test here on null, before the next line dereferences it.
    ASSERT_TRUE(category);
    EXPECT_EQ(category->toPlainText(), "Home");
}
