#pragma once

#include "interface/views/VELMProgressWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

// The progress window of a sync: a title line naming the other computer, a step line, a bar (moving while waiting,
// filling while a document is sent) and Cancel. It follows the sync peer's states; it shows from the first state of
// the exchange proper until the sync ends.
class LGRSyncProgress : public QObject, public VELMProgressWindowDelegate {
    Q_OBJECT
public:
    explicit LGRSyncProgress(QWidget* parent = nullptr);
    ~LGRSyncProgress() override;

    void setPeerName(const QString& name) { m_peerName = name; }
    void setCancelHandler(std::function<void()> cancel) { m_cancel = std::move(cancel); }
    // A state the peer entered (progress < 0), or the part of a transfer done (0..1) in that state.
    void update(int32_t state, float progress);
    void close();

    VELMProgressWindow* window() const { return m_window; }
    void progressWindowCanceled(VELMProgressWindow* window) override;

    struct Step {
        const char* title; // null: unchanged; "%1" is the other computer's name
        const char* step; // null: unchanged
        enum Bar { Unchanged, Moving, Filling } bar;
    };
    // The texts of a state; none for a state that changes nothing.
    static const Step* stepForState(int32_t state);

private:
    void begin();

    QWidget* m_parent;
    QPointer<VELMProgressWindow> m_window;
    QString m_peerName;
    std::function<void()> m_cancel;
};
