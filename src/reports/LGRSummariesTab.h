#pragma once

#include "reports/LGRAccountSummaryOptionsController.h"

#include <QWidget>
#include <sqlite3.h>
#include <functional>
#include <memory>

class LGRAccount;
class LGRAccountSummary;
class LGRAccountSummaryView;
class LGRAccountsDocument;
class LGRFilter;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStandardItemModel;
class QTableView;

// What a summaries tab needs from the register window that holds it.
class LGRSummariesTabHost {
public:
    virtual ~LGRSummariesTabHost() = default;
    virtual LGRAccountsDocument* document() = 0;
    // The account shown (the account tab's owner); none while the window shows all accounts.
    virtual LGRAccount* currentAccount() = 0;
    // The smart folder the register shows, which scopes the summary's entries; none by default. (A folder the account
    // shows scopes the account tab's summaries by itself.)
    virtual std::shared_ptr<LGRFilter> currentSmartFolder() { return nullptr; }
    // Shows the errors collected on this thread over the window (the error window by default).
    virtual void presentErrors(QWidget* window);
    // Asks the person to confirm the print on the printer given, already set to the document's page setup (paper,
    // orientation, margins); false cancels the print. By default the print dialog.
    virtual bool runPrintDialog(QPrinter& printer, QWidget* window);
};

// One summaries tab of the register window: the list of summaries, a quick summary of seven figures, the selected
// summary's report and the New, Duplicate, Options, Remove and Print buttons. The account tab lists the current
// account's summaries; the all-accounts tab the document's. Every change is written in one savepoint; when a write
// fails its errors are shown and the list stays as the document holds it.
class LGRSummariesTab : public QWidget, public LGRAccountSummaryOptionsControllerDelegate {
    Q_OBJECT
public:
    enum Mode { AccountTab, AllAccountsTab };

    LGRSummariesTab(Mode mode, LGRSummariesTabHost& host, QWidget* parent = nullptr);
    ~LGRSummariesTab() override;

    Mode mode() const { return m_mode; }
    // Entering the tab: quick summary, the selected summary's row, its report computed afresh.
    void enter();
    // The account tab's buttons act only with a current account.
    void syncInterface();
    void populateQuickSummary();
    // An account locked: the figures shown, or kept behind another tab, are told again without it, and the report
    // drawn goes until the tab is entered again.
    void letGoOfLockedFigures();
    void newSummary();
    void duplicateSummary();
    void editSummary();
    void removeSummary();
    void printSummary();
    // Makes the summary the selected one, scopes it, shows its report and stores the selection.
    void selectSummary(const std::shared_ptr<LGRAccountSummary>& summary);

    QList<std::shared_ptr<LGRAccountSummary>> summaries() const;
    std::shared_ptr<LGRAccountSummary> selectedSummary() const;
    QTableView* summariesTable() const { return m_table; }
    // The summaries list's width as the person gave it (the divider's last drag, else the width it opened with),
    // whether or not the tab was ever shown.
    int listWidth() const { return m_listWidth; }
    LGRAccountSummaryView* reportView() const { return m_view; }
    LGRAccountSummaryOptionsController* optionsController();
    QLabel* quickSummaryField(int index) const { return m_quick[index]; } // balance .. starting balance
    QPushButton* newButton() const { return m_new; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* optionsButton() const { return m_options; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* printButton() const { return m_print; }

    // The copy's name: "<name> copy", then "<name> copy 1", "... 2", unique among the names without regard to case.
    static QString duplicateName(const QString& name, const QStringList& taken);

    // The options sheet's questions and answers.
    std::optional<QList<std::shared_ptr<LGRAccountSummary>>> siblingAccountSummaries(
        LGRAccountSummaryOptionsController*) override;
    void accountSummaryOptionsControllerDidOK(LGRAccountSummaryOptionsController*) override;
    void accountSummaryOptionsControllerDidCancel(LGRAccountSummaryOptionsController*) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list becomes that wide (kept between the divider's stops), the report takes the rest.
    void setListWidth(int width);
    bool hasList() const;
    void sortList();
    void reloadTable();
    void selectRowOf(const std::shared_ptr<LGRAccountSummary>& summary);
    void scope(LGRAccountSummary& summary);
    void addToList(const std::shared_ptr<LGRAccountSummary>& summary);
    void removeFromList(const std::shared_ptr<LGRAccountSummary>& summary);
    void setSelected(const std::shared_ptr<LGRAccountSummary>& summary);
    // Runs the writes in one savepoint inside the tab's error scope; on failure shows the errors and answers false.
    bool write(const char* savepoint, const std::function<bool(sqlite3*)>& work);
    void holdGate();
    void releaseGate();
    void openOptionsSheet();
    void tableSelectionChanged();

    Mode m_mode;
    LGRSummariesTabHost& m_host;
    QTableView* m_table;
    QStandardItemModel* m_model;
    QScrollArea* m_scroll = nullptr;
    QSplitter* m_splitter = nullptr;
    int m_listWidth = 0;
    LGRAccountSummaryView* m_view;
    QLabel* m_quick[7];
    QPushButton* m_new;
    QPushButton* m_duplicate;
    QPushButton* m_options;
    QPushButton* m_remove;
    QPushButton* m_print;
    std::unique_ptr<LGRAccountSummaryOptionsController> m_optionsController;
    std::shared_ptr<LGRAccountSummary> m_editSummary;
    QVariantMap m_editOptionsBefore;
    QString m_editNameBefore;
    bool m_reloadingTable = false;
};
