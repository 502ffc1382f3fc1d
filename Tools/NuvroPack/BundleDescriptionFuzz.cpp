// Feeds arbitrary bytes to the bundle description reader as the text of a description;
// files it names are looked up from the working folder (most are not there, and a
// device or pipe named is refused unread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Tools/NuvroPack/BundleDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    BundleDescription description;
    std::string error;
    const bool parsed = ParseBundleDescription(std::string(reinterpret_cast<const char*>(bytes), size), description, error);
    // A refusal always says why; an accepted description names a scene.
    if (parsed ? !error.empty() || description.scenes.empty() : error.empty())
        std::abort();
    return 0;
}
