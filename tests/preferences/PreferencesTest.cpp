/*
 * Pins down how the preferences object reads, corrects, converts and writes its dictionary, and
 * which file it loads from or saves to. Values go in through initWithDictionary or the setters and
 * are mostly checked through asDictionary, which gives the form kept in the file. Dictionaries of
 * an older version pass through a conversion first, so tests of the current rules state version 7
 * to keep it out of the way. The shared object and the update data live as long as the process, so
 * the fixture resets both, along with the files, around each test. Saving needs the application
 * folder to exist, which is why the tests that save construct it first.
 */
#include "PrefsTestSupport.h"

#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKStringEncodings.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWPropertyList.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Every key of a new preferences object in its file form, written out here so that a changed default shows.
QVariantMap expectedDefaults()
{
    // The import separators follow the default locale at the moment of the call, so this map and
    // the object compared with it must be made under the same locale. The map has 90 entries. The
    // three keys left out are uniqueID, which differs for each object, and
    // lastAccountsFileBookmark and printInfo, which are not written while unset; together they
    // make the 93 that the key list must have.
    const QLocale locale;
    return {
        { "version", 7 },
        { "backupInterval", 7 },
        { "dateFormat", 0 },
        { "amountFormat", 0 },
        { "debitsColor", "0.67059,0.10980,0.00000,1.00000" },
        { "depositsColor", "0.13333,0.56471,0.00000,1.00000" },
        { "useColorsForAccountBalancesAndTotals", true },
        { "useColorsForAccountSummaryBalancesAndTotals", true },
        { "futureEntriesAlpha", 0.5 },
        { "entryFont", "orlix-default" },
        { "entryFontSize", 12 },
        { "accountsFont", "orlix-default" },
        { "accountsFontSize", 12 },
        { "otherListsFont", "orlix-default" },
        { "otherListsFontSize", 12 },
        { "showAccountsDrawer", true },
        { "accountsDrawerEdge", 2 },
        { "accountsListBalanceMode", 0 },
        { "saveFilterSettings", false },
        { "filterBehaviorAfterChangingEntries", 0 },
        { "checkForUpdates", true },
        { "entryRemoveConfirm", true },
        { "italicizeFutureEntries", true },
        { "scheduleRemoveConfirm", true },
        { "numberChecksAutomatically", true },
        { "askToChangeCaseInEntryDetails", false },
        { "automaticallyEnterDecimalSeparator", true },
        { "showMatchingItemsInEntryDetailMenus", true },
        { "automaticallyPopUpEntryDetailMenus", true },
        { "expandEntriesAfterSplitting", false },
        { "accountListSortDescending", false },
        { "accountListSortKey", "accounts" },
        { "showCurrencySymbol", true },
        { "balanceMode", 0 },
        { "selectWhichFieldFirstWhenAddingEntries", 0 },
        { "selectWhichFieldFirstWhenChangingEntries", 1 },
        { "defaultDateWhenAddingEntries", 0 },
        { "scheduleReminderInterval", 900 },
        { "speakEntriesStyle", 0 },
        { "speakEntryAmounts", false },
        { "pauseBetweenSpokenEntries", 1.8 },
        { "accountsDrawerWidth", -1.0 },
        { "QIFExportDateFormat", "M/d/yy" },
        { "QIFExportAccount", -5 },
        { "QIFExportEncoding", 4 },
        { "textExportDataFormat", 0 },
        { "textExportDateFormat", "M/d/yy" },
        { "textExportAccount", -5 },
        { "textExportEncoding", 4 },
        { "textExportIncludeSplitLineItems", true },
        { "textExportIncludeParentEntryAmounts", true },
        { "QIFImportEncoding", qint64(QKUTF8StringEncoding) },
        { "QIFImportDateFormat", 0 },
        { "QIFImportDecimalSeparator", locale.decimalPoint() },
        { "QIFImportThousandsSeparator", locale.groupSeparator() },
        { "QIFImportZeroAmountsAsDeposits", false },
        { "QIFImportAllCategories", false },
        { "QIFImportSplitLineItems", true },
        { "QIFImport_SwapOptions_ToFrom", 1 },
        { "QIFImport_SwapOptions_Category", 0 },
        { "QIFImport_SwapOptions_Description", 2 },
        { "scheduleLookAhead", 1 },
        { "scheduleLookAheadType", 0 },
        { "scheduleReminderBalanceMode", 2 },
        { "entrySplitSectionSize", "{492, 242}" },
        { "entryNotesSectionSize", "{492, 216}" },
        { "entrySplitExchangedColumnWidth", 103 },
        { "allAccountsCategoriesSectionSize", "{452, 252}" },
        { "preferencesCategoriesSectionSize", "{467, 252}" },
        { "preferencesCurrenciesSectionSize", "{467, 315}" },
        { "preferencesCategoriesColumnWidths", QVariantMap { { "category", 367 }, { "inUse", 40 } } },
        { "preferencesCurrenciesColumnWidths",
            QVariantMap { { "currency", 64 }, { "description", 216 }, { "inUse", 40 }, { "basePerCurrency", 86 } } },
        { "accountsDrawerAmountsInBaseCurrency", true },
        { "summaryListWidth", 200 },
        { "allAccountsBalanceMode", 0 },
        { "entryPrintLayoutMode", 0 },
        { "entryPrintFontSize", 10 },
        { "entryPrintUseShortestDateFormat", false },
        { "entryPrintPrintSplitLineItems", true },
        { "entryPrintPrintHorizontalGridLines", false },
        { "entryPrintPrintVerticalGridLines", false },
        { "autofillCategories", true },
        { "accountsFileLocation", "~/.local/share/Orlix Software, Inc./Ledgerwick 2" },
        { "highestBundleVersion", 0 },
        { "listHighlightStyle", 81 },
        { "entryListsGridColor", "0.87000,0.87000,0.87000,1.00000" },
        { "nonEntryListsGridColor", "0.76000,0.76000,0.76000,1.00000" },
        { "alternatingRowColors", LGRPreferences::defaultAlternatingRowColors() },
        { "dontShowScheduleMayNotRepeatAsExpected", false },
        { "quitWhenDocumentIsClosed", true },
    };
}

// A value of a kind the key does not keep.
QVariant wrongKindFor(LGRPreferences::ValueType type)
{
    // Keys kept as text get a number, and dictionaries get a list. The rest get the text "12",
    // which could be turned into a number, so a reader that converts strings instead of checking
    // the kind would be caught.
    switch (type) {
    case LGRPreferences::ValueType::String:
    case LGRPreferences::ValueType::Colour:
    case LGRPreferences::ValueType::Size:
        return qint64(5);
    case LGRPreferences::ValueType::Dictionary:
        return QVariantList { 1, 2 };
    case LGRPreferences::ValueType::Data:
        return QString("not data");
    default:
        return QString("12");
    }
}

class PreferencesTest : public ::testing::Test {
protected:
    // Deleting the files alone is not enough, because the shared object keeps its values in memory
    // until init() puts the defaults back. updateData() gives access to the stored map itself, so
    // clearing it here also affects later conversions.
    void SetUp() override
    {
        QDir(LGRApplicationSupportPath()).removeRecursively();
        for (const QString& legacy : LGRLegacyPreferencesFilePaths())
            QFile::remove(legacy);
        LGRPreferences::sharedPreferences()->init();
        LGRPreferences::updateData().clear();
    }
    void TearDown() override { SetUp(); }

    // The map is taken by value, so the caller's dictionary keeps its uniqueID for further checks.
    static QVariantMap withoutUniqueID(QVariantMap dictionary)
    {
        dictionary.remove("uniqueID");
        return dictionary;
    }
};

TEST_F(PreferencesTest, EveryKeyHasItsDefault)
{
    LGRPreferences preferences;
    const QVariantMap dictionary = preferences.asDictionary();
    // A new key has to be added to this count and, if it has a default that is written, to the
    // expected map as well.
    EXPECT_EQ(LGRPreferences::keys().size(), 93);
    EXPECT_EQ(withoutUniqueID(dictionary), expectedDefaults());
    // 36 is the length of a UUID in text form: 32 digits and 4 hyphens. The next line checks that
    // a second new object gets a different one.
    EXPECT_EQ(dictionary.value("uniqueID").toString().size(), 36);
    EXPECT_NE(dictionary.value("uniqueID"), LGRPreferences().asDictionary().value("uniqueID"));
    // Nothing set yet, so not written.
    EXPECT_FALSE(dictionary.contains("lastAccountsFileBookmark"));
    EXPECT_FALSE(dictionary.contains("printInfo"));
    EXPECT_TRUE(preferences.automaticallyEnterDecimalSeparator());
    EXPECT_EQ(preferences.debitsColor(), LGRPreferences::defaultDebitsColor());
    // The getters return usable values where the dictionary has text: "{492, 242}" comes back as a
    // size, and the "~" path as the full folder path.
    EXPECT_EQ(preferences.entrySplitSectionSize(), QSizeF(492, 242));
    EXPECT_EQ(preferences.accountsFileLocation(), LGRApplicationSupportPath());
}

// Each key in turn holds a value of another kind: the default stays, and one line says so unless the key is silent.
TEST_F(PreferencesTest, ValueOfTheWrongKindKeepsTheDefaultAndIsLogged)
{
    const QVariantMap defaults = expectedDefaults();
    for (const LGRPreferences::Key& key : LGRPreferences::keys()) {
        const QString name = key.name;
        // The version decides which conversions run, so a wrong value there would test something
        // else.
        if (name == "version")
            continue;
        SCOPED_TRACE(name.toStdString());
        LogCapture log;
        // With only the version and the one bad key present, the other keys are missing and may
        // log lines of their own. Those are worded differently, so the count below sees just the
        // line for this key.
        QVariantMap dictionary { { "version", 7 }, { name, wrongKindFor(key.type) } };
        LGRPreferences preferences;
        preferences.initWithDictionary(dictionary);
        const QVariantMap read = preferences.asDictionary();
        // There is no fixed default to compare with, so a freshly made identifier is recognised by
        // its length. For the two unset keys both sides of the other comparison are an invalid
        // QVariant, which shows that the bad value was dropped.
        if (name == "uniqueID")
            EXPECT_EQ(read.value(name).toString().size(), 36);
        else
            EXPECT_EQ(read.value(name), defaults.value(name));
        EXPECT_EQ(log.count(name + " is in wrong format for LGRPreferences."), key.silent ? 0 : 1);
    }
}

TEST_F(PreferencesTest, MissingKeysAreLoggedInTheirOwnForm)
{
    LogCapture log;
    LGRPreferences preferences;
    preferences.initWithDictionary(QVariantMap { { "version", 7 } });
    // Two wordings are in use, and which one applies depends on the key. Each may appear only
    // once.
    EXPECT_EQ(log.count("No backupInterval defined for LGRPreferences."), 1);
    EXPECT_EQ(log.count("debitsColor not defined for LGRPreferences."), 1);
    EXPECT_EQ(log.count("No accountListSortKey defined for LGRPreferences."), 1);
    // These keys are silent when missing: not a single line may mention them, in either wording.
    EXPECT_EQ(log.lines.filter("amountFormat").size(), 0);
    EXPECT_EQ(log.lines.filter("accountsDrawerEdge").size(), 0);
    EXPECT_EQ(withoutUniqueID(preferences.asDictionary()), expectedDefaults());
}

TEST_F(PreferencesTest, ReadingAppliesTheKeysOwnRules)
{
    // One dictionary as it might be stored, the key to look at, and the value that asDictionary
    // must give for it after reading.
    struct Case {
        QVariantMap stored;
        const char* key;
        QVariant expected;
    };
    // Out-of-range values are corrected, not refused. A size of {300, 100} is raised in both
    // directions to {492, 250}, while {600.5, 300} is above the minimum and stays. The look-ahead
    // limit depends on the type stored beside it: 40 becomes 24 with type 2 and stays 40 with type
    // 0. A colour with two parts reads as opaque black, not as the default. A number is accepted
    // for a switch, and 14.9 is cut to 14, not rounded. The encoding 0x80000632 is beyond a signed
    // 32-bit integer and must not turn negative.
    const QList<Case> cases = {
        { { { "QIFExportAccount", 3 } }, "QIFExportAccount", -5 },
        { { { "QIFExportAccount", -10 } }, "QIFExportAccount", -10 },
        { { { "textExportAccount", -1 } }, "textExportAccount", -1 },
        { { { "entrySplitSectionSize", "{300, 100}" } }, "entrySplitSectionSize", "{492, 250}" },
        { { { "entryNotesSectionSize", "{600.5, 300}" } }, "entryNotesSectionSize", "{600.5, 300}" },
        { { { "backupInterval", 0 } }, "backupInterval", 0 },
        { { { "scheduleLookAheadType", 2 }, { "scheduleLookAhead", 40 } }, "scheduleLookAhead", 24 },
        { { { "scheduleLookAheadType", 3 }, { "scheduleLookAhead", 5 } }, "scheduleLookAhead", 0 },
        { { { "scheduleLookAheadType", 0 }, { "scheduleLookAhead", 40 } }, "scheduleLookAhead", 40 },
        { { { "debitsColor", "0.1,0.2" } }, "debitsColor", "0.00000,0.00000,0.00000,1.00000" },
        { { { "depositsColor", "0.5, 0.25 ,1,0.5" } }, "depositsColor", "0.50000,0.25000,1.00000,0.50000" },
        { { { "futureEntriesAlpha", 0.25 } }, "futureEntriesAlpha", 0.25 },
        { { { "showAccountsDrawer", 0 } }, "showAccountsDrawer", false },
        { { { "entryFontSize", 14.9 } }, "entryFontSize", 14 },
        { { { "QIFImportEncoding", qint64(0x80000632) } }, "QIFImportEncoding", qint64(0x80000632) },
        { { { "accountsFileLocation", "~/Documents/Accounts.lwaccounts" } }, "accountsFileLocation",
            "~/Documents/Accounts.lwaccounts" },
        { { { "uniqueID", "INSTALLATION-1" } }, "uniqueID", "INSTALLATION-1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QVariantMap stored = c.stored;
        stored.insert("version", 7);
        LGRPreferences preferences;
        preferences.initWithDictionary(stored);
        EXPECT_EQ(preferences.asDictionary().value(c.key), c.expected);
    }

    LGRPreferences preferences;
    preferences.initWithDictionary(QVariantMap { { "version", 7 }, { "accountsFileLocation", "~/Documents/A" } });
    EXPECT_EQ(preferences.accountsFileLocation(), lwtest::isolatedHome() + "/Documents/A");
    // A place in the user's own home folder, outside the program's home, is kept with "!".
    const QString ownHome = QKNSStringAdditions::realHomeDirectory();
    // The two homes must differ for the next checks to mean anything: if they were the same, the
    // path would lie inside the program's home, which is written with "~".
    ASSERT_NE(ownHome, lwtest::isolatedHome());
    preferences.setAccountsFileLocation(ownHome + "/Money/Accounts.lwaccounts");
    EXPECT_EQ(preferences.asDictionary().value("accountsFileLocation"), "!/Money/Accounts.lwaccounts");
    preferences.initWithDictionary(
        QVariantMap { { "version", 7 }, { "accountsFileLocation", "!/Money/Accounts.lwaccounts" } });
    EXPECT_EQ(preferences.accountsFileLocation(), ownHome + "/Money/Accounts.lwaccounts");
    // Zero set through the setter does not come back from the getter, which answers the default 7,
    // although a stored 0 stays 0 in the dictionary, as the table above shows.
    preferences.setBackupInterval(0);
    EXPECT_EQ(preferences.backupInterval(), 7);
    // The type goes first because it decides the limit. For type 1 that is 52, so 99 comes back as
    // 52.
    preferences.setScheduleLookAheadType(1);
    preferences.setScheduleLookAhead(99);
    EXPECT_EQ(preferences.scheduleLookAhead(), 52);
    // Raising the minimum takes effect at once on the current size: the default 467 by 252 grows
    // to 500 by 260 without the size itself being set.
    preferences.setMinPreferencesCategoriesSectionSize(QSizeF(500, 260));
    EXPECT_EQ(preferences.preferencesCategoriesSectionSize(), QSizeF(500, 260));
}

TEST_F(PreferencesTest, OlderVersionsAreConverted)
{
    LGRPreferences current;
    current.initWithDictionary(QVariantMap { { "version", 7 }, { "uniqueID", "KEEP" } });
    const QString fresh = current.uniqueID();
    EXPECT_EQ(fresh, "KEEP");

    // No version at all: every step runs.
    LGRPreferences unversioned;
    // A missing version counts as the oldest. The date format falls back to 0 and the identifier
    // is replaced, but an ordinary value such as the interval of 3 comes through.
    unversioned.initWithDictionary(QVariantMap { { "dateFormat", 3 }, { "uniqueID", "OLD" }, { "backupInterval", 3 } });
    EXPECT_EQ(unversioned.dateFormat(), 0);
    EXPECT_NE(unversioned.uniqueID(), "OLD");
    EXPECT_EQ(unversioned.accountsDrawerEdge(), 2);
    EXPECT_EQ(unversioned.backupInterval(), 3);

    LGRPreferences edge;
    // The edge is stored under an older key name here. Its value 0 differs from the default 2, so
    // the result shows that it was carried over and not just defaulted.
    edge.initWithDictionary(QVariantMap { { "version", 5 }, { "accountsDrawerPreferredEdge", 0 } });
    EXPECT_EQ(edge.accountsDrawerEdge(), 0);

    LGRPreferences version6;
    // The old switch has the opposite sense, so true becomes false under the new key. The
    // identifier and the date format survive, unlike in the unversioned case, so the steps that
    // reset them must not run for version 6.
    version6.initWithDictionary(QVariantMap {
        { "version", 6 }, { "uniqueID", "KEEP" }, { "dateFormat", 2 }, { "showAllItemsInEntryDetailMenus", true } });
    EXPECT_FALSE(version6.showMatchingItemsInEntryDetailMenus());
    EXPECT_EQ(version6.uniqueID(), "KEEP");
    EXPECT_EQ(version6.dateFormat(), 2);

    // The unversioned dictionary above went through every step and may have filled the update
    // data, which would spoil the emptiness check that follows.
    LGRPreferences::updateData().clear();
    LGRPreferences version5;
    version5.initWithDictionary(
        QVariantMap { { "version", 5 }, { "uniqueID", "OLD" }, { "liveUpdatingFilters", false } });
    // The old false becomes 2, which differs from the default 0, so the value really comes from
    // the conversion.
    EXPECT_EQ(version5.filterBehaviorAfterChangingEntries(), 2);
    EXPECT_NE(version5.uniqueID(), "OLD");
    EXPECT_TRUE(LGRPreferences::updateData().isEmpty()); // only files of version 4 and older fill it

    // The conversion is called directly here, without an object, so the result shows just what it
    // produces and no defaults. The four debit parts 0.5, 0.25, 0 and 1 are joined into one string
    // with five decimals each, and the version is raised to 7.
    const QVariantMap version2 = LGRPreferences::updatePreferencesDictionary(QVariantMap { { "version", 2 },
        { "debitColor_Red", 0.5 }, { "debitColor_Green", 0.25 }, { "debitColor_Blue", 0 }, { "debitColor_Alpha", 1 },
        { "depositColor_Red", 0.5 }, { "depositColor_Green", 0.5 }, { "depositColor_Blue", 0.5 } });
    EXPECT_EQ(version2.value("debitsColor"), "0.50000,0.25000,0.00000,1.00000");
    EXPECT_FALSE(version2.contains("depositsColor")); // one of the four parts is missing
    EXPECT_EQ(version2.value("version"), 7);

    // Version 1: filters leave the view state; the view state and the selection go to the update data.
    const QVariantMap table { { "identifier", "entry" }, { "selectedFilterDictionary", QVariantMap { { "a", 1 } } },
        { "selectedRow", 3 } };
    const QVariantMap record { { "accountNumber", 4 }, { "tables", QVariantList { table } } };
    const QVariantMap allAccounts { { "tables", QVariantList {} } };
    const QVariantMap version1 = LGRPreferences::updatePreferencesDictionary(
        QVariantMap { { "version", 1 }, { "accountPreferences", QVariantList { record } },
            { "allAccountsPreferences", allAccounts }, { "selectedAccountNumber", 4 } });
    const QVariantList converted = version1.value("accountPreferences").toList();
    // The separate all-accounts dictionary is appended to the list, so one record becomes two. The
    // check is fatal because the lines below index both.
    ASSERT_EQ(converted.size(), 2);
    const QVariantMap convertedTable = converted.at(0).toMap().value("tables").toList().at(0).toMap();
    EXPECT_FALSE(convertedTable.contains("selectedFilterDictionary"));
    EXPECT_EQ(convertedTable.value("selectedRow"), 3);
    // The appended record had no account number, so it is marked with the identifier made from 0
    // and 0, stored as data.
    EXPECT_EQ(converted.at(1).toMap().value("account"), QKNSDataAdditions::dataWithUIID(LGRMakeIdee(0, 0)));
    const QVariantMap entry = LGRPreferences::updateData().value("2.5").toMap();
    EXPECT_EQ(entry.value("accountPreferences").toList(), converted);
    EXPECT_EQ(entry.value("selectedAccountNumber"), 4);
    // The input had no sub-account index, so none may be invented for the update data.
    EXPECT_FALSE(entry.contains("selectedSubAccountIndex"));
}

TEST_F(PreferencesTest, WrittenAndReadBack)
{
    LGRPreferences* shared = LGRPreferences::sharedPreferences();
    shared->setBackupInterval(14);
    shared->setDebitsColor({ 0.1, 0.2, 0.3, 0.4 });
    shared->setFutureEntriesAlpha(0.3f);
    shared->setEntryFont("Liberation Sans");
    shared->setQIFExportAccount(-10);
    // This encoding and the highlight style of 4000000000 below both exceed the signed 32-bit
    // maximum of 2147483647, so they come back intact only if no step squeezes them into an int.
    shared->setQIFImportEncoding(0x9c000100);
    shared->setEntrySplitSectionSize(QSizeF(600, 300));
    shared->setPreferencesCurrenciesColumnWidths(QVariantMap { { "currency", 70 } });
    shared->setLastAccountsFileBookmark(QByteArray("\x00\x01bookmark", 10));
    shared->setPrintInfo("print settings");
    shared->setTextExportDateFormat(QString());
    shared->setAccountsFileLocation(lwtest::isolatedHome() + "/Documents/Accounts.lwaccounts");
    shared->setListHighlightStyle(4000000000u);
    shared->setQuitWhenDocumentIsClosed(false);
    shared->setHighestBundleVersion(99999);
    // The snapshot is taken before saving and is what the reloaded object is compared with. The
    // cleared date pattern is already absent from it.
    QVariantMap before = shared->asDictionary();

    {
        // Numbers go into the file with a full stop whatever the user's locale.
        struct LocaleGuard {
            // The member takes a copy of the default locale before it is changed. The destructor
            // puts it back even when a failed ASSERT leaves the test early, so later tests do not
            // run in German.
            QLocale saved;
            ~LocaleGuard() { QLocale::setDefault(saved); }
        } guard;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ASSERT_TRUE(LGRConstructNecessaryFileStructure());
        ASSERT_TRUE(LGRPreferences::Preferences_Save());
    }
    const QByteArray file = readAll(LGRPreferencesFilePath());
    EXPECT_TRUE(file.contains("<string>0.10000,0.20000,0.30000,0.40000</string>"));
    // The value was set as a float, whose nearest double is about 0.30000001. The file must hold
    // the short form, and with a full stop where German would have a comma.
    EXPECT_TRUE(file.contains("<real>0.3</real>"));
    EXPECT_TRUE(file.contains("<string>~/Documents/Accounts.lwaccounts</string>"));
    EXPECT_FALSE(file.contains("textExportDateFormat"));

    // Reading can fail, so the optional is checked fatally before it is used. appVersion is looked
    // up here because it is written to the file but does not appear in asDictionary.
    const std::optional<QVariantMap> written = LWPropertyList::dictionaryFromFile(LGRPreferencesFilePath());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->value("appVersion"), LGRApplicationVersionString());
    EXPECT_EQ(written->value("highestBundleVersion"), 99999); // a lower running build leaves it

    // Back to the defaults first: without this the shared object would still hold the values set
    // above, and the comparison would pass even if nothing were read.
    shared->init();
    EXPECT_EQ(LGRPreferences::Preferences_Init(), LGRPreferencesFilePath());
    QVariantMap read = shared->asDictionary();
    // A cleared pattern is not written, so the next launch starts from the default pattern again.
    EXPECT_EQ(read.take("textExportDateFormat"), "M/d/yy");
    // The default notes section is below the section's minimum, which applies once a value is read.
    EXPECT_EQ(read.take("entryNotesSectionSize"), "{492, 220}");
    before.remove("entryNotesSectionSize");
    // Comparing the key lists as well catches a key that only the reloaded side has, which the
    // loop over the old keys would miss.
    EXPECT_EQ(read.keys(), before.keys());
    for (const QString& key : before.keys())
        EXPECT_EQ(read.value(key), before.value(key)) << key.toStdString();
    EXPECT_EQ(shared->accountsFileLocation(), lwtest::isolatedHome() + "/Documents/Accounts.lwaccounts");
    EXPECT_EQ(shared->listHighlightStyle(), 4000000000u);
}

TEST_F(PreferencesTest, SaveRaisesTheHighestBuild)
{
    ASSERT_TRUE(LGRConstructNecessaryFileStructure());
    LGRPreferences::sharedPreferences()->setHighestBundleVersion(5);
    ASSERT_TRUE(LGRPreferences::Preferences_Save());
    // Saving updates the object in memory as well as the file, so both must show the running build
    // number in place of 5.
    EXPECT_EQ(LGRPreferences::sharedPreferences()->highestBundleVersion(), LGRApplicationBuildNumber());
    EXPECT_GT(LGRApplicationBuildNumber(), 5);
    EXPECT_EQ(LWPropertyList::dictionaryFromFile(LGRPreferencesFilePath())->value("highestBundleVersion"),
        LGRApplicationBuildNumber());
}

TEST_F(PreferencesTest, LaunchWithoutFilesKeepsDefaultsAndWritesNothing)
{
    // The 30 is there so that init() has something to undo. A value left over from before would
    // show up in the comparison with the defaults.
    LGRPreferences::sharedPreferences()->setBackupInterval(30);
    LGRPreferences::sharedPreferences()->init();
    // Preferences_Init answers the path of the file it read, and a null string when it found none.
    EXPECT_TRUE(LGRPreferences::Preferences_Init().isNull());
    EXPECT_EQ(withoutUniqueID(LGRPreferences::sharedPreferences()->asDictionary()), expectedDefaults());
    EXPECT_FALSE(QFileInfo::exists(LGRPreferencesFilePath()));
}

TEST_F(PreferencesTest, LegacyFileIsReadButNeverWritten)
{
    // The first legacy path has no file, since SetUp removed both, so the search has to go on to
    // the second.
    const QString legacy = LGRLegacyPreferencesFilePaths().at(1); // "Ledgerwick Preferences"
    const QVariantMap old { { "version", 6 }, { "backupInterval", 21 }, { "uniqueID", "LEGACY" } };
    ASSERT_TRUE(writeAll(legacy, *LWPropertyList::toXMLData(old)));
    const QByteArray legacyBytes = readAll(legacy);

    // A damaged current file is passed over for the legacy one.
    ASSERT_TRUE(writeAll(LGRPreferencesFilePath(), "not a property list"));
    LogCapture log;
    // The returned path tells which file was used. The identifier is kept because the file is of
    // version 6, and older versions would have it replaced.
    EXPECT_EQ(LGRPreferences::Preferences_Init(), legacy);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->backupInterval(), 21);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->uniqueID(), "LEGACY");

    // Saving goes to the current path even though the values came from the legacy one. It replaces
    // the damaged file and leaves the legacy bytes exactly as they were.
    ASSERT_TRUE(LGRConstructNecessaryFileStructure());
    ASSERT_TRUE(LGRPreferences::Preferences_Save());
    EXPECT_EQ(LWPropertyList::dictionaryFromFile(LGRPreferencesFilePath())->value("backupInterval"), 21);
    EXPECT_EQ(readAll(legacy), legacyBytes);
}

// A save that cannot write says so; it never answers success with nothing on disk.
TEST_F(PreferencesTest, FailedWriteIsReported)
{
    ErrorCapture errors;
    LogCapture log;
    // Without the application's folder there is nowhere to write.
    EXPECT_FALSE(LGRPreferences::Preferences_Save());
    EXPECT_TRUE(errors.contains("fileIsNotWritable"));
    EXPECT_FALSE(QFileInfo::exists(LGRPreferencesFilePath()));

    // An existing file stays whole when the new one cannot be put in its place.
    ASSERT_TRUE(LGRConstructNecessaryFileStructure());
    ASSERT_TRUE(LGRPreferences::Preferences_Save());
    const QByteArray saved = readAll(LGRPreferencesFilePath());
    // The first half has already raised fileIsNotWritable, so the errors are emptied; otherwise
    // the check below could pass on the old one.
    QKErrors::removeAllErrors();
    LGRPreferences::sharedPreferences()->setBackupInterval(40);
    // The target is an existing folder, so no file can take its place. The failed write must not
    // undo the change in memory, which is why the interval is still 40 afterwards.
    EXPECT_FALSE(LGRPreferences::sharedPreferences()->writeToFile(LGRApplicationSupportPath()));
    EXPECT_TRUE(errors.contains("fileIsNotWritable"));
    EXPECT_EQ(readAll(LGRPreferencesFilePath()), saved);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->backupInterval(), 40);
}

TEST_F(PreferencesTest, AmountFieldsReadTheDecimalSeparatorPreference)
{
    // The hooks connect the amount formatter to the shared preferences. The formatter asks each
    // time and keeps no copy, so both changes below show up without installing the hooks again.
    LGRPreferences::installFoundationHooks();
    LGRPreferences::sharedPreferences()->setAutomaticallyEnterDecimalSeparator(false);
    EXPECT_FALSE(LGRAmountFormatter::automaticallyEnterDecimalSeparator());
    LGRPreferences::sharedPreferences()->setAutomaticallyEnterDecimalSeparator(true);
    EXPECT_TRUE(LGRAmountFormatter::automaticallyEnterDecimalSeparator());
    // The provider is static and would outlive this test, so an empty one takes its place.
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider({});
}

TEST_F(PreferencesTest, AlternatingRowColorsFallBackWhenTheyDoNotRead)
{
    const QList<LGRRGBAColor> defaults
        = LGRPreferences::alternatingRowColorList(LGRPreferences::defaultAlternatingRowColors());
    ASSERT_EQ(defaults.size(), 2);
    EXPECT_EQ(defaults.at(0), LGRRGBAColor::colorWithCalibratedWhite(1.0));
    // The text starts like a binary property list but holds nothing readable after the header, so
    // the default pair comes back instead of an empty list.
    EXPECT_EQ(LGRPreferences::alternatingRowColorList("bplist00\x01\x02"), defaults);
    // A plain colour string is accepted too and gives a list of one. It is neither filled up to
    // two colours nor replaced by the defaults, so callers cannot count on a pair.
    EXPECT_EQ(LGRPreferences::alternatingRowColorList("0.5,0.5,0.5,1").size(), 1);
}

} // namespace
