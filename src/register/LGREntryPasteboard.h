#pragma once

#include "model/LGRAccountEntry.h"
#include "register/schedules/LGRSchedulePasteboard.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class QMimeData;

// The clipboard form of entries. Each entry goes whole, its identities made independent of the document (categories
// and entry types by name as well as by encoded identity, the other half of a transfer inside it), with a tab-
// delimited text for other programs. The formats are named by the type strings below.
namespace LGREntryPasteboard {

// The type names are the ones the schedules' clipboard form shares.
inline const QString& versionType = LGRPasteboardTypes::version;
inline const QString& documentIDType = LGRPasteboardTypes::documentID;
inline const QString& sessionIDType = LGRPasteboardTypes::sessionID;
inline const QString& accountIDType = LGRPasteboardTypes::accountID;
inline const QString& entryDataType = LGRPasteboardTypes::entries;
inline const QString draggedEntryDataType = QStringLiteral("com.orlix.ledgerwick.draggedentrydata");

// The limits outside entry data is held to: longer texts, more lines or larger amounts refuse the entry.
inline constexpr int maximumTextLength = 10000;
inline constexpr int maximumNotesLength = 100000;
inline constexpr int maximumSplitLines = 1000;
inline constexpr double maximumAmount = 1e13;

// The entry dictionaries of the clipboard form, one per entry, and the data of every format; none for no entries.
std::optional<QVariantList> entryDictionariesForEntries(const LGRAccountEntryList& entries);
QMimeData* mimeDataForEntries(const LGRAccountEntryList& entries, bool baseCurrencyConversion);

// Entry data this version can paste: the entry data, version 1 and a document identity are all there.
bool validate(const QMimeData* data);
// One dragged file whose extension an import reader takes.
bool validateFilenames(const QMimeData* data);

// Entry data read from outside, checked: every value of its kind and within its limits, flags masked to the known
// bits, the split and side flags taken from the amounts, the amount of a split entry its lines' total in cents.
// Entries that cannot be read are left out; linked halves are checked the same way.
struct Contents {
    QString documentID;
    QList<QVariantMap> entries;
    // How many entries were left out as unreadable.
    int refused = 0;
};
std::optional<Contents> read(const QMimeData* data);
// One entry dictionary checked as read does; none when it cannot be used.
std::optional<QVariantMap> checkedEntryDictionary(const QVariant& value, bool withLinkedEntry = true);

} // namespace LGREntryPasteboard
