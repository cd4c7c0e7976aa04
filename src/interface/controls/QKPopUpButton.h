#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariant>

class QAction;
class QMenu;

// A pop-up button whose type-to-select waits a short pause after the last key, so that several letters of an item
// can be typed. The user-defaults key "QKPopUpButtonUseCustomTypeSelectionDelay" switches the kit's search off (Qt's
// own search then runs) for every such button at once, also while the program runs.
class QKPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit QKPopUpButton(QWidget* parent = nullptr);

    static bool useCustomTypeSelectionDelay();
    float typeSelectionDelay() const { return delay; }
    void setTypeSelectionDelay(float seconds) { delay = seconds; }
    // A pull-down button: item 0 is its title and never chosen by typing.
    void setPullsDown(bool flag) { pullsDown_ = flag; }
    bool pullsDown() const { return pullsDown_; }
    QString typeSelection() const { return typed; }

    // The text shown in place of the selected item's title; a null string shows the title.
    void setDisplayString(const QString& text);
    QString displayString() const { return display; }

    // Searches the typed text now: the first item (after the title of a pull-down) whose title starts with it,
    // ignoring case, is selected and its action performed.
    void typeSelect();

    // Look-up and selection by tag (Qt::UserRole + 1) and represented object (Qt::UserRole).
    int indexOfItemWithTag(int tag) const;
    int indexOfItemWithRepresentedObject(const QVariant& object) const;
    // Keeps the current selection when no item carries the object.
    void selectItemWithRepresentedObject(const QVariant& object);
    QVariant selectedRepresentedObject() const;
    void addItemWithTag(const QString& title, int tag, const QVariant& representedObject = QVariant());

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void forget();

    float delay = 0.25f;
    QString typed;
    QElapsedTimer lastKey;
    QTimer pending;
    bool pullsDown_ = false;
    QString display;
};

// Menu additions used wherever pop-ups are filled.
namespace VELMNSMenuAdditions {
// Removes every action, then appends the given ones in order.
void setItems(QMenu* menu, const QList<QAction*>& actions);
void addItems(QMenu* menu, const QList<QAction*>& actions);
// The last action; null for an empty menu.
QAction* lastItem(const QMenu* menu);
} // namespace VELMNSMenuAdditions
