#pragma once

#include <QString>
#include <cstdint>

// The menus of the preview list: the contextual list menu and its Mark submenu (items told apart by tag), the Types
// submenu and the Categories menu.
enum class LGRImportPreviewMenu { List, Mark, Types, Categories, Other };

// What a menu item's check needs of the window: whether the preview window takes keys (no sheet is up), and the
// selected entries' count and flags.
struct LGRImportPreviewMenuState {
    bool windowIsKey = false;
    int64_t selectedEntries = 0;
    bool allMarked = false;
    bool allResolved = false;
    bool allTaxDeductible = false;
};

struct LGRImportPreviewMenuAnswer {
    bool enabled = false;
    QString title;
};

// The tags of the list menu's items.
namespace LGRImportPreviewMenuTags {
enum : int {
    Import = 0,
    Change = 1,
    Remove = 2,
    Types = 3,
    Speak = 4,
    ImportAll = 5,
    Resolve = 10,
    TaxDeductible = 11,
};
}

// One item's enabled state and title, from its menu, tag and current title: the whole check, run as a menu opens.
LGRImportPreviewMenuAnswer LGRValidateImportPreviewMenuItem(
    LGRImportPreviewMenu menu, int tag, const QString& title, const LGRImportPreviewMenuState& state);
