#pragma once

#include "import/controllers/LGRImportAccountsController.h"
#include "import/windows/LGRImportOptionsControls.h"

#include <QDialog>

class LGRDocumentController;
class QComboBox;
class QLabel;

// What the shell lends an import that makes a new document from another program's file: Qt's file dialog (with the
// encoding pop-up for a QIF file), the QIF options window, the new untitled document made through the document
// controller (its save panel offers the file's name), the error window and the document's modified date.
class LGRNewDocumentImportShell : public LGRImportAccountsShell {
public:
    explicit LGRNewDocumentImportShell(LGRDocumentController& controller);

    std::optional<QString> chooseFile(const QString& message) override;
    std::optional<QString> chooseQIFFile(const QString& message, LGRQIFImportAccountsController& controller) override;
    int runQIFOptions(LGRQIFImportAccountsController& controller) override;
    LGRAccountsDocument* openUntitledDocument(const QString& defaultName) override;
    void displayErrors() override;
    int offerDateFormat(const QString& fileName, const QStringList& doubts, const QString& pattern) override;
    int chooseDateFormat(const QString& fileName, const QStringList& doubts, const QList<int32_t>& codes,
        const QString& example, int32_t chosenCode) override;
    void updateLastModifiedDate(LGRAccountsDocument& document) override;
    AccountIcons newAccountIcons() override;

private:
    LGRDocumentController& m_controller;
};

// The options of a QIF file read into a new document: date format, separators, zero amounts and where the file's
// category, payee and memo fields go. Every account, category and split line of the file is taken, so there is no
// account choice and no duplicate search. OK hands the choices to the controller, which stores them; the window
// stays up when the controller refuses them.
class LGRQIFNewDocumentOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LGRQIFNewDocumentOptionsWindow(LGRQIFImportAccountsController& controller, QWidget* parent = nullptr);
    // 1 for OK, 0 for Cancel or closing the window.
    int runModal();

    QComboBox* destinationButton(int field) const { return m_destinations[field]; }
    const LGRImportOptionsControls::DatesAndAmounts& datesAndAmounts() const { return m_amounts; }
    QLabel* refusalLabel() const { return m_refusal; }

public Q_SLOTS:
    void ok();

private:
    void populate();
    void destinationChanged(int field);

    LGRQIFImportAccountsController& m_controller;
    LGRImportOptionsControls::DatesAndAmounts m_amounts;
    QComboBox* m_destinations[3];
    QLabel* m_refusal;
    bool m_populating = false;
};

namespace LGRNewDocumentImports {
// New from a QIF, Quicken Essentials or Quicken for Mac file, installed in the document controller.
void install(LGRDocumentController& controller);
} // namespace LGRNewDocumentImports
