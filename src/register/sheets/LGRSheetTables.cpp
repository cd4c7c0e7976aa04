/*
 * Feeds two lists, entry types and currencies, to table views. The common base answers for shape
 * and headings from parallel lists of identifiers and titles, while each derived model fills its
 * cells. Neither derived model stores rows: data calls a function given at construction for the
 * current list, so reload must follow a change for the views to ask again. Columns are told apart
 * by identifier; valueFor turns an item and an identifier into the cell's content, and data adds
 * alignment and font.
 */
#include "register/sheets/LGRSheetTables.h"

#include "foundation/LGREditingCurrency.h"
#include "model/LGRAccountEntryType.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

namespace {

const QString bullet = QString(QChar(0x2022));
const QString checkMark = QString(QChar(0x2713));

} // namespace

// ---- The common table -----------------------------------------------------------------------------------------

LGRSheetListTableModel::LGRSheetListTableModel(QStringList identifiers, QStringList titles, QObject* parent)
    : QAbstractTableModel(parent)
    , m_identifiers(std::move(identifiers))
    , m_titles(std::move(titles))
{
}

// Nothing happens between the two calls because there are no stored rows to refresh; the reset
// alone makes views read everything again. It also clears their selection, so a caller that wants
// it kept has to restore it.
void LGRSheetListTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int LGRSheetListTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : itemCount();
}

int LGRSheetListTableModel::columnCount(const QModelIndex& parent) const
{
    // Identifiers decide the number of columns, so titles must follow the same order, one for
    // each.
    return parent.isValid() ? 0 : static_cast<int>(m_identifiers.size());
}

QVariant LGRSheetListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return {};
    return m_titles.at(section);
}

// ---- Entry types ----------------------------------------------------------------------------------------------

LGRAccountTypesTableModel::LGRAccountTypesTableModel(Types types, QObject* parent)
    : LGRSheetListTableModel({ QStringLiteral("type"), QStringLiteral("isCheck"), QStringLiteral("isDeposit"),
                                 QStringLiteral("isDebit") },
        { tr("Type"), tr("Check"), tr("Deposit"), tr("Debit") }, parent)
    , m_types(std::move(types))
{
}

// The deposit and debit columns read one flag from both sides, so exactly one of them has a
// bullet; the check column is independent of them.
QVariant LGRAccountTypesTableModel::valueFor(const LGRAccountEntryType& type, const QString& column)
{
    if (column == QStringLiteral("type"))
        return type.name();
    if (column == QStringLiteral("isCheck"))
        return type.isCheck() ? bullet : QString();
    if (column == QStringLiteral("isDeposit"))
        return type.isDeposit() ? bullet : QString();
    if (column == QStringLiteral("isDebit"))
        return type.isDeposit() ? QString() : bullet;
    return {};
}

QVariant LGRAccountTypesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_types)
        return {};
    // Fetched again for each request, so the list may already be shorter than the view believes.
    // The tests below turn a missing row or a null item into an empty cell.
    const auto types = m_types();
    if (index.row() >= types.size() || !types.at(index.row()))
        return {};
    const QString& column = columnIdentifiers().at(index.column());
    // Has to come before the display test, which would turn the alignment request away. The type
    // column gives no answer and keeps the view's default.
    if (role == Qt::TextAlignmentRole && column != QStringLiteral("type"))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    return valueFor(*types.at(index.row()), column);
}

// ---- Currencies -----------------------------------------------------------------------------------------------

LGRCurrenciesTableModel::LGRCurrenciesTableModel(Currencies currencies, Base base, QObject* parent)
    : LGRSheetListTableModel({ QStringLiteral("currency"), QStringLiteral("description"),
                                 QStringLiteral("basePerCurrency"), QStringLiteral("inUse") },
        { tr("Currency"), tr("Description"), tr("Base per Currency"), tr("In Use") }, parent)
    , m_currencies(std::move(currencies))
    , m_base(std::move(base))
{
}

QVariant LGRCurrenciesTableModel::valueFor(const LGREditingCurrency& currency, const QString& column)
{
    if (column == QStringLiteral("currency"))
        return currency.code();
    if (column == QStringLiteral("description"))
        return currency.description();
    // Five decimals in the default locale: a rate of 1.5 reads 1.50000, or 1,50000 where the comma
    // is the decimal sign.
    if (column == QStringLiteral("basePerCurrency"))
        return QLocale().toString(currency.rate(), 'f', 5);
    if (column == QStringLiteral("inUse"))
        return currency.inUse() ? QVariant(checkMark) : QVariant();
    return {};
}

QVariant LGRCurrenciesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_currencies)
        return {};
    const auto currencies = m_currencies();
    if (index.row() >= currencies.size() || !currencies.at(index.row()))
        return {};
    // Refers into the local list above, which must stay alive until the answer is made.
    const auto& currency = currencies.at(index.row());
    const QString& column = columnIdentifiers().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return valueFor(*currency, column);
    case Qt::TextAlignmentRole:
        if (column == QStringLiteral("basePerCurrency"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == QStringLiteral("inUse"))
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        // Compares the pointers, not the currency codes: the base function must return the very
        // object held in the list for its row to be bold. With no base function, no row is.
        if (m_base && m_base() == currency) {
            QFont bold = QApplication::font();
            bold.setPointSize(11);
            bold.setBold(true);
            return bold;
        }
        // An empty answer leaves the row in the view's own font.
        return {};
    default:
        return {};
    }
}
