#pragma once

#include "import/ImportTargetAccount.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/preview/PreviewTestSupport.h"
#include "import/previewwindows/LGRImportPreviewListModel.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/previewwindows/LGRImportPreviewWindows.h"
#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "interface/views/QKAlert.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

namespace previewwindowtest {

// The visible alert panel (a window with the kit's alert buttons) other than the preview window, or none.
inline QWidget* shownAlert()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->findChildren<QKAlertButton*>().isEmpty())
            return window;
    return nullptr;
}

// The statement texts of an alert window.
inline QStringList alertTexts(QWidget* alert)
{
    QStringList texts;
    for (QLabel* label : alert->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// Answers every alert that comes up by pressing the button of that title, recording each alert's texts. Lives until
// destroyed; the answers run inside whatever modal loop shows the alert.
class AlertAnswerer {
public:
    explicit AlertAnswerer(QString button = QStringLiteral("OK"))
        : answer(std::move(button))
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* alert = shownAlert();
            if (!alert || alert == last)
                return;
            for (QKAlertButton* candidate : alert->findChildren<QKAlertButton*>()) {
                if (candidate->text() != answer || !candidate->isVisible() || !candidate->isEnabled())
                    continue;
                last = alert;
                seen << alertTexts(alert).join(QLatin1Char('|'));
                candidate->click();
                QTimer::singleShot(200, &timer, [this] { last = nullptr; });
                return;
            }
        });
        timer.start();
    }
    QString answer;
    QStringList seen;

private:
    QTimer timer;
    QPointer<QWidget> last;
};

// The window interface with the errors counted instead of shown.
class CountingWindowInterface : public LGRImportPreviewWindowInterface {
public:
    using LGRImportPreviewWindowInterface::LGRImportPreviewWindowInterface;
    void displayErrors() override
    {
        ++errorDisplays;
        errorNames.clear();
        for (const auto& error : QKErrors::actualErrors())
            errorNames << error->name();
        QKErrors::removeAllErrors();
    }
    int errorDisplays = 0;
    QStringList errorNames;
};

// A document with the account "Checking" and the category Food, on a fixed clock, with the window's rows read
// through the list.
class PreviewWindowTest : public lwtest::ImportTargetAccount {
protected:
    void SetUp() override
    {
        LWClock::setFixedNow(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        lwtest::ImportTargetAccount::SetUp();
        ASSERT_TRUE(document->addCategoryWithFullName(QStringLiteral("Food")));
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setEntryRemoveConfirm(true);
        preferences->setSelectWhichFieldFirstWhenChangingEntries(1);
        preferences->setAutofillCategories(true);
        preferences->setSpeakEntriesStyle(0);
    }
    void TearDown() override { LWClock::setFixedNow(std::nullopt); }

    // A preview built from a reader's result and its window shown (not modal), the first entry selected.
    void showPreview(const QVariantMap& result)
    {
        preview = std::make_unique<LGRImportPreviewController>();
        preview->setInterface(&windows);
        reader = std::make_unique<previewtest::FixedReader>(result);
        preview->setImport(reader.get());
        preview->setDocument(document.get());
        preview->setAccount(account.get());
        ASSERT_TRUE(preview->Import_Init(reader->parse()));
        window = std::make_unique<LGRImportPreviewWindow>(*preview, &windows);
        window->showPreview();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // An amount as the account's currency shows it, and as the sheets show a positive one.
    QString money(double amount) const { return account->currency()->formatter()->stringFromNumber(amount); }
    QString positive(double amount) const { return account->currency()->positiveFormatter()->stringFromNumber(amount); }

    static QVariantMap resultOf(const QVariantList& lines) { return { { QStringLiteral("entries"), lines } }; }

    // The entry of that amount in the preview.
    std::shared_ptr<LGRImportEntry> entryOf(double amount) const
    {
        for (const auto& entry : preview->entries())
            if (entry->amount() == amount)
                return entry;
        ADD_FAILURE() << "no entry of " << amount;
        return nullptr;
    }

    void select(const QList<double>& amounts)
    {
        LGRAccountEntryList entries;
        for (double amount : amounts)
            entries << entryOf(amount);
        window->listModel()->selectEntries(entries);
    }

    // The import check boxes of the list's rows, top to bottom.
    QList<bool> importChecks() const
    {
        QList<bool> checks;
        LGRImportPreviewListModel* model = window->listModel();
        const int column = model->columnForIdentifier(QStringLiteral("import"));
        for (int row = 0; row < model->rowCount(); ++row)
            checks << (model->data(model->index(row, column), Qt::CheckStateRole).toInt() == Qt::Checked);
        return checks;
    }

    // The rows of a table, read on a connection of its own.
    qsizetype rowCount(const char* table, const char* where = "") const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table + " " + where;
        qsizetype count = -1;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return count;
    }
    qsizetype entryCount() const { return rowCount("entries"); }
    QByteArray workingDatabaseBytes() const
    {
        QFile file(document->workingDatabasePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    CountingWindowInterface windows;
    std::unique_ptr<previewtest::FixedReader> reader;
    std::unique_ptr<LGRImportPreviewController> preview;
    std::unique_ptr<LGRImportPreviewWindow> window;
};

} // namespace previewwindowtest
