/*
 * Builds databases of older versions for the upgrade tests by starting from the current schema and
 * undoing the upgrade's steps, newest first. createDatabaseAtVersion writes the tables that
 * schemaAtVersion works out, insertRow then fills them, and ScriptedUserInterface answers the
 * alerts. A statement that neither adds a column nor creates a table fails the test instead of
 * giving a wrong layout.
 */
#pragma once

#include "DocumentTestSupport.h"
#include "document/LGRDatabaseUpgrade.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRDocumentUserInterface.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace lwtest {

// The layout of a database at an older data version, found by undoing the upgrade's own steps on the current
// schema from the last step down to that version.
inline QList<LGRDocumentSchemaTable> schemaAtVersion(int version)
{
    QList<LGRDocumentSchemaTable> tables = LGRDocumentSchema::tables();
    // The reference points into the list, so it must be used before a table is removed. An unknown
    // name fails the test but still yields a spare table, so the caller can go on.
    auto find = [&tables](const QString& name) -> LGRDocumentSchemaTable& {
        for (auto& table : tables) {
            if (table.name.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        }
        ADD_FAILURE() << "no table " << name.toStdString();
        static LGRDocumentSchemaTable none;
        return none;
    };
    // Gives -1 for a missing column. Case counts here, unlike in find.
    auto indexOf = [](const LGRDocumentSchemaTable& table, const QString& column) {
        for (int i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].name == column)
                return i;
        }
        return -1;
    };
    static const QRegularExpression addColumn(QStringLiteral("^ALTER TABLE (\\w+) ADD COLUMN (\\w+) "));
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+) "));
    // The step numbered like the wanted version is undone too, and last. Asked for version 24, the
    // loop undoes 24 and passes over 25; asked for 25, it undoes 25.
    for (int step = LGRDocumentSchema::dataVersion - 1; step >= version; --step) {
        if (step == 25 && version < 25)
            continue; // versions 24 and 25 start at the same step
        if (step == 22) {
            // What the rebuilds of general and accounts dropped comes back.
            for (const char* column :
                { "selectedSummary", "selectedAccount", "selectedSubAccount", "checkAddressCounter" })
                find("general").columns.append(LGRDocumentSchemaColumn { column, "integer" });
            // Goes right after startingCheckNumber, not to the end as the columns of general do.
            auto& accounts = find("accounts");
            accounts.columns.insert(
                indexOf(accounts, "startingCheckNumber") + 1, LGRDocumentSchemaColumn { "selectedSummary", "integer" });
        }
        // A renaming matches neither pattern below, so the former name is put back by hand.
        if (step == 12) {
            auto& accounts = find("accounts");
            accounts.columns[indexOf(accounts, "textImportSkipFirstRows")].name = "textImportSkipFirstRow";
        }
        for (const QString& statement : LGRDatabaseUpgrade::schemaStatementsOfStep(step)) {
            if (const auto match = addColumn.match(statement); match.hasMatch()) {
                auto& table = find(match.captured(1));
                const int index = indexOf(table, match.captured(2));
                EXPECT_GE(index, 0) << statement.toStdString();
                if (index >= 0)
                    table.columns.removeAt(index);
            } else if (const auto created = createTable.match(statement); created.hasMatch()) {
                tables.removeIf([&](const auto& t) { return t.name == created.captured(1); });
            } else {
                ADD_FAILURE() << "unexpected statement " << statement.toStdString();
            }
        }
    }
    return tables;
}

// Makes a database at an older version with the given tables left out.
inline void createDatabaseAtVersion(const QString& path, int version, const QStringList& leftOut = {})
{
    // Names in leftOut must match the schema's case.
    TestDatabase file(path);
    for (const auto& table : schemaAtVersion(version)) {
        if (!leftOut.contains(table.name))
            file.exec(table.createStatement());
    }
}

// INSERT with named values; strings, numbers, byte arrays and nulls as given.
inline void insertRow(sqlite3* db, const QString& table, const QVariantMap& values)
{
    // A QMap gives keys and values in the same key order, so names and marks agree: {b: 2, a: 1}
    // becomes (a,b) with 1 and then 2 bound. Table and column names go into the SQL as they are.
    QStringList marks(values.size(), QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QKStatement statement(db, sql.toUtf8().constData());
    ASSERT_TRUE(statement.isValid()) << sql.toStdString() << sqlite3_errmsg(db);
    int i = 1;
    for (const QVariant& value : values) {
        // Null is tested first: an empty QVariant has none of the types below and would end as the
        // number 0.
        if (value.isNull())
            statement.bindNull(i);
        else if (value.typeId() == QMetaType::QString)
            statement.bindText(i, value.toString());
        else if (value.typeId() == QMetaType::Double)
            statement.bindDouble(i, value.toDouble());
        else if (value.typeId() == QMetaType::QByteArray)
            statement.bindBlob(i, value.toByteArray());
        else
            statement.bindInt(i, value.toLongLong());
        ++i;
    }
    ASSERT_TRUE(statement.stepDone()) << sql.toStdString();
}

// Answers the storage's alerts from a list and remembers what was asked.
class ScriptedUserInterface : public LGRDocumentUserInterface {
public:
    // Used from the front, so they stand in the order the alerts come.
    QList<int> answers;
    QList<LGRDocumentAlert> shown;
    int runModalAlert(const LGRDocumentAlert& alert) override
    {
        // Noted before answering, so an alert that finds no answer left, and gets -1, is recorded
        // too.
        shown.append(alert);
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }
};

} // namespace lwtest
