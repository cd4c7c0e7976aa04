#pragma once

#include "interface/views/VELMTableView.h"
#include "register/schedules/LGRSchedulePasteboard.h"
#include "register/sheets/LGRSheetSupport.h"

class LGRScheduleTableModel;
class QMimeData;

// The schedules tab's table: the kit's table with Copy and Paste of schedules through the clipboard. Paste asks
// before it drops a transfer into the table's own account, and shows the errors of a failed write.
class LGRScheduleTableView : public VELMTableView {
    Q_OBJECT
public:
    // Takes the list colours from the preferences, and again whenever the preferences change.
    explicit LGRScheduleTableView(QWidget* parent = nullptr);

    void setScheduleModel(LGRScheduleTableModel* model);
    LGRScheduleTableModel* scheduleModel() const { return m_model; }

    // Clipboard data and its typed items, in both directions.
    static QMimeData* mimeDataWithItems(const LGRPasteboardItems& items);
    static LGRPasteboardItems itemsOfMimeData(const QMimeData* data);

    bool canCopy() const;
    bool canPaste() const;
    bool canSelectAll() const;
    // The Edit menu's Copy, Paste and Select All, asked of the widget with the keyboard focus; nothing else.
    Q_INVOKABLE bool validateCommand(const QString& command, int tag = -1) const;
    void copy();
    LGRSchedulePasteboard::Result paste();

    // The transfer question; tests answer it themselves.
    void setTransferQuestion(LGRSchedulePasteboard::TransferQuestion question) { m_question = std::move(question); }
    static bool askTransferQuestion(int count, const QString& accountName);

Q_SIGNALS:
    // New schedules are in the account: the window refreshes its menus and lists.
    void schedulesPasted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString selectionText() const;

    LGRScheduleTableModel* m_model = nullptr;
    LGRSchedulePasteboard::TransferQuestion m_question;
};
