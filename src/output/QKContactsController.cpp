/*
 * Shows a searchable table of contacts read from a folder of vCard files, either as a window of
 * its own or inside a modal dialog that borrows the same widgets. Data flows from the folder
 * through the list builder into the search state, and the rows left by the search go to the table
 * model, which the view and the name delegate draw. A file watcher feeds changes back into the
 * same path, at once, after a delay or on the next activation. Both ways of showing the picker go
 * through preShowPrep, which fills the list when it is empty and resets the search.
 */
#include "output/QKContactsController.h"

#include "foundation/QKLog.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKNSTableViewAdditions.h"
#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "platform/LWBundle.h"
#include "platform/LWNotificationCenter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

const QString QKContactsController::contactSelectedNotification
    = QStringLiteral("QKContactsControllerContactSelectedNotification");

namespace {

// Draws the name with its emphasised part in bold, as the list has always shown the last name.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in two passes: the style draws the item without text, then the name is drawn in up to
    // three runs. For "Ann Lee" with start 4 and length 3 the runs are "Ann " plain, "Lee" bold
    // and an empty rest.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        // The point carries a range, not a position: x is the start of the bold part and y its
        // length, with x at -1 for none.
        const QPoint range = index.data(QKContactsTableModel::BoldRangeRole).toPoint();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Clearing the text leaves background, selection and focus to the style; otherwise the
        // name would appear twice.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QRect rect = option.rect.adjusted(4, 1, -2, 0);
        // The model answers this role with its group header flag, for every column.
        const bool header = index.data(Qt::AccessibleDescriptionRole).toBool();
        // Headers are one bold run, and names without a bold part one plain run. A person's later
        // address rows have an empty text but keep their range; left and mid then give empty
        // strings, so nothing is drawn.
        const QList<std::pair<QString, bool>> runs = range.x() < 0 || header
            ? QList<std::pair<QString, bool>> { { text, header } }
            : QList<std::pair<QString, bool>> { { text.left(range.x()), false },
                  { text.mid(range.x(), range.y()), true }, { text.mid(range.x() + range.y()), false } };
        for (const auto& [run, bold] : runs) {
            QFont font = opt.font;
            font.setBold(bold);
            if (bold && !header)
                font.setPointSizeF(13);
            painter->setFont(font);
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, run);
            // Each run starts where the previous one ended, measured in the font that run was
            // drawn with.
            rect.setLeft(rect.left() + QFontMetrics(font).horizontalAdvance(run));
        }
        painter->restore();
    }
};

} // namespace

// ---- Table model ----------------------------------------------------------------------------------------------------

QKContactsTableModel::QKContactsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// A full model reset drops the view's selection, so the controller notes the selected person
// before calling this.
void QKContactsTableModel::setRows(const QList<QKContactEntry>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// The height is the base height times the number of address lines, but at least the picture's
// height. With a base of 17, a three-line address gives 51, while one line beside a 48 pixel
// picture gives 48.
int QKContactsTableModel::heightOfRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return m_baseRowHeight;
    const QKContactEntry& entry = m_rows[row];
    int height = m_baseRowHeight;
    if (!entry.displayAddress.isEmpty())
        height *= int(entry.displayAddress.count(u'\n') + 1);
    return std::max(height, entry.personPicture.isNull() ? 0 : entry.personPicture.height());
}

int QKContactsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QKContactsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant QKContactsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QKContactEntry& entry = m_rows[index.row()];
    if (role == Qt::AccessibleDescriptionRole)
        return entry.isGroupHeader;
    // Only the name column reports a height, and it already covers the address and the picture of
    // the row.
    if (role == Qt::SizeHintRole && index.column() == Name)
        return QSize(-1, heightOfRow(index.row()));
    switch (index.column()) {
    case Name:
        // The text comes from nameForRow rather than from the entry, so that a person with several
        // addresses is named only once.
        if (role == Qt::DisplayRole)
            return QKContactsList::nameForRow(m_rows, index.row());
        if (role == BoldRangeRole)
            return QPoint(int(entry.boldStart), int(entry.boldLength));
        break;
    case Address:
        if (role == Qt::DisplayRole)
            return entry.displayAddress;
        break;
    case Picture:
        if (role == Qt::DecorationRole && !entry.personPicture.isNull())
            return entry.personPicture;
        break;
    }
    return {};
}

QVariant QKContactsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Address:
        return tr("Address");
    default:
        return QString();
    }
}

Qt::ItemFlags QKContactsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // Letter rows head their group and cannot be chosen.
    if (m_rows[index.row()].isGroupHeader)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- Controller -----------------------------------------------------------------------------------------------------

QKContactsController::QKContactsController(QWidget* parent)
    : QWidget(parent)
    , m_folder(defaultContactsFolder())
{
    setWindowTitle(tr("Contacts"));
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_count = new QLabel(this);
    m_updating = new QProgressBar(this);
    // Equal minimum and maximum make the bar a busy indicator without a percentage.
    m_updating->setRange(0, 0);
    m_updating->setMaximumWidth(60);
    m_updating->hide();
    m_model = new QKContactsTableModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setItemDelegateForColumn(QKContactsTableModel::Name, new NameDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QKContactsTableModel::Address, QHeaderView::Stretch);
    m_table->setColumnWidth(QKContactsTableModel::Name, 200);
    m_table->setColumnWidth(QKContactsTableModel::Picture, 52);
    m_table->setWordWrap(true);
    // The base row height: a line of the address column's text, plus one.
    m_model->setBaseRowHeight(QFontMetrics(m_table->font()).height() + 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(m_updating);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_count);
    resize(560, 420);

    // Typing and preShowPrep end in the same slot, which filters and refills the table.
    connect(m_search, &QLineEdit::textChanged, this, &QKContactsController::searchFieldUpdated);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &QKContactsController::selectionDidChange);

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &QKContactsController::ABDatabaseChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &QKContactsController::ABDatabaseChanged);
    // A burst of changes is handled once, three seconds after the first: the timer is started, never restarted.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(3000);
    connect(&m_changeTimer, &QTimer::timeout, this, &QKContactsController::handleABDatabaseChanged);
    // Changes noted while the application was inactive are handled when it becomes active again.
    // The flag is also tested in event(); whichever comes first clears it, so the rebuild happens
    // once.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_changeWaiting && isVisible()) {
            m_changeWaiting = false;
            handleABDatabaseChanged();
        }
    });
    QSettings settings;
    // The saved frame is applied after the default size set above.
    QKNSWindowAdditions::restoreFrame(this, settings.value(QStringLiteral("ContactsController.window")).toByteArray());
}

QKContactsController::~QKContactsController()
{
    QSettings().setValue(QStringLiteral("ContactsController.window"), saveGeometry());
}

QKContactsController* QKContactsController::sharedContactsController()
{
    // The guarded pointer turns null if the window is destroyed, and the next call then creates a
    // new one.
    static QPointer<QKContactsController> shared;
    if (!shared)
        shared = new QKContactsController;
    return shared;
}

QString QKContactsController::defaultContactsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/contacts");
}

// Emptying the full list is what makes the next preShowPrep read the new folder; the table keeps
// its rows until then.
void QKContactsController::setContactsFolder(const QString& folder)
{
    m_folder = folder;
    m_searchState.setFullList({});
    watchFolder();
}

// Drops every earlier path and watches the folder and its card files anew. The folder reports
// files added or removed, while an edit inside a file is reported only for a file that is watched
// itself.
void QKContactsController::watchFolder()
{
    // QFileSystemWatcher prints a warning when given an empty list, hence the tests here and
    // before addPaths.
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!QFileInfo(m_folder).isDir())
        return;
    m_watcher->addPath(m_folder);
    const QStringList files
        = QDir(m_folder).entryList({ QStringLiteral("*.vcf"), QStringLiteral("*.VCF") }, QDir::Files);
    QStringList paths;
    for (const QString& name : files)
        paths.append(QDir(m_folder).filePath(name));
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
}

bool QKContactsController::buildContactsList()
{
    // On failure the method returns before touching the search state, so an earlier list stays in
    // place and the build count does not rise.
    if (!QFileInfo(m_folder).isDir() || !QFileInfo(m_folder).isReadable()) {
        QKLog(QStringLiteral("Unable to connect to the Address Book"));
        const QString name = LWBundle::bundleName();
        const QString statement = tr("%1 would like to access your contacts.").arg(name);
        const QString message
            = tr("%1 reads your contacts from the vCard (.vcf) files in the folder \"%2\".  Export your contacts from "
                 "your address book as vCard files into that folder, or make the folder readable for %1.")
                  .arg(name, QDir::toNativeSeparators(m_folder));
        if (accessAlert) {
            accessAlert(statement, message);
        } else {
            QKAlert alert(QString(), statement, message, VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")),
                { tr("OK") });
            alert.runModal();
        }
        return false;
    }
    ++m_builds;
    m_searchState.setFullList(QKContactsList::buildContactsList(QKVCardReader::peopleInFolder(m_folder), m_ordering));
    // Watching again after each build adds new files and those the watcher dropped when they were
    // replaced.
    watchFolder();
    return true;
}

void QKContactsController::preShowPrep()
{
    // An empty list means not yet built, failed or without contacts, so in these cases the folder
    // is read again each time the picker is shown.
    if (m_searchState.fullList().isEmpty())
        buildContactsList();
    // The signal is blocked so that clearing does not filter on its own. The explicit call below
    // is needed anyway, because textChanged is not emitted when the field was already empty.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    searchFieldUpdated();
}

void QKContactsController::showWindow()
{
    preShowPrep();
    show();
    raise();
    activateWindow();
}

// Has to run after each setRows, since heights and spans belong to row numbers. Letter rows
// stretch over all three columns.
void QKContactsController::updateTableRowHeights()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        m_table->setRowHeight(row, m_model->heightOfRow(row));
        if (m_model->rows()[row].isGroupHeader)
            m_table->setSpan(row, 0, 1, 3);
    }
}

// Filters the list, refills the table and then tries to keep the same person in view. Row numbers
// change with every filter, so the person is found again by UID.
void QKContactsController::searchFieldUpdated()
{
    QString selectedUID;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        selectedUID = m_model->rows().value(selected.first().row()).UID;
    m_searchState.search(m_search->text());
    m_count->setText(QKContactsList::countText(m_searchState.shownPersonCount()));
    // Spans of the old letter rows would otherwise lie over whatever rows now have those numbers.
    m_table->clearSpans();
    m_model->setRows(m_searchState.shown());
    updateTableRowHeights();
    m_table->clearSelection();
    if (selectedUID.isEmpty() || m_model->rows().isEmpty())
        return;
    QList<int> rows;
    for (int row = 0; row < m_model->rows().size(); ++row)
        if (!m_model->rows()[row].isGroupHeader && m_model->rows()[row].UID == selectedUID)
            rows.append(row);
    if (rows.isEmpty())
        return;
    QKNSTableViewAdditions::centerRowInVisibleArea(m_table, m_model->index(rows.first(), 0));
    // A person with one row is selected again, silently, because the user chose nothing new. With
    // several addresses the earlier choice is not known from the UID alone, so the table only
    // scrolls to the first of them.
    if (rows.size() == 1) {
        m_ignoreSelectionChange = true;
        m_table->selectRow(rows.first());
        m_ignoreSelectionChange = false;
    }
}

// Announces a choice twice, as a Qt signal and as a notification. The connection stays in place
// during runModal, so selecting a row there announces it too.
void QKContactsController::selectionDidChange()
{
    if (m_ignoreSelectionChange)
        return;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    // Clearing the selection also arrives here and must not be announced.
    if (selected.isEmpty())
        return;
    // A copy, so it stays valid even if a receiver causes the rows to be replaced.
    const QKContactEntry entry = m_model->rows().value(selected.first().row());
    Q_EMIT contactSelected(entry);
    LWNotificationCenter::defaultCenter().postNotificationName(contactSelectedNotification, this,
        { { QStringLiteral("UID"), entry.UID }, { QStringLiteral("displayName"), entry.displayName },
            { QStringLiteral("displayAddress"), entry.displayAddress } });
}

// Decides when to rebuild. With the application active and a picker on screen the timer is
// started; otherwise only a flag is set, and the folder is not read for a list nobody sees.
void QKContactsController::ABDatabaseChanged()
{
    // The watcher forgets a file replaced by rename; it is watched again after the rebuild.
    const bool shown = isVisible() || (m_modal && m_modal->isVisible());
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && shown) {
        if (!m_changeTimer.isActive())
            m_changeTimer.start();
    } else {
        m_changeWaiting = true;
    }
}

void QKContactsController::handleABDatabaseChanged()
{
    // When the call comes from an activation the timer may still be running; stopping it avoids a
    // second rebuild for the same changes.
    m_changeTimer.stop();
    m_changeWaiting = false;
    m_updating->show();
    buildContactsList();
    m_searchState.forgetPriorSearch();
    searchFieldUpdated();
    m_updating->hide();
}

bool QKContactsController::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // With nothing selected, clicking the contact chosen last time changes the selection and
        // so announces it again.
        m_table->clearSelection();
        if (m_changeWaiting) {
            m_changeWaiting = false;
            handleABDatabaseChanged();
        }
    }
    return QWidget::event(event);
}

void QKContactsController::modalDoubleClicked(const QModelIndex& index)
{
    // Letter rows and double clicks outside a modal run are ignored. The result 1 is the same as
    // for OK.
    if (!m_modal || !index.isValid() || m_model->rows().value(index.row()).isGroupHeader)
        return;
    m_modal->done(1);
}

// Runs the picker inside a dialog on the stack and returns the selected row for OK or a double
// click. Cancel, closing the dialog and OK without a selection give no value.
std::optional<QKContactEntry> QKContactsController::runModal()
{
    QDialog dialog(nullptr);
    // Set before exec(), since ABDatabaseChanged looks at it to learn that a picker is on screen
    // while the own window is hidden.
    m_modal = &dialog;
    dialog.setWindowTitle(tr("Contacts"));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    // The picker's own content moves into the modal window for the run and back afterwards.
    QLayout* ownLayout = this->layout();
    auto* content = new QWidget(&dialog);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Adding a widget to another layout takes it out of its old one and makes it a child of the
    // dialog's content.
    for (QWidget* widget :
        { static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_table), static_cast<QWidget*>(m_count) })
        contentLayout->addWidget(widget, widget == m_table ? 1 : 0);
    layout->addWidget(content, 1);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.done(1); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.done(0); });
    layout->addWidget(buttons);
    // Connected for this run only, and disconnected below, so a double click in the picker's own
    // window closes nothing.
    const auto doubleClick
        = connect(m_table, &QTableView::doubleClicked, this, &QKContactsController::modalDoubleClicked);
    QSettings settings;
    dialog.resize(560, 460);
    QKNSWindowAdditions::restoreFrame(
        &dialog, settings.value(QStringLiteral("ContactsController.modalwindow")).toByteArray());

    preShowPrep();
    const int result = dialog.exec();
    settings.setValue(QStringLiteral("ContactsController.modalwindow"), dialog.saveGeometry());

    disconnect(doubleClick);
    std::optional<QKContactEntry> chosen;
    // The selection is read before the widgets move back.
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (result == 1 && !m_model->rows().isEmpty() && !selected.isEmpty())
        chosen = m_model->rows().value(selected.first().row());
    // Back into the picker's own window, in their places.
    auto* own = qobject_cast<QVBoxLayout*>(ownLayout);
    // The own layout still holds its top row as item 0, with the progress bar in it. The search
    // field goes back in front of that bar, the table to position 1 and the count to the end.
    if (auto* top = own ? qobject_cast<QHBoxLayout*>(own->itemAt(0)->layout()) : nullptr)
        top->insertWidget(0, m_search, 1);
    if (own) {
        own->insertWidget(1, m_table, 1);
        own->addWidget(m_count);
    }
    m_modal = nullptr;
    return chosen;
}
