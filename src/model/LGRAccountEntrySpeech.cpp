// The text an entry is read aloud as: short labelled pieces, each closed by a spaced full stop so the voice pauses.
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"

#include <QCoreApplication>

namespace {

// The context string is part of the lookup key for translations, so changing it detaches these
// texts from their translated versions.
QString tr(const char* text)
{
    return QCoreApplication::translate("LGRAccountEntry", text);
}

QString labelledText(const QString& label, const QString& text)
{
    // Passing both strings in one arg call fills the places in a single pass, so a payee or
    // description that contains "%1" is read out unchanged.
    return QStringLiteral("%1:  %2 .  ").arg(label, text);
}

} // namespace

QString LGRAccountEntry::speakableAmountPiece() const
{
    // Two decimals are always spoken, so 12.5 becomes "12.50". An entry that is neither debit nor
    // deposit gives an empty piece, which the caller can append without a check.
    const QString amountText = QString::number(amount(), 'f', 2);
    if (isDebit())
        return labelledText(tr("Debit in the Amount of"), amountText);
    if (isDeposit())
        return labelledText(tr("Deposit in the Amount of"), amountText);
    return QString();
}

QString LGRAccountEntry::speakableTypePiece() const
{
    // A null creator means no type is set. A type that cannot be found is also left out, so no
    // label is spoken without a value.
    if (m_type.creator == QKNullCreator)
        return QString();
    const auto type = typeForIdee(m_type);
    return type ? labelledText(tr("Type"), type->name()) : QString();
}

QString LGRAccountEntry::asSpeakableString() const
{
    QString spoken;
    // An invalid day is skipped and the text starts with the amount.
    const QDateTime day = QKNSDateAdditions::dateWithDateNumber(m_date);
    if (day.isValid())
        spoken += QKNSDateAdditions::descriptionWithFormat(day, LGRLongDateFormat()) + QStringLiteral(".  ");
    spoken += speakableAmountPiece();
    spoken += speakableTypePiece();
    if (m_category.creator != QKNullCreator) {
        if (const auto category = categoryForIdee(m_category))
            spoken += labelledText(tr("Category"), category->name());
    }
    if (isCheck())
        spoken += QStringLiteral("%1:  %2 .  ").arg(tr("Check Number")).arg(m_checkNumber);
    // The direction picks the label, so the payee is left out when the entry is neither debit nor
    // deposit.
    if (!m_toFrom.isEmpty()) {
        if (isDebit())
            spoken += labelledText(tr("To"), m_toFrom);
        else if (isDeposit())
            spoken += labelledText(tr("From"), m_toFrom);
    }
    if (!m_description.isEmpty())
        spoken += labelledText(tr("Description"), m_description);
    // This piece is added unconditionally, whatever else was skipped.
    spoken += (cleared() ? tr("Resolved") : tr("Unresolved")) + QStringLiteral(" .  ");
    return spoken;
}
