#include "import/controllers/LGRImportOptionsController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportAccountsController.h"
#include "import/readers/LGROFXImport.h"
#include "import/readers/LGRQEMImport.h"
#include "import/readers/LGRQIFImport.h"
#include "import/readers/LGRQuickenImport.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QFileInfo>

LGRImportOptionsController::~LGRImportOptionsController() = default;

int32_t LGRImportOptionsController::Run()
{
    const std::function<int32_t()> steps[] = { [this] { return ImportOptions_Run(); }, [this] { return Import_Run(); } };
    int index = 0;
    while (index >= 0 && index < 2) {
        const int32_t result = steps[index]();
        if (result == 1)
            ++index;
        else if (result == 2)
            --index;
        else
            break;
    }
    UnRun();
    return 0;
}

int32_t LGRImportOptionsController::ImportOptions_Run()
{
    return m_optionsWindow ? m_optionsWindow() : 0;
}

int32_t LGRImportOptionsController::Import_Run()
{
    if (!m_preview || !m_import)
        return 1;
    return m_preview->runPreview(*m_import, m_document, m_account);
}

void LGRImportOptionsController::saveAccountSettings()
{
    if (!m_account || !m_document)
        return;
    if (sqlite3* db = m_document->database())
        m_account->writeToSQLite3(db);
    m_document->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
}

// ---- QIF ----------------------------------------------------------------------------------------------------------

bool LGRQIFImportController::ImportOptions_InitWithFileEncoding(const QString& path, uint64_t encoding)
{
    m_import.reset();
    m_accountNames.clear();
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(path, encoding);
    if (!reader)
        return false;
    m_accountNames = reader->accountNames();
    reader->setSourceName(QFileInfo(path).fileName());
    m_import = std::move(reader);
    ImportOptions_Populate();
    return true;
}

QStringList LGRQIFImportController::accountItems() const
{
    if (m_accountNames.isEmpty())
        return { QCoreApplication::translate("LGRQIFImportController", "All Entries") };
    return m_accountNames;
}

void LGRQIFImportController::ImportOptions_Populate()
{
    const LGRAccount* a = account();
    if (!a)
        return;
    Options o;
    o.dateFormat = LGRImportTextValues::isValidDateFormatCode(a->QIFImportDateFormat()) ? a->QIFImportDateFormat() : 0;
    o.decimalSeparator = a->QIFImportDecimalSeparator();
    o.thousandsSeparator = a->QIFImportThousandsSeparator();
    o.zeroAmountsAsDeposits = a->QIFImportZeroAmountsAsDeposits();
    o.importAllCategories = a->QIFImportAllCategories();
    o.importSplitLineItems = a->QIFImportSplitLineItems();
    o.swapOptions_Category = a->QIFImport_SwapOptions_Category();
    o.swapOptions_ToFrom = a->QIFImport_SwapOptions_ToFrom();
    o.swapOptions_Description = a->QIFImport_SwapOptions_Description();
    o.duplicates = { a->QIFImport_FindDuplicates(), a->QIFImport_FindDuplicatesStyle() == 1,
        a->QIFImport_FindDuplicatesCompareTo() == 1 };
    m_options = o;
}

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
    saveAccountSettings();
    return true;
}

void LGRQIFImportController::ImportOptions_SwapOptions(int changed)
{
    int32_t* destinations[3]
        = { &m_options.swapOptions_Category, &m_options.swapOptions_ToFrom, &m_options.swapOptions_Description };
    LGRImportOptionsSupport::swapOptions(destinations, changed);
}

// ---- OFX ----------------------------------------------------------------------------------------------------------

bool LGROFXImportController::ImportOptions_InitWithFile(const QString& path)
{
    m_import.reset();
    m_accountIDs.clear();
    if (path.isEmpty())
        return false;
    auto reader = LGROFXImport::importWithContentsOfFile(path);
    if (!reader)
        return false;
    const QVariantMap result = reader->parse();
    const QVariantList errors = reader->parseErrors();
    if (!errors.isEmpty()) {
        const auto word = [](const char* text) { return QCoreApplication::translate("LGROFXImportController", text); };
        for (const QVariant& value : errors) {
            const QVariantMap error = value.toMap();
            const auto field = [&](const char* key) {
                const QString text = error.value(QString::fromLatin1(key)).toString();
                return text.isEmpty() ? QStringLiteral("-") : text;
            };
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"),
                QStringLiteral("%1:  %2\n%3:  %4\n%5:  %6\n%7:  %8\n%9:  %10")
                    .arg(word("File"), path, word("Path"), field("parseErrorKeyPath"), word("Code"), field("CODE"),
                        word("Severity"), field("SEVERITY"))
                    .arg(word("Message"), field("MESSAGE")));
        }
        return false;
    }
    const QVariantList accounts = result.value(LGRImportKeys::accounts).toList();
    if (accounts.isEmpty())
        return false;
    for (const QVariant& account : accounts)
        m_accountIDs << account.toMap().value(LGRImportKeys::accountID).toString();
    reader->setSourceName(QFileInfo(path).fileName());
    m_import = std::move(reader);
    ImportOptions_Populate();
    return true;
}

void LGROFXImportController::ImportOptions_Populate()
{
    const LGRAccount* a = account();
    if (!a)
        return;
    Options o;
    o.zeroAmountsAsDeposits = a->OFXImportZeroAmountsAsDeposits();
    o.fields[0] = a->OFXImport_SwapOptions_Name();
    o.fields[1] = a->OFXImport_SwapOptions_Payee();
    o.fields[2] = a->OFXImport_SwapOptions_Memo();
    o.fields[3] = a->OFXImport_SwapOptions_TransactionType();
    o.fields[4] = a->OFXImport_SwapOptions_ReferenceNumber();
    o.duplicates = { a->OFXImport_FindDuplicates(), a->OFXImport_FindDuplicatesStyle() == 1,
        a->OFXImport_FindDuplicatesCompareTo() == 1 };
    m_options = o;
}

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

void LGROFXImportController::ImportOptions_SwapOptions(int changed)
{
    const int32_t code = m_options.fields[changed];
    if (code == LGROFXImport::NotImported)
        return;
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

bool LGRQuickenImportController::ImportOptions_OK()
{
    if (!m_import)
        return false;
    auto* reader = static_cast<LGRQuickenStoreImport*>(m_import.get());
    reader->setImportAccount(std::max(m_options.account, 0));
    reader->setImportZeroAmountsAsDeposits(m_options.zeroAmountsAsDeposits);
    reader->setImportAllCategories(m_options.importAllCategories);
    return true;
}
