#pragma once
// What the versus and battle lessons add to the hub lessons' shared procedures: the pooled
// hint and label, the versus screen's overlay layer, a sprite's upper corner and the
// pointer shown at a point with a tutorial text, anchored to the game camera.

#include <cstdint>

#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace Game::Story
{
class LessonSteps
{
public:
    static constexpr const char* kHintPath = "Tutorial/TutorialGestureHint";
    static constexpr const char* kLabelPath = "Tutorial/TutorialLabel";
    static constexpr const char* kVersusLayer = "VersusOverlay";

    static int32_t Layer(const char* name);
    // The sprite's world position plus the upper corner of its local bounds.
    static NuvroEngine::Vector3 SpriteCorner(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite);
    static void PointAt(const ScriptRuntime::Ref<TutorialPointer>& pointer, const char* textKey, int32_t mode, bool flipX, bool keepInView,
                        NuvroEngine::Vector3 point);
};
} // namespace Game::Story
