/*
 * Keeps the origin of an imported entry, converts it to and from a dictionary and compares two
 * origins. Amounts are rounded on the way in, which lets the comparison test them exactly. A
 * missing hash is a null array, and both reading and copying turn an empty one into null, because
 * the comparison tells the two apart.
 */
#include "model/LGRImportIdentificationData.h"

#include "foundation/QKRounding.h"

namespace {
// Reading and writing share these keys; changing one would make values in existing dictionaries go
// unread.
const QString kVersion = QStringLiteral("importIdentificationDataVersion");
const QString kImportedDate = QStringLiteral("importIdentificationDataImportedDate");
const QString kOriginalDate = QStringLiteral("importIdentificationDataOriginalDate");
const QString kOriginalAmount = QStringLiteral("importIdentificationDataOriginalAmount");
const QString kOriginalDataHash = QStringLiteral("importIdentificationDataOriginalDataHash");
} // namespace

std::shared_ptr<LGRImportIdentificationData> LGRImportIdentificationData::importIdentificationDataWithDictionary(
    const QVariantMap& dictionary)
{
    return std::make_shared<LGRImportIdentificationData>(dictionary);
}

// The same values as a trip through the dictionary form gives, without building one: an import copies this for
// every entry it makes.
std::shared_ptr<LGRImportIdentificationData> LGRImportIdentificationData::copy() const
{
    auto copy = std::make_shared<LGRImportIdentificationData>(*this);
    if (copy->m_originalDataHash.isEmpty())
        copy->m_originalDataHash = QByteArray();
    return copy;
}

void LGRImportIdentificationData::initWithDictionary(const QVariantMap& dictionary)
{
    // An absent key leaves the member as it was, so filling an object already in use merges into
    // it. A present value that does not convert to a number gives 0.
    if (dictionary.contains(kVersion))
        m_version = dictionary.value(kVersion).toInt();
    if (dictionary.contains(kImportedDate))
        m_importedDate = dictionary.value(kImportedDate).toInt();
    if (dictionary.contains(kOriginalDate))
        m_originalDate = dictionary.value(kOriginalDate).toInt();
    // Goes through the setter so that the amount is rounded to cents.
    if (dictionary.contains(kOriginalAmount))
        setOriginalAmount(dictionary.value(kOriginalAmount).toDouble());
    if (dictionary.contains(kOriginalDataHash)) {
        const QByteArray hash = dictionary.value(kOriginalDataHash).toByteArray();
        m_originalDataHash = hash.isEmpty() ? QByteArray() : hash;
    }
}

QVariantMap LGRImportIdentificationData::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(kVersion, m_version);
    dictionary.insert(kImportedDate, m_importedDate);
    dictionary.insert(kOriginalDate, m_originalDate);
    dictionary.insert(kOriginalAmount, m_originalAmount);
    // Null means no hash, and the key is then left out.
    if (!m_originalDataHash.isNull())
        dictionary.insert(kOriginalDataHash, m_originalDataHash);
    return dictionary;
}

void LGRImportIdentificationData::setOriginalAmount(double amount)
{
    // For example, 12.344 is kept as 12.34.
    m_originalAmount = QKRoundToCents(amount);
}

bool LGRImportIdentificationData::isEqualToImportIdentificationData(const LGRImportIdentificationData& other) const
{
    if (m_version != other.m_version || m_originalDate != other.m_originalDate
        || m_originalAmount != other.m_originalAmount)
        return false;
    // QByteArray's == treats null and empty as equal, so null is tested first. Two records without
    // a hash match on version, date and amount alone; one with and one without never match.
    if (m_originalDataHash.isNull() || other.m_originalDataHash.isNull())
        return m_originalDataHash.isNull() && other.m_originalDataHash.isNull();
    return m_originalDataHash == other.m_originalDataHash;
}
