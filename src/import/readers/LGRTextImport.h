#pragma once

#include "import/readers/LGRImport.h"
#include "import/readers/LGRImportTextValues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

// Reads comma- or tab-separated text into entries by a column layout the user assigns: one field code per column.
// Rows that share a split parent id fold into one split entry; a rule may mark rows as debits by one column's value.
class LGRTextImport : public LGRImport, public LGRImportTextValues {
public:
    // Field codes of the column layout.
    enum : int32_t {
        Amount = 0,
        CheckNumber = 10,
        Date = 20,
        Description = 30,
        Resolved = 40,
        TaxDeductible = 50,
        ToFrom = 60,
        Type = 70,
        NegativeAmount = 80,
        PositiveAmount = 90,
        Category = 100,
        Notes = 110,
        FlippedAmount = 120,
        Void = 130,
        SkipField = -10,
        SplitEntryParentID = -20
    };

    LGRTextImport() = default;
    explicit LGRTextImport(QString text) { setDataString(std::move(text)); }

    // The reader of a file decoded in the given encoding (see LGRImportSupport::decodeImportData), or none (with
    // "unableToImport" naming the file collected) when the file cannot be read. `chosenForThisFile`: the person
    // picked the encoding for this file, so it holds even for text that would read as UTF-8.
    static std::unique_ptr<LGRTextImport> importWithContentsOfFileEncoding(
        const QString& path, uint64_t encoding, bool chosenForThisFile = false);
    // The encoding the file was read in; 0 for a reader made from a text.
    uint64_t usedEncoding() const { return m_usedEncoding; }

    // The text with every line break made a single carriage return (in place, when the text is handed over).
    void setDataString(QString text);
    QString dataString() const { return m_dataString; }

    // 0 comma-separated, any other value tab-separated. Set it before the rows are first read.
    int32_t dataFormat() const { return m_dataFormat; }
    void setDataFormat(int32_t format) { m_dataFormat = format; }
    int32_t skipFirstRows() const { return m_skipFirstRows; }
    void setSkipFirstRows(int32_t count) { m_skipFirstRows = count; }
    QList<int32_t> dataLayout() const { return m_dataLayout; }
    void setDataLayout(const QList<int32_t>& layout) { m_dataLayout = layout; }

    bool entryKindRuleEnabled() const { return m_entryKindRuleEnabled; }
    void setEntryKindRuleEnabled(bool on) { m_entryKindRuleEnabled = on; }
    int32_t entryKindRuleFieldIndex() const { return m_entryKindRuleFieldIndex; }
    void setEntryKindRuleFieldIndex(int32_t index) { m_entryKindRuleFieldIndex = index; }
    QString entryKindRuleValue() const { return m_entryKindRuleValue; }
    void setEntryKindRuleValue(const QString& value)
    {
        m_entryKindRuleValue = value.isNull() ? QStringLiteral("") : value;
    }

    // Always -1: the preview takes the result's entries.
    int32_t importAccount() const override { return -1; }

    // The rows that hold at least one non-empty field; a quote opens quoted text only at a field's start. The text
    // is walked once for where its rows start and how many fields each has; a row's fields are read when they are
    // asked for, so a file of half a million rows never holds millions of small texts at once.
    qsizetype rowCount();
    // The fields of a row; none beyond the last row.
    QStringList row(qsizetype index);
    // One field of a row; the empty text beyond the row's fields.
    QString field(qsizetype index, qsizetype column);
    // The number of fields of the row that has most.
    int32_t widestRowFieldCount();
    // Every row's fields.
    QList<QStringList> lines();
    // The line (counted from 1) of a quote that opens quoted text and is never closed, so that the rest of the file
    // would be read as one value; none when every quote closes. Uses the data format's separator.
    std::optional<qsizetype> unclosedQuoteLine() const;
    // Whether the quote left open opens on the file's last line: the file was cut inside a quoted value (that row is
    // named, not the whole file refused).
    bool quoteLeftOpenByEnd() const;
    // Whether the last row has no line end after it and stops short of the row before it (fewer fields, or a quote
    // never closed): a file cut off in the middle of that row.
    bool lastRowCutShort();
    // Whether the text reads as text: a NUL, when it holds one, stands with the other characters no text holds on
    // at most half of its lines (and it has more than one), and most of its other lines hold the separator, as in a
    // file damaged in places, whose rows holding a NUL are held back and named. Set the data format first.
    bool readsAsText() const;
    // The mark (";" or "|") that splits most rows into more fields than the chosen separator does, or a null
    // character when neither does: the file separates its fields with a mark that is not read.
    QChar markSeparatingFields();
    QVariantList entries();
    QVariantMap entryComponentsToEntryDictionary(const QStringList& row) const;
    static QByteArray lineToImportIdentificationDatav1(const QString& line);

    bool readsDatesByFormat() const override { return true; }
    int32_t chosenDateFormatCode() const override { return dateFormatCode(); }
    void settleChosenDateFormat(int32_t code) override { settleDateFormat(code); }

    // {"entries", "types"}, both always present.
    QVariantMap parse() override;

private:
    QString m_dataString = QStringLiteral("");
    int32_t m_dataFormat = 0;
    QList<int32_t> m_dataLayout;
    int32_t m_skipFirstRows = 0;
    bool m_entryKindRuleEnabled = false;
    int32_t m_entryKindRuleFieldIndex = -1;
    QString m_entryKindRuleValue = QStringLiteral("");
    struct Row {
        qsizetype start;
        int32_t fields;
    };
    const std::vector<Row>& rows();
    // The values of row `index`, or only the one of column `wanted` when it is not negative.
    QStringList rowValues(qsizetype index, qsizetype wanted);
    QChar separator() const { return m_dataFormat == 0 ? QChar(u',') : QChar(u'\t'); }

    std::optional<std::vector<Row>> m_rows;
    int32_t m_widestRowFieldCount = 0;
    bool m_lastRowUnended = false; // the last row is kept and no line break follows it
    uint64_t m_usedEncoding = 0;
};
