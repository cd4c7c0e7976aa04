/*
 * Takes the place of the windows in an import, so that a controller can run without a person. A
 * test fills in the answers first, the controller calls back through the shell interface while it
 * runs, and the test then reads the recorded messages, offers and errors. The controller works on
 * a pointer to the shell, and the shell owns the document it opens, so the shell has to outlive
 * both uses.
 */
#pragma once

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportAccountsController.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace lwtest {

// Answers the file panel, the options window and the save panel as a user would, and keeps what was shown.
class ImportAccountsTestShell : public LGRImportAccountsShell {
public:
    std::optional<QString> chooseFile(const QString& message) override
    {
        messages << message;
        // An unset file stands for a cancelled panel.
        return file;
    }
    int runQIFOptions(LGRQIFImportAccountsController& controller) override
    {
        if (options)
            options(controller);
        // Options that are refused count as a cancel, whatever optionsAnswer says. The check
        // itself runs even when the answer is 0.
        return controller.ImportOptions_OK() ? optionsAnswer : 0;
    }
    LGRAccountsDocument* openUntitledDocument(const QString& defaultName) override
    {
        // Noted before anything can fail, so an empty offeredName proves that no document was
        // asked for.
        offeredName = defaultName;
        const QString package = dir.filePath(defaultName + QStringLiteral(".lwaccounts"));
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            return nullptr;
        // A second call destroys the document of the first, and with it the pointer handed out
        // then.
        document = std::make_unique<LGRAccountsDocument>();
        if (document->readFromURL(package) != 1)
            return nullptr;
        if (prepareDocument)
            prepareDocument(*document);
        return document.get();
    }
    void displayErrors() override
    {
        for (const QKErrorItem& error : QKErrorController::errorControllerForCurrentThread()->actualErrors())
        {
            shownErrors << error->name();
            shownDetails << error->details();
        }
        // Emptied after copying, so the next display does not repeat these errors.
        QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    }
    int offerDateFormat(const QString&, const QStringList& doubts, const QString& pattern) override
    {
        offeredDateFormats << pattern;
        offeredDoubts << doubts;
        // The count already includes this offer: with a limit of 1 the first offer returns 1 and
        // the second 0.
        return offeredDateFormats.size() <= goBackToOfferedDateFormat ? 1 : 0;
    }
    int chooseDateFormat(const QString&, const QStringList& doubts, const QList<int32_t>& codes, const QString& example,
        int32_t chosenCode) override
    {
        QStringList said { example, QString::number(chosenCode) };
        for (const int32_t code : codes)
            said << QString::number(code);
        dateFormatChoices << said;
        offeredDoubts << doubts;
        return dateFormatChoiceAnswers.isEmpty() ? -1 : dateFormatChoiceAnswers.takeFirst();
    }
    void updateLastModifiedDate(LGRAccountsDocument&) override { ++modifications; }
    AccountIcons newAccountIcons() override { return icons; }

    // Declared before document, so it is destroyed after it: the open package lies in this folder.
    QTemporaryDir dir;
    std::optional<QString> file;
    int optionsAnswer = 1;
    std::function<void(LGRQIFImportAccountsController&)> options;
    std::function<void(LGRAccountsDocument&)> prepareDocument;
    std::unique_ptr<LGRAccountsDocument> document;
    QStringList messages;
    QString offeredName;
    QStringList shownErrors;
    QStringList shownDetails;
    int modifications = 0;
    // How many offers of another date format are answered by going back to the options with it.
    int goBackToOfferedDateFormat = 0;
    QStringList offeredDateFormats;
    QStringList offeredDoubts;
    // Each question between two formats: example, chosen code, the two codes; answered in turn (-1 when none is left).
    QList<QStringList> dateFormatChoices;
    QList<int> dateFormatChoiceAnswers;
    AccountIcons icons { QByteArray("small icon"), QByteArray("large icon") };
};

} // namespace lwtest
