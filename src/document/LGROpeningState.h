#pragma once

#include <cstdint>

// Where a document stands in its opening. Menus, saving and the view-state records act only on an open document; a
// reload (after a sync, or the All Accounts register entered afresh) keeps its filters and view state as they are.
enum class LGROpeningState : int32_t {
    Opening = 0, // made, not loaded yet
    Open = 1, // loaded and ready
    Reloading = 2, // being read again in place
};
