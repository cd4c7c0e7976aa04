#pragma once

#include "register/LGRAccountEntryOutlineViewController.h"

#include <functional>

class LGRImportEntry;
class LGRImportPreviewController;

// The preview list's rows: the register's entry list over the preview's entries, whose categories, types and currency
// the preview answers, with check boxes in the "import", "cleared" and "taxDeductible" columns of entry rows (split
// line rows have none). A click on a check box is handed to the toggle function; the list itself changes nothing.
class LGRImportPreviewListModel : public LGRAccountEntryOutlineViewController {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString& column, const std::shared_ptr<LGRImportEntry>& entry)>;

    LGRImportPreviewListModel(LGRImportPreviewController& preview, QObject* parent = nullptr);

    static bool isCheckColumn(const QString& identifier);
    void setToggle(Toggle toggle) { m_toggle = std::move(toggle); }
    std::shared_ptr<LGRImportEntry> importEntryAt(const QModelIndex& index) const;
    QList<std::shared_ptr<LGRImportEntry>> selectedImportEntries() const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The "taxDeductible" column's header is the image "taxrelated_12x11" in place of a title.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // The rows show the categories the preview will give the entries, and figures in the account's currency: the
    // register's own texts and measures of its rows then serve the preview's.
    QString categoryFullNameOf(const LGRAccountEntry& entry, const UIID& idee) const override;
    LGRAccount* figureAccountOf(const LGRAccountEntry& entry) const override;

private:
    LGRImportPreviewController& m_preview;
    Toggle m_toggle;
};
