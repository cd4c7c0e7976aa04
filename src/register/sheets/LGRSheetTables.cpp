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

// ---- Entry types ----------------------------------------------------------------------------------------------

LGRAccountTypesTableModel::LGRAccountTypesTableModel(Types types, QObject* parent)
    : QAbstractTableModel(parent)
    , m_types(std::move(types))
{
}

const QStringList& LGRAccountTypesTableModel::columnIdentifiers()
{
    static const QStringList identifiers { QStringLiteral("type"), QStringLiteral("isCheck"), QStringLiteral("isDeposit"),
        QStringLiteral("isDebit") };
    return identifiers;
}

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

void LGRAccountTypesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int LGRAccountTypesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_types ? 0 : static_cast<int>(m_types().size());
}

int LGRAccountTypesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnIdentifiers().size());
}

QVariant LGRAccountTypesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_types)
        return {};
    const auto types = m_types();
    if (index.row() >= types.size() || !types.at(index.row()))
        return {};
    const QString& column = columnIdentifiers().at(index.column());
    if (role == Qt::TextAlignmentRole && column != QStringLiteral("type"))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    return valueFor(*types.at(index.row()), column);
}

QVariant LGRAccountTypesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    static const QStringList titles { tr("Type"), tr("Check"), tr("Deposit"), tr("Debit") };
    return titles.at(section);
}

// ---- Currencies -----------------------------------------------------------------------------------------------

LGRCurrenciesTableModel::LGRCurrenciesTableModel(Currencies currencies, Base base, QObject* parent)
    : QAbstractTableModel(parent)
    , m_currencies(std::move(currencies))
    , m_base(std::move(base))
{
}

const QStringList& LGRCurrenciesTableModel::columnIdentifiers()
{
    static const QStringList identifiers { QStringLiteral("currency"), QStringLiteral("description"),
        QStringLiteral("basePerCurrency"), QStringLiteral("inUse") };
    return identifiers;
}

QVariant LGRCurrenciesTableModel::valueFor(const LGREditingCurrency& currency, const QString& column)
{
    if (column == QStringLiteral("currency"))
        return currency.code();
    if (column == QStringLiteral("description"))
        return currency.description();
    if (column == QStringLiteral("basePerCurrency"))
        return QLocale().toString(currency.rate(), 'f', 5);
    if (column == QStringLiteral("inUse"))
        return currency.inUse() ? QVariant(checkMark) : QVariant();
    return {};
}

void LGRCurrenciesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int LGRCurrenciesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_currencies ? 0 : static_cast<int>(m_currencies().size());
}

int LGRCurrenciesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnIdentifiers().size());
}

QVariant LGRCurrenciesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_currencies)
        return {};
    const auto currencies = m_currencies();
    if (index.row() >= currencies.size() || !currencies.at(index.row()))
        return {};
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
        if (m_base && m_base() == currency) {
            QFont bold = QApplication::font();
            bold.setPointSize(11);
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant LGRCurrenciesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    static const QStringList titles { tr("Currency"), tr("Description"), tr("Base per Currency"), tr("In Use") };
    return titles.at(section);
}
