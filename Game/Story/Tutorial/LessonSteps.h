#pragma once
// What the lessons' part coroutines share: the flag their waits read, raised by the
// callbacks they subscribe (one without argument and one with), the tutorial sheet's
// texts, the pooled pointer put on a layer by name, and the pointer placed at a world
// point seen by one camera, taken to the camera that renders the pointer.

#include <cstdint>

#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
class LessonFlag : public ScriptRuntime::Object
{
public:
    void Set() { Raised = true; }
    void SetWith(ScriptRuntime::Ref<ScriptRuntime::Object> argument)
    {
        (void)argument;
        Raised = true;
    }
    // Clears the flag and has the toolkit item's click raise it; the number takes the
    // handler out again.
    int ListenToClick(const ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>& item);
    static void StopListening(const ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>& item, int handler);

    bool Raised;
};

class LessonSteps
{
public:
    // The pointer's pool (its resource path) and the layers the lessons put their pointers
    // and hints on: the battle's and the map's overlay, the versus screen's and the hub's.
    static constexpr const char* kPointerPath = "Tutorial/TutorialPointer";
    static constexpr const char* kHintPath = "Tutorial/TutorialGestureHint";
    static constexpr const char* kLabelPath = "Tutorial/TutorialLabel";
    static constexpr const char* kVersusLayer = "VersusOverlay";
    static constexpr const char* kHubLayer = "HubOverlay";

    static ScriptRuntime::Ref<System::String> Text(const char* key);
    static int32_t Layer(const char* name);
    // A pointer from the pool, active at the origin, on the named layer.
    static ScriptRuntime::Ref<TutorialPointer> SpawnPointer(const char* layer);
    // The world point of the target's camera in the world of the camera that renders the
    // pointer.
    static NuvroEngine::Vector3 ToPointerCamera(const ScriptRuntime::Ref<NuvroEngine::GameObject>& target, const ScriptRuntime::Ref<TutorialPointer>& pointer,
                                                NuvroEngine::Vector3 world);
    // The sprite's world position plus the upper corner of its local bounds.
    static NuvroEngine::Vector3 SpriteCorner(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite);
    // Shows the pointer with the text at the point, anchored to the game camera.
    static void PointAt(const ScriptRuntime::Ref<TutorialPointer>& pointer, const char* textKey, int32_t mode, bool flipX, bool keepInView,
                        NuvroEngine::Vector3 point);
};
} // namespace Game::Story
