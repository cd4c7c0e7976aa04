#include "foundation/QKError.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace QKNSErrorAdditions;

namespace {

QKError error(int64_t code, const QString& description, const QString& reason = QString())
{
    QKError made = QKError::withDomainCodeDescription(QKOrlixErrorDomain, code, description);
    made.localizedFailureReason = reason;
    return made;
}

TEST(FileErrorTextsTest, DescriptionsAndFailureReasons)
{
    EXPECT_EQ(localizedDescriptionAndFailureReason(error(1, "Couldn't copy.")), QStringLiteral("Couldn't copy."));
    EXPECT_EQ(
        localizedDescriptionAndFailureReason(error(1, "", "The disk is full.")), QStringLiteral("The disk is full."));
    EXPECT_EQ(localizedDescriptionAndFailureReason(error(1, "Couldn't copy.", "The disk is full.")),
        QStringLiteral("Couldn't copy.\n\nThe disk is full."));
    EXPECT_EQ(localizedDescriptionAndFailureReason(QKError()), QString());
    EXPECT_TRUE(descriptionAndFailureReason(error(7, "Text", "Why"))
                    .startsWith(QStringLiteral("Error Domain=OrlixErrorDomain Code=7 \"Text\"")));
    EXPECT_TRUE(descriptionAndFailureReason(error(7, "Text", "Why")).endsWith(QStringLiteral("\n\nWhy")));

    // Without a reason of its own an error explains itself by its underlying errors, one empty line apart.
    QKError outer = error(1, "Couldn't save.");
    outer.underlyingErrors = { error(2, "First."), error(3, "Second.", "Because.") };
    EXPECT_EQ(underlyingErrorsDescription(outer), QStringLiteral("First.\n\nSecond.\n\nBecause."));
    EXPECT_EQ(
        localizedDescriptionAndFailureReason(outer), QStringLiteral("Couldn't save.\n\nFirst.\n\nSecond.\n\nBecause."));
    EXPECT_EQ(underlyingErrorsDescription(error(1, "x")), QString());
}

TEST(FileErrorTextsTest, UnderlyingErrorsWithCodeSearchDepthFirstAndStopAtAMatch)
{
    QKError inner = error(5, "inner match");
    QKError nestedMatch = error(5, "outer match");
    nestedMatch.underlyingErrors = { error(5, "hidden below a match") };
    QKError other = error(9, "other");
    other.underlyingErrors = { inner };
    QKError top = error(1, "top");
    top.underlyingErrors = { other, nestedMatch, error(6, "no") };
    const QList<QKError> found = underlyingErrorsWithCode(top, 5);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].localizedDescription, QStringLiteral("inner match"));
    EXPECT_EQ(found[1].localizedDescription, QStringLiteral("outer match"));
}

TEST(FileErrorTextsTest, ErrorPlaces)
{
    EXPECT_EQ(QKErrorParameterDescription(nullptr), QString());
    EXPECT_EQ(QKErrorParameterLocalizedDescription(nullptr), QString());
    EXPECT_EQ(QKClearPointer(nullptr), nullptr);
    QKError place = QKError::withPOSIXCode(ENOENT, QStringLiteral("/x"));
    EXPECT_TRUE(QKErrorParameterLocalizedDescription(&place).contains(QStringLiteral("/x")));
    EXPECT_TRUE(
        QKErrorParameterDescription(&place).startsWith(QStringLiteral("Error Domain=NSPOSIXErrorDomain Code=2")));
    EXPECT_EQ(QKClearPointer(&place), &place);
    EXPECT_TRUE(place.isNull());
    EXPECT_EQ(QKErrorParameterLocalizedDescriptionAndFailureReason(&place), QString());
}

} // namespace
