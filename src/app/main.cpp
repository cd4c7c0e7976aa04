/*
 * Prepares the process, builds the application and its assembly, then runs the event loop unless
 * assembling already yields an exit status.
 */
#include "app/LGRApplicationAssembly.h"
#include "app/VELMApplication.h"

int main(int argc, char** argv)
{
    LGRApplicationAssembly::prepareProcess();
    VELMApplication app(argc, argv);
    LGRApplicationAssembly assembly(app);
    if (const std::optional<int> status = assembly.assemble(LGRApplicationAssembly::pathsInArguments(QCoreApplication::arguments())))
        return *status;
    return app.exec();
}
