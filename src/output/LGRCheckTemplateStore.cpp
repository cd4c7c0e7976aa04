/*
 * Loads check templates from three property lists (the user's, a custom one and the
 * application's), looks them up by ID or name, and writes the user's back. load() must run before
 * the lookups have anything to find; it reads the files in that order and stops at the first
 * failure. In memory the pictures of image elements are QImage values, decoded after reading and
 * encoded as PNG again when writing, both through forEachImageElement(). An unreadable or
 * malformed user file is settled with the user through the interface object, whose answers steer
 * the loops in initUserTemplates().
 */
#include "output/LGRCheckTemplateStore.h"

#include "preferences/LGRApplicationFolders.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>
#include <algorithm>
#include <mutex>

namespace {

// A template file holds small pictures; anything that would decode to more than this is refused rather than
// allocated.
constexpr int imageAllocationLimitMegabytes = 64;

// Uses one translation context for all the texts here, those of the alert class included.
QString text(const char* source)
{
    return QCoreApplication::translate("LGRCheckTemplateStore", source);
}

// An element without a kind is taken for an image, as older files wrote none.
bool isImageElement(const QVariantMap& element)
{
    return !element.contains(QStringLiteral("Kind"))
        || element.value(QStringLiteral("Kind")).toString().compare(QStringLiteral("Image"), Qt::CaseInsensitive) == 0;
}

// Applies a change to every image element of a template: page elements first, then check elements.
template <typename Change> void forEachImageElement(QVariantMap& record, Change change)
{
    for (const QString& key : { QStringLiteral("Page Elements"), QStringLiteral("Check Elements") }) {
        // A missing list stays missing, so a template does not gain an empty key by being read and
        // written.
        if (!record.contains(key))
            continue;
        QVariantList elements = record.value(key).toList();
        for (QVariant& value : elements) {
            QVariantMap element = value.toMap();
            // The type is checked as well because toMap() turns a value that is not a map into an
            // empty map, which has no kind and would pass for an image. Such a value would then be
            // overwritten with a map.
            if (value.metaType().id() != QMetaType::QVariantMap || !isImageElement(element))
                continue;
            change(element);
            // toList() and toMap() give copies, so the changed element goes back into the list,
            // and the list back into the record below.
            value = element;
        }
        record.insert(key, elements);
    }
}

// The reader finds the picture format from the bytes themselves. Data that is damaged, of an
// unsupported format or over the allocation limit gives nullopt.
std::optional<QImage> decodedImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QByteArray> pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A null image or a failed write gives nullopt, so a partly written buffer is never returned.
    if (image.isNull() || !writer.write(image))
        return std::nullopt;
    return data;
}

// A root without this key, or with something other than a list there, counts as having no
// templates and not as an error.
QVariantList templatesOf(const QVariantMap& root)
{
    return root.value(QStringLiteral("Templates")).toList();
}

LGRCheckTemplateStore::TemplateList recordsOf(const QVariantList& list)
{
    LGRCheckTemplateStore::TemplateList records;
    for (const QVariant& value : list)
        records.append(value.toMap());
    return records;
}

// Matches exactly, case included, and returns a copy of the first hit; a later record with the
// same value is not reached.
std::optional<LGRCheckTemplateStore::Template> firstWith(
    const LGRCheckTemplateStore::TemplateList& list, const QString& key, const QString& value)
{
    for (const auto& record : list)
        if (record.value(key).toString() == value)
            return record;
    return std::nullopt;
}

} // namespace

// initUserTemplates() tests the answer against the position in the button list, counted from 0: 1
// reveals the file and any other answer quits. Reordering the buttons means changing that test
// too.
int LGRCheckTemplateUserInterface::runPermissionAlert(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString message = text("1. Click the \"Go to\" button below.\n\n2. Open the file's properties in your file "
                                 "manager.\n\n3. Be sure you have read & write permission for the file.");
    QKAlert alert(QString(),
        text("The check templates file \"%1\" can't be opened because you don't have permission to make changes to "
             "it.")
            .arg(name),
        message, VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")),
        { text("Quit"), text("Go to %1").arg(name) });
    return alert.runModal();
}

// Here 1 sets the file aside, 2 reveals it and any other answer quits, again by position in the
// button list. The message shows the full path, the button only the file name.
int LGRCheckTemplateUserInterface::runFormatAlert(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QKAlert alert(QString(),
        text("The check templates file \"%1\" can't be used because it's not in the right format.").arg(path),
        text("Click the Create New Templates File button to create a new check templates file.  Click the Quit "
             "button to quit without making any changes."),
        VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")),
        { text("Quit"), text("Create New Templates File"), text("Go to %1").arg(name) });
    return alert.runModal();
}

// quit() only asks the event loop to end and then returns, so the caller still has to report its
// error and leave.
void LGRCheckTemplateUserInterface::quitApplication()
{
    QCoreApplication::quit();
}

// Opens the folder that holds the file, not the file itself.
void LGRCheckTemplateUserInterface::revealFile(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Only stores its arguments; no file is touched until load(). The interface pointer may be null,
// and otherwise must stay valid for as long as load() can be called.
LGRCheckTemplateStore::LGRCheckTemplateStore(const QString& userPath, const QString& customPath,
    const QString& applicationPath, LGRCheckTemplateUserInterface* userInterface)
    : m_userPath(userPath)
    , m_customPath(customPath)
    , m_applicationPath(applicationPath)
    , m_userInterface(userInterface)
{
}

// Loads once, on the first call, and returns the same store from then on. If that load fails the
// pointer stays null and no later call tries again, so callers must check for null.
LGRCheckTemplateStore* LGRCheckTemplateStore::sharedCheckTemplateStore()
{
    static std::unique_ptr<LGRCheckTemplateStore> shared;
    static std::once_flag once;
    std::call_once(once, [] {
        // Static because the store keeps this pointer after the lambda has returned.
        static LGRCheckTemplateUserInterface userInterface;
        const QString folder = LGRApplicationSupportPath();
        auto store = std::make_unique<LGRCheckTemplateStore>(
            QDir(folder).filePath(QStringLiteral("Check Templates.plist")),
            QDir(folder).filePath(QStringLiteral("Orlix Check Templates.plist")),
            LWBundle::pathForResource(QStringLiteral("Check Templates"), QStringLiteral("plist")), &userInterface);
        if (store->load())
            shared = std::move(store);
    });
    return shared.get();
}

bool LGRCheckTemplateStore::load()
{
    // Must come before any picture is decoded. The limit holds for every QImageReader in the
    // process, not just those used here. At four bytes a pixel, 4096 by 4096 pixels take 64 MB and
    // still fit, while 8192 by 8192 would take 256 MB and fail; the element then keeps its raw
    // bytes.
    QImageReader::setAllocationLimit(imageAllocationLimitMegabytes);
    QKInvisibleErrorScope invisible;
    QKErrors::beginErrorScopeDetails(QStringLiteral("checkTemplateStoreInitializingCheckTemplates"));
    // The && stops at the first failure, so the application's templates are not read when the
    // user's could not be.
    return initUserTemplates() && initCustomTemplates() && initApplicationTemplates();
}

// Renames the user file within its own folder and returns the new path, or nullopt if the rename
// failed and the file is still in place.
std::optional<QString> LGRCheckTemplateStore::setUnusableFileAside()
{
    const QFileInfo info(m_userPath);
    const QString stamp = LWClock::now().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString aside = info.dir().filePath(QStringLiteral("%1 (unusable %2).plist").arg(info.completeBaseName(), stamp));
    // A second file set aside within the same second gets the number 2 after the time, the next
    // one 3, and so on until a name is free.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = info.dir().filePath(
            QStringLiteral("%1 (unusable %2 %3).plist").arg(info.completeBaseName(), stamp).arg(n));
    if (!QFile::rename(m_userPath, aside))
        return std::nullopt;
    return aside;
}

// Returns true when the templates are loaded, when there is no file yet, or when an unusable file
// was set aside; in the last two cases the list is empty. False means the user quit or the file
// could not be moved, and an error has been recorded.
bool LGRCheckTemplateStore::initUserTemplates()
{
    m_userTemplates.clear();
    if (!QFileInfo::exists(m_userPath))
        return true;
    LGRCheckTemplateUserInterface fallback;
    LGRCheckTemplateUserInterface* ui = m_userInterface ? m_userInterface : &fallback;

    if (!QFileInfo(m_userPath).isReadable()) {
        QKLog(QStringLiteral("The check templates file at %1 isn't readable.").arg(m_userPath));
        // Each pass builds a new QFileInfo, so a permission changed while the alert was open is
        // noticed and ends the loop.
        while (!QFileInfo(m_userPath).isReadable()) {
            if (ui->runPermissionAlert(m_userPath) == 1) {
                ui->revealFile(m_userPath);
            } else {
                // The user chose to quit: nothing is loaded from a file that cannot be read.
                ui->quitApplication();
                QKErrors::addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeUserTemplates"));
                return false;
            }
        }
    }

    std::optional<QVariantMap> root = LWPropertyList::dictionaryFromFile(m_userPath);
    // Only a file that does not parse as a dictionary gets here. The alert repeats until the file
    // parses, is set aside, or the user quits.
    if (!root) {
        QKLog(QStringLiteral("Couldn't initialize user check templates from %1.").arg(m_userPath));
        while (!root) {
            const int answer = ui->runFormatAlert(m_userPath);
            if (answer == 1) {
                // The unusable file is the user's work: it is set aside, never deleted.
                if (!setUnusableFileAside()) {
                    QFile file(m_userPath);
                    QKLog(QStringLiteral("Couldn't remove existing check templates file before installing default "
                                         "templates.  %1")
                              .arg(file.errorString()));
                    QKErrors::addErrorNamedDetails(QStringLiteral("unableToRemoveFile"), m_userPath);
                    QKErrors::addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeUserTemplates"));
                    return false;
                }
                return true; // no default user templates to install
            }
            if (answer == 2) {
                ui->revealFile(m_userPath);
            } else {
                ui->quitApplication();
                QKErrors::addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeUserTemplates"));
                return false;
            }
            // After revealing the file it is read again, so one repaired in the meantime loads
            // without a restart.
            root = LWPropertyList::dictionaryFromFile(m_userPath);
        }
    }
    m_userTemplates = recordsOf(templatesOf(*root));
    // Conversion works on the stored list in place, so it has to follow the assignment.
    convertImageDataInTemplatesToImages(m_userTemplates);
    return true;
}

// A missing file is normal here and leaves the list empty. A file that exists but does not parse
// fails the whole load, without asking the user.
bool LGRCheckTemplateStore::initCustomTemplates()
{
    m_customTemplates.clear();
    if (!QFileInfo::exists(m_customPath))
        return true;
    const std::optional<QVariantMap> root = LWPropertyList::dictionaryFromFile(m_customPath);
    if (!root) {
        QKErrors::addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeCustomTemplates"));
        return false;
    }
    m_customTemplates = recordsOf(templatesOf(*root));
    convertImageDataInTemplatesToImages(m_customTemplates);
    return true;
}

// Unlike the other two files this one is required: an empty path or a missing file is an error.
bool LGRCheckTemplateStore::initApplicationTemplates()
{
    m_applicationTemplates.clear();
    if (m_applicationPath.isEmpty() || !QFileInfo::exists(m_applicationPath)) {
        QKErrors::addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeApplicationTemplates"));
        QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), m_applicationPath);
        return false;
    }
    const std::optional<QVariantMap> root = LWPropertyList::dictionaryFromFile(m_applicationPath);
    if (!root) {
        QKErrors::addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeApplicationTemplates"));
        return false;
    }
    m_applicationTemplates = recordsOf(templatesOf(*root));
    convertImageDataInTemplatesToImages(m_applicationTemplates);
    return true;
}

// Replaces encoded bytes with a QImage under the same key. Bytes that do not decode stay as they
// are, so writeUserTemplates() can return them unchanged. An element already converted is passed
// over, which makes a second run harmless.
void LGRCheckTemplateStore::convertImageDataInTemplatesToImages(TemplateList& templates)
{
    for (auto& record : templates)
        forEachImageElement(record, [](QVariantMap& element) {
            const QVariant data = element.value(QStringLiteral("Data"));
            if (data.metaType().id() != QMetaType::QByteArray)
                return;
            if (const auto image = decodedImage(data.toByteArray()))
                element.insert(QStringLiteral("Data"), *image);
        });
}

// Starts from the application's templates and lets a user template take the place of the one with
// the same ID, so the result has as many records as the application's list. If two user templates
// share an ID, the later one is kept. Custom templates take no part.
LGRCheckTemplateStore::TemplateList LGRCheckTemplateStore::uniqueTemplates() const
{
    TemplateList offered = m_applicationTemplates;
    for (const auto& user : m_userTemplates) {
        const QString identifier = user.value(QStringLiteral("ID")).toString();
        const auto same = std::find_if(offered.begin(), offered.end(), [&](const Template& record) {
            return record.value(QStringLiteral("ID")).toString() == identifier;
        });
        if (same != offered.end())
            *same = user;
    }
    // QString's < compares character codes, not the locale's order, so "Zebra" comes before
    // "apple". The sort is stable: templates of equal name keep the order of the application's
    // file.
    std::stable_sort(offered.begin(), offered.end(), [](const Template& a, const Template& b) {
        return a.value(QStringLiteral("Name")).toString() < b.value(QStringLiteral("Name")).toString();
    });
    return offered;
}

// Searches the user's list first, then the custom one, then the application's, so a user's edited
// version hides the built-in template with the same ID. The result is a copy; changing it does not
// change the store.
std::optional<LGRCheckTemplateStore::Template> LGRCheckTemplateStore::templateWithID(const QString& identifier) const
{
    for (const TemplateList* list : { &m_userTemplates, &m_customTemplates, &m_applicationTemplates })
        if (auto found = firstWith(*list, QStringLiteral("ID"), identifier))
            return found;
    return std::nullopt;
}

// Takes the lists in the same order as templateWithID(). Names need not be unique, so a user
// template may hide an application template that has another ID but the same name.
std::optional<LGRCheckTemplateStore::Template> LGRCheckTemplateStore::templateWithName(const QString& name) const
{
    for (const TemplateList* list : { &m_userTemplates, &m_customTemplates, &m_applicationTemplates })
        if (auto found = firstWith(*list, QStringLiteral("Name"), name))
            return found;
    return std::nullopt;
}

// Names come in stored order, unsorted and with duplicates kept; a template without a name
// contributes an empty string, so positions match the user list.
QStringList LGRCheckTemplateStore::userTemplateNames() const
{
    QStringList names;
    for (const auto& record : m_userTemplates)
        names.append(record.value(QStringLiteral("Name")).toString());
    return names;
}

bool LGRCheckTemplateStore::writeUserTemplates()
{
    QVariantList templates;
    // The record is taken by value, so encoding changes only the copy and the store keeps its
    // decoded images for later use.
    for (Template record : std::as_const(m_userTemplates)) {
        forEachImageElement(record, [](QVariantMap& element) {
            const QVariant data = element.value(QStringLiteral("Data"));
            if (data.metaType().id() != QMetaType::QImage)
                return; // raw data that never decoded is written back as it came
            // A property list has no image type, so a QImage must not remain in the record. If
            // encoding fails, the key is dropped and the rest of the template is still written.
            // Pictures that were decoded are saved as PNG, whatever format they were read from.
            if (const auto png = pngData(data.value<QImage>()))
                element.insert(QStringLiteral("Data"), *png);
            else
                element.remove(QStringLiteral("Data"));
        });
        templates.append(record);
    }
    // The root is built afresh from these two keys, so any other top-level key in the file that
    // was read is not carried over.
    const QVariantMap root { { QStringLiteral("Version"), 0 }, { QStringLiteral("Templates"), templates } };
    QString why;
    if (LWPropertyList::writeXMLFile(root, m_userPath, LWPropertyList::NoOptions, &why))
        return true;
    QKLog(QStringLiteral("Couldn't write user templates to %1.").arg(m_userPath));
    QKErrors::addErrorNamedDetails(QStringLiteral("checkTemplateStoreUnableToWriteUserTemplates"),
        QStringLiteral("%1:  %2").arg(text("File"), m_userPath));
    return false;
}
