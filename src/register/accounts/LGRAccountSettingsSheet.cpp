/*
 * Builds the account settings dialog, loads it from an account and reads the controls back as one
 * LGRAccountSettings value. populate must run first: it copies the account's entry types and fills
 * the tabs, and later edits change only those copies and the controls, while the account itself is
 * only read. The mode control leads to modeControlAction, which asks the shown tab whether it may
 * be left before the tab view switches; the tab view's signal then lets tabDidSelect fix or free
 * the sheet's size. The two lists tabs share one class that works on a two-group tree. settings
 * gathers the result, and clear lets go of the account and the document.
 */
#include "register/accounts/LGRAccountSettingsSheet.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMPopUpButton.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMTableViewDataSource.h"
#include "interface/views/VELMWindow.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRModelSupport.h"
#include "preferences/LGRPreferences.h"
#include "register/accounts/LGRAccountIconChooser.h"
#include "register/accounts/LGRAccountSheetButtons.h"
#include "register/sheets/LGRSheetImages.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// Eight bullets shown in both password fields when the account has a password. They are display
// text only: as long as neither field is typed in, m_passwordEdited stays false and settings
// passes on no digest.
const QString passwordPlaceholder = QString(8, QChar(0x2022));

// Works on a list of its own, so the document's order of accounts is not changed. The sort is
// stable, so accounts that compare equal keep the document's order between them.
QList<std::shared_ptr<LGRAccount>> accountsByName(LGRAccountsDocument& document)
{
    QList<std::shared_ptr<LGRAccount>> accounts = document.accounts();
    // nameIsGreaterThan is used as a three-way comparison: a result below zero puts a before b.
    std::stable_sort(
        accounts.begin(), accounts.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    return accounts;
}

// An import pull-down: its disabled title, a separator, and one item per account.
void fillImportMenu(VELMPopUpButton* button, const QString& title, const QList<std::shared_ptr<LGRAccount>>& accounts,
    const std::function<bool(LGRAccount&)>& enabled, const std::function<void(LGRAccount*)>& import)
{
    // The menu is emptied first because each populate fills it again on the same button.
    button->removeAllItems();
    button->addItemWithTitle(QStringLiteral("%1:").arg(title))->setEnabled(false);
    button->itemMenu()->addSeparator();
    for (const auto& account : accounts) {
        QAction* item = button->addItemWithTitle(account->name());
        // Whether an account can be chosen is settled here, when the menu is filled, and not when
        // it is opened. The import methods therefore ask authenticated() again.
        item->setEnabled(enabled(*account));
        // The menu holds the account weakly, so it does not keep it alive. If the account is gone
        // when the item is chosen, lock() gives nothing and nothing is imported.
        std::weak_ptr<LGRAccount> weak = account;
        QObject::connect(item, &QAction::triggered, button, [weak, import] {
            if (auto from = weak.lock())
                import(from.get());
        });
    }
}

} // namespace

// ---- Lists tabs -------------------------------------------------------------------------------------------------

namespace {

// The lists' tree: group items (their titles bold, never edited nor selected) holding the texts, which are edited in
// place under the tab's text key.
class LGRAccountListsDataSource : public VELMOutlineViewDataSource {
public:
    using VELMOutlineViewDataSource::VELMOutlineViewDataSource;

    // Replaces the plain font that the tab sets as a default attribute, but for group rows only;
    // every other role and row goes to the base class.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::FontRole && isGroup(index)) {
            QFont bold = QKNSFontAdditions::systemFontOfSize(11);
            bold.setBold(true);
            return bold;
        }
        return VELMOutlineViewDataSource::data(index, role);
    }
    // Without the selectable and editable flags a heading can be neither picked nor renamed. It
    // has to stay enabled, because Qt makes only an enabled index current, and Specific_Enable
    // makes a heading current so that Add has a group to work on.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (isGroup(index))
            return Qt::ItemIsEnabled;
        return VELMOutlineViewDataSource::flags(index);
    }
    // The tree has two levels, so a valid index without a parent is a heading.
    bool isGroup(const QModelIndex& index) const { return index.isValid() && !index.parent().isValid(); }
};

} // namespace

// Sets up the controls of one lists tab. The tree stays empty until fill adds the two headings,
// and m_kind decides the text key, the object names and later which of the account's lists are
// used.
LGRAccountListsTab::LGRAccountListsTab(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    auto* layout = new QVBoxLayout(this);
    auto* styles = new QHBoxLayout;
    All_Button = new QRadioButton(tr("All"), this);
    Some_Button = new QRadioButton(tr("Some:"), this);
    Specific_Button = new QRadioButton(tr("Specific"), this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : { All_Button, Some_Button, Specific_Button })
        group->addButton(button);
    Some_PopUp = new QComboBox(this);
    // Each count is stored as the item's data as well as its label: fill looks it up with findData
    // and count() reads it back, so the label is never parsed.
    for (const int count : { 10, 25, 50, 75, 100, 200 })
        Some_PopUp->addItem(QString::number(count), count);
    styles->addWidget(All_Button);
    styles->addWidget(Some_Button);
    styles->addWidget(Some_PopUp);
    styles->addWidget(Specific_Button);
    styles->addStretch(1);
    layout->addLayout(styles);
    Outline = new VELMOutlineView(this);
    Outline->setHeaderHidden(true);
    Outline->setHighlightFollowsIndentation(false);
    Outline->setObjectName(kind == Descriptions ? QStringLiteral("accountEditSheet_Descriptions_Outline")
                                                : QStringLiteral("accountEditSheet_ToFrom_Outline"));
    // A double click or the platform's edit key starts editing in place. Add and Change call
    // edit() themselves and do not depend on these triggers.
    Outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_source = new LGRAccountListsDataSource({ textKey() }, Outline);
    m_source->setDefaultAttributes(
        { { Qt::FontRole, QKNSFontAdditions::systemFontOfSize(11) }, { Qt::ForegroundRole, QColor(Qt::black) } });
    Outline->setModel(m_source);
    layout->addWidget(Outline, 1);
    auto* buttons = new QHBoxLayout;
    Add_Button = new QPushButton(tr("Add"), this);
    Change_Button = new QPushButton(tr("Change"), this);
    Remove_Button = new QPushButton(tr("Remove"), this);
    Import_Button = new VELMPopUpButton(this);
    Import_Button->setTitle(tr("Import"));
    Import_Button->setPullsDown(true);
    Import_Button->setObjectName(kind == Descriptions ? QStringLiteral("accountEditSheet_Descriptions_Import_Button")
                                                      : QStringLiteral("accountEditSheet_ToFrom_Import_Button"));
    // The same small pictures as the types tab's buttons; the words stay their tool tips and accessible names.
    LGRSheetImages::setSmallButtonImages(Add_Button, QStringLiteral("add_small"));
    LGRSheetImages::setSmallButtonImages(Change_Button, QStringLiteral("edit_small"));
    LGRSheetImages::setSmallButtonImages(Remove_Button, QStringLiteral("remove_small"));
    LGRSheetImages::setSmallButtonImages(Import_Button, QStringLiteral("import_small"));
    for (QPushButton* button : { Add_Button, Change_Button, Remove_Button })
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(Import_Button);
    layout->addLayout(buttons);

    // The three buttons are connected through clicked, which setChecked does not emit. fill can
    // therefore check a button without running these handlers, and sets the enabled states itself.
    connect(All_Button, &QRadioButton::clicked, this, [this] {
        Some_PopUp->setEnabled(false);
        Specific_Disable();
    });
    connect(Some_Button, &QRadioButton::clicked, this, [this] {
        Some_PopUp->setEnabled(true);
        Specific_Disable();
    });
    connect(Specific_Button, &QRadioButton::clicked, this, [this] {
        Some_PopUp->setEnabled(false);
        Specific_Enable();
    });
    connect(Add_Button, &QPushButton::clicked, this, &LGRAccountListsTab::Add);
    connect(Change_Button, &QPushButton::clicked, this, &LGRAccountListsTab::Change);
    connect(Remove_Button, &QPushButton::clicked, this, &LGRAccountListsTab::Remove);
    // This has to follow setModel, which gives the view a new selection model. The enabled test
    // matters because fill and reloads move the current item while another style is chosen, and
    // the buttons must then stay off.
    connect(Outline->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (Outline->isEnabled())
            syncButtons();
    });
}

// Headings and texts alike are stored under this key, and groupTexts reads them back with it, so
// every place that makes or reads an item has to use the same one.
QString LGRAccountListsTab::textKey() const
{
    return m_kind == Descriptions ? QStringLiteral("description") : QStringLiteral("toFrom");
}

// Gives heading 0 or 1, or null for another index or while the tree is still empty. The qualified
// call picks the item tree's children rather than QObject's children(), since the source is both
// the model and the root item.
VELMOutlineViewItem* LGRAccountListsTab::group(int index) const
{
    const auto& groups = m_source->VELMOutlineViewItem::children();
    return index >= 0 && index < static_cast<int>(groups.size()) ? groups[index].get() : nullptr;
}

VELMOutlineViewItem* LGRAccountListsTab::currentItem() const
{
    const QModelIndex current = Outline->currentIndex();
    return current.isValid() ? m_source->itemForIndex(current) : nullptr;
}

// Compares by identity with the two headings. The null test comes first because group() itself
// returns null before the tree is filled, and a null item would then count as a heading.
bool LGRAccountListsTab::isGroup(const VELMOutlineViewItem* item) const
{
    return item && (item == group(0) || item == group(1));
}

// Null clears the current index. Any other item must already be in the tree, since its index is
// looked up in the source.
void LGRAccountListsTab::setCurrentItem(const VELMOutlineViewItem* item)
{
    Outline->setCurrentIndex(item ? m_source->indexForItem(item) : QModelIndex());
}

// Makes one text item and notes its side under "type". Group 0 is the debit or "to" side and group
// 1 the deposit or "from" side, so group 1 of the descriptions tab gives "deposit" and group 0 of
// the other tab gives "to".
VELMOutlineViewItem::Pointer LGRAccountListsTab::makeText(int groupIndex, const QString& text) const
{
    const bool descriptions = m_kind == Descriptions;
    auto item = VELMOutlineViewItem::make();
    item->setObjectForKey(text, textKey());
    item->setObjectForKey(groupIndex == 0 ? (descriptions ? QStringLiteral("debit") : QStringLiteral("to"))
                                          : (descriptions ? QStringLiteral("deposit") : QStringLiteral("from")),
        QStringLiteral("type"));
    return item;
}

// Shows a changed tree and opens both headings again. Each caller sets the current item
// afterwards, by item and not by index, because an index taken before the reload can't be relied
// on.
void LGRAccountListsTab::reloadOutline()
{
    m_source->reloadData();
    Outline->expandAll();
}

// Loads the tab from the account: style and count first, then a tree built anew, then the current
// item, and last the enabled states, which depend on both the style and the current item. Styles
// are 0 for all, 1 for some and 2 for specific.
void LGRAccountListsTab::fill(LGRAccount& account, const QList<std::shared_ptr<LGRAccount>>& importable)
{
    const bool descriptions = m_kind == Descriptions;
    const int32_t style = descriptions ? account.descriptionsStyle() : account.toFromStyle();
    const int32_t count = descriptions ? account.descriptionsSomeSelectionCount() : account.toFromSomeSelectionCount();
    // A stored count that the pull-down does not offer falls back to its first entry: for 30,
    // findData gives -1, index 0 is taken and the tab shows 10.
    const int index = Some_PopUp->findData(count);
    Some_PopUp->setCurrentIndex(index >= 0 ? index : 0);
    Some_PopUp->setEnabled(style == 1);
    // In an exclusive group Qt ignores setChecked(false) on the checked button. It is the
    // setChecked(true) on the matching button that clears the previous one.
    All_Button->setChecked(style == 0);
    Some_Button->setChecked(style == 1);
    Specific_Button->setChecked(style == 2);

    // The old headings go first; without this a second fill would leave four top-level items, and
    // group(0) and group(1) would still be the old ones.
    m_source->RemoveChildren();
    const QStringList titles
        = descriptions ? QStringList { tr("Debits"), tr("Deposits") } : QStringList { tr("To"), tr("From") };
    const QStringList identifiers = descriptions ? QStringList { QStringLiteral("debits"), QStringLiteral("deposits") }
                                                 : QStringList { QStringLiteral("to"), QStringLiteral("from") };
    const QList<QStringList> lists = descriptions
        ? QList<QStringList> { account.debitDescriptions_Specific(), account.depositDescriptions_Specific() }
        : QList<QStringList> { account.tos_Specific(), account.froms_Specific() };
    for (int g = 0; g < 2; ++g) {
        auto heading = VELMOutlineViewItem::make();
        heading->setIdentifier(identifiers.at(g));
        heading->setObjectForKey(titles.at(g), textKey());
        heading->setSelectable(false);
        QStringList texts = lists.at(g);
        // Upper and lower case are ignored, so "apple" comes before "Bread" rather than after it.
        std::sort(texts.begin(), texts.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString& text : texts)
            heading->AddChild(makeText(g, text));
        m_source->AddChild(heading);
    }
    reloadOutline();
    setCurrentItem(nullptr);
    // The first text of the first group that has one becomes current. With no debits and two
    // deposits this is the first deposit; with both groups empty nothing is current, and
    // Specific_Enable falls back to the first heading.
    for (int g = 0; g < 2 && !currentItem(); ++g)
        if (!group(g)->children().empty())
            setCurrentItem(group(g)->children().front().get());
    if (style == 2)
        Specific_Enable();
    else
        Specific_Disable();
    // The only test here is authenticated(), so the account being edited can be a source too: its
    // preferred texts may be brought into its own specific lists.
    fillImportMenu(
        Import_Button, descriptions ? tr("Import Descriptions From") : tr("Import To/From Items From"), importable,
        [](LGRAccount& from) { return from.authenticated(); }, [this](LGRAccount* from) { ImportFromAccount(from); });
}

// Gives the style number that fill understands, or -1 when no button is checked; settings then
// keeps the account's stored style.
int32_t LGRAccountListsTab::style() const
{
    return All_Button->isChecked() ? 0 : Some_Button->isChecked() ? 1 : Specific_Button->isChecked() ? 2 : -1;
}

int32_t LGRAccountListsTab::count() const
{
    return Some_PopUp->currentData().toInt();
}

// The texts come in the order of the tree, just as they stand there. A heading that does not exist
// gives an empty list.
QStringList LGRAccountListsTab::groupTexts(int index) const
{
    QStringList texts;
    if (VELMOutlineViewItem* heading = group(index))
        for (const auto& item : heading->children())
            texts.append(item->objectForKey(textKey()).toString());
    return texts;
}

// Add needs only a place to put the new text, so a heading is enough for it. Change and Remove
// need a text to work on.
void LGRAccountListsTab::syncButtons()
{
    VELMOutlineViewItem* current = currentItem();
    const bool isText = current && !isGroup(current);
    Add_Button->setEnabled(current != nullptr);
    Change_Button->setEnabled(isText);
    Remove_Button->setEnabled(isText);
}

// Turns the list on and makes sure something is current, so that Add has a group to work with.
// syncButtons is called even so, because the current item may not have changed and then no
// currentChanged signal arrives.
void LGRAccountListsTab::Specific_Enable()
{
    Outline->setEnabled(true);
    if (!currentItem())
        setCurrentItem(group(0));
    syncButtons();
    Import_Button->setEnabled(true);
}

// Only the controls go off; the texts and the current item stay. Choosing the specific style again
// brings back what was there, and until then settings does not read the lists.
void LGRAccountListsTab::Specific_Disable()
{
    for (QWidget* control :
        std::initializer_list<QWidget*> { Outline, Add_Button, Remove_Button, Change_Button, Import_Button })
        control->setEnabled(false);
}

// Puts an empty text into the group of the current item and opens it for typing. With a heading
// current it goes to the end of that group, with a text current right behind that text.
void LGRAccountListsTab::Add()
{
    VELMOutlineViewItem* current = currentItem();
    if (!current)
        return;
    VELMOutlineViewItem* heading = isGroup(current) ? current : parentGroupOf(current);
    if (!heading)
        return;
    auto item = VELMOutlineViewItem::make();
    item->setObjectForKey(QString(), textKey());
    if (isGroup(current)) {
        heading->AddChild(item);
    } else {
        const auto& siblings = heading->children();
        const auto at
            = std::find_if(siblings.begin(), siblings.end(), [current](const auto& p) { return p.get() == current; });
        // With A, B and C in the group and B current, the distance from the start is 1, so the new
        // item goes in at 2, between B and C.
        heading->InsertChildAtIndex(
            item, at == siblings.end() ? qint64(siblings.size()) : qint64(at - siblings.begin()) + 1);
    }
    // The reload has to come before the item is made current, because the source can give an index
    // only for an item it shows, and edit() works on that index.
    reloadOutline();
    setCurrentItem(item.get());
    Outline->scrollTo(Outline->currentIndex(), QAbstractItemView::PositionAtCenter);
    Outline->edit(Outline->currentIndex());
}

// Searches both groups for the item by identity and gives null if neither holds it. Both headings
// must exist, so fill has to have run; the callers pass a current item, which implies it.
VELMOutlineViewItem* LGRAccountListsTab::parentGroupOf(const VELMOutlineViewItem* item) const
{
    for (int g = 0; g < 2; ++g) {
        const auto& items = group(g)->children();
        if (std::any_of(items.begin(), items.end(), [item](const auto& p) { return p.get() == item; }))
            return group(g);
    }
    return nullptr;
}

void LGRAccountListsTab::Change()
{
    VELMOutlineViewItem* current = currentItem();
    if (current && !isGroup(current))
        Outline->edit(Outline->currentIndex());
}

// Removes the current text and moves on to the row below. A heading is never removed, since
// heading stays null for it.
void LGRAccountListsTab::Remove()
{
    VELMOutlineViewItem* current = currentItem();
    VELMOutlineViewItem* heading = current && !isGroup(current) ? parentGroupOf(current) : nullptr;
    if (!heading)
        return;
    // The neighbour is found before the removal and kept as an item, because the index would not
    // outlast the reload. It may be the next text or the next heading. Below the last row there is
    // nothing, and Specific_Enable then goes to the first heading.
    const QModelIndex below = Outline->indexBelow(Outline->currentIndex());
    const VELMOutlineViewItem* next = below.isValid() ? m_source->itemForIndex(below) : nullptr;
    const auto& siblings = heading->children();
    const auto at
        = std::find_if(siblings.begin(), siblings.end(), [current](const auto& p) { return p.get() == current; });
    if (at != siblings.end())
        heading->RemoveChildAtIndex(qint64(at - siblings.begin()));
    reloadOutline();
    setCurrentItem(next);
    Specific_Enable();
}

// Adds the other account's preferred texts to the groups and leaves the present ones as they are.
// The lists are in group order, so index 0 holds debits or "to" and index 1 deposits or "from".
void LGRAccountListsTab::ImportFromAccount(LGRAccount* from)
{
    if (!from || !from->authenticated())
        return;
    const bool descriptions = m_kind == Descriptions;
    const QList<QStringList> lists = descriptions
        ? QList<QStringList> { from->preferredDebitDescriptions(), from->preferredDepositDescriptions() }
        : QList<QStringList> { from->preferredTos(), from->preferredFroms() };
    for (int g = 0; g < 2; ++g) {
        for (const QString& text : lists.at(g)) {
            // Read anew for each text, so that texts added a moment ago count as well: if the
            // source holds "Rent" and "rent", the first is added and the second skipped.
            const QStringList have = groupTexts(g);
            const bool present = std::any_of(have.begin(), have.end(),
                [&](const QString& other) { return other.compare(text, Qt::CaseInsensitive) == 0; });
            if (!present)
                group(g)->AddChild(makeText(g, text));
        }
    }
    // Nothing was removed, so the item is still in the tree after the reload and can be made
    // current again.
    const VELMOutlineViewItem* current = currentItem();
    reloadOutline();
    setCurrentItem(current);
}

// ---- The sheet --------------------------------------------------------------------------------------------------

LGRAccountSettingsSheet::LGRAccountSettingsSheet(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("accountEditSheet"));
    setWindowTitle(tr("Account Settings"));
    VELMWindow::attach(this)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    auto* outer = new QVBoxLayout(this);
    // These tags are also the indexes of the tabs in TabView and the numbers tested in tabMayExit,
    // tabIsResizable and minimumSizeOfTab. A change of order here has to be made in all of them
    // and in the table of tabs below.
    ModeControl = LGRAddSheetModeControl(this, outer,
        { { tr("General"), 0 }, { tr("Descriptions"), 1 }, { tr("To/From"), 2 }, { tr("Types"), 3 },
            { tr("Security"), 4 } });
    TabView = new VELMTabView(this);
    TabView->setObjectName(QStringLiteral("accountEditSheet_TabView"));
    // The mode control switches the tabs.
    TabView->tabBar()->hide();
    TabView->setDocumentMode(true);
    outer->addWidget(TabView, 1);

    // General
    auto* general = General_View = new QWidget;
    general->setObjectName(QStringLiteral("accountEditSheet_General_View"));
    auto* form = new QFormLayout(general);
    Name_Field = new QLineEdit(general);
    Name_Field->setObjectName(QStringLiteral("accountEditSheet_Name_Field"));
    // A name is kept whole, however long: the field's own limit would cut it unseen.
    Name_Field->setMaxLength(std::numeric_limits<int>::max());
    Icon_Button = new LGRAccountIconWell(general);
    Icon_Button->setFixedSize(64, 32);
    IconChooser = new LGRAccountIconChooser(Icon_Button, this);
    StartingBalance_Field = new QLineEdit(general);
    StartingBalance_Field->setAlignment(Qt::AlignRight);
    // Typed as every amount is, through the currency's filter, before the sheet's own reactions read the field.
    LGRAmountFieldEditor::sharedEditor()->editField(
        StartingBalance_Field, [this]() -> std::shared_ptr<LGRAmountFormatter> {
            // Passed as a function rather than a formatter, because the field's currency changes
            // with populate and currencyChanged.
            return m_fieldCurrency ? m_fieldCurrency->formatter() : nullptr;
        });
    Currency_Button = new QComboBox(general);
    ShowAccount_Button = new QCheckBox(tr("Show Account in the Accounts list"), general);
    IncludeInAllAccounts_Button = new QCheckBox(tr("Include in All Accounts"), general);
    EnableSchedules_Button = new QCheckBox(tr("Enable Schedules"), general);
    form->addRow(tr("Name:"), Name_Field);
    form->addRow(tr("Icon:"), Icon_Button);
    form->addRow(tr("Starting Balance:"), StartingBalance_Field);
    form->addRow(tr("Currency:"), Currency_Button);
    form->addRow(QString(), ShowAccount_Button);
    form->addRow(QString(), IncludeInAllAccounts_Button);
    form->addRow(QString(), EnableSchedules_Button);

    Descriptions_Tab = new LGRAccountListsTab(LGRAccountListsTab::Descriptions);
    Descriptions_Tab->setObjectName(QStringLiteral("accountEditSheet_Descriptions_View"));
    ToFrom_Tab = new LGRAccountListsTab(LGRAccountListsTab::ToFroms);
    ToFrom_Tab->setObjectName(QStringLiteral("accountEditSheet_ToFroms_View"));

    // Types
    auto* typesPage = Types_View = new QWidget;
    typesPage->setObjectName(QStringLiteral("accountEditSheet_Types_View"));
    auto* typesLayout = new QVBoxLayout(typesPage);
    Types_Table = new QTableWidget(0, 3, typesPage);
    Types_Table->setHorizontalHeaderLabels({ tr("Name"), tr("Kind"), tr("Check") });
    Types_Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Types_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Types_Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are not edited in place: a type is changed only in its own window, where side and
    // check mark are kept in step.
    Types_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Types_Table->verticalHeader()->hide();
    Types_Table->verticalHeader()->setDefaultSectionSize(Types_Table->fontMetrics().height() + 6);
    typesLayout->addWidget(Types_Table, 1);
    auto* typeButtons = new QHBoxLayout;
    Types_Add_Button = new QPushButton(tr("Add"), typesPage);
    Types_Edit_Button = new QPushButton(tr("Edit"), typesPage);
    Types_Delete_Button = new QPushButton(tr("Delete"), typesPage);
    Types_Import_Button = new VELMPopUpButton(typesPage);
    Types_Import_Button->setObjectName(QStringLiteral("accountEditSheet_Types_Import_Button"));
    Types_Import_Button->setTitle(tr("Import"));
    Types_Import_Button->setPullsDown(true);
    LGRSheetImages::setSmallButtonImages(Types_Add_Button, QStringLiteral("add_small"));
    LGRSheetImages::setSmallButtonImages(Types_Edit_Button, QStringLiteral("edit_small"));
    LGRSheetImages::setSmallButtonImages(Types_Delete_Button, QStringLiteral("remove_small"));
    LGRSheetImages::setSmallButtonImages(Types_Import_Button, QStringLiteral("import_small"));
    for (QPushButton* button : { Types_Add_Button, Types_Edit_Button, Types_Delete_Button })
        typeButtons->addWidget(button);
    typeButtons->addStretch(1);
    typeButtons->addWidget(Types_Import_Button);
    typesLayout->addLayout(typeButtons);
    auto* defaults = new QFormLayout;
    Types_DefaultDebit_PopUp = new QComboBox(typesPage);
    Types_DefaultDeposit_PopUp = new QComboBox(typesPage);
    defaults->addRow(tr("Default Debit Type:"), Types_DefaultDebit_PopUp);
    defaults->addRow(tr("Default Deposit Type:"), Types_DefaultDeposit_PopUp);
    typesLayout->addLayout(defaults);

    // Security
    auto* security = Security_View = new QWidget;
    security->setObjectName(QStringLiteral("accountEditSheet_Security_View"));
    auto* securityForm = new QFormLayout(security);
    Security_Password_Field = new QLineEdit(security);
    Security_Password_Field->setObjectName(QStringLiteral("accountEditSheet_Security_Password_Field"));
    Security_Password_Field->setEchoMode(QLineEdit::Password);
    Security_RetypePassword_Field = new QLineEdit(security);
    Security_RetypePassword_Field->setEchoMode(QLineEdit::Password);
    Security_PasswordAlert_Field = new QLabel(security);
    Security_PasswordAlert_Field->setStyleSheet(QStringLiteral("color: #b00000"));
    // What the password does, said where it is typed: the file keeps only a digest of it, and nothing is encrypted.
    const QString whatItDoes = tr("The password locks this account's register until it is typed. It does not encrypt "
                                  "the file: anyone who can read the document's file can read this account.");
    for (QLineEdit* field : { Security_Password_Field, Security_RetypePassword_Field }) {
        field->setToolTip(whatItDoes);
        field->setWhatsThis(whatItDoes);
    }
    securityForm->addRow(tr("Password:"), Security_Password_Field);
    securityForm->addRow(tr("Re-type Password:"), Security_RetypePassword_Field);
    // The refusal's line across the whole form, with room for the message on a form whose size is fixed.
    Security_PasswordAlert_Field->setWordWrap(true);
    Security_PasswordAlert_Field->setMinimumHeight(2 * Security_PasswordAlert_Field->fontMetrics().lineSpacing());
    securityForm->addRow(Security_PasswordAlert_Field);

    // The order of the rows gives each tab its index, which must equal its tag in the mode
    // control. QT_TR_NOOP only marks the labels for translation; tr() translates them in the loop.
    const struct {
        QWidget* view;
        const char* label;
        const char* identifier;
        QWidget* focus;
    } tabs[] = {
        { general, QT_TR_NOOP("General"), "general", Name_Field },
        { Descriptions_Tab, QT_TR_NOOP("Descriptions"), "descriptions", Descriptions_Tab->All_Button },
        { ToFrom_Tab, QT_TR_NOOP("To/From"), "tofrom", ToFrom_Tab->All_Button },
        { typesPage, QT_TR_NOOP("Types"), "types", Types_Table },
        { security, QT_TR_NOOP("Security"), "security", Security_Password_Field },
    };
    for (const auto& tab : tabs) {
        const int index = TabView->addCustomTab(tab.view, tr(tab.label));
        TabView->widget(index)->setObjectName(QLatin1String(tab.identifier));
        TabView->setInitialFocusOfTab(index, tab.focus);
    }
    // The lists tabs start in the forms' width, tall enough for their lists; thereafter they keep the size the
    // person gives them.
    fitFormViews();
    // expandedTo takes the larger value in each direction. A list tab asking for 300 by 200, with
    // forms 420 wide and a minimum of 400 by 240, starts at 420 by 240.
    for (int tag = 1; tag <= 3; ++tag) {
        QWidget* view = TabView->customViewOfTab(tag);
        view->resize(view->sizeHint().expandedTo(QSize(General_View->width(), 0)).expandedTo(minimumSizeOfTab(tag)));
    }

    LGRAddOKCancelRow(this, outer, OK_Button, Cancel_Button);
    // Done only once the button row is in the layout, so that the size covers it. tabDidSelect is
    // then called by hand, because its signal is connected further down.
    TabView->resizeToFitContent(false);
    tabDidSelect(0);

    connect(ModeControl, &QKSegmentedControl::action, this, &LGRAccountSettingsSheet::modeControlAction);
    connect(TabView, &VELMTabView::reallyDidSelectTabViewItem, this, &LGRAccountSettingsSheet::tabDidSelect);
    connect(OK_Button, &QPushButton::clicked, this, &LGRAccountSettingsSheet::okRequested);
    connect(Cancel_Button, &QPushButton::clicked, this, &LGRAccountSettingsSheet::cancelRequested);
    // activated comes only from a choice by the user. populate refills this box with code, and
    // that must not set off a reformatting of the balance.
    connect(Currency_Button, qOverload<int>(&QComboBox::activated), this, &LGRAccountSettingsSheet::currencyChanged);
    // An amount that is refused stays as typed: the amount editor says why.
    connect(StartingBalance_Field, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<double> typed = typedStartingBalance())
            showStartingBalance(*typed);
    });
    // textEdited is emitted for typing but not for setText, so the bullets that populate puts in
    // do not count as a new password.
    for (QLineEdit* field : { Security_Password_Field, Security_RetypePassword_Field })
        connect(field, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    connect(Types_Add_Button, &QPushButton::clicked, this, &LGRAccountSettingsSheet::Types_Add);
    connect(Types_Edit_Button, &QPushButton::clicked, this, &LGRAccountSettingsSheet::Types_Edit);
    connect(Types_Delete_Button, &QPushButton::clicked, this, &LGRAccountSettingsSheet::Types_Remove);
    connect(Types_Table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool selected = !Types_Table->selectionModel()->selectedRows().isEmpty();
        Types_Edit_Button->setEnabled(selected);
        Types_Delete_Button->setEnabled(selected);
    });
    connect(Types_Table, &QTableWidget::cellDoubleClicked, this, [this] { Types_Edit(); });
    // The sheet's one list with a key of its own: Return in the types opens the selected type's window.
    auto* listKeys = new VELMListKeys(this);
    listKeys->answer({ Types_Table, VELMListKeys::Key::Return, VELMListKeys::taking([this] { Types_Edit(); }), {},
        QStringLiteral("the entry types") });
    // The item data is the type's id as a pair of creator and number, written by fillDefaultPopUp.
    // The "None" entry has no data, and choosing it leaves no default.
    connect(Types_DefaultDebit_PopUp, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QVariant data = Types_DefaultDebit_PopUp->itemData(index);
        m_defaultDebitType = data.isValid()
            ? std::optional<UIID>(LGRMakeIdee(data.toList().value(0).toInt(), data.toList().value(1).toInt()))
            : std::nullopt;
    });
    connect(Types_DefaultDeposit_PopUp, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QVariant data = Types_DefaultDeposit_PopUp->itemData(index);
        m_defaultDepositType = data.isValid()
            ? std::optional<UIID>(LGRMakeIdee(data.toList().value(0).toInt(), data.toList().value(1).toInt()))
            : std::nullopt;
    });
}

LGRAccountSettingsSheet::~LGRAccountSettingsSheet() = default;

// Loads the sheet for one account and can be called again for the next. The document is kept as a
// plain pointer, so it has to stay alive until clear or the next populate.
void LGRAccountSettingsSheet::populate(
    LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, bool isNew)
{
    m_document = &document;
    m_account = account;
    m_isNew = isNew;
    // The sheet edits copies, so renaming a type or changing its side leaves the account's own
    // type object alone even if the sheet is then cancelled.
    m_types.clear();
    for (const auto& type : account->types())
        m_types.append(type->copy());
    m_removedTypes.clear();
    // Finds a default among the copies by id. A default that is not one of the account's types
    // becomes no default.
    const auto hasType = [&](const std::shared_ptr<LGRAccountEntryType>& type) -> std::optional<UIID> {
        if (type)
            for (const auto& own : std::as_const(m_types))
                if (own->idee() == type->idee())
                    return own->idee();
        return std::nullopt;
    };
    m_defaultDebitType = hasType(account->defaultDebitType());
    m_defaultDepositType = hasType(account->defaultDepositType());
    Name_Field->setText(account->name());
    IconChooser->fill(account->icon(), account->highResolutionIcon());
    const auto byName = accountsByName(document);
    // Has to be set before the balance is shown, because showStartingBalance formats with it. An
    // account without a currency uses the document's.
    m_fieldCurrency = account->currency() ? account->currency() : document.currency();
    showStartingBalance(account->startingBalance());
    // While the document has no account at all, Cancel stays off.
    Cancel_Button->setEnabled(!document.accounts().isEmpty());

    Currency_Button->clear();
    // Stays at the first currency if no code matches. The code is also the item's data, from which
    // selectedCurrency finds the currency again.
    int selected = 0;
    for (const auto& currency : document.currencies()) {
        const QString title = currency->description().isEmpty()
            ? currency->code()
            : QStringLiteral("%1 (%2)").arg(currency->code(), currency->description());
        if (m_fieldCurrency && currency->code() == m_fieldCurrency->code())
            selected = Currency_Button->count();
        Currency_Button->addItem(title, currency->code());
    }
    Currency_Button->setCurrentIndex(selected);

    // The three boxes say the opposite of the account's flags, so each value is turned round here
    // and turned back in settings.
    ShowAccount_Button->setChecked(!account->hidden());
    IncludeInAllAccounts_Button->setChecked(!account->excludedFromAllAccounts());
    EnableSchedules_Button->setChecked(!account->schedulesDisabled());

    reloadTypesTable();
    if (Types_Table->rowCount() > 0)
        Types_Table->selectRow(0);
    // Follows the table and the defaults, since it reads the selection and m_types to set the
    // buttons and fill both default pull-downs.
    Types_SyncInterface();
    // Here the account itself is left out as a source: all its types are in the sheet already.
    fillImportMenu(
        Types_Import_Button, tr("Import Types From"), byName,
        [account](LGRAccount& from) { return from.authenticated() && &from != account.get(); },
        [this](LGRAccount* from) { Types_Import(from); });

    Descriptions_Tab->fill(*account, byName);
    ToFrom_Tab->fill(*account, byName);

    const QString shown = account->hasPassword() ? passwordPlaceholder : QString();
    Security_Password_Field->setText(shown);
    Security_RetypePassword_Field->setText(shown);
    Security_PasswordAlert_Field->clear();
    m_passwordEdited = false;

    // The sheet opens on the general tab, fitted to what the forms now hold.
    fitFormViews();
    // Setting the index a tab view already has emits no signal, so with the general tab showing
    // the sheet is fitted and its size fixed by hand. From any other tab the switch brings this
    // about through tabDidSelect.
    if (TabView->currentIndex() == 0) {
        TabView->resizeToFitContent(false);
        tabDidSelect(0);
    } else {
        TabView->setCurrentIndex(0);
    }
    ModeControl->selectSegmentWithTag(0);
}

void LGRAccountSettingsSheet::fitFormViews()
{
    // The sizes the forms' layouts ask for once styled, in the wider one's width so that the sheet keeps its width
    // between them.
    ensurePolished();
    // If the general form asks for 380, the security form for 340 and the sheet's own rows for
    // 410, both forms become 410 wide. Each keeps its own height.
    const int width = std::max({ General_View->sizeHint().width(), Security_View->sizeHint().width(), widestRow() });
    General_View->resize(width, General_View->sizeHint().height());
    Security_View->resize(width, Security_View->sizeHint().height());
}

// Drops what populate took hold of, so that a closed sheet keeps neither the account nor its types
// alive. Apart from the icon chooser, the controls keep their contents until the next populate.
void LGRAccountSettingsSheet::clear()
{
    IconChooser->empty();
    m_account.reset();
    m_types.clear();
    m_removedTypes.clear();
    m_document = nullptr;
}

int LGRAccountSettingsSheet::shownTab() const
{
    return TabView->currentIndex();
}

// The three list tabs can be resized; the two forms, tags 0 and 4, have a fixed size.
bool LGRAccountSettingsSheet::tabIsResizable(int tag)
{
    return tag >= 1 && tag <= 3;
}

// An invalid size stands for no minimum, and expandedTo then leaves the other size as it is.
QSize LGRAccountSettingsSheet::minimumSizeOfTab(int tag) const
{
    QWidget* view = TabView->customViewOfTab(tag);
    if (!view || !tabIsResizable(tag))
        return QSize();
    // Room for the controls and a few rows of the list, under a mode control and above buttons that fit.
    return view->minimumSizeHint().expandedTo(QSize(std::max(360, widestRow()), 240));
}

int LGRAccountSettingsSheet::widestRow() const
{
    // The least width of the sheet's own rows (the mode control, the buttons) inside its margins.
    const QMargins margins = layout()->contentsMargins();
    // The layout's minimum size includes its margins, so they are taken off: 430 with 12 on either
    // side leaves 406 for the rows.
    return layout()->minimumSize().width() - margins.left() - margins.right();
}

// Sets the sheet's size limits for the tab now shown. A tag that is no longer the current tab is
// ignored, so a late signal cannot apply the wrong limits.
void LGRAccountSettingsSheet::tabDidSelect(int tag)
{
    if (tag != TabView->currentIndex())
        return;
    if (!tabIsResizable(tag)) {
        // setFixedSize sets the minimum and the maximum to the present size, which is why the path
        // for resizable tabs below has to set both again.
        setFixedSize(size());
        return;
    }
    // The sheet around the tab's view, as the tab view has just placed it.
    const QSize around = size() - TabView->contentSize();
    // With a sheet of 460 by 420 around a view of 430 by 300, the surroundings take 30 by 120. A
    // tab minimum of 410 by 240 then gives the sheet a minimum of 440 by 360.
    setMinimumSize(around + minimumSizeOfTab(tag));
    // QWIDGETSIZE_MAX is Qt's value for no upper limit; without it the sheet would keep the size
    // fixed for a form.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Only the general and the security tab can refuse to be left. Each refusal leaves a visible
// trace: the old name put back, the amount selected or a message.
bool LGRAccountSettingsSheet::tabMayExit(int tag)
{
    // The account's name is put back, but leaving is still refused this once, so that the user
    // sees what happened to the field.
    if (tag == 0 && Name_Field->text().isEmpty()) {
        Name_Field->setText(m_account ? m_account->name() : QString());
        return false;
    }
    if (tag == 0 && !typedStartingBalance()) {
        StartingBalance_Field->setFocus(Qt::OtherFocusReason);
        StartingBalance_Field->selectAll();
        return false;
    }
    // The comparison also covers untouched fields: populate gives both the same text, so they
    // match.
    if (tag == 4 && Security_Password_Field->text() != Security_RetypePassword_Field->text()) {
        Security_PasswordAlert_Field->setText(tr("Account Password and Re-typed Password do not match!"));
        return false;
    }
    return true;
}

// By the time of a refusal the mode control already shows the segment that was clicked, so it is
// set back to the tab that stays.
bool LGRAccountSettingsSheet::shownTabMayExit()
{
    const int shown = shownTab();
    if (tabMayExit(shown))
        return true;
    ModeControl->selectSegmentWithTag(shown);
    return false;
}

void LGRAccountSettingsSheet::modeControlAction(int tag)
{
    // Ends at once for the tab already shown, so that a repeated click, or the mode control being
    // set to match, does not run the checks.
    if (tag == shownTab() || tag < 0 || tag > 4)
        return;
    if (!shownTabMayExit())
        return;
    // The switch makes the tab view emit its signal, and tabDidSelect then adjusts the size
    // limits.
    TabView->setCurrentIndex(tag);
    ModeControl->selectSegmentWithTag(tag);
}

// Looks the currency up in the document by its code at each call, and gives null before populate
// and after clear.
std::shared_ptr<LGRCurrency> LGRAccountSettingsSheet::selectedCurrency() const
{
    if (!m_document)
        return nullptr;
    return m_document->currencyWithCode(Currency_Button->currentData().toString());
}

// Writes the amount as text and also keeps the number in the field's "amount" property, where
// startingBalance finds it if the text can't be read later. Without a formatter two decimals are
// used, so 12.5 shows as 12.50.
void LGRAccountSettingsSheet::showStartingBalance(double amount)
{
    const auto formatter = m_fieldCurrency ? m_fieldCurrency->formatter() : nullptr;
    StartingBalance_Field->setText(formatter ? formatter->stringFromNumber(amount) : QString::number(amount, 'f', 2));
    StartingBalance_Field->setProperty("amount", amount);
    if (LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals()) {
        // A leading minus in the text counts as well as the number's sign, so that the colour
        // agrees with what the field shows.
        const bool negative = amount < 0 || StartingBalance_Field->text().trimmed().startsWith(QLatin1Char('-'));
        QPalette palette = StartingBalance_Field->palette();
        palette.setColor(QPalette::Text, LGRAmountColour(negative));
        StartingBalance_Field->setPalette(palette);
    }
}

// Reads the text with the formatter of the currency the field is shown in. No value means the text
// is no amount, which tabMayExit uses to hold the user on the general tab.
std::optional<double> LGRAccountSettingsSheet::typedStartingBalance() const
{
    const auto formatter = m_fieldCurrency ? m_fieldCurrency->formatter() : nullptr;
    if (const std::optional<double> read
        = LGRAmountFieldEditor::amountFromText(formatter.get(), StartingBalance_Field->text()))
        return QKRoundToCents(*read);
    return std::nullopt;
}

double LGRAccountSettingsSheet::startingBalance() const
{
    // Text that reads as no amount keeps the amount shown before it.
    return typedStartingBalance().value_or(QKRoundToCents(StartingBalance_Field->property("amount").toDouble()));
}

void LGRAccountSettingsSheet::currencyChanged()
{
    const auto currency = selectedCurrency();
    if (!currency || currency == m_fieldCurrency)
        return;
    // Read before m_fieldCurrency changes, because the text was written in the old currency's
    // format. Only the way it is written changes: the number stays the same, and no rate is
    // applied.
    const double amount = startingBalance();
    m_fieldCurrency = currency;
    showStartingBalance(amount);
}

// Collects the state of all tabs without changing the sheet. scaleFactor is not filled in here.
LGRAccountSettings LGRAccountSettingsSheet::settings() const
{
    LGRAccountSettings settings;
    settings.name = Name_Field->text();
    // An icon is passed on only if one was chosen and it holds an image; otherwise the field stays
    // unset, which keeps the account's icon.
    if (const auto icon = IconChooser->chosenIcon(); icon && !icon->isNull())
        settings.icon = VELMAccountIconImages::flattenedIconData({ *icon });
    if (const auto icon = IconChooser->chosenHighResolutionIcon(); icon && !icon->isNull())
        settings.highResolutionIcon = VELMAccountIconImages::flattenedIconData({ *icon });
    const QString password = Security_Password_Field->text();
    // A digest is set only if something was typed and both fields agree. Typed and then emptied
    // gives an empty array, which removes the password; untouched or unequal fields leave the
    // digest unset, which keeps the stored one.
    if (m_passwordEdited && password == Security_RetypePassword_Field->text())
        settings.passwordDigest = password.isEmpty() ? QByteArray() : LGRAccount::passwordDigestOfText(password);
    settings.startingBalance = startingBalance();
    settings.hidden = !ShowAccount_Button->isChecked();
    settings.excludedFromAllAccounts = !IncludeInAllAccounts_Button->isChecked();
    settings.schedulesDisabled = !EnableSchedules_Button->isChecked();
    settings.currency = selectedCurrency();
    // Reads one lists tab into its four fields. With "Some" at 75 the style is 1, the count 75 and
    // both lists stay unset; only style 2 passes the lists on, and they may then be empty.
    const auto lists = [](const LGRAccountListsTab* tab, const LGRAccount& account, bool descriptions, int32_t& style,
                           int32_t& count, std::optional<QStringList>& first, std::optional<QStringList>& second) {
        style = tab->style() >= 0 ? tab->style() : (descriptions ? account.descriptionsStyle() : account.toFromStyle());
        count = tab->count();
        if (style == 2) {
            first = tab->groupTexts(0);
            second = tab->groupTexts(1);
        }
    };
    if (m_account) {
        lists(Descriptions_Tab, *m_account, true, settings.descriptionsStyle, settings.descriptionsSomeSelectionCount,
            settings.debitDescriptions, settings.depositDescriptions);
        lists(ToFrom_Tab, *m_account, false, settings.toFromStyle, settings.toFromSomeSelectionCount, settings.tos,
            settings.froms);
    }
    // The list is copied but the type objects are shared, so a later edit in the sheet would show
    // in settings already handed out.
    settings.types = m_types;
    settings.defaultDebitType = m_defaultDebitType;
    settings.defaultDepositType = m_defaultDepositType;
    // A new account's removed types were never stored anywhere.
    if (!m_isNew)
        settings.removedTypes = m_removedTypes;
    return settings;
}

// ---- Types tab --------------------------------------------------------------------------------------------------

void LGRAccountSettingsSheet::reloadTypesTable(const std::shared_ptr<LGRAccountEntryType>& selectedType)
{
    // The rows are sorted by name: after an addition or a rename the same row may hold another type.
    const int selected = selectedType ? int(m_types.indexOf(selectedType)) : Types_Table->currentRow();
    // The wanted row was worked out above, before this call, because shrinking the table can move
    // its current row.
    Types_Table->setRowCount(int(m_types.size()));
    // Row n of the table is entry n of m_types. Types_Edit and Types_Remove rely on this when they
    // turn the current row into a type, so each change to m_types has to be followed by a reload.
    for (int row = 0; row < m_types.size(); ++row) {
        const auto& type = m_types.at(row);
        Types_Table->setItem(row, 0, new QTableWidgetItem(type->name()));
        Types_Table->setItem(row, 1, new QTableWidgetItem(type->isDeposit() ? tr("Deposit") : tr("Debit")));
        Types_Table->setItem(row, 2, new QTableWidgetItem(type->isCheck() ? QStringLiteral("\u2713") : QString()));
    }
    // When no type is named, the row number is kept: after a removal the type that moved up is
    // selected. If the last row was removed, the number is out of range and no row is selected
    // here.
    if (selected >= 0 && selected < Types_Table->rowCount())
        Types_Table->selectRow(selected);
}

// Offers only the types of one side, followed by a separator and "None". The defaults are matched
// by id, so a renamed type stays chosen.
void LGRAccountSettingsSheet::fillDefaultPopUp(QComboBox* popUp, bool deposit)
{
    const std::optional<UIID>& chosen = deposit ? m_defaultDepositType : m_defaultDebitType;
    popUp->clear();
    int selected = -1;
    for (const auto& type : std::as_const(m_types)) {
        if (type->isDeposit() != deposit)
            continue;
        if (chosen && type->idee() == *chosen)
            selected = popUp->count();
        popUp->addItem(type->name(), QVariantList { type->idee().creator, type->idee().number });
    }
    if (popUp->count() > 0)
        popUp->insertSeparator(popUp->count());
    popUp->addItem(tr("None"));
    // The separator counts as an item: two types take 0 and 1, the separator 2 and "None" 3, so
    // without a chosen type the last index, 3, is shown.
    popUp->setCurrentIndex(selected >= 0 ? selected : popUp->count() - 1);
}

// Brings the buttons and both default pull-downs in line with m_types. Each method that changes
// the types calls it after reloadTypesTable, because it reads the selection made there.
void LGRAccountSettingsSheet::Types_SyncInterface()
{
    const bool selected = !Types_Table->selectionModel()->selectedRows().isEmpty();
    Types_Edit_Button->setEnabled(selected);
    Types_Delete_Button->setEnabled(selected);
    fillDefaultPopUp(Types_DefaultDebit_PopUp, false);
    fillDefaultPopUp(Types_DefaultDeposit_PopUp, true);
}

// Shows the window for one type and writes to the type only after OK, then sorts, drops defaults
// that no longer fit and refreshes the tab. It returns false, with the type untouched, if the
// window is cancelled.
bool LGRAccountSettingsSheet::runTypeWindow(std::shared_ptr<LGRAccountEntryType> type, bool isNew)
{
    QDialog window(this);
    window.setObjectName(QStringLiteral("typeEditWindow"));
    VELMWindow::attach(&window)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    window.setWindowTitle(isNew ? tr("New Type") : tr("Edit Type"));
    auto* form = new QFormLayout(&window);
    auto* name = new QLineEdit(type->name(), &window);
    name->setObjectName(QStringLiteral("typeEditWindow_Name_Field"));
    auto* deposit = new QRadioButton(tr("Deposit"), &window);
    auto* debit = new QRadioButton(tr("Debit"), &window);
    deposit->setObjectName(QStringLiteral("typeEditWindow_Deposit"));
    debit->setObjectName(QStringLiteral("typeEditWindow_Debit"));
    auto* check = new QCheckBox(tr("Check"), &window);
    check->setObjectName(QStringLiteral("typeEditWindow_Check_Button"));
    (type->isDeposit() ? deposit : debit)->setChecked(true);
    check->setEnabled(!type->isDeposit());
    check->setChecked(!type->isDeposit() && type->isCheck());
    // Only a debit type can be a check. Switching to deposit clears the box as well as disabling
    // it, so that no hidden tick comes back with the next switch.
    connect(debit, &QRadioButton::toggled, check, [check](bool on) {
        check->setEnabled(on);
        if (!on)
            check->setChecked(false);
    });
    auto* sides = new QHBoxLayout;
    sides->addWidget(deposit);
    sides->addWidget(debit);
    form->addRow(tr("Name:"), name);
    form->addRow(tr("Kind:"), sides);
    form->addRow(QString(), check);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    connect(box, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    form->addRow(box);
    // A typeWindowRunner, if set, runs the window in place of exec(), and its answer counts as OK
    // or Cancel.
    const bool ok = typeWindowRunner ? typeWindowRunner(window) : window.exec() == QDialog::Accepted;
    if (!ok)
        return false;
    // The id is taken only after OK, so a cancelled new type uses up none of the document's ids.
    if (isNew && m_document)
        type->setIdee(m_document->nextID());
    type->setName(name->text());
    type->setIsDeposit(deposit->isChecked());
    type->setIsCheck(debit->isChecked() && check->isChecked());
    type->setModifiedDate(LGRModelSupport::now());
    if (isNew)
        m_types.append(type);
    std::stable_sort(
        m_types.begin(), m_types.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    // A default that changed side is no longer a default.
    for (const auto& own : std::as_const(m_types)) {
        // The debit pull-down lists no deposit types. If the default debit type became a deposit
        // type and were kept, the pull-down would show "None" while settings still passed on its
        // id.
        if (m_defaultDebitType && own->idee() == *m_defaultDebitType && own->isDeposit())
            m_defaultDebitType.reset();
        if (m_defaultDepositType && own->idee() == *m_defaultDepositType && !own->isDeposit())
            m_defaultDepositType.reset();
    }
    // The sort may have moved the type, so it is handed over to have its new row selected.
    reloadTypesTable(type);
    Types_SyncInterface();
    return true;
}

void LGRAccountSettingsSheet::Types_Add()
{
    // The new type is not in m_types yet; runTypeWindow appends it after OK, and after Cancel it
    // is simply dropped.
    runTypeWindow(std::make_shared<LGRAccountEntryType>(), true);
}

void LGRAccountSettingsSheet::Types_Edit()
{
    const int row = Types_Table->currentRow();
    // The current row is -1 when there is none. The button, a double click and the Return key all
    // come through here, so the test serves all three.
    if (row < 0 || row >= m_types.size())
        return;
    runTypeWindow(m_types.at(row), false);
}

void LGRAccountSettingsSheet::Types_Remove()
{
    const int row = Types_Table->currentRow();
    if (row < 0 || row >= m_types.size())
        return;
    // The type leaves the list but is kept in m_removedTypes, because an account that is already
    // stored needs its removed types for the save.
    const auto type = m_types.takeAt(row);
    // A default must not point to a type that is gone, so it is reset before the pull-downs are
    // filled again.
    if (m_defaultDepositType && *m_defaultDepositType == type->idee())
        m_defaultDepositType.reset();
    else if (m_defaultDebitType && *m_defaultDebitType == type->idee())
        m_defaultDebitType.reset();
    m_removedTypes.append(type);
    reloadTypesTable();
    Types_SyncInterface();
}

// Copies the other account's types into the sheet, leaving out those it already has. The document
// is needed because each copy gets a new id.
void LGRAccountSettingsSheet::Types_Import(LGRAccount* from)
{
    if (!from || !from->authenticated() || !m_document)
        return;
    // Remembered as a type and not as a row, because the sort below can move it.
    const int row = Types_Table->currentRow();
    const auto selected = row >= 0 && row < m_types.size() ? m_types.at(row) : nullptr;
    for (const auto& type : from->types()) {
        // A type counts as present only if side and name both match, upper and lower case aside:
        // "Fee" as a debit does not keep out "fee" as a deposit. Types added earlier in this loop
        // are compared too.
        const bool present = std::any_of(m_types.begin(), m_types.end(), [&](const auto& own) {
            return own->isDeposit() == type->isDeposit() && own->name().compare(type->name(), Qt::CaseInsensitive) == 0;
        });
        if (present)
            continue;
        auto copy = type->copy();
        // The copy needs an id of its own; with the source's id the two accounts' types could not
        // be told apart, since types are matched by id.
        copy->setIdee(m_document->nextID());
        copy->setModifiedDate(LGRModelSupport::now());
        m_types.append(copy);
    }
    // The same order as in runTypeWindow, restored because the new types were appended at the end.
    std::stable_sort(
        m_types.begin(), m_types.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    reloadTypesTable(selected);
    Types_SyncInterface();
}
