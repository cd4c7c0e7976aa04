// The Export submenu: one account, the entry list's rows or every unlocked account as QIF or delimited text, in the
// chosen encoding, written beside the destination and renamed over it.

#include "output/LGRExportAccessoryView.h"
#include "output/LGRFileMenuCommands.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKStringEncodings.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountTextExport.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Both exports take the same path: the current account and the entry list are read once from the
// hooks, an options view is filled from the preferences, a path is chosen, the confirmed options
// are stored, and the whole text is built in memory before anything is written. Cancelling the
// panel therefore changes no preference, while a refusal for a locked account comes after the
// options are stored and before the destination is touched. The helpers restore the stored choice,
// encode the text and write it, and they hold no state of their own.
QString trExport(const char* text)
{
    return QCoreApplication::translate("LGRFileMenuCommands", text);
}

QList<LGRExportAccountRow> accountRows(LGRAccountsDocument& document)
{
    QList<LGRExportAccountRow> rows;
    for (const auto& account : document.accounts()) {
        // Null accounts get no row, so the panel can list fewer rows than the document has entries
        // in its account list.
        if (!account)
            continue;
        LGRExportAccountRow row;
        row.account = account;
        row.enabled = account->authenticated();
        // A locked account stays in the list but disabled, so "Savings" shows as "Savings
        // (Locked)". Both values go into one arg call, so a "%2" inside an account's own name is
        // not taken for a placeholder.
        row.title = row.enabled ? account->name() : QStringLiteral("%1 (%2)").arg(account->name(), trExport("Locked"));
        rows.append(row);
    }
    return rows;
}

// The stored choice: -10 and -1 as they are; -5 the current account; an account's identity that still names an
// unlocked account of this document that account; anything else the current account.
LGRExportChoice initialChoice(qint64 stored, LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& current)
{
    LGRExportChoice choice;
    if (stored == LGRExportChoice::AllAccounts || stored == LGRExportChoice::CurrentSearchResults) {
        choice.special = stored;
        return choice;
    }
    // The identity is the account object's address read as a number. An account that matches but
    // is locked is passed over, and the choice falls through to the current account below.
    if (stored != LGRExportChoice::CurrentAccount)
        for (const auto& account : document.accounts())
            if (account && qint64(reinterpret_cast<quintptr>(account.get())) == stored && account->authenticated()) {
                choice.account = account;
                return choice;
            }
    choice.account = current;
    return choice;
}

// The text in the encoding, characters it cannot hold replaced; an encoding this system cannot write gives UTF-8.
QByteArray encoded(const QString& text, quint64 encoding)
{
    // The true allows the lossy conversion, so one character outside the encoding does not make
    // the whole export fall back to UTF-8.
    if (const auto data = QKStringEncodings::dataUsingEncodingAllowLossyConversion(text, encoding, true))
        return *data;
    return text.toUtf8();
}

// Writes beside the path and renames over it; a failure is shown as "unableToCreateFile" with the path and reason.
bool writeExport(const QString& path, const QByteArray& data)
{
    // QSaveFile leaves an existing file at the path as it was until commit succeeds; returning
    // without a commit discards the temporary file.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure, so a truncated export is never renamed over an earlier
    // good one.
    if (ok)
        ok = file.write(data) == data.size();
    if (ok)
        ok = file.commit();
    if (ok)
        return true;
    // Earlier errors are cleared first, so the window reports this failure alone.
    QKErrors::removeAllErrors();
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateFile"),
        QStringLiteral("%1:  %2\n%3").arg(trExport("File"), path, file.errorString()));
    QKErrors::displayErrorsForParentWindow(nullptr);
    return false;
}

QList<std::shared_ptr<LGRFilter>> searchFilters(const LGRFileMenuEntryList& list)
{
    QList<std::shared_ptr<LGRFilter>> filters;
    // The smart folder comes before the list's own filter. Either may be null, so the result holds
    // zero, one or two filters, and an empty list means no filtering was asked for.
    for (const auto& filter : { list.smartFolder, list.listFilter })
        if (filter)
            filters.append(filter);
    return filters;
}

} // namespace

// Returns the chosen path, or nothing when the panel was cancelled, which both callers take as the
// end of the export. The extension is the one the panel starts with; a text export can change it
// while the panel is open.
std::optional<QString> LGRFileMenuCommands::chooseExportPath(
    const QString& title, const QString& extension, LGRExportAccessoryView& view)
{
    LGRFilePanels::SavePanel panel;
    panel.title = title;
    panel.prompt = trExport("Export");
    panel.nameLabel = trExport("Export as:");
    panel.name = QStringLiteral("%1 Export").arg(LWBundle::bundleName());
    panel.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    panel.extension = extension;
    // A supplied panel runner replaces the built-in panel. It gets the view as its own argument,
    // so the accessory and the extension link below are set up for the built-in panel only.
    if (m_panels.runExportPanel)
        return m_panels.runExportPanel(panel, &view);
    panel.accessory = &view;
    // The cast yields null for the QIF view, whose extension is fixed. For text, the running panel
    // is the connection's context object, so the link ends when that object is destroyed.
    if (auto* text = qobject_cast<LGRTextExportAccessoryView*>(&view))
        panel.extensionChanges = [text](QObject* running, std::function<void(const QString&)> setExtension) {
            QObject::connect(text, &LGRTextExportAccessoryView::extensionChanged, running, std::move(setExtension));
        };
    return LGRFilePanels::runSavePanel(panel, m_window);
}

// A locked account's entries are not read: the writer refuses it, whatever the panel offered.
bool LGRFileMenuCommands::refuseLockedAccount()
{
    alert(trExport("The account is locked."), trExport("Unlock the account before you export it."));
    return false;
}

void LGRFileMenuCommands::exportMenu(int tag)
{
    if (tag == ExportQIF)
        exportQIF();
    else if (tag == ExportText)
        exportText();
}

// Returns true only when the file was written; cancelling, a locked account and a failed write all
// give false.
bool LGRFileMenuCommands::exportText()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const std::shared_ptr<LGRAccount> current = m_hooks.currentAccount ? m_hooks.currentAccount() : nullptr;
    const std::optional<LGRFileMenuEntryList> list
        = m_hooks.entryListInFront ? m_hooks.entryListInFront() : std::nullopt;

    LGRTextExportAccessoryView view;
    // The search results row is offered according to the same list value that supplies the entries
    // further down.
    view.populateExportAccounts(accountRows(document()), list.has_value());
    view.setExportAccount(initialChoice(preferences->textExportAccount(), document(), current));
    view.setIncludeSplitLineItems(preferences->textExportIncludeSplitLineItems());
    view.setIncludeParentEntryAmounts(preferences->textExportIncludeParentEntryAmounts());
    view.setExportDateFormat(preferences->textExportDateFormat());
    view.setDataFormat(preferences->textExportDataFormat());
    // The preference is a signed 32-bit number. Going through quint32 first stops sign extension:
    // a stored -2147483392 becomes 0x80000100, not 0xFFFFFFFF80000100. The same step is repeated
    // before encoding.
    view.setEncoding(quint64(quint32(preferences->textExportEncoding())));

    const std::optional<QString> path = chooseExportPath(trExport("Export Text"),
        LGRTextExportAccessoryView::extensionForDataFormat(preferences->textExportDataFormat()), view);
    if (!path)
        return false;

    preferences->setTextExportIncludeSplitLineItems(view.includeSplitLineItems());
    preferences->setTextExportIncludeParentEntryAmounts(view.includeParentEntryAmounts());
    preferences->setTextExportDataFormat(view.dataFormat());
    preferences->setTextExportDateFormat(view.exportDateFormat());
    preferences->setTextExportEncoding(qint32(view.encoding()));

    const int format = preferences->textExportDataFormat();
    // Format 10 separates fields with tabs; any other value gives commas.
    const QString delimiter = format == 10 ? QStringLiteral("\t") : QStringLiteral(",");
    QVariantMap options { { "dataFormat", format }, { "fieldDelimiter", delimiter },
        { "dateFormat", view.exportDateFormat() }, { "includeSplitLineItems", view.includeSplitLineItems() },
        { "includeParentEntryAmounts", view.includeParentEntryAmounts() } };

    const LGRExportChoice choice = view.exportAccount();
    QString text;
    // A special value of 0 is handled like the current account.
    if (choice.isAccount() || choice.special == LGRExportChoice::CurrentAccount || choice.special == 0) {
        const std::shared_ptr<LGRAccount> account = choice.isAccount() ? choice.account : current;
        if (choice.isAccount())
            preferences->setTextExportAccount(qint64(reinterpret_cast<quintptr>(account.get())));
        if (account && !account->authenticated()) {
            return refuseLockedAccount();
        }
        if (account) {
            // One account's text is asked to bring its own header. The other two branches leave
            // this option out and put a single header line in front themselves, so a file of
            // several accounts does not repeat it.
            options.insert(QStringLiteral("includeHeader"), true);
            account->cacheRunningBalances();
            text = account->asTextStringWithOptions(options);
        }
    } else if (choice.special == LGRExportChoice::AllAccounts) {
        preferences->setTextExportAccount(choice.special);
        text = LGRAccountTextExport::textStringHeaderWithFieldDelimiter(delimiter) + QLatin1Char('\n');
        for (const auto& account : document().accounts()) {
            // Locked accounts are left out here without an alert, whereas choosing a single locked
            // account is refused.
            if (!account || !account->authenticated())
                continue;
            account->cacheRunningBalances();
            text += account->asTextStringWithOptions(options, document().currency());
        }
    } else if (choice.special == LGRExportChoice::CurrentSearchResults) {
        preferences->setTextExportAccount(choice.special);
        if (!list)
            return false; // the row is only offered with an entry list in front
        if (current)
            current->cacheRunningBalances();
        const QList<std::shared_ptr<LGRFilter>> filters = searchFilters(*list);
        text = LGRAccountTextExport::textStringHeaderWithFieldDelimiter(delimiter) + QLatin1Char('\n');
        for (const auto& entry : list->entries) {
            if (!entry)
                continue;
            const QString row = LGRAccountTextExport::entryAsTextStringWithOptions(*entry, options, nullptr, filters);
            // An entry that yields no text adds no line, so the file has no blank rows.
            if (!row.isEmpty())
                text += row + QLatin1Char('\n');
        }
    }
    return writeExport(*path, encoded(text, quint32(preferences->textExportEncoding())));
}

bool LGRFileMenuCommands::exportQIF()
{
    const std::shared_ptr<LGRAccount> current = m_hooks.currentAccount ? m_hooks.currentAccount() : nullptr;
    // A current account is required whatever the panel ends up choosing, since the branches below
    // use it without a null check.
    if (!current)
        return false;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const std::optional<LGRFileMenuEntryList> list
        = m_hooks.entryListInFront ? m_hooks.entryListInFront() : std::nullopt;

    LGRExportAccessoryView view;
    view.populateExportAccounts(accountRows(document()), list.has_value());
    view.setExportAccount(initialChoice(preferences->QIFExportAccount(), document(), current));
    view.setExportDateFormat(preferences->QIFExportDateFormat());
    view.setEncoding(quint64(quint32(preferences->QIFExportEncoding())));

    const std::optional<QString> path = chooseExportPath(trExport("Export QIF"), QStringLiteral("qif"), view);
    if (!path)
        return false;
    preferences->setQIFExportDateFormat(view.exportDateFormat());
    preferences->setQIFExportEncoding(qint32(view.encoding()));

    // QIF takes only the date format; the split line and parent amount settings belong to the text
    // export.
    const QVariantMap options { { "dateFormat", view.exportDateFormat() } };
    const LGRExportChoice choice = view.exportAccount();
    QString text;
    if (choice.special == LGRExportChoice::AllAccounts) {
        preferences->setQIFExportAccount(choice.special);
        for (const auto& account : document().accounts())
            if (account && account->authenticated())
                text += account->asQIFStringWithOptions(options);
    } else if (choice.special == LGRExportChoice::CurrentSearchResults && list) {
        preferences->setQIFExportAccount(choice.special);
        if (!current->authenticated()) {
            return refuseLockedAccount();
        }
        // Unlike the text export, which walks the list's entries, this passes the current account
        // the list's filters and lets it select what to write. The lock check above therefore
        // concerns the current account.
        text = current->asQIFStringWithOptions(options, searchFilters(*list));
    } else {
        // Reached for a named account, for the current account, and for search results when no
        // entry list is in front, which then export the current account whole.
        const std::shared_ptr<LGRAccount> account = choice.isAccount() ? choice.account : current;
        if (choice.isAccount())
            preferences->setQIFExportAccount(qint64(reinterpret_cast<quintptr>(account.get())));
        if (!account->authenticated()) {
            return refuseLockedAccount();
        }
        text = account->asQIFStringWithOptions(options);
    }
    return writeExport(*path, encoded(text, quint32(preferences->QIFExportEncoding())));
}
