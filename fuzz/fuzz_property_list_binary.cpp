// Binary property lists (the old accounts file, preferences written by other programs). Inputs are whole files; the
// reader's offsets and counts come from the file's trailer, which is what a hostile file bends.

#include "FuzzSupport.h"
#include "PropertyListRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::checkPropertyList(lwfuzz::bytes(data, size), LWPropertyList::Format::Binary);
    return 0;
}
