/*
 * Runs the modal preferences window: it loads the shared preferences and the first document's
 * editable data into six tabs and then either commits or rolls back both. begin() closes the save
 * gates of all given documents, fills the controls, keeps a snapshot of the preferences and sizes
 * the tabs; OK or Cancel ends in finish(), which opens the gates again. The controls hold the
 * settings until OK copies them into the preferences, while the list pages work on m_edits, which
 * is saved to the document or cancelled. m_running tells whether a session is open and makes a
 * second ending harmless. Tab values double as tab indexes and as segment tags, so their order
 * must agree everywhere.
 */
#include "app/sheets/LGRPreferencesSheet.h"

#include "preferences/LGRPreferences.h"
#include "preferences/sheets/LGRCategoriesPage.h"
#include "preferences/sheets/LGRCategoryOutlineModel.h"
#include "preferences/sheets/LGRCurrenciesPage.h"
#include "interface/views/VELMListKeys.h"
#include "preferences/sheets/LGRRemoveCategoryController.h"
#include "preferences/sheets/LGRSheetAlert.h"
#include "app/sheets/LGRSystemLanguageSettings.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSLocaleAdditions.h"
#include "interface/controls/LGRSheetControls.h"
#include "interface/controls/QKFontMenuItemView.h"
#include "interface/controls/QKQuestionPanels.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMNumberFieldLimit.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTabView.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWNotificationCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Stored in place of a family name when the first item of a font menu is chosen; fillFontMenu
// turns it back into that item.
const QString defaultFontName = QStringLiteral("orlix-default");

QColor toColor(const LGRRGBAColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

// QColor keeps 16 bits a channel, so a colour that went through a well can come back differing
// slightly from the stored one.
LGRRGBAColor fromColor(const QColor& color)
{
    return { color.redF(), color.greenF(), color.blueF(), color.alphaF() };
}

// Returns a group without a parent and hands out its inner layout through the pointer; the caller
// adds the group to a layout, which gives it an owner.
QGroupBox* box(const QString& title, QVBoxLayout** layout)
{
    auto* group = new QGroupBox(title);
    *layout = new QVBoxLayout(group);
    return group;
}

// The names are the keys of the stored widths and their positions are the header's sections, so
// the order must follow the columns of the lists. A renamed key loses the width kept under the old
// name.
const QStringList categoryColumns { QStringLiteral("category"), QStringLiteral("inUse") };
const QStringList currencyColumns { QStringLiteral("currency"), QStringLiteral("description"),
    QStringLiteral("basePerCurrency"), QStringLiteral("inUse") };

// Column widths by identifier, as the preferences keep them; a stored width is used only when it is a sensible one.
void applyColumnWidths(QHeaderView* header, const QStringList& columns, const QVariantMap& widths)
{
    for (int column = 0; column < columns.size(); ++column) {
        bool ok = false;
        // A missing key gives an invalid variant, ok stays false and the column keeps its width. A
        // stored 120.6 becomes 121 pixels, while 8 or 5000 is ignored.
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

// All the documents have their saving held back while the sheet runs, but only the first is
// edited; without one, the sheet offers just the tabs before Security.
LGRPreferencesSheet::LGRPreferencesSheet(const QList<LGRAccountsDocument*>& documents, QWidget* parent)
    : QDialog(parent)
    , m_documents(documents)
    , m_document(documents.isEmpty() ? nullptr : documents.first())
{
    setWindowTitle(tr("Preferences"));
    setModal(true);
    // These three members are handlers that can be exchanged after construction; the calls from
    // the pages and from OK look them up at the moment they are needed.
    runReplacementWindow = [](LGRCategoryReplacementRequest& request) {
        return LGRRemoveCategoryController::runForCategories(request);
    };
    runCurrencyEditor = [this](const std::shared_ptr<LGREditingCurrency>& currency) {
        return LGRCurrenciesPage::runSharedEditor(m_edits, currency);
    };
    showErrors = [this] { QKErrors::displayErrorsForParentWindow(this); };

    auto* layout = new QVBoxLayout(this);
    m_mode = new QKSegmentedControl;
    // Each segment's tag is its Tab value, which the action handler below casts straight back.
    m_mode->addSegment(tr("General"), General);
    m_mode->addSegment(tr("Date"), Date);
    m_mode->addSegment(tr("Entry"), Entry);
    m_mode->addSegment(tr("Security"), Security);
    m_mode->addSegment(tr("Categories"), Categories);
    m_mode->addSegment(tr("Currencies"), Currencies);
    layout->addWidget(m_mode, 0, Qt::AlignHCenter);
    // The mode control chooses the tab; the tab view fits the window around each tab's content.
    m_tabs = new VELMTabView;
    m_tabs->tabBar()->hide();
    m_tabs->setDocumentMode(true);
    // The order must be that of Tab, because the index addCustomTab returns is cast to one.
    // Building the tabs also sets the control and page members that the code below and
    // PreferencesSheet_Populate use.
    const std::pair<QWidget*, QString> views[] = { { buildGeneralTab(), tr("General") }, { buildDateTab(), tr("Date") },
        { buildEntryTab(), tr("Entry") }, { buildSecurityTab(), tr("Security") },
        { buildCategoriesTab(), tr("Categories") }, { buildCurrenciesTab(), tr("Currencies") } };
    for (const auto& [view, label] : views) {
        const int index = m_tabs->addCustomTab(view, label);
        const QString identifier = tabIdentifier(static_cast<Tab>(index));
        m_tabs->widget(index)->setObjectName(identifier);
        // The identifier's first letter is raised for the view's name: "general" gives
        // "preferencesSheet_General_View".
        view->setObjectName(
            QStringLiteral("preferencesSheet_%1%2_View").arg(identifier.left(1).toUpper(), identifier.mid(1)));
    }
    m_tabs->setInitialFocusOfTab(Categories, m_categoriesPage->outline());
    m_tabs->setInitialFocusOfTab(Currencies, m_currenciesPage->table());
    // The keys of the window's lists: Delete in the categories, Return in the currencies.
    auto* listKeys = new VELMListKeys(this);
    m_categoriesPage->answerListKeys(*listKeys);
    m_currenciesPage->answerListKeys(*listKeys);
    // Connected after the tabs are in, so nothing the tab view emits while they are added reaches
    // tabEntered.
    connect(m_tabs, &VELMTabView::reallyDidSelectTabViewItem, this,
        [this](int index) { tabEntered(static_cast<Tab>(index)); });
    layout->addWidget(m_tabs, 1);
    // This row supplies m_ok and m_cancel, so it has to come before they are connected.
    layout->addLayout(LGROKCancelRow(m_ok, m_cancel));
    connect(m_ok, &QPushButton::clicked, this, &LGRPreferencesSheet::PreferencesSheet_OK);
    connect(m_cancel, &QPushButton::clicked, this, &LGRPreferencesSheet::PreferencesSheet_Cancel);
    // The click has already moved the segment. When the tab change is refused, the control is set
    // back to the tab that is still showing.
    connect(m_mode, &QKSegmentedControl::action, this, [this](int tag) {
        if (!selectTab(static_cast<Tab>(tag)))
            m_mode->selectSegmentWithTag(currentTab());
    });
}

// A sheet destroyed in mid-session is cancelled, which restores the preferences and opens the
// documents' save gates again.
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
    // Makes one row with a colour well. With a sample pointer the row also gets a label to show
    // the colour on; with null, a stretch keeps the well at the left.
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
    // Whole percent: a stored 0.5 shows as 50, and OK divides by 100 again. The slider pulls a
    // stored value below 0.1 up to 10, so OK then writes 0.1.
    m_futureAlpha->setRange(10, 100);
    alphaRow->addWidget(m_futureAlpha);
    colours->addLayout(alphaRow);
    // Recolours the sample alone; the preference keeps its old colour until storeValues runs.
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
        // Editable, so that a stored size missing from this list can still be shown and another
        // one typed.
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
    // Index 0 is the default font and -1 an empty menu, which occurs while fillFontMenu rebuilds
    // it; both give the system font. The samples stay at 11 points whatever entry size is chosen.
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
    // The ids 0 and 5 are the format codes used in the preferences and by the date formatter, so
    // they are not consecutive.
    group->addButton(m_dateShort, 0);
    group->addButton(m_dateLong, 5);
    m_dateShortSample = new QLabel;
    m_dateLongSample = new QLabel;
    auto* grid = new QFormLayout;
    grid->addRow(m_dateShort, m_dateShortSample);
    grid->addRow(m_dateLong, m_dateLongSample);
    layout->addLayout(grid);
    // Dates and numbers follow the desktop's language and region settings: the tab says so and, where the desktop's
    // settings program is installed, opens it.
    const auto settings = LGRSystemLanguageSettings::current();
    m_internationalLabel = new QLabel(settings
            ? tr("Date and number formats follow the desktop's %1 settings.").arg(settings->name)
            : tr("Date and number formats follow the system's language and region settings."));
    m_internationalLabel->setWordWrap(true);
    layout->addWidget(m_internationalLabel);
    // Without a known settings program the button has no text and stays hidden, and nothing is
    // connected to it.
    m_internationalButton = new QPushButton(settings ? tr("Open %1").arg(settings->name) + QChar(0x2026) : QString());
    m_internationalButton->setVisible(settings.has_value());
    layout->addWidget(m_internationalButton, 0, Qt::AlignHCenter);
    // The settings are captured by value because the local variable is gone when the button is
    // clicked.
    if (settings)
        connect(m_internationalButton, &QPushButton::clicked, this, [settings] { settings->open(); });
    QVBoxLayout* defaultDate = nullptr;
    layout->addWidget(box(tr("Date of new entries"), &defaultDate));
    // The numbers are the stored codes; storeValues reads them back through checkedId().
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
    // toggled fires only when the state changes, so PreferencesSheet_Populate also sets the
    // enabled state itself.
    connect(m_showMatchingItems, &QCheckBox::toggled, m_automaticallyPopUp, &QWidget::setEnabled);
    left->addStretch();

    // The codes the entry sheets read: 0 the first field of the entry's tab (its date), 1 the amount. A stored value
    // of another code leaves both off and the focus to the sheet.
    const QList<std::pair<int, QString>> fields { { 0, tr("Date") }, { 1, tr("Amount") } };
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
    // The styles start at 1 because 0 in the preferences means no speech, which the check box
    // above expresses.
    m_speakStyle = LGRRadioGroup(tab, speech, { { 1, tr("All details") }, { 2, tr("Payee and amount") } });
    auto* pauseRow = new QHBoxLayout;
    pauseRow->addWidget(new QLabel(tr("Pause between entries:")));
    m_pauseBetweenSpokenEntries = new QDoubleSpinBox;
    // A stored pause outside 0 to 60 s is brought into the range when shown, and OK then writes
    // the value shown.
    m_pauseBetweenSpokenEntries->setRange(0, 60);
    m_pauseBetweenSpokenEntries->setDecimals(1);
    VELMNumberFieldLimit::watch(m_pauseBetweenSpokenEntries);
    pauseRow->addWidget(m_pauseBetweenSpokenEntries);
    speech->addLayout(pauseRow);
    m_speakAmounts = new QCheckBox(tr("Speak amounts"));
    speech->addWidget(m_speakAmounts);
    // Switching speech on with no style chosen selects 1, so the box never stays on without a
    // style after a click. The box for speaking amounts is independent of this switch.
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
    // What the password does, said where it is typed: the file keeps only a digest of it, and nothing is encrypted.
    const QString whatItDoes = tr("The password locks this document's windows until it is typed. It does not encrypt "
                                  "the file: anyone who can read the document's file can read everything in it.");
    for (QLineEdit* field : { m_password, m_confirmPassword }) {
        field->setEchoMode(QLineEdit::Password);
        field->setToolTip(whatItDoes);
        field->setWhatsThis(whatItDoes);
        // Both fields run the same comparison on every change. It touches m_ok and
        // m_passwordAlert, which exist by the time PreferencesSheet_Populate first sets a text.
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
    // Both list pages are built on the same m_edits, so a password, category or currency change
    // belongs to one set of edits that is saved or cancelled as a whole.
    m_categoriesPage = new LGRCategoriesPage(m_edits);
    // The page asks through the sheet's window, which tests answer instead of a person.
    m_categoriesPage->runReplacementWindow
        = [this](LGRCategoryReplacementRequest& request) { return runReplacementWindow && runReplacementWindow(request); };
    return m_categoriesPage;
}

QWidget* LGRPreferencesSheet::buildCurrenciesTab()
{
    m_currenciesPage = new LGRCurrenciesPage(m_edits);
    // A missing editor handler answers 0.
    m_currenciesPage->runCurrencyEditor = [this](const std::shared_ptr<LGREditingCurrency>& currency) {
        return runCurrencyEditor ? runCurrencyEditor(currency) : 0;
    };
    // The page's own chooser is copied into ask before the assignment replaces it. It serves as
    // the fallback when the sheet has no chooser set; reading the member inside the lambda instead
    // would call the lambda itself without end.
    m_currenciesPage->chooseNewBase = [this, ask = m_currenciesPage->chooseNewBase](const QStringList& codes) {
        return chooseNewBase ? chooseNewBase(codes) : ask(codes);
    };
    // A changed currency can change how amounts are written, so the samples in the general tab are
    // redrawn with it before anything is saved.
    connect(m_currenciesPage, &LGRCurrenciesPage::changed, this,
        [this](const LGREditingCurrencyPtr& currency) { updateSamples(currency); });
    return m_currenciesPage;
}

// The table is indexed by the Tab value and must keep its order; a value out of range gives an
// empty string.
QString LGRPreferencesSheet::tabIdentifier(Tab tab)
{
    static const char* const identifiers[] = { "general", "date", "entry", "security", "categories", "currencies" };
    return tab >= General && tab <= Currencies ? QString::fromLatin1(identifiers[tab]) : QString();
}

QWidget* LGRPreferencesSheet::tabContentView(Tab tab) const
{
    return m_tabs->customViewOfTab(tab);
}

// The two list sizes are worked out in sizeTabContents; the other tabs answer an invalid size,
// since their window is fixed and not bounded.
QSize LGRPreferencesSheet::minimumWindowSize(Tab tab) const
{
    return tab == Categories ? m_categoriesMinimumWindowSize : tab == Currencies ? m_currenciesMinimumWindowSize : QSize();
}

void LGRPreferencesSheet::sizeTabContents()
{
    // The settings tabs share the widest one's width, so the window keeps its width between them; each is as high as
    // its layout asks at that width.
    const Tab settingsTabs[] = { General, Date, Entry, Security };
    // With a mode control 460 wide and tabs asking for 380, 420, 500 and 410, all four become 500
    // wide. The minimum hints count too, so no tab is squeezed below what its contents need.
    int width = m_mode->sizeHint().width();
    for (Tab tab : settingsTabs) {
        QWidget* view = tabContentView(tab);
        width = std::max({ width, view->sizeHint().width(), view->minimumSizeHint().width() });
    }
    for (Tab tab : settingsTabs) {
        QWidget* view = tabContentView(tab);
        // Wrapped labels grow taller as a tab gets narrower, so the height is asked for at the
        // common width and not taken from the plain size hint.
        const int height = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
        view->resize(width, std::max(height, view->minimumSizeHint().height()));
    }

    // The window is fitted to the general tab first: what it adds around a tab's content is the same on every tab.
    const QSize chrome = size() - m_tabs->contentSize();
    // Choosing the tab that is already current would change nothing, so in that case the fitting
    // is asked for directly.
    if (m_tabs->currentIndex() != General)
        m_tabs->setCurrentIndex(General);
    else
        m_tabs->resizeToFitContent(false);
    // The list tabs cannot be entered without a document, so they need no size.
    if (!m_document)
        return;

    // The list tabs: at least 400 (categories) or 350 (currencies) points high and as wide as the settings tabs; the
    // preferences keep that as the lower bound of the size the person leaves them at, which they come back at.
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The largest content that still leaves room for the window's own parts on the screen; without
    // a screen a generous fixed size stands in.
    const QSize available = screen() ? screen()->availableGeometry().size() - chrome : QSize(4000, 4000);
    for (Tab tab : { Categories, Currencies }) {
        QWidget* view = tabContentView(tab);
        const QSize minimum(std::max(width, view->minimumSizeHint().width()),
            std::max(tab == Categories ? 400 : 350, view->minimumSizeHint().height()));
        QSizeF stored;
        if (tab == Categories) {
            m_categoriesMinimumWindowSize = minimum + chrome;
            // The lower bound is given to the preferences before the stored size is read, here and
            // for the currencies.
            preferences->setMinPreferencesCategoriesSectionSize(QSizeF(minimum));
            stored = preferences->preferencesCategoriesSectionSize();
        } else {
            m_currenciesMinimumWindowSize = minimum + chrome;
            preferences->setMinPreferencesCurrenciesSectionSize(QSizeF(minimum));
            stored = preferences->preferencesCurrenciesSectionSize();
        }
        // The stored size comes from the preferences file: one that is no size, or larger than the screen, is not
        // used as it stands.
        const bool sensible
            = stored.width() > 0 && stored.height() > 0 && stored.width() <= 10000 && stored.height() <= 10000;
        // The minimum is applied last and so wins over the screen. With 1800 x 1000 available and
        // a minimum of 600 x 400, a stored 5000 x 300 is cut to 1800 x 300 and then raised to 1800
        // x 400. A size that is not sensible is replaced by the minimum.
        view->resize((sensible ? stored.toSize().boundedTo(available) : minimum).expandedTo(minimum));
    }
}

void LGRPreferencesSheet::storeSectionSize(Tab tab)
{
    // Without a document sizeTabContents never gave the list tabs a size, and storing what they
    // happen to have would overwrite the user's.
    if (!m_document)
        return;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QSizeF size(tabContentView(tab)->size());
    if (tab == Categories)
        preferences->setPreferencesCategoriesSectionSize(size);
    else if (tab == Currencies)
        preferences->setPreferencesCurrenciesSectionSize(size);
}

// Relies on the order of Tab: General, Date and Entry come before Security and need no document.
bool LGRPreferencesSheet::tabIsEnabled(Tab tab) const
{
    return tab < Security || m_document != nullptr;
}

LGRPreferencesSheet::Tab LGRPreferencesSheet::currentTab() const
{
    return static_cast<Tab>(m_tabs->currentIndex());
}

// More than a question: leaving a list tab also stores its size, and leaving the categories ends a
// name being typed. Call it only when the tab is really about to be left.
bool LGRPreferencesSheet::tabCanExit(Tab tab)
{
    switch (tab) {
    case Security:
        // Two differing passwords keep the user on the tab, with the cursor in the first field;
        // two empty fields are equal and let go.
        if (m_password->text() == m_confirmPassword->text())
            return true;
        m_password->setFocus();
        return false;
    case Categories:
        // Ending the editing runs the name checks; a refused name keeps the person on the tab.
        if (!m_categoriesPage->endEditing())
            return false;
        storeSectionSize(tab);
        return true;
    case Currencies:
        storeSectionSize(tab);
        return true;
    default:
        return true;
    }
}

// Answers whether the tab is showing afterwards. Asking for the current tab succeeds without the
// exit checks.
bool LGRPreferencesSheet::selectTab(Tab tab)
{
    if (tab == currentTab())
        return true;
    // Whether the target is enabled is tested first, so a request for a disabled tab does not end
    // any editing or store a size.
    if (!tabIsEnabled(tab) || !tabCanExit(currentTab()))
        return false;
    m_mode->selectSegmentWithTag(tab);
    // Returns with the window fitted to the tab, its content in, and the tab entered (tabEntered).
    m_tabs->setCurrentIndex(tab);
    return true;
}

void LGRPreferencesSheet::tabEntered(Tab tab)
{
    // Repeated here because the tab can also change without selectTab, as when sizeTabContents
    // goes to the general tab.
    m_mode->selectSegmentWithTag(tab);
    if (tab == Categories || tab == Currencies) {
        // A settings tab has fixed both the minimum and the maximum size, so entering a list tab
        // must lift the maximum as well or the window could not be resized.
        setMinimumSize(minimumWindowSize(tab));
        setMaximumSize(10000, 10000);
    } else {
        // Fixes the size the window has at this moment, so it must already be fitted to the tab.
        setFixedSize(size());
    }
}

// ---- Running -----------------------------------------------------------------------------------------------------

void LGRPreferencesSheet::setGates(bool canSaveOrSync)
{
    // Null documents are skipped; as_const keeps the loop from detaching the shared list.
    for (LGRAccountsDocument* document : std::as_const(m_documents))
        if (document)
            document->setCanSaveOrSync(canSaveOrSync);
}

void LGRPreferencesSheet::begin()
{
    // A second call during a session would replace the snapshot that Cancel needs, so it does
    // nothing.
    if (m_running)
        return;
    m_running = true;
    // The gates close before anything is loaded, so that no document is saved or synchronized in
    // the middle of the session.
    setGates(false);
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("LGRPreferencesWindowWillOpenNotification"), nullptr);
    PreferencesSheet_Populate();
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The state Cancel goes back to. Filling the controls has only read the preferences, so the
    // snapshot may come after it, but it must come before sizeTabContents writes the minimum
    // sizes.
    m_savedPreferences = preferences->asDictionary();
    applyColumnWidths(categoryOutline()->header(), categoryColumns, preferences->preferencesCategoriesColumnWidths());
    applyColumnWidths(currenciesTable()->horizontalHeader(), currencyColumns, preferences->preferencesCurrenciesColumnWidths());
    // Comes after the controls are filled, because the size hints depend on their texts.
    sizeTabContents();
    // Called directly, since the general tab may have been current all along and then no selection
    // signal has come.
    tabEntered(General);
}

// Blocks until the dialog closes. If exec() returns with the session still open, it is cancelled
// so that the documents' gates do not stay shut.
void LGRPreferencesSheet::PreferencesSheet_Open(const QList<LGRAccountsDocument*>& documents, QWidget* parent)
{
    LGRPreferencesSheet sheet(documents, parent);
    sheet.begin();
    sheet.exec();
    if (sheet.isRunning())
        sheet.PreferencesSheet_Cancel();
}

// Item 0 is the default font, 1 the separator, and the families follow in alphabetical order. Item
// 0 is recognised by its index when saving, so nothing may be put before it.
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
    // A family that is not installed falls back to the system font's family, and if that is not
    // listed either, to item 0. What the menu then shows is what OK stores.
    int index = menu->findText(stored);
    if (index < 0)
        index = menu->findText(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    menu->setCurrentIndex(std::max(index, 0));
}

void LGRPreferencesSheet::updateSamples(const std::shared_ptr<LGRCurrency>& currency)
{
    // With no document open the samples show money as a new document's local currency will write it.
    std::shared_ptr<LGRCurrency> sample = currency;
    if (!sample) {
        sample = std::make_shared<LGRCurrency>();
        QKNSLocaleAdditions::takePreferredLocaleCurrencySettings(
            *sample, QKNSLocaleAdditions::preferredLocaleCurrencySettings());
    }
    // A currency without a formatter leaves just the word and no amount.
    const auto formatter = sample->formatter();
    auto text = [&](double amount) {
        return QStringLiteral("%1 %2").arg(
            tr("Sample"), formatter ? formatter->stringForObjectValue(amount) : QString());
    };
    // The debit sample is negative and the deposit sample positive, so the currency's way of
    // writing both signs can be seen.
    m_debitsSample->setText(text(-1234.56));
    m_depositsSample->setText(text(1234.56));
}

// Loads every control from the preferences and, with a document, m_edits from it. It sets values
// in the controls only and leaves the preferences untouched, so Cancel has nothing of it to undo
// there.
void LGRPreferencesSheet::PreferencesSheet_Populate()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QDate today = LWClock::today();
    m_dateShortSample->setText(LGRDateStringForDateFormatPreference(today, 0));
    m_dateLongSample->setText(LGRDateStringForDateFormatPreference(today, 5));
    // A stored value other than the two known formats shows neither, and is kept unless one is chosen.
    m_dateShort->group()->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is lifted
    // while both are set from the stored code.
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
    // value() gives a default colour when the stored list has fewer than two, so a short list does
    // no harm.
    const QList<LGRRGBAColor> rows = LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors());
    m_rowColor1->setColor(toColor(rows.value(0)));
    m_rowColor2->setColor(toColor(rows.value(1)));
    // Rounded, because a float such as 0.29 times 100 may land just below 29 and would otherwise
    // lose a percent each time the sheet is saved.
    m_futureAlpha->setValue(qRound(preferences->futureEntriesAlpha() * 100));
    fillFontMenu(m_entryFont, preferences->entryFont());
    m_entryFontSize->setCurrentText(QString::number(preferences->entryFontSize()));
    fillFontMenu(m_accountsFont, preferences->accountsFont());
    m_accountsFontSize->setCurrentText(QString::number(preferences->accountsFontSize()));

    m_automaticallyEnterDecimalSeparator->setChecked(preferences->automaticallyEnterDecimalSeparator());
    m_showMatchingItems->setChecked(preferences->showMatchingItemsInEntryDetailMenus());
    m_automaticallyPopUp->setChecked(preferences->automaticallyPopUpEntryDetailMenus());
    // Set directly for the case where the box above did not change and so sent no signal.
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
    // 0 is off. The dependent controls are set here because toggled stays silent when the box
    // already had this state. With speech off the style buttons are left alone.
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
        // An empty digest and the digest of an empty text both mean that there is no password, so
        // neither shows the placeholder.
        const QByteArray digest = m_document->password();
        const bool hasPassword = !digest.isEmpty() && digest != LGRAccountsDocument::passwordDigest(QString());
        // The password itself cannot be shown, since the document has just its digest. Both fields
        // get the same placeholder, so they match and OK can be pressed without touching them.
        const QString shown = hasPassword ? LGRDocumentEdits::passwordPlaceholder() : QString();
        m_password->setText(shown);
        m_confirmPassword->setText(shown);
        m_edits.fill(*m_document);
    }
    // Setting the fields one after the other made them differ for a moment, which put up the
    // warning and disabled OK; both are put right here whether or not there is a document.
    m_passwordAlert->clear();
    m_ok->setEnabled(true);
    // The pages reload after m_edits has been filled, or they would show its earlier contents.
    m_categoriesPage->reload();
    m_currenciesPage->reload();
}

void LGRPreferencesSheet::preferencesSheet_PasswordValidate()
{
    const bool equal = m_password->text() == m_confirmPassword->text();
    m_ok->setEnabled(equal);
    m_passwordAlert->setText(equal ? QString() : tr("Password and Retyped Password Do Not Match!"));
}

// Copies the controls into the shared preferences in memory; PreferencesSheet_OK writes the file
// afterwards. If that fails, the new values stay in memory until the user succeeds with OK or
// cancels, which brings back the snapshot.
void LGRPreferencesSheet::storeValues()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // With neither button checked, an unknown stored format stays as it was.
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
    // The colours are compared as parsed lists and not as bytes, so a stored value that is written
    // differently but means the same colours is left alone.
    if (LGRPreferences::alternatingRowColorList(rowColors)
        != LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors()))
        preferences->setAlternatingRowColors(rowColors);
    preferences->setFutureEntriesAlpha(float(m_futureAlpha->value()) / 100.0f);
    // The first item is stored as the marker and not as its translated text, which would be taken
    // for a family name later.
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
    // checkedId() is -1 when no button is checked, so a stored code the sheet does not know
    // survives OK. The next three groups follow the same rule.
    if (m_whenAdding->checkedId() >= 0)
        preferences->setSelectWhichFieldFirstWhenAddingEntries(m_whenAdding->checkedId());
    if (m_whenChanging->checkedId() >= 0)
        preferences->setSelectWhichFieldFirstWhenChangingEntries(m_whenChanging->checkedId());
    if (m_filterBehavior->checkedId() >= 0)
        preferences->setFilterBehaviorAfterChangingEntries(m_filterBehavior->checkedId());
    if (m_defaultDate->checkedId() >= 0)
        preferences->setDefaultDateWhenAddingEntries(m_defaultDate->checkedId());
    // Unchecked gives 0 and checked with the second style gives 2. Checked with no style gives
    // max(-1, 1) = 1, so switched-on speech is never stored as off.
    preferences->setSpeakEntriesStyle(m_speakEntries->isChecked() ? std::max(m_speakStyle->checkedId(), 1) : 0);
    preferences->setPauseBetweenSpokenEntries(float(m_pauseBetweenSpokenEntries->value()));
    preferences->setSpeakEntryAmounts(m_speakAmounts->isChecked());
}

// Returns true only when everything was saved and the sheet closed. A false answer during a
// session leaves it open with its edits.
bool LGRPreferencesSheet::PreferencesSheet_OK()
{
    if (!m_running)
        return false;
    // The button is disabled while the fields differ, but this method can also be called directly;
    // the user is then taken to the fields.
    if (m_password->text() != m_confirmPassword->text()) {
        selectTab(Security);
        return false;
    }
    m_categoriesPage->endEditing(); // ends a name being typed, which runs its checks
    storeValues();

    // Both saves run inside one error scope, so their failures are gathered and shown together
    // once it has ended.
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("savingPreferences"));
    bool ok = LGRPreferences::Preferences_Save();
    if (m_document) {
        m_edits.setPasswordFields(m_password->text(), m_confirmPassword->text());
        // The save stands on the left of && so that it runs even when writing the preferences
        // failed; ok is true only if both succeeded.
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
    // Once saved there is nothing to go back to, so the snapshot is dropped.
    m_savedPreferences.clear();
    finish();
    // Sent after finish(), so observers find the gates open and the session over.
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
    accept();
    return true;
}

void LGRPreferencesSheet::PreferencesSheet_Cancel()
{
    if (!m_running)
        return;
    // Restored before finish() writes the column widths and list sizes; the other way round,
    // cancelling would throw those away as well.
    LGRPreferences::sharedPreferences()->initWithDictionary(m_savedPreferences);
    m_savedPreferences.clear();
    // Edits that were never filled have nothing to take back from the document.
    if (m_document && m_edits.isFilled())
        m_edits.cancel(*m_document);
    finish();
    // The base class is called by name, because this class's reject() leads back here and would
    // return at once without closing the dialog.
    QDialog::reject();
}

// The common end of OK and Cancel, called after the preferences and the document have been saved
// or restored. Column widths and list sizes are kept in both cases, since they are not settings
// the user confirms.
void LGRPreferencesSheet::finish()
{
    // Cleared first, so that a close, reject or Cancel arriving during the steps below finds no
    // session and does nothing.
    m_running = false;
    // Empties the edits, and the reloads then take the old rows out of the pages.
    m_edits = LGRDocumentEdits();
    m_categoriesPage->reload();
    m_currenciesPage->reload();
    // The list sizes reach the file with its next write (at the latest when the application quits).
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setPreferencesCategoriesColumnWidths(columnWidths(categoryOutline()->header(), categoryColumns));
    preferences->setPreferencesCurrenciesColumnWidths(columnWidths(currenciesTable()->horizontalHeader(), currencyColumns));
    storeSectionSize(Categories);
    storeSectionSize(Currencies);
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("LGRPreferencesWindowDidCloseNotification"), nullptr);
    // Last of all, so that documents may be saved again only after the observers have heard that
    // the window is closed.
    setGates(true);
}

// The Escape key ends up here, so it rolls back just as the Cancel button does.
void LGRPreferencesSheet::reject()
{
    PreferencesSheet_Cancel();
}

void LGRPreferencesSheet::closeEvent(QCloseEvent* event)
{
    // After OK or Cancel the session is already over and this call does nothing; closing the
    // window by its frame counts as Cancel.
    PreferencesSheet_Cancel();
    event->accept();
}

// ---- Categories and currencies -------------------------------------------------------------------------------------

void LGRPreferencesSheet::preferencesSheet_Categories_Add()
{
    // Without a document m_edits is never filled, so this and the actions below do nothing rather
    // than let a page work on empty edits.
    if (m_document)
        m_categoriesPage->addCategory();
}

void LGRPreferencesSheet::preferencesSheet_Categories_Remove()
{
    if (m_document)
        m_categoriesPage->removeCategories();
}

void LGRPreferencesSheet::preferencesSheet_Currencies_Add()
{
    if (m_document)
        m_currenciesPage->addCurrency();
}

void LGRPreferencesSheet::preferencesSheet_Currencies_Edit()
{
    if (m_document)
        m_currenciesPage->editCurrency();
}

void LGRPreferencesSheet::preferencesSheet_Currencies_Remove()
{
    if (m_document)
        m_currenciesPage->removeCurrencies();
}

// Changes the base currency in the edits through the page; like the other list actions it reaches
// the document when OK saves them.
void LGRPreferencesSheet::preferencesSheet_Currencies_BaseCurrency(int index)
{
    if (m_document)
        m_currenciesPage->setBaseCurrency(index);
}
