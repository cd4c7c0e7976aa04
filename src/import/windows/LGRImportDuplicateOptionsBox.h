#pragma once

#include "import/controllers/LGRImportOptionsController.h"

#include <QWidget>

class QCheckBox;

// The duplicate search of an import: find duplicates, and, only while that is on, the two narrower choices. Their
// states count even while they are disabled, as the stored settings keep them.
class LGRImportDuplicateOptionsBox : public QWidget {
    Q_OBJECT
public:
    explicit LGRImportDuplicateOptionsBox(QWidget* parent = nullptr);

    void setOptions(const LGRImportDuplicateOptions& options);
    LGRImportDuplicateOptions options() const;

    QCheckBox* findDuplicatesButton() const { return m_findDuplicates; }
    QCheckBox* onlyDateAndAmountButton() const { return m_onlyDateAndAmount; }
    QCheckBox* onlyImportedEntriesButton() const { return m_onlyImportedEntries; }

private:
    void sync();

    QCheckBox* m_findDuplicates;
    QCheckBox* m_onlyDateAndAmount;
    QCheckBox* m_onlyImportedEntries;
};
