#pragma once
// The behaviour that plays one sprite animation asset: it keeps the play position (time
// and frame), advances it every frame on scaled or unscaled time at its speed, raises an
// event for every frame passed, for each wrap of a looping play and for the end of a
// non-looping one, and applies the pose of the frame reached to its parts. It builds the
// parts (one game object per image layer, under one root container), reuses them when
// the asset changes, and hands its appearance (colour, tint material, sorting, mirroring,
// visibility, pivot) to every part. Making a part is its subclass's.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationAsset.h"
#include "Game/Core/SpriteAnimation/SpritePart.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
// The parts one asset used in the cached build: Parts[i] shows Layers[i].
struct PartCacheEntry
{
    std::vector<ScriptRuntime::Ref<SpritePart>> Parts;
    std::vector<SpriteLayerData*> Layers;
};

class SpriteAnimationState : public NuvroEngine::NovaBehaviour
{
public:
    using CompletedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<SpriteAnimationState>)>;
    using FrameHandler = ScriptRuntime::Delegate<void(int32_t)>;
    using LoopedHandler = ScriptRuntime::Delegate<void()>;

    void ctor();

    void Play() { m_IsPlaying = true; }
    void Pause() { m_IsPlaying = false; }
    void Stop(bool rewind);
    void Rewind() { SetFrame(0); }
    void PlayFromFrame(int32_t frame);
    void PlayFromTime(float time);
    // Clamps to the asset's frames, stops and applies the pose; raises nothing.
    void SetFrame(int32_t frame);
    // Wraps into one pass of the asset, stops and applies the pose; raises nothing.
    void SetTime(float time);

    // Shows another asset with its pivot (fractions of the clip's size placed at the
    // origin); the asset already shown keeps its pivot.
    void SetAnimation(ScriptRuntime::Ref<SpriteAnimationAsset> asset, float pivotX, float pivotY);
    // With PlayOnEnable, starts playing from the beginning or, unless StartAtBeginning,
    // from a random time of the engine's generator (the enable message).
    void OnEnable();

    ScriptRuntime::Ref<SpriteAnimationAsset> Asset() const { return m_Asset; }
    // Shows another asset (a different one only).
    void set_Asset(ScriptRuntime::Ref<SpriteAnimationAsset> asset);
    int32_t CurrentFrame() const { return m_CurrentFrame; }
    float Time() const { return m_Time; }
    bool IsPlaying() const { return m_IsPlaying; }
    float Speed() const { return m_Speed; }
    void set_Speed(float speed) { m_Speed = speed; }

    void add_Completed(const CompletedHandler& handler) { m_Completed.Add(handler); }
    void remove_Completed(const CompletedHandler& handler) { m_Completed.Remove(handler); }
    void add_FrameChanged(const FrameHandler& handler) { m_FrameChanged.Add(handler); }
    void remove_FrameChanged(const FrameHandler& handler) { m_FrameChanged.Remove(handler); }
    void add_Looped(const LoopedHandler& handler) { m_Looped.Add(handler); }
    void remove_Looped(const LoopedHandler& handler) { m_Looped.Remove(handler); }

    // Advances the play by one frame's time (the engine's per-frame message).
    void Update();
    // Steps by the given time as Update does with the frame's time.
    void Advance(float deltaTime);

    // Marks the component started and takes the first part's material as the base
    // material; carries out a rebuild asked for before (the start message).
    void Start();

    // Every part in use takes the current frame, with the component's own scale held at
    // one meanwhile.
    virtual void ApplyPose();
    // The same with only what changed since the previous key.
    void ApplyPoseChanges();
    // Builds the parts of the current asset (or drops them all without one); before the
    // start message of a running game it is only noted.
    virtual void Rebuild();
    virtual ScriptRuntime::Ref<SpritePart> CreatePart() = 0;
    virtual void InitPart(SpritePart* part, SpriteLayerData* layer, bool rename) = 0;

    // Appearance: each setter hands a changed value to every part.
    void SetColor(NuvroEngine::Color color);
    void SetSortingLayer(const std::string& name);
    void SetSortingOrder(int32_t order);
    // A clear colour puts the base material back; any other is written into one clone of
    // the base material, made on the first tint.
    void SetTint(NuvroEngine::Color color);
    void ApplyMaterial();
    // The part of the layer index; a warning and null for none.
    ScriptRuntime::Ref<SpritePart> GetPart(int32_t index);
    ScriptRuntime::Ref<SpritePart> GetPartByName(const std::string& name);
    // Places the root so that the pivot point of the clip sits at the origin.
    void UpdatePivot();
    // Turns the component half round about y when mirrored, and tells every part.
    void UpdateFlip();

    NuvroEngine::Color Color() const { return m_Color; }
    NuvroEngine::Color Tint() const { return m_Tint; }
    const std::string& SortingLayerName() const { return m_SortingLayerName; }
    int32_t SortingOrder() const { return m_SortingOrder; }
    bool FlipX() const { return m_FlipX; }
    void set_FlipX(bool flip);
    void set_PivotX(float pivot);
    void set_PivotY(float pivot);
    bool PartsVisible() const { return m_PartsVisible; }
    void set_PartsVisible(bool visible);
    bool KeepSurplusParts() const { return m_KeepSurplusParts; }
    // Switched off, the surplus parts beyond the clip's layers are destroyed.
    void set_KeepSurplusParts(bool keep);
    ScriptRuntime::Ref<NuvroEngine::Transform> Root() const { return m_Root; }
    void set_Root(ScriptRuntime::Ref<NuvroEngine::Transform> root);
    const std::vector<ScriptRuntime::Ref<SpritePart>>& Parts() const { return m_Parts; }
    const std::vector<ScriptRuntime::Ref<SpritePart>>& ActiveParts() const { return m_ActiveParts; }
    NuvroEngine::Material* Material() const { return m_Material.Get(); }
    NuvroEngine::Material* BaseMaterial() const { return m_BaseMaterial.Get(); }

    static constexpr const char* kRootName = "Parts";
    static constexpr const char* kDefaultSortingLayer = "Default";

    ScriptRuntime::Event<ScriptRuntime::Ref<SpriteAnimationState>> m_Completed;
    ScriptRuntime::Event<int32_t> m_FrameChanged;
    ScriptRuntime::Event<> m_Looped;
    int32_t PixelsPerUnit;
    bool PlayOnEnable;
    bool StartAtBeginning;
    bool Loop;
    bool UseUnscaledTime;
    ScriptRuntime::Ref<SpriteAnimationAsset> m_Asset;
    int32_t m_CurrentFrame;
    float m_Time;
    float m_Speed;
    bool m_IsPlaying;
    float PivotX;
    float PivotY;
    ScriptRuntime::Ref<NuvroEngine::Material> m_Material;
    ScriptRuntime::Ref<NuvroEngine::Material> m_BaseMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> m_TintMaterial;
    bool HasColorProperty;
    bool Initialized;
    bool RebuildPending;
    std::map<std::string, PartCacheEntry> m_Cache;
    std::vector<ScriptRuntime::Ref<SpritePart>> m_ActiveParts;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Root;
    bool m_KeepSurplusParts;
    std::vector<ScriptRuntime::Ref<SpritePart>> m_Parts;
    std::string m_SortingLayerName;
    int32_t m_SortingOrder;
    NuvroEngine::Color m_Color;
    NuvroEngine::Color m_Tint;
    bool m_FlipX;
    bool m_PartsVisible;
    bool UseCache;

protected:
    // Builds the parts: plain (reused by position) or cached (shared by sprite name).
    void Build();
    void BuildCached();
    void EnsureRoot();
    // Runs the build of the current asset and places the root.
    void BuildAndPlace();
    // A new part for the layer: made by the subclass for an image layer, none (with an
    // error for an unknown kind) for any other.
    ScriptRuntime::Ref<SpritePart> NewPartFor(const SpriteLayerData& layer);
    void Prepare(SpritePart* part, SpriteLayerData* layer);
    void DestroyPart(SpritePart* part);
    const std::vector<ScriptRuntime::Ref<SpritePart>>& PartsInUse() const;

private:
    // Walks to the target frame, raising FrameChanged for every frame passed, and applies
    // the target's pose once.
    void StepTo(int32_t target, int32_t direction);
    // Hands the current frame to every part in use through the given part operation, with
    // the component's own scale held at one meanwhile.
    void ApplyToPartsInUse(void (SpritePart::*apply)(int32_t));
};
} // namespace Game::Core
