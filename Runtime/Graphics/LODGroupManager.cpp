/*
 * Turns LOD settings into packed records and works out, for a camera, which LODs of a record are
 * active and how far a fade has run. BuildLODGroupRecord does the divisions once, so that
 * ComputeCameraLOD only has to compare a metric with stored distances. The mask and fade kept per
 * camera are results and also the state of animated fades: ComputeRecordLOD reads what it wrote
 * last time to tell where a transition stands. A camera's masks and fades run parallel to
 * m_Records, so whatever adds, moves or drops a record must do the same in every camera.
 */
#include "Runtime/Graphics/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// A fade word holds either the bits of a width or one of the marker values. Widths are clamped to
// 0 or more before they come here, so their sign bit is clear and they never collide with the
// markers, which have it set.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool IsAnimatedFadeWord(uint32_t word)
{
    return word == kLODFadeWordAnimatedFirst || word == kLODFadeWordAnimated;
}

// An animated cross-fade of the LOD of bit `b` from the current mask and fade; false
// when the state is none of the transition's (the caller then snaps to b).
bool StepAnimatedFade(uint32_t b, uint32_t word, float step, uint8_t& mask, float& fade)
{
    // A step of 0, as from a time step of 0, could never finish a fade, so the caller snaps
    // instead.
    if (step <= 0.0f)
        return false;
    // For b = 0b001 `previous` is 0, and for b = 0x80 `next` is 0. Both need the guards below,
    // because a mask of 0 is what a new camera or group starts with and must not pass for a
    // neighbouring LOD.
    const uint32_t previous = b >> 1;
    const uint32_t next = (b << 1) & 0xFFu;
    // Bit 1 tells the two animated words apart: the first animated LOD lacks it and so never
    // blends in from the LOD before it.
    if ((word & 2u) != 0 && previous != 0)
    {
        if (mask == previous)
        {
            // The fade is the share of the nearer LOD, so it starts at 1 and the first step is
            // taken only at the next evaluation. With a step of 0.25 it runs 1, 0.75, 0.5, 0.25
            // and then b stands alone.
            mask = uint8_t(b | previous);
            fade = 1.0f;
            return true;
        }
        if (mask == (b | previous))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = uint8_t(b);
                fade = 0.0f;
            }
            return true;
        }
    }
    if (b != 0x80u)
    {
        // Here the camera comes back from the farther side. For the last LOD `next` is the culled
        // bit, which is how a culled group fades in again.
        if (mask == next)
        {
            mask = uint8_t(b | next);
            fade = 0.0f;
            return true;
        }
        // The same pair also arises when a fade towards the farther LOD is turned round halfway:
        // at 0.5 with a step of 0.25 it goes on to 0.75 and then to b alone, without a jump.
        if (mask == (b | next))
        {
            fade += step;
            if (fade >= 1.0f)
            {
                mask = uint8_t(b);
                fade = 0.0f;
            }
            return true;
        }
    }
    // Reached from an empty mask or after skipping a LOD, for example from 0b001 straight to b =
    // 0b100.
    return false;
}
} // namespace

void BuildLODGroupRecord(LODGroupRecord& record, const Vector3f& worldReferencePoint, float worldSize, const LODSettings* lods, uint32_t lodCount,
                         LODFadeMode fadeMode, bool animateCrossFading, bool billboardTail)
{
    const uint32_t n = std::min<uint32_t>(lodCount, kMaxLODs);
    record.worldReferencePoint = worldReferencePoint;
    record.worldSize = worldSize;
    record.lodCount = n;
    record.cullDistance = 0.0f;
    // All eight slots are written, so a record that is filled again keeps nothing of LODs it no
    // longer has.
    for (uint32_t i = 0; i < kMaxLODs; ++i)
    {
        record.distances[i] = i < n ? worldSize / lods[i].screenRelativeHeight : 0.0f;
        record.fadeWords[i] = 0;
        if (i < n)
            record.cullDistance = std::max(record.cullDistance, record.distances[i]);
    }
    // Range fades run across each inner LOD's own distances; the last transitions (to the
    // billboard and to culled) cross-fade.
    uint32_t rangeFades = 0;
    // Four LODs give 3 range fades, or 2 with a billboard tail. The max keeps a single billboard
    // LOD from wrapping below zero.
    if (fadeMode == kLODFadeRangeFade && n != 0)
        rangeFades = billboardTail ? std::max<uint32_t>(n, 2) - 2 : n - 1;
    // Without a size there is no distance to fade over; the words stay 0, which means hard
    // switches.
    if (std::fabs(worldSize) <= 1e-6f)
        return;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (i < rangeFades || fadeMode == kLODFadeNone)
        {
            record.fadeWords[i] = i < rangeFades && fadeMode == kLODFadeRangeFade ? kLODFadeWordRange : 0u;
            continue;
        }
        // The LOD at `rangeFades` follows a range-faded one, or is LOD 0, so it gets the word that
        // does not blend in from its predecessor.
        if (animateCrossFading)
            record.fadeWords[i] = i == rangeFades ? kLODFadeWordAnimatedFirst : kLODFadeWordAnimated;
        else if (i < 7 && lods[i].fadeTransitionWidth > 1e-5f)
        {
            const float height = lods[i].screenRelativeHeight;
            // LOD 0 has no predecessor and measures its zone against the full view height. With
            // size 1, height 0.6 and width 0.5 the zone starts at 1 / 0.8 = 1.25 and ends at
            // 1.6667, which stores a width of 0.4167.
            const float previous = i == 0 ? 1.0f : lods[i - 1].screenRelativeHeight;
            const float zoneStart = worldSize / (height + lods[i].fadeTransitionWidth * (previous - height));
            record.fadeWords[i] = FloatBits(std::max(0.0f, record.distances[i] - zoneStart));
        }
        // The masks have eight bits: the eighth LOD has no culled state to fade into.
        if (i >= 7)
        {
            // An animated word set above stays, so LOD 7 can still blend with LOD 6. The warning
            // uses the record's groupInstanceID, which this function does not fill in: set it
            // beforehand.
            if (lods[i].hasRenderers)
            {
                char message[64];
                std::snprintf(message, sizeof(message), "Cross-fading from LOD%d to Culled is disabled.", int(i));
                WarningStringObject(message, record.groupInstanceID);
            }
            break;
        }
    }
}

float ComputeLODFade(uint8_t rendererMask, uint8_t activeMask, float fade)
{
    // One active bit means no partner to blend with, so a positive fade can only be a range fade.
    // A negative one, from a metric before the range begins, becomes 0.
    const int activeBits = std::popcount(uint32_t(activeMask));
    if (activeBits == 1)
        return fade >= 0.0f ? -fade : 0.0f;
    // A renderer listed in both LODs of the pair is drawn throughout and needs no factor.
    if ((activeMask & ~rendererMask) == 0 || activeBits >= 3)
        return 0.0f;
    // Exactly 0.5 becomes 0.499 for the nearer LOD and 0.501 for the farther, so the two never get
    // the same factor.
    const float kept = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    // The farther LOD of the pair has the bit just above the nearer one's.
    const bool farther = (rendererMask & uint32_t(activeMask << 1)) != 0;
    return farther ? 1.0f - kept : kept;
}

LODGroupManager::LODGroupManager(uint32_t capacity) : m_Capacity(capacity)
{
    // Record 0 never names a group, so that index 0 can mean none.
    m_Records.emplace_back();
}

uint32_t LODGroupManager::AddLODGroup(const LODGroupRecord& record)
{
    // The capacity counts record 0 too: a capacity of 3 holds two groups.
    if (m_Records.size() >= m_Capacity)
    {
        WarningStringObject("Reaching maximum allowed number of LODGroups. Skipping.", record.groupInstanceID);
        return 0;
    }
    // Growing the vector may move the records, so references from GetRecord do not outlive this
    // call. A forced mask has to be set on the stored record, since the one passed in is dropped.
    m_Records.push_back(record);
    m_Records.back().forcedMask = 0;
    // The zero mask makes the new group snap to its LOD at the next computation instead of
    // animating.
    for (CameraState& camera : m_Cameras)
    {
        camera.masks.push_back(0);
        camera.fades.push_back(0.0f);
    }
    return uint32_t(m_Records.size() - 1);
}

int32_t LODGroupManager::RemoveLODGroup(uint32_t index)
{
    if (index == 0 || index >= m_Records.size())
        return 0;
    const size_t last = m_Records.size() - 1;
    // Taken before the record is popped. The caller has to give the moved group its new index.
    const int32_t moved = index != last ? m_Records[last].groupInstanceID : 0;
    m_Records[index] = m_Records[last];
    m_Records.pop_back();
    for (CameraState& camera : m_Cameras)
    {
        // The moved group's fade state goes with it, so a running animation continues undisturbed.
        camera.masks[index] = camera.masks[last];
        camera.fades[index] = camera.fades[last];
        camera.masks.pop_back();
        camera.fades.pop_back();
    }
    return moved;
}

float LODGroupManager::ComputeMetric(const LODCameraParameters& camera, const LODGroupRecord& record) const
{
    // Distance plays no part in an orthographic view, whose height is twice its size everywhere.
    if (camera.orthographic)
        return 2.0f * camera.orthographicSize / m_LODBias;
    const float halfAngle = camera.fieldOfView * 0.5f * 0.017453292f;
    return std::fabs(2.0f * std::tan(halfAngle) / m_LODBias) * Magnitude(camera.position - record.worldReferencePoint);
}

// `mask` and `fade` are read as well as written: they must hold this camera's last result for this
// same record.
void LODGroupManager::ComputeRecordLOD(const LODGroupRecord& record, float metric, float step, uint8_t& mask, float& fade) const
{
    if (record.forcedMask != 0)
    {
        mask = record.forcedMask;
        fade = 0.0f;
        return;
    }
    const uint32_t n = record.lodCount;
    // `active` equal to n stands for culled. That also covers a maximum level at or past the LOD
    // count.
    uint32_t active = n;
    if (m_MaximumLODLevel < n && metric < record.cullDistance)
        for (uint32_t i = m_MaximumLODLevel; i < n; ++i)
            if (metric < record.distances[i])
            {
                active = i;
                break;
            }
    if (active >= n)
    {
        // Culled; an animated last LOD fades out into the culled bit, which no renderer has.
        const uint32_t culled = 1u << n;
        // The limit of 7 keeps the culled bit 1 << n within the eight bits of the mask.
        if (n >= 1 && n <= 7 && IsAnimatedFadeWord(record.fadeWords[n - 1]) && step > 0.0f)
        {
            const uint32_t last = 1u << (n - 1);
            if (mask == last)
            {
                mask = uint8_t(last | culled);
                fade = 1.0f;
                return;
            }
            if (mask == (last | culled))
            {
                fade -= step;
                if (fade > 0.0f)
                    return;
            }
            // Ends a finished fade-out, and also culls at once when the camera jumped here from a
            // LOD other than the last. Storing the culled bit rather than 0 lets StepAnimatedFade
            // recognise the later return.
            mask = uint8_t(culled);
            fade = 0.0f;
            return;
        }
        if (n >= 1 && n <= 7 && IsAnimatedFadeWord(record.fadeWords[n - 1]))
        {
            mask = uint8_t(culled);
            fade = 0.0f;
            return;
        }
        mask = 0;
        fade = 0.0f;
        return;
    }
    const uint32_t b = 1u << active;
    const uint32_t word = record.fadeWords[active];
    const float distance = record.distances[active];
    if (word == kLODFadeWordRange)
    {
        // LOD 0's range begins at a metric equal to the world size, where the object fills the
        // view height. With size 1 and an end at 1.6667, a metric of 1.3333 gives a fade of 0.5.
        const float previous = active == 0 ? record.worldSize : record.distances[active - 1];
        mask = uint8_t(b);
        fade = (metric - previous) / (distance - previous);
        return;
    }
    if (IsAnimatedFadeWord(word))
    {
        if (!StepAnimatedFade(b, word, step, mask, fade))
        {
            mask = uint8_t(b);
            fade = 0.0f;
        }
        return;
    }
    const float width = BitsFloat(word);
    // The sign test keeps marker words from being used as widths. Past the last LOD the second bit
    // is the culled one; LOD 7 never gets a width, so the shift stays in range.
    if (word != 0 && (word & 0x80000000u) == 0 && distance - metric < width)
    {
        mask = uint8_t(b | (b << 1));
        fade = (distance - metric) / width;
        return;
    }
    mask = uint8_t(b);
    fade = 0.0f;
}

// The returned reference points into m_Cameras and lasts only until a camera is added, removed or
// purged.
const LODGroupManager::CameraState& LODGroupManager::ComputeCameraLOD(int32_t cameraInstanceID, const LODCameraParameters& camera, double now,
                                                                      float timeStep)
{
    auto found = std::find_if(m_Cameras.begin(), m_Cameras.end(), [&](const CameraState& state) { return state.cameraInstanceID == cameraInstanceID; });
    if (found == m_Cameras.end())
    {
        CameraState state;
        state.cameraInstanceID = cameraInstanceID;
        state.masks.assign(m_Records.size(), 0);
        state.fades.assign(m_Records.size(), 0.0f);
        m_Cameras.push_back(std::move(state));
        found = m_Cameras.end() - 1;
    }
    CameraState& state = *found;
    // A skipped call leaves `time` alone, so calls 0.4 ms apart still recompute once they add up
    // to more than a millisecond. Any step backwards recomputes, or a restarted clock would freeze
    // the LODs.
    if (now - state.time > 0.001 || now < state.time)
    {
        state.time = now;
        // The comparison is false for NaN too, giving a step of 1, which completes a fade in one
        // step.
        const float step = m_CrossFadeAnimationDuration > 0.0f ? timeStep / m_CrossFadeAnimationDuration : 1.0f;
        for (size_t i = 1; i < m_Records.size(); ++i)
            ComputeRecordLOD(m_Records[i], ComputeMetric(camera, m_Records[i]), step, state.masks[i], state.fades[i]);
    }
    return state;
}

void LODGroupManager::RemoveCamera(int32_t cameraInstanceID)
{
    m_Cameras.erase(std::remove_if(m_Cameras.begin(), m_Cameras.end(), [&](const CameraState& state) { return state.cameraInstanceID == cameraInstanceID; }),
                    m_Cameras.end());
}

void LODGroupManager::PurgeCameras(double now)
{
    // The strict comparison keeps a camera computed at this very `now` even when the duration
    // counts as 0. A purged camera that returns starts from empty masks and snaps.
    m_Cameras.erase(std::remove_if(m_Cameras.begin(), m_Cameras.end(),
                                   [&](const CameraState& state) { return now - state.time > double(m_CrossFadeAnimationDuration > 0.0f ? m_CrossFadeAnimationDuration : 0.0f); }),
                    m_Cameras.end());
}
