#pragma once

class LGRDocumentController;
class VELMController;

// The services of the shell that need the windows beside it (the help offer) and the other programs' readers (New
// from a file), installed once at the program's start.
namespace LGRShellExtras {

// A moment to show a one-time message in: no modal window, no sheet on the document's window or anywhere else, and
// no key press, click or scroll for idleSeconds.
bool isIdleMoment(const LGRDocumentController& documents, double secondsSinceLastInput, double idleSeconds);

// The help offer and rating plea, asked by the launch sequence: evaluated over the open document, shown at an idle
// moment as the application object sees its events.
void installHelpOffer(VELMController& controller);

// The help offer and the three New-from-a-file importers.
void install(VELMController& controller);

} // namespace LGRShellExtras
