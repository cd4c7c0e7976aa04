#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountSchedule;
class LGRAccountsDocument;

// One typed piece of clipboard data, in the order it is written.
struct LGRPasteboardItem {
    QString type;
    QByteArray data;
};
using LGRPasteboardItems = QList<LGRPasteboardItem>;

namespace LGRPasteboardTypes {
extern const QString version; // "com.orlix.ledgerwick.versiondata"
extern const QString documentID;
extern const QString accountID;
extern const QString sessionID;
extern const QString schedules; // "com.orlix.ledgerwick.scheduledata"
extern const QString entries; // "com.orlix.ledgerwick.entrydata" (the register's entries)
extern const QString plainText; // "text/plain"
extern const QString tabText; // "text/tab-separated-values"
} // namespace LGRPasteboardTypes

// Copy and paste of schedules between accounts and documents, without the clipboard itself: copy answers the typed
// items to put there, paste takes the items found there. Clipboard data is outside input (another program may put
// anything under our type names), so paste checks every value's kind and length before it uses it, masks the flags
// to the known ones, drops the committed occurrences (a pasted schedule starts afresh), and refuses the whole paste
// when anything is malformed. Main thread only.
class LGRSchedulePasteboard {
public:
    // The seven items: version, document, account of the first schedule, session, the schedule dictionaries, and
    // the selection's text twice (plain and tab-separated). Empty for no schedules.
    static LGRPasteboardItems copyItems(LGRAccountsDocument& document,
        const QList<std::shared_ptr<LGRAccountSchedule>>& schedules, const QString& selectionText);

    // Whether paste would accept the items (the Paste menu item's test).
    static bool canPaste(const LGRPasteboardItems& items);

    enum class Outcome { Pasted, NothingToPaste, Malformed, Cancelled, WriteFailed };
    struct Result {
        Outcome outcome = Outcome::NothingToPaste;
        QList<std::shared_ptr<LGRAccountSchedule>> schedules; // the new schedules, in clipboard order
        bool askedTransferQuestion = false;
    };
    // Answers true to paste anyway when a schedule transfers into the target account itself (count: how many
    // schedules the clipboard holds, for the wording).
    using TransferQuestion = std::function<bool(int count, const QString& accountName)>;

    // Makes new schedules in the account from the items, in one savepoint; on a failed write nothing stays, in the
    // database or in memory (new types and schedules removed), and the errors are in the thread's collector under
    // "pastingSchedules". Categories named by the clipboard are made before the savepoint, so they stay either way.
    static Result paste(LGRAccountsDocument& document, LGRAccount& account, const LGRPasteboardItems& items,
        const TransferQuestion& askTransfer);

    // The checked form of one clipboard dictionary: only known keys, each of its kind and within its length;
    // "committedEntries" dropped, flags masked. None when a known key holds a value of another kind.
    static std::optional<QVariantMap> checkedDictionary(const QVariant& value);

    // One value per running program; written for other readers, never read here.
    static QString sessionIdentifier();
};
