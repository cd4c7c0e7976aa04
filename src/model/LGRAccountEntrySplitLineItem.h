#pragma once

#include "foundation/UIID.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

class LGRAccountEntry;

// One line of a split entry (or of a schedule): its own category, payee or payer, description and amount. The lines
// of an entry add up to the entry's amount. A line has no identity of its own: its rows are found by the owning
// entry's identity and always replaced all together.
class LGRAccountEntrySplitLineItem {
public:
    LGRAccountEntrySplitLineItem();
    explicit LGRAccountEntrySplitLineItem(const QVariantMap& dictionary);
    LGRAccountEntrySplitLineItem(const UIID& category, const QString& description, const QString& toFrom, double amount,
        double exchangedAmount, LGRAccountEntry* entry);
    static std::shared_ptr<LGRAccountEntrySplitLineItem> splitLineItemWithDictionary(const QVariantMap& dictionary);
    std::shared_ptr<LGRAccountEntrySplitLineItem> copy() const;

    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    UIID category() const { return m_category; }
    void setCategory(const UIID& category) { m_category = category; }
    const QString& toFrom() const { return m_toFrom; }
    void setToFrom(const QString& toFrom) { m_toFrom = LGRSplitText(toFrom); }
    const QString& description() const { return m_description; }
    void setDescription(const QString& description) { m_description = LGRSplitText(description); }
    double amount() const { return m_amount; }
    void setAmount(double amount);
    double exchangedAmount() const { return m_exchangedAmount; }
    void setExchangedAmount(double amount);
    // The entry the line belongs to (not owned).
    LGRAccountEntry* entry() const { return m_entry; }
    void setEntry(LGRAccountEntry* entry) { m_entry = entry; }

    // The category's own and full name, found through the entry's account; empty when there is none.
    QString categoryName() const;
    QString categoryFullName() const;

    QString asSpeakableString() const;

    // "entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount", plain or
    // with every name prefixed by "splitlineitems.".
    static const char* splitLineColumnList(bool prefixed = false);
    // A row in the split line layout as a dictionary; empty for no statement. Also reads the schedules' lines.
    static QVariantMap SQLite3ToSplitLineItemDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRAccountEntrySplitLineItem> splitLineItemWithSQLite3(sqlite3_stmt* statement);

private:
    static QString LGRSplitText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

    UIID m_category;
    QString m_toFrom = QStringLiteral("");
    QString m_description = QStringLiteral("");
    double m_amount = 0.0;
    double m_exchangedAmount = 0.0;
    LGRAccountEntry* m_entry = nullptr;
};

using LGRSplitLineItem = LGRAccountEntrySplitLineItem;
using LGRAccountEntrySplitLineItemList = QList<std::shared_ptr<LGRAccountEntrySplitLineItem>>;
