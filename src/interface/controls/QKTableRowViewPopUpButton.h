#pragma once

#include "interface/controls/QKPopUpButton.h"
#include "interface/views/VELMViewBasedTableView.h"

// The pop-up button of a table row (a category or a currency chosen from a list), drawn without a bezel as the row's
// text fields are. A click opens its menu and selects its row; on a selected row of an active table its title is
// white and bold with a shadow, like the row's text. It takes no typed text, so Return, Tab and Backtab pass it by.
class QKTableRowViewPopUpButton : public QKPopUpButton, public VELMRowControl {
    Q_OBJECT
public:
    explicit QKTableRowViewPopUpButton(QWidget* parent = nullptr);

    QWidget* rowControlWidget() override { return this; }
    bool rowControlAcceptsEditing() const override { return false; }
    void finishRowControlEditing() override { hidePopup(); }

    // Whether the title is drawn as on a selected row now.
    bool drawsSelectedRowTitle() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
