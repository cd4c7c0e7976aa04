#pragma once

#include "model/LGRAccountEntryType.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

class LGRImportEntry;
class LGRImportPreviewController;

// What one of the preview's entry sheets holds when OK stores it: the values of its controls with the model's signs
// (a debit's amounts negative) and its split lines as dictionaries whose "category" is a full name.
struct LGRImportPreviewSheetValues {
    bool debitSheet = true;
    int32_t date = 0;
    // No value: the type pop-up had no selected item and the type stays; a null type: "None".
    std::optional<std::shared_ptr<LGRAccountEntryType>> type;
    // Debit sheet only; the deposit sheet makes the entry no check and leaves its number.
    bool isCheck = false;
    int32_t checkNumber = -1;
    double amount = 0.0;
    QString description;
    QString toFrom;
    QString category;
    bool cleared = false;
    bool taxDeductible = false;
    QString notes;
    QList<QVariantMap> splitLines;
};

// The split lines of the preview's sheets and what the clipboard may bring into them.
namespace LGRImportPreviewSplitLines {

// The keys of a split line as the sheets edit it.
inline const QString category = QStringLiteral("category");
inline const QString toFrom = QStringLiteral("toFrom");
inline const QString description = QStringLiteral("description");
inline const QString amount = QStringLiteral("amount");
inline const QString exchangedAmount = QStringLiteral("exchangedAmount");

// The clipboard type of split lines, and the version this program writes and reads.
inline const QString dataType = QStringLiteral("com.orlix.ledgerwick.splitlineitemdata");
inline const QString versionType = QStringLiteral("com.orlix.ledgerwick.versiondata");
inline constexpr qsizetype maximumLines = 1000;
inline constexpr qsizetype maximumTextLength = 4096;
inline constexpr double maximumAmount = 1e13;

// The lines a clipboard carries, read as outside input: version 1 only, an array of at most maximumLines
// dictionaries, texts only when they are strings (bounded), amounts only finite numbers within maximumAmount (a line
// without one is malformed); every other key is dropped. A clipboard with any malformed part gives no lines at all.
QList<QVariantMap> fromPasteboard(const QMimeData* pasteboard);

// An amount typed into a split line's cell (already read by the currency formatter, none when it did not read),
// stored with the sheet's sign: text that does not read keeps the line's old amount.
void storeTypedAmount(QVariantMap& line, const std::optional<double>& typed, bool debitSheet);

// The sum of the lines' stored amounts, and whether a sheet refuses it (a debit's shown total below zero, a deposit's
// stored total below zero, each by more than 0.001).
double storedTotal(const QList<QVariantMap>& lines);
bool refusesTotal(const QList<QVariantMap>& lines, bool debitSheet);

} // namespace LGRImportPreviewSplitLines
