// The journeys' program: the application object is the program's own (VELMApplication), made after the journey's
// folders are in place; each test case runs in a process of its own, and each start of the program in a journey in
// another one (see JourneyHarness.h).

#include "app/LGRApplicationAssembly.h"
#include "journeys/JourneyHarness.h"

#include <QByteArray>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    journey::prepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LGRApplicationAssembly::prepareProcess();
    journey::makeApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    journey::endApplication();
    return status;
}
