#pragma once

#include <QString>

namespace lwtest {

// Points HOME and the XDG folders at a fresh folder of this test process, so no test reads or writes the
// user's own settings, documents or backups. Called before the application object exists.
void isolateUserFolders();

// Names the application the way the shipped program does, so folder and settings names match.
void configureApplication();

// The folder made by isolateUserFolders().
QString isolatedHome();

// Path of a file under tests/data.
QString testDataPath(const QString& relative);

} // namespace lwtest
