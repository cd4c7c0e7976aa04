#include "interface/controls/QKSegmentedControl.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>

QKSegmentedControl::QKSegmentedControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group.setExclusive(true);
    connect(&group, &QButtonGroup::idClicked, this, &QKSegmentedControl::action);
}

int QKSegmentedControl::addSegment(const QString& label, int tag)
{
    auto* segment = new QToolButton(this);
    segment->setText(label);
    segment->setCheckable(true);
    group.addButton(segment, tag);
    ordered.append(segment);
    layout()->addWidget(segment);
    return static_cast<int>(ordered.size() - 1);
}

int QKSegmentedControl::selectedSegmentTag() const
{
    QAbstractButton* checked = group.checkedButton();
    return checked ? group.id(checked) : -1;
}

int QKSegmentedControl::segmentWithTag(int tag) const
{
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (group.id(ordered.at(i)) == tag)
            return static_cast<int>(i);
    }
    return -1;
}

void QKSegmentedControl::selectSegmentWithTag(int tag)
{
    if (QAbstractButton* segment = group.button(tag))
        segment->setChecked(true);
}

QAbstractButton* QKSegmentedControl::segmentAt(int index) const
{
    return index >= 0 && index < ordered.size() ? ordered.at(index) : nullptr;
}

void QKSegmentedControl::setKeyEquivalentForSegmentWithTag(const QString& key, Qt::KeyboardModifiers modifiers, int tag)
{
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        if (bindings.at(i).key.compare(key, Qt::CaseInsensitive) == 0 && bindings.at(i).modifiers == modifiers) {
            delete bindings.at(i).shortcut;
            bindings.removeAt(i);
            break;
        }
    }
    // The key sequence carries the exact modifiers, so Ctrl-Shift-2 never answers a Ctrl-2 binding.
    auto* shortcut = new QShortcut(QKeySequence(QKeySequence(key)[0].key() | modifiers.toInt()), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, tag] { performBinding(tag); });
    bindings.append({key, modifiers, tag, shortcut});
}

int QKSegmentedControl::segmentTagForKeyEquivalent(const QString& key, Qt::KeyboardModifiers modifiers) const
{
    for (const Binding& binding : bindings) {
        if (binding.key.compare(key, Qt::CaseInsensitive) == 0 && binding.modifiers == modifiers)
            return binding.tag;
    }
    return -1;
}

void QKSegmentedControl::performBinding(int tag)
{
    if (selectedSegmentTag() == tag || !group.button(tag))
        return;
    selectSegmentWithTag(tag);
    Q_EMIT action(tag);
}
