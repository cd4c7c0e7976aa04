#include "app/sheets/LGRPreferencesSheet.h"

#include "app/prefs/LGRPreferences.h"
#include "app/sheets/LGRCategoryOutlineModel.h"
#include "app/sheets/LGRDocumentEditsPages.h"
#include "app/sheets/LGREditCurrencyController.h"
#include "app/sheets/LGRRemoveCategoryController.h"
#include "app/sheets/LGRSheetAlert.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "interface/controls/LGRSheetControls.h"
#include "interface/controls/QKFontMenuItemView.h"
#include "interface/controls/QKQuestionPanels.h"
#include "interface/controls/QKSegmentedControl.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWNotificationCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The name editor of the category outline: a ":" separates the levels of a full name, so one typed anywhere is taken
// out at once, with the alert that says why.
class CategoryNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
                if (!text.contains(QLatin1Char(':')))
                    return;
                const int cursor = field->cursorPosition();
                field->setText(QString(text).remove(QLatin1Char(':')));
                field->setCursorPosition(std::max(0, cursor - 1));
                LGRSheetAlert::run(LGRPreferencesSheet::tr("The ':' character is reserved and cannot be used in Category names."),
                    LGRPreferencesSheet::tr("':' is used to separate Category names in other parts of %1.  Use a different "
                                            "character, such as '-' or '_'.")
                        .arg(LWBundle::bundleName()));
            });
        }
        return editor;
    }
};

const QString defaultFontName = QStringLiteral("orlix-default");

QColor toColor(const LGRRGBAColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

LGRRGBAColor fromColor(const QColor& color)
{
    return { color.redF(), color.greenF(), color.blueF(), color.alphaF() };
}

QGroupBox* box(const QString& title, QVBoxLayout** layout)
{
    auto* group = new QGroupBox(title);
    *layout = new QVBoxLayout(group);
    return group;
}

const QStringList categoryColumns { QStringLiteral("category"), QStringLiteral("inUse") };
const QStringList currencyColumns { QStringLiteral("currency"), QStringLiteral("description"),
    QStringLiteral("basePerCurrency"), QStringLiteral("inUse") };

// Column widths by identifier, as the preferences keep them; a stored width is used only when it is a sensible one.
void applyColumnWidths(QHeaderView* header, const QStringList& columns, const QVariantMap& widths)
{
    for (int column = 0; column < columns.size(); ++column) {
        bool ok = false;
        const double width = widths.value(columns.at(column)).toDouble(&ok);
        if (ok && width >= 16 && width <= 4000)
            header->resizeSection(column, qRound(width));
    }
}

QVariantMap columnWidths(const QHeaderView* header, const QStringList& columns)
{
    QVariantMap widths;
    for (int column = 0; column < columns.size(); ++column)
        widths.insert(columns.at(column), double(header->sectionSize(column)));
    return widths;
}

} // namespace

LGRPreferencesSheet::LGRPreferencesSheet(const QList<LGRAccountsDocument*>& documents, QWidget* parent)
    : QDialog(parent)
    , m_documents(documents)
    , m_document(documents.isEmpty() ? nullptr : documents.first())
    , m_categoryModel(new LGRCategoryOutlineModel(m_edits, this))
{
    setWindowTitle(tr("Preferences"));
    setModal(true);
    runReplacementWindow = [](LGRCategoryReplacementRequest& request) {
        return LGRRemoveCategoryController::runForCategories(request);
    };
    runCurrencyEditor = [this](const std::shared_ptr<LGREditingCurrency>& currency) {
        LGREditCurrencyController* editor = LGREditCurrencyController::sharedEditCurrencyController();
        QList<std::shared_ptr<LGRCurrency>> list;
        for (const auto& item : std::as_const(m_edits.currencies))
            list.append(item);
        editor->setCurrencies(list);
        editor->setBaseCurrency(m_edits.originalBaseCurrency);
        editor->setEditCurrency(currency);
        editor->setShowRate(true);
        return editor->editCurrencyWindow_Run();
    };
    showErrors = [this] { QKErrors::displayErrorsForParentWindow(this); };

    auto* layout = new QVBoxLayout(this);
    m_mode = new QKSegmentedControl;
    m_mode->addSegment(tr("General"), General);
    m_mode->addSegment(tr("Date"), Date);
    m_mode->addSegment(tr("Entry"), Entry);
    m_mode->addSegment(tr("Security"), Security);
    m_mode->addSegment(tr("Categories"), Categories);
    m_mode->addSegment(tr("Currencies"), Currencies);
    layout->addWidget(m_mode, 0, Qt::AlignHCenter);
    m_tabs = new QStackedWidget;
    m_tabs->addWidget(buildGeneralTab());
    m_tabs->addWidget(buildDateTab());
    m_tabs->addWidget(buildEntryTab());
    m_tabs->addWidget(buildSecurityTab());
    m_tabs->addWidget(buildCategoriesTab());
    m_tabs->addWidget(buildCurrenciesTab());
    layout->addWidget(m_tabs, 1);
    layout->addLayout(LGROKCancelRow(m_ok, m_cancel));
    connect(m_ok, &QPushButton::clicked, this, &LGRPreferencesSheet::PreferencesSheet_OK);
    connect(m_cancel, &QPushButton::clicked, this, &LGRPreferencesSheet::PreferencesSheet_Cancel);
    connect(m_mode, &QKSegmentedControl::action, this, [this](int tag) {
        if (!selectTab(static_cast<Tab>(tag)))
            m_mode->selectSegmentWithTag(currentTab());
    });
    resize(600, 520);
}

LGRPreferencesSheet::~LGRPreferencesSheet()
{
    if (m_running)
        PreferencesSheet_Cancel();
}

// ---- Tabs --------------------------------------------------------------------------------------------------------

QWidget* LGRPreferencesSheet::buildGeneralTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    m_saveFilterSettings = new QCheckBox(tr("Remember search and filter settings"));
    m_quitWhenDocumentIsClosed = new QCheckBox(tr("Quit when the document window is closed"));
    m_checkForUpdates = new QCheckBox(tr("Check for updates when starting"));
    layout->addWidget(m_saveFilterSettings);
    layout->addWidget(m_quitWhenDocumentIsClosed);
    layout->addWidget(m_checkForUpdates);

    QVBoxLayout* colours = nullptr;
    layout->addWidget(box(tr("Colors"), &colours));
    auto* samples = new QFormLayout;
    auto well = [&](QKColorWell** into, QLabel** sample, const QString& title) {
        *into = new QKColorWell;
        auto* row = new QHBoxLayout;
        row->addWidget(*into);
        if (sample) {
            *sample = new QLabel;
            (*sample)->setTextFormat(Qt::PlainText);
            row->addWidget(*sample, 1);
        } else {
            row->addStretch();
        }
        samples->addRow(title, row);
    };
    well(&m_debitsColor, &m_debitsSample, tr("Debits:"));
    well(&m_depositsColor, &m_depositsSample, tr("Deposits:"));
    well(&m_gridColor, nullptr, tr("Grid:"));
    well(&m_rowColor1, nullptr, tr("Row color 1:"));
    well(&m_rowColor2, nullptr, tr("Row color 2:"));
    colours->addLayout(samples);
    m_useColorsForBalances = new QCheckBox(tr("Use colors for account balances and totals"));
    m_useColorsForSummaryBalances = new QCheckBox(tr("Use colors for account summary balances and totals"));
    colours->addWidget(m_useColorsForBalances);
    colours->addWidget(m_useColorsForSummaryBalances);
    auto* alphaRow = new QHBoxLayout;
    alphaRow->addWidget(new QLabel(tr("Future entries:")));
    m_futureAlpha = new QSlider(Qt::Horizontal);
    m_futureAlpha->setRange(10, 100);
    alphaRow->addWidget(m_futureAlpha);
    colours->addLayout(alphaRow);
    connect(m_debitsColor, &QKColorWell::colorChanged, this, [this](const QColor& color) {
        QPalette palette = m_debitsSample->palette();
        palette.setColor(QPalette::WindowText, color);
        m_debitsSample->setPalette(palette);
    });
    connect(m_depositsColor, &QKColorWell::colorChanged, this, [this](const QColor& color) {
        QPalette palette = m_depositsSample->palette();
        palette.setColor(QPalette::WindowText, color);
        m_depositsSample->setPalette(palette);
    });

    QVBoxLayout* fonts = nullptr;
    layout->addWidget(box(tr("Fonts"), &fonts));
    auto* fontForm = new QFormLayout;
    auto sizes = [] {
        auto* size = new QComboBox;
        size->setEditable(true);
        for (int value : { 10, 11, 12, 13, 14, 15, 16, 18, 20 })
            size->addItem(QString::number(value));
        return size;
    };
    // Font pop-ups show each family in its own face.
    m_entryFont = new QKFontPopUpButton;
    m_entryFontSize = sizes();
    m_accountsFont = new QKFontPopUpButton;
    m_accountsFontSize = sizes();
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(m_entryFont, 1);
    entryRow->addWidget(m_entryFontSize);
    auto* accountsRow = new QHBoxLayout;
    accountsRow->addWidget(m_accountsFont, 1);
    accountsRow->addWidget(m_accountsFontSize);
    fontForm->addRow(tr("Entries:"), entryRow);
    fontForm->addRow(tr("Accounts:"), accountsRow);
    fonts->addLayout(fontForm);
    connect(m_entryFont, &QComboBox::currentIndexChanged, this, [this](int index) {
        QFont font = index <= 0 ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(m_entryFont->itemText(index));
        font.setPointSize(11);
        m_debitsSample->setFont(font);
        m_depositsSample->setFont(font);
    });
    layout->addStretch();
    return tab;
}

QWidget* LGRPreferencesSheet::buildDateTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(tr("Show dates in this format:")));
    auto* group = new QButtonGroup(tab);
    m_dateShort = new QRadioButton(tr("Short"));
    m_dateLong = new QRadioButton(tr("Long"));
    group->addButton(m_dateShort, 0);
    group->addButton(m_dateLong, 5);
    m_dateShortSample = new QLabel;
    m_dateLongSample = new QLabel;
    auto* grid = new QFormLayout;
    grid->addRow(m_dateShort, m_dateShortSample);
    grid->addRow(m_dateLong, m_dateLongSample);
    layout->addLayout(grid);
    auto* international = new QLabel(tr("Date and number formats follow the system's language and region settings."));
    international->setWordWrap(true);
    layout->addWidget(international);
    QVBoxLayout* defaultDate = nullptr;
    layout->addWidget(box(tr("Date of new entries"), &defaultDate));
    m_defaultDate = LGRRadioGroup(tab, defaultDate, { { 0, tr("Today") }, { 1, tr("Date of the account's last entry") } });
    layout->addStretch();
    return tab;
}

QWidget* LGRPreferencesSheet::buildEntryTab()
{
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    auto check = [&](QCheckBox** into, const QString& title) {
        *into = new QCheckBox(title);
        left->addWidget(*into);
    };
    check(&m_automaticallyEnterDecimalSeparator, tr("Enter the decimal separator automatically"));
    check(&m_showMatchingItems, tr("Show matching items in entry detail menus"));
    check(&m_automaticallyPopUp, tr("Pop up entry detail menus automatically"));
    check(&m_expandAfterSplitting, tr("Expand entries after splitting"));
    check(&m_entryRemoveConfirm, tr("Confirm removing entries"));
    check(&m_numberChecks, tr("Number checks automatically"));
    check(&m_autofillCategories, tr("Fill in categories automatically"));
    check(&m_askToChangeCase, tr("Ask to change the case of entry details"));
    connect(m_showMatchingItems, &QCheckBox::toggled, m_automaticallyPopUp, &QWidget::setEnabled);
    left->addStretch();

    const QList<std::pair<int, QString>> fields { { 0, tr("Date") }, { 1, tr("Number") }, { 2, tr("Payee") },
        { 3, tr("Amount") } };
    QVBoxLayout* adding = nullptr;
    QVBoxLayout* changing = nullptr;
    QVBoxLayout* filter = nullptr;
    QVBoxLayout* speech = nullptr;
    right->addWidget(box(tr("When adding entries, select"), &adding));
    m_whenAdding = LGRRadioGroup(tab, adding, fields);
    right->addWidget(box(tr("When changing entries, select"), &changing));
    m_whenChanging = LGRRadioGroup(tab, changing, fields);
    right->addWidget(box(tr("After changing entries"), &filter));
    m_filterBehavior = LGRRadioGroup(tab, filter, { { 0, tr("Keep the search") }, { 1, tr("Cancel the search") } });
    right->addWidget(box(tr("Speech"), &speech));
    m_speakEntries = new QCheckBox(tr("Speak entries"));
    speech->addWidget(m_speakEntries);
    m_speakStyle = LGRRadioGroup(tab, speech, { { 1, tr("All details") }, { 2, tr("Payee and amount") } });
    auto* pauseRow = new QHBoxLayout;
    pauseRow->addWidget(new QLabel(tr("Pause between entries:")));
    m_pauseBetweenSpokenEntries = new QDoubleSpinBox;
    m_pauseBetweenSpokenEntries->setRange(0, 60);
    m_pauseBetweenSpokenEntries->setDecimals(1);
    pauseRow->addWidget(m_pauseBetweenSpokenEntries);
    speech->addLayout(pauseRow);
    m_speakAmounts = new QCheckBox(tr("Speak amounts"));
    speech->addWidget(m_speakAmounts);
    connect(m_speakEntries, &QCheckBox::toggled, this, [this](bool on) {
        for (QAbstractButton* button : m_speakStyle->buttons())
            button->setEnabled(on);
        m_pauseBetweenSpokenEntries->setEnabled(on);
        if (on && !m_speakStyle->checkedButton())
            LGRSelectRadioTag(m_speakStyle, 1);
    });
    right->addStretch();
    return tab;
}

QWidget* LGRPreferencesSheet::buildSecurityTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout;
    m_password = new QLineEdit;
    m_confirmPassword = new QLineEdit;
    for (QLineEdit* field : { m_password, m_confirmPassword }) {
        field->setEchoMode(QLineEdit::Password);
        connect(field, &QLineEdit::textChanged, this, &LGRPreferencesSheet::preferencesSheet_PasswordValidate);
    }
    form->addRow(tr("Password:"), m_password);
    form->addRow(tr("Retype password:"), m_confirmPassword);
    layout->addLayout(form);
    m_passwordAlert = new QLabel;
    m_passwordAlert->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(m_passwordAlert);
    auto* note = new QLabel(tr("Leave both fields empty for a document without a password."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return tab;
}

QWidget* LGRPreferencesSheet::buildCategoriesTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    m_categoryOutline = new QTreeView;
    m_categoryOutline->setModel(m_categoryModel);
    m_categoryOutline->setItemDelegateForColumn(0, new CategoryNameDelegate(m_categoryOutline));
    m_categoryOutline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_categoryOutline->setDragDropMode(QAbstractItemView::InternalMove);
    m_categoryOutline->setDragEnabled(true);
    m_categoryOutline->setAcceptDrops(true);
    m_categoryOutline->setDropIndicatorShown(true);
    m_categoryOutline->setRootIsDecorated(false);
    m_categoryOutline->setItemsExpandable(false);
    m_categoryOutline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_categoryOutline->header()->setStretchLastSection(false);
    m_categoryOutline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_categoryOutline->header()->resizeSection(1, 60);
    layout->addWidget(m_categoryOutline, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add"));
    m_removeCategory = new QPushButton(tr("Remove"));
    buttons->addWidget(add);
    buttons->addWidget(m_removeCategory);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &LGRPreferencesSheet::preferencesSheet_Categories_Add);
    connect(m_removeCategory, &QPushButton::clicked, this, &LGRPreferencesSheet::preferencesSheet_Categories_Remove);
    connect(m_categoryModel, &QAbstractItemModel::modelReset, m_categoryOutline, &QTreeView::expandAll);
    m_categoryOutline->installEventFilter(this);
    // A renamed category takes its place in name order once the edit has ended.
    connect(m_categoryModel, &QAbstractItemModel::dataChanged, this, [this] {
        QTimer::singleShot(1, this, [this] {
            const QList<LGREditingCategoryPtr> selected = selectedCategories();
            m_edits.sortCategories();
            m_categoryModel->reload();
            selectCategories(selected);
        });
    });
    connect(m_categoryOutline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { m_removeCategory->setEnabled(!selectedCategories().isEmpty()); });

    m_categoryModel->nameRefused = [](LGRDocumentEdits::NameProblem problem, const QString&, const QString& sibling) {
        LGRDocumentEditsPages::categoryNameRefused(problem, sibling);
    };
    m_categoryModel->dropRefused
        = [](LGRDocumentEdits::DropProblem, int count) { LGRDocumentEditsPages::categoryDropRefused(count); };
    m_categoryModel->moved = [this](const QList<LGREditingCategoryPtr>& moved) { selectCategories(moved); };
    return tab;
}

QWidget* LGRPreferencesSheet::buildCurrenciesTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(new QLabel(tr("Base currency:")));
    m_baseCurrency = new QComboBox;
    baseRow->addWidget(m_baseCurrency, 1);
    layout->addLayout(baseRow);
    m_currenciesTable = new QTableWidget(0, 4);
    m_currenciesTable->setHorizontalHeaderLabels({ tr("Currency"), tr("Description"), tr("Rate"), tr("In Use") });
    m_currenciesTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_currenciesTable->verticalHeader()->hide();
    m_currenciesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_currenciesTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_currenciesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_currenciesTable->installEventFilter(this);
    layout->addWidget(m_currenciesTable, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add"));
    m_editCurrency = new QPushButton(tr("Edit"));
    m_removeCurrency = new QPushButton(tr("Remove"));
    buttons->addWidget(add);
    buttons->addWidget(m_editCurrency);
    buttons->addWidget(m_removeCurrency);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &LGRPreferencesSheet::preferencesSheet_Currencies_Add);
    connect(m_editCurrency, &QPushButton::clicked, this, &LGRPreferencesSheet::preferencesSheet_Currencies_Edit);
    connect(m_removeCurrency, &QPushButton::clicked, this, &LGRPreferencesSheet::preferencesSheet_Currencies_Remove);
    connect(m_currenciesTable, &QTableWidget::itemSelectionChanged, this, &LGRPreferencesSheet::syncCurrencyButtons);
    connect(m_currenciesTable, &QTableWidget::cellDoubleClicked, this, [this] { preferencesSheet_Currencies_Edit(); });
    connect(m_baseCurrency, &QComboBox::activated, this, &LGRPreferencesSheet::preferencesSheet_Currencies_BaseCurrency);
    return tab;
}

bool LGRPreferencesSheet::tabIsEnabled(Tab tab) const
{
    return tab < Security || m_document != nullptr;
}

LGRPreferencesSheet::Tab LGRPreferencesSheet::currentTab() const
{
    return static_cast<Tab>(m_tabs->currentIndex());
}

bool LGRPreferencesSheet::selectTab(Tab tab)
{
    if (tab == currentTab())
        return true;
    if (!tabIsEnabled(tab))
        return false;
    if (currentTab() == Security && m_password->text() != m_confirmPassword->text()) {
        m_password->setFocus();
        return false;
    }
    // Leaving a list ends its editing, which runs the name checks.
    if (m_categoryOutline->isPersistentEditorOpen(m_categoryOutline->currentIndex()) || m_categoryOutline->hasFocus())
        m_categoryOutline->setFocus();
    m_tabs->setCurrentIndex(tab);
    m_mode->selectSegmentWithTag(tab);
    return true;
}

// ---- Running -----------------------------------------------------------------------------------------------------

void LGRPreferencesSheet::setGates(bool canSaveOrSync)
{
    for (LGRAccountsDocument* document : std::as_const(m_documents))
        if (document)
            document->setCanSaveOrSync(canSaveOrSync);
}

void LGRPreferencesSheet::begin()
{
    if (m_running)
        return;
    m_running = true;
    setGates(false);
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("LGRPreferencesWindowWillOpenNotification"), nullptr);
    PreferencesSheet_Populate();
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    m_savedPreferences = preferences->asDictionary();
    applyColumnWidths(m_categoryOutline->header(), categoryColumns, preferences->preferencesCategoriesColumnWidths());
    applyColumnWidths(m_currenciesTable->horizontalHeader(), currencyColumns, preferences->preferencesCurrenciesColumnWidths());
    selectTab(General);
}

void LGRPreferencesSheet::PreferencesSheet_Open(const QList<LGRAccountsDocument*>& documents, QWidget* parent)
{
    LGRPreferencesSheet sheet(documents, parent);
    sheet.begin();
    sheet.exec();
    if (sheet.isRunning())
        sheet.PreferencesSheet_Cancel();
}

void LGRPreferencesSheet::fillFontMenu(QComboBox* menu, const QString& stored)
{
    menu->clear();
    menu->addItem(tr("Default"));
    menu->setItemData(0, QFontDatabase::systemFont(QFontDatabase::GeneralFont), Qt::FontRole);
    menu->insertSeparator(1);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    menu->addItems(families);
    if (stored == defaultFontName) {
        menu->setCurrentIndex(0);
        return;
    }
    int index = menu->findText(stored);
    if (index < 0)
        index = menu->findText(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    menu->setCurrentIndex(std::max(index, 0));
}

void LGRPreferencesSheet::updateSamples(const std::shared_ptr<LGRCurrency>& currency)
{
    const auto formatter = currency ? currency->formatter() : nullptr;
    auto text = [&](double amount) {
        return QStringLiteral("%1 %2").arg(tr("Sample"),
            formatter ? formatter->stringForObjectValue(amount) : QLocale().toCurrencyString(amount));
    };
    m_debitsSample->setText(text(-1234.56));
    m_depositsSample->setText(text(1234.56));
}

void LGRPreferencesSheet::PreferencesSheet_Populate()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QDate today = LWClock::today();
    m_dateShortSample->setText(QLocale().toString(today, QLocale::ShortFormat));
    m_dateLongSample->setText(QLocale().toString(today, QLocale::LongFormat));
    // A stored value other than the two known formats shows neither, and is kept unless one is chosen.
    m_dateShort->group()->setExclusive(false);
    m_dateShort->setChecked(preferences->dateFormat() == 0);
    m_dateLong->setChecked(preferences->dateFormat() == 5);
    m_dateShort->group()->setExclusive(true);

    m_saveFilterSettings->setChecked(preferences->saveFilterSettings());
    m_quitWhenDocumentIsClosed->setChecked(preferences->quitWhenDocumentIsClosed());
    m_checkForUpdates->setChecked(preferences->checkForUpdates());
    updateSamples(m_document ? m_document->currency() : nullptr);
    m_debitsColor->setColor(toColor(preferences->debitsColor()));
    m_depositsColor->setColor(toColor(preferences->depositsColor()));
    m_useColorsForBalances->setChecked(preferences->useColorsForAccountBalancesAndTotals());
    m_useColorsForSummaryBalances->setChecked(preferences->useColorsForAccountSummaryBalancesAndTotals());
    m_gridColor->setColor(toColor(preferences->entryListsGridColor()));
    const QList<LGRRGBAColor> rows = LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors());
    m_rowColor1->setColor(toColor(rows.value(0)));
    m_rowColor2->setColor(toColor(rows.value(1)));
    m_futureAlpha->setValue(qRound(preferences->futureEntriesAlpha() * 100));
    fillFontMenu(m_entryFont, preferences->entryFont());
    m_entryFontSize->setCurrentText(QString::number(preferences->entryFontSize()));
    fillFontMenu(m_accountsFont, preferences->accountsFont());
    m_accountsFontSize->setCurrentText(QString::number(preferences->accountsFontSize()));

    m_automaticallyEnterDecimalSeparator->setChecked(preferences->automaticallyEnterDecimalSeparator());
    m_showMatchingItems->setChecked(preferences->showMatchingItemsInEntryDetailMenus());
    m_automaticallyPopUp->setChecked(preferences->automaticallyPopUpEntryDetailMenus());
    m_automaticallyPopUp->setEnabled(preferences->showMatchingItemsInEntryDetailMenus());
    m_expandAfterSplitting->setChecked(preferences->expandEntriesAfterSplitting());
    m_entryRemoveConfirm->setChecked(preferences->entryRemoveConfirm());
    m_numberChecks->setChecked(preferences->numberChecksAutomatically());
    m_autofillCategories->setChecked(preferences->autofillCategories());
    m_askToChangeCase->setChecked(preferences->askToChangeCaseInEntryDetails());
    LGRSelectRadioTag(m_whenAdding, preferences->selectWhichFieldFirstWhenAddingEntries());
    LGRSelectRadioTag(m_whenChanging, preferences->selectWhichFieldFirstWhenChangingEntries());
    LGRSelectRadioTag(m_filterBehavior, preferences->filterBehaviorAfterChangingEntries());
    LGRSelectRadioTag(m_defaultDate, preferences->defaultDateWhenAddingEntries());
    const int speak = preferences->speakEntriesStyle();
    m_speakEntries->setChecked(speak != 0);
    for (QAbstractButton* button : m_speakStyle->buttons())
        button->setEnabled(speak != 0);
    m_pauseBetweenSpokenEntries->setEnabled(speak != 0);
    if (speak != 0)
        LGRSelectRadioTag(m_speakStyle, speak);
    m_pauseBetweenSpokenEntries->setValue(preferences->pauseBetweenSpokenEntries());
    m_speakAmounts->setChecked(preferences->speakEntryAmounts());

    for (Tab tab : { Security, Categories, Currencies })
        if (QAbstractButton* segment = m_mode->segmentAt(m_mode->segmentWithTag(tab)))
            segment->setEnabled(m_document != nullptr);
    if (m_document) {
        const QByteArray digest = m_document->password();
        const bool hasPassword = !digest.isEmpty() && digest != LGRAccountsDocument::passwordDigest(QString());
        const QString shown = hasPassword ? LGRDocumentEdits::passwordPlaceholder() : QString();
        m_password->setText(shown);
        m_confirmPassword->setText(shown);
        m_edits.fill(*m_document);
    }
    m_passwordAlert->clear();
    m_ok->setEnabled(true);
    m_categoryModel->reload();
    if (!m_edits.categories.isEmpty())
        m_categoryOutline->setCurrentIndex(m_categoryModel->index(0, 0));
    m_removeCategory->setEnabled(!selectedCategories().isEmpty());
    reloadCurrencies();
}

void LGRPreferencesSheet::preferencesSheet_PasswordValidate()
{
    const bool equal = m_password->text() == m_confirmPassword->text();
    m_ok->setEnabled(equal);
    m_passwordAlert->setText(equal ? QString() : tr("Password and Retyped Password Do Not Match!"));
}

void LGRPreferencesSheet::storeValues()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    if (m_dateShort->isChecked())
        preferences->setDateFormat(0);
    else if (m_dateLong->isChecked())
        preferences->setDateFormat(5);
    preferences->setSaveFilterSettings(m_saveFilterSettings->isChecked());
    preferences->setQuitWhenDocumentIsClosed(m_quitWhenDocumentIsClosed->isChecked());
    preferences->setCheckForUpdates(m_checkForUpdates->isChecked());
    preferences->setDebitsColor(fromColor(m_debitsColor->color()));
    preferences->setDepositsColor(fromColor(m_depositsColor->color()));
    preferences->setUseColorsForAccountBalancesAndTotals(m_useColorsForBalances->isChecked());
    preferences->setUseColorsForAccountSummaryBalancesAndTotals(m_useColorsForSummaryBalances->isChecked());
    preferences->setEntryListsGridColor(fromColor(m_gridColor->color()));
    const QByteArray rowColors = (fromColor(m_rowColor1->color()).asCalibratedRGBString() + QLatin1Char('\n')
        + fromColor(m_rowColor2->color()).asCalibratedRGBString()).toUtf8();
    if (LGRPreferences::alternatingRowColorList(rowColors)
        != LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors()))
        preferences->setAlternatingRowColors(rowColors);
    preferences->setFutureEntriesAlpha(float(m_futureAlpha->value()) / 100.0f);
    preferences->setEntryFont(m_entryFont->currentIndex() == 0 ? defaultFontName : m_entryFont->currentText());
    preferences->setEntryFontSize(m_entryFontSize->currentText().toInt());
    preferences->setAccountsFont(m_accountsFont->currentIndex() == 0 ? defaultFontName : m_accountsFont->currentText());
    preferences->setAccountsFontSize(m_accountsFontSize->currentText().toInt());
    preferences->setAutomaticallyEnterDecimalSeparator(m_automaticallyEnterDecimalSeparator->isChecked());
    preferences->setShowMatchingItemsInEntryDetailMenus(m_showMatchingItems->isChecked());
    preferences->setAutomaticallyPopUpEntryDetailMenus(m_automaticallyPopUp->isChecked());
    preferences->setExpandEntriesAfterSplitting(m_expandAfterSplitting->isChecked());
    preferences->setEntryRemoveConfirm(m_entryRemoveConfirm->isChecked());
    preferences->setNumberChecksAutomatically(m_numberChecks->isChecked());
    preferences->setAutofillCategories(m_autofillCategories->isChecked());
    preferences->setAskToChangeCaseInEntryDetails(m_askToChangeCase->isChecked());
    if (m_whenAdding->checkedId() >= 0)
        preferences->setSelectWhichFieldFirstWhenAddingEntries(m_whenAdding->checkedId());
    if (m_whenChanging->checkedId() >= 0)
        preferences->setSelectWhichFieldFirstWhenChangingEntries(m_whenChanging->checkedId());
    if (m_filterBehavior->checkedId() >= 0)
        preferences->setFilterBehaviorAfterChangingEntries(m_filterBehavior->checkedId());
    if (m_defaultDate->checkedId() >= 0)
        preferences->setDefaultDateWhenAddingEntries(m_defaultDate->checkedId());
    preferences->setSpeakEntriesStyle(m_speakEntries->isChecked() ? std::max(m_speakStyle->checkedId(), 1) : 0);
    preferences->setPauseBetweenSpokenEntries(float(m_pauseBetweenSpokenEntries->value()));
    preferences->setSpeakEntryAmounts(m_speakAmounts->isChecked());
}

bool LGRPreferencesSheet::PreferencesSheet_OK()
{
    if (!m_running)
        return false;
    if (m_password->text() != m_confirmPassword->text()) {
        selectTab(Security);
        return false;
    }
    m_categoryOutline->setFocus(); // ends a name being typed, which runs its checks
    storeValues();

    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("savingPreferences"));
    bool ok = LGRPreferences::Preferences_Save();
    if (m_document) {
        m_edits.setPasswordFields(m_password->text(), m_confirmPassword->text());
        ok = LGRSaveDocumentEdits(*m_document, m_edits) && ok;
    }
    QKErrors::endErrorScope(scope);
    if (!ok) {
        // Nothing is closed over: the user sees what failed and may try again or cancel.
        // The document is as it was and the edits stand, so OK can be pressed again once the cause is gone.
        if (showErrors)
            showErrors();
        return false;
    }
    m_savedPreferences.clear();
    finish();
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
    accept();
    return true;
}

void LGRPreferencesSheet::PreferencesSheet_Cancel()
{
    if (!m_running)
        return;
    LGRPreferences::sharedPreferences()->initWithDictionary(m_savedPreferences);
    m_savedPreferences.clear();
    if (m_document && m_edits.isFilled())
        m_edits.cancel(*m_document);
    finish();
    QDialog::reject();
}

void LGRPreferencesSheet::finish()
{
    m_running = false;
    m_categoryOutline->reset();
    m_edits = LGRDocumentEdits();
    m_categoryModel->reload();
    m_currenciesTable->setRowCount(0);
    // The list sizes reach the file with its next write (at the latest when the application quits).
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setPreferencesCategoriesColumnWidths(columnWidths(m_categoryOutline->header(), categoryColumns));
    preferences->setPreferencesCurrenciesColumnWidths(columnWidths(m_currenciesTable->horizontalHeader(), currencyColumns));
    if (m_document) {
        preferences->setPreferencesCategoriesSectionSize(QSizeF(m_tabs->widget(Categories)->size()));
        preferences->setPreferencesCurrenciesSectionSize(QSizeF(m_tabs->widget(Currencies)->size()));
    }
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("LGRPreferencesWindowDidCloseNotification"), nullptr);
    setGates(true);
}

bool LGRPreferencesSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_categoryOutline && (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            && m_categoryOutline->isVisible()) {
            preferencesSheet_Categories_Remove();
            return true;
        }
        if (watched == m_currenciesTable && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            preferencesSheet_Currencies_Edit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LGRPreferencesSheet::reject()
{
    PreferencesSheet_Cancel();
}

void LGRPreferencesSheet::closeEvent(QCloseEvent* event)
{
    PreferencesSheet_Cancel();
    event->accept();
}

// ---- Categories --------------------------------------------------------------------------------------------------

QList<LGREditingCategoryPtr> LGRPreferencesSheet::selectedCategories() const
{
    QList<LGREditingCategoryPtr> selected;
    QModelIndexList rows = m_categoryOutline->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return m_categoryOutline->visualRect(a).top() < m_categoryOutline->visualRect(b).top();
    });
    for (const QModelIndex& index : std::as_const(rows))
        if (auto category = m_categoryModel->categoryAt(index))
            selected.append(category);
    return selected;
}

void LGRPreferencesSheet::selectCategories(const QList<LGREditingCategoryPtr>& categories)
{
    m_categoryOutline->expandAll();
    m_categoryOutline->selectionModel()->clearSelection();
    for (const auto& category : categories) {
        const QModelIndex index = m_categoryModel->indexOfCategory(category);
        if (!index.isValid())
            continue;
        m_categoryOutline->selectionModel()->select(
            index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_categoryOutline->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    m_removeCategory->setEnabled(!selectedCategories().isEmpty());
}

void LGRPreferencesSheet::preferencesSheet_Categories_Add()
{
    if (!m_document)
        return;
    const auto made = m_edits.addCategory(selectedCategories());
    m_categoryModel->reload();
    selectCategories({ made });
    const QModelIndex index = m_categoryModel->indexOfCategory(made);
    m_categoryOutline->setCurrentIndex(index);
    m_categoryOutline->edit(index);
}

void LGRPreferencesSheet::preferencesSheet_Categories_Remove()
{
    if (!m_document)
        return;
    LGREditingCategoryPtr select;
    if (!LGRDocumentEditsPages::removeCategories(m_edits, selectedCategories(), runReplacementWindow, select))
        return;
    m_categoryModel->reload();
    selectCategories(select ? QList<LGREditingCategoryPtr> { select } : QList<LGREditingCategoryPtr>());
    m_removeCategory->setEnabled(!selectedCategories().isEmpty());
}

// ---- Currencies --------------------------------------------------------------------------------------------------

QList<int> LGRPreferencesSheet::selectedCurrencyRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_currenciesTable->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LGRPreferencesSheet::reloadCurrencies()
{
    const QList<int> selected = selectedCurrencyRows();
    m_currenciesTable->setRowCount(static_cast<int>(m_edits.currencies.size()));
    for (int row = 0; row < m_edits.currencies.size(); ++row) {
        const auto& currency = m_edits.currencies.at(row);
        const QStringList values { currency->code(), currency->description(),
            QLocale().toString(currency->rate(), 'f', 5), currency->inUse() ? QString(QChar(0x2713)) : QString() };
        for (int column = 0; column < values.size(); ++column) {
            auto* item = new QTableWidgetItem(values.at(column));
            if (column == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == 3) {
                item->setTextAlignment(Qt::AlignCenter);
                if (currency->inUse())
                    item->setToolTip(tr("This Currency is assigned to one or more Accounts."));
            }
            if (currency == m_edits.currency) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_currenciesTable->setItem(row, column, item);
        }
    }
    for (int row : selected)
        if (row < m_currenciesTable->rowCount())
            m_currenciesTable->selectRow(row);
    syncCurrencyButtons();
}

void LGRPreferencesSheet::syncCurrencyButtons()
{
    const int count = static_cast<int>(selectedCurrencyRows().size());
    m_editCurrency->setEnabled(count == 1);
    m_removeCurrency->setEnabled(count >= 1);
    LGRDocumentEditsPages::fillBaseCurrencyMenu(m_baseCurrency, m_edits);
}

void LGRPreferencesSheet::preferencesSheet_Currencies_Add()
{
    auto currency = std::make_shared<LGREditingCurrency>();
    if (!runCurrencyEditor || runCurrencyEditor(currency) != 1)
        return;
    m_edits.currencies.append(currency);
    m_currenciesTable->clearSelection();
    reloadCurrencies();
    m_currenciesTable->selectRow(static_cast<int>(m_edits.currencies.size()) - 1);
}

void LGRPreferencesSheet::preferencesSheet_Currencies_Edit()
{
    const QList<int> rows = selectedCurrencyRows();
    if (rows.size() != 1 || !runCurrencyEditor)
        return;
    const auto currency = m_edits.currencies.at(rows.first());
    if (runCurrencyEditor(currency) != 1)
        return;
    reloadCurrencies();
    updateSamples(currency);
}

std::shared_ptr<LGREditingCurrency> LGRPreferencesSheet::askForNewBase(const QList<int>& removedRows)
{
    QList<LGREditingCurrencyPtr> remaining;
    QStringList codes;
    for (int row = 0; row < m_edits.currencies.size(); ++row)
        if (!removedRows.contains(row)) {
            remaining.append(m_edits.currencies.at(row));
            codes.append(m_edits.currencies.at(row)->code());
        }
    if (chooseNewBase) {
        const int chosen = chooseNewBase(codes);
        return chosen < 0 ? nullptr : remaining.value(chosen);
    }
    QDialog panel(this);
    panel.setWindowTitle(tr("Remove Base Currency"));
    auto* layout = new QVBoxLayout(&panel);
    auto* label = new QLabel(tr("The base currency is being removed. Choose a new base currency:"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* menu = new QComboBox;
    menu->addItems(codes);
    layout->addWidget(menu);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &panel, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
    layout->addWidget(buttons);
    if (panel.exec() != QDialog::Accepted || menu->currentIndex() < 0)
        return nullptr;
    return remaining.value(menu->currentIndex());
}

void LGRPreferencesSheet::preferencesSheet_Currencies_Remove()
{
    const QList<int> rows = selectedCurrencyRows();
    if (!LGRDocumentEditsPages::removeCurrencies(
            m_edits, rows, [this](const QList<int>& removed) { return askForNewBase(removed); }))
        return;
    updateSamples(m_edits.currency);
    m_currenciesTable->clearSelection();
    reloadCurrencies();
    const int row = std::min(rows.first(), m_currenciesTable->rowCount() - 1);
    if (row >= 0)
        m_currenciesTable->selectRow(row);
}

void LGRPreferencesSheet::preferencesSheet_Currencies_BaseCurrency(int index)
{
    if (index < 0 || index >= m_edits.currencies.size())
        return;
    const auto base = m_edits.currencies.at(index);
    m_edits.rebase(base);
    reloadCurrencies();
    updateSamples(base);
}
