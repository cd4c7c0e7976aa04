#pragma once

#include <QMap>
#include <QVariant>
#include <QWidget>
#include <memory>

class LGRAccount;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

// What an export writes: one account, or one of the special choices.
struct LGRExportChoice {
    enum Special : qint64 { CurrentSearchResults = -1, CurrentAccount = -5, AllAccounts = -10 };
    std::shared_ptr<LGRAccount> account; // set for one account
    qint64 special = 0; // else one of Special
    bool isAccount() const { return account != nullptr; }
};

// One account row offered by the export panel.
struct LGRExportAccountRow {
    QString title;
    std::shared_ptr<LGRAccount> account;
    bool enabled = true;
};

// The options beside an export's save panel: the file's text encoding, what to export and the date format. The QIF
// export uses it as it is; the text export adds the data format and the split options.
class LGRExportAccessoryView : public QWidget {
    Q_OBJECT
public:
    explicit LGRExportAccessoryView(QWidget* parent = nullptr);

    // Pattern → code: the order of day, month and year (0-5), plus 10 for a four-digit year.
    static const QMap<QString, int>& exportDateFormats();

    // Rebuilds the account rows: "Current Search Results" first (only when an entry list is in front to take them
    // from), the given rows, "All Accounts" last. Locked accounts' rows cannot be chosen.
    void populateExportAccounts(const QList<LGRExportAccountRow>& rows, bool offerSearchResults);
    LGRExportChoice exportAccount() const;
    // -10 and -1 select their rows; an account selects its row; anything else keeps the selection. With nothing
    // selected, the first row is.
    void setExportAccount(const LGRExportChoice& choice);

    quint64 encoding() const; // 0 with no row selected
    void setEncoding(quint64 encoding);
    QString exportDateFormat() const;
    void setExportDateFormat(const QString& pattern);

    QComboBox* encodingBox() const { return m_encoding; }
    QComboBox* accountsBox() const { return m_accounts; }
    QComboBox* dateFormatBox() const { return m_dateFormat; }

protected:
    class QFormLayout* form() const { return m_form; }

private:
    void populateEncodingMenu();

    QFormLayout* m_form;
    QComboBox* m_encoding;
    QComboBox* m_accounts;
    QComboBox* m_dateFormat;
    QList<std::shared_ptr<LGRAccount>> m_rowAccounts; // by row; null on special rows and separators
};

class LGRTextExportAccessoryView : public LGRExportAccessoryView {
    Q_OBJECT
public:
    explicit LGRTextExportAccessoryView(QWidget* parent = nullptr);

    int dataFormat() const; // 0 comma, 10 tab
    void setDataFormat(int format);
    bool includeSplitLineItems() const;
    void setIncludeSplitLineItems(bool value);
    bool includeParentEntryAmounts() const;
    void setIncludeParentEntryAmounts(bool value);
    static QString extensionForDataFormat(int format)
    {
        return format == 10 ? QStringLiteral("txt") : QStringLiteral("csv");
    }

    QRadioButton* commaButton() const { return m_comma; }
    QRadioButton* tabButton() const { return m_tab; }
    QCheckBox* splitLineItemsButton() const { return m_splits; }
    QCheckBox* parentAmountsButton() const { return m_parents; }

Q_SIGNALS:
    // The user switched the data format: the hosting panel's file type follows.
    void extensionChanged(const QString& extension);

private:
    QButtonGroup* m_format;
    QRadioButton* m_comma;
    QRadioButton* m_tab;
    QCheckBox* m_splits;
    QCheckBox* m_parents;
};
