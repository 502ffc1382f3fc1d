#pragma once
// A bar made of toolkit sprites whose body is always a whole number of segments long: the
// cap sits at the body's end, markers show only inside the body, and all parts fade
// together with one alpha.

#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class SegmentedBar : public NuvroEngine::NovaBehaviour
{
public:
    // Takes the segment width from the body's sprite, then shows one segment, fully opaque.
    void Start();

    float Length() const { return m_Length; }
    // Rounds to the nearest whole number of segments (ties to even); a segment width of 0
    // or less gives length 0.
    void SetLength(float length);
    float Alpha() const { return m_Alpha; }
    // Clamped to 0..1; the same value again changes nothing.
    void SetAlpha(float alpha);
    void Show() { SetAlpha(1.0f); }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Backdrop;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> Body;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Cap;
    std::vector<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>> Markers;
    float SegmentWidth = 0.0f;

    float m_Length = 0.0f;
    float m_Alpha = 1.0f;
};
} // namespace Game::AbilityEffects
