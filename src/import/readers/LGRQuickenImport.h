#pragma once

#include "foundation/QKVersions.h"
#include "import/readers/LGRQuickenStoreImport.h"

#include <memory>

// Reads a Quicken for Mac document. Which columns its transactions have depends on the version of Quicken that last
// opened it, recorded in the store's metadata.
class LGRQuickenImport : public LGRQuickenStoreImport {
public:
    // The reader of a document, or none (with the reason collected) when its store cannot be opened.
    static std::unique_ptr<LGRQuickenImport> importWithFile(const QString& path);
    // The same for a store image held in memory.
    static std::unique_ptr<LGRQuickenImport> importWithStoreImage(const QByteArray& image);

    QKOperatingSystemVersionRecord lastAppVersion() const { return m_lastAppVersion; }
    static QKOperatingSystemVersionRecord lastAppVersionForDatabase(sqlite3* db);
    // Whether this system was tried with documents of that version (6.5.1 and lower).
    static bool testedAgainstLastAppVersion(const QKOperatingSystemVersionRecord& version);

protected:
    QByteArray transactionsSQL() const override;
    const char* createdDateColumn() const override { return "ZCREATIONTIMESTAMP"; }
    QByteArray topCategoriesSQL() const override;
    QByteArray childCategoriesSQL() const override;
    int32_t identificationVersion() const override { return LGRQuickenImportIdentificationVersion; }
    bool logsCategoryMisses() const override { return true; }
    bool payeeOfRow(const QKStatement& row, std::optional<QString>* payee) override;

private:
    LGRQuickenImport() = default;
    bool finishOpening(const QString& path);
    bool readCheckPayChecks();
    bool readQuickPayPayments();

    QKOperatingSystemVersionRecord m_lastAppVersion;
    std::optional<QHash<int32_t, QString>> m_checkPayPayees;
    std::optional<QHash<int32_t, QString>> m_checkPayChecks;
    std::optional<QHash<int32_t, QString>> m_quickPayAccounts;
    std::optional<QHash<int32_t, QString>> m_quickPayPayments;
};
