#include "foundation/UIID.h"

#include <cstdlib>

UIID LGRMakeIdee(int32_t creator, int32_t number)
{
    return UIID { creator, number };
}

UIID LGRNewRandomIdee()
{
    return UIID { QKNullCreator, static_cast<int32_t>(random()) };
}

UIID LGRNewRandomReservedIdee()
{
    return UIID { QKReservedCreator, static_cast<int32_t>(random()) };
}

bool QKIdeeIsNull(const UIID& idee)
{
    return idee.creator == QKNullCreator;
}

bool QKIdeeIsReserved(const UIID& idee)
{
    return idee.creator == QKReservedCreator;
}

bool LGREqualIdees(const UIID& a, const UIID& b)
{
    return a.creator == b.creator && a.number == b.number;
}

int LGRCompareIdees(const UIID& a, const UIID& b)
{
    if (a.creator != b.creator)
        return a.creator > b.creator ? -1 : 1;
    if (a.number != b.number)
        return a.number > b.number ? -1 : 1;
    return 0;
}
