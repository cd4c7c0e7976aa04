#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class LGRAccountEntryType;
class LGREditingCurrency;

// A flat table of a sheet over a list the sheet holds, its columns named by identifier, its header titled.
class LGRSheetListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LGRSheetListTableModel(QStringList identifiers, QStringList titles, QObject* parent);
    const QStringList& columnIdentifiers() const { return m_identifiers; }
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    virtual int itemCount() const = 0;

private:
    QStringList m_identifiers;
    QStringList m_titles;
};

// The entry types table of the account edit sheet: columns "type" (the name), "isCheck", "isDeposit" and "isDebit"
// (a bullet where the type is one). The rows are the edited account's types as the sheet holds them; none shows no
// rows.
class LGRAccountTypesTableModel : public LGRSheetListTableModel {
    Q_OBJECT
public:
    using Types = std::function<QList<std::shared_ptr<LGRAccountEntryType>>()>;
    explicit LGRAccountTypesTableModel(Types types, QObject* parent = nullptr);

    // The text of a column for a type: the name, a bullet or an empty text; none for an unknown column.
    static QVariant valueFor(const LGRAccountEntryType& type, const QString& column);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    int itemCount() const override { return m_types ? static_cast<int>(m_types().size()) : 0; }

private:
    Types m_types;
};

// The currencies table of the document options sheet: columns "currency" (the code), "description",
// "basePerCurrency" (the rate, right-aligned, five decimals in the user's locale) and "inUse" (a check mark, centred,
// for a currency some record uses). The base currency's row is set in the bold 11-point system font.
class LGRCurrenciesTableModel : public LGRSheetListTableModel {
    Q_OBJECT
public:
    using Currencies = std::function<QList<std::shared_ptr<LGREditingCurrency>>()>;
    using Base = std::function<std::shared_ptr<LGREditingCurrency>()>;
    LGRCurrenciesTableModel(Currencies currencies, Base base, QObject* parent = nullptr);

    static QVariant valueFor(const LGREditingCurrency& currency, const QString& column);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    int itemCount() const override { return m_currencies ? static_cast<int>(m_currencies().size()) : 0; }

private:
    Currencies m_currencies;
    Base m_base;
};
