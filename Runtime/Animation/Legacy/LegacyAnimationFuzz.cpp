// Reads arbitrary bytes as the stream form of a legacy animation component and then as
// network records of its states: a component with three legacy states applies as many
// records as the bytes hold, the first byte giving the record count the caller claims.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void RegisterLegacyFuzzClasses()
{
    RegisterAnimationClipClasses();
    legacy::RegisterLegacyAnimationClasses();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterLegacyFuzzClasses);

    legacy::Animation* stored = NewObject<legacy::Animation>();
    StreamReadTransfer reader(data, size);
    stored->ReadFromStream(reader);
    Object::DestroyPersistentAware(stored);

    legacy::Animation* animation = NewObject<legacy::Animation>();
    AnimationClip* clips[3];
    for (AnimationClip*& clip : clips)
    {
        clip = NewObject<AnimationClip>();
        clip->m_Legacy = true;
        animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
    }
    if (size > 0)
    {
        legacy::AnimationStateNetworkProvider provider;
        provider.Read(animation, data + 1, int32_t(int8_t(data[0])), size - 1);
        for (size_t i = 0; i < animation->GetStateCount(); ++i)
            animation->GetStateAtIndex(int(i))->Update(*animation, 1.0);
    }
    Object::DestroyPersistentAware(animation);
    for (AnimationClip* clip : clips)
        Object::DestroyPersistentAware(clip);
    return 0;
}
