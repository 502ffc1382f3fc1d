/*
 * Turns the fields stored on sprite, scroll and animator components into working parts, and
 * registers the classes with the script runtime. The registered Awake methods fetch a sprite's
 * collection through TakeStoredCollection; the animator then copies its clip records into its
 * player, which Update advances by the frame's time. The scroll area is instead built on first
 * use, and the scrollbar writes straight to its thumb's transform.
 */
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"

#include <algorithm>
#include <utility>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

// m_Fps and m_Wrap have no initialisers in the class, so they get their first values here. Frames
// start as an empty array, not null, while m_Name is left for the stored data.
void Sprite2DToolkit::SpriteClipRecord::ctor()
{
    m_Frames = ScriptRuntime::NewArray<int32_t>(0);
    m_Fps = 30.0f;
    m_Wrap = static_cast<int32_t>(Sprite2D::WrapMode::kLoop);
}

Sprite2D::ScrollArea& Sprite2DToolkit::ScrollAreaComponent::Area()
{
    // The stored lengths are read only here: writing m_ContentLength after the first call leaves
    // the area as it is, so later changes go through SetContentLength.
    if (m_Area == nullptr)
        m_Area = std::make_unique<Sprite2D::ScrollArea>(m_VisibleLength, m_ContentLength);
    return *m_Area;
}

void Sprite2DToolkit::ScrollbarComponent::SetValue(float value)
{
    // NaN fails the comparison and becomes 0; std::min alone would pass it through.
    m_Value = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    if (m_Thumb == nullptr)
        return;
    const float height = m_Thumb->Sprite().Dimensions().y;
    ScriptRuntime::Ref<NuvroEngine::Transform> thumb = m_Thumb->transform();
    NuvroEngine::Vector3 place = thumb->localPosition();
    // A bar of 200 with a thumb 50 high at value 0.5 gives -(200 - 50) * 0.5 = -75. Only y is
    // replaced, so the thumb keeps its x and z.
    place.y = -(m_BarLength - height) * m_Value;
    thumb->set_localPosition(place);
}

void Sprite2DToolkit::SlicedSpriteComponent::Awake()
{
    // The last argument names the component in the error logged when the path has no collection.
    TakeStoredCollection(m_Sprite, m_CollectionPath, "SlicedSpriteComponent");
}

void Sprite2DToolkit::ClippedSpriteComponent::Awake()
{
    TakeStoredCollection(m_Sprite, m_CollectionPath, "ClippedSpriteComponent");
}

void Sprite2DToolkit::SpriteAnimatorComponent::Awake()
{
    TakeStoredCollection(m_Sprite, m_CollectionPath, "SpriteAnimatorComponent");
    if (m_Clips == nullptr)
        return;
    for (const ScriptRuntime::Ref<SpriteClipRecord>& record : *m_Clips.Get())
    {
        // An empty slot in the list is skipped and the clips after it are still added.
        if (record == nullptr)
            continue;
        Sprite2D::AnimationClip clip;
        clip.name = System::String::Utf8Of(record->m_Name);
        // A record without a frame array still becomes a clip, one with no frames.
        if (record->m_Frames != nullptr)
            for (int32_t i = 0; i < record->m_Frames->Length(); ++i)
                clip.frames.push_back((*record->m_Frames.Get())[i]);
        clip.fps = record->m_Fps;
        const int32_t wrap = record->m_Wrap;
        // The range is checked before the cast, so a stored 7 or -1 loops. kPingPong is the upper
        // bound: a mode placed after it would loop too until this test changes.
        clip.wrap = wrap >= 0 && wrap <= static_cast<int32_t>(Sprite2D::WrapMode::kPingPong) ? static_cast<Sprite2D::WrapMode>(wrap) : Sprite2D::WrapMode::kLoop;
        m_Player.AddClip(std::move(clip));
    }
}

void Sprite2DToolkit::SpriteAnimatorComponent::Update()
{
    m_Player.Update(NuvroEngine::Time::deltaTime());
}

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::TextMeshComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "TextMeshComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ScrollAreaComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ScrollAreaComponent")
{
    c.Field("visibleLength", &Sprite2DToolkit::ScrollAreaComponent::m_VisibleLength);
    c.Field("contentLength", &Sprite2DToolkit::ScrollAreaComponent::m_ContentLength);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::BarComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "BarComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SlicedSpriteComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SlicedSpriteComponent")
{
    c.Field("collectionPath", &Sprite2DToolkit::SlicedSpriteComponent::m_CollectionPath);
    c.Method("Awake", &Sprite2DToolkit::SlicedSpriteComponent::Awake);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ScrollbarComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ScrollbarComponent")
{
    // No Awake is registered, so a stored value alone does not move the thumb; SetValue does.
    c.Field("barLength", &Sprite2DToolkit::ScrollbarComponent::m_BarLength);
    c.Field("value", &Sprite2DToolkit::ScrollbarComponent::m_Value);
    c.Field("thumb", &Sprite2DToolkit::ScrollbarComponent::m_Thumb);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ClippedSpriteComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ClippedSpriteComponent")
{
    c.Field("collectionPath", &Sprite2DToolkit::ClippedSpriteComponent::m_CollectionPath);
    c.Method("Awake", &Sprite2DToolkit::ClippedSpriteComponent::Awake);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteClipRecord, ScriptRuntime::Object, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteClipRecord")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("name", &Sprite2DToolkit::SpriteClipRecord::m_Name);
    c.Field("frames", &Sprite2DToolkit::SpriteClipRecord::m_Frames);
    c.Field("fps", &Sprite2DToolkit::SpriteClipRecord::m_Fps);
    c.Field("wrap", &Sprite2DToolkit::SpriteClipRecord::m_Wrap);
    c.Method("ctor", &Sprite2DToolkit::SpriteClipRecord::ctor);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteAnimatorComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteAnimatorComponent")
{
    c.Field("collectionPath", &Sprite2DToolkit::SpriteAnimatorComponent::m_CollectionPath);
    c.Field("clips", &Sprite2DToolkit::SpriteAnimatorComponent::m_Clips);
    c.Method("Awake", &Sprite2DToolkit::SpriteAnimatorComponent::Awake);
    c.Method("Update", &Sprite2DToolkit::SpriteAnimatorComponent::Update);
}
