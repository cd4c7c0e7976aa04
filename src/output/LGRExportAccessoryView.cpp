/*
 * Builds the option panels shown beside an export's save panel and translates between their combo
 * box rows and the values an export needs. The base view fills three boxes: encoding, accounts and
 * date format. The account box is rebuilt on request, with a parallel list mapping each row to its
 * account, and getters and setters go through that list or through data stored on the rows. The
 * text view appends its format buttons and split options to the same form and signals a new file
 * extension when the user switches format.
 */
#include "output/LGRExportAccessoryView.h"

#include "import/windows/LGRImportOptionsControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStandardItemModel>
#include <algorithm>

namespace {
// Account rows and separators store nothing under this role, so they read back as 0, which matches
// none of the special choices.
constexpr int specialRole = Qt::UserRole + 1;
const QString fallbackDatePattern = QStringLiteral("M/yy/d");
} // namespace

const QMap<QString, int>& LGRExportAccessoryView::exportDateFormats()
{
    // Codes are unique, so the table can also be searched backwards with key(): "yyyy/M/d" is
    // order 5 plus 10, and 15 leads back to it.
    static const QMap<QString, int> formats {
        { "M/d/yy", 0 },
        { "M/yy/d", 1 },
        { "d/M/yy", 2 },
        { "d/yy/M", 3 },
        { "yy/d/M", 4 },
        { "yy/M/d", 5 },
        { "M/d/yyyy", 10 },
        { "M/yyyy/d", 11 },
        { "d/M/yyyy", 12 },
        { "d/yyyy/M", 13 },
        { "yyyy/d/M", 14 },
        { "yyyy/M/d", 15 },
    };
    return formats;
}

LGRExportAccessoryView::LGRExportAccessoryView(QWidget* parent)
    : QWidget(parent)
{
    m_form = new QFormLayout(this);
    m_encoding = new QComboBox(this);
    m_accounts = new QComboBox(this);
    m_dateFormat = new QComboBox(this);
    // Rows by code, so they read in the order of the fields they put first.
    for (int code : { 0, 10, 2, 12, 5, 15, 1, 11, 3, 13, 4, 14 }) {
        const QString pattern = exportDateFormats().key(code);
        m_dateFormat->addItem(pattern, code);
    }
    m_form->addRow(tr("Encoding:"), m_encoding);
    m_form->addRow(tr("Export:"), m_accounts);
    m_form->addRow(tr("Date format:"), m_dateFormat);
    populateEncodingMenu();
}

void LGRExportAccessoryView::populateEncodingMenu()
{
    // The same menu as the import file choosers': the default 8-bit encoding, UTF-16 and UTF-8, then all by name.
    LGRImportOptionsControls::populateEncodingMenu(m_encoding);
}

// Each row added to the box must add one entry to m_rowAccounts, since both are indexed by the
// same row number.
void LGRExportAccessoryView::populateExportAccounts(const QList<LGRExportAccountRow>& rows, bool offerSearchResults)
{
    m_accounts->clear();
    m_rowAccounts.clear();
    auto addSpecial = [this](const QString& title, qint64 special) {
        m_accounts->addItem(title);
        m_accounts->setItemData(m_accounts->count() - 1, special, specialRole);
        m_rowAccounts.append(nullptr);
    };
    auto addSeparator = [this] {
        m_accounts->insertSeparator(m_accounts->count());
        // A separator takes up a row of its own, so without this entry every account below it
        // would be off by one.
        m_rowAccounts.append(nullptr);
    };
    // Search results are the rows of an entry list; with none in front there is nothing to take them from.
    if (offerSearchResults) {
        addSpecial(tr("Current Search Results"), LGRExportChoice::CurrentSearchResults);
        addSeparator();
    }
    for (const LGRExportAccountRow& row : rows) {
        m_accounts->addItem(row.title);
        m_rowAccounts.append(row.account);
        if (!row.enabled)
            if (auto* model = qobject_cast<QStandardItemModel*>(m_accounts->model()))
                model->item(m_accounts->count() - 1)->setEnabled(false);
    }
    addSeparator();
    addSpecial(tr("All Accounts"), LGRExportChoice::AllAccounts);
}

LGRExportChoice LGRExportAccessoryView::exportAccount() const
{
    LGRExportChoice choice;
    const int row = m_accounts->currentIndex();
    if (row < 0)
        return choice;
    // A row without an account falls through to its special value; a separator gives 0.
    if (row < m_rowAccounts.size() && m_rowAccounts[row])
        choice.account = m_rowAccounts[row];
    else
        choice.special = m_accounts->itemData(row, specialRole).toLongLong();
    return choice;
}

void LGRExportAccessoryView::setExportAccount(const LGRExportChoice& choice)
{
    if (choice.account) {
        // Accounts are matched by pointer, not by title; one that isn't listed leaves the
        // selection alone.
        const qsizetype row = m_rowAccounts.indexOf(choice.account);
        if (row >= 0)
            m_accounts->setCurrentIndex(int(row));
    } else if (choice.special == LGRExportChoice::AllAccounts
        || choice.special == LGRExportChoice::CurrentSearchResults) {
        for (int row = 0; row < m_accounts->count(); ++row)
            if (m_accounts->itemData(row, specialRole).toLongLong() == choice.special)
                m_accounts->setCurrentIndex(row);
    }
    if (m_accounts->currentIndex() < 0 && m_accounts->count() > 0)
        m_accounts->setCurrentIndex(0);
}

quint64 LGRExportAccessoryView::encoding() const
{
    return LGRImportOptionsControls::selectedEncoding(m_encoding);
}

void LGRExportAccessoryView::setEncoding(quint64 encoding)
{
    LGRImportOptionsControls::selectEncoding(m_encoding, encoding);
}

QString LGRExportAccessoryView::exportDateFormat() const
{
    const int code = m_dateFormat->currentData().toInt();
    const QString pattern = exportDateFormats().key(code);
    // With no row selected the code reads as 0, which is a real pattern, so the index has to be
    // tested as well.
    return m_dateFormat->currentIndex() < 0 || pattern.isEmpty() ? fallbackDatePattern : pattern;
}

void LGRExportAccessoryView::setExportDateFormat(const QString& pattern)
{
    const auto it = exportDateFormats().find(pattern);
    // For example, "yyyy/M/d" gives code 15, found at row 5. An unknown pattern changes nothing.
    if (it != exportDateFormats().end())
        m_dateFormat->setCurrentIndex(m_dateFormat->findData(it.value()));
}

LGRTextExportAccessoryView::LGRTextExportAccessoryView(QWidget* parent)
    : LGRExportAccessoryView(parent)
{
    m_format = new QButtonGroup(this);
    m_comma = new QRadioButton(tr("Comma-separated values"), this);
    m_tab = new QRadioButton(tr("Tab-separated values"), this);
    // The button ids are the data format codes themselves, so checkedId() can be returned
    // directly.
    m_format->addButton(m_comma, 0);
    m_format->addButton(m_tab, 10);
    m_comma->setChecked(true);
    auto* formats = new QHBoxLayout;
    formats->addWidget(m_comma);
    formats->addWidget(m_tab);
    form()->addRow(tr("Format:"), formats);
    m_splits = new QCheckBox(tr("Include split line items"), this);
    m_parents = new QCheckBox(tr("Include amounts of entries with split line items"), this);
    form()->addRow(QString(), m_splits);
    form()->addRow(QString(), m_parents);
    // idClicked and clicked come from user clicks, not from setChecked(), so setDataFormat() emits
    // no extensionChanged.
    connect(m_format, &QButtonGroup::idClicked, this,
        [this](int id) { Q_EMIT extensionChanged(extensionForDataFormat(id)); });
    connect(m_splits, &QCheckBox::clicked, this, [this](bool on) { m_parents->setEnabled(on); });
}

int LGRTextExportAccessoryView::dataFormat() const
{
    return m_format->checkedId() < 0 ? 0 : m_format->checkedId();
}

void LGRTextExportAccessoryView::setDataFormat(int format)
{
    if (QAbstractButton* button = m_format->button(format))
        button->setChecked(true);
}

bool LGRTextExportAccessoryView::includeSplitLineItems() const
{
    return m_splits->isChecked();
}

void LGRTextExportAccessoryView::setIncludeSplitLineItems(bool value)
{
    m_splits->setChecked(value);
    // Setting the check box in code doesn't emit clicked, so the dependent box is updated here
    // too.
    m_parents->setEnabled(value);
}

bool LGRTextExportAccessoryView::includeParentEntryAmounts() const
{
    // Disabling this box keeps its check mark, so the result can be true while split line items
    // are off.
    return m_parents->isChecked();
}

void LGRTextExportAccessoryView::setIncludeParentEntryAmounts(bool value)
{
    m_parents->setChecked(value);
}
