#pragma once
// Level-of-detail groups as the render loops see them: one packed record per registered
// group (its world reference point and size, the distance up to which each LOD applies
// and how it fades), and per camera the active LOD mask and a fade value of every group,
// computed at most once per time value. Renderers turn the mask and fade into their own
// cross-fade factor with ComputeLODFade.
//
// A LOD applies while the object's height on screen, as a fraction of the view height, is
// above its screen relative height h: with the camera's metric c (the view height at the
// group's distance, divided by the LOD bias), LOD i applies while c < S / h_i.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

enum LODFadeMode : int32_t
{
    kLODFadeNone = 0,
    kLODFadeCrossFade = 1,
    kLODFadeRangeFade = 2,
};

inline constexpr int kMaxLODs = 8;
inline constexpr uint32_t kMaxLODGroupRecords = 0x10000000;
// Fade words: a positive float is the width of a distance cross-fade; these mark range
// fades and the two kinds of animated cross-fade.
inline constexpr uint32_t kLODFadeWordRange = 0x80000000u;
inline constexpr uint32_t kLODFadeWordAnimatedFirst = 0x80000001u;
inline constexpr uint32_t kLODFadeWordAnimated = 0x80000003u;

// One LOD as the record is built from it.
struct LODSettings
{
    float screenRelativeHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    bool hasRenderers = false;
};

struct LODGroupRecord
{
    Vector3f worldReferencePoint = Vector3f(0, 0, 0);
    float worldSize = 0.0f;
    float cullDistance = 0.0f;
    uint32_t lodCount = 0;
    float distances[kMaxLODs] = {};
    uint32_t fadeWords[kMaxLODs] = {};
    int32_t groupInstanceID = 0;
    uint8_t forcedMask = 0;
};

// Fills the record for LODs of these settings (at most 8 are taken). `billboardTail`:
// the last LOD draws a billboard, which range fades leave to a cross-fade. A cross-fading
// LOD 7 or later logs that it cannot fade out when it has renderers.
void BuildLODGroupRecord(LODGroupRecord& record, const Vector3f& worldReferencePoint, float worldSize, const LODSettings* lods, uint32_t lodCount,
                         LODFadeMode fadeMode, bool animateCrossFading, bool billboardTail);

// What a camera's LOD computation needs of the camera.
struct LODCameraParameters
{
    Vector3f position = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f; // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;
};

// The fade factor of a renderer listed in the LODs of mask `rendererMask` while the
// group's active mask is `activeMask` with fade `fade`: range fades come through negated,
// the nearer LOD of a cross-fade gets the fade and the farther one its complement, kept
// off 0, 0.5 and 1.
float ComputeLODFade(uint8_t rendererMask, uint8_t activeMask, float fade);

class LODGroupManager
{
public:
    // The seconds an animated cross-fade takes by default, also how long an idle camera
    // keeps its state.
    static constexpr float kCrossFadeAnimationDuration = 0.5f;

    explicit LODGroupManager(uint32_t capacity = kMaxLODGroupRecords);

    // The new group's index (records start at 1), or 0 with a warning when the records are
    // full.
    uint32_t AddLODGroup(const LODGroupRecord& record);
    // The last record moves into the hole; answers the instance ID of the group that now
    // has `index` (0 when the removed one was last).
    int32_t RemoveLODGroup(uint32_t index);
    LODGroupRecord& GetRecord(uint32_t index) { return m_Records[index]; }
    uint32_t GetRecordCount() const { return uint32_t(m_Records.size()); }

    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(uint32_t level) { m_MaximumLODLevel = level; }
    uint32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    // A duration of 0 or less (or not a number) makes cross-fades jump at once.
    void SetCrossFadeAnimationDuration(float seconds) { m_CrossFadeAnimationDuration = seconds; }
    float GetCrossFadeAnimationDuration() const { return m_CrossFadeAnimationDuration; }

    struct CameraState
    {
        int32_t cameraInstanceID = 0;
        double time = -1.0e300;
        std::vector<uint8_t> masks;
        std::vector<float> fades;
    };
    // The camera's masks and fades, one per record, computed anew when `now` differs from
    // the last computation's time by more than a millisecond.
    const CameraState& ComputeCameraLOD(int32_t cameraInstanceID, const LODCameraParameters& camera, double now, float timeStep);
    void RemoveCamera(int32_t cameraInstanceID);
    // Drops the states of cameras idle for longer than the cross-fade duration.
    void PurgeCameras(double now);
    size_t GetCameraCount() const { return m_Cameras.size(); }

    // The camera metric of a group: the view height at its distance over the LOD bias.
    float ComputeMetric(const LODCameraParameters& camera, const LODGroupRecord& record) const;

private:
    void ComputeRecordLOD(const LODGroupRecord& record, float metric, float step, uint8_t& mask, float& fade) const;

    std::vector<LODGroupRecord> m_Records;
    std::vector<CameraState> m_Cameras;
    uint32_t m_Capacity;
    float m_LODBias = 1.0f;
    uint32_t m_MaximumLODLevel = 0;
    float m_CrossFadeAnimationDuration = kCrossFadeAnimationDuration;
};
