#pragma once
// The in-memory model of a layered 2D animation: a file of compositions (clips), each a
// list of layers indexed by their layer index, each layer one key per frame with its
// anchor, position, scale, rotation and opacity as exported (source pixels, y down,
// degrees clockwise, scale and opacity as fractions).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Core
{
enum class SpriteLayerKind : int32_t
{
    Composition = 0,
    Image = 1,
};

// How a layer's image is blended, as the exporter names it.
enum class SpriteLayerMode : int32_t
{
    Normal = 0,
    Add = 1,
    Multiply = 2,
    Screen = 3,
};

struct SpriteKeyFrame
{
    using Vector3 = NuvroEngine::Vector3;

    // What a part's pose reads comes first, so that it spans as few cache lines as it can.
    Vector3 FlippedPosition{0, 0, 0};
    Vector3 Anchor{0, 0, 0};
    Vector3 Scale{0, 0, 0};
    float Rotation = 0;
    float Opacity = 0;
    bool Visible = false;
    bool Unchanged = false;
    bool ScaleChanged = true;
    bool AnchorChanged = true;
    bool RotationChanged = true;
    bool OpacityChanged = true;
    bool PositionChanged = true;
    bool VisibilityChanged = true;
    int32_t Frame = 0;
    Vector3 Position{0, 0, 0};

    // Keeps the position and its y-up mirror.
    void SetPosition(const Vector3& position);
    // Sets the change flags against the previous key of the layer; nothing for none.
    void CompareWith(const SpriteKeyFrame* previous);
    static bool Approximately(const Vector3& a, const Vector3& b);
    static bool Approximately(float a, float b);
};

struct SpriteAnimationClip;

struct SpriteLayerData
{
    // What a part reads of its layer on every frame comes first, in one cache line: the
    // layers of many clips do not stay in the caches between frames.
    // The slot in the clip's layers; -1 is ignored by every builder.
    int32_t Index = -1;
    int32_t FirstFrame = 0;
    // The first frame on which the layer is no longer shown.
    int32_t EndFrame = 0;
    std::vector<SpriteKeyFrame> Keys;
    int32_t ClipId = 0;
    // 0 means no parent.
    int32_t ParentIndex = 0;
    int32_t Width = 1;
    int32_t Height = 1;
    std::string LayerName;
    SpriteLayerKind Kind = SpriteLayerKind::Composition;
    SpriteLayerMode Mode = SpriteLayerMode::Normal;
    float StartTime = 0;
    float EndTime = 0;
    std::string ImageName;
    bool KeepMaterial = false;
    std::string SpriteNameCache;

    void AddKey(const SpriteKeyFrame& key) { Keys.push_back(key); }
    void SetKeys(const std::vector<SpriteKeyFrame>& keys) { Keys = keys; }
    // The key at list position frame; null past the keys.
    const SpriteKeyFrame* GetKey(int32_t frame) const;
    SpriteKeyFrame* GetKey(int32_t frame);
    int32_t KeyCount() const { return static_cast<int32_t>(Keys.size()); }
    // Frames from the times, rounded half to even; a layer ending one frame before the
    // clip's end stays on its last frame.
    void SetTimeRange(float start, float end, const SpriteAnimationClip& clip);
    // The image name without its four-character extension; empty without an image name.
    const std::string& SpriteName();
};

struct SpriteAnimationClip
{
    int32_t Id = 0;
    float Width = 0;
    float Height = 0;
    float Length = 0;
    int32_t FrameCount = 0;
    float FrameDuration = 0;
    std::vector<std::unique_ptr<SpriteLayerData>> Layers;
    int32_t LayerCount = 0;

    // Puts the layer into the slot of its index (replacing one there), growing the list.
    void AddLayer(std::unique_ptr<SpriteLayerData> layer);
    // Null for an index outside the list or an empty slot.
    SpriteLayerData* GetLayer(int32_t index) const;
    void Clear();
};

struct SpriteAnimationFile
{
    std::unique_ptr<SpriteAnimationClip> MainClip;
    std::vector<std::unique_ptr<SpriteAnimationClip>> Clips;
    float SettingValue = 0;
    int32_t FrameCount = 0;
    float FrameDuration = 0;

    void AddClip(std::unique_ptr<SpriteAnimationClip> clip) { Clips.push_back(std::move(clip)); }
    // The first of Clips with the id (the main clip is not searched), or null.
    SpriteAnimationClip* FindClip(int32_t id) const;
};
} // namespace Game::Core
