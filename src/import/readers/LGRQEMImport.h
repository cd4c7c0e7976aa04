#pragma once

#include "import/readers/LGRQuickenStoreImport.h"

#include <memory>

// Reads a Quicken Essentials document: the twin of the Quicken for Mac reader, with one transaction statement and
// categories told apart by their entity number.
class LGRQEMImport : public LGRQuickenStoreImport {
public:
    static std::unique_ptr<LGRQEMImport> importWithFile(const QString& path);
    static std::unique_ptr<LGRQEMImport> importWithStoreImage(const QByteArray& image);

protected:
    QByteArray transactionsSQL() const override
    {
        // payeeOfRow looks up ZUSERPAYEE and ZFIPAYEE by name in this statement's rows, so both
        // must stay selected. The placeholder takes one account's key, and rows come oldest
        // creation date first.
        return "SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZFIPAYEE,ZACTION,ZNOTE,ZRECONCILESTATUS,ZCHECKNUMBER,"
               "ZCREATIONDATE FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONDATE ASC";
    }
    const char* createdDateColumn() const override { return "ZCREATIONDATE"; }
    QByteArray topCategoriesSQL() const override
    {
        // A parent of 0 and a NULL parent both mark a top category; testing only =0 would lose the
        // NULL rows, since NULL equals nothing in SQL.
        return "SELECT Z_PK,ZNAME,ZPARENTCATEGORY,ZTAXRELATED FROM ZTAG WHERE Z_ENT=37 AND (ZPARENTCATEGORY=0 OR "
               "ZPARENTCATEGORY IS NULL)";
    }
    QByteArray childCategoriesSQL() const override
    {
        // Gives the direct children of one parent only; deeper levels need the query run again
        // with each child's Z_PK.
        return "SELECT Z_PK,ZNAME,ZPARENTCATEGORY FROM ZTAG WHERE Z_ENT=37 AND ZPARENTCATEGORY=?";
    }
    int32_t identificationVersion() const override { return LGRQEMImportIdentificationVersion; }
    bool payeeOfRow(const QKStatement& row, std::optional<QString>* payee) override;

private:
    LGRQEMImport() = default;
};
