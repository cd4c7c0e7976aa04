#pragma once

#include "interface/controls/QKTextField.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <optional>

class LGREntryDetailComboBoxCell;
class QFrame;
class QPushButton;

// What the entry-detail box asks of whoever edits through it; every answer is optional.
class LGREntryDetailComboBoxCellEditingDelegate {
public:
    virtual ~LGREntryDetailComboBoxCellEditingDelegate() = default;
    // Whether to offer replacing every other spelling of the text; no answer means no.
    virtual std::optional<bool> shouldPresentReplaceOptionForString(const QString&, LGREntryDetailComboBoxCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> replaceMessageForEntryDetailComboBoxCell(LGREntryDetailComboBoxCell*, const QString&)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> replaceButtonToolTipForEntryDetailComboBoxCell(
        LGREntryDetailComboBoxCell*, const QString&)
    {
        return std::nullopt;
    }
    virtual void entryDetailComboBoxCellDidReplaceWithString(LGREntryDetailComboBoxCell*, const QString&) { }
    virtual void entryDetailComboBoxCellWillEndEditing(LGREntryDetailComboBoxCell*) { }
    virtual void entryDetailComboBoxCellDidEndEditing(LGREntryDetailComboBoxCell*) { }
};

// The completing box of the entries' to/from and description: the kit's combo box that, while the user types, can
// offer a button that spreads the typed spelling to every text that differs from it only in letter case. The offer
// sits at the top of the open list, or in a small floating window under the field while the list is closed; whether
// to offer, the button's title and the replacing itself are the editing delegate's.
class LGREntryDetailComboBoxCell : public QKComboBox {
    Q_OBJECT
public:
    explicit LGREntryDetailComboBoxCell(QWidget* parent = nullptr);
    ~LGREntryDetailComboBoxCell() override;

    void setEditingDelegate(LGREntryDetailComboBoxCellEditingDelegate* delegate) { editing = delegate; }
    LGREntryDetailComboBoxCellEditingDelegate* editingDelegate() const { return editing; }
    QString replacementString() const { return replacement; }
    void setReplacementString(const QString& text) { replacement = text; }

    bool shouldPresentReplaceOptionForString(const QString& text);
    // Asks before every other spelling is replaced with the typed one (the statement names both), unless the person
    // asked not to be asked again; true to go on. Ticking "Don't show this again" and OK keeps the answer for good.
    static bool confirmReplacement(const QString& statement);
    // Whether an item of the list equals the text ignoring case without being spelled the same.
    bool hasCaseVariantsOfString(const QString& text) const;

    // The offer as shown now: the button (in the list or in the floating window), the floating window.
    QPushButton* replaceButton() const { return button; }
    QFrame* replaceWindow() const { return floating; }
    QWidget* replaceView() const { return listView; }
    // Whether the keys have reached the offer at the top of the open list (Up from its first row): Return takes it.
    bool replaceButtonIsHighlighted() const { return highlighted; }

    void selectItemAtIndex(int index, SelectionCause cause = SelectionCause::Program) override;
    void setMenuVisible(bool visible) override;
    void reloadData() override;
    void endEditing() override;

protected:
    void textDidChange() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addReplaceUI();
    void removeReplaceUI();
    void addReplaceViewToWindowOfTableView();
    void removeReplaceView();
    void addReplaceWindow();
    void removeReplaceWindow();
    void setReplaceMessage(const QString& text);
    void setReplaceButtonToolTip(const QString& text);
    QPushButton* makeButton(QWidget* parent);
    void replaceButtonPressed();
    void setHighlighted(bool flag);
    // The offer in the open list, or the floating one while it is closed, as the text now calls for.
    void offerForText();

    LGREntryDetailComboBoxCellEditingDelegate* editing = nullptr;
    QString replacement;
    QPointer<QPushButton> button;
    QPointer<QFrame> floating;
    QPointer<QWidget> listView;
    bool highlighted = false;
    // While the offer is taken: the field keeps the text typed (no respelling as the confirmation takes the focus).
    bool replacing = false;
    // The spelling the person took the offer for, kept as typed whether the replacement was confirmed or cancelled:
    // the end of editing does not read the list's spelling of it back into the field.
    QString offeredSpelling;
};
