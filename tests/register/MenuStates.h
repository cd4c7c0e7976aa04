#pragma once

#include "register/LGRMenuValidation.h"

namespace menutest {

// The register window active over an account's entries (five of them, none selected) in a ready document of two
// accounts.
inline LGRMenuValidationState ready()
{
    LGRMenuValidationState s;
    s.openingState = LGROpeningState::Open;
    s.key = true;
    s.account = true;
    s.view = LGRRegisterView::singleAccount;
    s.mode = 0;
    s.documentAccountCount = 2;
    s.openDocumentCount = 1;
    s.listEntryCount = 5;
    s.listColumnIdentifiers = { "date", "description", "amount", "balance" };
    return s;
}

} // namespace menutest
