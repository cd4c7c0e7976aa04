#pragma once

#include "foundation/UIID.h"

#include <memory>

class LGRAccountEntryType;
class LGRCategory;

// What an import entry asks of the import preview, which stands in for its account while the preview is open.
// LGRImportPreviewController implements it.
class LGRImportPreviewLookups {
public:
    virtual ~LGRImportPreviewLookups() = default;
    // None for a null identity; else the first of the types the import will create with that identity, else the
    // target account's type with it.
    virtual std::shared_ptr<LGRAccountEntryType> typeWithIdee(const UIID& idee) const = 0;
    // None for a null identity; else the first category with it among those the preview knows (the document's and
    // those the import will create).
    virtual std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) const = 0;
};
