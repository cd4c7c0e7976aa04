/*
 * Runs the GoogleTest tests that need Qt's core application object but no GUI.
 */
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    lwtest::isolateUserFolders();
    QCoreApplication app(argc, argv);
    lwtest::configureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
