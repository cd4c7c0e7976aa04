#pragma once

#include "register/schedules/LGRCustomSchedulePatterns.h"

#include <QFrame>
#include <QPointer>

class LGRAccountSchedule;
class QAbstractButton;
class QButtonGroup;
#include <QEventLoop>
class QPushButton;
class QRadioButton;

// A pop-up editor of one kind of custom pattern: grids of check boxes whose button-group ids are the mask bits they
// stand for (the day-of-month grid's ids are bit numbers), the each-day / on-the radio buttons (ids 10 and 0), OK
// (Return) and Cancel. It runs in a local event loop that always ends: OK answers 1; Cancel, a click outside it
// (which goes nowhere else) and the application losing the focus answer 0. No grid can be emptied: clicking its last
// checked cell leaves it checked.
class LGRCustomScheduleEditor : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Week, Month, Quarter, Year };
    explicit LGRCustomScheduleEditor(Kind kind, QWidget* parent = nullptr);
    ~LGRCustomScheduleEditor() override;

    // The editor of a repeat interval code (21 week, 22 month, 23 year, 24 quarter); none for other codes. One per
    // kind, made on first use.
    static LGRCustomScheduleEditor* sharedEditorForIntervalType(int32_t repeatIntervalType);

    // The Customize button: runs the editor of the schedule's kind at the point with the pattern remembered in the
    // sheet's edit dictionary and, on OK, writes it into the schedule and the dictionary. Answers whether the schedule
    // changed; codes without an editor change nothing.
    static bool customizeSchedule(LGRAccountSchedule& schedule, QVariantMap& editDictionary, const QPoint& globalPoint);

    Kind kind() const { return m_kind; }
    LGRCustomSchedulePatterns::Values values() const { return m_values; }
    void setValues(const LGRCustomSchedulePatterns::Values& values);

    // Shows the editor with its top-left corner at the point (screen coordinates), kept inside the visible area of
    // the screen at the bottom and right; answers 1 for OK, 0 otherwise (also at once for a point on no screen).
    int runAtPoint(const QPoint& globalPoint);
    bool isRunning() const { return m_loop != nullptr; }
    void syncInterface();

    QButtonGroup* onDaysDaysGroup() const { return m_onDaysDays; }
    QButtonGroup* onDaysQualifiersGroup() const { return m_onDaysQualifiers; }
    QButtonGroup* eachDaysGroup() const { return m_eachDays; }
    QButtonGroup* inMonthsGroup() const { return m_inMonths; }
    QButtonGroup* intervalTypeGroup() const { return m_intervalType; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QButtonGroup* makeGrid(const QList<std::pair<int, QString>>& cells, int columns, class QGridLayout* into, int row);
    void gridToggled(QButtonGroup* group, int32_t& mask, int id, bool checked, bool bitNumbers);
    void stop(int code);

    Kind m_kind;
    LGRCustomSchedulePatterns::Values m_values;
    QButtonGroup* m_onDaysDays = nullptr;
    QButtonGroup* m_onDaysQualifiers = nullptr;
    QButtonGroup* m_eachDays = nullptr;
    QButtonGroup* m_inMonths = nullptr;
    QButtonGroup* m_intervalType = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<QEventLoop> m_loop;
    bool m_syncing = false;
};
