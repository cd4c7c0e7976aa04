#pragma once

#include <QButtonGroup>
#include <QImage>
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
    QString labelForSegment(int index) const;

    // A segment may show a picture in place of its word; the word stays its accessible name and tool tip, so a
    // segment without a picture (or given a null image) shows the word again. The image (2x for the sheets' artwork)
    // is drawn pixel for pixel where the device has its ratio, and from a copy scaled down once on a 1x device.
    void setImageForSegment(int index, const QImage& image);
    QImage imageForSegment(int index) const;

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
    QList<QString> labels;
    QList<QImage> images;
    QList<Binding> bindings;
};

class QGridLayout;

// A grid of buttons (radio buttons or check boxes) moved through by the keyboard one cell at a time: the key cell
// skips disabled, unfocusable and transparent cells, and Tab walks the cells before leaving the matrix.
class QKMatrix : public QWidget {
    Q_OBJECT
public:
    QKMatrix(int columns, QWidget* parent = nullptr);

    // Adds the cell at the next place, row by row, its tag its id in cellGroup() (its index when no tag is given).
    // An exclusive matrix keeps one checked cell, as radio buttons do.
    void addCell(QAbstractButton* cell, int tag = -1);
    void setExclusive(bool flag) { group.setExclusive(flag); }
    // The cells by tag, and their clicked and toggled signals.
    QButtonGroup* cellGroup() { return &group; }
    QAbstractButton* cellAt(int index) const { return cells.value(index); }
    int cellCount() const { return static_cast<int>(cells.size()); }
    int columns() const { return columnCount; }
    // A transparent cell is neither drawn nor ever the key cell.
    static void setCellTransparent(QAbstractButton* cell, bool flag);
    static bool isCellTransparent(const QAbstractButton* cell);
    // A cell that refuses the keyboard is never the key cell either.
    static void setCellRefusesFirstResponder(QAbstractButton* cell, bool flag);
    bool isEligibleKeyCell(const QAbstractButton* cell) const;

    QAbstractButton* keyCell() const { return key; }
    // An ineligible cell is ignored.
    void setKeyCell(QAbstractButton* cell);
    QAbstractButton* selectPreviousKeyCell();
    QAbstractButton* selectNextKeyCell();
    void setTabKeyTraversesCells(bool flag) { tabTraverses = flag; }
    bool tabKeyTraversesCells() const { return tabTraverses; }

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup group;
    QGridLayout* grid;
    QList<QAbstractButton*> cells;
    QAbstractButton* key = nullptr;
    int columnCount;
    bool tabTraverses = true;
};
