#pragma once

#include <QLineEdit>
#include <QMenu>
#include <QPointer>


// The register's search field: a line edit with a search menu of the register's quick filters behind the magnifier
// at its leading end. Down opens that menu straight away (the register fills and answers it); Ctrl+Backspace erases
// everything before the cursor; every other key edits as in a plain field.
class LGRQuickFilterField : public QLineEdit {
    Q_OBJECT
public:
    explicit LGRQuickFilterField(QWidget* parent = nullptr);

    void setSearchMenu(QMenu* menu) { m_menu = menu; }
    QMenu* searchMenu() const { return m_menu; }
    // Shows the search menu below the field's leading end; it stays open until the user picks or dismisses it.
    void showSearchMenu();

Q_SIGNALS:
    void searchMenuShown();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool isEraseToStart(const QKeyEvent* event);

    QPointer<QMenu> m_menu;
};
