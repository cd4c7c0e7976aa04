// The entry-detail replace offer: when a typed payee or description differs only in letter case from one in use,
// every such spelling can be changed to the typed one, in the account (written at once) and in the preview.

#include "import/preview/LGRImportPreviewController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <functional>

namespace {

// Finds and unifies texts that differ only in letter case, for either payees or descriptions as
// the kind selects. shouldPresentReplaceOption searches account entries, schedules, preview
// entries and the account's stored lists, and stops at the first second spelling; the message
// methods then word the offer. replaceEntryDetail changes the objects in memory first, collecting
// an undo step for each change, and then writes the account's part inside one savepoint. If that
// write fails, the undo steps run in reverse and the call reports an error. Preview entries are
// changed in memory only.
bool isToFrom(LGRImportEntryDetailKind kind)
{
    return kind == LGRImportEntryDetailKind::ToFrom;
}

const QString& textOf(const LGRAccountEntry& record, LGRImportEntryDetailKind kind)
{
    return isToFrom(kind) ? record.toFrom() : record.description();
}

const QString& textOf(const LGRAccountEntrySplitLineItem& line, LGRImportEntryDetailKind kind)
{
    return isToFrom(kind) ? line.toFrom() : line.description();
}

// Another spelling of the same text: equal ignoring case, not character for character.
bool isOtherSpelling(const QString& held, const QString& text)
{
    return held != text && held.compare(text, Qt::CaseInsensitive) == 0;
}

QString firstLine(const QString& text)
{
    // Menu and tool tip texts stay on one line: "Rent\nMay" becomes "Rent...", while a text
    // without a line break is returned whole.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : QStringLiteral("%1...").arg(text.left(end));
}

} // namespace

bool LGRImportPreviewController::shouldPresentReplaceOption(LGRImportEntryDetailKind kind, const QString& text)
{
    if (kind == LGRImportEntryDetailKind::None || !m_account || !m_account->authenticated())
        return false;
    // The typed text is in the set from the start, so a size above 1 means another spelling is in
    // use. With "Rent" typed, a held "Rent" leaves the size at 1, and a held "rent" raises it to 2
    // and ends the search.
    QSet<QString> spellings { text };
    QSet<QString> seen;
    // True as soon as a second spelling is found.
    const auto count = [&](const QString& held) {
        // No value means the text was already counted, which walk has to tell apart from a new
        // text that did not match.
        if (seen.contains(held))
            return std::optional<bool>();
        seen.insert(held);
        if (held.compare(text, Qt::CaseInsensitive) == 0)
            spellings.insert(held);
        return std::optional<bool>(spellings.size() > 1);
    };
    const auto walk = [&](const LGRAccountEntry& record) {
        const std::optional<bool> own = count(textOf(record, kind));
        if (!own)
            return false; // a text seen before: its split lines are not looked at
        if (*own)
            return true;
        for (const auto& line : record.splitLineItems())
            if (count(textOf(*line, kind)).value_or(false))
                return true;
        return false;
    };
    for (const auto& entry : m_account->allEntries())
        if (walk(*entry))
            return true;
    for (const auto& schedule : m_account->schedules())
        if (walk(*schedule))
            return true;
    for (const auto& entry : std::as_const(m_entries))
        if (walk(*entry))
            return true;
    // The stored lists can hold a spelling that no entry uses any more, so they are searched too.
    // Both sides are joined because a payee or description may sit in either list.
    const QStringList stored = isToFrom(kind) ? m_account->froms_Specific() + m_account->tos_Specific()
                                              : m_account->depositDescriptions_Specific()
            + m_account->debitDescriptions_Specific();
    for (const QString& held : stored)
        if (count(held).value_or(false))
            return true;
    return spellings.size() > 1;
}

QString LGRImportPreviewController::replaceMessage(const QString& text)
{
    return QCoreApplication::translate("LGRImportPreviewController", "Update to \"%1\"").arg(firstLine(text));
}

QString LGRImportPreviewController::replaceToolTip(const QString& text)
{
    return QCoreApplication::translate("LGRImportPreviewController", "Update all items with the same spelling to \"%1\"")
        .arg(firstLine(text));
}

QString LGRImportPreviewController::replaceConfirmationStatement(LGRImportEntryDetailKind kind, const QString& text)
{
    const char* format = isToFrom(kind) ? "Are you sure you want to change all To/From Items spelled \"%1\" to \"%2\"?"
                                        : "Are you sure you want to change all Descriptions spelled \"%1\" to \"%2\"?";
    // The lower-case form stands for all the variants: typing "Rent" asks about items spelled
    // "rent" to "Rent". Both texts go into a single arg call, so a "%2" inside the typed text is
    // not taken for a placeholder.
    return QCoreApplication::translate("LGRImportPreviewController", format).arg(QLocale().toLower(text), text);
}

// Returns false with nothing changed when the kind is None, the account is refused or there is no
// database. Otherwise true means that the account's part is stored, or that it had nothing to
// store.
bool LGRImportPreviewController::replaceEntryDetail(
    LGRImportEntryDetailKind kind, const QString& text, QList<QVariantMap>* editedSplitLines)
{
    if (kind == LGRImportEntryDetailKind::None || refuseLockedAccount())
        return false;
    sqlite3* db = m_document->database();
    if (!db)
        return false;
    const QString key = isToFrom(kind) ? QStringLiteral("toFrom") : QStringLiteral("description");
    // Every change is noted with what it replaced, so a failed write puts each text and stamp back.
    QList<std::function<void()>> undo;
    // Changes one record and its split lines, and tells whether anything differed, so that only
    // changed records reach the write. Texts already spelled as typed are left alone and add no
    // undo step.
    const auto respellRecord = [&](LGRAccountEntry& record, double stamp, bool setStamp) {
        bool changed = false;
        if (isOtherSpelling(textOf(record, kind), text)) {
            const QString old = textOf(record, kind);
            isToFrom(kind) ? record.setToFrom(text) : record.setDescription(text);
            // The undo steps hold the record by reference, so they may run only within this call,
            // while its owner still keeps it.
            undo.append([&record, old, kind] { isToFrom(kind) ? record.setToFrom(old) : record.setDescription(old); });
            changed = true;
        }
        for (const auto& line : record.splitLineItems()) {
            if (!isOtherSpelling(textOf(*line, kind), text))
                continue;
            const QString old = textOf(*line, kind);
            isToFrom(kind) ? line->setToFrom(text) : line->setDescription(text);
            undo.append([line, old, kind] { isToFrom(kind) ? line->setToFrom(old) : line->setDescription(old); });
            changed = true;
        }
        // Preview entries ask for the stamp because modifiedEntries recognizes a change by a
        // modified date that differs from the created one. Account entries and schedules keep
        // their stamp at this point.
        if (changed) {
            const double modified = record.modifiedDate(), userModified = record.userModifiedDate();
            undo.append([&record, modified, userModified] {
                record.setModifiedDate(modified);
                record.setUserModifiedDate(userModified);
            });
            if (setStamp)
                record.setModifiedDate(stamp);
        }
        return changed;
    };

    // These are the lines of a sheet still being edited. They are separate dictionaries, so
    // respelling the entry's own line items would not reach them. The whole list is copied first,
    // and the undo puts it back in one step.
    if (editedSplitLines) {
        const QList<QVariantMap> old = *editedSplitLines;
        for (QVariantMap& line : *editedSplitLines)
            if (line.value(key).toString().compare(text, Qt::CaseInsensitive) == 0)
                line.insert(key, text);
        undo.append([editedSplitLines, old] { *editedSplitLines = old; });
    }
    const double now = LWClock::timeIntervalSinceReferenceDate();
    for (const auto& entry : std::as_const(m_entries))
        respellRecord(*entry, now, true); // they count as changed preview entries from now on
    LGREntryList entries;
    for (const auto& entry : m_account->allEntries())
        if (respellRecord(*entry, now, false))
            entries.append(entry);
    LGRAccountScheduleList schedules;
    for (const auto& schedule : m_account->schedules())
        if (respellRecord(*schedule, now, false))
            schedules.append(schedule);

    // The account's stored lists: every case variant (the typed text included) gives way to one typed text at the
    // end.
    const auto respellList = [&](const QStringList& list) -> std::optional<QStringList> {
        QStringList kept;
        bool found = false;
        // With "Rent" typed, the list "rent", "Food", "RENT" becomes "Food", "Rent". A list
        // without any variant gives no value, so the typed text is not added to a list that never
        // held it.
        for (const QString& held : list) {
            if (held.compare(text, Qt::CaseInsensitive) == 0)
                found = true;
            else
                kept.append(held);
        }
        if (!found)
            return std::nullopt;
        kept.append(text);
        return kept;
    };
    // The order must match setLists: tos before froms, and deposit before debit descriptions.
    // These are copies, because the undo needs the old lists after the account has been given new
    // ones.
    const QStringList first = isToFrom(kind) ? m_account->tos_Specific() : m_account->depositDescriptions_Specific();
    const QStringList second = isToFrom(kind) ? m_account->froms_Specific() : m_account->debitDescriptions_Specific();
    const std::optional<QStringList> newFirst = respellList(first), newSecond = respellList(second);
    const auto setLists = [&](const QStringList& a, const QStringList& b) {
        if (isToFrom(kind)) {
            m_account->setPreferredTos(a);
            m_account->setPreferredFroms(b);
        } else {
            m_account->setPreferredDepositDescriptions(a);
            m_account->setPreferredDebitDescriptions(b);
        }
    };
    const bool listsChanged = newFirst || newSecond;
    const double previousAccountStamp = m_account->modifiedDate();
    if (listsChanged) {
        // Both lists are set together, so the one without a variant is passed back as it was.
        setLists(newFirst.value_or(first), newSecond.value_or(second));
        // Captures setLists by reference, which holds only because the undo steps run before this
        // function returns.
        undo.append([&, first, second, previousAccountStamp] {
            setLists(first, second);
            m_account->setModifiedDate(previousAccountStamp);
        });
        m_account->setModifiedDate(now);
    }

    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("importing"));
    // The records and the account's own row share one savepoint. With only preview entries changed
    // there is nothing to write, and the lambda reports success.
    const bool written = QKWithSavepoint(db, "replaceEntryDetail", [&] {
        if (!entries.isEmpty() || !schedules.isEmpty()) {
            const bool ok = isToFrom(kind) ? m_document->updateToFromEntriesSchedulesWithSQLite3(entries, schedules, db)
                                           : m_document->updateDescriptionEntriesSchedulesWithSQLite3(entries, schedules, db);
            if (!ok)
                return false;
        }
        return !listsChanged || m_account->writeToSQLite3(db);
    });
    if (!written) {
        // Runs from the latest change back to the earliest, so each step meets the state that its
        // own change left behind.
        for (auto it = undo.crbegin(); it != undo.crend(); ++it)
            (*it)();
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            QCoreApplication::translate("LGRImportPreviewController", "The spelling \"%1\" could not be stored; nothing was changed.")
                .arg(text));
        QKErrors::endErrorScope(scope);
        return false;
    }
    QKErrors::endErrorScope(scope);
    // The account's cached name lists may still offer the old spellings. They are dropped only
    // after a successful write, since a failed one puts the old texts back.
    if (isToFrom(kind)) {
        m_account->invalidateCachedPreferredTos();
        m_account->invalidateCachedPreferredFroms();
    } else {
        m_account->invalidateCachedPreferredDepositDescriptions();
        m_account->invalidateCachedPreferredDebitDescriptions();
    }
    // A change to preview entries alone does not touch the document, so its last modified date
    // stays.
    if ((!entries.isEmpty() || !schedules.isEmpty() || listsChanged) && m_interface)
        m_interface->updateLastModifiedDate(*m_document);
    return true;
}
