/*
 * Collects errors as a tree of items and nested scopes, then hands them to a display handler or
 * writes them to the log. A thread that asks gets its own controller from a process-wide registry,
 * and the functions in QKErrors forward to the calling thread's controller. A new controller takes
 * the default master error and the base records of the errors property list; adding an error by a
 * known name copies such a record into a new item. Items land in the innermost open scope, so a
 * scope has to be begun before the work it describes and ended after it. The last functions
 * compose the detail texts for failed file operations.
 */
#include "foundation/QKErrorController.h"

#include "foundation/QKError.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "platform/LWBundle.h"

#include "foundation/QKVersions.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <fcntl.h>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <mutex>
#include <optional>

namespace {

const QString kErrors = QStringLiteral("errors");
const QString kTitle = QStringLiteral("title");
const QString kTitles = QStringLiteral("titles");
const QString kMessage = QStringLiteral("message");
const QString kMessages = QStringLiteral("messages");
const QString kDetails = QStringLiteral("details");
const QString kName = QStringLiteral("name");
const QString kLog = QStringLiteral("log");
const QString kIcon = QStringLiteral("icon");
const QString kInvisible = QStringLiteral("invisibleErrorScope");

// Guards defaultMaster and defaultMasterSet, which controllers on different threads read while
// they are constructed.
std::mutex defaultsMutex;
QVariantMap defaultMaster;
bool defaultMasterSet = false;
QKErrorController::DisplayHandler displayHandler = nullptr;

// Controllers by thread. A thread's controller is made on the first request for it, from that thread or from
// another one, and destroyed when the thread ends. Once the thread itself has asked for it, the thread's own
// holder ends it; until then the end of the thread does.
struct RegisteredController {
    std::unique_ptr<QKErrorController> controller;
    bool adopted = false; // the thread itself holds it
};
// The registry outlives every thread: a thread still running while the program exits (a pool's worker, a detached
// one) ends its holder after static objects are gone, so the registry is never destroyed.
struct Registry {
    std::mutex mutex;
    std::map<QThread*, RegisteredController> controllers;
};
Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

// Removes the thread's entry only if it still holds this very controller, so a late call cannot
// remove one registered since for the same thread address. With onlyUnadopted, an entry the thread
// itself has taken over is left to its holder.
void forgetController(QThread* thread, const QKErrorController* controller, bool onlyUnadopted)
{
    // Declared before the lock so that it is destroyed after it: the controller's destructor runs
    // with the registry mutex already released.
    std::unique_ptr<QKErrorController> gone;
    std::lock_guard lock(registry().mutex);
    auto& controllers = registry().controllers;
    const auto it = controllers.find(thread);
    if (it != controllers.end() && it->second.controller.get() == controller
        && !(onlyUnadopted && it->second.adopted)) {
        gone = std::move(it->second.controller);
        controllers.erase(it);
    }
}

// The thread's registered controller, made when there is none (the catalogue is read outside the lock).
QKErrorController* controllerOfThread(QThread* thread, bool adopt, bool* made = nullptr)
{
    {
        std::lock_guard lock(registry().mutex);
        const auto it = registry().controllers.find(thread);
        if (it != registry().controllers.end()) {
            it->second.adopted = it->second.adopted || adopt;
            if (made)
                *made = false;
            return it->second.controller.get();
        }
    }
    // Another thread may register a controller for the same thread while this one is being built.
    // The slot is therefore looked at again under the lock; if it is filled by then, the new
    // controller is dropped and the registered one returned.
    auto controller = std::make_unique<QKErrorController>();
    std::lock_guard lock(registry().mutex);
    RegisteredController& slot = registry().controllers[thread];
    const bool first = !slot.controller;
    if (first)
        slot.controller = std::move(controller);
    // Adoption only ever goes from false to true, so a later request from another thread cannot
    // undo it.
    slot.adopted = slot.adopted || adopt;
    if (made)
        *made = first;
    return slot.controller.get();
}

// Its destructor runs when the owning thread ends and removes the controller whether adopted or
// not. The thread pointer stays null in a thread that never asked for its controller, and then
// nothing is done.
struct ThreadControllerHolder {
    QThread* thread = nullptr;
    QKErrorController* controller = nullptr;
    ~ThreadControllerHolder()
    {
        if (thread)
            forgetController(thread, controller, false);
    }
};

// Also serves as a cache: after a thread's first request, errorControllerForCurrentThread answers
// from here without taking the registry lock.
thread_local ThreadControllerHolder threadHolder;

QKErrorItem makeScope()
{
    auto scope = std::make_shared<QKErrorRecord>();
    scope->isScope = true;
    return scope;
}

} // namespace

QKErrorController::QKErrorController()
{
    // The default is taken once, here; a later setDefaultMasterError does not reach controllers
    // that already exist.
    m_masterError = defaultMasterError();
    loadCatalogue(false);
}

QKErrorController::~QKErrorController() = default;

QKErrorController* QKErrorController::errorControllerForCurrentThread()
{
    if (!threadHolder.controller) {
        threadHolder.thread = QThread::currentThread();
        threadHolder.controller = controllerOfThread(threadHolder.thread, true);
    }
    return threadHolder.controller;
}

QKErrorController* QKErrorController::errorControllerForThread(QThread* thread)
{
    if (!thread || thread == QThread::currentThread())
        return errorControllerForCurrentThread();
    // Only the call that registers the controller connects to finished, so repeated requests do
    // not pile up connections. The connection is direct, so the cleanup runs as the signal is
    // emitted and does not wait for an event loop.
    bool made = false;
    QKErrorController* controller = controllerOfThread(thread, false, &made);
    // Made here for a thread that may never ask for it itself: unless the thread has taken it over, it goes when the
    // thread finishes.
    if (made)
        QObject::connect(
            thread, &QThread::finished, thread, [thread, controller] { forgetController(thread, controller, true); },
            Qt::DirectConnection);
    return controller;
}

QKErrorController* QKErrorController::errorControllerForMainThread()
{
    // Without an application object the thread is null, and errorControllerForThread then answers
    // the calling thread's controller.
    QThread* mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    return errorControllerForThread(mainThread);
}

// One controller for the whole process, apart from the registry: no thread's end destroys it, and
// errors added through QKErrors do not arrive in it.
QKErrorController* QKErrorController::sharedErrorController()
{
    static QKErrorController* shared = new QKErrorController();
    return shared;
}

// An empty record stands for the built-in default, a logged error whose title carries the
// executable's name. Either way the default counts as set afterwards, so defaultMasterError does
// not replace it.
void QKErrorController::setDefaultMasterError(const QVariantMap& record)
{
    std::lock_guard lock(defaultsMutex);
    if (!record.isEmpty()) {
        defaultMaster = record;
    } else {
        defaultMaster.clear();
        defaultMaster.insert(kLog, true);
        defaultMaster.insert(kTitle,
            QCoreApplication::translate("OrlixKit", "%1 encountered the following error(s):")
                .arg(LWBundle::executableName()));
    }
    defaultMasterSet = true;
}

// Searches the tree for a disk-full error by comparing text, since the items hold the details as
// text and no error code. One match anywhere is enough.
bool QKErrorController::errorsSayTheDiskIsFull(const QKErrorItems& errors)
{
    // The system's and the database's own words for it, as the details quote them (in the program's language).
    static const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    static const QString databaseFull = QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
    for (const QKErrorItem& item : errors) {
        if (!item)
            continue;
        // For a scope only the items inside it count; the scope's own details are not looked at.
        if (item->isScope ? errorsSayTheDiskIsFull(item->errors)
                          : item->details().contains(noSpace) || item->details().contains(databaseFull))
            return true;
    }
    return false;
}

QVariantMap QKErrorController::diskIsFullMasterError()
{
    return { { kTitle, QCoreApplication::translate("OrlixKit", "The disk is full, so what you just did can't be saved.") },
        { kMessage,
            QCoreApplication::translate("OrlixKit",
                "Nothing saved before is lost, and your work stays open here. Make room on the disk (empty the Trash, "
                "or remove files you no longer need); %1 saves again at the next change or after a minute. The list "
                "below names the files concerned.")
                .arg(LWBundle::executableName()) } };
}

// Answers the default, setting up the built-in one on first use. The lock is released before
// setDefaultMasterError, which takes the same non-recursive mutex; calling it with the lock held
// would deadlock.
QVariantMap QKErrorController::defaultMasterError()
{
    {
        std::lock_guard lock(defaultsMutex);
        if (defaultMasterSet)
            return defaultMaster;
    }
    setDefaultMasterError();
    std::lock_guard lock(defaultsMutex);
    return defaultMaster;
}

void QKErrorController::reloadCatalogue()
{
    loadCatalogue(true);
}

void QKErrorController::loadCatalogue(bool reread)
{
    // Every thread's controller starts from the same shipped catalogue: it is read once per process (a reload reads
    // it again) and the records are shared.
    struct Catalogue {
        QString path;
        QMap<QString, QVariantMap> errors;
        QMap<QString, QVariantMap> scopes;
    };
    static std::mutex lock;
    static std::optional<Catalogue> kept;
    const QString path = LWBundle::pathForResource(QStringLiteral("errors"), QStringLiteral("plist"));
    {
        const std::lock_guard guard(lock);
        // The kept records serve only the path they were read from; if the resource resolves to
        // another path, the file is read again.
        if (!reread && kept && kept->path == path) {
            m_baseErrors = kept->errors;
            m_baseErrorScopes = kept->scopes;
            return;
        }
    }
    // From here on a missing or unreadable file leaves this controller without base records, while
    // the kept copy stays as it was. A reload changes this controller and the kept copy;
    // controllers made earlier hold on to their records.
    m_baseErrors.clear();
    m_baseErrorScopes.clear();
    if (path.isEmpty())
        return;
    const auto catalogue = LWPropertyList::readFile(path);
    if (!catalogue || catalogue->typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap root = catalogue->toMap();
    addBaseErrors(root.value(kErrors));
    addBaseErrorScopes(root.value(QStringLiteral("errorScopes")));
    const std::lock_guard guard(lock);
    kept = Catalogue { path, m_baseErrors, m_baseErrorScopes };
}

// Settles titles and messages that depend on the system version when a record is loaded, so later
// lookups find plain "title" and "message" values. The record is a copy, and the caller stores the
// result.
QVariantMap QKErrorController::applyVersionVariants(QVariantMap record, bool isError) const
{
    const QKOperatingSystemVersionRecord running = QKOperatingSystemVersion();
    const QString runningText = QKVersionString(running);
    // Puts the value of the first fitting variant into the record. List order therefore matters
    // when version spans overlap, and a record with no fitting variant keeps the plain value it
    // had.
    auto pick = [&](const QString& listKey, const QString& valueKey) {
        const QVariantList variants = record.value(listKey).toList();
        for (const QVariant& v : variants) {
            const QVariantMap variant = v.toMap();
            if (!variant.contains(valueKey))
                continue;
            // A missing bound leaves that side open: the minimum falls back to "0" and the maximum
            // to the running version itself. With only a minimum of 12 and a running version of
            // 14, the tests are 14 >= 12 and 14 <= 14, so the variant fits.
            const auto minimum
                = QKVersionFromString(variant.value(QStringLiteral("minOSVersion"), QStringLiteral("0")));
            const auto maximum = QKVersionFromString(variant.value(QStringLiteral("maxOSVersion"), runningText));
            if (QKCompareVersions(running, minimum) >= 0 && QKCompareVersions(running, maximum) <= 0) {
                record.insert(valueKey, variant.value(valueKey));
                return;
            }
        }
    };
    // Scope records get only their title chosen by version; message variants are applied to errors
    // alone.
    pick(kTitles, kTitle);
    if (isError)
        pick(kMessages, kMessage);
    return record;
}

// Merges a map of records into the base errors. Anything that is not a map is passed over without
// a message, and a record under a key already present replaces the earlier one.
void QKErrorController::addBaseErrors(const QVariant& errors)
{
    if (errors.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = errors.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap record = it.value().toMap();
        // The key becomes the name where the record gives none, so an item copied from the record
        // still tells which entry it came from.
        if (!record.contains(kName))
            record.insert(kName, it.key());
        m_baseErrors.insert(it.key(), applyVersionVariants(record, true));
    }
}

void QKErrorController::addBaseErrorScopes(const QVariant& scopes)
{
    if (scopes.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = scopes.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        m_baseErrorScopes.insert(it.key(), applyVersionVariants(it.value().toMap(), false));
    }
}

// An unknown name gives an empty map without a log entry, unlike errorScopeDescriptionNamed, which
// logs it.
QVariantMap QKErrorController::errorNamed(const QString& name) const
{
    return m_baseErrors.value(name);
}

QVariantMap QKErrorController::errorScopeDescriptionNamed(const QString& name) const
{
    auto it = m_baseErrorScopes.find(name);
    if (it == m_baseErrorScopes.end()) {
        QKLog(QStringLiteral("QKErrorController is missing a description for error scope %1").arg(name));
        return QVariantMap();
    }
    return it.value();
}

// Puts the item into the innermost open scope, or into the top list when none is open. Errors go
// to the front, so the newest comes first, while scopes go to the end. Adding A, beginning S,
// adding B and C, ending S and adding D gives D, A, S with C, B inside S.
void QKErrorController::insertItem(const QKErrorItem& item, bool atFront)
{
    QKErrorItems& list = m_errorScopes.isEmpty() ? m_errors : m_errorScopes.last()->errors;
    if (atFront)
        list.prepend(item);
    else
        list.append(item);
}

// Opens a scope from its base record, or an invisible one for the reserved name. An unknown name
// is logged, opens nothing and returns null, so errors added next go to whatever scope was open
// before.
QKErrorItem QKErrorController::beginErrorScopeDetails(const QString& name, const QString& details)
{
    QKErrorItem scope = makeScope();
    if (name == kInvisible) {
        scope->invisible = true;
        scope->values.insert(kInvisible, QString());
    } else {
        auto it = m_baseErrorScopes.find(name);
        if (it == m_baseErrorScopes.end()) {
            QKLog(QStringLiteral("QKErrorController is missing a description for error scope %1").arg(name));
            QKLog(QStringLiteral("Couldn't begin error scope named %1").arg(name));
            return nullptr;
        }
        scope->values = it.value();
        // The children of a scope live in its errors list, so an "errors" entry of the record is
        // not carried into the values.
        scope->values.remove(kErrors);
        // The test is for null, not empty: an empty text that is not null still replaces the
        // details of the record.
        if (!details.isNull())
            scope->values.insert(kDetails, details);
    }
    // The scope must be inserted before it goes on the stack. The other way round, insertItem
    // would take it for the innermost scope and put it inside itself. The tree and the stack share
    // the same object, so errors added to the open scope appear in the tree at once.
    insertItem(scope, false);
    m_errorScopes.append(scope);
    return scope;
}

QKErrorItem QKErrorController::beginErrorScopeWithTitleMessageDetails(
    const QString& title, const QString& message, const QString& details)
{
    // A null title opens no scope and returns null; an empty title that is not null is accepted.
    if (title.isNull())
        return nullptr;
    QKErrorItem scope = makeScope();
    scope->values.insert(kTitle, title);
    if (!message.isNull())
        scope->values.insert(kMessage, message);
    if (!details.isNull())
        scope->values.insert(kDetails, details);
    insertItem(scope, false);
    m_errorScopes.append(scope);
    return scope;
}

QKErrorItem QKErrorController::beginInvisibleErrorScope()
{
    return beginErrorScopeDetails(kInvisible);
}

// Closes a scope by taking it off the stack; its items stay in the tree. Null closes the innermost
// scope, if there is one.
void QKErrorController::endErrorScope(const QKErrorItem& scope)
{
    if (!scope) {
        if (!m_errorScopes.isEmpty())
            m_errorScopes.removeLast();
        return;
    }
    const qsizetype index = m_errorScopes.indexOf(scope);
    // Also closes the scopes begun inside the given one, so a missed end further in does no
    // lasting harm. With A, B, C open, ending B finds index 1 and leaves only A. A scope that is
    // not open changes nothing.
    if (index >= 0)
        m_errorScopes.resize(index);
}

// Writes each line as its own indented log entry. The empty lines that separate the parts of a
// details text are left out, and a null or empty text logs nothing.
static void logDetails(const QString& details)
{
    const QStringList lines = details.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.isEmpty())
            QKLog(QStringLiteral("\t") + line);
    }
}

QKErrorItem QKErrorController::addErrorNamedDetails(const QString& givenName, const QString& details)
{
    const QString name = givenName.isNull() ? QStringLiteral("Unknown Error") : givenName;
    auto error = std::make_shared<QKErrorRecord>();
    auto it = m_baseErrors.find(name);
    if (it != m_baseErrors.end()) {
        // The item gets its own copy of the values, so adding details does not alter the base
        // record.
        error->values = it.value();
        if (!details.isNull())
            error->values.insert(kDetails, details);
        insertItem(error, true);
        // Logging is up to the record here: only one with a true "log" value writes its title and
        // the given details.
        if (error->values.value(kLog).toBool()) {
            QKLog(error->title());
            logDetails(details);
        }
    } else {
        // An error without a base record is still collected, with its name serving as title too,
        // but it is not logged.
        error->values.insert(kName, name);
        error->values.insert(kTitle, name);
        if (!details.isNull())
            error->values.insert(kDetails, details);
        insertItem(error, true);
    }
    return error;
}

// Adds an error that needs no base record. Only the values given are stored, so a null text or an
// invalid icon leaves its key absent; the log flag is stored in either case.
QKErrorItem QKErrorController::addErrorWithTitleMessageDetailsIconLog(
    const QString& title, const QString& message, const QString& details, const QVariant& icon, bool log)
{
    auto error = std::make_shared<QKErrorRecord>();
    error->values.insert(kLog, log);
    if (!title.isNull())
        error->values.insert(kTitle, title);
    if (!message.isNull())
        error->values.insert(kMessage, message);
    if (!details.isNull())
        error->values.insert(kDetails, details);
    if (icon.isValid())
        error->values.insert(kIcon, icon);
    insertItem(error, true);
    if (log) {
        if (!title.isNull())
            QKLog(title);
        if (!message.isNull())
            QKLog(message);
        logDetails(details);
    }
    return error;
}

// Appends to the top list even while a scope is open, and keeps the order of the given items.
void QKErrorController::addErrors(const QKErrorItems& items)
{
    m_errors.append(items);
}

void QKErrorController::setErrors(const QKErrorItems& items)
{
    removeAllErrors();
    addErrors(items);
}

// The stack is cleared with the list. A scope left on it would go on receiving new errors although
// it no longer belongs to the tree, and they would not be shown.
void QKErrorController::removeAllErrors()
{
    m_errors.clear();
    m_errorScopes.clear();
}

void QKErrorController::setMasterError(const QString& name)
{
    // A name without a base record leaves the master error empty; the previous one is not kept.
    m_masterError = m_baseErrors.value(name);
}

// Appends the errors below an item depth first, in list order, and leaves out the scopes
// themselves. The list D, A, S with C, B inside S becomes D, A, C, B; an empty scope adds nothing.
void QKErrorController::flatten(const QKErrorItem& item, QKErrorItems& into)
{
    if (!item)
        return;
    if (!item->isScope) {
        into.append(item);
        return;
    }
    for (const QKErrorItem& child : item->errors)
        flatten(child, into);
}

// Without an item the whole tree is flattened, including scopes still open, since they are in the
// tree from the moment they begin.
QKErrorItems QKErrorController::actualErrors(const QKErrorItem& item) const
{
    QKErrorItems result;
    if (item) {
        flatten(item, result);
    } else {
        for (const QKErrorItem& top : m_errors)
            flatten(top, result);
    }
    return result;
}

// Empty scopes do not count as errors, however deeply they are nested. The search stops at the
// first error and builds no list.
bool QKErrorController::hasActualErrors() const
{
    for (const QKErrorItem& top : m_errors) {
        if (!top->isScope || errorScopeContainsError(top))
            return true;
    }
    return false;
}

bool QKErrorController::containsErrorNamed(const QString& name) const
{
    const QKErrorItems all = actualErrors();
    for (const QKErrorItem& error : all) {
        if (error->name() == name)
            return true;
    }
    return false;
}

// Answers false for null and also for an item that is itself an error rather than a scope.
bool QKErrorController::errorScopeContainsError(const QKErrorItem& scope)
{
    if (!scope || !scope->isScope)
        return false;
    for (const QKErrorItem& item : scope->errors) {
        if (!item->isScope || errorScopeContainsError(item))
            return true;
    }
    return false;
}

bool QKErrorController::hasDisplayHandler() { return displayHandler != nullptr; }

void QKErrorController::setDisplayHandler(DisplayHandler handler)
{
    displayHandler = handler;
}

void QKErrorController::displayErrorsForParentWindow(void* parentWindow)
{
    if (displayHandler) {
        // On this path the errors are not removed here; the handler receives the controller and
        // with it the list.
        displayHandler(this, parentWindow);
        return;
    }
    // Without a window to show them in (a program without an interface), the errors go to the log, then are
    // dropped as the window would drop them when closed.
    QKLog(m_masterError.value(kTitle).toString());
    // The errors are flattened for the log, so the titles and details of the scopes around them
    // are not written.
    for (const QKErrorItem& error : actualErrors()) {
        QKLog(error->title());
        logDetails(error->details());
    }
    removeAllErrors();
}

namespace QKErrors {

// Looked up anew at each call, so a scope begun on one thread does not gather errors added on
// another.
static QKErrorController* current()
{
    return QKErrorController::errorControllerForCurrentThread();
}

QKErrorItem beginErrorScopeDetails(const QString& name, const QString& details)
{
    return current()->beginErrorScopeDetails(name, details);
}
QKErrorItem beginErrorScopeWithTitleMessageDetails(const QString& title, const QString& message, const QString& details)
{
    return current()->beginErrorScopeWithTitleMessageDetails(title, message, details);
}
QKErrorItem beginInvisibleErrorScope()
{
    return current()->beginInvisibleErrorScope();
}
void endErrorScope(const QKErrorItem& scope)
{
    current()->endErrorScope(scope);
}
QKErrorItem addErrorNamedDetails(const QString& name, const QString& details)
{
    return current()->addErrorNamedDetails(name, details);
}
QKErrorItem addErrorNamed(const QString& name)
{
    return current()->addErrorNamed(name);
}
QKErrorItem addErrorWithTitleMessageDetailsIconLog(
    const QString& title, const QString& message, const QString& details, const QVariant& icon, bool log)
{
    return current()->addErrorWithTitleMessageDetailsIconLog(title, message, details, icon, log);
}
void addErrors(const QKErrorItems& items)
{
    current()->addErrors(items);
}
void setErrors(const QKErrorItems& items)
{
    current()->setErrors(items);
}
QKErrorItems errors()
{
    return current()->errors();
}
void removeAllErrors()
{
    current()->removeAllErrors();
}
void setMasterError(const QString& name)
{
    current()->setMasterError(name);
}
QKErrorItems actualErrors(const QKErrorItem& item)
{
    return current()->actualErrors(item);
}
bool hasActualErrors()
{
    return current()->hasActualErrors();
}
bool containsErrorNamed(const QString& name)
{
    return current()->containsErrorNamed(name);
}
QVariantMap errorNamed(const QString& name)
{
    return current()->errorNamed(name);
}
QVariantMap errorScopeNamed(const QString& name)
{
    return current()->errorScopeDescriptionNamed(name);
}
void displayErrorsForParentWindow(void* parentWindow)
{
    current()->displayErrorsForParentWindow(parentWindow);
}

} // namespace QKErrors

namespace {

// A null error gives an empty text, and the composed details then end after the item's
// description.
QString errorTextOf(const QKError* error)
{
    return error ? QKNSErrorAdditions::localizedDescriptionAndFailureReason(*error) : QString();
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Three letters in fixed places, with "-" for a right that is absent: "r-a" is an item that can be
// read but not written. An empty path or an item that does not exist gives "---".
QString QKErrorController::permissionLettersOfItemAt(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // r and w as the process may use the item (its effective user); a for the real user's read access.
    const bool readable = !path.isEmpty() && ::faccessat(AT_FDCWD, native.constData(), R_OK, AT_EACCESS) == 0;
    const bool writable = !path.isEmpty() && ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0;
    const bool accessible = !path.isEmpty() && ::access(native.constData(), R_OK) == 0;
    return QStringLiteral("%1%2%3").arg(readable ? QStringLiteral("r") : QStringLiteral("-"),
        writable ? QStringLiteral("w") : QStringLiteral("-"), accessible ? QStringLiteral("a") : QStringLiteral("-"));
}

QString QKErrorController::detailsForItemAt(const QString& path, const QString& errorText)
{
    // Put together piece by piece: a path may itself hold "%1".
    return QCoreApplication::translate("OrlixKit", "File") + QStringLiteral(":  ") + shownPath(path)
        + QStringLiteral(" (") + QKNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(path)
        + QStringLiteral(")\n\n") + errorText;
}

QString QKErrorController::detailsForCopyItemAt(
    const QString& source, const QString& destination, const QString& errorText)
{
    // The folder is described separately because the destination may not exist yet; its letters
    // then say nothing about whether an item can be created there.
    const QString folder = QFileInfo(destination).absolutePath();
    const auto place = [](const QString& word, const QString& path) {
        return word + QStringLiteral(":  ") + shownPath(path) + QStringLiteral(" (")
            + QKNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(path) + QStringLiteral(")");
    };
    // Used for the destination and its folder only; the source is described without letters.
    const auto letters = [](const QString& path) {
        return QStringLiteral(" (") + permissionLettersOfItemAt(path) + QStringLiteral(")");
    };
    return place(QCoreApplication::translate("OrlixKit", "Source"), source) + QStringLiteral("\n\n")
        + place(QCoreApplication::translate("OrlixKit", "Destination"), destination) + letters(destination)
        + QStringLiteral("\n\n") + place(QCoreApplication::translate("OrlixKit", "Destination Folder"), folder)
        + letters(folder) + QStringLiteral("\n\n") + errorText;
}

QString QKErrorController::detailsForItemAt(const QString& path, const QKError* error)
{
    return detailsForItemAt(path, errorTextOf(error));
}

QString QKErrorController::detailsForCopyItemAt(const QString& source, const QString& destination, const QKError* error)
{
    return detailsForCopyItemAt(source, destination, errorTextOf(error));
}

QString QKErrorController::detailsForMoveItemAt(const QString& source, const QString& destination, const QKError* error)
{
    // A move is described exactly like a copy, with the same labels and order.
    return detailsForCopyItemAt(source, destination, errorTextOf(error));
}
