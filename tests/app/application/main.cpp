// The application object's own test program: the events of every window pass through VELMApplication::notify, which
// the shared test main (a plain QApplication) never runs.

#include "app/VELMApplication.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    lwtest::isolateUserFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VELMApplication app(argc, argv);
    lwtest::configureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
