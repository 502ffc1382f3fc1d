// Feeds arbitrary bytes to the stream readers of the audio mixer, its groups and snapshots
// and the audio source, both ways (the plain stream, then the checked read against the
// record's own layout). A mixer whose stored constant passes the load check then builds
// its runtime on a kit system of its own, updates it, blends to its last snapshot and
// releases it: any input must give a partial read, a refused constant or a runtime that
// runs, never a crash or an unbounded allocation. The first byte picks the record (bits
// 0-6) and, with bit 7, the byte order.

#include <cstddef>
#include <cstdint>

#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioMixer.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"

namespace
{
constexpr int kRecordCount = 4;

Object* MakeRecord(uint8_t selector)
{
    switch (selector % kRecordCount)
    {
        case 0: return NewObject<AudioMixer>();
        case 1: return NewObject<AudioMixerGroup>();
        case 2: return NewObject<AudioMixerSnapshot>();
        default: return NewObject<AudioSource>();
    }
}

FMOD::System* KitSystem()
{
    static FMOD::System* system = [] {
        FMOD::System* made = nullptr;
        FMOD::System_Create(&made);
        made->setOutput(FMOD::OUTPUTTYPE_NOSOUND);
        made->init(64, 0, nullptr);
        return made;
    }();
    return system;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing([] {
        RegisterGameObjectClasses();
        RegisterAudioListenerClasses();
        RegisterAudioSourceClass();
        RegisterAudioMixerClasses();
    });
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    Object* record = MakeRecord(uint8_t((selector & 0x7F) % kRecordCount));
    ReadFuzzInputBothWays(*record, (selector & 0x80) != 0, data + 1, size - 1);
    record->CheckConsistency();
    if (record->Is<AudioMixer>())
        if (const AudioMixerConstant* constant = static_cast<AudioMixer*>(record)->GetConstant())
        {
            std::unique_ptr<AudioMixerRuntime> runtime = AudioMixerRuntime::Create(*constant, KitSystem(), 0, true);
            if (runtime != nullptr)
            {
                runtime->Update(0.1f, 0.0f);
                runtime->TransitionToSnapshot(static_cast<int>(constant->snapshots.size()) - 1, 0.5f);
                runtime->Update(0.25f, 0.0f);
                runtime->SetGroupMuted(static_cast<int>(constant->groups.size()) - 1, true);
                runtime->ApplyBypass();
                runtime->Update(0.5f, 0.0f);
                runtime->Destroy(KitSystem());
            }
        }
    Object::DestroyPersistentAware(record);
    return 0;
}
