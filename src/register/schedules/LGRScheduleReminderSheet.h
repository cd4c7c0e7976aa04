#pragma once

#include "model/LGRAccountEntry.h"
#include "register/schedules/LGRReminderTiming.h"

#include <QJsonValue>
#include <QVariantList>
#include <QWidget>
#include <memory>
#include <optional>

class LGRScheduleReminderDataSource;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class VELMChiseledTextPopUpButton;
class VELMTableView;

// What the reminder sheet needs of the register window, beyond what the reminder timing needs. The window controller
// implements it.
class LGRScheduleReminderHost : public LGRReminderTimingHost {
public:
    // After a commit: the schedules table reloads, the register, lists and balances refresh.
    virtual void reminderDidCommit() { }
    // The account view state changed and must be stored.
    virtual void reminderViewStateChanged() { }
    // The window the sheet is attached to; none shows it as a window of its own.
    virtual QWidget* reminderParentWindow() { return nullptr; }
};

// The sheet where due scheduled occurrences are reviewed, marked, skipped, edited in place and committed. OK writes
// everything in one savepoint; when that fails the errors show and the sheet stays open with its marks, nothing
// committed in memory or on disk. Whichever way it closes it remembers the reminder choice and the closing time in the
// view state and re-arms the reminder timing.
class LGRScheduleReminderSheet : public QWidget {
    Q_OBJECT
public:
    explicit LGRScheduleReminderSheet(LGRScheduleReminderHost* host, QWidget* parent = nullptr);
    ~LGRScheduleReminderSheet() override;

    void setTiming(LGRReminderTiming* timing) { m_timing = timing; }

    // Its part of the record kept beside the working copy at the program's end, and the account whose list that part
    // was kept from (none in a part that does not name it).
    static const QString keptWorkName;
    static std::optional<UIID> accountOfKeptWork(const QJsonValue& work);
    LGRScheduleReminderDataSource* dataSource() const { return m_dataSource; }
    VELMTableView* list() const { return m_list; }

    // The caller has closed the save/sync gate.
    void open();
    void populate();
    // Answers whether the sheet closed (false: the commit failed and the sheet stays).
    bool ok();
    void cancel();
    void commitSelected();
    void commitAll();
    void commitToggle(const std::shared_ptr<LGRAccountEntry>& entry);
    void skipSelected();
    void balanceFieldUpdate();
    void syncInterface();
    // The value the balance field shows (rounded to cents), and its text.
    double balanceValue() const;
    QString balanceText() const;

    QPushButton* okButton() const { return m_ok; }
    QPushButton* commitButton() const { return m_commit; }
    QPushButton* commitAllButton() const { return m_commitAll; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* cancelButton() const { return m_cancel; }
    QComboBox* intervalPopUp() const { return m_interval; }
    VELMChiseledTextPopUpButton* balancePopUp() const { return m_balanceMode; }
    QSlider* lookAheadSlider() const { return m_slider; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeSheet();
    // A press on these rows unticks them: there are some and all are ticked. Otherwise it ticks them all.
    bool pressUnmarks(const LGRAccountEntryList& occurrences) const;
    void toggleMarks(const LGRAccountEntryList& occurrences);
    LGRAccountEntryList selectedOccurrences() const;
    // The Commit and Commit All buttons offer Uncommit when their press would untick.
    void syncCommitTitles();
    QList<int> selectedRows() const;
    void selectRow(int row);
    // At the program's end with nobody there to answer: the list's marks, skips and cells as they are now are written
    // beside the document's working copy, which is then kept as unsaved work for the next start; nothing is
    // committed. Answers whether they were kept.
    bool keepWorkForNextStart() const;
    // The list just filled takes back what was kept so at an earlier end from the same account's list, occurrence by
    // occurrence (by its schedule and its place among that schedule's occurrences), and its part of the record beside
    // the working copy goes.
    void takeBackKeptWork(const QString& workingPath);

    LGRScheduleReminderHost* m_host;
    LGRReminderTiming* m_timing = nullptr;
    LGRScheduleReminderDataSource* m_dataSource;
    VELMTableView* m_list;
    QSlider* m_slider;
    QSpinBox* m_lookAheadField;
    QLabel* m_lookAheadMax;
    QComboBox* m_lookAheadType;
    VELMChiseledTextPopUpButton* m_balanceMode;
    QLabel* m_balance;
    QComboBox* m_interval;
    QPushButton* m_commit;
    QPushButton* m_commitAll;
    QPushButton* m_skip;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_open = false;
    // What the list held when it was last filled: the sheet's work is what it holds now against this.
    QVariantList m_heldAtPopulate;
    // The occurrences as the list was last filled, in its order.
    LGRAccountEntryList m_populated;
};
