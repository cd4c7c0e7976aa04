#pragma once

#include <QDialog>
#include <QList>
#include <memory>

class LGRAccountSummary;
class LGRAccountSummaryOptionsController;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VELMTextDatePicker;

// What the options sheet asks of its owner; every answer has a default, so an owner implements only what it needs.
class LGRAccountSummaryOptionsControllerDelegate {
public:
    virtual ~LGRAccountSummaryOptionsControllerDelegate() = default;
    // The summaries among which the name must be unique; nullopt when names are not checked.
    virtual std::optional<QList<std::shared_ptr<LGRAccountSummary>>> siblingAccountSummaries(
        LGRAccountSummaryOptionsController*)
    {
        return std::nullopt;
    }
    // The options were copied into the summary and the sheet has ended.
    virtual void accountSummaryOptionsControllerDidOK(LGRAccountSummaryOptionsController*) { }
    // The sheet has ended without changes.
    virtual void accountSummaryOptionsControllerDidCancel(LGRAccountSummaryOptionsController*) { }
};

// The sheet that edits one summary's options: name, date range, what is shown, grouping, subtotals, period and text
// filter. Controls carry the option values as their tags (QButtonGroup ids, QComboBox item data). It only changes
// the summary, and only on a valid OK; storing it is the owner's work.
class LGRAccountSummaryOptionsController : public QDialog {
    Q_OBJECT
public:
    explicit LGRAccountSummaryOptionsController(QWidget* parent = nullptr);
    ~LGRAccountSummaryOptionsController() override;

    void setAccountSummary(const std::shared_ptr<LGRAccountSummary>& summary) { m_summary = summary; }
    const std::shared_ptr<LGRAccountSummary>& accountSummary() const { return m_summary; }
    void setDelegate(LGRAccountSummaryOptionsControllerDelegate* delegate) { m_delegate = delegate; }

    // Fills the controls; with a window, shows the sheet on it and returns at once.
    void runModalForWindow(QWidget* window);
    void populate();
    // Validates, copies the controls into the summary, ends the sheet and tells the delegate. A refusal shows an
    // alert, moves the focus to the field at fault and keeps the sheet open; answers whether it was accepted.
    bool OK();
    void cancel();

    QLineEdit* nameField() const { return m_name; }
    QComboBox* dateRangeButton() const { return m_dateRange; }
    VELMTextDatePicker* startDateField() const { return m_start; }
    VELMTextDatePicker* endDateField() const { return m_end; }
    QButtonGroup* showStyleGroup() const { return m_showStyle; }
    QButtonGroup* showResolvedGroup() const { return m_showResolved; }
    QButtonGroup* showTaxDeductibleGroup() const { return m_showTaxDeductible; }
    QButtonGroup* showChecksGroup() const { return m_showChecks; }
    QCheckBox* showDebitsButton() const { return m_showDebits; }
    QCheckBox* showDepositsButton() const { return m_showDeposits; }
    QComboBox* groupEntriesButton() const { return m_groupEntries; }
    QLabel* groupEntriesLabel() const { return m_groupEntriesLabel; }
    QCheckBox* subtotalButton(int index) const { return m_subtotals[index]; } // descriptions, types, to/from, categories
    QCheckBox* includeSubcategoriesButton() const { return m_includeSubcategories; }
    QComboBox* subtotalPeriodStyleButton() const { return m_period; }
    QCheckBox* filterButton() const { return m_filter; }
    QComboBox* filterTypeButton() const { return m_filterType; }
    QLineEdit* filterDataField() const { return m_filterData; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The alert shown for a refusal: statement and message (tests and the gallery read them).
    static std::pair<QString, QString> lastRefusal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { cancel(); }

private:
    void dateRangeChanged();
    void updateEnabling();
    void refuse(QWidget* field, const QString& statement, const QString& message);
    void save();
    void close();
    void rebuildGroupEntriesMenu();

    std::shared_ptr<LGRAccountSummary> m_summary;
    LGRAccountSummaryOptionsControllerDelegate* m_delegate = nullptr;
    QLineEdit* m_name;
    QComboBox* m_dateRange;
    VELMTextDatePicker* m_start;
    VELMTextDatePicker* m_end;
    QButtonGroup* m_showStyle;
    QButtonGroup* m_showResolved;
    QButtonGroup* m_showTaxDeductible;
    QButtonGroup* m_showChecks;
    QCheckBox* m_showDebits;
    QCheckBox* m_showDeposits;
    QComboBox* m_groupEntries;
    QLabel* m_groupEntriesLabel;
    QCheckBox* m_subtotals[4];
    QCheckBox* m_includeSubcategories;
    QComboBox* m_period;
    QCheckBox* m_filter;
    QComboBox* m_filterType;
    QLineEdit* m_filterData;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_sheetShown = false;
};
