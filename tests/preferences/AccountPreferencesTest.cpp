/*
 * Tests the per-account preferences record: its defaults, the table records it makes on demand,
 * how it is built from a stored dictionary, how its archive is rewritten in a merge, and the list
 * of drawer places. Stored input is deliberately mixed with malformed parts, and the tests check
 * both what is dropped and what is logged about it. A record takes its reminder style from the
 * shared application preferences when it is built, so the test that changes that shared interval
 * has to set it before building each record.
 */
#include "PrefsTestSupport.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRAccountPreferencesStorage.h"
#include "preferences/LGRPreferences.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountPreferences, NewRecordAndTableLookups)
{
    LGRAccountPreferences record;
    EXPECT_TRUE(record.objectForKey("tables").toList().isEmpty());
    EXPECT_FALSE(record.displayExpanded());
    EXPECT_EQ(record.objectForKey("lastEntryDate"), QKNSDateAdditions::dateNumber(LWClock::now()));
    EXPECT_EQ(record.objectForKey("lastCheckNumber"), 0);
    EXPECT_EQ(record.checkPrintingStartingCheckNumber(), 100);
    EXPECT_EQ(record.scheduleReminderIntervalStyle(), 1);
    EXPECT_EQ(record.account().creator, QKNullCreator);

    // Asking about a table makes its record once.
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), -1);
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), -1);
    EXPECT_EQ(record.objectForKey("tables").toList().size(), 1);
    EXPECT_EQ(record.selectedEntryIndexForTableIdentifier("entry"), 0);
    // A null identifier gives -1, unlike the 0 of a fresh table record, and makes no record.
    EXPECT_EQ(record.selectedEntryIndexForTableIdentifier(QString()), -1);
    EXPECT_EQ(record.selectedColumnIdentifierForTableIdentifier("schedule"), "");
    // "entry" and "schedule". The null identifier has not added a third.
    EXPECT_EQ(record.objectForKey("tables").toList().size(), 2);
    EXPECT_FALSE(record.tableWithIdentifier(QString()));

    record.setSelectedRowForTableIdentifier(4, "entry");
    // A row of -1 is ignored by the setter, so the 4 stays.
    record.setSelectedRowForTableIdentifier(-1, "entry");
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), 4);
    record.setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(1, 2) }, "entry");
    EXPECT_EQ(record.selectedIdeesForTableIdentifier("entry"), QList<UIID> { LGRMakeIdee(1, 2) });
    // nullopt takes the key out of the table record instead of storing an empty list.
    record.setSelectedIdeesForTableIdentifier(std::nullopt, "entry");
    EXPECT_FALSE(record.tableWithIdentifier("entry")->contains("selectedIdees"));

    // The first column has no identifier and must be passed over. Two columns are called "date",
    // and the lookup returns the first, with width 80.
    const QVariantList columns { QVariantMap { { "width", 10 } },
        QVariantMap { { "identifier", "date" }, { "width", 80 } },
        QVariantMap { { "identifier", "date" }, { "width", 90 } } };
    record.setSelectedColumnIdentifierSortDescendingSelectedRowColumnsForTableIdentifier(
        "date", true, 7, columns, "reconcile");
    EXPECT_EQ(record.columnWithIdentifierForTableIdentifier("date", "reconcile")->value("width"), 80);
    EXPECT_FALSE(record.columnWithIdentifierForTableIdentifier("amount", "reconcile"));
    EXPECT_TRUE(record.sortDescendingForTableIdentifier("reconcile"));
    EXPECT_EQ(record.selectedRowForTableIdentifier("reconcile"), 7);
    EXPECT_EQ(record.selectedColumnIdentifierForTableIdentifier("reconcile"), "date");

    // A copy's tables are its own.
    const std::shared_ptr<LGRAccountPreferences> copy = record.copy();
    // Changing the copy must not reach the original, so the nested tables have to be separate too,
    // not just the outer record.
    copy->setSelectedRowForTableIdentifier(9, "reconcile");
    EXPECT_EQ(record.selectedRowForTableIdentifier("reconcile"), 7);
    EXPECT_EQ(
        copy->asDictionary().value("tables").toList().size(), record.asDictionary().value("tables").toList().size());
}

TEST(AccountPreferences, BuiltFromAStoredDictionary)
{
    // 1800 seconds is the 30-minute interval that gives style 2. The preferences object is shared,
    // so the value stays in force until it is set to 900 further down.
    LGRPreferences::sharedPreferences()->setScheduleReminderInterval(1800);
    // Must exist before the records are built, since the messages counted below are logged during
    // construction.
    LogCapture log;
    // Of the five table elements, two share the identifier "entry", one is named but has no
    // contents, one has no identifier and one is not a dictionary.
    const QVariantMap stored {
        { "account", QKNSDataAdditions::dataWithUIID(LGRMakeIdee(3, 44)) },
        { "displayExpanded", true },
        { "lastCheckNumber", 1204 },
        { "unknownKey", "dropped" },
        { "tables",
            QVariantList {
                QVariantMap { { "identifier", "entry" }, { "selectedRow", -5 }, { "selectedColumn", "amount" },
                    { "sortDescending", false }, { "columns", QVariantList {} }, { "extra", 1 } },
                QVariantMap { { "identifier", "entry" }, { "sortDescending", true } },
                QVariantMap { { "identifier", "empty" } },
                QVariantMap { { "selectedRow", 3 } },
                QString("not a table"),
            } },
        // The divider's places: a width for what each was decided for; the malformed ones are left out.
        { "drawerPlaces",
            QVariantList {
                QVariantMap { { "for", "1237|1|Sans,12" }, { "width", 311 } },
                QVariantMap { { "for", "1920|1|Sans,14" }, { "width", 0 } },
                QVariantMap { { "for", 1366 }, { "width", 300 } },
                QVariantMap { { "for", "1366|1|Sans,12" }, { "width", "wide" } },
                QString("not a place"),
            } },
    };
    LGRAccountPreferences record(stored);
    EXPECT_EQ(record.account(), LGRMakeIdee(3, 44));
    EXPECT_TRUE(record.displayExpanded());
    EXPECT_EQ(record.objectForKey("lastCheckNumber"), 1204);
    EXPECT_FALSE(record.asDictionary().contains("unknownKey"));
    EXPECT_EQ(record.scheduleReminderIntervalStyle(), 2); // from the application's 30-minute interval
    const QVariantList tables = record.asDictionary().value("tables").toList();
    // Five elements go in and a single table comes out: the two called "entry" are merged into one
    // and the others are dropped.
    ASSERT_EQ(tables.size(), 1);
    // The stored -5 does not survive; the table has -1, the value for no selected row.
    EXPECT_EQ(tables.at(0).toMap().value("selectedRow"), -1);
    EXPECT_TRUE(tables.at(0).toMap().value("sortDescending").toBool()); // the later element wins
    EXPECT_FALSE(tables.at(0).toMap().contains("extra"));
    // Two of the three elements with an identifier have no "columns": the second "entry" and
    // "empty".
    EXPECT_EQ(log.count("No columns defined for account preferences"), 2);
    // Just the first place is complete. The others have a width of 0, a number where the "for"
    // text belongs, a width given as text, or are not dictionaries at all.
    EXPECT_EQ(record.asDictionary().value("drawerPlaces"),
        QVariant(QVariantList { QVariantMap { { "for", "1237|1|Sans,12" }, { "width", qint64(311) } } }));
    // Places that are not a list are said and dropped.
    LGRAccountPreferences wrong(
        QVariantMap { { "account", QKNSDataAdditions::dataWithUIID(LGRMakeIdee(0, 0)) }, { "drawerPlaces", "311" } });
    EXPECT_FALSE(wrong.asDictionary().contains("drawerPlaces"));
    EXPECT_EQ(log.count("drawerPlaces is in wrong format for account preferences"), 1);

    // With 900 seconds in the shared preferences, the next record gets style 1, the same as a new
    // record.
    LGRPreferences::sharedPreferences()->setScheduleReminderInterval(900);
    LGRAccountPreferences withoutAccount(QVariantMap {});
    EXPECT_EQ(withoutAccount.scheduleReminderIntervalStyle(), 1);
    EXPECT_EQ(withoutAccount.account().creator, QKNullCreator);
    // The record before this one was given an account, if one of zeros, so this empty dictionary
    // accounts for the single message.
    EXPECT_EQ(log.count("No Account defined for account preferences"), 1);
}

TEST(AccountPreferences, MergeRewritesTheSelectedIdentities)
{
    LGRAccountPreferences record;
    record.setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(1, 5), LGRMakeIdee(2, 6) }, "entry");
    record.setSelectedRowForTableIdentifier(0, "schedule");
    // Identities of creator 2 have no counterpart and are mapped to nothing; for others the
    // creator goes up by 10, so (1, 5) becomes (11, 5).
    const auto map = [](const UIID& idee) -> std::optional<UIID> {
        if (idee.creator == 2)
            return std::nullopt;
        return LGRMakeIdee(idee.creator + 10, idee.number);
    };
    // The rewrite works on archived bytes and returns new ones, so the result has to be read into
    // a fresh record to be checked.
    const std::optional<QByteArray> rewritten = LGRAccountPreferencesStorage::rewriteSelectedIdees(
        LGRAccountPreferencesStorage::archivedPreferences(record), map);
    ASSERT_TRUE(rewritten);
    LGRAccountPreferences read(LGRAccountPreferencesStorage::preferencesDictionaryFromArchive(*rewritten));
    // The identity mapped to nothing is left out of the list rather than kept with its old value.
    EXPECT_EQ(read.selectedIdeesForTableIdentifier("entry"), QList<UIID> { LGRMakeIdee(11, 5) });
    // A table without selected identities passes through the rewrite unchanged.
    EXPECT_EQ(read.selectedRowForTableIdentifier("schedule"), 0);

    LGRAccountPreferences withoutSelection;
    // With no selection there is nothing to rewrite, and the empty result tells the caller so.
    EXPECT_FALSE(LGRAccountPreferencesStorage::rewriteSelectedIdees(
        LGRAccountPreferencesStorage::archivedPreferences(withoutSelection), map));
}

} // namespace

TEST(AccountPreferences, DrawerPlacesKeepTheNewestFew)
{
    QVariantMap record;
    // Adds 25 places, "1000" to "1024", one more than are kept, so the first is let go. Each width
    // is a quarter of the number, rounded down.
    for (int window = 1000; window < 1025; ++window)
        LGRAccountPreferences::keepDrawerPlace(record, QString::number(window), window / 4);
    // A place decided again moves to the newest end with its new width; the oldest are let go past 24.
    LGRAccountPreferences::keepDrawerPlace(record, "1010", 300);
    // Deciding "1010" again replaced its entry instead of adding one, so the count is still 24.
    EXPECT_EQ(record.value("drawerPlaces").toList().size(), 24);
    // -1 is the answer for a place that is not in the list.
    EXPECT_EQ(LGRAccountPreferences::drawerPlace(record, "1000"), -1);
    // 1001 / 4 is 250. This entry is now the oldest one left and shows that no more than one was
    // let go.
    EXPECT_EQ(LGRAccountPreferences::drawerPlace(record, "1001"), 250);
    EXPECT_EQ(LGRAccountPreferences::drawerPlace(record, "1010"), 300);
    EXPECT_EQ(record.value("drawerPlaces").toList().last().toMap().value("for"), "1010");
}
