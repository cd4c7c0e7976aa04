#pragma once

#include <QButtonGroup>
#include <QKeySequence>
#include <QList>
#include <QWidget>

class QShortcut;

// A segmented control whose segments are known by tag, with keys bound to segments: a bound key selects its segment
// and sends the action (nothing when that segment is already selected). Modifiers must match exactly.
class QKSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit QKSegmentedControl(QWidget* parent = nullptr);

    int addSegment(const QString& label, int tag);
    int segmentCount() const { return static_cast<int>(group.buttons().size()); }
    // −1 with no selection.
    int selectedSegmentTag() const;
    // Index of the first segment with the tag; −1 when none.
    int segmentWithTag(int tag) const;
    void selectSegmentWithTag(int tag);
    QAbstractButton* segmentAt(int index) const;

    void setKeyEquivalentForSegmentWithTag(const QString& key, Qt::KeyboardModifiers modifiers, int tag);
    int segmentTagForKeyEquivalent(const QString& key, Qt::KeyboardModifiers modifiers) const;

Q_SIGNALS:
    // The user chose a segment (a click or a bound key).
    void action(int tag);

private:
    struct Binding {
        QString key;
        Qt::KeyboardModifiers modifiers;
        int tag;
        QShortcut* shortcut;
    };
    void performBinding(int tag);

    QButtonGroup group;
    QList<QAbstractButton*> ordered;
    QList<Binding> bindings;
};
