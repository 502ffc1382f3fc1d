#pragma once
// One speaker's portrait on the dialogue screen: the pose sprite (the body), the face
// sprite drawn over it (shown only when a face is set) and the id of the speaker shown.
// Speaker id 54 stands for nobody.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class SpeakerPortrait : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kNobody = 54;

    int32_t get_SpeakerId() const { return speakerId; }
    // Writes only a different id.
    void set_SpeakerId(int32_t id)
    {
        if (id != speakerId)
            speakerId = id;
    }

    ScriptRuntime::Ref<NuvroEngine::Object> unused;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> pose;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> face;
    int32_t speakerId;
};

// A component without behaviour that marks an object for the scene's set-up.
class EmptyMarker : public NuvroEngine::NovaBehaviour
{
public:
    void Start() {}
};
} // namespace Game::Story
