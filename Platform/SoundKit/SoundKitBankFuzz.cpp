// Feeds arbitrary bytes to the kit's sound-bank reader: any input must give an error
// or its sub-sounds, never a crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Platform/SoundKit/SoundKitFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<SoundKit::DecodedSound> sounds;
    SoundKit::ReadSoundBank(data, size, sounds);
    return 0;
}
