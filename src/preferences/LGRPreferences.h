#pragma once

#include "preferences/LGRPreferenceTable.h"
#include "preferences/LGRRGBAColor.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <mutex>
#include <optional>
#include <type_traits>

// How a setter takes its value: numbers and flags by value, everything else by reference.
template <typename T> using LGRPreferenceArgument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

#define LGR_DECLARE_PREFERENCE_GETTER(Type, getter, ...) Type getter() const;
#define LGR_DECLARE_PREFERENCE(Type, getter, setter, ...)                                                              \
    LGR_DECLARE_PREFERENCE_GETTER(Type, getter)                                                                        \
    void setter(LGRPreferenceArgument<Type> value);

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

    // One getter and one setter per key of LGRPreferenceTable.h, named after it ("version" has no setter). Setters
    // store the value, except: setBackupInterval ignores 0 or less; a null font name or sort key is ignored; a null export date pattern
    // clears it (it is then not written); a null separator becomes ""; an empty uniqueID becomes a new UUID; an empty
    // accountsFileLocation becomes the application's folder; empty bookmark or print settings clear them; empty
    // alternating row colours become the defaults; scheduleLookAhead is bounded to 0...scheduleLookAheadMax and a
    // new look-ahead type lowers it; the section sizes are raised to their minimums.
    LGR_PREFERENCES(LGR_DECLARE_PREFERENCE, LGR_DECLARE_PREFERENCE, LGR_DECLARE_PREFERENCE_GETTER)

private:
    QVariant valueForKey(const char* key) const;
    void storeValue(const char* key, const QVariant& value);
    void readDictionary(const QVariantMap& dictionary);
    // What a row of the table may say besides its kind (see LGRPreferenceTable.h).
    enum Rule {
        Plain = 0,
        Silent = 1 << 0,
        WrittenOnlyWhenSet = 1 << 1,
        TakenAsStored = 1 << 2,
        ExportAccount = 1 << 3,
        HomePath = 1 << 4,
        Fixed = 1 << 5,
    };
    struct Row;
    static const QList<Row>& rows();

    mutable std::mutex m_mutex;
    QVariantMap m_values; // by key, in memory form (colours as LGRRGBAColor, sizes as QSizeF)
    QSizeF m_minPreferencesCategoriesSectionSize;
    QSizeF m_minPreferencesCurrenciesSectionSize;
};
