/*
 * Drives copy and paste of register entries from end to end and checks the result both in the
 * account in memory and in SQL read from the document. Data runs from the selected entries into
 * the clipboard's QMimeData formats, and from there through pasteFromPasteboard into the account
 * the window shows. Some tests fill the clipboard by copying; others build the property list by
 * hand to reach input that a copy would not give. The document and its controller are shared
 * through the fixture, and where a test replaces or closes them, the controller goes first.
 */
#include "RegisterFixture.h"

#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccountEntryType.h"
#include "platform/LWPropertyList.h"
#include "register/LGREntryPasteboard.h"

#include <QKeySequence>
#include "support/ConnectionFaults.h"

#include "foundation/QKErrorController.h"
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <cmath>

using lwtest::RegisterFixture;

// The helpers count stored rows, so a test can tell an entry that reached the database from one
// that exists in memory alone.
class EntryPaste : public RegisterFixture {
protected:
    // Counts the whole table. Tests take the number before a paste and compare it afterwards,
    // which reveals a creator row added by the pasted data.
    int64_t creators(LGRAccountsDocument& of) { return storedNumber(of, "SELECT count(*) FROM creators"); }
    // The single idee argument fills both placeholders, the creator and the number, because an
    // account is identified by the pair.
    int64_t entriesOf(LGRAccountsDocument& of, const LGRAccount& account)
    {
        return storedNumber(
            of, "SELECT count(*) FROM entries WHERE accountCreator=? AND accountNumber=?", account.idee());
    }
};

// Copy in one document, paste into another: the formats are there, categories come by full name, a transfer
// arrives unlinked, a split entry keeps its lines, and the check address stays behind.
TEST_F(EntryPaste, BetweenTwoDocuments)
{
    auto a = addAccount(*document, "Checking");
    auto b = addAccount(*document, "Savings");
    // The entry is made with 0.0, while its two lines add up to -20.0 + -5.0 = -25.0. The pasted
    // copy must report -25.0.
    auto split = addEntry(*a, 20260301, 0.0, "Hardware Barn");
    split->setIsDebit(true);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        document->addCategoryWithFullName("Home:Repairs")->idee(), "Paint", "Hardware Barn", -20.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        document->addCategoryWithFullName("Home:Tools")->idee(), "Drill", "Hardware Barn", -5.0);
    split->setCategory(document->addCategoryWithFullName("Home")->idee());
    // A check address that is not null is needed here; otherwise the null expected after the paste
    // would prove nothing.
    split->setCheckAddress(UIID { 0, 4242 });
    // Written after the lines, category and check address are set, so the stored entry has them
    // too.
    ASSERT_TRUE(split->writeToSQLite3(document->database()));
    auto out = addEntry(*a, 20260302, -40.0, "Savings");
    auto in = addEntry(*b, 20260302, 40.0, "Checking");
    link(out, in);
    auto& window = showRegister(a);
    // The selection order matters below: the split entry is item 0 of the copied array and the
    // transfer is item 1.
    window.entryOutlineViewController()->selectEntries({ split, out });
    window.controls()->entryList_Outline()->setFocus();
    // This test copies with the real key press, so the outline's handling of Ctrl+C is covered as
    // well. Other tests call copySelectedEntries directly.
    QTest::keyClick(window.controls()->entryList_Outline(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    for (const QString& type : { LGREntryPasteboard::versionType, LGREntryPasteboard::documentIDType,
             LGREntryPasteboard::sessionIDType, LGREntryPasteboard::accountIDType, LGREntryPasteboard::entryDataType })
        EXPECT_TRUE(copied->hasFormat(type)) << type.toStdString();
    // An identity travels as 20 bytes, the same length as the 16 + 4 bytes put together by hand in
    // the malformed clipboard test.
    EXPECT_EQ(copied->data(LGREntryPasteboard::accountIDType).size(), 20);
    EXPECT_EQ(QString::fromUtf8(copied->data(LGREntryPasteboard::documentIDType)), document->documentID());
    EXPECT_TRUE(copied->text().contains("Hardware Barn"));
    const auto array
        = LWPropertyList::readData(copied->data(LGREntryPasteboard::entryDataType), LWPropertyList::Strict);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->toList().size(), 2);
    // The category travels as a dictionary with its full name, which lets another document find or
    // create it by path.
    EXPECT_EQ(array->toList().at(0).toMap().value("category").toMap().value("fullName").toString(), "Home");
    EXPECT_EQ(array->toList().at(1).toMap().value("linkedAccount").toByteArray().size(), 20);
    // The first window is closed before the second document opens, but the first document stays
    // alive, so `split` can still be compared with its pasted copy.
    controller->close();
    controller.reset();

    ASSERT_TRUE(openDocument(dir.filePath("Other.lwaccounts"), second));
    auto target = addAccount(*second, "Target");
    // Taken after the target account is added, so that the comparison covers the paste alone.
    const int64_t creatorsBefore = creators(*second);
    // This document does not go through showRegister, so its opening state is set and its
    // controller is built, shown and closed by the test itself.
    second->setOpeningState(LGROpeningState::Open);
    LGRAccountsDocumentController other(second.get());
    other.window()->show();
    other.selectAccount(target);
    ASSERT_TRUE(other.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    // The count must be back at 0 once the paste is over; the cancelled paste in the last test is
    // held to the same rule.
    EXPECT_EQ(second->canSaveOrSyncCount(), 0);
    EXPECT_EQ(entriesOf(*second, *target), 2);
    EXPECT_EQ(creators(*second), creatorsBefore);
    ASSERT_EQ(target->entries().size(), 2);
    const auto& pastedSplit = target->entries().at(0);
    const auto& pastedTransfer = target->entries().at(1);
    // A pasted entry is a new entry with an identity of its own, not a second copy under the old
    // one.
    EXPECT_NE(pastedSplit->idee(), split->idee());
    EXPECT_EQ(pastedSplit->splitLineItems().size(), 2);
    EXPECT_DOUBLE_EQ(pastedSplit->amount(), -25.0);
    EXPECT_TRUE(pastedSplit->isDebit());
    EXPECT_TRUE(second->categoryWithFullName("Home:Repairs"));
    EXPECT_EQ(second->categoryWithIdee(pastedSplit->splitLineItems().at(1)->category())->fullName(), "Home:Tools");
    EXPECT_TRUE(QKIdeeIsNull(pastedSplit->checkAddress()));
    EXPECT_FALSE(pastedTransfer->isLinked());
    // Reads the flags from the database as well, since a Linked bit left in the stored row would
    // not show in the object in memory.
    EXPECT_EQ(
        storedNumber(*second, "SELECT entryFlags FROM entries WHERE creator=? AND number=?", pastedTransfer->idee())
            & LGREntryFlags::Linked,
        0);
    // The pasted entries become the selection, here both of them.
    EXPECT_EQ(other.entryOutlineViewController()->selectedEntries().size(), 2);
    other.close();
}

// Within one document a transfer pasted into a third account is made again with its other half.
TEST_F(EntryPaste, TransferInTheSameDocumentGetsANewPartner)
{
    auto a = addAccount(*document, "A");
    auto b = addAccount(*document, "B");
    auto c = addAccount(*document, "C");
    auto out = addEntry(*a, 20260302, -40.0, "B");
    auto in = addEntry(*b, 20260302, 40.0, "A");
    link(out, in);
    auto& window = showRegister(a);
    window.entryOutlineViewController()->selectEntries({ out });
    window.controls()->entryList_Outline()->copySelectedEntries();
    // The clipboard still holds the half from A. C is neither side of that transfer, so the paste
    // can build a new pair between C and B.
    window.selectAccount(c);
    ASSERT_TRUE(window.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    ASSERT_EQ(c->entries().size(), 1);
    // B held one entry before the paste. The second is the new partner, which the paste added to
    // an account that is not on screen.
    ASSERT_EQ(b->entries().size(), 2);
    const auto pasted = c->entries().first();
    const auto partner = b->entries().last();
    EXPECT_TRUE(pasted->isLinked());
    // The link must be set on both halves, each naming the other's identity.
    EXPECT_EQ(pasted->linkedEntry(), partner->idee());
    EXPECT_EQ(partner->linkedEntry(), pasted->idee());
    // The partner names the account pasted into, not A, where the copied half came from.
    EXPECT_EQ(partner->toFrom(), "C");
    EXPECT_EQ(entriesOf(*document, *b), 2);
    // The copied pair keeps its own link; the paste must not point the old entry at the new
    // partner.
    EXPECT_EQ(out->linkedEntry(), in->idee());
}

// Outside data is checked: a malformed clipboard breaks nothing and adds no creator; unknown flag bits are dropped
// and the side follows the amount.
TEST_F(EntryPaste, MalformedClipboardBreaksNothing)
{
    auto target = addAccount(*document, "Target");
    auto& window = showRegister(target);
    const int64_t creatorsBefore = creators(*document);
    // Well formed at 16 + 4 = 20 bytes, but made up for this test. The length 4 is passed
    // explicitly because the literal contains zero bytes, and without it the array would end after
    // the first byte.
    const QByteArray foreignIdentity = QByteArray(16, '\x5a') + QByteArray("\x01\x00\x00\x00", 4);
    // Five items, of which two can be pasted. The first has usable basics with broken identities,
    // links and category around them; the fourth is a split with one broken category. A date that
    // is text, an amount that is NaN and an item that is no dictionary each cost that item alone,
    // not the whole paste.
    const QVariantList entries = {
        QVariantMap { { "date", 20260301 }, { "idee", QByteArray(7, 'x') }, { "entryFlags", qint64(0xFFFF0000u | 0x2) },
            { "amount", -12.345 }, { "description", "Flags" }, { "toFrom", "Shop" }, { "category", "Food" },
            { "type", QVariantMap { { "name", "Card" }, { "isDeposit", false }, { "idee", foreignIdentity } } },
            { "linkedEntry", "not a dictionary" }, { "linkedAccount", QByteArray(3, 'y') } },
        QVariantMap { { "date", "yesterday" }, { "entryFlags", 2 }, { "amount", 1.0 }, { "description", "Bad date" },
            { "toFrom", "" } },
        QVariantMap { { "date", 20260302 }, { "entryFlags", 2 }, { "amount", std::nan("") }, { "description", "NaN" },
            { "toFrom", "" } },
        QVariantMap { { "date", 20260303 }, { "entryFlags", 0x1 }, { "amount", 3.0 }, { "description", "Split" },
            { "toFrom", "" },
            { "splitLineItems",
                QVariantList { QVariantMap { { "amount", 7.0 }, { "category", QVariantMap { { "fullName", 5 } } } },
                    QVariantMap { { "amount", -2.0 }, { "description", "Refund" } } } } },
        QString("an entry that is text"),
    };
    // Allocated without a matching delete because the clipboard takes ownership in setMimeData.
    // The session and account formats are left out, and the paste still succeeds without them.
    auto* data = new QMimeData;
    data->setData(LGREntryPasteboard::versionType, *LWPropertyList::toXMLData(qint64(1)));
    data->setData(LGREntryPasteboard::documentIDType, "SOME-OTHER-DOCUMENT");
    data->setData(LGREntryPasteboard::entryDataType, *LWPropertyList::toXMLData(entries));
    QApplication::clipboard()->setMimeData(data);

    ASSERT_TRUE(window.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    EXPECT_EQ(creators(*document), creatorsBefore);
    ASSERT_EQ(target->entries().size(), 2);
    const auto flags = target->entries().at(0);
    // The mask 0x1FFF7 covers bits 0 to 2 and 4 to 16. Of the 0xFFFF0002 put in above, bits 17 to
    // 31 must therefore be gone.
    EXPECT_EQ(flags->entryFlags() & ~0x1FFF7u, 0u);
    EXPECT_TRUE(flags->isDebit());
    EXPECT_FALSE(flags->isDeposit());
    EXPECT_FALSE(flags->isLinked());
    // The amount is rounded to the cent: -12.345 arrives as -12.35.
    EXPECT_DOUBLE_EQ(flags->amount(), -12.35);
    // The category was given as plain text instead of a dictionary, so the entry ends up without
    // one.
    EXPECT_FALSE(document->categoryWithIdee(flags->category()));
    EXPECT_EQ(target->typeWithIdee(flags->type())->name(), "Card");
    const auto split = target->entries().at(1);
    EXPECT_TRUE(split->isSplit());
    EXPECT_TRUE(split->isDeposit());
    // The lines decide the amount: 7.0 + -2.0 = 5.0 replaces the 3.0 given for the entry. The
    // total is positive, so the entry is a deposit.
    EXPECT_DOUBLE_EQ(split->amount(), 5.0);
    EXPECT_EQ(entriesOf(*document, *target), 2);

    // Without the version or the document identity nothing is pasted.
    QMap<QString, QByteArray> formats;
    // The bytes are copied out first because the clipboard drops `data` as soon as new contents
    // are set, which happens in the first round of the loop below.
    for (const QString& format : data->formats())
        formats.insert(format, data->data(format));
    for (const QString& missing : { LGREntryPasteboard::versionType, LGREntryPasteboard::documentIDType }) {
        auto* partial = new QMimeData;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
            if (it.key() != missing)
                partial->setData(it.key(), it.value());
        }
        QApplication::clipboard()->setMimeData(partial);
        EXPECT_FALSE(window.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    }
    EXPECT_EQ(target->entries().size(), 2);
}

// A paste whose write fails stores nothing and leaves the account's entries and types as they were.
TEST_F(EntryPaste, FailedWriteRestoresMemory)
{
    // The fixture's document is already open, so it is replaced by one opened after the refusal is
    // in place. The controller is released before the document it works on.
    controller.reset();
    document.reset();
    // Inserts into this one table are refused, so the account can still be added and the paste
    // gets as far as storing its entry.
    lwtest::RefuseStatementsOnOpenedConnections refuse(SQLITE_INSERT, "entries");
    ASSERT_TRUE(openDocument(dir.filePath("Refusing.lwaccounts"), document));
    auto target = addAccount(*document, "Target");
    auto& window = showRegister(target);
    const qsizetype types = target->types().size();
    // The entry itself is well formed, which leaves the refused insert as the reason to fail. It
    // brings a new category path and a new type, so there is something to undo besides the entry.
    const QVariantList entries = { QVariantMap { { "date", 20260301 }, { "entryFlags", 1 }, { "amount", -1.0 },
        { "description", "One" }, { "toFrom", "" }, { "category", QVariantMap { { "fullName", "New:Path" } } },
        { "type", QVariantMap { { "name", "Brand new type" }, { "isDeposit", false } } } } };
    auto* data = new QMimeData;
    data->setData(LGREntryPasteboard::versionType, *LWPropertyList::toXMLData(qint64(1)));
    data->setData(LGREntryPasteboard::documentIDType, "ELSEWHERE");
    data->setData(LGREntryPasteboard::entryDataType, *LWPropertyList::toXMLData(entries));
    QApplication::clipboard()->setMimeData(data);
    // The handler clears the reported errors so that the expected failure does not stop the test.
    // It is static, so it is reset right after the paste and does not reach later tests.
    QKErrorController::setDisplayHandler([](QKErrorController* errors, void*) { errors->removeAllErrors(); });
    EXPECT_FALSE(window.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    QKErrorController::setDisplayHandler(nullptr);
    EXPECT_TRUE(target->entries().isEmpty());
    EXPECT_EQ(target->types().size(), types);
    EXPECT_FALSE(document->categoryWithFullName("New:Path"));
    // Each category row stores its own part of the path, so the leaf of "New:Path" is looked up as
    // 'Path'.
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM categories WHERE name='Path'"), 0);
    controller->close();
    controller.reset();
    // The document belongs to the fixture and would outlive the local `refuse`, so its connection
    // is closed here while `refuse` still exists.
    document->closeDatabase();
}

// A dragged file is accepted when it is one file an import reader takes.
TEST(EntryPasteFiles, FileDropTest)
{
    struct Case {
        QList<QUrl> urls;
        bool accepted;
    };
    // The extension is matched whatever its case. Two files are refused even though either would
    // do alone, and a web address is refused despite its fitting extension.
    const QList<Case> cases = {
        { { QUrl::fromLocalFile("/tmp/statement.QFX") }, true },
        { { QUrl::fromLocalFile("/tmp/export.csv") }, true },
        { { QUrl::fromLocalFile("/tmp/picture.png") }, false },
        { { QUrl::fromLocalFile("/tmp/a.qif"), QUrl::fromLocalFile("/tmp/b.qif") }, false },
        { { QUrl("https://example.com/a.qif") }, false },
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(LGRAccountsDocumentController::validateFilenamesPasteboardData(&data), c.accepted)
            << c.urls.first().toString().toStdString();
    }
}

// A transfer pasted into its own other account asks first and arrives as a plain entry; a resolved entry asks
// whether to keep its marks, and Add & Clear clears them.
TEST_F(EntryPaste, QuestionsBeforeTransfersAndMarks)
{
    auto a = addAccount(*document, "A");
    auto b = addAccount(*document, "B");
    auto out = addEntry(*a, 20260302, -40.0, "B");
    auto in = addEntry(*b, 20260302, 40.0, "A");
    link(out, in);
    // The mark is what brings up the second question; the transfer into B brings up the first.
    out->setCleared(true);
    ASSERT_TRUE(out->writeToSQLite3(document->database()));
    auto& window = showRegister(a);
    window.entryOutlineViewController()->selectEntries({ out });
    window.controls()->entryList_Outline()->copySelectedEntries();
    window.selectAccount(b);

    answerAlerts({ { 1 } }); // Cancel the transfer question: nothing is added
    EXPECT_FALSE(window.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    EXPECT_EQ(b->entries().size(), 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);

    // Answers are used in the order the alerts appear. Button 0 goes on with the changed To/From,
    // then button 1 is "Add & Clear".
    answerAlerts({ { 0,
                       [](QKAlert& alert) {
                           EXPECT_EQ(alert.statement(),
                               "This Entry's To/From will be changed because it transfers to or from this Account.");
                       } },
        { 1, [](QKAlert& alert) {
             EXPECT_TRUE(alert.statement().startsWith("Adding this Entry may change"));
             // The "&" of "Add & Clear" is shown as written, not taken as a mnemonic underlining the next letter.
             for (int index : { 1, 2 }) {
                 // QKeySequence::mnemonic is empty when the text has no mnemonic. A bare "&"
                 // followed by a space would yield one, so the button text has to escape it.
                 EXPECT_TRUE(QKeySequence::mnemonic(alert.buttonAtIndex(index)->text()).isEmpty())
                     << alert.buttonAtIndex(index)->text().toStdString();
                 // The accessible name holds the plain words, without the escaping that the
                 // visible text needs.
                 EXPECT_EQ(alert.buttonAtIndex(index)->accessibleName(),
                     index == 1 ? QStringLiteral("Add & Clear") : QStringLiteral("Add & Preserve"));
             }
         } } });
    ASSERT_TRUE(window.pasteFromPasteboard(QApplication::clipboard()->mimeData()));
    // One alert from the cancelled paste and two from this one.
    EXPECT_EQ(alertsSeen, 3);
    ASSERT_EQ(b->entries().size(), 2);
    const auto pasted = b->entries().last();
    EXPECT_FALSE(pasted->isLinked());
    EXPECT_FALSE(pasted->cleared());
    EXPECT_EQ(a->entries().size(), 1); // no second half
}
