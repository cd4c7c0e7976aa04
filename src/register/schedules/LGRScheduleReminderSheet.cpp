#include "register/schedules/LGRScheduleReminderSheet.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/LGRAmountFormatter.h"
#include "interface/views/LGRColumnWidths.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKRounding.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNumberFieldLimit.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"
#include "register/schedules/LGRReminderCommit.h"
#include "register/schedules/LGRReminderTiming.h"
#include "register/schedules/LGRScheduleReminderDataSource.h"
#include "register/schedules/LGRScheduledOccurrences.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

void selectItemWithTag(QComboBox* box, int tag)
{
    const int index = box->findData(tag);
    if (index >= 0)
        box->setCurrentIndex(index);
}

const char* const kBalanceTitles[] = { "Commit Balance", "Scheduled Balance", "Commit Total", "Scheduled Total" };

// The list's cells: an amount is edited by the editor of every amount field, through its account's currency, so
// that it takes the same keys (automatic decimals among them).
class ReminderItemDelegate : public VELMListItemDelegate {
public:
    ReminderItemDelegate(LGRScheduleReminderDataSource* dataSource, QObject* parent)
        : VELMListItemDelegate(parent)
        , dataSource(dataSource)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = VELMListItemDelegate::createEditor(parent, option, index);
        auto* field = qobject_cast<QLineEdit*>(editor);
        if (!field || index.column() != LGRScheduleReminderDataSource::AmountColumn)
            return editor;
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LGRAmountFieldEditor::sharedEditor()->editField(
            field, [source = QPointer(dataSource), row = index.row()]() -> std::shared_ptr<LGRAmountFormatter> {
                const auto entry = source ? source->rowToEntry(row) : nullptr;
                const LGRAccount* account = entry ? entry->account() : nullptr;
                return account && account->currency() ? account->currency()->formatter() : nullptr;
            });
        return editor;
    }

private:
    LGRScheduleReminderDataSource* dataSource;
};

} // namespace

LGRScheduleReminderSheet::LGRScheduleReminderSheet(LGRScheduleReminderHost* host, QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , m_host(host)
    , m_dataSource(new LGRScheduleReminderDataSource(this))
    , m_list(new VELMTableView)
{
    setObjectName(QStringLiteral("scheduleReminderSheet"));
    setWindowTitle(tr("Scheduled Entries"));
    m_dataSource->setDocumentCurrencyProvider([this]() -> std::shared_ptr<LGRCurrency> {
        LGRAccountsDocument* document = m_host->reminderDocument();
        return document ? document->currency() : nullptr;
    });
    m_list->setModel(m_dataSource);
    // The work a Quit or the session's end must not drop: a due occurrence edited, marked or skipped since the list
    // was filled (filling it again discards those, as the look-ahead's change does).
    VELMSheetService::setHoldsWorkMeasure(
        this, [this] { return m_open && m_dataSource->heldValues() != m_heldAtPopulate; });
    // OK would commit every marked occurrence, and those due start marked: at an end nobody can answer, the work is
    // kept as it stands instead, and the list takes it back when it next opens.
    VELMSheetService::setKeepsWorkAtTheEnd(this, [this] { return keepWorkForNextStart(); });
    m_list->setItemDelegate(new ReminderItemDelegate(m_dataSource, m_list));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->setColumnWidth(LGRScheduleReminderDataSource::CommitColumn, 28);
    LGRColumnWidths::share(
        m_list, m_list->horizontalHeader(), LGRColumnWidths::byIdentifier(&LGRScheduleReminderDataSource::identifierOfColumn));
    // Tab goes on from the list to the sheet's controls; the arrows move within it.
    m_list->setTabKeyNavigation(false);
    // A cell is edited on a double click (or F2), never on a click on a selected row: that click is often only the
    // row being chosen for Delete (skip) or Return (OK), which an open editor would take instead.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Return ends an edit and gives the keys back to the list, where Delete asks to skip and Return is OK; moving on
    // to edit the next row would hand those keys to an editor holding that row's text selected.
    m_list->setReturnKeyBehavior(0);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("These Scheduled Entries are due. Check the ones to commit, then click OK."));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* lookAhead = new QHBoxLayout;
    lookAhead->addWidget(new QLabel(tr("Look ahead:")));
    m_slider = new QSlider(Qt::Horizontal);
    m_lookAheadField = new QSpinBox;
    VELMNumberFieldLimit::watch(m_lookAheadField);
    m_lookAheadMax = new QLabel;
    m_lookAheadType = new QComboBox;
    const std::pair<int, const char*> units[]
        = { { 0, "Days" }, { 1, "Weeks" }, { 2, "Months" }, { 4, "Years" }, { 3, "None" } };
    for (const auto& [tag, title] : units)
        m_lookAheadType->addItem(tr(title), tag);
    lookAhead->addWidget(m_slider, 1);
    lookAhead->addWidget(m_lookAheadField);
    lookAhead->addWidget(m_lookAheadType);
    lookAhead->addWidget(m_lookAheadMax);
    layout->addLayout(lookAhead);
    layout->addWidget(m_list, 1);

    auto* marks = new QHBoxLayout;
    m_commit = new QPushButton(tr("Commit"));
    m_commitAll = new QPushButton(tr("Commit All"));
    m_skip = new QPushButton(tr("Skip"));
    marks->addWidget(m_commit);
    marks->addWidget(m_commitAll);
    marks->addWidget(m_skip);
    marks->addStretch();
    m_balanceMode = new VELMChiseledTextPopUpButton;
    // Made outside any window: its height is the title's, not that of a widget never sized.
    m_balanceMode->setSizeHeightToFit(true);
    m_balanceMode->setObjectName(QStringLiteral("scheduleReminderSheet_Balance_PopUp"));
    for (int mode = 0; mode < 4; ++mode)
        VELMPopUpButton::setTagOfItem(m_balanceMode->addItemWithTitle(tr(kBalanceTitles[mode])), mode);
    m_balance = VELMPlainText::label(new QLabel);
    m_balance->setObjectName(QStringLiteral("scheduleReminderSheet_Balance_Field"));
    m_balance->setMinimumWidth(110);
    m_balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marks->addWidget(m_balanceMode);
    marks->addWidget(m_balance);
    layout->addLayout(marks);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Remind me again:")));
    m_interval = new QComboBox;
    const std::pair<int, const char*> styles[] = { { 0, "In 5 Minutes" }, { 1, "In 15 Minutes" },
        { 2, "In 30 Minutes" }, { 3, "In 1 Hour" }, { 10, "Tomorrow" }, { 100, "Never" } };
    for (const auto& [tag, title] : styles)
        m_interval->addItem(tr(title), tag);
    bottom->addWidget(m_interval);
    bottom->addStretch();
    m_cancel = new QPushButton(tr("Later"));
    m_ok = new QPushButton(tr("OK"));
    m_ok->setDefault(true);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);
    resize(720, 420);

    connect(m_commit, &QPushButton::clicked, this, &LGRScheduleReminderSheet::commitSelected);
    connect(m_commitAll, &QPushButton::clicked, this, &LGRScheduleReminderSheet::commitAll);
    connect(m_skip, &QPushButton::clicked, this, &LGRScheduleReminderSheet::skipSelected);
    connect(m_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cancel, &QPushButton::clicked, this, &LGRScheduleReminderSheet::cancel);
    connect(m_dataSource, &LGRScheduleReminderDataSource::marksChanged, this,
        &LGRScheduleReminderSheet::balanceFieldUpdate);
    connect(m_dataSource, &LGRScheduleReminderDataSource::marksChanged, this,
        &LGRScheduleReminderSheet::syncCommitTitles);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &LGRScheduleReminderSheet::syncCommitTitles);
    connect(m_dataSource, &LGRScheduleReminderDataSource::amountEdited, this,
        &LGRScheduleReminderSheet::balanceFieldUpdate);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_open || value == LGRPreferences::sharedPreferences()->scheduleLookAhead())
            return;
        LGRPreferences::sharedPreferences()->setScheduleLookAhead(value);
        populate();
    });
    connect(m_lookAheadField, &QSpinBox::valueChanged, m_slider, &QSlider::setValue);
    connect(m_lookAheadType, &QComboBox::activated, this, [this](int index) {
        LGRPreferences::sharedPreferences()->setScheduleLookAheadType(m_lookAheadType->itemData(index).toInt());
        populate();
    });
    connect(m_balanceMode->itemMenu(), &QMenu::triggered, this, [this](QAction* item) {
        const int mode = VELMPopUpButton::tagOfItem(item);
        LGRPreferences::sharedPreferences()->setScheduleReminderBalanceMode(mode);
        m_balanceMode->selectItemWithTag(mode);
        balanceFieldUpdate();
    });
}

LGRScheduleReminderSheet::~LGRScheduleReminderSheet() = default;

void LGRScheduleReminderSheet::keyPressEvent(QKeyEvent* event)
{
    // What the controls leave: Return and Enter answer OK, Escape answers Later, as in every sheet.
    const int key = event->key();
    QPushButton* answer = key == Qt::Key_Return || key == Qt::Key_Enter ? m_ok : key == Qt::Key_Escape ? m_cancel : nullptr;
    if (!answer || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (answer->isEnabled())
        answer->click();
}

void LGRScheduleReminderSheet::open()
{
    populate();
    m_open = true;
    m_list->setFocus();
    if (QWidget* parent = m_host->reminderParentWindow())
        VELMSheetService::beginSheet(this, parent);
    else
        show();
}

void LGRScheduleReminderSheet::populate()
{
    LGRAccountsDocument* document = m_host->reminderDocument();
    const auto account = m_host->reminderCurrentAccount();
    const bool wasOpen = m_open;
    m_open = false; // the controls below are set, not changed by the user
    LGRAccountEntryList occurrences;
    if (document)
        occurrences = LGRScheduledOccurrences(*document, account.get(), LGRReminderTiming::scheduleLookAheadDate());
    m_list->setEmptyString(account && account->schedulesDisabled() ? tr("Schedules disabled in this Account")
                                                                    : QString());
    m_dataSource->setBaseCurrency(account ? account->currency() : nullptr);
    m_dataSource->setEntries(occurrences);
    m_heldAtPopulate = m_dataSource->heldValues();
    m_populated = occurrences;
    if (document && !document->workingDatabasePath().isEmpty())
        takeBackKeptWork(document->workingDatabasePath());
    selectRow(0);

    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    m_slider->setMaximum(preferences->scheduleLookAheadMax());
    m_lookAheadField->setMaximum(preferences->scheduleLookAheadMax());
    m_slider->setValue(preferences->scheduleLookAhead());
    m_lookAheadField->setValue(preferences->scheduleLookAhead());
    selectItemWithTag(m_lookAheadType, preferences->scheduleLookAheadType());
    m_lookAheadMax->setText(QString::number(preferences->scheduleLookAheadMax()));
    m_balanceMode->selectItemWithTag(preferences->scheduleReminderBalanceMode());
    balanceFieldUpdate();
    if (document) {
        const LGRAccountPreferences viewState(
            document->accountPreferencesForAccountWithIdee(account ? account->idee() : LGRMakeIdee(0, 0)));
        selectItemWithTag(m_interval, viewState.scheduleReminderIntervalStyle());
    }
    syncInterface();
    m_open = wasOpen;
}

const QString LGRScheduleReminderSheet::keptWorkName = QStringLiteral("scheduledEntries");

std::optional<UIID> LGRScheduleReminderSheet::accountOfKeptWork(const QJsonValue& work)
{
    const QStringList parts = work.toObject().value(QStringLiteral("account")).toString().split(QLatin1Char(':'));
    bool creatorRead = false;
    bool numberRead = false;
    const int creator = parts.size() == 2 ? parts.at(0).toInt(&creatorRead) : 0;
    const int number = parts.size() == 2 ? parts.at(1).toInt(&numberRead) : 0;
    if (!creatorRead || !numberRead)
        return std::nullopt;
    return LGRMakeIdee(creator, number);
}

namespace {

const int keptColumns[]
    = { LGRScheduleReminderDataSource::CheckColumn, LGRScheduleReminderDataSource::DescriptionColumn,
          LGRScheduleReminderDataSource::ToFromColumn, LGRScheduleReminderDataSource::AmountColumn };

// Each occurrence named by its schedule and its place among that schedule's occurrences in the list ("3:17:1", the
// second of schedule 3/17): the same names as long as the list is filled from the same schedules.
QStringList occurrenceNames(const LGRAccountEntryList& occurrences)
{
    QHash<QString, int> seen;
    QStringList names;
    for (const auto& occurrence : occurrences) {
        const QString schedule = QStringLiteral("%1:%2").arg(occurrence->idee().creator).arg(occurrence->idee().number);
        names << QStringLiteral("%1:%2").arg(schedule).arg(seen[schedule]++);
    }
    return names;
}

} // namespace

bool LGRScheduleReminderSheet::keepWorkForNextStart() const
{
    LGRAccountsDocument* document = m_host->reminderDocument();
    if (!m_open || !document || document->workingDatabasePath().isEmpty())
        return false;
    const QStringList names = occurrenceNames(m_populated);
    QJsonArray kept;
    for (qsizetype i = 0; i < m_populated.size(); ++i) {
        const auto& occurrence = m_populated.at(i);
        const int row = int(m_dataSource->entries().indexOf(occurrence));
        QJsonObject cells;
        if (row >= 0)
            for (const int column : keptColumns)
                cells.insert(LGRScheduleReminderDataSource::identifierOfColumn(column),
                    m_dataSource->index(row, column).data(Qt::EditRole).toString());
        kept.append(QJsonObject { { QStringLiteral("occurrence"), names.at(i) },
            { QStringLiteral("skipped"), row < 0 && m_dataSource->isEntryCommitted(occurrence) },
            { QStringLiteral("marked"), row >= 0 && m_dataSource->isEntryCommitted(occurrence) },
            { QStringLiteral("cells"), cells } });
    }
    QJsonObject work { { QStringLiteral("occurrences"), kept } };
    if (const auto account = m_host->reminderCurrentAccount())
        work.insert(QStringLiteral("account"),
            QStringLiteral("%1:%2").arg(account->idee().creator).arg(account->idee().number));
    const QString working = document->workingDatabasePath();
    if (!LGRUnsavedWork::keepSheetWork(working, keptWorkName, work))
        return false;
    LGRUnsavedWork::noteWorkingCopyIsUnsaved(working, document->fileURLPath());
    return true;
}

void LGRScheduleReminderSheet::takeBackKeptWork(const QString& workingPath)
{
    const QJsonValue part = LGRUnsavedWork::sheetWork(workingPath, keptWorkName);
    if (part.isUndefined())
        return;
    // Kept from another account's list, it waits for that list.
    const auto account = m_host->reminderCurrentAccount();
    if (const auto named = accountOfKeptWork(part); named && (!account || !(account->idee() == *named)))
        return;
    // Written by this program, but read as any file is: what is not as written is passed over. A record of an earlier
    // version holds the occurrences alone.
    const QJsonArray kept
        = part.isArray() ? part.toArray() : part.toObject().value(QStringLiteral("occurrences")).toArray();
    const LGRAccountEntryList listed = m_dataSource->entries();
    const QStringList names = occurrenceNames(listed);
    for (const QJsonValue& value : kept) {
        const QJsonObject work = value.toObject();
        const qsizetype found = names.indexOf(work.value(QStringLiteral("occurrence")).toString());
        if (found < 0)
            continue;
        const auto& occurrence = listed.at(found);
        const QJsonObject cells = work.value(QStringLiteral("cells")).toObject();
        for (const int column : keptColumns) {
            const QJsonValue text = cells.value(LGRScheduleReminderDataSource::identifierOfColumn(column));
            const int row = int(m_dataSource->entries().indexOf(occurrence));
            const QModelIndex cell = m_dataSource->index(row, column);
            if (text.isString() && row >= 0 && cell.data(Qt::EditRole).toString() != text.toString())
                m_dataSource->setData(cell, text.toString(), Qt::EditRole);
        }
        if (work.value(QStringLiteral("marked")).toBool() || work.value(QStringLiteral("skipped")).toBool())
            m_dataSource->commitEntry(occurrence);
        else
            m_dataSource->uncommitEntry(occurrence);
        if (work.value(QStringLiteral("skipped")).toBool())
            m_dataSource->removeEntry(occurrence);
    }
    LGRUnsavedWork::forgetSheetWork(workingPath, keptWorkName);
    QKLog(QStringLiteral("The Scheduled Entries list takes back the work kept beside %1.").arg(workingPath));
}

void LGRScheduleReminderSheet::syncInterface()
{
    const bool hasRows = m_dataSource->rowCount() > 0;
    m_commit->setEnabled(hasRows);
    m_commitAll->setEnabled(hasRows);
    m_skip->setEnabled(hasRows);
    syncCommitTitles();
}

void LGRScheduleReminderSheet::syncCommitTitles()
{
    // A press unticks rows that are all ticked already: the buttons say so, as the list's menu does, so a ticked row
    // is not taken out of the commit by a button that reads Commit.
    m_commit->setText(pressUnmarks(selectedOccurrences()) ? tr("Uncommit") : tr("Commit"));
    m_commitAll->setText(pressUnmarks(m_dataSource->entries()) ? tr("Uncommit All") : tr("Commit All"));
}

LGRAccountEntryList LGRScheduleReminderSheet::selectedOccurrences() const
{
    LGRAccountEntryList selected;
    for (int row : selectedRows())
        if (auto entry = m_dataSource->rowToEntry(row))
            selected.append(entry);
    return selected;
}

double LGRScheduleReminderSheet::balanceValue() const
{
    const auto account = m_host->reminderCurrentAccount();
    const double start = account ? account->balance() : 0.0;
    double value = start;
    switch (LGRPreferences::sharedPreferences()->scheduleReminderBalanceMode()) {
    case 0:
        value = start + m_dataSource->entriesToCommitTotal();
        break;
    case 1:
        value = start + m_dataSource->entriesTotal();
        break;
    case 2:
        value = m_dataSource->entriesToCommitTotal();
        break;
    case 3:
        value = m_dataSource->entriesTotal();
        break;
    default:
        break;
    }
    return QKRoundToCents(value);
}

QString LGRScheduleReminderSheet::balanceText() const
{
    // With no current account the totals are in the document's currency, so its formatter renders them.
    const auto currency = m_dataSource->baseCurrency();
    const double value = balanceValue();
    if (currency)
        if (auto formatter = currency->formatter())
            return formatter->stringForObjectValue(value);
    return QLocale().toString(value, 'f', 2);
}

void LGRScheduleReminderSheet::balanceFieldUpdate()
{
    const double value = balanceValue();
    m_balance->setText(balanceText());
    if (LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals()) {
        const LGRRGBAColor c = value < 0.0 ? LGRPreferences::sharedPreferences()->debitsColor()
                                           : LGRPreferences::sharedPreferences()->depositsColor();
        const QColor color = LGRColorFromRGBA(c.red, c.green, c.blue, 0.95);
        m_balance->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(color.name()));
    } else {
        m_balance->setStyleSheet(QString());
    }
}

QList<int> LGRScheduleReminderSheet::selectedRows() const
{
    QList<int> rows;
    if (m_list->selectionModel())
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LGRScheduleReminderSheet::selectRow(int row)
{
    if (!m_list->selectionModel())
        return;
    if (row < 0 || row >= m_dataSource->rowCount()) {
        m_list->selectionModel()->clearSelection();
        return;
    }
    m_list->selectionModel()->select(
        m_dataSource->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->selectionModel()->setCurrentIndex(m_dataSource->index(row, 0), QItemSelectionModel::NoUpdate);
    m_list->scrollTo(m_dataSource->index(row, 0), QAbstractItemView::PositionAtCenter);
    m_dataSource->recordSelectedRow(row);
}

bool LGRScheduleReminderSheet::pressUnmarks(const LGRAccountEntryList& occurrences) const
{
    return !occurrences.isEmpty() && std::all_of(occurrences.begin(), occurrences.end(), [this](const auto& entry) {
        return m_dataSource->isEntryCommitted(entry);
    });
}

void LGRScheduleReminderSheet::toggleMarks(const LGRAccountEntryList& occurrences)
{
    // One unmarked among them marks them all; all marked unmarks them.
    const bool unmark = pressUnmarks(occurrences);
    for (const auto& entry : occurrences) {
        if (unmark)
            m_dataSource->uncommitEntry(entry);
        else
            m_dataSource->commitEntry(entry);
    }
    balanceFieldUpdate();
}

void LGRScheduleReminderSheet::commitSelected()
{
    toggleMarks(selectedOccurrences());
}

void LGRScheduleReminderSheet::commitAll()
{
    toggleMarks(m_dataSource->entries());
}

void LGRScheduleReminderSheet::commitToggle(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (entry) {
        if (m_dataSource->isEntryCommitted(entry))
            m_dataSource->uncommitEntry(entry);
        else
            m_dataSource->commitEntry(entry);
    }
    balanceFieldUpdate();
}

void LGRScheduleReminderSheet::skipSelected()
{
    const QList<int> rows = selectedRows();
    if (LGRPreferences::sharedPreferences()->entryRemoveConfirm()) {
        // The large icon of the one account every selected occurrence belongs to, else the several accounts' picture.
        const LGRAccount* one = nullptr;
        for (int row : rows) {
            const auto entry = m_dataSource->rowToEntry(row);
            const LGRAccount* account = entry ? entry->account() : nullptr;
            one = row == rows.first() || account == one ? account : nullptr;
            if (!one)
                break;
        }
        auto alert = QKAlert::alertWithTitle(QString(),
            rows.size() == 1 ? tr("Are you sure you want to skip this Scheduled Entry?")
                             : tr("Are you sure you want to skip these Scheduled Entries?"),
            tr("You can't undo this action, but click the Later button and your changes won't be saved."),
            LGRAccountAlertIcon(one ? std::optional<QByteArray>(one->highResolutionIcon()) : std::nullopt,
                QStringLiteral("alert_remove")),
            tr("OK"), tr("Cancel"));
        alert->buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
        if (alert->runModal() != 0)
            return;
    }
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (auto entry = m_dataSource->rowToEntry(*it))
            m_dataSource->removeEntry(entry);
    syncInterface();
    balanceFieldUpdate();
    const int first = rows.isEmpty() ? m_dataSource->rowCount() : rows.first();
    if (m_dataSource->rowCount() > first)
        selectRow(first);
    else if (m_dataSource->rowCount() > 0)
        selectRow(m_dataSource->rowCount() - 1);
    else
        selectRow(-1);
}

bool LGRScheduleReminderSheet::ok()
{
    // Ends an edit in the list, so a typed amount is in the occurrence before it is committed.
    setFocus();
    LGRAccountsDocument* document = m_host->reminderDocument();
    if (!document)
        return false;
    // Text that is no amount stops OK: its cell is edited again, with the reason beside it.
    if (const int refused = m_dataSource->firstRefusedRow(); refused >= 0) {
        const QModelIndex cell = m_dataSource->index(refused, LGRScheduleReminderDataSource::AmountColumn);
        selectRow(refused);
        m_list->scrollTo(cell);
        m_list->setCurrentIndex(cell);
        m_list->edit(cell);
        const QRect shown = m_list->visualRect(cell);
        QToolTip::showText(m_list->viewport()->mapToGlobal(shown.bottomLeft()), cell.data(Qt::ToolTipRole).toString(),
            m_list->viewport());
        return false;
    }
    QKErrors::removeAllErrors();
    const LGRReminderCommit::Result result
        = LGRReminderCommit::commit(*document, m_dataSource->entries(), m_dataSource->entriesToCommit());
    if (!result.ok) {
        // Nothing was committed: the sheet stays with its marks so the user can try again or choose Later.
        QKErrors::displayErrorsForParentWindow(this);
        m_dataSource->redraw();
        return false;
    }
    m_host->reminderDidCommit();
    closeSheet();
    document->setCanSaveOrSync(true);
    return true;
}

void LGRScheduleReminderSheet::cancel()
{
    setFocus();
    closeSheet();
    if (LGRAccountsDocument* document = m_host->reminderDocument())
        document->setCanSaveOrSync(true);
}

void LGRScheduleReminderSheet::closeSheet()
{
    m_open = false;
    if (VELMSheetService::sheets().contains(this))
        VELMSheetService::endSheet(this);
    else
        hide();
    m_dataSource->setEntries({});
    if (LGRAccountsDocument* document = m_host->reminderDocument()) {
        const auto account = m_host->reminderCurrentAccount();
        const UIID idee = account ? account->idee() : LGRMakeIdee(0, 0);
        QVariantMap& stored = document->accountPreferencesForAccountWithIdee(idee);
        LGRAccountPreferences viewState(stored);
        viewState.setScheduleReminderIntervalStyle(m_interval->currentData().toInt());
        viewState.setScheduleReminderLastReminderDate(LWClock::now());
        // Only the reminder's own keys: the rest of the record belongs to the register and the entry sheets.
        viewState.storeOwnedValues(stored,
            { QStringLiteral("scheduleReminderIntervalStyle"), QStringLiteral("scheduleReminderLastReminderDate") });
        m_host->reminderViewStateChanged();
    }
    if (m_timing)
        m_timing->scheduleScheduleReminderTimer();
}
