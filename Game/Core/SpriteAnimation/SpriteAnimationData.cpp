/*
 * Derives per-frame data from exported values: frame ranges from times, a y-mirrored copy of each
 * position, and flags for what differs from the key before. Lookups by frame, layer index or clip
 * id return raw pointers into storage owned by the layer, clip or file, and null on a miss. A key
 * pointer is good only until its layer's key list changes. A clip needs its frame duration and
 * frame count before SetTimeRange reads them.
 */
#include "Game/Core/SpriteAnimation/SpriteAnimationData.h"

#include <cmath>

namespace Game::Core
{
namespace
{
// Half to even, as the engine's RoundToInt; values beyond the int range saturate.
int32_t RoundHalfToEven(float value)
{
    if (!(value == value))
        return 0;
    const float rounded = std::nearbyint(value);
    // 2147483520 is the largest float below 2^31, so what reaches the cast fits an int. With a
    // frame duration of 0, 0.9 / 0 is infinite and saturates here, while 0 / 0 is NaN and has
    // already given 0.
    if (rounded >= 2147483520.0f)
        return INT32_MAX;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}
} // namespace

void SpriteKeyFrame::SetPosition(const Vector3& position)
{
    Position = position;
    FlippedPosition = Vector3{position.x, -position.y, position.z};
}

bool SpriteKeyFrame::Approximately(const Vector3& a, const Vector3& b)
{
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    // This is the squared distance, so vectors match within 0.01, while the float overload allows
    // 0.0001.
    return x * x + y * y + z * z < 0.0001f;
}

bool SpriteKeyFrame::Approximately(float a, float b)
{
    return std::fabs(a - b) < 0.0001f;
}

void SpriteKeyFrame::CompareWith(const SpriteKeyFrame* previous)
{
    // A first key keeps its defaults, with every change flag set and Unchanged false.
    if (previous == nullptr)
        return;
    ScaleChanged = !Approximately(Scale, previous->Scale);
    AnchorChanged = !Approximately(Anchor, previous->Anchor);
    PositionChanged = !Approximately(FlippedPosition, previous->FlippedPosition);
    RotationChanged = !Approximately(Rotation, previous->Rotation);
    OpacityChanged = !Approximately(Opacity, previous->Opacity);
    VisibilityChanged = Visible != previous->Visible;
    Unchanged = !(ScaleChanged || AnchorChanged || PositionChanged || RotationChanged || OpacityChanged || VisibilityChanged);
}

const SpriteKeyFrame* SpriteLayerData::GetKey(int32_t frame) const
{
    if (frame < 0 || frame >= KeyCount())
        return nullptr;
    return &Keys[static_cast<size_t>(frame)];
}

SpriteKeyFrame* SpriteLayerData::GetKey(int32_t frame)
{
    return const_cast<SpriteKeyFrame*>(static_cast<const SpriteLayerData*>(this)->GetKey(frame));
}

void SpriteLayerData::SetTimeRange(float start, float end, const SpriteAnimationClip& clip)
{
    StartTime = start;
    EndTime = end;
    FirstFrame = RoundHalfToEven(start / clip.FrameDuration);
    EndFrame = RoundHalfToEven(end / clip.FrameDuration);
    // With 10 frames of 0.1 s, an end of 0.9 rounds to frame 9 and is raised to 10. The INT32_MAX
    // test keeps the addition from overflowing.
    if (EndFrame != INT32_MAX && EndFrame + 1 == clip.FrameCount)
        EndFrame = clip.FrameCount;
}

const std::string& SpriteLayerData::SpriteName()
{
    if (SpriteNameCache.empty() && ImageName.size() >= 4)
        SpriteNameCache = ImageName.substr(0, ImageName.size() - 4);
    return SpriteNameCache;
}

void SpriteAnimationClip::AddLayer(std::unique_ptr<SpriteLayerData> layer)
{
    const int32_t index = layer->Index;
    if (index < 0)
    {
        // An ignored layer still counts, but has no slot.
        ++LayerCount;
        return;
    }
    if (static_cast<size_t>(index) >= Layers.size())
        Layers.resize(static_cast<size_t>(index) + 1);
    Layers[static_cast<size_t>(index)] = std::move(layer);
    ++LayerCount;
}

SpriteLayerData* SpriteAnimationClip::GetLayer(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Layers.size())
        return nullptr;
    return Layers[static_cast<size_t>(index)].get();
}

void SpriteAnimationClip::Clear()
{
    Layers.clear();
    LayerCount = 0;
}

SpriteAnimationClip* SpriteAnimationFile::FindClip(int32_t id) const
{
    for (const std::unique_ptr<SpriteAnimationClip>& clip : Clips)
        if (clip->Id == id)
            return clip.get();
    return nullptr;
}
} // namespace Game::Core
