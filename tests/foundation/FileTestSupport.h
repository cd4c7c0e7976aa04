#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Small helpers shared by the file tests: a fresh folder per test and whole-file reads and writes.
namespace filetest {

inline void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Every entry below a folder (relative paths, sorted), to compare trees before and after.
inline QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDir root(folder);
    const QFileInfoList infos
        = root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        entries.append(info.fileName());
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& child : treeOf(info.filePath()))
                entries.append(info.fileName() + QLatin1Char('/') + child);
        }
    }
    return entries;
}

class Folder {
public:
    Folder()
        : m_dir(QDir::homePath() + QStringLiteral("/filetest-XXXXXX"))
    {
    }
    QString path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace filetest
