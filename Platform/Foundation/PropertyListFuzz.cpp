// Fuzz target: property-list bytes (XML or binary) read as a dictionary, and what was
// read written back and read again: a store written from any readable file must be
// readable at the next start.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/Foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PropertyListDictionary dictionary;
    std::string error;
    if (!ParsePropertyListDictionary(reinterpret_cast<const char*>(data), size, dictionary, error))
        return 0;
    const std::vector<char> written = SerializePropertyListDictionary(dictionary);
    PropertyListDictionary again;
    if (!ParsePropertyListDictionary(written.data(), written.size(), again, error))
        std::abort();
    return 0;
}
