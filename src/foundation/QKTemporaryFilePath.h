#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

// One path in the process's temporary folder whose item is removed (whatever it is) when the object goes.
class QKTemporaryFilePath {
public:
    // The path is the temporary folder plus "<unique text>-<name>".
    explicit QKTemporaryFilePath(const QString& fileName);
    ~QKTemporaryFilePath();
    QKTemporaryFilePath(const QKTemporaryFilePath&) = delete;
    QKTemporaryFilePath& operator=(const QKTemporaryFilePath&) = delete;

    static std::shared_ptr<QKTemporaryFilePath> temporaryFilePathObjectWithName(const QString& name);

    // Only the path; its item is removed when the innermost QKTemporaryFileReleaseScope of this thread ends. Without
    // an open scope the item stays until a later launch sweeps the process's temporary folder.
    static QString temporaryFilePathWithName(const QString& name);

    QString filePath() const;
    void setFilePath(const QString& path);

private:
    mutable std::mutex m_mutex;
    QString m_filePath;
};

// The release scope that QKTemporaryFilePath::temporaryFilePathWithName ties its items to: open one around work that
// asks for such paths; everything asked for inside it is removed when it ends. Scopes nest per thread.
class QKTemporaryFileReleaseScope {
public:
    QKTemporaryFileReleaseScope();
    ~QKTemporaryFileReleaseScope();
    QKTemporaryFileReleaseScope(const QKTemporaryFileReleaseScope&) = delete;
    QKTemporaryFileReleaseScope& operator=(const QKTemporaryFileReleaseScope&) = delete;

    // Keeps the object until the innermost scope of this thread ends; false (and nothing kept) without a scope.
    static bool hold(std::shared_ptr<QKTemporaryFilePath> path);

private:
    QKTemporaryFileReleaseScope* m_outer;
    std::vector<std::shared_ptr<QKTemporaryFilePath>> m_held;
};

// A list of paths whose parent folder, when set, is removed with everything in it when the list goes (the listed
// paths are not removed one by one). Unpacked archives are handed out this way.
class QKFileManagerTemporaryFilePathArray {
public:
    QKFileManagerTemporaryFilePathArray() = default;
    ~QKFileManagerTemporaryFilePathArray();
    QKFileManagerTemporaryFilePathArray(const QKFileManagerTemporaryFilePathArray&) = delete;
    QKFileManagerTemporaryFilePathArray& operator=(const QKFileManagerTemporaryFilePathArray&) = delete;

    static std::shared_ptr<QKFileManagerTemporaryFilePathArray> temporaryFilePathArray();

    qsizetype count() const { return m_filePaths.size(); }
    bool isEmpty() const { return m_filePaths.isEmpty(); }
    QString objectAtIndex(qsizetype index) const { return m_filePaths.at(index); }
    void addObject(const QString& path) { m_filePaths.append(path); }
    void replaceObjectAtIndexWithObject(qsizetype index, const QString& path) { m_filePaths[index] = path; }
    void removeLastObject() { m_filePaths.removeLast(); }
    void insertObjectAtIndex(const QString& path, qsizetype index) { m_filePaths.insert(index, path); }
    void removeObjectAtIndex(qsizetype index) { m_filePaths.removeAt(index); }

    QString filePathAtIndex(qsizetype index) const { return objectAtIndex(index); }
    void addFilePath(const QString& path) { addObject(path); }
    void replaceFilePathAtIndexWithFilePath(qsizetype index, const QString& path)
    {
        replaceObjectAtIndexWithObject(index, path);
    }
    void removeLastFilePath() { removeLastObject(); }
    void insertFilePathAtIndex(const QString& path, qsizetype index) { insertObjectAtIndex(path, index); }
    void removeFilePathAtIndex(qsizetype index) { removeObjectAtIndex(index); }

    const QStringList& filePaths() const { return m_filePaths; }
    QString parentFolder() const { return m_parentFolder; }
    void setParentFolder(const QString& folder) { m_parentFolder = folder; }

private:
    QStringList m_filePaths;
    QString m_parentFolder;
};
