#pragma once

#include "app/prefs/LGRRGBAColor.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <mutex>
#include <optional>

// The application's preferences: one shared object holding every value with its default, read from and written to
// the property list "Ledgerwick 2 Preferences" in the application's folder (files of older versions are converted
// when read). Every part reads and changes single values through the shared object and keeps no copy of its own.
//
// Values may be read from any thread (the document's save and sync work reads them where it runs); each access
// takes the object's lock, so a reader sees a value whole, old or new.
class LGRPreferences {
public:
    // How a value is kept in the file.
    enum class ValueType {
        Integer, // signed 32-bit number
        Integer64,
        UnsignedInteger64,
        UnsignedInteger32,
        Boolean,
        Real, // single precision
        String,
        Colour, // text "%.5f,%.5f,%.5f,%.5f"
        Size, // text "{width, height}"
        Dictionary,
        Data,
    };
    // What is logged when the file lacks the key.
    enum MissingRule { MissingQuiet, MissingLogged, MissingLoggedShort };
    struct Key {
        const char* name;
        ValueType type;
        MissingRule missing;
        bool silent; // a value of another kind is passed over without a log line
        bool writtenOnlyWhenSet;
    };
    // Every key of the file, in the order it is read ("appVersion", which is only written, is not among them).
    static const QList<Key>& keys();

    // The one shared object, made with the defaults on first use and kept for the life of the process.
    static LGRPreferences* sharedPreferences();

    // The process-wide update data: the conversion of very old files leaves here (entry "2.5") what the
    // conversion of the legacy accounts file needs. Used on the main thread only.
    static QVariantMap& updateData();

    // A converted copy of a dictionary read from a preferences file, at layout version 7.
    static QVariantMap updatePreferencesDictionary(const QVariantMap& dictionary);

    static LGRRGBAColor defaultDebitsColor();
    static LGRRGBAColor defaultDepositsColor();
    static LGRRGBAColor defaultEntryListsGridColor();
    static LGRRGBAColor defaultNonEntryListsGridColor();
    // The alternating row colours of the lists, in the form kept under "alternatingRowColors": the colour texts,
    // one per line, as UTF-8.
    static QByteArray defaultAlternatingRowColors();
    // The colours kept in such data; the defaults when the data holds no colour texts (a file of another platform).
    static QList<LGRRGBAColor> alternatingRowColorList(const QByteArray& data);

    // Installs the functions through which the foundation kit reads preferences (the amount fields' automatic
    // decimal separator). The application calls it once at start-up, before any window is made.
    static void installFoundationHooks();

    // Loading at launch: the first of the preferences file and the legacy files that reads as a dictionary
    // re-initialises the shared object; with none, the defaults stand. Writes nothing. Answers the file read, or a
    // null text.
    static QString Preferences_Init();
    // Writes the shared object to the preferences file (raising highestBundleVersion to the running build and adding
    // "appVersion"). A failure adds "fileIsNotWritable" to the calling thread's error collector and answers false; the
    // values in memory stay.
    static bool Preferences_Save();

    LGRPreferences(); // every default
    LGRPreferences(const LGRPreferences&) = delete;
    LGRPreferences& operator=(const LGRPreferences&) = delete;

    // Every value back to its default (a new uniqueID, the separators of the current locale).
    void init();
    // init, then, when a dictionary is given, its converted values, each checked for its kind: a value of the wrong
    // kind is logged and passed over, so the default (or the value already set) stays.
    void initWithDictionary(const std::optional<QVariantMap>& dictionary);
    // Every key in its file form; the keys written only when set are left out when they hold nothing.
    QVariantMap asDictionary() const;

    // Writes asDictionary with "appVersion" as an XML property list at a path: a temporary file beside it, then
    // renamed over the old one. A failure adds "fileIsNotWritable" and answers false.
    bool writeToFile(const QString& path) const;

    // Lower bounds of the two preferences-sheet section sizes; not stored.
    QSizeF minPreferencesCategoriesSectionSize() const;
    void setMinPreferencesCategoriesSectionSize(const QSizeF& size);
    QSizeF minPreferencesCurrenciesSectionSize() const;
    void setMinPreferencesCurrenciesSectionSize(const QSizeF& size);

    // Upper bound of scheduleLookAhead for the current scheduleLookAheadType.
    int32_t scheduleLookAheadMax() const;

    // One getter and one setter per key, named after it ("version" has no setter). Setters store the value, except:
    // setBackupInterval ignores 0 or less; a null font name or sort key is ignored; a null export date pattern
    // clears it (it is then not written); a null separator becomes ""; an empty uniqueID becomes a new UUID; an empty
    // accountsFileLocation becomes the application's folder; empty bookmark or print settings clear them; empty
    // alternating row colours become the defaults; scheduleLookAhead is bounded to 0...scheduleLookAheadMax and a
    // new look-ahead type lowers it; the section sizes are raised to their minimums.
    int32_t version() const;
    QString uniqueID() const;
    void setUniqueID(const QString& value);
    int32_t backupInterval() const;
    void setBackupInterval(int32_t value);
    int32_t dateFormat() const;
    void setDateFormat(int32_t value);
    int32_t amountFormat() const;
    void setAmountFormat(int32_t value);
    LGRRGBAColor debitsColor() const;
    void setDebitsColor(const LGRRGBAColor& value);
    LGRRGBAColor depositsColor() const;
    void setDepositsColor(const LGRRGBAColor& value);
    bool useColorsForAccountBalancesAndTotals() const;
    void setUseColorsForAccountBalancesAndTotals(bool value);
    bool useColorsForAccountSummaryBalancesAndTotals() const;
    void setUseColorsForAccountSummaryBalancesAndTotals(bool value);
    float futureEntriesAlpha() const;
    void setFutureEntriesAlpha(float value);
    QString entryFont() const;
    void setEntryFont(const QString& value);
    int32_t entryFontSize() const;
    void setEntryFontSize(int32_t value);
    QString accountsFont() const;
    void setAccountsFont(const QString& value);
    int32_t accountsFontSize() const;
    void setAccountsFontSize(int32_t value);
    QString otherListsFont() const;
    void setOtherListsFont(const QString& value);
    int32_t otherListsFontSize() const;
    void setOtherListsFontSize(int32_t value);
    bool showAccountsDrawer() const;
    void setShowAccountsDrawer(bool value);
    int32_t accountsDrawerEdge() const;
    void setAccountsDrawerEdge(int32_t value);
    int32_t accountsListBalanceMode() const;
    void setAccountsListBalanceMode(int32_t value);
    bool saveFilterSettings() const;
    void setSaveFilterSettings(bool value);
    int32_t filterBehaviorAfterChangingEntries() const;
    void setFilterBehaviorAfterChangingEntries(int32_t value);
    bool checkForUpdates() const;
    void setCheckForUpdates(bool value);
    bool entryRemoveConfirm() const;
    void setEntryRemoveConfirm(bool value);
    bool italicizeFutureEntries() const;
    void setItalicizeFutureEntries(bool value);
    bool scheduleRemoveConfirm() const;
    void setScheduleRemoveConfirm(bool value);
    bool numberChecksAutomatically() const;
    void setNumberChecksAutomatically(bool value);
    bool askToChangeCaseInEntryDetails() const;
    void setAskToChangeCaseInEntryDetails(bool value);
    bool automaticallyEnterDecimalSeparator() const;
    void setAutomaticallyEnterDecimalSeparator(bool value);
    bool showMatchingItemsInEntryDetailMenus() const;
    void setShowMatchingItemsInEntryDetailMenus(bool value);
    bool automaticallyPopUpEntryDetailMenus() const;
    void setAutomaticallyPopUpEntryDetailMenus(bool value);
    bool expandEntriesAfterSplitting() const;
    void setExpandEntriesAfterSplitting(bool value);
    bool accountListSortDescending() const;
    void setAccountListSortDescending(bool value);
    QString accountListSortKey() const;
    void setAccountListSortKey(const QString& value);
    bool showCurrencySymbol() const;
    void setShowCurrencySymbol(bool value);
    int32_t balanceMode() const;
    void setBalanceMode(int32_t value);
    int32_t selectWhichFieldFirstWhenAddingEntries() const;
    void setSelectWhichFieldFirstWhenAddingEntries(int32_t value);
    int32_t selectWhichFieldFirstWhenChangingEntries() const;
    void setSelectWhichFieldFirstWhenChangingEntries(int32_t value);
    int32_t defaultDateWhenAddingEntries() const;
    void setDefaultDateWhenAddingEntries(int32_t value);
    int32_t scheduleReminderInterval() const;
    void setScheduleReminderInterval(int32_t value);
    int32_t speakEntriesStyle() const;
    void setSpeakEntriesStyle(int32_t value);
    bool speakEntryAmounts() const;
    void setSpeakEntryAmounts(bool value);
    float pauseBetweenSpokenEntries() const;
    void setPauseBetweenSpokenEntries(float value);
    float accountsDrawerWidth() const;
    void setAccountsDrawerWidth(float value);
    QString QIFExportDateFormat() const;
    void setQIFExportDateFormat(const QString& value);
    int64_t QIFExportAccount() const;
    void setQIFExportAccount(int64_t value);
    int32_t QIFExportEncoding() const;
    void setQIFExportEncoding(int32_t value);
    int32_t textExportDataFormat() const;
    void setTextExportDataFormat(int32_t value);
    QString textExportDateFormat() const;
    void setTextExportDateFormat(const QString& value);
    int64_t textExportAccount() const;
    void setTextExportAccount(int64_t value);
    int32_t textExportEncoding() const;
    void setTextExportEncoding(int32_t value);
    bool textExportIncludeSplitLineItems() const;
    void setTextExportIncludeSplitLineItems(bool value);
    bool textExportIncludeParentEntryAmounts() const;
    void setTextExportIncludeParentEntryAmounts(bool value);
    uint64_t QIFImportEncoding() const;
    void setQIFImportEncoding(uint64_t value);
    int32_t QIFImportDateFormat() const;
    void setQIFImportDateFormat(int32_t value);
    QString QIFImportDecimalSeparator() const;
    void setQIFImportDecimalSeparator(const QString& value);
    QString QIFImportThousandsSeparator() const;
    void setQIFImportThousandsSeparator(const QString& value);
    bool QIFImportZeroAmountsAsDeposits() const;
    void setQIFImportZeroAmountsAsDeposits(bool value);
    bool QIFImportAllCategories() const;
    void setQIFImportAllCategories(bool value);
    bool QIFImportSplitLineItems() const;
    void setQIFImportSplitLineItems(bool value);
    int32_t QIFImport_SwapOptions_ToFrom() const;
    void setQIFImport_SwapOptions_ToFrom(int32_t value);
    int32_t QIFImport_SwapOptions_Category() const;
    void setQIFImport_SwapOptions_Category(int32_t value);
    int32_t QIFImport_SwapOptions_Description() const;
    void setQIFImport_SwapOptions_Description(int32_t value);
    int32_t scheduleLookAhead() const;
    void setScheduleLookAhead(int32_t value);
    int32_t scheduleLookAheadType() const;
    void setScheduleLookAheadType(int32_t value);
    int32_t scheduleReminderBalanceMode() const;
    void setScheduleReminderBalanceMode(int32_t value);
    QSizeF entrySplitSectionSize() const;
    void setEntrySplitSectionSize(const QSizeF& value);
    QSizeF entryNotesSectionSize() const;
    void setEntryNotesSectionSize(const QSizeF& value);
    int32_t entrySplitExchangedColumnWidth() const;
    void setEntrySplitExchangedColumnWidth(int32_t value);
    QSizeF allAccountsCategoriesSectionSize() const;
    void setAllAccountsCategoriesSectionSize(const QSizeF& value);
    QSizeF preferencesCategoriesSectionSize() const;
    void setPreferencesCategoriesSectionSize(const QSizeF& value);
    QSizeF preferencesCurrenciesSectionSize() const;
    void setPreferencesCurrenciesSectionSize(const QSizeF& value);
    QVariantMap preferencesCategoriesColumnWidths() const;
    void setPreferencesCategoriesColumnWidths(const QVariantMap& value);
    QVariantMap preferencesCurrenciesColumnWidths() const;
    void setPreferencesCurrenciesColumnWidths(const QVariantMap& value);
    bool accountsDrawerAmountsInBaseCurrency() const;
    void setAccountsDrawerAmountsInBaseCurrency(bool value);
    int32_t summaryListWidth() const;
    void setSummaryListWidth(int32_t value);
    int32_t allAccountsBalanceMode() const;
    void setAllAccountsBalanceMode(int32_t value);
    int32_t entryPrintLayoutMode() const;
    void setEntryPrintLayoutMode(int32_t value);
    int32_t entryPrintFontSize() const;
    void setEntryPrintFontSize(int32_t value);
    bool entryPrintUseShortestDateFormat() const;
    void setEntryPrintUseShortestDateFormat(bool value);
    bool entryPrintPrintSplitLineItems() const;
    void setEntryPrintPrintSplitLineItems(bool value);
    bool entryPrintPrintHorizontalGridLines() const;
    void setEntryPrintPrintHorizontalGridLines(bool value);
    bool entryPrintPrintVerticalGridLines() const;
    void setEntryPrintPrintVerticalGridLines(bool value);
    bool autofillCategories() const;
    void setAutofillCategories(bool value);
    QString accountsFileLocation() const;
    void setAccountsFileLocation(const QString& value);
    QByteArray lastAccountsFileBookmark() const;
    void setLastAccountsFileBookmark(const QByteArray& value);
    int32_t highestBundleVersion() const;
    void setHighestBundleVersion(int32_t value);
    uint32_t listHighlightStyle() const;
    void setListHighlightStyle(uint32_t value);
    LGRRGBAColor entryListsGridColor() const;
    void setEntryListsGridColor(const LGRRGBAColor& value);
    LGRRGBAColor nonEntryListsGridColor() const;
    void setNonEntryListsGridColor(const LGRRGBAColor& value);
    QByteArray alternatingRowColors() const;
    void setAlternatingRowColors(const QByteArray& value);
    QByteArray printInfo() const;
    void setPrintInfo(const QByteArray& value);
    bool dontShowScheduleMayNotRepeatAsExpected() const;
    void setDontShowScheduleMayNotRepeatAsExpected(bool value);
    bool quitWhenDocumentIsClosed() const;
    void setQuitWhenDocumentIsClosed(bool value);

private:
    QVariant valueForKey(const char* key) const;
    void storeValue(const char* key, const QVariant& value);
    void readDictionary(const QVariantMap& dictionary);

    mutable std::mutex m_mutex;
    QVariantMap m_values; // by key, in memory form (colours as LGRRGBAColor, sizes as QSizeF)
    QSizeF m_minPreferencesCategoriesSectionSize;
    QSizeF m_minPreferencesCurrenciesSectionSize;
};
