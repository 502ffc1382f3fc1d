// Reads arbitrary bytes as the stream form of an animation clip, then asks the clip for
// its range and, once, for its compiled form.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterAnimationClipClasses);
    AnimationClip* clip = NewObject<AnimationClip>();
    StreamReadTransfer reader(data, size);
    clip->ReadFromStream(reader);
    clip->GetRange();
    clip->GenerateMuscleClip();
    Object::DestroyPersistentAware(clip);
    return 0;
}
