/*
 * Holds the one shared set of functions, created on first use.
 */
#include "app/LGRShellServices.h"

LGRShellServices& LGRShellServices::shared()
{
    static LGRShellServices services;
    return services;
}
