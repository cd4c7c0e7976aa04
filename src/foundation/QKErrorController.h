#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QThread;
struct QKError;

// One collected item: an error record, or an error scope record holding items of its own. Items are shared because
// an open scope sits both on the stack of open scopes and in its parent's list, and errors added later must show in
// both places.
struct QKErrorRecord {
    QVariantMap values; // "name", "title", "message", "details", "icon", "log", "titles", "messages", catalogue keys
    bool isScope = false; // a scope record has an "errors" list; an error record has none
    bool invisible = false; // an invisible scope: only collects, shows no heading of its own
    QList<std::shared_ptr<QKErrorRecord>> errors; // the scope's items, newest error first, scopes in begin order

    QString title() const { return values.value(QStringLiteral("title")).toString(); }
    QString name() const { return values.value(QStringLiteral("name")).toString(); }
    QString message() const { return values.value(QStringLiteral("message")).toString(); }
    QString details() const { return values.value(QStringLiteral("details")).toString(); }
};
using QKErrorItem = std::shared_ptr<QKErrorRecord>;
using QKErrorItems = QList<QKErrorItem>;

// The error collector of one thread. Code that meets a failure adds a named error; the owner of the operation opens
// named scopes around its work and, when the work failed, shows what was collected. Names are looked up in the
// catalogue "errors" shipped among the resources, which supplies the words.
//
// Each thread has its own controller; the QKErrors functions below forward to the calling thread's one, which is
// what nearly every caller uses.
class QKErrorController {
public:
    QKErrorController(); // reads the catalogue
    ~QKErrorController();

    // The thread's controller, made on the first request for it (also when another thread asks first).
    static QKErrorController* errorControllerForThread(QThread* thread);
    static QKErrorController* errorControllerForCurrentThread();
    static QKErrorController* errorControllerForMainThread();
    static QKErrorController* sharedErrorController();

    // The record that heads the error window when no master error was set.
    static void setDefaultMasterError(const QVariantMap& record = QVariantMap());
    static QVariantMap defaultMasterError();
    // Whether the errors come from a disk with no room left: a file write refused for want of space, or the
    // database's own "database or disk is full".
    static bool errorsSayTheDiskIsFull(const QKErrorItems& errors);
    // The record that heads such errors in place of the default one: what happened and what is kept, in a sentence.
    static QVariantMap diskIsFullMasterError();

    void addBaseErrors(const QVariant& errors);
    void addBaseErrorScopes(const QVariant& scopes);
    QVariantMap errorNamed(const QString& name) const;
    QVariantMap errorScopeDescriptionNamed(const QString& name) const;

    QKErrorItem beginErrorScopeDetails(const QString& name, const QString& details = QString());
    QKErrorItem beginErrorScopeWithTitleMessageDetails(
        const QString& title, const QString& message = QString(), const QString& details = QString());
    QKErrorItem beginInvisibleErrorScope();
    void endErrorScope(const QKErrorItem& scope);

    QKErrorItem addErrorNamedDetails(const QString& name, const QString& details = QString());
    QKErrorItem addErrorNamed(const QString& name) { return addErrorNamedDetails(name); }
    QKErrorItem addErrorWithTitleMessageDetailsIconLog(
        const QString& title, const QString& message, const QString& details, const QVariant& icon, bool log);
    QKErrorItem addErrorWithTitleMessageIconLog(
        const QString& title, const QString& message, const QVariant& icon, bool log)
    {
        return addErrorWithTitleMessageDetailsIconLog(title, message, QString(), icon, log);
    }

    void addErrors(const QKErrorItems& items);
    void setErrors(const QKErrorItems& items);
    const QKErrorItems& errors() const { return m_errors; }
    void removeAllErrors();

    void setMasterError(const QString& name);
    QVariantMap masterError() const { return m_masterError; }

    QKErrorItems actualErrors(const QKErrorItem& item = nullptr) const;
    bool hasActualErrors() const;
    bool containsErrorNamed(const QString& name) const;

    static bool errorScopeContainsError(const QKErrorItem& scope);

    // The icon of the error window (an image, set by the interface kit).
    void setErrorIcon(const QVariant& icon) { m_errorIcon = icon; }
    QVariant errorIcon() const { return m_errorIcon; }

    // The details of a failed file operation, for addErrorNamedDetails. Each path is followed by the kind of file
    // system it lies on; a copy's or move's destination and its folder also by their permission letters ("r", "w",
    // "a" for readable, writable and readable by the real user, "-" where not). The error's description and failure
    // reason close the text; with no error that last paragraph is empty.
    static QString detailsForItemAt(const QString& path, const QKError* error);
    static QString detailsForCopyItemAt(const QString& source, const QString& destination, const QKError* error);
    static QString detailsForMoveItemAt(const QString& source, const QString& destination, const QKError* error);
    // The same, with the error already put into words (a null or empty text for none).
    static QString detailsForItemAt(const QString& path, const QString& errorText);
    static QString detailsForCopyItemAt(const QString& source, const QString& destination, const QString& errorText);
    static QString permissionLettersOfItemAt(const QString& path);

    // The catalogue: re-read from the resources (tests point LEDGERWICK_RESOURCES elsewhere and call this).
    void reloadCatalogue();

    // The interface kit installs the error window here; with none, showing only logs the collected errors.
    using DisplayHandler = void (*)(QKErrorController* controller, void* parentWindow);
    static void setDisplayHandler(DisplayHandler handler);
    static bool hasDisplayHandler();
    void displayErrorsForParentWindow(void* parentWindow);

private:
    // The catalogue as every controller starts with it; read again from the resources only when asked.
    void loadCatalogue(bool reread);
    void insertItem(const QKErrorItem& item, bool atFront);
    QVariantMap applyVersionVariants(QVariantMap record, bool isError) const;
    static void flatten(const QKErrorItem& item, QKErrorItems& into);

    QKErrorItems m_errors;
    QVariantMap m_masterError;
    QKErrorItems m_errorScopes;
    QMap<QString, QVariantMap> m_baseErrorScopes;
    QMap<QString, QVariantMap> m_baseErrors;
    QVariant m_errorIcon;
};

// Class-level forms: each forwards to the calling thread's controller.
namespace QKErrors {
QKErrorItem beginErrorScopeDetails(const QString& name, const QString& details = QString());
QKErrorItem beginErrorScopeWithTitleMessageDetails(
    const QString& title, const QString& message = QString(), const QString& details = QString());
QKErrorItem beginInvisibleErrorScope();
void endErrorScope(const QKErrorItem& scope);
QKErrorItem addErrorNamedDetails(const QString& name, const QString& details = QString());
QKErrorItem addErrorNamed(const QString& name);
QKErrorItem addErrorWithTitleMessageDetailsIconLog(
    const QString& title, const QString& message, const QString& details, const QVariant& icon, bool log);
void addErrors(const QKErrorItems& items);
void setErrors(const QKErrorItems& items);
QKErrorItems errors();
void removeAllErrors();
void setMasterError(const QString& name);
QKErrorItems actualErrors(const QKErrorItem& item = nullptr);
bool hasActualErrors();
bool containsErrorNamed(const QString& name);
QVariantMap errorNamed(const QString& name);
QVariantMap errorScopeNamed(const QString& name);
void displayErrorsForParentWindow(void* parentWindow);
} // namespace QKErrors

// Opens an invisible scope for the lifetime of the object, so a callee's errors join the caller's scope and every
// scope the callee opened after it is closed again on every return path.
class QKInvisibleErrorScope {
public:
    QKInvisibleErrorScope()
        : m_scope(QKErrors::beginInvisibleErrorScope())
    {
    }
    ~QKInvisibleErrorScope() { QKErrors::endErrorScope(m_scope); }
    QKInvisibleErrorScope(const QKInvisibleErrorScope&) = delete;
    QKInvisibleErrorScope& operator=(const QKInvisibleErrorScope&) = delete;

private:
    QKErrorItem m_scope;
};

// For questions whose failure is an answer, not an error ("is this file a document?"): the errors collected while the
// object lives are dropped when it goes, and the scopes around it stay open as they were.
class QKDiscardedErrorScope {
public:
    QKDiscardedErrorScope()
        : m_scope(QKErrors::beginInvisibleErrorScope())
    {
    }
    ~QKDiscardedErrorScope()
    {
        QKErrors::endErrorScope(m_scope);
        if (m_scope)
            m_scope->errors.clear();
    }
    QKDiscardedErrorScope(const QKDiscardedErrorScope&) = delete;
    QKDiscardedErrorScope& operator=(const QKDiscardedErrorScope&) = delete;

    // The titles and details of what was collected so far, one line each, for the log.
    QStringList texts() const
    {
        QStringList lines;
        for (const QKErrorItem& item : QKErrors::actualErrors(m_scope))
            lines.append(QStringLiteral("%1 %2").arg(item->title(), item->details()).trimmed());
        return lines;
    }

private:
    QKErrorItem m_scope;
};
