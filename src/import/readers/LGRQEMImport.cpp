/*
 * Opens a store from a path or from bytes in memory, giving null when it can't be opened, and
 * resolves each transaction row's payee; only the path variant sets a source name.
 */
#include "import/readers/LGRQEMImport.h"

#include "foundation/QKSQLite3.h"

#include <QFileInfo>

std::unique_ptr<LGRQEMImport> LGRQEMImport::importWithFile(const QString& path)
{
    std::unique_ptr<LGRQEMImport> reader(new LGRQEMImport);
    if (!reader->openFile(path))
        return nullptr;
    reader->setSourceName(QFileInfo(path).fileName());
    return reader;
}

std::unique_ptr<LGRQEMImport> LGRQEMImport::importWithStoreImage(const QByteArray& image)
{
    std::unique_ptr<LGRQEMImport> reader(new LGRQEMImport);
    if (!reader->openImage(image))
        return nullptr;
    return reader;
}

bool LGRQEMImport::payeeOfRow(const QKStatement& row, std::optional<QString>* payee)
{
    if (!readNames("SELECT Z_PK,ZNAME FROM ZUSERPAYEE", m_payees) || !readFIPayees(m_FIPayees))
        return false;
    // The user's payee wins over the bank's. A NULL key reads as 0; when neither list has the key,
    // the payee stays untouched and the result is still true.
    for (const auto& [list, column] : { std::pair { &*m_payees, "ZUSERPAYEE" }, std::pair { &*m_FIPayees, "ZFIPAYEE" } }) {
        const auto it = list->constFind(sqlite3_column_int(row.get(), columnIndex(row, column)));
        if (it != list->constEnd()) {
            *payee = *it;
            return true;
        }
    }
    return true;
}
