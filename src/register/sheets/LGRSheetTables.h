#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class LGRAccountEntryType;
class LGREditingCurrency;

// The entry types table of the account edit sheet: columns "type" (the name), "isCheck", "isDeposit" and "isDebit"
// (a bullet where the type is one). The rows are the edited account's types as the sheet holds them; none shows no
// rows.
class LGRAccountTypesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Types = std::function<QList<std::shared_ptr<LGRAccountEntryType>>()>;
    explicit LGRAccountTypesTableModel(Types types, QObject* parent = nullptr);

    static const QStringList& columnIdentifiers();
    // The text of a column for a type: the name, a bullet or an empty text; none for an unknown column.
    static QVariant valueFor(const LGRAccountEntryType& type, const QString& column);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Types m_types;
};

// The currencies table of the document options sheet: columns "currency" (the code), "description",
// "basePerCurrency" (the rate, right-aligned, five decimals in the user's locale) and "inUse" (a check mark, centred,
// for a currency some record uses). The base currency's row is set in the bold 11-point system font.
class LGRCurrenciesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Currencies = std::function<QList<std::shared_ptr<LGREditingCurrency>>()>;
    using Base = std::function<std::shared_ptr<LGREditingCurrency>()>;
    LGRCurrenciesTableModel(Currencies currencies, Base base, QObject* parent = nullptr);

    static const QStringList& columnIdentifiers();
    static QVariant valueFor(const LGREditingCurrency& currency, const QString& column);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Currencies m_currencies;
    Base m_base;
};
