/*
 * Drives an import into an existing account: an options step and a preview step run in turn, and
 * one controller per format prepares them. An init method makes a reader from the file, keeps it
 * in m_import and fills m_options, mostly from the account's stored settings. The window then
 * edits m_options, and ImportOptions_OK hands the choices to the reader before the preview parses
 * with it. The QIF, OFX and text controllers store those choices in the account as well, while the
 * Quicken one gives them to its reader alone. A large OFX file is read on a pool thread and taken
 * over by ImportOptions_FinishReading.
 */
#include "import/controllers/LGRImportOptionsController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportAccountsController.h"
#include "import/readers/LGROFXImport.h"
#include "import/readers/LGRQEMImport.h"
#include "import/readers/LGRQIFImport.h"
#include "import/readers/LGRQuickenImport.h"
#include "import/readers/LGRTextImport.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QThreadPool>
#include <tuple>

LGRImportOptionsController::~LGRImportOptionsController() = default;

// Moves through the steps by their answers: 1 goes on, 2 goes back, and another answer stops
// there. The returned index tells how the walk ended: the number of steps when the last one went
// on, -1 when the first one went back, otherwise the step that stopped it. With two steps
// answering 1, 2, 1, 1 the index goes 0, 1, 0, 1, 2 and the walk returns 2. An empty list returns
// 0.
int LGRImportSteps::walk(const QList<std::function<int32_t()>>& steps)
{
    int index = 0;
    while (index >= 0 && index < steps.size()) {
        const int32_t result = steps.at(index)();
        if (result == 1)
            ++index;
        else if (result == 2)
            --index;
        else
            break;
    }
    return index;
}

// Going back from the preview opens the options again on the same reader and m_options, so the
// person's choices are still there. UnRun comes after the walk however it ended, and the walk's
// index is not passed on: the answer is 0 for a cancelled run too.
int32_t LGRImportOptionsController::Run()
{
    LGRImportSteps::walk({ [this] { return ImportOptions_Run(); }, [this] { return Import_Run(); } });
    UnRun();
    return 0;
}

int32_t LGRImportOptionsController::ImportOptions_Run()
{
    // Without a window to ask, the step answers 0, which ends the walk before the preview.
    return m_optionsWindow ? m_optionsWindow() : 0;
}

// Shows the preview over the reader the options step prepared and returns the preview's code to
// the walk. With no preview or no reader it answers 1, so the walk counts the step as done.
int32_t LGRImportOptionsController::Import_Run()
{
    if (!m_preview || !m_import)
        return 1;
    const int32_t code = m_preview->runPreview(*m_import, m_document, m_account);
    // Code 2 sends the walk back to the options, so a date format the preview proposes has to be
    // set before returning, while the window is not yet open again. With another code the proposal
    // is ignored.
    if (const std::optional<int32_t> format = m_preview->dateFormatToChoose(); code == 2 && format)
        chooseDateFormat(*format);
    return code;
}

// Writes the account's settings to the document's database and marks the document as changed. The
// ImportOptions_OK methods call it after their last setter, so a single write carries the whole
// set of choices.
void LGRImportOptionsController::saveAccountSettings()
{
    if (!m_account || !m_document)
        return;
    if (sqlite3* db = m_document->database())
        m_account->writeToSQLite3(db);
    // The date moves even when the document has no open database, since the account in memory has
    // changed either way.
    m_document->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
}

// ---- QIF ----------------------------------------------------------------------------------------------------------

bool LGRQIFImportController::ImportOptions_InitWithFileEncoding(
    const QString& path, uint64_t encoding, bool chosenForThisFile)
{
    // The old reader and its names go before the new file is tried, so a failed read leaves no
    // earlier file behind that ImportOptions_OK could still accept.
    m_import.reset();
    m_accountNames.clear();
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(path, encoding, chosenForThisFile);
    if (!reader)
        return false;
    m_accountNames = reader->accountNames();
    reader->setSourceName(QFileInfo(path).fileName());
    // The reader has to be in m_import before ImportOptions_Populate runs, because that method
    // looks at the file's amounts and its declared date order through m_import.
    m_import = std::move(reader);
    ImportOptions_Populate();
    return true;
}

// Reads the file in the encoding picked in the file panel. With an account, the choice goes
// through the account's setting and is saved before the file is read, so it is kept even when the
// reading then fails. Without an account, m_encoding is passed to the reader directly and nothing
// is stored.
bool LGRQIFImportController::ImportOptions_InitWithChosenFile(const QString& path, bool chosenForThisFile)
{
    LGRAccount* a = account();
    if (!a)
        return ImportOptions_InitWithFileEncoding(path, m_encoding, chosenForThisFile);
    // No item selected in the pop-up leaves the account's encoding as it was.
    if (m_encoding)
        a->setQIFImportEncoding(m_encoding);
    saveAccountSettings();
    return ImportOptions_InitWithFileEncoding(path, a->QIFImportEncoding(), chosenForThisFile);
}

// What the account pop-up lists. A file that names no accounts gets one item for the whole file,
// and ImportOptions_OK matches that case by giving the reader -1 in place of an index.
QStringList LGRQIFImportController::accountItems() const
{
    if (m_accountNames.isEmpty())
        return { QCoreApplication::translate("LGRQIFImportController", "All Entries") };
    return m_accountNames;
}

// Fills the options from the account, then lets the file overrule the separators and the date
// order where its contents speak for others. The values are gathered in a local Options and
// assigned at the end. Without an account m_options stays as it was.
void LGRQIFImportController::ImportOptions_Populate()
{
    const LGRAccount* a = account();
    if (!a)
        return;
    Options o;
    // A stored code that is not valid falls back to 0, so the pop-up has an item to show. The
    // result is also what declaredDateFormat starts from below, and what remains when the file
    // declares no order.
    o.dateFormat = LGRImportTextValues::isValidDateFormatCode(a->QIFImportDateFormat()) ? a->QIFImportDateFormat() : 0;
    // The account's separators (the region's at first), unless the file's amounts are written with others: a QIF
    // this program wrote holds "1650.00" in every region.
    const auto* reader = static_cast<const LGRQIFImport*>(m_import.get());
    std::tie(o.decimalSeparator, o.thousandsSeparator) = LGRImportTextValues::separatorsForAmounts(
        reader ? reader->amountTexts() : QStringList(), a->QIFImportDecimalSeparator(), a->QIFImportThousandsSeparator());
    // The order the file says its dates are written in, over the one last chosen.
    if (reader)
        o.dateFormat = reader->declaredDateFormat(o.dateFormat).value_or(o.dateFormat);
    o.zeroAmountsAsDeposits = a->QIFImportZeroAmountsAsDeposits();
    o.importAllCategories = a->QIFImportAllCategories();
    o.importSplitLineItems = a->QIFImportSplitLineItems();
    o.swapOptions_Category = a->QIFImport_SwapOptions_Category();
    o.swapOptions_ToFrom = a->QIFImport_SwapOptions_ToFrom();
    o.swapOptions_Description = a->QIFImport_SwapOptions_Description();
    // The account keeps style and comparison as numbers, the options as yes or no: 1 becomes true
    // and another number false. ImportOptions_OK turns them back into 1 and 0.
    o.duplicates = { a->QIFImport_FindDuplicates(), a->QIFImport_FindDuplicatesStyle() == 1,
        a->QIFImport_FindDuplicatesCompareTo() == 1 };
    m_options = o;
}

// Writes each choice twice, to the account for the next import and to the reader for this one. The
// checks come before the first setter, so a refusal leaves both the account and the reader
// untouched and the window can stay open.
bool LGRQIFImportController::ImportOptions_OK()
{
    auto* reader = static_cast<LGRQIFImport*>(m_import.get());
    LGRAccount* a = account();
    if (!reader || !a
        || !LGRImportOptionsSupport::separatorsAreUsable(m_options.decimalSeparator, m_options.thousandsSeparator))
        return false;
    reader->setImportAccount(m_accountNames.isEmpty() ? -1 : m_options.account);
    a->setQIFImportDateFormat(m_options.dateFormat);
    reader->setDateFormat(m_options.dateFormat);
    a->setQIFImportDecimalSeparator(m_options.decimalSeparator);
    a->setQIFImportThousandsSeparator(m_options.thousandsSeparator);
    // The separators are read back from the account instead of being taken from m_options, so the
    // reader parses with exactly what the account now holds.
    reader->setDecimalSeparator(a->QIFImportDecimalSeparator());
    reader->setThousandsSeparator(a->QIFImportThousandsSeparator());
    a->setQIFImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    reader->setImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    a->setQIFImportAllCategories(m_options.importAllCategories);
    reader->setImportAllCategories(m_options.importAllCategories);
    a->setQIFImportSplitLineItems(m_options.importSplitLineItems);
    reader->setImportSplitLineItems(m_options.importSplitLineItems);
    a->setQIFImport_SwapOptions_Category(m_options.swapOptions_Category);
    a->setQIFImport_SwapOptions_ToFrom(m_options.swapOptions_ToFrom);
    a->setQIFImport_SwapOptions_Description(m_options.swapOptions_Description);
    reader->setSwapOptions_Category(m_options.swapOptions_Category);
    reader->setSwapOptions_ToFrom(m_options.swapOptions_ToFrom);
    reader->setSwapOptions_Description(m_options.swapOptions_Description);
    a->setQIFImport_FindDuplicates(m_options.duplicates.findDuplicates);
    a->setQIFImport_FindDuplicatesStyle(m_options.duplicates.onlyDateAndAmount ? 1 : 0);
    a->setQIFImport_FindDuplicatesCompareTo(m_options.duplicates.onlyImportedEntries ? 1 : 0);
    reader->setFindDuplicates(a->QIFImport_FindDuplicates());
    reader->setFindDuplicatesStyle(a->QIFImport_FindDuplicatesStyle());
    reader->setFindDuplicatesCompareTo(a->QIFImport_FindDuplicatesCompareTo());
    // Saving comes after the last setter; a setting changed below this call would reach the
    // account in memory but not this write to the database.
    saveAccountSettings();
    return true;
}

void LGRQIFImportController::ImportOptions_SwapOptions(int changed)
{
    LGRImportOptionsSupport::swapOptions(
        m_options.swapOptions_Category, m_options.swapOptions_ToFrom, m_options.swapOptions_Description, changed);
}

// ---- OFX ----------------------------------------------------------------------------------------------------------

void LGROFXImportController::startFresh()
{
    m_import.reset();
    m_accountItems.clear();
    m_statementsNotOffered.clear();
    m_reading = {};
    m_readingFailed = false;
}

// Reads the file on the calling thread, from bytes to accepted reader, before it returns. The
// options are populated only after accept has taken the reader, so a refused file leaves them as
// they were.
bool LGROFXImportController::ImportOptions_InitWithFile(const QString& path)
{
    startFresh();
    if (path.isEmpty())
        return false;
    QByteArray data;
    if (!LGRImportSupport::readImportFile(path, &data))
        return false;
    if (!accept(path, read(data)))
        return false;
    ImportOptions_Populate();
    return true;
}

// Chooses between reading at once and reading in the background by the file's size. A file below
// m_backgroundReadingBytes is finished here and answers Read or Failed. A larger one answers
// Reading, and the caller then polls readingIsDone and calls ImportOptions_FinishReading to take
// the result. An empty path goes the direct way and fails there.
LGROFXImportController::Start LGROFXImportController::ImportOptions_StartWithFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).size() < m_backgroundReadingBytes)
        return ImportOptions_InitWithFile(path) ? Start::Read : Start::Failed;
    startFresh();
    QByteArray data;
    // The bytes are still loaded on the calling thread, so a file that cannot be opened fails here
    // at once; the worker is given the parsing alone.
    if (!LGRImportSupport::readImportFile(path, &data))
        return Start::Failed;
    // The worker owns the bytes and what it makes until it hands them over; a reading let go of (the window
    // cancelled) ends on its own and is dropped with its promise. The application waits for the pool's workers
    // before it ends.
    auto promise = std::make_shared<std::promise<Reading>>();
    m_reading = promise->get_future();
    m_readingPath = path;
    QThreadPool::globalInstance()->start([promise, data] {
        // An exception must not leave a pool task, so it is put into the promise, and get() in
        // ImportOptions_FinishReading throws it again on the thread that asks.
        try {
            promise->set_value(read(data));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    // The options can be filled while the worker is still busy, since they come from the account
    // alone and not from the reader. That lets the window be used during the reading.
    ImportOptions_Populate();
    return Start::Reading;
}

// Asks without waiting: a wait of zero seconds returns the state at once. The valid() test comes
// first because waiting on a future without a state is undefined; it also makes the answer false
// when no reading was started or its result was already taken.
bool LGROFXImportController::readingIsDone() const
{
    return m_reading.valid() && m_reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

namespace {

// Gives the translated words for an account type code, compared without regard to case. A code not
// in the table is returned as it came, so the statement can still be told apart by it.
QString accountTypeWords(const QString& type)
{
    static const std::pair<const char*, const char*> words[]
        = { { "CHECKING", QT_TRANSLATE_NOOP("LGROFXImportController", "Checking") },
              { "SAVINGS", QT_TRANSLATE_NOOP("LGROFXImportController", "Savings") },
              { "MONEYMRKT", QT_TRANSLATE_NOOP("LGROFXImportController", "Money Market") },
              { "CREDITLINE", QT_TRANSLATE_NOOP("LGROFXImportController", "Credit Line") },
              { "CD", QT_TRANSLATE_NOOP("LGROFXImportController", "Certificate of Deposit") },
              { "CREDITCARD", QT_TRANSLATE_NOOP("LGROFXImportController", "Credit Card") },
              { "INVESTMENT", QT_TRANSLATE_NOOP("LGROFXImportController", "Investment") },
              { "LOAN", QT_TRANSLATE_NOOP("LGROFXImportController", "Loan") } };
    for (const auto& [code, word] : words)
        if (type.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("LGROFXImportController", word);
    return type;
}

// Takes a day packed into one number as year, month and day: 20240315 gives 2024 from n / 10000, 3
// from n / 100 % 100 and 15 from n % 100. A missing value converts to 0, which is no valid day,
// and so gives an empty text.
QString shortDate(const QVariant& dateNumber)
{
    const int32_t n = dateNumber.toInt();
    const QDate day(n / 10000, n / 100 % 100, n % 100);
    return day.isValid() ? QLocale().toString(day, QLocale::ShortFormat) : QString();
}

} // namespace

// Names the statements for the pop-up, one item per account map and in the same order, since the
// chosen index is later given to the reader. An account number that occurs once stands alone. One
// that occurs more often gets its type, currency and dates in brackets, as in "123 (Checking,
// EUR)", and a place in the file if that still leaves two alike.
QStringList LGROFXImportController::statementItems(const QVariantList& accounts)
{
    QStringList ids;
    for (const QVariant& account : accounts)
        ids << account.toMap().value(LGRImportKeys::accountID).toString();
    QStringList items;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (ids.count(ids.at(i)) < 2) {
            items << ids.at(i);
            continue;
        }
        const QVariantMap account = accounts.at(i).toMap();
        QStringList apart;
        if (const QString type = account.value(LGRImportKeys::accountType).toString(); !type.isEmpty())
            apart << accountTypeWords(type);
        if (const QString currency = account.value(LGRImportKeys::currency).toString().trimmed(); !currency.isEmpty())
            apart << currency;
        const QString start = shortDate(account.value(LGRImportKeys::statementStart));
        const QString end = shortDate(account.value(LGRImportKeys::statementEnd));
        // One known date is enough. With the start missing the text would begin with a space, as
        // in " to 31.01.24", which trimmed() takes off.
        if (!start.isEmpty() || !end.isEmpty())
            apart << QCoreApplication::translate("LGROFXImportController", "%1 to %2").arg(start, end).trimmed();
        items << (apart.isEmpty() ? ids.at(i)
                                  : QStringLiteral("%1 (%2)").arg(ids.at(i), apart.join(QStringLiteral(", "))));
    }
    // Statements alike in all of that are told apart by their place in the file.
    const QStringList detailed = items;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (detailed.count(detailed.at(i)) > 1)
            items[i] = QCoreApplication::translate("LGROFXImportController", "%1, statement %2 of the file")
                           .arg(detailed.at(i))
                           .arg(i + 1);
    return items;
}

// Takes over the background reading and checks it with accept. It answers false when there is
// nothing to take; get() waits if the worker is not done, so readingIsDone should be asked first.
// The result can be taken once, and m_readingFailed records whether the file was refused.
bool LGROFXImportController::ImportOptions_FinishReading()
{
    if (!m_reading.valid())
        return false;
    // The person's choices made while the file was read are kept: the options are not populated again.
    Reading reading = m_reading.get();
    m_reading = {};
    m_readingFailed = !accept(m_readingPath, std::move(reading));
    return !m_readingFailed;
}

// Also lets go of a reading still under way when the run ends, so its result is not taken over
// after the window has closed.
void LGROFXImportController::UnRun()
{
    LGRImportOptionsController::UnRun();
    m_reading = {};
}

// Parses the bytes into a reader and the list of its statements. It runs on a pool thread for
// large files, so it must not touch the controller's members; everything it finds travels back in
// the Reading.
LGROFXImportController::Reading LGROFXImportController::read(const QByteArray& data)
{
    Reading reading;
    reading.reader = LGROFXImport::importWithData(data);
    // The statements are counted, not read: every transaction is made when the preview parses the file.
    if (reading.reader && reading.reader->parseErrors().isEmpty())
        reading.accounts = reading.reader->accounts(false);
    return reading;
}

// Decides whether a parsed file can be offered, and collects the reason when it cannot. The checks
// go from the general to the particular: not readable, errors in the parse, no statements,
// misplaced transactions, nothing a register can hold. The members are set after the last check,
// so a refused file leaves m_import empty as startFresh made it. It belongs on the thread that
// shows the errors, since they are collected per thread.
bool LGROFXImportController::accept(const QString& path, Reading reading)
{
    std::unique_ptr<LGROFXImport>& reader = reading.reader;
    if (!reader) {
        // A file that was not understood is not one without accounts: it is said to be what it is.
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            QCoreApplication::translate("LGROFXImportController",
                "The file \"%1\" isn't a well-formed OFX file, so its statements can't be read.")
                .arg(QFileInfo(path).fileName()));
        return false;
    }
    const QVariantList errors = reader->parseErrors();
    if (!errors.isEmpty()) {
        const auto word = [](const char* text) { return QCoreApplication::translate("LGROFXImportController", text); };
        for (const QVariant& value : errors) {
            const QVariantMap error = value.toMap();
            // A field the error lacks is shown as a dash, so its label does not stand before
            // nothing.
            const auto field = [&](const char* key) {
                const QString text = error.value(QString::fromLatin1(key)).toString();
                return text.isEmpty() ? QStringLiteral("-") : text;
            };
            // The first arg call fills %1 to %8 and the second the two markers left, %9 and %10.
            // Adding a line to the message means moving this split as well.
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
                QStringLiteral("%1:  %2\n%3:  %4\n%5:  %6\n%7:  %8\n%9:  %10")
                    .arg(word("File"), path, word("Path"), field("parseErrorKeyPath"), word("Code"), field("CODE"),
                        word("Severity"), field("SEVERITY"))
                    .arg(word("Message"), field("MESSAGE")));
        }
        return false;
    }
    const QVariantList& accounts = reading.accounts;
    if (accounts.isEmpty()) {
        // A bank's list of a person's accounts is not a statement of any of them: said for what it is.
        if (reader->holdsAccountList())
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
                QCoreApplication::translate("LGROFXImportController",
                    "The file \"%1\" holds only a list of accounts, without a statement of their entries, so there "
                    "is nothing in it to import.  Download a statement of the account from your bank and import that.")
                    .arg(QFileInfo(path).fileName()));
        // Statements the reading leaves out are said, not taken for a file without any.
        else if (const QStringList notOffered = reader->statementsNotOffered(); !notOffered.isEmpty())
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
                QCoreApplication::translate(
                    "LGROFXImportController", "No statement of the file \"%1\" can be offered for import.")
                        .arg(QFileInfo(path).fileName())
                    + QLatin1Char('\n') + notOffered.join(QLatin1Char('\n')));
        return false;
    }
    // A statement must never open emptier than the file: transactions that cannot be placed, or a file holding only
    // kinds no register keeps, are told, not shown as an empty preview.
    const QString file = QFileInfo(path).fileName();
    // Entries and unread transactions are summed over the statements of the file, so one statement
    // with usable entries is enough to pass the test after the loop.
    qsizetype entries = 0;
    qsizetype unread = 0;
    bool unplacedAny = false;
    for (const QVariant& value : accounts) {
        const QVariantMap account = value.toMap();
        entries += account.value(LGRImportKeys::entryCount).toLongLong();
        unread += account.value(LGRImportKeys::unreadTransactions).toLongLong();
        // The loop goes on after a misplaced transaction, so that each statement concerned gets
        // its own message; the file is refused once the loop is over.
        if (const qlonglong unplaced = account.value(LGRImportKeys::unplacedTransactions).toLongLong()) {
            unplacedAny = true;
            const QString count = unplaced == 1
                ? QCoreApplication::translate("LGROFXImportController", "1 transaction")
                : QCoreApplication::translate("LGROFXImportController", "%1 transactions").arg(unplaced);
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
                QCoreApplication::translate("LGROFXImportController",
                    "The statement of the account \"%1\" in the file \"%2\" holds %3 outside its list of "
                    "transactions, so the statement can't be read as the bank wrote it.")
                    .arg(account.value(LGRImportKeys::accountID).toString(), file, count));
        }
    }
    if (unplacedAny)
        return false;
    // Both halves are needed. A statement with no transactions has 0 and 0 and is accepted, and a
    // file with 12 entries and 3 unread ones is accepted too; 0 entries with 3 unread is refused.
    if (entries == 0 && unread > 0) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            QCoreApplication::translate("LGROFXImportController",
                "The file \"%1\" holds only investment transactions (such as purchases and sales of securities), and "
                "none that can be imported into a register.")
                .arg(file));
        return false;
    }
    // The items and the list of statements not offered are taken while the reader is still held
    // here; after the move below, reader is empty.
    m_accountItems = statementItems(accounts);
    m_statementsNotOffered = reader->statementsNotOffered();
    reader->setSourceName(QFileInfo(path).fileName());
    m_import = std::move(reader);
    return true;
}

void LGROFXImportController::ImportOptions_Populate()
{
    const LGRAccount* a = account();
    if (!a)
        return;
    Options o;
    o.zeroAmountsAsDeposits = a->OFXImportZeroAmountsAsDeposits();
    // The order of fields is fixed: name, payee, memo, transaction type, reference number.
    // ImportOptions_OK writes them back by the same indexes, and ImportOptions_SwapOptions takes
    // such an index as its argument.
    o.fields[0] = a->OFXImport_SwapOptions_Name();
    o.fields[1] = a->OFXImport_SwapOptions_Payee();
    o.fields[2] = a->OFXImport_SwapOptions_Memo();
    o.fields[3] = a->OFXImport_SwapOptions_TransactionType();
    o.fields[4] = a->OFXImport_SwapOptions_ReferenceNumber();
    o.duplicates = { a->OFXImport_FindDuplicates(), a->OFXImport_FindDuplicatesStyle() == 1,
        a->OFXImport_FindDuplicatesCompareTo() == 1 };
    m_options = o;
}

// Hands the choices to the reader and the account. While a large file is still being read m_import
// is empty, so this answers false and stores nothing until ImportOptions_FinishReading has
// succeeded.
bool LGROFXImportController::ImportOptions_OK()
{
    auto* reader = static_cast<LGROFXImport*>(m_import.get());
    LGRAccount* a = account();
    if (!reader || !a)
        return false;
    reader->setImportAccount(m_options.account);
    a->setOFXImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    reader->setImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    a->setOFXImport_SwapOptions_Name(m_options.fields[0]);
    a->setOFXImport_SwapOptions_Payee(m_options.fields[1]);
    a->setOFXImport_SwapOptions_Memo(m_options.fields[2]);
    a->setOFXImport_SwapOptions_TransactionType(m_options.fields[3]);
    a->setOFXImport_SwapOptions_ReferenceNumber(m_options.fields[4]);
    reader->setSwapOptions_Name(m_options.fields[0]);
    reader->setSwapOptions_Payee(m_options.fields[1]);
    reader->setSwapOptions_Memo(m_options.fields[2]);
    reader->setSwapOptions_TransactionType(m_options.fields[3]);
    reader->setSwapOptions_ReferenceNumber(m_options.fields[4]);
    a->setOFXImport_FindDuplicates(m_options.duplicates.findDuplicates);
    a->setOFXImport_FindDuplicatesStyle(m_options.duplicates.onlyDateAndAmount ? 1 : 0);
    a->setOFXImport_FindDuplicatesCompareTo(m_options.duplicates.onlyImportedEntries ? 1 : 0);
    reader->setFindDuplicates(a->OFXImport_FindDuplicates());
    reader->setFindDuplicatesStyle(a->OFXImport_FindDuplicatesStyle());
    reader->setFindDuplicatesCompareTo(a->OFXImport_FindDuplicatesCompareTo());
    saveAccountSettings();
    return true;
}

// Keeps two fields from sharing a destination after the field at index `changed`, from 0 to 4, got
// a new one. The other field holding that code moves to a free destination. NotImported may be
// shared, so choosing it moves nothing.
void LGROFXImportController::ImportOptions_SwapOptions(int changed)
{
    const int32_t code = m_options.fields[changed];
    if (code == LGROFXImport::NotImported)
        return;
    // The codes stand in the order they are handed out. If { 0, 5, 2, 4, 1 } has its second field
    // changed to 2, and 2 is not NotImported, the fields show 0, 2, 2, 4, 1, so 5 and 3 are free;
    // the third field gives up its 2 and takes 5.
    QList<int32_t> free = { 0, 5, 2, 4, 1, 3 };
    for (int32_t shown : m_options.fields)
        free.removeAll(shown);
    for (int i = 0; i < 5; ++i) {
        if (i == changed || m_options.fields[i] != code || free.isEmpty())
            continue;
        m_options.fields[i] = free.takeFirst();
    }
}

// ---- Quicken for Mac and Quicken Essentials -----------------------------------------------------------------------

bool LGRQuickenImportController::importOptions_InitWithFile(const QString& path)
{
    m_import.reset();
    m_accountNames.clear();
    if (path.isEmpty())
        return false;
    std::unique_ptr<LGRQuickenStoreImport> reader;
    if (m_kind == Quicken)
        reader = LGRQuickenImport::importWithFile(path);
    else
        reader = LGRQEMImport::importWithFile(path);
    if (!reader)
        return false;
    const std::optional<QStringList> names = reader->accountNames();
    if (!names || names->isEmpty())
        return false;
    m_accountNames = *names;
    reader->setSourceName(QFileInfo(path).fileName());
    m_import = std::move(reader);
    importOptions_Populate();
    return true;
}

// Passes the choices to the reader alone; unlike the other formats nothing is written to the
// account, so no account is needed here.
bool LGRQuickenImportController::ImportOptions_OK()
{
    if (!m_import)
        return false;
    auto* reader = static_cast<LGRQuickenStoreImport*>(m_import.get());
    // A negative index, as a pop-up without a selection may give, becomes the first account.
    reader->setImportAccount(std::max(m_options.account, 0));
    reader->setImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    reader->setImportAllCategories(m_options.importAllCategories);
    return true;
}

// ---- Delimited text -------------------------------------------------------------------------------------------------

const QList<int32_t>& LGRTextImportController::columnMenuTags()
{
    static const QList<int32_t> tags
        = { 0, 100, 10, 20, 30, 110, 40, 50, 60, 70, 130, -1, 80, 90, 120, -1, -20, -1, -10 };
    return tags;
}

// Reads the file into a local reader and puts it in m_import after the checks, so that a change of
// encoding that fails here keeps the reader the window already has. The path and data format are
// remembered for ImportOptions_ChangeEncoding, which reads the same file again.
bool LGRTextImportController::readFile(const QString& path, int32_t dataFormat, uint64_t encoding, bool chosen)
{
    auto reader = LGRTextImport::importWithContentsOfFileEncoding(path, encoding, chosen);
    if (!reader)
        return false;
    reader->setSkipFirstRows(account() ? account()->textImportSkipFirstRows() : 0);
    reader->setDataFormat(dataFormat);
    reader->setSourceName(QFileInfo(path).fileName());
    // No text holds a NUL: bytes that hold one on most lines (a program, a picture, a spreadsheet's own file, or text
    // in an encoding not chosen yet) would read as a table of noise, or as a quote never closed. The window says the
    // file can't be read as text in place of rows. A NUL in a row or two is a file damaged there: those rows are
    // held back and named, the rest read.
    m_notText = !reader->readsAsText();
    if (m_notText)
        reader->setDataString(QString());
    // Read on, the rest of the file would become one value of one empty entry. A quote opened on the last line only
    // ends a file cut inside that row, which the preview names.
    if (const std::optional<qsizetype> line = reader->unclosedQuoteLine(); line && !reader->quoteLeftOpenByEnd()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
            QCoreApplication::translate("LGRTextImportController",
                "The quote that opens on line %1 of the file \"%2\" is never closed, so the rest of the file can't be "
                "told apart into rows. Close the quote on that line and import the file again.")
                .arg(*line)
                .arg(QFileInfo(path).fileName()));
        return false;
    }
    // The widest row sets the number of columns, so no row has fields beyond those the layout
    // covers.
    m_columnCount = reader->widestRowFieldCount();
    m_import = std::move(reader);
    // The cached rule values came from the previous reader. Its key holds a column and a skip but
    // not the file, so without this reset a new reading could show the old texts.
    m_ruleValues.reset();
    m_path = path;
    m_dataFormat = dataFormat;
    m_encodingChosen = chosen;
    return true;
}

bool LGRTextImportController::ImportOptions_InitWithFileDataFormatEncoding(
    const QString& path, int32_t dataFormat, uint64_t encoding, bool chosenForThisFile)
{
    m_import.reset();
    m_columnCount = 0;
    if (!readFile(path, dataFormat, encoding, chosenForThisFile))
        return false;
    ImportOptions_Populate();
    return true;
}

// Reads the same file again in another encoding, which then counts as chosen by the person. It
// needs a file already read and an encoding other than 0. ImportOptions_Populate is not called,
// since it would replace the window's choices with the account's.
bool LGRTextImportController::ImportOptions_ChangeEncoding(uint64_t encoding)
{
    if (!m_import || encoding == 0)
        return false;
    const int32_t skip = m_options.skipFirstRows;
    if (!readFile(m_path, m_dataFormat, encoding, true))
        return false;
    // The window's other choices stay; columns the new reading added take the menu's fields in turn.
    QList<int32_t> cycle;
    for (int32_t tag : columnMenuTags())
        if (tag >= 0)
            cycle << tag;
    // The layout is cut or extended to the new column count and keeps its first entries. Going
    // from 3 columns to 5 adds the cycle's entries at indexes 3 and 4, which are the codes 20 and
    // 30.
    m_options.layout = m_options.layout.mid(0, m_columnCount);
    for (qsizetype i = m_options.layout.size(); i < m_columnCount; ++i)
        m_options.layout << cycle.at(i % cycle.size());
    m_options.skipFirstRows = skip;
    return true;
}

// Gives the encoding the reader really used, which may be one it detected, and 0 while no file is
// read.
uint64_t LGRTextImportController::usedEncoding() const
{
    const auto* reader = static_cast<const LGRTextImport*>(m_import.get());
    return reader ? reader->usedEncoding() : 0;
}

QString LGRTextImportController::sourceName() const
{
    return QFileInfo(m_path).fileName();
}

// Builds the options in layers: default fields for the file's columns, then the account's stored
// layout over them, then the account's other settings. Without an account the defaults are what
// remains.
void LGRTextImportController::ImportOptions_Populate()
{
    Options o;
    // Columns without a stored field take the menu's fields in turn, never a split id or a skip.
    QList<int32_t> cycle;
    for (int32_t tag : columnMenuTags())
        if (tag >= 0)
            cycle << tag;
    for (int32_t i = 0; i < m_columnCount; ++i)
        o.layout << cycle.at(i % cycle.size());
    if (const LGRAccount* a = account()) {
        const QList<int32_t>& stored = a->textImportDataLayout();
        // The shorter of the two lists limits the copy. A stored layout of 3 fields on a file of 5
        // columns sets the first 3 and leaves 2 defaults; one of 8 fields loses its last 3 here.
        for (qsizetype i = 0; i < std::min<qsizetype>(stored.size(), o.layout.size()); ++i)
            o.layout[i] = stored.at(i);
        o.skipFirstRows = a->textImportSkipFirstRows();
        m_options.skipFirstRows = o.skipFirstRows; // the rule's values are read below the skipped rows
        o.dateFormat
            = LGRImportTextValues::isValidDateFormatCode(a->textImportDateFormat()) ? a->textImportDateFormat() : 0;
        o.decimalSeparator = a->textImportDecimalSeparator();
        o.thousandsSeparator = a->textImportThousandsSeparator();
        o.zeroAmountsAsDeposits = a->textImportZeroAmountsAsDeposits();
        o.entryKindRuleEnabled = a->textImportEntryKindRuleEnabled();
        // The rule's column is looked for by its stored title first, so it is found even where the
        // file has its columns in another order. Failing that the stored index is used if this
        // file has such a column, and otherwise the first column.
        const QStringList titles = entryKindRuleColumnTitles();
        qsizetype column = -1;
        for (qsizetype i = 0; i < titles.size() && column < 0; ++i)
            if (titles.at(i).compare(a->textImportEntryKindRuleFieldName(), Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            column
                = a->textImportEntryKindRuleFieldIndex() >= 0 && a->textImportEntryKindRuleFieldIndex() < titles.size()
                ? a->textImportEntryKindRuleFieldIndex()
                : 0;
        o.entryKindRuleFieldIndex = int32_t(column);
        const QStringList values = entryKindRuleValues(o.entryKindRuleFieldIndex);
        // A stored value that is not among the column's texts gives way to the first of them, or
        // to an empty text when the column has none.
        o.entryKindRuleValue
            = values.contains(a->textImportEntryKindRuleValue()) ? a->textImportEntryKindRuleValue() : values.value(0);
        o.duplicates = { a->textImportFindDuplicates(), a->textImportFindDuplicatesStyle() == 1,
            a->textImportFindDuplicatesCompareTo() == 1 };
    }
    m_options = o;
}

// Names the columns by the file's first row, even when that row is among the skipped ones, as a
// heading usually is. Columns beyond the end of that row get an ordinal: with 3 fields in it and 5
// columns the last two are "4th" and "5th". The list of ordinals ends at 31, and later columns get
// an empty title.
QStringList LGRTextImportController::entryKindRuleColumnTitles() const
{
    static const char* const ordinals[] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th",
        "11th", "12th", "13th", "14th", "15th", "16th", "17th", "18th", "19th", "20th", "21st", "22nd", "23rd", "24th",
        "25th", "26th", "27th", "28th", "29th", "30th", "31st" };
    auto* reader = static_cast<LGRTextImport*>(m_import.get());
    QStringList titles;
    if (!reader || reader->rowCount() == 0)
        return titles;
    const QStringList first = reader->row(0);
    for (int32_t i = 0; i < m_columnCount; ++i) {
        if (i < first.size())
            titles << first.at(i);
        else
            titles << (i < 31 ? QCoreApplication::translate("LGRTextImportController", ordinals[i]) : QString());
    }
    return titles;
}

// Lists the distinct texts of a column below the skipped rows, sorted without regard to case, for
// the rule's value pop-up. Texts differing only in case count as one, kept in the spelling met
// first. Empty fields are left out, and the walk stops at 200 distinct texts.
QStringList LGRTextImportController::entryKindRuleValues(int32_t column) const
{
    auto* reader = static_cast<LGRTextImport*>(m_import.get());
    if (!reader || column < 0)
        return {};
    // The window asks again for the column it shows: the walk below is made once per column and skip.
    const int32_t skip = std::max(m_options.skipFirstRows, 0);
    if (m_ruleValues && m_ruleValues->column == column && m_ruleValues->skip == skip)
        return m_ruleValues->values;
    // A column of few distinct texts is walked to its end: only that column's field of each row is read, and each
    // text is looked for in a set, not in the list.
    QStringList values;
    QSet<QString> folded;
    const qsizetype rows = reader->rowCount();
    for (qsizetype r = skip; r < rows && values.size() < 200; ++r) {
        QString text = reader->field(r, column);
        if (text.isEmpty())
            continue;
        QString key = text.toCaseFolded();
        if (!folded.contains(key)) {
            folded.insert(std::move(key));
            values << std::move(text);
        }
    }
    std::sort(values.begin(), values.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The skip is part of the cache's key because changing it changes which rows are walked. The
    // result is stored after sorting, so a repeated call returns the same order.
    m_ruleValues = RuleValues { column, skip, values };
    return values;
}

// Rows the window's table shows: those of the file less the skipped ones. 10 rows with a skip of 3
// give 7, and a skip of 12 gives 0 instead of a negative count.
int32_t LGRTextImportController::numberOfRows() const
{
    auto* reader = static_cast<LGRTextImport*>(m_import.get());
    if (!reader)
        return 0;
    return std::max<int32_t>(int32_t(reader->rowCount()) - std::max(m_options.skipFirstRows, 0), 0);
}

QString LGRTextImportController::objectValue(int32_t column, int32_t row) const
{
    auto* reader = static_cast<LGRTextImport*>(m_import.get());
    const qsizetype line = qsizetype(row) + std::max(m_options.skipFirstRows, 0);
    if (!reader || row < 0 || line >= reader->rowCount())
        return QStringLiteral("");
    if (column == 0)
        return QString::number(line + 1);
    // NUL characters from damaged rows are taken out of the shown copy; the reader's own data
    // keeps them.
    return reader->field(line, column - 1).remove(QChar(0));
}

// Hands the choices to the reader and stores them in the account. As with QIF, equal separators
// are refused before anything is set.
bool LGRTextImportController::ImportOptions_OK()
{
    auto* reader = static_cast<LGRTextImport*>(m_import.get());
    LGRAccount* a = account();
    if (!reader || !a
        || !LGRImportOptionsSupport::separatorsAreUsable(m_options.decimalSeparator, m_options.thousandsSeparator))
        return false;
    reader->setDataLayout(m_options.layout);
    // A file without columns has no layout to give: the one the account keeps for its next file stays.
    if (m_columnCount > 0)
        a->setTextImportDataLayout(m_options.layout);
    // A negative skip is stored and used as 0, the same limit the table's methods apply, so the
    // import starts at the row the window showed first.
    reader->setSkipFirstRows(std::max(m_options.skipFirstRows, 0));
    a->setTextImportSkipFirstRows(std::max(m_options.skipFirstRows, 0));
    a->setTextImportDateFormat(m_options.dateFormat);
    reader->setDateFormat(m_options.dateFormat);
    a->setTextImportDecimalSeparator(m_options.decimalSeparator);
    a->setTextImportThousandsSeparator(m_options.thousandsSeparator);
    reader->setDecimalSeparator(a->textImportDecimalSeparator());
    reader->setThousandsSeparator(a->textImportThousandsSeparator());
    a->setTextImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    reader->setImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    a->setTextImportEntryKindRuleEnabled(m_options.entryKindRuleEnabled);
    reader->setEntryKindRuleEnabled(m_options.entryKindRuleEnabled);
    // The rule's column and value are passed on only with the rule switched on, so switching it
    // off leaves the account's last rule to be offered again.
    if (m_options.entryKindRuleEnabled) {
        a->setTextImportEntryKindRuleFieldIndex(m_options.entryKindRuleFieldIndex);
        // The title is stored beside the index because ImportOptions_Populate searches by title
        // first when the next file is opened.
        a->setTextImportEntryKindRuleFieldName(entryKindRuleColumnTitles().value(m_options.entryKindRuleFieldIndex));
        a->setTextImportEntryKindRuleValue(m_options.entryKindRuleValue);
        reader->setEntryKindRuleFieldIndex(m_options.entryKindRuleFieldIndex);
        reader->setEntryKindRuleValue(m_options.entryKindRuleValue);
    }
    a->setTextImportFindDuplicates(m_options.duplicates.findDuplicates);
    a->setTextImportFindDuplicatesStyle(m_options.duplicates.onlyDateAndAmount ? 1 : 0);
    a->setTextImportFindDuplicatesCompareTo(m_options.duplicates.onlyImportedEntries ? 1 : 0);
    reader->setFindDuplicates(a->textImportFindDuplicates());
    reader->setFindDuplicatesStyle(a->textImportFindDuplicatesStyle());
    reader->setFindDuplicatesCompareTo(a->textImportFindDuplicatesCompareTo());
    // An encoding chosen in this window is the one the next file is offered in; one merely detected is not.
    if (m_encodingChosen)
        a->setTextImportEncoding(reader->usedEncoding());
    saveAccountSettings();
    return true;
}
