#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct LGRFileStructureProblem;
class LGRSingleInstance;
class LGRTerminationSignals;
class VELMApplication;
class VELMController;

// The assembled program: everything the application needs beside its object (names, the look, the temporary and
// application folders, the services of the libraries and of the shell, the register window, the error window, the
// single instance and the termination signals) is installed here and kept for as long as this object lives. The
// program's main and the journeys' harness both build the program through this one road, so a test runs exactly the
// program a person runs.
class LGRApplicationAssembly {
    Q_DECLARE_TR_FUNCTIONS(LGRApplicationAssembly)

public:
    // Before the application object exists: the database library's log goes to ours, the random numbers are seeded.
    static void prepareProcess();
    // The names the program's folders and settings are found under.
    static void nameApplication();
    // The package paths among the program's arguments (the desktop passes a double-clicked package as one).
    static QStringList pathsInArguments(const QStringList& arguments);
    // Makes every document window of the application a register window, wired to the shell's menus, document
    // controller and services.
    static void installRegisterWindow(VELMController& controller);

    explicit LGRApplicationAssembly(VELMApplication& application);
    ~LGRApplicationAssembly();
    LGRApplicationAssembly(const LGRApplicationAssembly&) = delete;
    LGRApplicationAssembly& operator=(const LGRApplicationAssembly&) = delete;

    // Installs the program and launches it with the given paths to open. An exit status when the program must end
    // at once (the paths went to an application already running); none when the event loop should run. When its
    // folders cannot be made, the loop shows why and then ends with a failure status.
    std::optional<int> assemble(const QStringList& paths);

    // Present once assemble() went on to launching.
    VELMController* controller() const { return m_controller.get(); }

private:
    // Says why the program cannot start on the terminal, and in the folder alert once the event loop runs (which then
    // ends with status 1); the exit status itself when no window can be shown.
    std::optional<int> endStarting(const LGRFileStructureProblem& problem);

    // Ends the program the delay after its first window was painted (LEDGERWICK_QUIT_AFTER_MS), and tells a program
    // timing the launch that moment (LEDGERWICK_PAINTED_FD).
    void watchFirstPaint();

    VELMApplication& m_application;
    std::unique_ptr<VELMController> m_controller;
    std::unique_ptr<LGRSingleInstance> m_instance;
    std::unique_ptr<LGRTerminationSignals> m_terminationSignals;
};
