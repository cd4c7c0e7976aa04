// Printing, export and the file commands as people see them: the print panel with its preview and options, a printed
// page, the export and backup panels, the check template alerts, the contacts window and the modal picker.

#include "interface/controls/LGRFilePanels.h"
#include "bench/BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/LGRAccount.h"
#include "output/LGRAccountEntryPrintAccessoryView.h"
#include "output/LGRAccountEntryPrintView.h"
#include "output/LGRCheckTemplateStore.h"
#include "output/LGRExportAccessoryView.h"
#include "output/LGRPrintPanel.h"
#include "output/QKContactsController.h"
#include "platform/LWClock.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Pictures a modal window: once it is up, it is written and closed, and the call that ran it returns.
void shootModal(const QString& name, const std::function<void()>& runModal)
{
    // Checks every 50 ms until a modal window is active. The function refers to itself through
    // this local variable, so runModal has to block in its own event loop until the window has
    // been found.
    std::function<void()> poll;
    poll = [name, &poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(50, poll);
            return;
        }
        // Runs the event loop a little longer, so the window is laid out and painted before its
        // picture is taken.
        QTest::qWait(200);
        gallery::shoot(modal, name);
        // Alerts end on a button only; panels on Cancel.
        QList<QAbstractButton*> buttons;
        // Check boxes and other checkable buttons are left out, as a click would only change their
        // state and leave the window open.
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->isCheckable())
                buttons.append(button);
        if (modal->inherits("QFileDialog") || buttons.isEmpty()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        } else {
            buttons.first()->click();
        }
        // A window whose first button does not end it (a picker's search or sort button) is cancelled instead.
        QTimer::singleShot(500, [still = QPointer<QWidget>(modal)] {
            // The click may already have closed or deleted the window, which the QPointer notices.
            // It also ties this late check to its own window: if the next modal window is up by
            // then, that one is left alone.
            if (!still || !still->isVisible())
                return;
            if (auto* dialog = qobject_cast<QDialog*>(still.data()))
                dialog->reject();
            else
                still->close();
        });
    };
    // Has to be armed before runModal, which does not return until the window is closed.
    QTimer::singleShot(50, poll);
    runModal();
}

// The open accounts document the pictures share, on a database made afresh in a temporary folder
// and removed with it.
struct Fixture {
    // Declared before the document because members are destroyed in reverse order: the document
    // goes first, and its folder is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document = std::make_unique<LGRAccountsDocument>();
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Accounts.db"));
        {
            // A separate document makes and fills the database. The inner scope destroys it before
            // the real document is given the same path.
            LGRAccountsDocument maker;
            maker.setDatabasePath(path);
            if (!LGRDocumentSchema::createInSQLite3(maker.database()))
                qFatal("making the gallery database failed");
            benchdocument::Shape shape;
            shape.entries = 160;
            shape.accounts = 2;
            benchdocument::fill(maker.database(), shape);
        }
        document->setDatabasePath(path);
        document->accounts_Load();
        document->setAuthenticated(true);
        document->setOpeningState(LGROpeningState::Open);
    }
};

// The columns of the printed table, in order. The two money columns are aligned right so that
// their digits stand under each other.
QList<LGRPrintTableColumn> columns()
{
    QList<LGRPrintTableColumn> list;
    for (const auto& [identifier, title] : QList<std::pair<QString, QString>> { { "date", "Date" },
             { "number", "Check #" }, { "description", "Description" }, { "category", "Category" },
             { "amount", "Amount" }, { "balance", "Balance" } }) {
        LGRPrintTableColumn column;
        column.identifier = identifier;
        column.title = title;
        column.alignment = identifier == QLatin1String("amount") || identifier == QLatin1String("balance")
            ? Qt::AlignRight
            : Qt::AlignLeft;
        list.append(column);
    }
    return list;
}

// Gives the print view the account's entries as rows. The running balances are cached before the
// rows are made from those entries.
void fill(LGRAccountEntryPrintView& view, LGRAccount& account)
{
    account.cacheRunningBalances();
    view.setPrintHorizontalGridLines(true);
    view.setRowData(LGRPrintRowsFromEntries(account.entries(), {}));
    view.setColumnsFromTableColumns(columns());
    view.setAccountName(account.name());
    // Both sums are fixed texts, not worked out from the rows, so they do not have to agree with
    // the amounts above them.
    view.setTotalString(QStringLiteral("1,234.56"));
    view.setBalanceString(QStringLiteral("1,234.56"));
}

// Pictures the panel directly, without running it as a modal window, so shootModal is not needed.
// The fixture must hold at least one account, as the first is taken unchecked.
void printPanel(Fixture& fixture)
{
    LGRAccountEntryPrintView view;
    fill(view, *fixture.document->accounts().first());
    QPrinter printer(QPrinter::HighResolution);
    LGRAccountEntryPrintAccessoryView accessory;
    accessory.setDocument(fixture.document.get());
    accessory.setPrintView(&view);
    // Called once the accessory has both its document and its print view.
    accessory.awakeFromPreferences();
    LGRPrintPanel panel(view, printer, 1.0, &accessory);
    panel.resize(900, 640);
    // The preview is brought up to date after the resize and before the picture, so that it is
    // drawn for the final size.
    panel.preview()->updatePreview();
    gallery::shoot(&panel, QStringLiteral("output_print_panel"));
}

// Prints to a PDF in the temporary folder and turns its first page into a picture, so what is
// shown has gone through the real print path.
void printedPage(Fixture& fixture)
{
    LGRAccountEntryPrintView view;
    fill(view, *fixture.document->accounts().first());
    view.setPrintVerticalGridLines(true);
    const QString pdf = fixture.dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // 54 points are three quarters of an inch on each side.
    printer.setPageMargins(QMarginsF(54, 54, 54, 54), QPageLayout::Point);
    view.print(printer);
    // The page as the paper shows it, rendered from the PDF the print wrote.
    const QString stem = QDir(gallery::outputFolder()).filePath(QStringLiteral("output_printed_page"));
    // Needs the pdftoppm program on the path. With -singlefile it adds no page number to the name,
    // so the file is the stem plus .png, as reported below. A program that cannot be started also
    // gives a value other than 0 and is counted as a failure.
    if (QProcess::execute(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                stem })
        != 0) {
        std::fprintf(stderr, "output_printed_page: pdftoppm failed\n");
        ++gallery::failures();
        return;
    }
    std::printf("%s.png\n", qPrintable(stem));
}

// The Export Text panel as the File menu runs it: the file panels' own save panel with the options under its list.
void exportPanel(Fixture& fixture)
{
    LGRTextExportAccessoryView view;
    QList<LGRExportAccountRow> rows;
    for (const auto& account : fixture.document->accounts())
        rows.append({ account->name(), account, true });
    // The rows above all pass true, so this one, with an empty account of its own, adds the other
    // case to the list.
    rows.append({ QStringLiteral("Savings (Locked)"), std::make_shared<LGRAccount>(), false });
    view.populateExportAccounts(rows, true);
    // No single account goes with the choice of all accounts, hence the null pointer.
    view.setExportAccount({ nullptr, LGRExportChoice::AllAccounts });
    view.setIncludeSplitLineItems(true);
    view.setIncludeParentEntryAmounts(true);
    LGRFilePanels::SavePanel panel;
    panel.title = QStringLiteral("Export Text");
    panel.prompt = QStringLiteral("Export");
    panel.nameLabel = QStringLiteral("Export as:");
    panel.folder = fixture.dir.path();
    panel.name = QStringLiteral("Ledgerwick Export");
    panel.extension = QStringLiteral("csv");
    panel.accessory = &view;
    // The panel's answer is dropped: the window is run for its picture, and nothing is exported
    // here.
    shootModal(QStringLiteral("output_export_panel"), [&] { LGRFilePanels::runSavePanel(panel); });
}

// An accounts package is made in the folder first, so the panel opens on a folder that already
// holds a document.
void backupPanel(Fixture& fixture)
{
    const QString folder = fixture.dir.filePath(QStringLiteral("Documents"));
    QDir().mkpath(folder);
    LGRAccountsDocument::createAccountsPackageAtPath(folder + QStringLiteral("/Household.lwaccounts"));
    LGRFilePanels::SavePanel panel;
    panel.title = QStringLiteral("Backup...");
    panel.prompt = QStringLiteral("Backup");
    panel.folder = folder;
    panel.name = QStringLiteral("Household Backup.lwaccounts");
    shootModal(QStringLiteral("output_backup_panel"), [&] { LGRFilePanels::runSavePanel(panel); });
}

// The alerts only receive the path; no template file is written there. They run one after the
// other, since shootModal returns once its window has closed.
void templateAlerts(Fixture& fixture)
{
    LGRCheckTemplateUserInterface alerts;
    const QString path = fixture.dir.filePath(QStringLiteral("Check Templates.plist"));
    shootModal(QStringLiteral("output_template_permission_alert"), [&] { alerts.runPermissionAlert(path); });
    shootModal(QStringLiteral("output_template_format_alert"), [&] { alerts.runFormatAlert(path); });
}

// Writes a small address book and pictures the same controller twice, as a plain window and then
// as the modal picker.
void contacts(Fixture& fixture)
{
    const QString folder = fixture.dir.filePath(QStringLiteral("contacts"));
    QDir().mkpath(folder);
    // Each card covers a different case: two addresses for one person, an empty region, an
    // organization without a personal name, letters outside ASCII, and a person without an
    // address. The BEGIN, VERSION and END lines are added when the files are written.
    const QList<QByteArray> cards {
        "N:Smith;Anna;Maria;;\nADR;TYPE=HOME:;;12 Main St;Springfield;IL;62701;USA\nADR;TYPE=WORK:;Suite 4;1 "
        "Plaza;Chicago;IL;60601;\n",
        "N:Brown;Bob;;;\nADR:;;3 Hill Road;Leeds;;LS1 4AP;United Kingdom\n",
        "ORG:Acme Hardware\nADR:;;400 Industrial Way;Dayton;OH;45402;\n",
        "N:Müller;Jürgen;;;\nADR:;;Hauptstraße 5;Berlin;;10115;Germany\n",
        "N:Lee;Kim;;;\n",
    };
    // The files are named 0.vcf to 4.vcf, so reading the folder by file name keeps the order of
    // this list.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        QFile file(QStringLiteral("%1/%2.vcf").arg(folder).arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("BEGIN:VCARD\nVERSION:3.0\n" + cards[i] + "END:VCARD\n");
    }
    QKContactsController controller;
    controller.setContactsFolder(folder);
    controller.resize(620, 440);
    controller.showWindow();
    gallery::shoot(&controller, QStringLiteral("output_contacts"));
    // Hidden first, so that runModal shows the window anew as a modal one.
    controller.hide();
    shootModal(QStringLiteral("output_contacts_picker"), [&] {
        // runModal blocks, so the search text has to come from a timer. At 20 ms it is due before
        // shootModal's first look at 50 ms, and the picture shows the narrowed list.
        QTimer::singleShot(20, [&] { controller.searchField()->setText(QStringLiteral("st")); });
        controller.runModal();
    });
}

} // namespace

// The clock is fixed before the fixture is built, so that whatever reads it gets the same time in
// every run. The log sink drops its messages, which leaves the output to the gallery's own lines.
int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        QKLogSetSink([](const QString&) {});
        LWClock::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        Fixture fixture;
        printPanel(fixture);
        printedPage(fixture);
        exportPanel(fixture);
        backupPanel(fixture);
        templateAlerts(fixture);
        contacts(fixture);
    });
}
