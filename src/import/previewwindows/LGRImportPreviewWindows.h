#pragma once

#include "import/preview/LGRImportPreviewController.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class LGRAccount;
class LGRAccountsDocument;
class LGRImportOptionsController;
class LGRImportPreviewWindow;
class QKAlert;

// The preview shown for real: the date-format alert with its count-down, the review alert, the preview window run
// modally and the error window, over the given parent window.
class LGRImportPreviewWindowInterface : public LGRImportPreviewInterface {
public:
    explicit LGRImportPreviewWindowInterface(QWidget* parent = nullptr);
    ~LGRImportPreviewWindowInterface() override;

    int32_t runDateFormatAlert(const QStringList& doubts) override;
    int32_t offerDateFormat(const QString& fileName, const QStringList& doubts, const QString& pattern) override;
    int32_t chooseDateFormat(const QString& fileName, const QStringList& doubts, const QList<int32_t>& codes,
        const QString& example, int32_t chosenCode) override;
    void showFieldsNotRead(const QString& fileName, const QString& reason) override;
    void showReviewAlert() override;
    int32_t runModal(LGRImportPreviewController& preview) override;
    void displayErrors() override;
    void showUnreadableValuesAlert(const QStringList& sentences, const QStringList& notes) override;
    void updateLastModifiedDate(LGRAccountsDocument& document) override;

    // The preview window while it runs.
    LGRImportPreviewWindow* window() const { return m_window; }
    // Called with each alert and window as it comes up, before it runs (a gallery or a test drives it from here).
    std::function<void(QKAlert&)> alertWillRun;
    std::function<void(LGRImportPreviewWindow&)> windowWillRun;
    // The document changed; by default its last-modified date moves to now.
    std::function<void(LGRAccountsDocument&)> documentDidChange;

    static const int earlyDateCountdownSeconds = 5;

private:
    QPointer<QWidget> m_parent;
    QPointer<LGRImportPreviewWindow> m_window;
};

// The File menu's imports into an account: the format's options window over its controller and, after its OK, the
// preview shown for real; Go Back returns to the options window with the same reader. A file that cannot be read shows
// its errors. Each answers whether the account's entries changed.
namespace LGRImportCommands {

enum Format { QIF, OFX, Text, Quicken, QuickenEssentials };

struct Request {
    Format format = QIF;
    LGRAccountsDocument* document = nullptr;
    LGRAccount* account = nullptr;
    QString path;
    uint64_t encoding = 0; // QIF and text
    int32_t dataFormat = 0; // text: 0 comma-separated, 1 tab-separated
    QWidget* parent = nullptr;
    // The preview's interface; a window interface over the parent when none is given.
    LGRImportPreviewInterface* interface = nullptr;
    // Runs the options window in place of the user (tests and the gallery): it gets the window and answers its code.
    std::function<int32_t(QWidget& optionsWindow)> runOptionsWindow;
};

bool run(const Request& request);

} // namespace LGRImportCommands
