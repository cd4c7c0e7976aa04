#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// What loading the check templates asks of the user when the user's file cannot be used. Answers are button
// indexes: the permission alert's 0 Quit, 1 Go to; the format alert's 0 Quit, 1 Create New Templates File, 2 Go to.
class LGRCheckTemplateUserInterface {
public:
    virtual ~LGRCheckTemplateUserInterface() = default;
    virtual int runPermissionAlert(const QString& path);
    virtual int runFormatAlert(const QString& path);
    virtual void quitApplication();
    virtual void revealFile(const QString& path);
};

// The check-printing templates of three property lists: the user's own (the only one written), custom ones and the
// ones shipped with the program. A record is a dictionary with "ID", "Name", "Page Elements" and "Check Elements";
// every other key is carried through reading and writing unchanged. Image elements hold a decoded QImage in memory
// and PNG data on disk.
class LGRCheckTemplateStore {
public:
    using Template = QVariantMap;
    using TemplateList = QList<Template>;

    // The store of the given files; load() reads them.
    LGRCheckTemplateStore(const QString& userPath, const QString& customPath, const QString& applicationPath,
        LGRCheckTemplateUserInterface* userInterface = nullptr);
    // The process's store over the Application Support folder and the shipped resource; none when loading failed.
    static LGRCheckTemplateStore* sharedCheckTemplateStore();

    // Reads the three sources in order, stopping at the first that fails; true when all three loaded.
    bool load();

    TemplateList& userTemplates() { return m_userTemplates; }
    const TemplateList& customTemplates() const { return m_customTemplates; }
    const TemplateList& applicationTemplates() const { return m_applicationTemplates; }

    // The shipped templates with each one the user has changed (same "ID") in its place, ordered by "Name".
    TemplateList uniqueTemplates() const;
    // The first record with the identifier, or the name: user, then custom, then shipped templates.
    std::optional<Template> templateWithID(const QString& identifier) const;
    std::optional<Template> templateWithName(const QString& name) const;
    QStringList userTemplateNames() const;

    // Writes the user templates, images as PNG, beside-and-rename; the templates in memory keep their images.
    bool writeUserTemplates();

    // Decodes the image data of every image element in place; data that is no image stays as it is.
    static void convertImageDataInTemplatesToImages(TemplateList& templates);

private:
    bool initUserTemplates();
    bool initCustomTemplates();
    bool initApplicationTemplates();
    // Moves an unusable user file aside so the user's data is never destroyed; the new name, or none.
    std::optional<QString> setUnusableFileAside();

    QString m_userPath;
    QString m_customPath;
    QString m_applicationPath;
    LGRCheckTemplateUserInterface* m_userInterface;
    TemplateList m_userTemplates;
    TemplateList m_customTemplates;
    TemplateList m_applicationTemplates;
};
