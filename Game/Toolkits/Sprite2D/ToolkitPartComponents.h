#pragma once
// The toolkit's text meshes, scroll areas, bars, sliced and clipped sprites and sprite animators as
// components of game objects, so that a prefab's widget refers to them as its parts
// (stored references) and draws into them once loaded. Each component owns its part; a
// stored sliced sprite names its collection by resource path; a sprite animator owns its
// sprite and the clip player over it, to which a stored one adds its stored clips.

#include <memory>

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/SpriteAnimation.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "Platform/Sprite2D/UIControls.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Sprite2DToolkit
{
class TextMeshComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::TextMesh& Text() { return m_Text; }

    Sprite2D::TextMesh m_Text;
};

// A scrollable view of a longer content along one axis, made from its stored visible and
// content lengths on first use; its value 0..1 moves the content from its start to its end,
// and content no longer than the view stays at 0.
class ScrollAreaComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::ScrollArea& Area();
    float VisibleLength() { return Area().VisibleLength(); }
    float ContentLength() { return Area().ContentLength(); }
    void SetContentLength(float length) { Area().SetContentLength(length); }
    float Value() { return Area().Value(); }
    void SetValue(float value) { Area().SetValue(value); }

    std::unique_ptr<Sprite2D::ScrollArea> m_Area;
    float m_VisibleLength = 0.0f;
    float m_ContentLength = 0.0f;
};

class BarComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::Bar& Bar() { return m_Bar; }

    Sprite2D::Bar m_Bar;
};

class SlicedSpriteComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::SlicedSprite& Sprite() { return m_Sprite; }
    // A stored sliced sprite takes the collection at its path when it wakes, as a sprite
    // component's does.
    void Awake();

    Sprite2D::SlicedSprite m_Sprite;
    ScriptRuntime::Ref<System::String> m_CollectionPath;
};

// A vertical scrollbar along its stored bar length whose thumb is a stored sliced sprite
// hanging down from its place: the value 0..1 (anything else clamped, NaN taken as 0) moves
// the thumb's top from the bar's top (local y 0) to where the thumb ends at the bar's
// bottom (local y -(bar length - thumb height)); setting a value, even the same one,
// places the thumb again for its present height.
class ScrollbarComponent : public NuvroEngine::NovaBehaviour
{
public:
    float BarLength() const { return m_BarLength; }
    float Value() const { return m_Value; }
    void SetValue(float value);

    float m_BarLength = 0.0f;
    float m_Value = 0.0f;
    ScriptRuntime::Ref<SlicedSpriteComponent> m_Thumb;
};

class ClippedSpriteComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::ClippedSprite& Sprite() { return m_Sprite; }
    // A stored clipped sprite takes the collection at its path when it wakes, as a sprite
    // component's does.
    void Awake();

    Sprite2D::ClippedSprite m_Sprite;
    ScriptRuntime::Ref<System::String> m_CollectionPath;
};

// A clip of a stored sprite animator: its name, the sprite ids of its frames in the
// sprite's collection, their rate and how it wraps (Sprite2D::WrapMode's order).
class SpriteClipRecord : public ScriptRuntime::Object
{
public:
    void ctor();

    ScriptRuntime::Ref<System::String> m_Name;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Frames;
    float m_Fps;
    int32_t m_Wrap;
};

class SpriteAnimatorComponent : public NuvroEngine::NovaBehaviour
{
public:
    using ClipList = System::Collections::Generic::List<ScriptRuntime::Ref<SpriteClipRecord>>;

    Sprite2D::Sprite& Sprite() { return m_Sprite; }
    Sprite2D::ClipPlayer& Player() { return m_Player; }
    // Plays the named clip from its start; a name the player lacks logs an error line.
    bool Play(std::string_view clip) { return m_Player.Play(clip); }
    // A stored animator's sprite takes the collection at its path, as a sprite
    // component's does, and its player the stored clips.
    void Awake();
    void Update();

    Sprite2D::Sprite m_Sprite;
    Sprite2D::ClipPlayer m_Player{m_Sprite};
    ScriptRuntime::Ref<System::String> m_CollectionPath;
    ScriptRuntime::Ref<ClipList> m_Clips;
};
} // namespace Sprite2DToolkit
