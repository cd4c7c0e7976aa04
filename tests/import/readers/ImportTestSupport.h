#pragma once

#include "foundation/QKErrorController.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

namespace importtest {

inline QByteArray fixtureBytes(const QString& relative)
{
    QFile file(lwtest::testDataPath(QStringLiteral("import/") + relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Writes bytes to a file of a temporary folder kept for the test's life.
inline QString writeFile(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

inline QVariantMap at(const QVariantList& list, qsizetype i)
{
    return i < list.size() ? list.at(i).toMap() : QVariantMap();
}

// The details of the errors collected on this thread, then the collector emptied.
inline QStringList takeErrorDetails()
{
    QStringList details;
    QKErrorController* controller = QKErrorController::errorControllerForCurrentThread();
    for (const QKErrorItem& error : controller->actualErrors())
        details << error->name() + QLatin1Char(':') + error->details();
    controller->removeAllErrors();
    return details;
}

} // namespace importtest
