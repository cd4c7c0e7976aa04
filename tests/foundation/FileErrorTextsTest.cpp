#include "foundation/QKError.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileSystemQueries.h"

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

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

// The details of a failed copy or move name each place with its kind of file system, the destination and its folder
// with their permission letters, then the error; a missing item has none of the letters.
TEST(FileErrorTextsTest, CopyAndMoveDetailsNameTheFileSystemsAndPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("Accounts.db");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString destination = dir.filePath("Missing/Accounts.db");
    // The temporary folder's kind of file system, as the system names it ("Linux ext4", "Overlay", …).
    const QString kind = QKNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(dir.path());
    ASSERT_FALSE(kind.isEmpty());
    const QKError failure = error(1, "Couldn't copy.", "The disk is full.");

    const QString expected = QStringLiteral("Source:  %1 (%4)\n\nDestination:  %2 (%4) (---)\n\n"
                                            "Destination Folder:  %3 (%4) (---)\n\nCouldn't copy.\n\nThe disk is full.")
                                 .arg(source, destination, dir.filePath("Missing"), kind);
    EXPECT_EQ(QKErrorController::detailsForCopyItemAt(source, destination, &failure), expected);
    EXPECT_EQ(QKErrorController::detailsForMoveItemAt(source, destination, &failure), expected);
    EXPECT_EQ(QKErrorController::detailsForItemAt(source, nullptr), QStringLiteral("File:  %1 (%2)\n\n").arg(source, kind));

    // Letters: readable and accessible always for a file the process made; writable unless the file is read-only
    // to this user (root writes anyway).
    EXPECT_EQ(QKErrorController::permissionLettersOfItemAt(dir.path()), "rwa");
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner));
    EXPECT_EQ(QKErrorController::permissionLettersOfItemAt(source), ::geteuid() == 0 ? "rwa" : "r-a");
}
