/*
 * Checks how check templates are loaded from a user, a custom and a shipped property list, looked
 * up by identifier or name, and written back to the user's file. Each test gets its own temporary
 * folder, writes the files it needs there and then loads a store that reads those three paths.
 * Alerts go to an object that returns preset answers and counts the calls, so a test picks the
 * branch by setting an answer before it loads. Named errors collect in a list shared by the
 * process, which the fixture empties before and after each test.
 */
#include "support/QtPrinters.h"

#include "foundation/QKErrorController.h"
#include "output/LGRCheckTemplateStore.h"
#include "platform/LWPropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers the alerts with chosen buttons and records what was asked.
class AnsweringUserInterface : public LGRCheckTemplateUserInterface {
public:
    // The comma operator counts the alert first and then returns the preset answer.
    int runPermissionAlert(const QString&) override { return ++permissionAlerts, permissionAnswer; }
    int runFormatAlert(const QString&) override { return ++formatAlerts, formatAnswer; }
    // Merely counts, so the test runs on after a quit and can check that the load itself reported
    // failure.
    void quitApplication() override { ++quits; }
    void revealFile(const QString&) override { ++reveals; }
    int permissionAnswer = 0;
    int formatAnswer = 0;
    int permissionAlerts = 0;
    int formatAlerts = 0;
    int quits = 0;
    int reveals = 0;
};

// Gives a 4 × 3 image of one colour as PNG bytes. The same colour gives the same bytes within a
// run, which lets a test compare untouched data byte for byte.
QByteArray pngOf(const QColor& color)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QVariantMap record(const QString& identifier, const QString& name, const QVariantList& checkElements = {})
{
    return { { "ID", identifier }, { "Name", name }, { "Check Elements", checkElements } };
}

class CheckTemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a folder
        // that was not made.
        ASSERT_TRUE(dir.isValid());
        QKErrors::removeAllErrors();
    }
    void TearDown() override { QKErrors::removeAllErrors(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void writeTemplates(const QString& name, const QVariantList& templates)
    {
        ASSERT_TRUE(LWPropertyList::writeXMLFile(QVariantMap { { "Version", 0 }, { "Templates", templates } }, path(name)));
    }
    // Each call makes a new, unloaded store over the same files, while the answers and counts in
    // ui are shared by all stores of a test.
    LGRCheckTemplateStore store()
    {
        return LGRCheckTemplateStore(path("user.plist"), path("custom.plist"), path("app.plist"), &ui);
    }

    QTemporaryDir dir;
    AnsweringUserInterface ui;
};

// The user's template takes the place of the shipped one with its identifier; lookups ask the user's first; the
// offered list is ordered by name; a user template of an unknown identifier is found but not offered.
TEST_F(CheckTemplateStoreTest, UserTemplatesOverShippedOnesByIdentifier)
{
    // The names are written out of order, so the sorted result can't come from the file order. The
    // user's A replaces Business, which leaves My Business, Voucher and Wallet; Z has no shipped
    // counterpart and drops out.
    writeTemplates("app.plist", { record("B", "Wallet"), record("A", "Business"), record("C", "Voucher") });
    writeTemplates("custom.plist", { record("A", "Custom Business") });
    writeTemplates("user.plist", { record("A", "My Business"), record("Z", "Mine Alone"), record("Z", "Second Z") });
    auto templates = store();
    ASSERT_TRUE(templates.load());

    QStringList offered;
    for (const auto& item : templates.uniqueTemplates())
        offered.append(item.value("Name").toString());
    EXPECT_EQ(offered, QStringList({ "My Business", "Voucher", "Wallet" }));
    // Two user templates carry the identifier Z, and the first in the file wins.
    EXPECT_EQ(templates.templateWithID("Z")->value("Name").toString(), "Mine Alone");
    EXPECT_EQ(templates.templateWithID("A")->value("Name").toString(), "My Business");
    // The custom template gives way to the user's A in the offered list, yet it can still be found
    // by its own name.
    EXPECT_EQ(templates.templateWithName("Custom Business")->value("ID").toString(), "A");
    // Names are compared with regard to case.
    EXPECT_FALSE(templates.templateWithName("my business"));
    // The user's names keep the file order, duplicates of an identifier included.
    EXPECT_EQ(templates.userTemplateNames(), QStringList({ "My Business", "Mine Alone", "Second Z" }));
}

// Images decode on loading and go back as PNG; data that is no image, and keys the program does not know, go back
// unchanged; the templates in memory keep their images.
TEST_F(CheckTemplateStoreTest, ImagesAndUnknownKeysSurviveAWrite)
{
    const QByteArray garbage("not an image at all");
    // The third element holds a valid PNG under the kind Text. It must stay a byte array, which
    // shows that the kind decides about decoding and not whether the bytes would decode.
    QVariantMap userRecord = record("A", "Mine",
        { QVariantMap { { "Kind", "image" }, { "Data", pngOf(Qt::red) }, { "Frame", "{{1, 2}, {3, 4}}" } },
            QVariantMap { { "Data", garbage } }, QVariantMap { { "Kind", "Text" }, { "Data", pngOf(Qt::blue) } } });
    userRecord.insert("Future Key", QVariantList { 1, "two" });
    // The shipped list may be empty, but the file has to exist or the load fails. No custom file
    // is written here, and its absence is no error.
    writeTemplates("app.plist", {});
    writeTemplates("user.plist", { userRecord });
    auto templates = store();
    ASSERT_TRUE(templates.load());

    const QVariantList loaded = templates.userTemplates().first().value("Check Elements").toList();
    EXPECT_EQ(loaded[0].toMap().value("Data").metaType().id(), QMetaType::QImage);
    EXPECT_EQ(loaded[1].toMap().value("Data").toByteArray(), garbage);
    EXPECT_EQ(loaded[2].toMap().value("Data").metaType().id(), QMetaType::QByteArray); // not an image element

    ASSERT_TRUE(templates.writeUserTemplates());
    // Writing needs PNG bytes, but the conversion must not reach the templates in memory, which
    // still hold a QImage afterwards.
    EXPECT_EQ(templates.userTemplates().first().value("Check Elements").toList()[0].toMap().value("Data").metaType().id(),
        QMetaType::QImage);
    // The file is read with the property list reader rather than a second store, whose decoding
    // would hide what is really on disk.
    const auto root = LWPropertyList::dictionaryFromFile(path("user.plist"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->value("Version").toInt(), 0);
    const QVariantMap written = root->value("Templates").toList().first().toMap();
    EXPECT_EQ(written.value("Future Key"), QVariant(QVariantList { 1, "two" }));
    const QVariantList elements = written.value("Check Elements").toList();
    QImage image;
    // The decoded image was encoded anew, so its pixels are compared; the other two elements were
    // never decoded and must match byte for byte.
    ASSERT_TRUE(image.loadFromData(elements[0].toMap().value("Data").toByteArray(), "PNG"));
    EXPECT_EQ(image.pixel(1, 1), QColor(Qt::red).rgb());
    EXPECT_EQ(elements[0].toMap().value("Frame").toString(), "{{1, 2}, {3, 4}}");
    EXPECT_EQ(elements[1].toMap().value("Data").toByteArray(), garbage);
    EXPECT_EQ(elements[2].toMap().value("Data").toByteArray(), pngOf(Qt::blue));
}

// An unusable user file: Create New Templates File sets it aside untouched and loading goes on empty; the next write
// makes a fresh file. Quit loads nothing.
TEST_F(CheckTemplateStoreTest, AnUnusableUserFileIsSetAsideNotDeleted)
{
    writeTemplates("app.plist", { record("A", "Business") });
    // The list breaks off after a key, with its dictionary still open, so it can't be parsed.
    const QByteArray broken("<plist><dict><key>Templates</key>");
    {
        // The inner scope closes the file, which puts its bytes on disk before a store reads them.
        QFile file(path("user.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    // Answer 0 quits. The broken file must stay where it is, since the second half of the test
    // loads it again with answer 1.
    ui.formatAnswer = 0;
    EXPECT_FALSE(store().load());
    EXPECT_EQ(ui.quits, 1);
    EXPECT_TRUE(QKErrors::containsErrorNamed("checkTemplateStoreUnableToInitializeUserTemplates"));

    ui.formatAnswer = 1;
    auto templates = store();
    ASSERT_TRUE(templates.load());
    EXPECT_TRUE(templates.userTemplates().isEmpty());
    EXPECT_FALSE(QFile::exists(path("user.plist")));
    // The part of the name after "unusable" varies, so the file is found by a pattern; exactly one
    // match means it was set aside once.
    const QStringList aside = QDir(dir.path()).entryList({ "user (unusable *).plist" });
    ASSERT_EQ(aside.size(), 1);
    QFile kept(path(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);

    ASSERT_TRUE(templates.writeUserTemplates());
    const auto root = LWPropertyList::dictionaryFromFile(path("user.plist"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->value("Version").toInt(), 0);
    EXPECT_TRUE(root->value("Templates").toList().isEmpty());
}

// The shipped file is required and a present custom file must be readable: either failing fails the load with its
// named error.
TEST_F(CheckTemplateStoreTest, AMissingShippedFileOrABadCustomFileFailsTheLoad)
{
    // With no files at all, both the store's own error and the cause beneath it are recorded.
    EXPECT_FALSE(store().load());
    EXPECT_TRUE(QKErrors::containsErrorNamed("checkTemplateStoreUnableToInitializeApplicationTemplates"));
    EXPECT_TRUE(QKErrors::containsErrorNamed("fileDoesNotExist"));

    QKErrors::removeAllErrors();
    // The shipped file is now in order, so the failure that follows can only come from the custom
    // file.
    writeTemplates("app.plist", { record("A", "Business") });
    {
        QFile file(path("custom.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("garbage");
    }
    EXPECT_FALSE(store().load());
    EXPECT_TRUE(QKErrors::containsErrorNamed("checkTemplateStoreUnableToInitializeCustomTemplates"));
}

} // namespace
