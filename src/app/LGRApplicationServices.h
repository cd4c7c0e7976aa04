#pragma once

// Connects the data libraries to one another and to the application's preferences at start-up: the document's
// services (merging, backups, installation identity, view preferences) and the foundation's preference hooks.
// Each library only declares what it needs; this is the one place that fills it in.
namespace LGRApplicationServices {

void install();

} // namespace LGRApplicationServices
