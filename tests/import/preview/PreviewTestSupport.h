#pragma once

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKStringEncodings.h"
#include "import/ImportTargetAccount.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/readers/LGRImport.h"
#include "import/readers/LGRTextImport.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"
#include "support/ConnectionFaults.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace previewtest {

// Stands in for the preview's window: counts the alerts and runs a script in place of the modal window (by default
// Commit, which ends the run only when it succeeds, as the OK button does).
class ScriptedInterface : public LGRImportPreviewInterface {
public:
    int32_t runDateFormatAlert(const QStringList& doubts) override
    {
        ++dateFormatAlerts;
        dateFormatDoubts << doubts;
        return dateFormatAnswers.isEmpty() ? dateFormatAnswer : dateFormatAnswers.takeFirst();
    }
    int32_t offerDateFormat(const QString& fileName, const QStringList& doubts, const QString& pattern) override
    {
        dateFormatOffers << QStringList { fileName, pattern } + doubts;
        return dateFormatOfferAnswers.isEmpty() ? 0 : dateFormatOfferAnswers.takeFirst();
    }
    int32_t chooseDateFormat(const QString& fileName, const QStringList& doubts, const QList<int32_t>& codes,
        const QString& example, int32_t chosenCode) override
    {
        QStringList said { fileName, example, QString::number(chosenCode) };
        for (const int32_t code : codes)
            said << QString::number(code);
        dateFormatChoices << said + doubts;
        return dateFormatChoiceAnswers.isEmpty() ? -1 : dateFormatChoiceAnswers.takeFirst();
    }
    void showFieldsNotRead(const QString& fileName, const QString& reason) override
    {
        fieldsNotRead << fileName + QStringLiteral(": ") + reason;
    }
    void showReviewAlert() override { ++reviewAlerts; }
    int32_t runModal(LGRImportPreviewController& preview) override
    {
        ++modalRuns;
        if (modal)
            return modal(preview);
        return preview.Import_OK() ? 1 : 0;
    }
    void displayErrors() override
    {
        ++errorDisplays;
        QKErrors::removeAllErrors();
    }
    void updateLastModifiedDate(LGRAccountsDocument&) override { ++lastModifiedUpdates; }
    void showUnreadableValuesAlert(const QStringList& sentences, const QStringList& notes) override
    {
        unreadableSentences << sentences;
        readingNotes << notes;
    }

    std::function<int32_t(LGRImportPreviewController&)> modal;
    int32_t dateFormatAnswer = 0;
    QList<int32_t> dateFormatAnswers; // taken first, one per alert
    QList<int32_t> dateFormatOfferAnswers; // one per offer of a format that reads every date; Cancel when none is left
    QList<QStringList> dateFormatOffers; // each offer's file name, pattern and doubts
    // Each question between two formats that read the file two ways: file name, example, chosen code, the two codes
    // in order, the doubts. Answered by the index of a code, in turn; Cancel (-1) when none is left.
    QList<QStringList> dateFormatChoices;
    QList<int32_t> dateFormatChoiceAnswers;
    QStringList fieldsNotRead; // "file: reason" of each
    int dateFormatAlerts = 0, reviewAlerts = 0, modalRuns = 0, errorDisplays = 0, lastModifiedUpdates = 0;
    QStringList dateFormatDoubts; // of every date-format alert, in turn
    QStringList unreadableSentences; // of every unreadable-values alert, in turn
    QStringList readingNotes;
};

// The import target (a document with the account "Checking") with a top-level category Food, on a fixed clock.
// Tests that make writes fail open it themselves while the fault is in place.
class PreviewTest : public lwtest::ImportTargetAccount {
protected:
    void SetUp() override
    {
        LWClock::setFixedNow(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        if (openInSetUp)
            openDocument();
    }
    void TearDown() override { LWClock::setFixedNow(std::nullopt); }

    // Each opening gets its own package, so one test can start over.
    void openDocument()
    {
        openTarget(QStringLiteral("Import%1.lwaccounts").arg(++packages));
        if (!document->categoryWithFullName(QStringLiteral("Food"))) {
            ASSERT_TRUE(document->addCategoryWithFullName(QStringLiteral("Food")));
        }
    }

    // Runs one whole preview of the reader over the account; Run's answer.
    int32_t runPreview(LGRImport& reader)
    {
        LGRImportPreviewController preview;
        preview.setInterface(&ui);
        preview.setImport(&reader);
        preview.setDocument(document.get());
        preview.setAccount(account.get());
        return preview.Run();
    }

    // Reads the file with its format's options controller, answers the options window with OK (after `choose`)
    // and commits what the preview marked; the controller's Run answer. Empty when the controller refused the file
    // (its errors collected).
    std::optional<int32_t> importFile(const QString& path, std::function<void(LGRImportOptionsController&)> choose = {})
    {
        LGRImportPreviewRunner runner(&ui);
        std::unique_ptr<LGRImportOptionsController> controller;
        bool read = false;
        if (path.endsWith(QLatin1String(".qif"))) {
            auto qif = std::make_unique<LGRQIFImportController>();
            qif->setDocument(document.get());
            qif->setAccount(account.get());
            read = qif->ImportOptions_InitWithFileEncoding(path, QKUTF8StringEncoding);
            qif->options().decimalSeparator = QStringLiteral(".");
            qif->options().thousandsSeparator = QStringLiteral(",");
            controller = std::move(qif);
        } else if (path.endsWith(QLatin1String(".ofx"))) {
            auto ofx = std::make_unique<LGROFXImportController>();
            ofx->setDocument(document.get());
            ofx->setAccount(account.get());
            read = ofx->ImportOptions_InitWithFile(path);
            controller = std::move(ofx);
        } else {
            auto text = std::make_unique<LGRTextImportController>();
            text->setDocument(document.get());
            text->setAccount(account.get());
            read = text->ImportOptions_InitWithFileDataFormatEncoding(path, 0, QKUTF8StringEncoding);
            text->options().layout = { LGRTextImport::Date, LGRTextImport::Amount, LGRTextImport::ToFrom };
            text->options().skipFirstRows = 1;
            text->options().decimalSeparator = QStringLiteral(".");
            text->options().thousandsSeparator = QStringLiteral(",");
            controller = std::move(text);
        }
        if (!read)
            return std::nullopt;
        controller->setPreview(&runner);
        controller->setOptionsWindow([&] {
            if (choose)
                choose(*controller);
            return controller->ImportOptions_OK() ? 1 : 0;
        });
        return controller->Run();
    }

    // Every row of a table as text, read on a connection of its own.
    QStringList rows(const char* table, const char* where = "") const
    {
        return select(QByteArray("SELECT * FROM ") + table + " " + where + " ORDER BY rowid");
    }

    // The rows of a query, each with its columns joined by "|", read on a connection of its own.
    QStringList select(const QByteArray& sql) const
    {
        QStringList list;
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sql.constData();
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            list << values.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return list;
    }

    qsizetype entryRows() const { return rows("entries").size(); }

    bool openInSetUp = true;
    int packages = 0;
    ScriptedInterface ui;
};

// One OFX bank statement in SGML form; each transaction is (date, amount, fitid, name).
struct OFXLine {
    const char* date;
    const char* amount;
    const char* fitID;
    const char* name;
};

inline QByteArray ofxStatement(std::initializer_list<OFXLine> lines)
{
    QByteArray body = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                      "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1"
                      "<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>42"
                      "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>";
    for (const OFXLine& line : lines)
        body += QByteArray("<STMTTRN><TRNTYPE>") + (line.amount[0] == '-' ? "DEBIT" : "CREDIT") + "<DTPOSTED>"
            + line.date + "<TRNAMT>" + line.amount + "<FITID>" + line.fitID + "<NAME>" + line.name + "</STMTTRN>";
    body += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return body;
}

} // namespace previewtest

namespace previewtest {

// A reader whose result is given: the preview's own rules tested without a file format in between.
class FixedReader : public LGRImport {
public:
    explicit FixedReader(QVariantMap result = {})
        : result(std::move(result))
    {
        setSourceName(QStringLiteral("fixed.qif"));
    }
    QVariantMap parse() override
    {
        ++parses;
        return result;
    }
    bool readsDatesByFormat() const override { return datesByFormat; }
    QVariantMap result;
    int parses = 0;
    bool datesByFormat = true; // as a QIF file's
};

// An import entry dictionary with the keys the readers fill.
inline QVariantMap importLine(int32_t date, double amount, const QString& toFrom, const QByteArray& digest = {},
    const QVariantMap& more = {})
{
    QVariantMap line { { LGRImportKeys::date, date }, { LGRImportKeys::amount, amount },
        { LGRImportKeys::isDeposit, amount > 0 }, { LGRImportKeys::toFrom, toFrom },
        { LGRImportKeys::version, 1001 } };
    if (!digest.isEmpty())
        line.insert(LGRImportKeys::digest, digest);
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        line.insert(it.key(), it.value());
    return line;
}

} // namespace previewtest
