#pragma once

#include "interface/controls/VELMTextDatePicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <memory>

class LGRAccount;
class LGRFilter;
class LGRFilterCondition;
class LGRFilterConditionGroup;
class LGRFilterConditionGroupView;
class LGRFilterView;
class QLabel;

// The host of a filter editor (the smart-folder sheet): it hears every size change, before and after, and every
// change of the filter. Every answer is optional.
class LGRFilterViewDelegate {
public:
    virtual ~LGRFilterViewDelegate() = default;
    virtual void filterViewWillResize(LGRFilterView*, const QSize&) { }
    virtual void filterViewDidResize(LGRFilterView*, const QSize&) { }
    virtual void filterViewFilterDidChange(LGRFilterView*, LGRFilter*) { }
};

// The widgets of the filter editor are placed by hand: each knows its layout with the origin at its bottom left and
// y upwards, and `LGRFilterGeometry::flipped` turns that into Qt's coordinates. Sizes are fixed (678 wide), so the
// host can grow its sheet by exactly what the editor announces.
namespace LGRFilterGeometry {
constexpr int width = 678;
constexpr int rowHeight = 34;
QRect flipped(const QWidget* parent, int x, int y, int width, int height);
void place(QWidget* child, int x, int y, int width, int height);
// The unflipped y of a child.
int y(const QWidget* child);
} // namespace LGRFilterGeometry

// One condition: field pop-up, comparison pop-up, the value controls the comparison needs, remove and add buttons.
// Every change is written into the condition at once; stored values are in the model's fixed form, shown values in
// the user's locale.
class LGRFilterConditionView : public QWidget {
    Q_OBJECT
public:
    enum Tag { FieldTag = 100, ComparisonTag = 200, ValueTag = 300, UnitTag = 400, AddTag = 1000, RemoveTag = 1001 };

    LGRFilterConditionView(const std::shared_ptr<LGRFilterCondition>& condition, LGRFilterConditionGroupView* group,
        QWidget* parent = nullptr);

    const std::shared_ptr<LGRFilterCondition>& condition() const { return m_condition; }
    void setCondition(const std::shared_ptr<LGRFilterCondition>& condition);
    void refreshUI();
    void hideRemoveButton();
    void showRemoveButton();
    bool isRemoveButtonHidden() const { return m_removeHidden; }
    LGRAccount* account() const;

    QComboBox* categoryButton() const { return m_category; }
    QComboBox* logicQualifierButton() const { return m_comparison; }
    QLineEdit* dataField() const { return m_data; }
    QComboBox* subQualifierButton() const { return m_unit; }
    VELMTextDatePicker* datePicker() const { return m_date; }
    VELMTextDatePicker* datePicker2() const { return m_date2; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* removeButton() const { return m_remove; }

    // The amount conversions: stored text in the fixed form ("#,##0.00", C locale) and shown text in the user's.
    static QString storedAmount(const QString& shownText);
    static QString shownAmount(const QString& storedText);

private:
    void conditionUI(int tag, QWidget* sender);
    QComboBox* popUp(int tag, const QList<std::pair<QString, int>>& menu, int selected);
    QString typedText() const;

    std::shared_ptr<LGRFilterCondition> m_condition;
    LGRFilterConditionGroupView* m_group;
    QPointer<QComboBox> m_category, m_comparison, m_unit;
    QPointer<QLineEdit> m_data;
    QPointer<VELMTextDatePicker> m_date, m_date2;
    QPointer<QToolButton> m_add, m_remove;
    bool m_removeHidden = false;
    bool m_building = false;
};

// One condition group in a framed box of rows; adds and removes conditions a row at a time.
class LGRFilterConditionGroupView : public QWidget {
    Q_OBJECT
public:
    LGRFilterConditionGroupView(
        const std::shared_ptr<LGRFilterConditionGroup>& group, LGRFilterView* filterView, QWidget* parent = nullptr);

    const std::shared_ptr<LGRFilterConditionGroup>& conditionGroup() const { return m_group; }
    LGRFilterView* filterView() const { return m_filterView; }
    const QList<LGRFilterConditionView*>& conditionViews() const { return m_rows; }
    void insertNewConditionAtIndex(qsizetype index);
    void removeConditionAtIndex(qsizetype index);
    void conditionDidChange(LGRFilterConditionView* row);
    void arrangeViews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutFrame();
    void resizeTo(int height);

    std::shared_ptr<LGRFilterConditionGroup> m_group;
    LGRFilterView* m_filterView;
    QList<LGRFilterConditionView*> m_rows;
    QList<QLabel*> m_frame;
};

// The filter editor: the filter's name, then a box per condition group. It edits the filter in place.
class LGRFilterView : public QWidget {
    Q_OBJECT
public:
    explicit LGRFilterView(const std::shared_ptr<LGRFilter>& filter = nullptr, QWidget* parent = nullptr);

    const std::shared_ptr<LGRFilter>& filter() const { return m_filter; }
    void setFilter(const std::shared_ptr<LGRFilter>& filter);
    void setDelegate(LGRFilterViewDelegate* delegate) { m_delegate = delegate; }
    const QList<LGRFilterConditionGroupView*>& conditionGroupViews() const { return m_groups; }
    QWidget* nameView() const { return m_nameView; }
    QLineEdit* nameField() const { return m_nameField; }
    QWidget* initialFirstResponder() const;
    void refreshUI();
    void arrangeViews();
    void hideNameView();
    void showNameView();

    // From the group views.
    void conditionGroupDidChange(LGRFilterConditionGroupView* group);
    void conditionGroupViewWillResize(LGRFilterConditionGroupView* group, const QSize& size);
    void conditionGroupViewDidResize(LGRFilterConditionGroupView* group, const QSize& oldSize);

private:
    void nameEdited();

    std::shared_ptr<LGRFilter> m_filter;
    LGRFilterViewDelegate* m_delegate = nullptr;
    QList<LGRFilterConditionGroupView*> m_groups;
    QWidget* m_nameView = nullptr;
    QLineEdit* m_nameField = nullptr;
    bool m_nameShown = true;
};
