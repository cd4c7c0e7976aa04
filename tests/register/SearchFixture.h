#pragma once

#include "RegisterFixture.h"

#include "preferences/LGRAccountPreferences.h"
#include "document/LGRAccountsDocumentServices.h"
#include "platform/LWPropertyList.h"
#include "register/LGRRegisterSearch.h"
#include "register/LGRRegisterViewMenu.h"
#include "register/LGRRegisterViewState.h"
#include "reports/LGRQuickFilterField.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <algorithm>

namespace lwtest {

// The register window with its View menu and search bars, on a document read from its package; reopening writes the
// working copy back into the package the way a save does and reads the package into a new document.
class SearchFixture : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        savedServices = LGRAccountsDocumentServices::shared();
        // As the application installs it: an account without a record starts from a copy of the default.
        LGRAccountsDocumentServices::shared().defaultAccountPreferences = [](bool) {
            const auto defaults = LGRAccountPreferences::defaultAccountPreferences();
            return defaults ? defaults->asDictionary() : LGRAccountPreferences::newRecordDictionary();
        };
        LGRPreferences::sharedPreferences()->setSaveFilterSettings(true);
    }

    void TearDown() override
    {
        RegisterFixture::TearDown();
        viewMenu.reset();
        LGRAccountsDocumentServices::shared() = savedServices;
        LGRPreferences::sharedPreferences()->setSaveFilterSettings(false);
    }

    LGRAccountsDocumentController& openWindow(const std::shared_ptr<LGRAccount>& account)
    {
        document->setOpeningState(LGROpeningState::Open);
        controller = std::make_unique<LGRAccountsDocumentController>(document.get());
        viewMenu = std::make_unique<QMenu>();
        controller->attachViewParts(viewMenu.get());
        controller->window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->selectAccount(account);
        return *controller;
    }

    // Closes the window, writes the working copy into the package and opens the package again.
    void reopen()
    {
        if (controller)
            controller->close();
        controller.reset();
        ASSERT_TRUE(document->writeDocumentTablesToSQLite3(document->database()));
        ASSERT_TRUE(document->closeDatabase());
        const QString package = document->fileURLPath();
        const QString actual = LGRAccountsDocument::packageDatabasePath(package);
        QFile::remove(actual);
        ASSERT_TRUE(QFile::copy(document->workingDatabasePath(), actual));
        document = std::make_unique<LGRAccountsDocument>();
        ASSERT_EQ(document->readFromURL(package), 1);
    }

    std::shared_ptr<LGRAccount> accountNamed(const QString& name)
    {
        for (const auto& account : document->accounts())
            if (account->name() == name)
                return account;
        return nullptr;
    }

    LGRRegisterSearch& search() { return *controller->registerSearch(); }
    LGRRegisterViewMenu& menu() { return *controller->registerViewMenu(); }

    // The descriptions of the entries the entries list shows, sorted.
    QStringList shown()
    {
        QStringList descriptions;
        for (const auto& entry : controller->currentOutlineViewController()->entries())
            descriptions.append(entry->description());
        descriptions.sort();
        return descriptions;
    }

    // Chooses the item of the tag in the search field's own menu, as a click on it does.
    void choose(int tag)
    {
        LGRQuickFilterField* field = search().searchField();
        if (QAction* item = LGRRegisterSearch::itemWithTag(search().menuTemplate(field), tag))
            item->trigger();
        else
            search().Filter_Menu(tag);
    }

    void typeSearch(const QString& text)
    {
        LGRQuickFilterField* field = search().searchField();
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    // The stored record of an account, read on a connection of its own.
    QVariantMap storedPreferences(const UIID& idee)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        QByteArray data;
        if (sqlite3_prepare_v2(db,
                "SELECT preferences FROM accountpreferences WHERE accountCreator=? AND accountNumber=?", -1, &statement,
                nullptr)
            == SQLITE_OK) {
            sqlite3_bind_int(statement, 1, idee.creator);
            sqlite3_bind_int(statement, 2, idee.number);
            if (sqlite3_step(statement) == SQLITE_ROW)
                data = QByteArray(
                    static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return LWPropertyList::dictionaryFromData(data, LWPropertyList::Strict).value_or(QVariantMap());
    }

    static QVariantMap table(const QVariantMap& record, const QString& identifier)
    {
        for (const QVariant& each : record.value("tables").toList())
            if (each.toMap().value("identifier").toString() == identifier)
                return each.toMap();
        return {};
    }

    static QStringList columnsShown(const QVariantMap& table, bool shown)
    {
        QList<std::pair<qint64, QString>> found;
        for (const QVariant& each : table.value("columns").toList()) {
            const QVariantMap column = each.toMap();
            if (column.value("show").toBool() == shown)
                found.append({ column.value("lastIndex").toLongLong(), column.value("identifier").toString() });
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList identifiers;
        for (const auto& each : found)
            identifiers.append(each.second);
        return identifiers;
    }

    std::unique_ptr<QMenu> viewMenu;
    LGRAccountsDocumentServices savedServices;
};

} // namespace lwtest
