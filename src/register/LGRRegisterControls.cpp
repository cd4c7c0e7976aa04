// The register window's controls: their building into the window, their signals, and what they are told to show.
#include "register/LGRRegisterControls.h"

#include "interface/controls/LGRPictureButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/LGRColumnNeeds.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMKeyText.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMPlainText.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterLayout.h"
#include "register/LGRRegisterMode.h"
#include "register/LGRRegisterRoom.h"
#include "register/sheets/LGRBalanceScoop.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

// A drawer with no accounts yet keeps room for a name of this many average letters.
constexpr int accountNameLettersShown = 16;

// A label that, narrower than its text, draws it cut with an ellipsis rather than cut at its edge.
class EllipsisLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect room = contentsRect();
        painter.drawText(
            room, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

// The label at least as wide as its first letter and an ellipsis, in its font.
void keepFirstLetter(QLabel* label)
{
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text().left(1) + QChar(0x2026)));
}

// The widest of the names cut after the letters that tell each from the others, with an ellipsis (a name that keeps
// every letter whole), in the widest of the faces a cell draws it in, within the cell's margins; 0 where every name's
// first word tells them apart.
int widestApart(const QStringList& names, std::initializer_list<QFont> faces)
{
    constexpr int cellMargins = 10;
    int widest = 0;
    const QStringList apart = LGRRegisterRoom::apartOf(names);
    for (qsizetype at = 0; at < apart.size(); ++at) {
        if (apart.at(at).isEmpty())
            continue;
        const QString& name = names.at(at);
        const bool whole = apart.at(at).size() >= name.trimmed().size();
        const QString shown = whole ? name : apart.at(at) + QChar(0x2026);
        for (const QFont& face : faces)
            widest = std::max(widest, QFontMetrics(face).horizontalAdvance(shown));
    }
    return widest > 0 ? widest + cellMargins : 0;
}

} // namespace

LGRRegisterControls::LGRRegisterControls(QMainWindow* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_ownsWindow(window == nullptr)
{
    if (!m_window) {
        m_window = new QMainWindow;
        m_window->resize(900, 560);
    }
    m_windowObject = m_window.data();
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* toolbar = new QHBoxLayout;
    auto* depositButton = new LGRPictureButton(tr("Deposit"));
    auto* debitButton = new LGRPictureButton(tr("Debit"));
    auto* transferButton = new LGRPictureButton(tr("Transfer"));
    auto* editButton = new LGRPictureButton(tr("Edit"));
    auto* deleteButton = new LGRPictureButton(tr("Delete"));
    m_depositButton = depositButton;
    m_debitButton = debitButton;
    m_transferButton = transferButton;
    m_editButton = editButton;
    m_deleteButton = deleteButton;
    auto* transferMenu = new QMenu(m_transferButton);
    transferMenu->addAction(tr("Transfer In"))->setData(2);
    transferMenu->addAction(tr("Transfer Out"))->setData(3);
    m_transferButton->setMenu(transferMenu);
    auto* accountsButton = new LGRPictureButton(tr("Accounts"));
    LGRPictureButton::showPicturesTogether(
        { accountsButton, depositButton, debitButton, transferButton, editButton, deleteButton });
    for (QPushButton* button :
        { accountsButton, depositButton, debitButton, transferButton, editButton, deleteButton }) {
        keepKeysOffOnClick(button);
        toolbar->addWidget(button);
    }
    toolbar->addStretch(1);
    m_modeControl = new QKSegmentedControl;
    m_modeControl->addSegment(tr("Entries"), LGRRegisterMode::entries);
    m_modeControl->addSegment(tr("Reconcile"), LGRRegisterMode::reconcile);
    m_modeControl->addSegment(tr("Schedules"), LGRRegisterMode::schedules);
    m_modeControl->addSegment(tr("Summary"), LGRRegisterMode::summary);
    m_modeControl->selectSegmentWithTag(0);
    toolbar->addWidget(m_modeControl);
    layout->addLayout(toolbar);

    m_mainTabView = new QStackedWidget;
    m_entryListView = new LGRAccountEntryOutlineView;
    m_reconcileListView = new LGRAccountEntryOutlineView;
    m_allAccountsListView = new LGRAccountEntryOutlineView;
    m_entryListView->setObjectName("entryList_Outline");
    m_reconcileListView->setObjectName("reconcileList_Outline");
    auto* entryPage = new QWidget;
    auto* entryLayout = new QVBoxLayout(entryPage);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->addWidget(m_entryListView, 1);
    auto* balanceRow = new QHBoxLayout;
    balanceRow->addStretch(1);
    m_balancePopUp = new VELMChiseledTextPopUpButton;
    // Made outside any window: its height is the title's, not that of a widget never sized.
    m_balancePopUp->setSizeHeightToFit(true);
    m_balancePopUp->setObjectName(QStringLiteral("accountBalance_PopUp"));
    m_balanceField = VELMPlainText::label(new QLabel);
    m_balanceField->setMinimumWidth(120);
    m_balanceField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_balanceField->setFont(LGRAccountsDocumentController::regularTableFont());
    balanceRow->addWidget(m_balancePopUp);
    balanceRow->addWidget(m_balanceField);
    entryLayout->addLayout(balanceRow);
    m_mainTabView->addWidget(entryPage);
    m_mainTabView->addWidget(m_reconcileListView);
    m_mainTabView->addWidget(new QWidget); // schedules: the schedules component fills it
    m_mainTabView->addWidget(new QWidget); // account summary
    m_mainTabView->addWidget(m_allAccountsListView);
    layout->addWidget(m_mainTabView, 1);
    m_window->setCentralWidget(central);

    connect(m_depositButton, &QPushButton::clicked, this, &LGRRegisterControls::depositClicked);
    connect(m_debitButton, &QPushButton::clicked, this, &LGRRegisterControls::debitClicked);
    connect(transferMenu, &QMenu::triggered, this, [this](QAction* item) {
        if (item->data().toInt() == 2)
            Q_EMIT transferChosen(true);
        else if (item->data().toInt() == 3)
            Q_EMIT transferChosen(false);
    });
    connect(m_editButton, &QPushButton::clicked, this, &LGRRegisterControls::editClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &LGRRegisterControls::deleteClicked);
    // Alt or Shift held puts the drawer on the other side: Shift for the desktops whose window manager takes an
    // Alt-click for moving the window.
    connect(accountsButton, &QPushButton::clicked, this,
        [this] { Q_EMIT accountsClicked(QApplication::keyboardModifiers() & (Qt::AltModifier | Qt::ShiftModifier)); });
    connect(m_modeControl, &QKSegmentedControl::action, this, &LGRRegisterControls::modeChosen);
    connect(m_balancePopUp->itemMenu(), &QMenu::triggered, this,
        [this](QAction* item) { Q_EMIT balanceModeChosen(VELMPopUpButton::tagOfItem(item)); });
    connect(m_mainTabView, &QStackedWidget::currentChanged, this, &LGRRegisterControls::shownTabChanged);
    buildDrawer();
}

LGRRegisterControls::~LGRRegisterControls()
{
    if (m_window && m_ownsWindow)
        delete m_window.data();
}

void LGRRegisterControls::closeOwnWindow()
{
    if (m_window && m_ownsWindow)
        m_window->close();
}

void LGRRegisterControls::buildDrawer()
{
    m_drawer = new QKDrawer(tr("Accounts"), m_window);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    m_accountsOutline = new VELMOutlineView;
    m_accountsOutline->setObjectName("accountsDrawer_Accounts_Outline");
    m_accountsOutline->setItemDelegate(new LGRAccountsListDelegate(m_accountsOutline));
    m_accountsOutline->setRootIsDecorated(false);
    m_accountsOutline->setHighlightFollowsIndentation(false);
    m_accountsOutline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_accountsOutline->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_accountsOutline, 1);
    auto* totalRow = new QHBoxLayout;
    m_accountsTotalLabel = new EllipsisLabel(tr("Total:"));
    m_accountsTotalField = VELMPlainText::label(new QLabel);
    m_accountsTotalField->setObjectName(QStringLiteral("accountsDrawer_Accounts_Balance_Field"));
    m_accountsTotalField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Where the drawer is narrow the label gives way to an ellipsis after its first letter, never the figure.
    keepFirstLetter(m_accountsTotalLabel);
    // The figure is followed by a space and the "locked" picture.
    m_accountsTotalPicture = new QLabel;
    m_accountsTotalPicture->setObjectName(QStringLiteral("accountsDrawer_Accounts_Balance_Picture"));
    m_accountsTotalPicture->setPixmap(QPixmap::fromImage(VELMNSImageAdditions::imageNamed(QStringLiteral("locked"))));
    m_accountsTotalPicture->setAlignment(Qt::AlignCenter);
    m_accountsTotalPicture->setAccessibleName(tr("Locked"));
    totalRow->addWidget(m_accountsTotalLabel);
    auto* figure = new QHBoxLayout;
    figure->setSpacing(m_accountsTotalField->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    figure->addWidget(m_accountsTotalField, 1);
    figure->addWidget(m_accountsTotalPicture);
    totalRow->addLayout(figure, 1);
    layout->addLayout(totalRow);
    // Add (a pop-up of the new account, folder and smart folder commands), Edit and Remove of the account shown; the
    // window assembly gives them their commands.
    auto* buttonRow = new QHBoxLayout;
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("accountsDrawer_Add_Button"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(tr("Add"));
    add->setPopupMode(QToolButton::InstantPopup);
    auto* addMenu = new QMenu(add);
    addMenu->setObjectName(QStringLiteral("accountsDrawer_Add_Menu"));
    add->setMenu(addMenu);
    auto* edit = new QPushButton(tr("Edit"));
    edit->setObjectName(QStringLiteral("accountsDrawer_Edit_Button"));
    auto* remove = new QPushButton(tr("Remove"));
    remove->setObjectName(QStringLiteral("accountsDrawer_Remove_Button"));
    edit->setEnabled(false);
    remove->setEnabled(false);
    // The buttons narrow to their titles before the drawer's least width cuts them.
    for (QPushButton* button : { edit, remove })
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text())
            + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button));
    buttonRow->addWidget(add);
    buttonRow->addWidget(edit);
    buttonRow->addWidget(remove);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    m_drawer->setDrawerContent(content);
    m_drawerContent = content;
    const bool left = LGRPreferences::sharedPreferences()->accountsDrawerEdge() == 0;
    m_window->addDockWidget(left ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, m_drawer);
    m_drawer->hide();

    m_layout = new LGRRegisterLayout(this);
    m_window->installEventFilter(this);
    m_accountsOutline->installEventFilter(this);
    m_accountsOutline->viewport()->installEventFilter(this);
    connect(m_accountsOutline, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const bool handBack = std::exchange(m_clickFromElsewhere, false);
        Q_EMIT accountRowClicked(index.row());
        // A click on the drawer chooses an account and leaves the keyboard where the person was typing, so the arrow
        // keys go on moving in the register; only a click while the drawer already had the keyboard (or its own
        // arrow keys) keeps it there. A sheet the click brought up (an account's password) has it by now.
        m_drawerKeysPending = false;
        if (handBack && m_accountsOutline->hasFocus())
            handDrawerKeysTo(shownList());
    });
    connect(m_accountsOutline, &QTreeView::expanded, this, &LGRRegisterControls::accountRowExpandedOrCollapsed);
    connect(m_accountsOutline, &QTreeView::collapsed, this, &LGRRegisterControls::accountRowExpandedOrCollapsed);
}

void LGRRegisterControls::keepKeysOffOnClick(QAbstractButton* button)
{
    // A click runs the button's command and leaves the keyboard where the person was (the register's list), as a
    // menu command does: the list has the keys again when the sheet the button opened closes. Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
}

void LGRRegisterControls::handDrawerKeysTo(QAbstractItemView* list)
{
    m_handedList = list;
    m_drawerKeysPending = list != nullptr;
    if (!list)
        return;
    list->setFocus(Qt::OtherFocusReason);
    // Whatever the view shows (entries, reconcile, schedules, a summary): installed again, this watch runs before
    // any other of the list's, so a key is known to be the drawer's before the list's table of keys asks.
    for (QObject* watched : { static_cast<QObject*>(list), static_cast<QObject*>(list->viewport()) }) {
        watched->removeEventFilter(this);
        watched->installEventFilter(this);
    }
}

QAbstractItemView* LGRRegisterControls::listAnsweringKeysOf(QAbstractItemView* list) const
{
    return list && list == m_handedList && m_drawerAnswersPress ? m_accountsOutline : list;
}

bool LGRRegisterControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_windowObject.data() && qobject_cast<QMainWindow*>(watched))
        m_layout->windowEvent(event);
    QObject* handed = m_handedList.data();
    if (event->type() == QEvent::KeyPress && handed && watched == handed) {
        // A modifier pressed on its way to a key (AltGr and Caps Lock too) is not yet the key.
        if (!VELMKeyText::isModifierAlone(static_cast<QKeyEvent*>(event)))
            m_drawerAnswersPress = std::exchange(m_drawerKeysPending, false);
    } else if (event->type() == QEvent::MouseButtonPress && handed && watched->parent() == handed) {
        m_drawerKeysPending = false;
    }
    if (watched == m_accountsOutline && event->type() == QEvent::FocusIn)
        m_focusTakenByClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    // The event's kind comes first: a list being taken apart is never asked for its viewport.
    else if (event->type() == QEvent::MouseButtonPress && watched == m_accountsOutline->viewport())
        // The window gives a clicked list the keyboard before the list sees the press: the focus it got with this
        // press tells a click from elsewhere from one in a drawer that had the keyboard already.
        m_clickFromElsewhere = std::exchange(m_focusTakenByClick, false);
    return QObject::eventFilter(watched, event);
}

QAbstractItemView* LGRRegisterControls::shownList() const
{
    QWidget* page = m_mainTabView->currentWidget();
    auto* list = qobject_cast<QAbstractItemView*>(page);
    if (!list && page)
        for (auto* view : page->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->isEnabled() && (view->focusPolicy() & Qt::ClickFocus)) {
                list = view;
                break;
            }
    return list;
}

void LGRRegisterControls::focusShownList()
{
    if (QAbstractItemView* list = shownList())
        list->setFocus(Qt::OtherFocusReason);
}

void LGRRegisterControls::setAccountsModel(QAbstractItemModel* model)
{
    m_accountsOutline->setModel(model);
    m_accountsOutline->header()->setStretchLastSection(false);
    // The balances whole; the names take what the drawer's width leaves them, cut with an ellipsis (and shown whole in
    // their tooltips) where the drawer is narrower than a name, down to their first word: below that the list scrolls
    // sideways. The drawer asks its window for no room.
    LGRColumnWidths::Rule rule;
    rule.holds = [](int column) { return column == 0 ? LGRColumnWidths::Holds::rest : LGRColumnWidths::Holds::figure; };
    rule.readableWidth
        = [self = QPointer<LGRRegisterControls>(this)] { return self ? self->accountNameKeptWidth() : 0; };
    m_accountsOutline->header()->setMinimumSectionSize(
        m_accountsOutline->fontMetrics().horizontalAdvance(QChar(0x2026)) + 8);
    LGRColumnWidths::share(m_accountsOutline, m_accountsOutline->header(), rule);
    m_layout->own(m_accountsOutline);
    // The show/hide row's text is centred across the whole row.
    const auto spanShowHideRow = [this] {
        const auto* accounts = qobject_cast<const LGRAccountsListModel*>(m_accountsOutline->model());
        const int row = accounts ? accounts->showHideRow() : -1;
        if (row >= 0)
            m_accountsOutline->setFirstColumnSpanned(row, QModelIndex(), true);
    };
    connect(model, &QAbstractItemModel::modelReset, m_accountsOutline, spanShowHideRow);
    connect(model, &QAbstractItemModel::rowsInserted, m_accountsOutline, spanShowHideRow);
    spanShowHideRow();
    connect(m_accountsOutline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_accountsOutline->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            Q_EMIT accountRowSelected(rows.first().row());
    });
    connect(m_accountsOutline->header(), &QHeaderView::sectionClicked, this,
        [this](int logical) { Q_EMIT accountsColumnClicked(logical == 0 ? "accounts" : "balance"); });
}

// ---- Modes and tabs -------------------------------------------------------------------------------------------------

void LGRRegisterControls::showMode(int tag)
{
    m_mainTabView->setCurrentIndex(tag);
    m_modeControl->selectSegmentWithTag(tag);
}

int LGRRegisterControls::selectedMode() const
{
    return m_modeControl->selectedSegmentTag();
}

int LGRRegisterControls::shownTab() const
{
    return m_mainTabView->currentIndex();
}

// ---- Entry buttons --------------------------------------------------------------------------------------------------

void LGRRegisterControls::syncEntryButtons(bool account, int accounts, bool canEdit, bool canDelete)
{
    m_depositButton->setEnabled(account);
    m_debitButton->setEnabled(account);
    m_transferButton->setEnabled(account && accounts > 1);
    m_editButton->setEnabled(account && canEdit);
    m_deleteButton->setEnabled(account && canDelete);
    // The layout closes the gap of a hidden button itself; the flag says which way the button went last.
    if (accounts < 2 && !m_transferEntryButtonHidden) {
        m_transferButton->hide();
        m_transferEntryButtonHidden = true;
    } else if (accounts >= 2 && m_transferEntryButtonHidden) {
        // Shown again only where the entry buttons are (the entries tab).
        m_transferButton->setVisible(!m_depositButton->isHidden());
        m_transferEntryButtonHidden = false;
    }
}

// ---- Balance --------------------------------------------------------------------------------------------------------

void LGRRegisterControls::setBalanceModes(const QList<std::pair<int, QString>>& modes)
{
    m_balancePopUp->removeAllItems();
    for (const auto& [tag, title] : modes)
        VELMPopUpButton::setTagOfItem(m_balancePopUp->addItemWithTitle(title), tag);
}

bool LGRRegisterControls::hasBalanceMode(int tag) const
{
    return m_balancePopUp->itemWithTag(tag) != nullptr;
}

void LGRRegisterControls::selectBalanceMode(int tag)
{
    if (hasBalanceMode(tag))
        m_balancePopUp->selectItemWithTag(tag);
}

void LGRRegisterControls::showBalance(double figure, const QString& text)
{
    LGRBalanceScoop::showFigure(m_balanceField, figure);
    m_balanceField->setText(text);
}

// ---- Accounts drawer ------------------------------------------------------------------------------------------------

void LGRRegisterControls::setCurrentAccountRow(int row)
{
    if (row >= 0 && m_accountsOutline->currentIndex().row() != row)
        m_accountsOutline->setCurrentIndex(m_accountsOutline->model()->index(row, 0));
}

void LGRRegisterControls::selectAccountRowQuietly(int row)
{
    const QSignalBlocker blocker(m_accountsOutline->selectionModel());
    m_accountsOutline->selectionModel()->setCurrentIndex(
        m_accountsOutline->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void LGRRegisterControls::clearAccountSelection()
{
    m_accountsOutline->clearSelection();
}

void LGRRegisterControls::scrollToCurrentAccount()
{
    if (m_accountsOutline->currentIndex().isValid())
        m_accountsOutline->scrollTo(m_accountsOutline->currentIndex(), QAbstractItemView::PositionAtCenter);
}

bool LGRRegisterControls::accountRowIsExpanded(int row) const
{
    return row >= 0 && m_accountsOutline->model()
        && m_accountsOutline->isExpanded(m_accountsOutline->model()->index(row, 0));
}

void LGRRegisterControls::fitAccountBalances()
{
    applyAccountsDrawerWidth();
}

void LGRRegisterControls::showAccountsTotal(const QString& text, const QColor& colour, const QFont& font)
{
    QPalette palette = m_accountsTotalField->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_accountsTotalField->setPalette(palette);
    m_accountsTotalField->setFont(font);
    m_accountsTotalLabel->setFont(font);
    keepFirstLetter(m_accountsTotalLabel);
    m_accountsTotalField->setText(text);
    // The figure is shown whole, never cut at its left: a Total grown since the drawer opened takes the room of its
    // label, and the drawer's least width counts it once the window is laid out again.
    m_accountsTotalField->setMinimumWidth(m_accountsTotalField->sizeHint().width());
}

void LGRRegisterControls::setAccountsTotalShown(bool shown)
{
    m_accountsTotalField->setVisible(shown);
    m_accountsTotalPicture->setVisible(shown);
}

void LGRRegisterControls::setAccountButtonsEnabled(bool editEnabled, bool removeEnabled)
{
    if (auto* edit = m_drawer->findChild<QPushButton*>(QStringLiteral("accountsDrawer_Edit_Button")))
        edit->setEnabled(editEnabled);
    if (auto* remove = m_drawer->findChild<QPushButton*>(QStringLiteral("accountsDrawer_Remove_Button")))
        remove->setEnabled(removeEnabled);
}

bool LGRRegisterControls::accountsDrawerIsOpen() const
{
    return m_drawer && m_drawer->isVisible();
}

int LGRRegisterControls::accountNameKeptWidth() const
{
    // As a selected row draws a name (bold, after the picture's box, within the cell's margins): the widest of the
    // names' first words with an ellipsis, each no more than its first eight letters, or the whole name when shorter,
    // as the list keeps it while its accounts change.
    const LGRColumnNeeds* needs = LGRColumnNeeds::of(m_accountsOutline);
    return needs ? needs->need(0).firstWord : 0;
}

int LGRRegisterControls::besideAccountNames() const
{
    int picture = 0;
    if (const auto* cell = dynamic_cast<const LGRAccountsListDelegate*>(m_accountsOutline->itemDelegate()))
        picture = static_cast<int>(std::ceil(cell->imageSize().width())) + cell->imagetoTextPadding();
    return picture
        + 2
        * (m_accountsOutline->QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_accountsOutline)
            + 1);
}

int LGRRegisterControls::accountNameWholeWidth() const
{
    // As a selected row draws them (bold, after the picture's box, within the cell's margins): the longest name whole.
    const LGRColumnNeeds* needs = LGRColumnNeeds::of(m_accountsOutline);
    int name = needs ? needs->need(0).rows : 0;
    // A drawer with no accounts yet (a new document's, while its first account is asked for) keeps their room.
    if (name == 0) {
        QFont bold = LGRAccountsDocumentController::accountsListFont();
        bold.setBold(true);
        name = besideAccountNames() + accountNameLettersShown * QFontMetrics(bold).averageCharWidth();
    }
    return name;
}

int LGRRegisterControls::accountNamesApartWidth() const
{
    const QAbstractItemModel* model = m_accountsOutline ? m_accountsOutline->model() : nullptr;
    if (!model)
        return 0;
    // Every name the list shows, its folders' accounts among them.
    QStringList names;
    const auto gather = [model, &names](const QModelIndex& parent, int depth, const auto& self) -> void {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            names.append(index.data(Qt::DisplayRole).toString());
            if (depth < 3 && model->hasChildren(index))
                self(index, depth + 1, self);
        }
    };
    gather(QModelIndex(), 0, gather);
    QFont bold = LGRAccountsDocumentController::accountsListFont();
    bold.setBold(true);
    const int widest = widestApart(names, { bold });
    // After the picture's box.
    return widest > 0 ? besideAccountNames() + widest : 0;
}

int LGRRegisterControls::registerNamesApartWidth(const QFont& font) const
{
    const auto* accounts
        = m_accountsOutline ? qobject_cast<const LGRAccountsListModel*>(m_accountsOutline->model()) : nullptr;
    if (!accounts)
        return 0;
    QFont bold = font;
    bold.setBold(true);
    QFont slanted = bold;
    slanted.setItalic(true);
    const QStringList names = accounts->accountNames();
    // Asked at every sharing of the room: measured again only when the names or the font change.
    const QString key = font.key() + QChar(0x1F) + names.join(QChar(0x1E));
    if (key != m_registerApartFor) {
        m_registerApartFor = key;
        m_registerApart = widestApart(names, { bold, slanted });
    }
    return m_registerApart;
}

void LGRRegisterControls::applyAccountsDrawerWidth()
{
    m_layout->apply();
}

bool LGRRegisterControls::accountsDrawerIsAtEdge(int edge) const
{
    const Qt::DockWidgetArea area = edge == 0 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
    return accountsDrawerIsOpen() && m_window->dockWidgetArea(m_drawer) == area;
}

std::optional<QRect> LGRRegisterControls::openAccountsDrawer(int edge, bool keepFrame, bool widens)
{
    std::optional<QRect> frameBefore;
    const QRect frame = m_window->geometry();
    // The drawer opens at the width the person gave it, or as wide as its names and balances ask, with the divider
    // beside it: within the window when it keeps its frame, else the window widens by it within what its screen has;
    // then the layout gives it its room in the window as it is.
    QScreen* screen = m_window->screen() ? m_window->screen() : QApplication::primaryScreen();
    const int width = m_layout->drawerWholeWidth();
    const int drawerWidth
        = width + m_window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, m_window);
    if (screen && !keepFrame) {
        const std::optional<QRect> moved = LGRDrawerWindowFrame(frame, drawerWidth, screen->availableGeometry(), edge);
        QRect register_ = moved.value_or(frame);
        // The register keeps its room: the window takes the drawer's on the drawer's side.
        if (widens) {
            register_.setWidth(register_.width() + drawerWidth);
            if (edge == 0)
                register_.moveLeft(register_.left() - drawerWidth);
        }
        if (register_ != frame) {
            m_window->setGeometry(register_);
            frameBefore = frame;
        }
    }
    m_window->addDockWidget(edge == 0 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, m_drawer);
    if (m_drawer->frameView())
        m_drawer->frameView()->setEdge(edge == 0 ? 0 : 2);
    m_drawer->show();
    m_window->resizeDocks({ m_drawer }, { width }, Qt::Horizontal);
    m_layout->apply();
    return frameBefore;
}

void LGRRegisterControls::closeAccountsDrawer(const std::optional<QRect>& frameBefore)
{
    m_drawer->hide();
    // The window's minimum still counts the drawer until its layout runs again; the frame given back must not be
    // bound by it.
    if (QLayout* layout = m_window->layout())
        layout->activate();
    if (frameBefore)
        m_window->setGeometry(*frameBefore);
    m_layout->apply();
}
