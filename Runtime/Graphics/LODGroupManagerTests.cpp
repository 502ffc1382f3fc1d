/*
 * Checks the record builder, the manager and the renderer factor on hand-made records, without
 * game objects. Most tests use an orthographic camera, whose metric is simply twice its size over
 * the bias, so a wanted metric is set exactly. The default LODs at size 1 end at metrics 1.6667,
 * 3.3333 and 10, and the expected masks follow from these. Since a computation is skipped when
 * time has barely moved, tests advance `now` whenever they want a new result.
 */
#include "Runtime/Graphics/LODGroupManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// The world size defaults to 1, so each distance is just 1 / height. The group's instance ID stays
// 0 unless a test sets it.
LODGroupRecord MakeLODRecord(const std::vector<LODSettings>& lods, LODFadeMode mode = kLODFadeNone, bool animate = false, bool billboard = false,
                             float size = 1.0f)
{
    LODGroupRecord record;
    BuildLODGroupRecord(record, Vector3f(0, 0, 0), size, lods.data(), uint32_t(lods.size()), mode, animate, billboard);
    return record;
}

// The three LODs a new group gets.
std::vector<LODSettings> DefaultLODs(float firstWidth = 0.0f)
{
    // Only the first LOD can be given a width, so a distance cross-fade has a single zone, at the
    // end of LOD 0.
    return {{0.6f, firstWidth, true}, {0.3f, 0.0f, true}, {0.1f, 0.0f, true}};
}

LODCameraParameters Orthographic(float size)
{
    LODCameraParameters camera;
    camera.orthographic = true;
    camera.orthographicSize = size;
    return camera;
}
} // namespace

TEST(LODGroupRecord, DistancesAreTheSizeOverEachHeightAndTheLastIsTheCullDistance)
{
    const LODGroupRecord record = MakeLODRecord(DefaultLODs());
    EXPECT_EQ(3u, record.lodCount);
    EXPECT_NEAR(1.6667f, record.distances[0], 1e-4f);
    EXPECT_NEAR(3.3333f, record.distances[1], 1e-4f);
    EXPECT_NEAR(10.0f, record.distances[2], 1e-4f);
    EXPECT_NEAR(10.0f, record.cullDistance, 1e-4f);
}

TEST(LODGroupRecord, FadeWordsFollowTheModeTheWidthsAndABillboardTail)
{
    // All widths are 0, so LODs left out of the range fades get a plain 0 word. The billboard tail
    // takes away one more range fade: two words instead of three.
    const std::vector<LODSettings> four = {{0.6f, 0, true}, {0.3f, 0, true}, {0.1f, 0, true}, {0.05f, 0, true}};
    const struct
    {
        const char* name;
        LODGroupRecord record;
        std::vector<uint32_t> words;
    } cases[] = {
        {"range fade with a billboard tail", MakeLODRecord(four, kLODFadeRangeFade, false, true), {kLODFadeWordRange, kLODFadeWordRange, 0, 0}},
        {"range fade", MakeLODRecord(four, kLODFadeRangeFade), {kLODFadeWordRange, kLODFadeWordRange, kLODFadeWordRange, 0}},
        {"animated cross-fade", MakeLODRecord(DefaultLODs(), kLODFadeCrossFade, true), {kLODFadeWordAnimatedFirst, kLODFadeWordAnimated, kLODFadeWordAnimated}},
        {"no fading", MakeLODRecord(DefaultLODs(0.5f), kLODFadeNone), {0, 0, 0}},
        {"no size", MakeLODRecord(DefaultLODs(0.5f), kLODFadeCrossFade, false, false, 0.0f), {0, 0, 0}},
    };
    // The last two cases carry a width of 0.5 that must have no effect, once because of the mode
    // and once because a size of 0 ends the builder early.
    for (const auto& c : cases)
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(c.words[i], c.record.fadeWords[i]) << c.name << " LOD " << i;

    // Width 0.5 on the first LOD: the fade starts where the height is 0.6 + 0.5 (1 - 0.6).
    const LODGroupRecord crossFade = MakeLODRecord(DefaultLODs(0.5f), kLODFadeCrossFade);
    // The word is the bit pattern of a float, hence the copy: 1.6667 - 1.25 = 0.4167.
    float width;
    std::memcpy(&width, &crossFade.fadeWords[0], 4);
    EXPECT_NEAR(1.0f / 0.6f - 1.0f / 0.8f, width, 1e-5f);
}

TEST(LODGroupRecord, AnEighthCrossFadingLODWithRenderersCannotFadeOut)
{
    // The heights run from 0.9 down to 0.2. Only the warning depends on renderers; the eighth
    // LOD's word is 0 in both runs.
    for (bool withRenderers : {true, false})
    {
        std::vector<LODSettings> eight;
        for (int i = 0; i < 8; ++i)
            eight.push_back({0.9f - 0.1f * float(i), 0.2f, withRenderers});
        // The capture has to exist before the record is built, because the builder itself logs.
        LogCapture log;
        const LODGroupRecord record = MakeLODRecord(eight, kLODFadeCrossFade);
        EXPECT_EQ(withRenderers ? 1 : 0, log.Count("Cross-fading from LOD7 to Culled is disabled."));
        EXPECT_EQ(0u, record.fadeWords[7]);
        // LOD 6 still fades, as the eighth bit is there for LOD 7 to blend in.
        EXPECT_NE(0u, record.fadeWords[6]);
    }
}

TEST(LODGroupManager, TheCameraMetricPicksTheLODWithBiasAndMaximumLevel)
{
    // The sizes 0.5, 1, 3 and 6 give metrics 1, 2, 6 and 12. The last lies beyond the cull
    // distance of 10, until a bias of 2 brings it back to 6 and so into LOD 2.
    const struct
    {
        float orthographicSize, bias;
        uint32_t maximumLevel;
        uint8_t mask;
    } cases[] = {
        {0.5f, 1.0f, 0, 0b001}, {1.0f, 1.0f, 0, 0b010}, {3.0f, 1.0f, 0, 0b100}, {6.0f, 1.0f, 0, 0},
        {6.0f, 2.0f, 0, 0b100}, // the bias halves the metric
        {0.5f, 1.0f, 1, 0b010}, // LOD 0 is never used
        {0.5f, 1.0f, 3, 0},     // at or past the LOD count the group is culled
    };
    for (const auto& c : cases)
    {
        // A new manager for each case, so that the camera has no stored time that would skip the
        // computation.
        LODGroupManager manager;
        ASSERT_EQ(1u, manager.AddLODGroup(MakeLODRecord(DefaultLODs())));
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        const LODGroupManager::CameraState& state = manager.ComputeCameraLOD(7, Orthographic(c.orthographicSize), 1.0, 0.02f);
        EXPECT_EQ(c.mask, state.masks[1]) << c.orthographicSize << " bias " << c.bias << " level " << c.maximumLevel;
        EXPECT_EQ(0, state.masks[0]) << "the placeholder record";
    }
    LODGroupManager manager;
    manager.AddLODGroup(MakeLODRecord(DefaultLODs()));
    LODCameraParameters perspective;
    perspective.position = Vector3f(0, 0, 2.0f);
    // The default field of view of 60 degrees has a half angle of 0.5235988 radians, so at
    // distance 2 the metric is about 2 * 0.5774 * 2 = 2.309.
    EXPECT_NEAR(2.0f * std::tan(0.5235988f) * 2.0f, manager.ComputeMetric(perspective, manager.GetRecord(1)), 1e-4f);
}

TEST(LODGroupManager, ADistanceCrossFadeBlendsTheNextLODInsideItsZone)
{
    LODGroupManager manager;
    manager.AddLODGroup(MakeLODRecord(DefaultLODs(0.5f), kLODFadeCrossFade));
    // The zone spans 1.25 to 1.6667. A metric of 1.2 lies before it, and 1.5 gives (1.6667 - 1.5)
    // / 0.4167 = 0.4, the share LOD 0 still has.
    const struct
    {
        float metric;
        uint8_t mask;
        float fade;
    } cases[] = {{1.2f, 0b01, 0.0f}, {1.5f, 0b11, 0.4f}};
    double now = 1.0;
    for (const auto& c : cases)
    {
        // Moving `now` on by a second forces a new computation for the same camera.
        const LODGroupManager::CameraState& state = manager.ComputeCameraLOD(7, Orthographic(c.metric / 2.0f), now += 1.0, 0.02f);
        EXPECT_EQ(c.mask, state.masks[1]) << c.metric;
        EXPECT_NEAR(c.fade, state.fades[1], 1e-4f) << c.metric;
    }
}

TEST(LODGroupManager, AnAnimatedCrossFadeRunsOverHalfASecondAndOnlyOncePerTime)
{
    LODGroupManager manager;
    manager.AddLODGroup(MakeLODRecord(DefaultLODs(), kLODFadeCrossFade, true));
    // Settles the camera on LOD 0. Without this call the mask would be 0 and the move to LOD 1
    // would snap instead of fading.
    EXPECT_EQ(0b001, manager.ComputeCameraLOD(7, Orthographic(0.5f), 1.0, 0.125f).masks[1]);
    // Into LOD 1: the previous LOD fades out in steps of 0.125 / 0.5.
    const struct
    {
        double now;
        uint8_t mask;
        float fade;
    } steps[] = {{2.0, 0b011, 1.0f}, {2.0005, 0b011, 1.0f}, {3.0, 0b011, 0.75f}, {4.0, 0b011, 0.5f}, {5.0, 0b011, 0.25f}, {6.0, 0b010, 0.0f}};
    // The fade advances by the time step passed in, not by the difference in `now`: seconds go by
    // between the rows, yet each moves it by 0.25. The row at 2.0005 is within a millisecond of
    // the one before and must change nothing.
    for (const auto& s : steps)
    {
        const LODGroupManager::CameraState& state = manager.ComputeCameraLOD(7, Orthographic(1.0f), s.now, 0.125f);
        EXPECT_EQ(s.mask, state.masks[1]) << s.now;
        EXPECT_NEAR(s.fade, state.fades[1], 1e-5f) << s.now;
    }
}

TEST(LODGroupManager, TheCrossFadeDurationSetsTheStepsAndHowLongIdleCamerasStay)
{
    const struct
    {
        float duration;
        float fadeAfterOneStep; // a step of 0.125 s
        double keptFor;         // seconds an idle camera's state is still kept
    } cases[] = {{1.0f, 0.875f, 0.9}, {0.25f, 0.5f, 0.2}, {0.0f, 0.0f, 0.0}, {-1.0f, 0.0f, 0.0}, {NAN, 0.0f, 0.0}};
    // A duration of 1 gives a step of 0.125 and leaves 0.875; 0.25 gives 0.5. For 0, a negative
    // value and NaN the step is 1, so a single step ends the fade.
    for (const auto& c : cases)
    {
        LODGroupManager manager;
        manager.SetCrossFadeAnimationDuration(c.duration);
        manager.AddLODGroup(MakeLODRecord(DefaultLODs(), kLODFadeCrossFade, true));
        // Three calls are needed: the first settles on LOD 0, the second starts the fade at 1, and
        // the third takes the one step that is checked.
        manager.ComputeCameraLOD(7, Orthographic(0.5f), 1.0, 0.125f);
        manager.ComputeCameraLOD(7, Orthographic(1.0f), 2.0, 0.125f);
        const LODGroupManager::CameraState& state = manager.ComputeCameraLOD(7, Orthographic(1.0f), 3.0, 0.125f);
        EXPECT_NEAR(state.fades[1], c.fadeAfterOneStep, 1e-5f) << c.duration;
        // For the durations that count as 0 this purges at the time of the last computation, where
        // idle time is 0 and not greater than 0, so the state stays.
        manager.PurgeCameras(3.0 + c.keptFor);
        EXPECT_EQ(manager.GetCameraCount(), 1u) << c.duration;
        // Another 0.2 s passes each limit: 1.1 against 1, 0.4 against 0.25, and 0.2 against 0.
        manager.PurgeCameras(3.0 + c.keptFor + 0.2);
        EXPECT_EQ(manager.GetCameraCount(), 0u) << c.duration;
    }
}

TEST(LODGroupManager, RemovingAGroupMovesTheLastIntoItsPlaceAndTheRecordsAreBounded)
{
    // Room for two groups, since the placeholder record takes one of the three places.
    LODGroupManager manager(3);
    LODGroupRecord first = MakeLODRecord(DefaultLODs());
    first.groupInstanceID = 11;
    LODGroupRecord second = first;
    second.groupInstanceID = 22;
    EXPECT_EQ(1u, manager.AddLODGroup(first));
    // Creates the camera state while there is one group. The later call at the same time does not
    // recompute, so its third mask can only come from AddLODGroup.
    manager.ComputeCameraLOD(7, Orthographic(1.0f), 1.0, 0.02f);
    EXPECT_EQ(2u, manager.AddLODGroup(second));
    EXPECT_EQ(3u, manager.ComputeCameraLOD(7, Orthographic(1.0f), 1.0, 0.02f).masks.size()) << "camera states grow with the records";
    LogCapture log;
    LODGroupRecord third = first;
    third.groupInstanceID = 33;
    EXPECT_EQ(0u, manager.AddLODGroup(third));
    EXPECT_EQ(1, log.Count("Reaching maximum allowed number of LODGroups. Skipping."));

    // The second group, at index 2, moves into index 1, and its ID is the answer.
    EXPECT_EQ(22, manager.RemoveLODGroup(1));
    EXPECT_EQ(2u, manager.GetRecordCount());
    EXPECT_EQ(22, manager.GetRecord(1).groupInstanceID);
    EXPECT_EQ(0, manager.RemoveLODGroup(1)) << "the last one moves nothing";

    // The camera was last computed at 1.0 and the default duration is 0.5: 0.4 s of idling keeps
    // it, 0.6 s drops it.
    manager.PurgeCameras(1.4);
    EXPECT_EQ(1u, manager.GetCameraCount());
    manager.PurgeCameras(1.6);
    EXPECT_EQ(0u, manager.GetCameraCount());
}

TEST(LODGroupManager, RenderersTurnTheMaskAndFadeIntoTheirOwnFactor)
{
    // In the pair 0b110 the renderer in 0b010 is the nearer one and gets the fade, the one in
    // 0b100 its complement. A renderer in both LODs, or three active LODs, gives 0. With one
    // active LOD the fade comes back negated, and a fade below 0 comes back as 0.
    const struct
    {
        uint8_t renderer, active;
        float fade, expected;
    } cases[] = {
        {0b010, 0b110, 0.25f, 0.25f}, {0b100, 0b110, 0.25f, 0.75f}, {0b010, 0b110, 0.5f, 0.499f}, {0b100, 0b110, 0.5f, 0.501f},
        {0b010, 0b110, 0.0f, 0.001f}, {0b100, 0b110, 1.0f, 0.001f}, {0b110, 0b110, 0.3f, 0.0f},   {0b010, 0b111, 0.3f, 0.0f},
        {0b010, 0b010, 0.3f, -0.3f},  {0b010, 0b010, -0.5f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, ComputeLODFade(c.renderer, c.active, c.fade), 1e-6f) << int(c.renderer) << " " << int(c.active) << " " << c.fade;
}
