// Feeds arbitrary bytes to the kit's WAV and Ogg Vorbis readers, and through a system's
// memory open: any input must give an error or a sound, never a crash or an unbounded
// allocation.

#include <cstddef>
#include <cstdint>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SoundKit::DecodedSound sound;
    SoundKit::ReadWav(data, size, sound);
    SoundKit::ReadVorbis(data, size, sound);

    static FMOD::System* system = [] {
        FMOD::System* made = nullptr;
        FMOD::System_Create(&made);
        made->init(8, 0, nullptr);
        return made;
    }();
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(size);
    FMOD::Sound* opened = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data), FMOD::MODE_OPENMEMORY, &info, &opened) == FMOD::OK)
    {
        FMOD::Channel* channel = nullptr;
        if (system->playSound(-1, opened, false, &channel) == FMOD::OK)
            system->Pump(1024);
        opened->release();
    }
    return 0;
}
