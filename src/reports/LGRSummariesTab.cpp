/*
 * Shows a list of account summaries beside the report of the selected one, with quick balance
 * figures under the list, and lets the user create, duplicate, edit, remove and print them. One
 * mode works on the host's current account, the other on the whole document, and small helpers
 * pick between the two. The summaries live in the account or document; the table is a copy whose
 * row numbers match the list, so each change to the list is followed by a table reload and a new
 * row selection. Before a report is computed, scope() gives the summary its entries. Changes reach
 * SQLite through write(), and a gate on the document holds off saving and syncing while a sheet or
 * dialog is open.
 */
#include "reports/LGRSummariesTab.h"


#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "interface/print/LGRPrintInfo.h"
#include "platform/LWClock.h"
#include "preferences/LGRPreferences.h"
#include "reports/LGRAccountSummaryView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

void LGRSummariesTabHost::presentErrors(QWidget* window)
{
    QKErrors::displayErrorsForParentWindow(window);
}

// Blocks until the dialog closes. The user's choices land in the caller's printer, which is why it
// is passed by reference.
bool LGRSummariesTabHost::runPrintDialog(QPrinter& printer, QWidget* window)
{
    QPrintDialog dialog(&printer, window);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// The summaries list with its balances: its divider stops at 165 and 320 points, and never so far left that a balance
// is cut (a larger font or a six-figure sum widens the least width, and the stop beyond it moves with it).
class SummariesPane : public QWidget {
public:
    static constexpr int leastWidth = 165;
    static constexpr int mostWidth = 320;

    SummariesPane() { setMaximumWidth(mostWidth); }

    // The layout's own need wins over 165: if the balances need 200, the divider stops at 200; if
    // they need 120, it stops at 165.
    QSize minimumSizeHint() const override
    {
        const QSize needed = QWidget::minimumSizeHint();
        return QSize(std::max(leastWidth, needed.width()), needed.height());
    }

protected:
    bool event(QEvent* event) override
    {
        // The base class handles the event first, then the limit is worked out from the new need.
        // The maximum has to follow the minimum: with a need of 350, a maximum left at 320 would
        // fall below it.
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest)
            setMaximumWidth(std::max(mostWidth, minimumSizeHint().width()));
        return handled;
    }
};

} // namespace

// The host is kept by reference and must outlive the tab. It is already asked for its document,
// and through syncInterface() for its account, while the tab is being built, so it must be able to
// answer by then.
LGRSummariesTab::LGRSummariesTab(Mode mode, LGRSummariesTabHost& host, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_host(host)
{
    m_table = new QTableView;
    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({ tr("Account Summaries") });
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Connected after setModel(), because setting a model gives the view a new selection model; a
    // connection made earlier would listen to the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { tableSelectionChanged(); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            editSummary();
    });

    auto* quick = new QGridLayout;
    // The order is shared with populateQuickSummary(): figure i goes beside title i, and index 3
    // is the entry count rather than an amount.
    const char* const titles[] = { "Balance:", "Unresolved Balance:", "Resolved Balance:", "Entries:", "Debits Total:",
        "Deposits Total:", "Starting Balance:" };
    for (int i = 0; i < 7; ++i) {
        m_quick[i] = new QLabel;
        m_quick[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        quick->addWidget(new QLabel(tr(titles[i])), i, 0);
        quick->addWidget(m_quick[i], i, 1);
    }

    m_new = new QPushButton(tr("New"));
    m_duplicate = new QPushButton(tr("Duplicate"));
    m_options = new QPushButton(tr("Options"));
    m_remove = new QPushButton(tr("Remove"));
    m_print = new QPushButton(tr("Print"));
    connect(m_new, &QPushButton::clicked, this, [this] { newSummary(); });
    connect(m_duplicate, &QPushButton::clicked, this, [this] { duplicateSummary(); });
    connect(m_options, &QPushButton::clicked, this, [this] { editSummary(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeSummary(); });
    connect(m_print, &QPushButton::clicked, this, [this] { printSummary(); });

    auto* left = new SummariesPane;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_table, 1);
    leftLayout->addLayout(quick);

    m_scroll = new QScrollArea;
    // The scroll area leaves the report's size alone. eventFilter() gives the report the
    // viewport's width, while its height stays its own so that it can scroll.
    m_scroll->setWidgetResizable(false);
    m_view = new LGRAccountSummaryView;
    m_scroll->setWidget(m_view);
    m_scroll->viewport()->installEventFilter(this);
    m_view->setDocument(host.document());

    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(m_scroll);
    splitter->setChildrenCollapsible(false);
    // A wider window widens the report only.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    m_splitter = splitter;
    // The list opens as wide as the person left it; a drag of the divider is their new wish.
    setListWidth(LGRPreferences::sharedPreferences()->summaryListWidth());
    // The signal comes from moving the divider, not from setSizes(), so a width set by the program
    // or a window resize does not count as the user's wish.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_listWidth = m_splitter->sizes().value(0); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : { m_new, m_duplicate, m_options, m_remove })
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_print);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    syncInterface();
}

LGRSummariesTab::~LGRSummariesTab() = default;

// Takes any width and holds it between 165 and 320. With a splitter of 900, a handle of 5 and a
// list of 200, the report gets 695; the floor of 1 keeps its share positive while the splitter is
// still narrower than the list.
void LGRSummariesTab::setListWidth(int width)
{
    m_listWidth = std::clamp(width, SummariesPane::leastWidth, SummariesPane::mostWidth);
    // The report takes the rest: it is the pane that stretches.
    const int rest = std::max(1, m_splitter->width() - m_splitter->handleWidth() - m_listWidth);
    m_splitter->setSizes({ m_listWidth, rest });
}

bool LGRSummariesTab::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_view->setFrameSize(QSize(m_scroll->viewport()->width(), m_view->height()));
    return QWidget::eventFilter(watched, event);
}

// The guard for the rest of the class: setSelected(), addToList(), removeFromList() and sortList()
// use the account or document without a null check, so their callers must have passed this test
// first, directly or through a selectedSummary() that was not null.
bool LGRSummariesTab::hasList() const
{
    // A locked document shows nothing of its accounts, the summaries of all of them included.
    if (m_mode == AllAccountsTab)
        return m_host.document() && m_host.document()->authenticated();
    return m_host.currentAccount() != nullptr;
}

// Returns a list by value, empty when nothing may be shown. Changing the result does not change
// the account or document; sortList() has to store its list back.
QList<std::shared_ptr<LGRAccountSummary>> LGRSummariesTab::summaries() const
{
    if (!hasList())
        return {};
    return m_mode == AccountTab ? m_host.currentAccount()->summaries() : m_host.document()->summaries();
}

std::shared_ptr<LGRAccountSummary> LGRSummariesTab::selectedSummary() const
{
    if (!hasList())
        return nullptr;
    return m_mode == AccountTab ? m_host.currentAccount()->selectedSummary() : m_host.document()->selectedSummary();
}

void LGRSummariesTab::setSelected(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (m_mode == AccountTab)
        m_host.currentAccount()->setSelectedSummary(summary);
    else
        m_host.document()->selectSummary(summary);
}

// Changes the list in memory only. The caller writes to the database separately and has to take
// the summary out again if that write fails.
void LGRSummariesTab::addToList(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (m_mode == AccountTab)
        m_host.currentAccount()->addSummary(summary);
    else
        m_host.document()->addSummary(summary);
}

void LGRSummariesTab::removeFromList(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (m_mode == AccountTab)
        m_host.currentAccount()->removeSummary(summary);
    else
        m_host.document()->removeSummary(summary);
}

void LGRSummariesTab::sortList()
{
    QList<std::shared_ptr<LGRAccountSummary>> list = summaries();
    // The result of nameIsGreaterThan() is used as a comparison sign, not as a yes or no: below
    // zero puts a first. The stable sort leaves summaries with equal names in their present order.
    std::stable_sort(list.begin(), list.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    if (m_mode == AccountTab)
        m_host.currentAccount()->setSummaries(list);
    else
        m_host.document()->summaries() = list;
}

void LGRSummariesTab::reloadTable()
{
    // Removing rows can change the selection, and the flag keeps tableSelectionChanged() from
    // taking that for a click. The rebuilt table has no selected row, so callers follow up with
    // selectRowOf().
    m_reloadingTable = true;
    m_model->removeRows(0, m_model->rowCount());
    for (const auto& summary : summaries()) {
        auto* item = new QStandardItem(summary->name());
        m_model->appendRow(item);
    }
    m_reloadingTable = false;
}

// Moves only the highlight; the stored selection and the report stay as they are. A null summary,
// or one not in the list, gives row -1 and clears the highlight.
void LGRSummariesTab::selectRowOf(const std::shared_ptr<LGRAccountSummary>& summary)
{
    const int row = int(summaries().indexOf(summary));
    m_reloadingTable = true;
    if (row >= 0)
        m_table->selectRow(row);
    else
        m_table->clearSelection();
    m_reloadingTable = false;
}

void LGRSummariesTab::tableSelectionChanged()
{
    if (m_reloadingTable || !hasList())
        return;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const auto list = summaries();
    const int row = rows.first().row();
    // Row numbers index the list directly, hence the range check. A row that is already the
    // selected summary is passed over, which spares a recomputed report and a database write.
    if (row < 0 || row >= list.size() || list.at(row) == selectedSummary())
        return;
    selectSummary(list.at(row));
}

// Sets what the summary reports on, and has to run before the view's reloadData(). The caller must
// have passed hasList(), since the account or document is used unchecked.
void LGRSummariesTab::scope(LGRAccountSummary& summary)
{
    const std::shared_ptr<LGRFilter> smartFolder = m_host.currentSmartFolder();
    if (m_mode == AccountTab) {
        LGRAccount* account = m_host.currentAccount();
        // The folder the account shows holds the entries; else the smart folder it shows picks them.
        const std::shared_ptr<LGRAccountFolder> folder = account->folder();
        // The folder comes first, then the smart folder, then all entries. With both a folder and
        // a smart folder shown, the entries are the folder's, unfiltered, though the summary is
        // still told of the smart folder below.
        summary.setEntries(folder ? LGRAccountEntryList(folder->entries())
                : smartFolder     ? smartFolder->filterEntries(account->entries())
                                  : account->entries());
        summary.setAccounts({ account });
        summary.setSmartFolder(smartFolder);
        return;
    }
    LGRAccountsDocument* document = m_host.document();
    const LGRAccountEntryList& all = document->allAccountsEntries();
    summary.setEntries(smartFolder ? smartFolder->filterEntries(all) : all);
    // The account list takes only authenticated accounts that are not excluded from the totals.
    // They are handed over as raw pointers; the document's shared pointers own them.
    const LGRAccountList excluded = document->accounts_ExcludedFromAllAccounts();
    QList<LGRAccount*> accounts;
    for (const auto& account : document->authenticatedAccounts())
        if (!excluded.contains(account))
            accounts.append(account.get());
    summary.setAccounts(accounts);
    summary.setSmartFolder(smartFolder);
}

// Runs the work inside a named savepoint and returns whether it succeeded. A missing database
// counts as a failure, and the work is then not called, so it can rely on a valid handle. On
// failure the error is shown to the user here; callers only need to put their own in-memory
// changes right.
bool LGRSummariesTab::write(const char* savepoint, const std::function<bool(sqlite3*)>& work)
{
    sqlite3* db = m_host.document() ? m_host.document()->database() : nullptr;
    const QKErrorItem errorScope = QKErrors::beginErrorScopeDetails(QStringLiteral("changingAccountSummaries"));
    const bool written = db && QKWithSavepoint(db, savepoint, [&] { return work(db); });
    if (!written)
        QKErrors::addErrorNamed(QStringLiteral("unableToWriteAccountSummary"));
    QKErrors::endErrorScope(errorScope);
    if (!written) {
        m_host.presentErrors(window());
        return false;
    }
    // Errors noted along the way are dropped once the write has succeeded, so they do not turn up
    // with a later failure.
    QKErrors::removeAllErrors();
    return true;
}

// Pairs with releaseGate(). For the options sheet the release comes in the OK or Cancel callback,
// not in the method that opened it, so every way out of those callbacks has to release.
void LGRSummariesTab::holdGate()
{
    if (LGRAccountsDocument* document = m_host.document())
        document->setCanSaveOrSync(false);
}

void LGRSummariesTab::releaseGate()
{
    if (LGRAccountsDocument* document = m_host.document())
        document->setCanSaveOrSync(true);
}

// Makes the summary current in four steps: store the selection, scope the entries, compute the
// report, write the choice to disk. Scoping has to come before reloadData(), or the report would
// use entries from an earlier folder or filter. The table highlight is not touched; callers set it
// with selectRowOf().
void LGRSummariesTab::selectSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (!hasList() || !summary)
        return;
    setSelected(summary);
    scope(*summary);
    m_view->setSummary(summary);
    m_view->reloadData();
    write("summarySelection", [this](sqlite3* db) {
        return m_mode == AccountTab ? m_host.currentAccount()->writeSelectedSummaryToSQLite3(db)
                                    : m_host.document()->general_Save(db);
    });
}

// Brings the whole tab in line with what the host shows now. Unlike selectSummary(), it writes
// nothing, since the selection itself has not changed.
void LGRSummariesTab::enter()
{
    populateQuickSummary();
    syncInterface();
    reloadTable();
    if (!hasList()) {
        // No account shown (none chosen, or the one shown was locked): neither its list nor its report stays.
        // Nothing to compute: no progress panel comes and goes at every account left.
        m_view->setSummary(nullptr);
        m_view->report().setSummaryData({});
        m_view->update();
        return;
    }
    const auto selected = selectedSummary();
    selectRowOf(selected);
    m_view->setSummary(nullptr);
    // repaint() draws at once instead of waiting for the event loop, so the view is redrawn
    // without its summary before reloadData() starts on the new one.
    m_view->repaint();
    if (!selected)
        return;
    scope(*selected);
    m_view->setSummary(selected);
    m_view->reloadData();
}

// Call it after the lock has taken effect: populateQuickSummary() blanks the labels only when the
// host gives no account or the document is no longer authenticated. Before that it would fill them
// in again.
void LGRSummariesTab::letGoOfLockedFigures()
{
    populateQuickSummary();
    m_view->setSummary(nullptr);
    m_view->report().setSummaryData({});
    m_view->update();
}

// Runs at construction and from enter(), so a change of account or a lock reaches the buttons with
// the next enter().
void LGRSummariesTab::syncInterface()
{
    const bool enabled = hasList();
    for (QPushButton* button : { m_new, m_duplicate, m_options, m_remove, m_print })
        button->setEnabled(enabled);
}

void LGRSummariesTab::populateQuickSummary()
{
    // Slot 3 stays unused; the entry count is kept as an integer and printed without currency
    // formatting.
    double figures[7] = {};
    std::shared_ptr<LGRCurrency> currency;
    qsizetype count = 0;
    if (m_mode == AccountTab) {
        LGRAccount* account = m_host.currentAccount();
        if (!account) {
            for (QLabel* field : m_quick)
                field->clear();
            return;
        }
        figures[0] = account->balance();
        figures[1] = account->unresolvedBalance();
        figures[2] = account->resolvedBalance();
        count = account->allEntries().size();
        figures[4] = account->debitsTotal();
        figures[5] = account->depositsTotal();
        figures[6] = account->startingBalance();
        currency = account->currency();
    } else {
        LGRAccountsDocument* document = m_host.document();
        if (!document || !document->authenticated()) {
            for (QLabel* field : m_quick)
                field->clear();
            return;
        }
        figures[0] = document->allAccountsBalance();
        figures[1] = document->allAccountsUnresolvedBalance();
        figures[2] = document->allAccountsResolvedBalance();
        count = document->allAccountsEntries().size();
        figures[4] = document->allAccountsDebitsTotal();
        figures[5] = document->allAccountsDepositsTotal();
        figures[6] = document->allAccountsStartingBalance();
        currency = document->currency();
    }
    for (int i = 0; i < 7; ++i) {
        if (i == 3)
            m_quick[i]->setText(QString::number(count));
        else
            m_quick[i]->setText(currency ? currency->formatter()->stringFromNumber(figures[i])
                                         : QString::number(figures[i], 'f', 2));
    }
}

// Built on first use and then kept. window() is asked only at that moment; a tab not yet placed in
// a window would answer with itself.
LGRAccountSummaryOptionsController* LGRSummariesTab::optionsController()
{
    if (!m_optionsController) {
        m_optionsController = std::make_unique<LGRAccountSummaryOptionsController>(window());
        m_optionsController->setDelegate(this);
    }
    return m_optionsController.get();
}

// Expects m_editSummary to be set and the gate to be held. The call does not report the user's
// choice: that arrives through the two delegate callbacks.
void LGRSummariesTab::openOptionsSheet()
{
    LGRAccountSummaryOptionsController* sheet = optionsController();
    // Taken before the sheet receives the summary, so that accountSummaryOptionsControllerDidOK()
    // can put the options and name back if the write fails.
    m_editOptionsBefore = m_editSummary->optionsAsDictionary();
    m_editNameBefore = m_editSummary->name();
    sheet->setAccountSummary(m_editSummary);
    sheet->setDelegate(this);
    sheet->runModalForWindow(window()->isVisible() ? window() : nullptr);
    if (!window()->isVisible())
        sheet->show();
}

void LGRSummariesTab::newSummary()
{
    if (!hasList())
        return;
    holdGate();
    // The new summary joins no list and gets no idee until the sheet is confirmed; until then
    // m_editSummary is what the tab keeps of it.
    auto summary = LGRAccountSummary::accountSummary();
    scope(*summary);
    m_editSummary = summary;
    openOptionsSheet();
}

void LGRSummariesTab::editSummary()
{
    const auto selected = selectedSummary();
    if (!selected)
        return;
    holdGate();
    m_editSummary = selected;
    openOptionsSheet();
}

// Gives the sheet the list this tab works on. A summary being created is not in it yet, while one
// being edited is.
std::optional<QList<std::shared_ptr<LGRAccountSummary>>> LGRSummariesTab::siblingAccountSummaries(
    LGRAccountSummaryOptionsController*)
{
    return summaries();
}

void LGRSummariesTab::accountSummaryOptionsControllerDidOK(LGRAccountSummaryOptionsController*)
{
    // Emptying m_editSummary as it is read makes a repeated callback find nothing to do. The gate
    // is released on that path too.
    const std::shared_ptr<LGRAccountSummary> summary = std::exchange(m_editSummary, nullptr);
    if (!summary || !hasList()) {
        releaseGate();
        return;
    }
    // Being in the list is what tells an edit from a creation, so this is settled before
    // addToList(). The previous selection is read here as well, for the rollback.
    const bool isNew = !summaries().contains(summary);
    const auto previous = selectedSummary();
    if (isNew) {
        summary->setIdee(m_host.document()->nextIdee());
        addToList(summary);
    }
    summary->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    const bool written = write("summaryOptions", [&](sqlite3* db) {
        if (m_mode == AccountTab)
            return m_host.currentAccount()->writeSummaryToSQLite3(summary.get(), db);
        return m_host.document()->writeSummaryToSQLite3(*summary, db);
    });
    if (!written) {
        // The list stays as the document holds it: a new summary leaves it, an edited one gets its options back.
        if (isNew) {
            removeFromList(summary);
            setSelected(previous);
        } else {
            summary->setOptionsFromDictionary(m_editOptionsBefore);
            summary->setName(m_editNameBefore);
        }
        reloadTable();
        selectRowOf(selectedSummary());
        releaseGate();
        return;
    }
    // The order matters: sorting fixes the row numbers, the reload copies them into the table, and
    // only then can the row be found. With the row already highlighted, selectSummary() computes
    // the report and stores the choice.
    sortList();
    reloadTable();
    selectRowOf(summary);
    selectSummary(summary);
    m_host.document()->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    releaseGate();
}

void LGRSummariesTab::accountSummaryOptionsControllerDidCancel(LGRAccountSummaryOptionsController*)
{
    // A summary being created is in no list, so letting go of the pointer discards it.
    m_editSummary.reset();
    releaseGate();
}

// Finds a free name for a copy, ignoring case. With "Taxes", "Taxes copy" and "Taxes copy 1"
// taken, copying "Taxes" tries "Taxes copy", then "Taxes copy 1", and returns "Taxes copy 2".
QString LGRSummariesTab::duplicateName(const QString& name, const QStringList& taken)
{
    // Reads like an integer: an optional sign and the leading digits; 0 when there are none.
    auto integer = [](const QString& word) {
        qsizetype end = 0;
        if (end < word.size() && (word[end] == QLatin1Char('+') || word[end] == QLatin1Char('-')))
            ++end;
        // Reading stops at 11 characters, sign included, so the number always fits the 64-bit
        // conversion below.
        while (end < word.size() && word[end].isDigit() && end < 11)
            ++end;
        bool ok = false;
        const qlonglong value = word.left(end).toLongLong(&ok);
        return ok ? int(std::clamp<qlonglong>(value, INT_MIN, INT_MAX)) : 0;
    };
    const QStringList words = name.split(QLatin1Char(' '));
    QString candidate;
    const auto isCopy = [](const QString& word) { return word.compare(QLatin1String("copy"), Qt::CaseInsensitive) == 0; };
    // A number is raised only when it follows "copy": "Taxes copy" gives "Taxes copy 1" and "Taxes
    // copy 4" gives "Taxes copy 5", but "Budget 2023" gives "Budget 2023 copy". A single word gets
    // the suffix even if it is "copy" itself.
    if (words.size() == 1)
        candidate = name + QStringLiteral(" copy");
    else if (isCopy(words.last()))
        candidate = name + QStringLiteral(" 1");
    else if (words.size() >= 2 && isCopy(words.at(words.size() - 2)) && integer(words.last()) > 0)
        candidate = words.mid(0, words.size() - 1).join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(integer(words.last()) + 1);
    else
        candidate = name + QStringLiteral(" copy");

    QStringList parts = candidate.split(QLatin1Char(' '));
    // Each clash raises the trailing number, or appends 1 where there is none, and the new name is
    // then tested against the whole list again, since it may clash with a name already passed.
    for (;;) {
        const QString tested = parts.join(QLatin1Char(' '));
        bool matched = false;
        for (const QString& other : taken) {
            if (other.compare(tested, Qt::CaseInsensitive) != 0)
                continue;
            matched = true;
            const int last = integer(parts.last());
            if (last != 0)
                parts.last() = QString::number(last + 1);
            else
                parts.append(QStringLiteral("1"));
        }
        if (!matched)
            return tested;
    }
}

// Copies the options of the selected summary into a new one with its own name, idee and date. It
// needs a highlighted row as well as a stored selection. The source stays selected, so the report
// does not have to be computed again.
void LGRSummariesTab::duplicateSummary()
{
    const auto source = selectedSummary();
    if (!source || m_table->selectionModel()->selectedRows().isEmpty())
        return;
    if (m_mode == AllAccountsTab)
        holdGate();
    auto copy = LGRAccountSummary::accountSummary();
    const QVariantMap options = source->optionsAsDictionary();
    copy->initWithOptionsDictionaryEntries(&options, {});
    scope(*copy);
    QStringList taken;
    for (const auto& summary : summaries())
        taken.append(summary->name());
    copy->setName(duplicateName(source->name(), taken));
    copy->setIdee(m_host.document()->nextIdee());
    copy->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    addToList(copy);
    const bool written = write("summaryDuplicate", [&](sqlite3* db) {
        if (m_mode == AccountTab)
            return m_host.currentAccount()->writeSummaryToSQLite3(copy.get(), db);
        return m_host.document()->writeSummaryToSQLite3(*copy, db);
    });
    // A copy that did not reach the disk leaves the list again, and the document's modified date
    // stays as it was.
    if (!written)
        removeFromList(copy);
    // Makes the source the selected summary again, whatever adding or removing the copy did to the
    // selection.
    setSelected(source);
    sortList();
    reloadTable();
    selectRowOf(source);
    if (written)
        m_host.document()->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    if (m_mode == AllAccountsTab)
        releaseGate();
}

void LGRSummariesTab::removeSummary()
{
    if (!hasList())
        return;
    const auto selected = selectedSummary();
    const auto list = summaries();
    // At least one summary has to remain. The code after the removal relies on this when it picks
    // a neighbour from the list without checking for an empty one.
    if (!selected || list.size() < 2) {
        auto alert = QKAlert::alertWithTitle(QString(), tr("Unable to remove the selected Account Summary."),
            m_mode == AccountTab
                ? tr("The last Account Summary in an Account can't be removed.  To remove it, create a new Account "
                     "Summary first.")
                : tr("The last Account Summary in a document can't be removed.  To remove it, create a new Account "
                     "Summary first."),
            QImage(), tr("OK"));
        if (window()->isVisible())
            alert->runAsSheetForWindow(window());
        else
            alert->runModal();
        return;
    }
    // Read before reloadTable(), which clears the highlight.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    const int remembered = rows.isEmpty() ? -1 : rows.first().row();
    // The database goes first here, unlike when adding: if the write fails, the list has not been
    // touched and there is nothing to undo.
    const bool removed = write("summaryRemove", [&](sqlite3* db) {
        if (m_mode == AccountTab)
            return m_host.currentAccount()->removeSummaryFromSQLite3TrackRemovesStyle(selected.get(), db, 1);
        return m_host.document()->removeSummaryFromSQLite3TrackRemovesStyle(*selected, db, 1);
    });
    if (!removed)
        return; // the summary stays, in the list and on disk
    removeFromList(selected);
    reloadTable();
    const auto now = summaries();
    // The summary that moves up into the freed row is selected, or the new last one. Of four rows,
    // removing row 1 selects row 1 again; removing row 3 leaves three rows and selects row 2. With
    // no row highlighted, the last one is taken.
    const int row = remembered < 0 || remembered >= now.size() ? int(now.size()) - 1 : remembered;
    selectRowOf(now.at(row));
    selectSummary(now.at(row));
    m_host.document()->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
}

void LGRSummariesTab::printSummary()
{
    if (!m_view->summary())
        return;
    holdGate();
    // The report is laid out on the document's page setup and print scale, as the register's print is; the paper
    // confirmed in the dialog becomes the document's for the next print.
    LGRAccountsDocument* document = m_host.document();
    LGRPrintInfo info = LGRPrintInfo::fromDictionary(document ? document->printInfo() : QVariantMap());
    // Set whatever the stored page setup says, so the dialog starts from the whole report.
    info.setAllPages(true);
    QPrinter printer(QPrinter::HighResolution);
    info.applyToPrinter(printer);
    // The conditions run from left to right: a cancelled dialog prints nothing, and the page setup
    // is stored only if print() returns more than 0 and there is a document to hold it. The gate
    // is released in every case.
    if (m_host.runPrintDialog(printer, window()) && m_view->print(printer, info.scale()) > 0 && document) {
        info.takeFromPrinter(printer);
        document->setPrintInfo(info.dictionary());
    }
    releaseGate();
}
