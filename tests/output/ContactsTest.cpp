/*
 * Checks the way of a contact from vCard bytes to a selectable row. The reader turns cards into
 * people, the list builder turns people into lettered groups with one row an address, the search
 * narrows those rows, and the controller joins all of it to a folder, a search field and a table.
 * The first tests call each stage by itself with data built in memory. The controller tests use
 * real folders, and one of them depends on real time because the rebuild after a change is
 * delayed.
 */
#include "support/QtPrinters.h"

#include "output/QKContactsController.h"
#include "output/contacts/QKContactsList.h"
#include "output/contacts/QKVCardReader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The end line follows the body directly, so a body must close its own last line with CR LF.
QByteArray card(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
}

TEST(VCardReaderTest, ReadsWhatEachVersionWrites)
{
    struct Case {
        const char* name;
        // Raw bytes, because line breaks are part of what is read. A line starting with a space
        // continues the one before and loses just that space, so "5 Long" and "  Road" join to "5
        // Long Road". In quoted-printable a closing "=" joins two lines: "J=C3=" and "=BCrgen"
        // become "J=C3=BCrgen", whose bytes C3 BC are ü in UTF-8.
        QByteArray data;
        QString last, first, middle, organization;
        QStringList addresses;
        bool picture;
    };
    const QByteArray photo = png(4, 4).toBase64();
    // Address parts are separated by semicolons: ";Suite 4;1 Plaza\\, West;Chicago;IL;60601;" puts
    // the suite and the street on lines of their own, then city, region and postal code on one
    // line, with the escaped comma restored. Empty parts leave neither a blank line nor a stray
    // separator, so Leeds stands alone.
    const QList<Case> cases {
        { "3.0 structured name, escapes, two addresses",
            card("N:Smith;Anna;Maria;;\r\nADR;TYPE=HOME:;;12 Main St;Springfield;IL;62701;USA\r\n"
                 "ADR;TYPE=WORK:;Suite 4;1 Plaza\\, West;Chicago;IL;60601;\r\n"),
            "Smith", "Anna", "Maria", "",
            { "12 Main St\nSpringfield, IL 62701\nUSA", "Suite 4\n1 Plaza, West\nChicago, IL 60601" }, false },
        { "folded lines and a grouped address",
            card("N:Long;\r\n Name;;;\r\nitem1.ADR:;;5 Long\r\n  Road;Leeds;;;UK\r\n"), "Long", "Name", "", "",
            { "5 Long Road\nLeeds\nUK" }, false },
        { "2.1 quoted-printable with a soft break",
            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=\n=BCrgen\nEND:"
            "VCARD\n",
            QString::fromUtf8("Müller"), QString::fromUtf8("Jürgen"), "", "", {}, false },
        { "organisation only, inline picture", card("ORG:Acme;Sales\r\nPHOTO;ENCODING=b;TYPE=PNG:" + photo + "\r\n"),
            "", "", "", "Acme", {}, true },
        { "4.0 data URI picture", card("N:Lee;;;;\r\nPHOTO:data:image/png;base64," + photo + "\r\n"), "Lee", "", "", "",
            {}, true },
        { "a linked picture is never fetched", card("N:Far;;;;\r\nPHOTO;VALUE=uri:https://example.invalid/p.png\r\n"),
            "Far", "", "", "", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QKVCardPerson> people = QKVCardReader::peopleFromData(c.data);
        // Fatal, because the lines below index the first person.
        ASSERT_EQ(people.size(), 1);
        EXPECT_EQ(people[0].lastName, c.last);
        EXPECT_EQ(people[0].firstName, c.first);
        EXPECT_EQ(people[0].middleName, c.middle);
        EXPECT_EQ(people[0].organization, c.organization);
        EXPECT_EQ(people[0].addresses, c.addresses);
        EXPECT_EQ(!people[0].imageData.isEmpty(), c.picture);
    }
    // A card left open and one inside another are not people of their own.
    EXPECT_EQ(QKVCardReader::peopleFromData("BEGIN:VCARD\nBEGIN:VCARD\nN:Inner;;;;\nEND:VCARD\nN:Outer;;;;\nEND:VCARD\n"
                                            "BEGIN:VCARD\nN:Open;;;;\n")
                  .size(),
        1);
}

// The UID is made from first name, last name and organisation, so people without any of these all
// get the same empty one.
QKVCardPerson person(const QString& first, const QString& middle, const QString& last, const QString& organization,
    const QStringList& addresses = {}, const QByteArray& image = {})
{
    QKVCardPerson p;
    p.UID = first + last + organization;
    p.firstName = first;
    p.middleName = middle;
    p.lastName = last;
    p.organization = organization;
    p.addresses = addresses;
    p.imageData = image;
    return p;
}

TEST(ContactsListTest, RowsGroupedSortedAndNamedOncePerPerson)
{
    // The people are given out of order to show the sorting. The two without any name, one with an
    // address and one with nothing, lead to a single row between them.
    const QList<QKVCardPerson> people {
        person("Anna", "Maria", "Smith", "", { "1 A St", "2 B St", "3 C St" }, png(100, 30)),
        person("", "", "", "", { "Nowhere 1" }),
        person("", "", "", ""),
        person("", "", "(Jones)", ""),
        person("", "", "", "Acme"),
    };
    // Group headers take up rows too: 0, 2, 4 and 8 are headers, Acme is row 1, Jones row 3,
    // Anna's three addresses rows 5 to 7, and the nameless contact row 9.
    const QList<QKContactEntry> rows = QKContactsList::buildContactsList(people, QKContactsList::FirstNameFirst);
    QStringList shown;
    // The second and third address of a person show an empty name here, so a name appears once
    // however many addresses follow.
    for (qsizetype i = 0; i < rows.size(); ++i)
        shown << (rows[i].isGroupHeader ? "[" + rows[i].displayName + "]" : QKContactsList::nameForRow(rows, i));
    EXPECT_EQ(
        shown, QStringList({ "[A]", "Acme", "[J]", "(Jones)", "[S]", "Anna Maria Smith", "", "", "[No Name]", "" }));
    // The three addresses share one serial number; the picture sits on the first, reduced to 48 × 48.
    EXPECT_EQ(rows[5].serialNumber, rows[7].serialNumber);
    // The source is 100 × 30 and comes out square, while the 40 × 60 picture further down keeps
    // its size, so a height above 48 alone causes no reduction.
    EXPECT_EQ(rows[5].personPicture.size(), QSize(48, 48));
    EXPECT_TRUE(rows[6].personPicture.isNull());
    // The last name is the bold part; an organisation alone is bold itself.
    EXPECT_EQ(rows[5].displayName.mid(rows[5].boldStart, rows[5].boldLength), QStringLiteral("Smith"));
    EXPECT_EQ(rows[1].displayName.mid(rows[1].boldStart, rows[1].boldLength), QStringLiteral("Acme"));
    EXPECT_EQ(rows[5].sortString, QStringLiteral("Smith Anna Maria"));
    // The parentheses are left out of the sort text, which puts "(Jones)" under J.
    EXPECT_EQ(rows[3].sortString, QStringLiteral("Jones"));
    // The name order changes what is shown but not the sort text, which starts with the last name
    // either way. Row 0 is the group header, so the person is at 1.
    const auto lastFirst = QKContactsList::buildContactsList({ people[0] }, QKContactsList::LastNameFirst);
    EXPECT_EQ(lastFirst[1].displayName, QStringLiteral("Smith Anna Maria"));
    EXPECT_EQ(lastFirst[1].sortString, QStringLiteral("Smith Anna Maria"));
    // A narrow picture keeps its size and makes its row as tall as it is.
    EXPECT_EQ(QKContactsList::pictureForImageData(png(40, 60)).size(), QSize(40, 60));
    EXPECT_TRUE(QKContactsList::pictureForImageData("not a picture").isNull());
}

TEST(ContactsListTest, SearchNarrowsTheShownRowsAndCountsPeople)
{
    QKContactsList::Search search;
    // Three people under B and S make five rows with the headers. Nothing in Zoe Brown's name or
    // address contains an "s", so the first search leaves the S header and two people, the three
    // rows that the longer text then searches.
    search.setFullList(QKContactsList::buildContactsList(
        { person("Anna", "", "Smith", "", { "Main St" }), person("Bob", "", "Sánchez", "", { "Side St" }),
            person("Zoe", "", "Brown", "", { "Main Road" }) },
        QKContactsList::FirstNameFirst));
    const qsizetype full = search.fullList().size();
    search.search(QStringLiteral("s"));
    EXPECT_EQ(search.rowsSearched(), full);
    EXPECT_EQ(search.shownPersonCount(), 2); // Smith and Sánchez, under one letter
    search.search(QStringLiteral("sa")); // extends the last text: only the rows shown are searched
    EXPECT_EQ(search.rowsSearched(), 3);
    EXPECT_EQ(search.shownPersonCount(), 1); // Sánchez, without regard to the accent
    search.search(QStringLiteral("s")); // back to the first letter: the full list again
    EXPECT_EQ(search.rowsSearched(), full);
    // This does not extend the last text, so the search starts from the full list; it matches
    // addresses, Main St and Main Road.
    search.search(QStringLiteral("main"));
    EXPECT_EQ(search.shownPersonCount(), 2); // across two groups, the last group included
    search.search(QStringLiteral("xyz"));
    EXPECT_EQ(search.shown().size(), 0);
    EXPECT_EQ(QKContactsList::countText(0), QStringLiteral("0 names/addresses"));
    EXPECT_EQ(QKContactsList::countText(1), QStringLiteral("1 name/address"));
}

TEST(ContactsControllerTest, PicksFromTheFolderAndRebuildsOncePerBurst)
{
    QTemporaryDir folder;
    // The file closes when the lambda returns, so each card is complete on disk before the next
    // step. The lambda returns nothing, as the fatal assertion inside it requires.
    auto writeCard = [&](const QString& name, const QByteArray& body) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(card(body));
    };
    writeCard("anna.vcf", "UID:a\r\nN:Smith;Anna;;;\r\nADR:;;1 Main St;Town;;;\r\nADR:;;2 Side St;Town;;;\r\n");
    writeCard("bob.vcf", "UID:b\r\nN:Brown;Bob;;;\r\nADR:;;3 Hill Rd;City;;;\r\n");

    QKContactsController controller;
    controller.setContactsFolder(folder.path());
    QList<QString> selected;
    QObject::connect(&controller, &QKContactsController::contactSelected,
        [&](const QKContactEntry& entry) { selected << entry.UID; });
    controller.showWindow();
    // Typing and selecting need an active window, so the test stops here if it never becomes one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller));
    EXPECT_EQ(controller.buildCount(), 1);
    // The count goes by address: two for Anna and one for Bob.
    EXPECT_EQ(controller.contactCount()->text(), QStringLiteral("3 names/addresses"));

    // Typing narrows the list; the one row of the selected person stays selected without a new announcement.
    controller.contactsTable()->selectRow(1); // Bob Brown under "B"
    EXPECT_EQ(selected, QStringList { "b" });
    // Only Bob's address, 3 Hill Rd, matches. The keys arrive one at a time, and none of the lists
    // in between may drop or repeat his selection.
    QTest::keyClicks(controller.searchField(), QStringLiteral("hill"));
    EXPECT_EQ(controller.contactCount()->text(), QStringLiteral("1 name/address"));
    EXPECT_EQ(controller.contactsTable()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(selected, QStringList { "b" });

    // Five changes within three seconds rebuild the list once, after the first change's three seconds.
    for (int i = 0; i < 5; ++i) {
        writeCard(QStringLiteral("new%1.vcf").arg(i),
            QByteArray("UID:n") + QByteArray::number(i) + "\r\nN:New;Person;;;\r\n");
        // The wait also runs the event loop, so folder changes and timers are handled meanwhile.
        // Five waits of 400 ms end at about two seconds, before the rebuild is due.
        QTest::qWait(400); // the pace of the changes, five within the three seconds
    }
    EXPECT_EQ(controller.buildCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(controller.buildCount(), 2, 5000);
    // Longer than the three-second delay, so a timer started again by one of the later changes
    // would run out within this wait and show up in the count.
    QTest::qWait(3500); // no second rebuild may follow
    EXPECT_EQ(controller.buildCount(), 2);
    // The search text still applies to the rebuilt list.
    EXPECT_EQ(controller.contactCount()->text(), QStringLiteral("1 name/address"));
    // Without the search text all rows return: the three from before and one for each of the five
    // new people, who have no address.
    controller.searchField()->clear();
    EXPECT_EQ(controller.contactCount()->text(), QStringLiteral("8 names/addresses"));
}

TEST(ContactsControllerTest, UnreadableFolderShowsWhereContactsComeFrom)
{
    QKContactsController controller;
    controller.setContactsFolder(QStringLiteral("/nonexistent/contacts"));
    QStringList messages;
    // The replacement records the message instead of showing it, so the test needs no one to close
    // an alert.
    controller.accessAlert = [&](const QString&, const QString& message) { messages << message; };
    EXPECT_FALSE(controller.buildContactsList());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("/nonexistent/contacts")));
    // A folder that can't be read does not count as a build.
    EXPECT_EQ(controller.buildCount(), 0);
}

} // namespace
