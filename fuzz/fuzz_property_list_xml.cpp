// Property lists in XML, as the preferences, the old accounts file and the catalogues are read. A list that reads
// must write, and what it writes must read back to a list that writes the same bytes.

#include "FuzzSupport.h"
#include "PropertyListRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::checkPropertyList(lwfuzz::bytes(data, size), LWPropertyList::Format::XML);
    return 0;
}
