#pragma once

#include "sync/LGRSyncDevices.h"
#include "sync/LGRSyncSession.h"

#include <QDialog>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class QLineEdit;

// The passcode sheet: the user types the five digits the other computer's Sync window shows. Asked on every sync,
// as only that proves the other computer is the one in front of the user.
class LGRSyncPasscodeSheet : public QDialog {
    Q_OBJECT
public:
    LGRSyncPasscodeSheet(const QString& computerName, QWidget* parent = nullptr);
    QString passcode() const;
    QLineEdit* passcodeField() const { return m_field; }
    QPushButton* syncButton() const { return m_sync; }

private:
    QLineEdit* m_field;
    QPushButton* m_sync;
};

// The device window: the other computers that offer the sync service, whether each can sync with the open document
// and when they last synced, this computer's passcode at the bottom left, Sync and Cancel. It ends when the user
// chose a computer and typed its passcode (connect to it), when another computer connected to this one (be the
// listening side), or when the user cancelled.
class LGRSyncServerBrowser : public QDialog {
    Q_OBJECT
public:
    explicit LGRSyncServerBrowser(LGRSyncDevices* devices, QWidget* parent = nullptr);

    void setPasscode(const QString& passcode);
    // Runs the window modally, browsing while it is up.
    std::optional<LGRSyncBrowseResult> browse();
    // Another computer connected: the window ends with "a device connected".
    void connectionReceived();
    // This computer turns every connection away for so many milliseconds more: the window says until when, and
    // clears the note then.
    void turningAwayConnections(int64_t milliseconds);

    // For tests and the gallery: the rows as they stand, and the controls.
    QListWidget* list() const { return m_list; }
    QPushButton* syncButton() const { return m_sync; }
    QLabel* passcodeField() const { return m_passcode; }
    QLabel* noticeField() const { return m_notice; }
    // Hands the typed passcode to a test instead of asking with the sheet.
    void setPasscodeAnswer(std::function<std::optional<QString>(const QString& computerName)> answer)
    {
        m_passcodeAnswer = std::move(answer);
    }
    void reloadList();
    // How the last run ended.
    const std::optional<LGRSyncBrowseResult>& result() const { return m_result; }

private:
    void choose();
    const LGRSyncDevices::Device* selectedDevice() const;
    void syncInterface();

    LGRSyncDevices* m_devices;
    QStackedWidget* m_stack;
    QLabel* m_waiting;
    QListWidget* m_list;
    QLabel* m_passcode;
    QLabel* m_notice;
    QTimer* m_noticeTimer;
    QPushButton* m_sync;
    std::optional<LGRSyncBrowseResult> m_result;
    std::function<std::optional<QString>(const QString&)> m_passcodeAnswer;
    QPointer<LGRSyncPasscodeSheet> m_sheet;
    QString m_sheetFor;
};
