#pragma once

// Every preference, once, in the order the file is read. Each row is
//   KIND(type in memory, getter, setter, kind in the file, default, when the file lacks it, rules)
// and the rest of LGRPreferences is made from it: the accessors, the defaults of init, reading and writing the file.
// KIND is PLAIN for a setter that stores what it is given, RULED for a setter with a rule of its own (written by hand
// in LGRPreferences.cpp, described in LGRPreferences.h), FIXED for a value nothing sets. The default is evaluated at
// each init (a new uniqueID, the separators of the current locale); QVariant() means none until something sets it.
// Rules: Silent (a value of another kind is passed over without a log line), WrittenOnlyWhenSet, TakenAsStored (read
// without its setter's rule), ExportAccount (a remembered export account other than -1 or -10 reads as none),
// HomePath (kept in the file with "~" for the home folder).
// QIFImportEncoding defaults to the platform's encoding, as an account's imports do (LGRAccount::defaultCStringEncoding).

// clang-format off
#define LGR_PREFERENCES(PLAIN, RULED, FIXED) \
    FIXED(int32_t, version, none, Integer, currentVersion, MissingQuiet, Plain) \
    RULED(QString, uniqueID, setUniqueID, String, newUUIDString(), MissingQuiet, Plain) \
    RULED(int32_t, backupInterval, setBackupInterval, Integer, 7, MissingLogged, TakenAsStored) \
    PLAIN(int32_t, dateFormat, setDateFormat, Integer, 0, MissingLogged, Plain) \
    PLAIN(int32_t, amountFormat, setAmountFormat, Integer, 0, MissingQuiet, Plain) \
    PLAIN(LGRRGBAColor, debitsColor, setDebitsColor, Colour, LGRPreferences::defaultDebitsColor(), MissingLoggedShort, Plain) \
    PLAIN(LGRRGBAColor, depositsColor, setDepositsColor, Colour, LGRPreferences::defaultDepositsColor(), MissingLoggedShort, Plain) \
    PLAIN(bool, useColorsForAccountBalancesAndTotals, setUseColorsForAccountBalancesAndTotals, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, useColorsForAccountSummaryBalancesAndTotals, setUseColorsForAccountSummaryBalancesAndTotals, Boolean, true, MissingQuiet, Plain) \
    PLAIN(float, futureEntriesAlpha, setFutureEntriesAlpha, Real, 0.5f, MissingLoggedShort, Plain) \
    RULED(QString, entryFont, setEntryFont, String, defaultFontName(), MissingQuiet, Plain) \
    PLAIN(int32_t, entryFontSize, setEntryFontSize, Integer, 12, MissingQuiet, Plain) \
    RULED(QString, accountsFont, setAccountsFont, String, defaultFontName(), MissingQuiet, Plain) \
    PLAIN(int32_t, accountsFontSize, setAccountsFontSize, Integer, 12, MissingQuiet, Plain) \
    RULED(QString, otherListsFont, setOtherListsFont, String, defaultFontName(), MissingQuiet, Plain) \
    PLAIN(int32_t, otherListsFontSize, setOtherListsFontSize, Integer, 12, MissingQuiet, Plain) \
    PLAIN(bool, showAccountsDrawer, setShowAccountsDrawer, Boolean, true, MissingLogged, Plain) \
    PLAIN(int32_t, accountsDrawerEdge, setAccountsDrawerEdge, Integer, 2, MissingQuiet, Silent) \
    PLAIN(int32_t, accountsListBalanceMode, setAccountsListBalanceMode, Integer, 0, MissingQuiet, Silent) \
    PLAIN(bool, saveFilterSettings, setSaveFilterSettings, Boolean, false, MissingQuiet, Plain) \
    PLAIN(int32_t, filterBehaviorAfterChangingEntries, setFilterBehaviorAfterChangingEntries, Integer, 0, MissingQuiet, Plain) \
    PLAIN(bool, checkForUpdates, setCheckForUpdates, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, entryRemoveConfirm, setEntryRemoveConfirm, Boolean, true, MissingLogged, Plain) \
    PLAIN(bool, italicizeFutureEntries, setItalicizeFutureEntries, Boolean, true, MissingLogged, Plain) \
    PLAIN(bool, scheduleRemoveConfirm, setScheduleRemoveConfirm, Boolean, true, MissingLogged, Plain) \
    PLAIN(bool, numberChecksAutomatically, setNumberChecksAutomatically, Boolean, true, MissingLogged, Plain) \
    PLAIN(bool, askToChangeCaseInEntryDetails, setAskToChangeCaseInEntryDetails, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, automaticallyEnterDecimalSeparator, setAutomaticallyEnterDecimalSeparator, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, showMatchingItemsInEntryDetailMenus, setShowMatchingItemsInEntryDetailMenus, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, automaticallyPopUpEntryDetailMenus, setAutomaticallyPopUpEntryDetailMenus, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, expandEntriesAfterSplitting, setExpandEntriesAfterSplitting, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, accountListSortDescending, setAccountListSortDescending, Boolean, false, MissingLogged, Plain) \
    RULED(QString, accountListSortKey, setAccountListSortKey, String, QStringLiteral("accounts"), MissingLogged, Plain) \
    PLAIN(bool, showCurrencySymbol, setShowCurrencySymbol, Boolean, true, MissingLogged, Plain) \
    PLAIN(int32_t, balanceMode, setBalanceMode, Integer, 0, MissingLogged, Plain) \
    PLAIN(int32_t, selectWhichFieldFirstWhenAddingEntries, setSelectWhichFieldFirstWhenAddingEntries, Integer, 0, MissingLogged, Plain) \
    PLAIN(int32_t, selectWhichFieldFirstWhenChangingEntries, setSelectWhichFieldFirstWhenChangingEntries, Integer, 1, MissingLogged, Plain) \
    PLAIN(int32_t, defaultDateWhenAddingEntries, setDefaultDateWhenAddingEntries, Integer, 0, MissingLogged, Plain) \
    PLAIN(int32_t, scheduleReminderInterval, setScheduleReminderInterval, Integer, 900, MissingLogged, Plain) \
    PLAIN(int32_t, speakEntriesStyle, setSpeakEntriesStyle, Integer, 0, MissingLogged, Plain) \
    PLAIN(bool, speakEntryAmounts, setSpeakEntryAmounts, Boolean, false, MissingLogged, Plain) \
    PLAIN(float, pauseBetweenSpokenEntries, setPauseBetweenSpokenEntries, Real, 1.8f, MissingLogged, Plain) \
    PLAIN(float, accountsDrawerWidth, setAccountsDrawerWidth, Real, -1.0f, MissingLogged, Plain) \
    RULED(QString, QIFExportDateFormat, setQIFExportDateFormat, String, defaultDatePattern(), MissingLogged, WrittenOnlyWhenSet) \
    PLAIN(int64_t, QIFExportAccount, setQIFExportAccount, Integer64, noRememberedExportAccount, MissingQuiet, ExportAccount) \
    PLAIN(int32_t, QIFExportEncoding, setQIFExportEncoding, Integer, 4, MissingLogged, Plain) \
    PLAIN(int32_t, textExportDataFormat, setTextExportDataFormat, Integer, 0, MissingQuiet, Plain) \
    RULED(QString, textExportDateFormat, setTextExportDateFormat, String, defaultDatePattern(), MissingQuiet, WrittenOnlyWhenSet) \
    PLAIN(int64_t, textExportAccount, setTextExportAccount, Integer64, noRememberedExportAccount, MissingQuiet, ExportAccount) \
    PLAIN(int32_t, textExportEncoding, setTextExportEncoding, Integer, 4, MissingQuiet, Plain) \
    PLAIN(bool, textExportIncludeSplitLineItems, setTextExportIncludeSplitLineItems, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, textExportIncludeParentEntryAmounts, setTextExportIncludeParentEntryAmounts, Boolean, true, MissingQuiet, Plain) \
    PLAIN(uint64_t, QIFImportEncoding, setQIFImportEncoding, UnsignedInteger64, QKUTF8StringEncoding, MissingQuiet, Plain) \
    PLAIN(int32_t, QIFImportDateFormat, setQIFImportDateFormat, Integer, 0, MissingQuiet, Plain) \
    RULED(QString, QIFImportDecimalSeparator, setQIFImportDecimalSeparator, String, QLocale().decimalPoint(), MissingQuiet, Plain) \
    RULED(QString, QIFImportThousandsSeparator, setQIFImportThousandsSeparator, String, QLocale().groupSeparator(), MissingQuiet, Plain) \
    PLAIN(bool, QIFImportZeroAmountsAsDeposits, setQIFImportZeroAmountsAsDeposits, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, QIFImportAllCategories, setQIFImportAllCategories, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, QIFImportSplitLineItems, setQIFImportSplitLineItems, Boolean, true, MissingQuiet, Plain) \
    PLAIN(int32_t, QIFImport_SwapOptions_ToFrom, setQIFImport_SwapOptions_ToFrom, Integer, 1, MissingQuiet, Plain) \
    PLAIN(int32_t, QIFImport_SwapOptions_Category, setQIFImport_SwapOptions_Category, Integer, 0, MissingQuiet, Plain) \
    PLAIN(int32_t, QIFImport_SwapOptions_Description, setQIFImport_SwapOptions_Description, Integer, 2, MissingQuiet, Plain) \
    RULED(int32_t, scheduleLookAhead, setScheduleLookAhead, Integer, 1, MissingQuiet, TakenAsStored) \
    RULED(int32_t, scheduleLookAheadType, setScheduleLookAheadType, Integer, 0, MissingQuiet, Plain) \
    PLAIN(int32_t, scheduleReminderBalanceMode, setScheduleReminderBalanceMode, Integer, 2, MissingQuiet, Plain) \
    RULED(QSizeF, entrySplitSectionSize, setEntrySplitSectionSize, Size, (QSizeF(492, 242)), MissingQuiet, Plain) \
    RULED(QSizeF, entryNotesSectionSize, setEntryNotesSectionSize, Size, (QSizeF(492, 216)), MissingQuiet, Plain) \
    PLAIN(int32_t, entrySplitExchangedColumnWidth, setEntrySplitExchangedColumnWidth, Integer, 103, MissingQuiet, Plain) \
    RULED(QSizeF, allAccountsCategoriesSectionSize, setAllAccountsCategoriesSectionSize, Size, (QSizeF(452, 252)), MissingQuiet, Plain) \
    RULED(QSizeF, preferencesCategoriesSectionSize, setPreferencesCategoriesSectionSize, Size, (QSizeF(467, 252)), MissingQuiet, Plain) \
    RULED(QSizeF, preferencesCurrenciesSectionSize, setPreferencesCurrenciesSectionSize, Size, (QSizeF(467, 315)), MissingQuiet, Plain) \
    PLAIN(QVariantMap, preferencesCategoriesColumnWidths, setPreferencesCategoriesColumnWidths, Dictionary, (QVariantMap { { QStringLiteral("category"), qint64(367) }, { QStringLiteral("inUse"), qint64(40) } }), MissingQuiet, Plain) \
    PLAIN(QVariantMap, preferencesCurrenciesColumnWidths, setPreferencesCurrenciesColumnWidths, Dictionary, (QVariantMap { { QStringLiteral("currency"), qint64(64) }, { QStringLiteral("description"), qint64(216) }, { QStringLiteral("inUse"), qint64(40) }, { QStringLiteral("basePerCurrency"), qint64(86) } }), MissingQuiet, Plain) \
    PLAIN(bool, accountsDrawerAmountsInBaseCurrency, setAccountsDrawerAmountsInBaseCurrency, Boolean, true, MissingQuiet, Plain) \
    PLAIN(int32_t, summaryListWidth, setSummaryListWidth, Integer, 200, MissingQuiet, Plain) \
    PLAIN(int32_t, allAccountsBalanceMode, setAllAccountsBalanceMode, Integer, 0, MissingQuiet, Plain) \
    PLAIN(int32_t, entryPrintLayoutMode, setEntryPrintLayoutMode, Integer, 0, MissingQuiet, Plain) \
    PLAIN(int32_t, entryPrintFontSize, setEntryPrintFontSize, Integer, 10, MissingQuiet, Plain) \
    PLAIN(bool, entryPrintUseShortestDateFormat, setEntryPrintUseShortestDateFormat, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, entryPrintPrintSplitLineItems, setEntryPrintPrintSplitLineItems, Boolean, true, MissingQuiet, Plain) \
    PLAIN(bool, entryPrintPrintHorizontalGridLines, setEntryPrintPrintHorizontalGridLines, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, entryPrintPrintVerticalGridLines, setEntryPrintPrintVerticalGridLines, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, autofillCategories, setAutofillCategories, Boolean, true, MissingQuiet, Plain) \
    RULED(QString, accountsFileLocation, setAccountsFileLocation, String, LGRApplicationSupportPath(), MissingQuiet, HomePath) \
    RULED(QByteArray, lastAccountsFileBookmark, setLastAccountsFileBookmark, Data, QVariant(), MissingQuiet, WrittenOnlyWhenSet) \
    PLAIN(int32_t, highestBundleVersion, setHighestBundleVersion, Integer, 0, MissingQuiet, Plain) \
    PLAIN(uint32_t, listHighlightStyle, setListHighlightStyle, UnsignedInteger32, 81, MissingQuiet, Plain) \
    PLAIN(LGRRGBAColor, entryListsGridColor, setEntryListsGridColor, Colour, LGRPreferences::defaultEntryListsGridColor(), MissingQuiet, Plain) \
    PLAIN(LGRRGBAColor, nonEntryListsGridColor, setNonEntryListsGridColor, Colour, LGRPreferences::defaultNonEntryListsGridColor(), MissingQuiet, Plain) \
    RULED(QByteArray, alternatingRowColors, setAlternatingRowColors, Data, LGRPreferences::defaultAlternatingRowColors(), MissingQuiet, Plain) \
    RULED(QByteArray, printInfo, setPrintInfo, Data, QVariant(), MissingQuiet, WrittenOnlyWhenSet) \
    PLAIN(bool, dontShowScheduleMayNotRepeatAsExpected, setDontShowScheduleMayNotRepeatAsExpected, Boolean, false, MissingQuiet, Plain) \
    PLAIN(bool, quitWhenDocumentIsClosed, setQuitWhenDocumentIsClosed, Boolean, true, MissingQuiet, Plain)
// clang-format on
