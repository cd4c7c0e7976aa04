/*
 * Shows three check boxes for the duplicate search and converts them to and from
 * LGRImportDuplicateOptions. The first box's toggled signal runs sync, which enables or greys out
 * the other two.
 */
#include "import/windows/LGRImportDuplicateOptionsBox.h"

#include <QCheckBox>
#include <QVBoxLayout>

LGRImportDuplicateOptionsBox::LGRImportDuplicateOptionsBox(QWidget* parent)
    : QWidget(parent)
{
    m_findDuplicates = new QCheckBox(tr("Find duplicates"), this);
    m_onlyDateAndAmount = new QCheckBox(tr("Match only date and amount"), this);
    m_onlyImportedEntries = new QCheckBox(tr("Compare only with imported entries"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_findDuplicates);
    layout->addWidget(m_onlyDateAndAmount);
    layout->addWidget(m_onlyImportedEntries);
    connect(m_findDuplicates, &QCheckBox::toggled, this, [this] { sync(); });
}

void LGRImportDuplicateOptionsBox::setOptions(const LGRImportDuplicateOptions& options)
{
    m_findDuplicates->setChecked(options.findDuplicates);
    m_onlyDateAndAmount->setChecked(options.onlyDateAndAmount);
    m_onlyImportedEntries->setChecked(options.onlyImportedEntries);
    // toggled is sent only when the state really changes, so setting the value the first box
    // already has would leave the other two as they were. In a new box they start out enabled, and
    // this call greys them when the search is off.
    sync();
}

LGRImportDuplicateOptions LGRImportDuplicateOptionsBox::options() const
{
    return { m_findDuplicates->isChecked(), m_onlyDateAndAmount->isChecked(), m_onlyImportedEntries->isChecked() };
}

void LGRImportDuplicateOptionsBox::sync()
{
    m_onlyDateAndAmount->setEnabled(m_findDuplicates->isChecked());
    m_onlyImportedEntries->setEnabled(m_findDuplicates->isChecked());
}
