// The import preview's gallery: a QIF file imported through its options window into an account that holds one of its
// entries already, the preview with the review alert, the debit and deposit sheets on each tab, the removal question,
// and a file dated before 1970 with its date alert (see GalleryShots.h).

#include "document/LGRAccountsDocument.h"
#include "foundation/QKStringEncodings.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/previewwindows/LGRImportPreviewListModel.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/previewwindows/LGRImportPreviewWindows.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGRImport.h"
#include "import/windows/LGRStatementImportOptionsWindows.h"
#include "import/windows/LGRTextImportOptionsWindow.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/QKComboBoxCell.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMTableView.h"
#include "register/sheets/LGREntrySheet.h"
#include <QAbstractButton>
#include <QSet>
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRImportEntry.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "registerwindow/LGRRegisterWindowImages.h"
#include "GalleryShots.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

const QByteArray statement = "!Type:Bank\r\n"
                             "D3/01'26\r\nPCorner Grocer\r\nT-82.17\r\nLFood:Groceries\r\nMWeekly shopping\r\n^\r\n"
                             "D3/03'26\r\nPAcme Corp\r\nT1,250.00\r\nLSalary\r\nMMarch salary\r\n^\r\n"
                             "D3/05'26\r\nPHardware Store\r\nT-120.00\r\nMGarden and repairs\r\n"
                             "SHome:Repairs\r\nEHinges\r\n$-80.00\r\nSHome:Garden\r\nESeeds\r\n$-40.00\r\n^\r\n"
                             "D3/08'26\r\nPCity Water\r\nT-40.00\r\nLUtilities:Water\r\nN1024\r\n^\r\n"
                             "D3/09'26\r\nPCorner Grocer\r\nT-23.40\r\nLFood:Groceries\r\n^\r\n";

// Clicks the visible button of that title once a window shows it, after taking its picture.
void shootAndClickWhenShown(const QString& button, const QString& name)
{
    // Only a button that appears after this call is the question's: the windows below have buttons of that name too.
    QSet<QAbstractButton*> before;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QAbstractButton* candidate : window->findChildren<QAbstractButton*>())
            if (candidate->text() == button)
                before.insert(candidate);
    auto* timer = new QTimer(qApp);
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, name, before] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QAbstractButton* candidate : window->findChildren<QAbstractButton*>()) {
                if (before.contains(candidate) || candidate->text() != button || !candidate->isVisible()
                    || !candidate->isEnabled())
                    continue;
                timer->stop();
                timer->deleteLater();
                // The question is a window of its own even where it belongs to the preview window.
                gallery::shoot(candidate->window(), name);
                candidate->click();
                return;
            }
        }
    });
    timer->start();
}

// Takes the alert's picture once it is up, then presses its button of that index.
void shootAndPress(QKAlert& alert, int button, const QString& name)
{
    QTimer::singleShot(300, alert.window(), [&alert, button, name] {
        gallery::shoot(alert.window(), name);
        alert.buttonAtIndex(button)->click();
    });
}

// A QIF reader whose one entry is dated before 1970, as a wrong date format makes them.
class UndatedReader : public LGRImport {
public:
    UndatedReader() { setSourceName(QStringLiteral("old-statement.qif")); }
    bool readsDatesByFormat() const override { return true; }
    QVariantMap parse() override
    {
        QVariantMap line { { QStringLiteral("date"), 19691231 }, { QStringLiteral("amount"), -12.5 },
            { QStringLiteral("isDeposit"), false }, { QStringLiteral("toFrom"), QStringLiteral("Corner Grocer") },
            { QStringLiteral("version"), 1001 } };
        return { { QStringLiteral("entries"), QVariantList { line } } };
    }
};

void showTabs(LGRImportPreviewWindow& window, LGREntrySheet& sheet, const QString& prefix)
{
    for (int tab = 0; tab < 3; ++tab) {
        sheet.Mode_Control->selectSegmentWithTag(tab);
        window.sheets()->modeControl(sheet);
        gallery::shoot(&sheet, prefix + sheet.tabIdentifier(tab));
    }
    window.sheets()->cancel(sheet);
}

void openEntry(LGRImportPreviewWindow& window, double amount)
{
    for (const auto& entry : window.preview().entries()) {
        if (entry->amount() == amount) {
            window.listModel()->selectEntry(entry);
            window.importEntryChange();
            return;
        }
    }
    std::fprintf(stderr, "no entry of %.2f in the preview\n", amount);
    ++gallery::failures();
}

// A split line's payee box completing a typed "ha" from the sheet's payee, in the shared row controls.
void shootSplitCompletion(LGRImportPreviewWindow& window)
{
    openEntry(window, -120.0);
    LGREntrySheet& sheet = *window.sheets()->debitSheet();
    sheet.Mode_Control->selectSegmentWithTag(1);
    window.sheets()->modeControl(sheet);
    LGRImportPreviewSplitModel* model = window.sheets()->splitModel(sheet);
    const QModelIndex cell = model->index(0, static_cast<int>(LGRImportPreviewSplitModel::columnIdentifiers().indexOf("toFrom")));
    sheet.Split_Table->setCurrentIndex(cell);
    sheet.Split_Table->edit(cell);
    // The cell's own control of the row: every cell of a line holds one.
    auto* box = qobject_cast<QKComboBoxCell*>(sheet.Split_Table->indexWidget(cell));
    if (!box) {
        std::fprintf(stderr, "the split line's payee cell did not open\n");
        ++gallery::failures();
    } else {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("ha"));
        box->closeList();
        gallery::shoot(&sheet, QStringLiteral("import_preview_split_completion"));
    }
    window.sheets()->cancel(sheet);
}

// The account's icon, shown on the command buttons and the removal question.
void giveIcon(LGRAccount& account)
{
    const auto png = [](const QString& name) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        VELMNSImageAdditions::imageNamed(name).save(&buffer, "PNG");
        return bytes;
    };
    account.setIcon(png(QStringLiteral("accounticon_car_blue")));
    account.setHighResolutionIcon(png(QStringLiteral("accounticon_car_blue_128")));
}

// Writes the bytes into the folder under the name and gives the file's path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "%s could not be written\n", qPrintable(name));
        ++gallery::failures();
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        LGRRegisterWindowImages::installImportPreviewButtonArtwork();
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("Gallery.lwaccounts"));
        LGRAccountsDocument document;
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package) || document.readFromURL(package) != 1) {
            std::fprintf(stderr, "the gallery document could not be made\n");
            ++gallery::failures();
            return;
        }
        auto account = std::make_shared<LGRAccount>();
        account->setName(QStringLiteral("Checking"));
        account->setIdee(document.nextID());
        account->setCurrency(document.currency());
        account->setTypes(document.defaultTypes());
        giveIcon(*account);
        document.addAccount(account);
        account->setEntries(LGRAccountEntryList());
        account->writeToSQLite3(document.database());
        // The salary is in the register already: the preview leaves it unmarked between new entries.
        auto salary = LGRAccountEntry::entry();
        salary->setIdee(document.nextID());
        salary->setAccount(account.get());
        salary->setIsDeposit(true);
        salary->setDate(20260303);
        salary->setAmount(1250.0);
        salary->setToFrom(QStringLiteral("Acme Corp"));
        salary->setType(LGRNewRandomIdee());
        salary->setCategory(LGRNewRandomIdee());
        account->addNewEntry(salary);
        salary->writeToSQLite3(document.database());

        const QString path = writeFile(dir, QStringLiteral("march.qif"), statement);

        QWidget parent;
        parent.resize(900, 620);
        parent.setWindowTitle(QStringLiteral("Gallery - Checking"));
        parent.show();
        LGRImportPreviewWindowInterface windows(&parent);
        windows.alertWillRun = [](QKAlert& alert) { shootAndPress(alert, 0, QStringLiteral("import_preview_review_alert")); };
        windows.windowWillRun = [](LGRImportPreviewWindow& window) {
            QTimer::singleShot(0, &window, [&window] {
                gallery::shoot(&window, QStringLiteral("import_preview_window"));
                openEntry(window, -120.0);
                showTabs(window, *window.sheets()->debitSheet(), QStringLiteral("import_preview_debit_"));
                shootSplitCompletion(window);
                openEntry(window, 1250.0);
                showTabs(window, *window.sheets()->depositSheet(), QStringLiteral("import_preview_deposit_"));
                openEntry(window, -40.0);
                window.sheets()->cancel(*window.sheets()->debitSheet());
                shootAndClickWhenShown(QStringLiteral("Cancel"), QStringLiteral("import_preview_remove_question"));
                window.entryRemoveConfirm();
                window.importCancel();
            });
        };
        LGRImportCommands::Request request;
        request.format = LGRImportCommands::QIF;
        request.document = &document;
        request.account = account.get();
        request.path = path;
        request.encoding = QKUTF8StringEncoding;
        request.parent = &parent;
        request.interface = &windows;
        request.runOptionsWindow = [](QWidget& options) {
            gallery::shoot(&options, QStringLiteral("import_preview_qif_options"));
            QMetaObject::invokeMethod(&options, "ok");
            return 1;
        };
        LGRImportCommands::run(request);

        // A file read with the wrong date format: the alert counts down before Continue can be pressed.
        windows.alertWillRun = [](QKAlert& alert) { shootAndPress(alert, 1, QStringLiteral("import_preview_date_alert")); };
        UndatedReader reader;
        LGRImportPreviewController preview;
        preview.setInterface(&windows);
        preview.setImport(&reader);
        preview.setDocument(&document);
        preview.setAccount(account.get());
        if (preview.Run() != 2) {
            std::fprintf(stderr, "the date alert did not go back\n");
            ++gallery::failures();
        }

        // A year's card statement large enough to be read while its options window shows, then the window once its
        // statement is offered.
        {
            QByteArray ofx = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS>"
                             "<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS><CURDEF>USD<CCACCTFROM>"
                             "<ACCTID>4111 0000 1234 5678</CCACCTFROM><BANKTRANLIST>\r\n";
            for (int n = 1; n <= 60000; ++n)
                ofx += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260301<TRNAMT>-" + QByteArray::number(n % 90 + 1)
                    + ".25<FITID>C" + QByteArray::number(n) + "<NAME>Corner Grocery<MEMO>CARD PURCHASE REFERENCE "
                    + QByteArray::number(10000000 + n) + "</STMTTRN>\r\n";
            ofx += "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\r\n";
            const QString ofxPath = writeFile(dir, QStringLiteral("card.ofx"), ofx);
            LGROFXImportController controller;
            controller.setDocument(&document);
            controller.setAccount(account.get());
            if (controller.ImportOptions_StartWithFile(ofxPath) != LGROFXImportController::Start::Reading) {
                std::fprintf(stderr, "the card statement was not read in the background\n");
                ++gallery::failures();
            }
            LGROFXImportOptionsWindow window(controller, &parent);
            window.populate();
            gallery::shoot(&window, QStringLiteral("import_ofx_options_reading"));
            if (!QTest::qWaitFor([&] { return !window.isReadingStatements(); }, 60000)) {
                std::fprintf(stderr, "the card statement was not read\n");
                ++gallery::failures();
            }
            gallery::shoot(&window, QStringLiteral("import_ofx_options"));
            window.reject();
            controller.UnRun();
        }

        // The text import options window over a bank's export, its columns laid out as the account keeps them.
        {
            const QString csvPath = writeFile(dir, QStringLiteral("export.csv"),
                "Date,Description,Amount,Balance,Reference\r\n"
                "03/02/2026,Corner Grocery,-42.17,1207.83,POS 10000001\r\n"
                "03/03/2026,Acme Corp Payroll,1250.00,2457.83,DD 20260303\r\n"
                "03/05/2026,City Apartments,-900.00,1557.83,CHQ 1042\r\n"
                "03/09/2026,\"Water, Power & Light\",-61.40,1496.43,DD 20260309\r\n");
            LGRTextImportController controller;
            controller.setDocument(&document);
            controller.setAccount(account.get());
            if (!controller.ImportOptions_InitWithFileDataFormatEncoding(csvPath, 0, QKUTF8StringEncoding)) {
                std::fprintf(stderr, "the export could not be read\n");
                ++gallery::failures();
            }
            LGRTextImportOptionsWindow window(controller, &parent);
            window.populate();
            gallery::shoot(&window, QStringLiteral("import_text_options"));
            window.reject();
        }
    });
}
