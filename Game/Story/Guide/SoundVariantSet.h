#pragma once
// The sound names of one sound source: a name for each of three kinds of sound, and a
// list of alternatives of which a caller plays one at random.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Story
{
class SoundVariantSet : public ScriptRuntime::Object
{
public:
    using NameList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    void ctor();

    // The name of kind 1, 2 or 3; "" for any other kind.
    ScriptRuntime::Ref<System::String> GetSound(int32_t kind) const;
    // One of the random names, each equally likely; "" for none, drawing nothing.
    ScriptRuntime::Ref<System::String> GetRandomSound() const;

    int32_t variantId;
    ScriptRuntime::Ref<System::String> soundForKind3;
    ScriptRuntime::Ref<System::String> soundForKind2;
    ScriptRuntime::Ref<System::String> soundForKind1;
    ScriptRuntime::Ref<NameList> randomSounds;
};
} // namespace Game::Story
