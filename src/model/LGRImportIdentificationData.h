#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <cstdint>
#include <memory>

// What an imported entry keeps of where it came from, so that importing the same file again recognises it even
// after the user changed its date or amount. Stored in five columns of the entry's row.
class LGRImportIdentificationData {
public:
    // The format of the identification, set by the reader that made it.
    enum : int32_t {
        QIFVersion = 1001,
        QuickenEssentialsVersion = 2001,
        OFXVersion = 3001,
        DelimitedTextVersion = 4001,
        QuickenVersion = 5001,
    };

    LGRImportIdentificationData() = default;
    explicit LGRImportIdentificationData(const QVariantMap& dictionary) { initWithDictionary(dictionary); }
    static std::shared_ptr<LGRImportIdentificationData> importIdentificationDataWithDictionary(
        const QVariantMap& dictionary);
    std::shared_ptr<LGRImportIdentificationData> copy() const;

    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    int32_t version() const { return m_version; }
    void setVersion(int32_t version) { m_version = version; }
    int32_t importedDate() const { return m_importedDate; }
    void setImportedDate(int32_t date) { m_importedDate = date; }
    int32_t originalDate() const { return m_originalDate; }
    void setOriginalDate(int32_t date) { m_originalDate = date; }
    double originalAmount() const { return m_originalAmount; }
    void setOriginalAmount(double amount);
    // The SHA-1 digest of the imported record; a null QByteArray when there is none.
    QByteArray originalDataHash() const { return m_originalDataHash; }
    void setOriginalDataHash(const QByteArray& hash) { m_originalDataHash = hash; }

    // The imported date is left out: the same record imported on another day is the same record.
    bool isEqualToImportIdentificationData(const LGRImportIdentificationData& other) const;

private:
    int32_t m_version = 0;
    int32_t m_importedDate = 0;
    int32_t m_originalDate = 0;
    double m_originalAmount = 0.0;
    QByteArray m_originalDataHash;
};
