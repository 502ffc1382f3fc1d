#pragma once
// A queued map sequence that presents one object of the district map with a
// conversation: the district HUD away and the display's panels in, the camera on the
// sequence's own place at a close view size and a quick zoom, a white flash, the object shown while the
// conversation plays, then a flash again, the object hidden and the camera's view size,
// its zoom smoothing and the display as they were. The queue has taken the map's input and HUD objects
// before and gives them back after.

#include "Game/Map/Objects/MapSequence.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
class SpriteAnimationPlayer;
}

namespace Game::Map
{
class MapRevealSequence : public MapSequence
{
public:
    static constexpr const char* kRevealSound = "map_reveal";
    static constexpr float kPanelsWait = 1.0f;
    static constexpr float kViewSize = 10.0f;
    static constexpr float kZoomSmoothing = 0.3f;
    static constexpr float kCameraWait = 0.75f;
    static constexpr float kFlashSeconds = 0.35f;
    static constexpr float kAfterConversationWait = 1.0f;
    static constexpr float kEndWait = 1.0f;

    ScriptRuntime::IEnumerator PlayBody() override;
    void OnSequenceFinished() override;
    ScriptRuntime::IEnumerator RevealRoutine();

    ScriptRuntime::Ref<NuvroEngine::GameObject> RevealObject;
    // The presented object's sprite animation, its facing given again once it is shown.
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> RevealAnimation;
    ScriptRuntime::Ref<NuvroEngine::Object> Conversation;
};
} // namespace Game::Map
