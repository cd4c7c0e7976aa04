#include "document/LGRDuplicateIdentityDiagnostic.h"

#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"

#include <QList>
#include <QStringList>
#include <unordered_map>

namespace LGRDuplicateIdentityDiagnostic {

QString duplicateIdeesDiagnostic(sqlite3* db)
{
    // Our own table names: nothing from outside reaches the SQL text.
    static const char* const tables[] = { "accounts", "categories", "checkaddresses", "entries",
        "filterconditiongroups", "filters", "folders", "schedules", "summaries", "types" };
    QList<QStringList> idees;
    for (const char* table : tables) {
        QStringList list;
        const QByteArray sql = QByteArray("SELECT creator,number FROM ") + table + " ORDER BY creator,number";
        QKStatement statement(db, sql.constData());
        int result = SQLITE_ERROR;
        if (statement.isValid()) {
            while ((result = statement.step()) == SQLITE_ROW)
                list << QStringLiteral("%1-%2").arg(statement.columnInt(0)).arg(statement.columnInt(1));
        }
        idees << list;
        if (result != SQLITE_DONE) {
            QKLog(QStringLiteral("Error in duplicateIdeesDiagnostic"));
            break;
        }
    }

    // Each pair of tables is compared through a count of the later table's identities, so a large document takes
    // time in proportion to its size, not to the product of two tables' sizes. An identity listed several times is
    // reported as often as it matches.
    QString report = QStringLiteral("Duplicates\n");
    for (qsizetype a = 0; a < idees.size(); ++a) {
        QString textA;
        for (qsizetype b = a + 1; b < idees.size(); ++b) {
            std::unordered_map<QString, int> counts;
            for (const QString& idee : idees[b])
                ++counts[idee];
            QString pair;
            for (const QString& idee : idees[a]) {
                const auto found = counts.find(idee);
                if (found == counts.end())
                    continue;
                for (int i = 0; i < found->second; ++i)
                    pair += QStringLiteral("\t\t%1\n").arg(idee);
            }
            if (!pair.isEmpty())
                textA += QStringLiteral("\t%1:\n\n%2\n").arg(QLatin1String(tables[b]), pair);
        }
        if (!textA.isEmpty())
            report += QStringLiteral("%1:\n\n%2\n\n").arg(QLatin1String(tables[a]), textA);
    }
    if (report.size() <= QStringLiteral("Duplicates\n").size()) {
        QKLog(QStringLiteral("No duplicates found"));
        return QString();
    }
    QKLog(QStringLiteral("%1\n\n").arg(report));
    return report;
}

} // namespace LGRDuplicateIdentityDiagnostic
