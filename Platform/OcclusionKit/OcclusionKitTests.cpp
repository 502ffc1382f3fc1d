/*
 * Runs the kit on blocks made by WriteOcclusionData: a scene description becomes bytes, KitBlock
 * keeps them aligned, and RunQuery runs the query jobs and merges their lists and buffers into one
 * QueryRun. The expected numbers are positions in the block's object list, not user numbers, so
 * adding or reordering objects in WallScene changes them. The eye is at the origin and looks along
 * +z unless a test moves it, so whether a box is hidden follows from comparing its slopes x/z and
 * y/z with those of the occluder's edges.
 */
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

namespace
{
using OcclusionKit::Box;

// Word-aligned copy of a block, as the glue keeps it.
struct KitBlock
{
    // The byte count is kept apart from the words because rounding up hides it: 215 bytes still
    // fill 54 words, and CheckData has to be told 215 to see that the last byte is absent.
    explicit KitBlock(const std::vector<uint8_t>& bytes) : size(bytes.size()), words((bytes.size() + 3) / 4)
    {
        // An empty vector may hand out a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (size != 0)
            std::memcpy(words.data(), bytes.data(), size);
    }
    const void* data() const { return words.data(); }
    size_t size;
    std::vector<uint32_t> words;
};

OcclusionKit::ObjectRecord MakeObject(int32_t user, int32_t cluster, Box box) { return OcclusionKit::ObjectRecord{user, cluster, box}; }

// An eye at the origin looking along +z: one plane z >= 0.
OcclusionKit::CameraView ForwardView()
{
    // Zero initialisation gives the eye at the origin, a perspective view and no user planes. The
    // single plane (0, 0, 1, 0) leaves the sides open, so an object far to the side still counts
    // as inside.
    OcclusionKit::CameraView view = {};
    view.planes[0][2] = 1.0f;
    view.planeCount = 1;
    return view;
}

// What all jobs of one query found together. The buffer starts zeroed, which the kit takes as
// unfilled, so the first job's buffer can be merged into it.
struct QueryRun
{
    std::vector<int32_t> objects;
    std::vector<int32_t> clusters;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(OcclusionKit::kOcclusionBufferSize);
    int32_t status = 0;
};

// Runs the jobs one after another and joins their results. The block must have passed CheckData,
// because the header's counts size the lists. The status kept is that of the last job.
QueryRun RunQuery(const KitBlock& block, const uint8_t* portalStates, const OcclusionKit::CameraView& view, int32_t jobCount = 1)
{
    const OcclusionKit::DataHeader& header = OcclusionKit::GetHeader(block.data());
    QueryRun run;
    std::vector<int32_t> objects(header.objectCount);
    std::vector<int32_t> clusters(header.clusterCount);
    for (int32_t job = 0; job < jobCount; ++job)
    {
        // Each job's lists have room for the whole block, so the result does not depend on how the
        // kit divides the numbering.
        std::vector<int32_t> jobObjects(header.objectCount);
        std::vector<int32_t> jobClusters(header.clusterCount);
        OcclusionKit::IndexListHeader objectList;
        OcclusionKit::IndexListHeader clusterList;
        OcclusionKit::Visibility visibility;
        std::vector<uint8_t> buffer(OcclusionKit::kOcclusionBufferSize);
        OcclusionKit::InitVisibility(visibility, objectList, jobObjects.data(), int32_t(jobObjects.size()), clusterList, jobClusters.data(),
                                     int32_t(jobClusters.size()), buffer.data());
        // A new query object for each job, since a job uses the query's memory as its scratch.
        std::vector<uint8_t> query(OcclusionKit::kQueryObjectSize);
        OcclusionKit::InitQuery(query.data(), block.data(), portalStates, view);
        run.status = OcclusionKit::QueryVisibility(query.data(), visibility, job, jobCount);
        // Only the first count entries were written by the query. Appending in job order keeps the
        // numbering ascending across the shares.
        run.objects.insert(run.objects.end(), jobObjects.begin(), jobObjects.begin() + objectList.count);
        // A job removes only its own repeats, so a cluster with visible objects in two shares
        // arrives twice and is dropped here the second time.
        for (int32_t i = 0; i < clusterList.count; ++i)
            if (std::find(run.clusters.begin(), run.clusters.end(), jobClusters[size_t(i)]) == run.clusters.end())
                run.clusters.push_back(jobClusters[size_t(i)]);
        // The first merge fills the run's buffer; later ones leave it alone, as buffers of one
        // view hold the same occluders.
        OcclusionKit::CombineBuffers(run.buffer.data(), buffer.data());
    }
    return run;
}

// A wall 4 x 4 at z = 5 in front of the eye, objects behind, beside and outside.
OcclusionDataDescription WallScene()
{
    OcclusionDataDescription description;
    description.clusterCount = 3;
    // The wall's front edge lies at slope 2 / 4.75, about 0.42. Object 0 reaches 1 / 9, about
    // 0.11, and is hidden; object 1 reaches 8 / 9 and sticks out; object 2 starts at 9 / 11,
    // wholly beside the shadow.
    description.objects = {
        MakeObject(10, 0, MakeOcclusionBox(0, 0, 10, 1, 1, 1)),   // behind the wall
        MakeObject(11, 1, MakeOcclusionBox(0, 0, 10, 8, 1, 1)),   // wider than its shadow
        MakeObject(12, 1, MakeOcclusionBox(10, 0, 10, 1, 1, 1)),  // beside it
        MakeObject(13, 2, MakeOcclusionBox(0, 0, -10, 1, 1, 1)),  // behind the eye
        MakeObject(14, 0, MakeOcclusionBox(0, 0, 3, 0.5f, 0.5f, 0.5f)),  // in front of it
    };
    description.occluders = {MakeOcclusionBox(0, 0, 5, 2, 2, 0.25f)};
    return description;
}
} // namespace

TEST(OcclusionKit, CheckDataRefusesEveryBlockThatDoesNotFitItsHeader)
{
    const std::vector<uint8_t> good = WriteOcclusionData(WallScene());
    // Overwrites one 32-bit header word in a copy of the good block, counted as in DataHeader: 0
    // magic, 1 version, 3 object count, 7 byte count.
    auto withWord = [&](size_t word, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + word * 4, &value, 4);
        return bytes;
    };
    OcclusionDataDescription deprecated = WallScene();
    deprecated.version = OcclusionKit::kDeprecatedVersion;
    OcclusionDataDescription badCluster = WallScene();
    // With three clusters the valid numbers are 0 to 2, so 3 is the first one out of range.
    badCluster.objects[0].cluster = 3;
    OcclusionDataDescription nanBox = WallScene();
    nanBox.occluders[0].center[1] = std::nanf("");
    OcclusionDataDescription negativeExtent = WallScene();
    negativeExtent.objects[2].bounds.extents[0] = -1.0f;
    std::vector<uint8_t> truncated = good;
    truncated.pop_back();
    std::vector<uint8_t> longer = good;
    longer.push_back(0);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        OcclusionKit::LoadResult expected;
    };
    // The good block has 32 + 5 * 32 + 24 = 216 bytes. A sixth object would need 248, and the huge
    // count times 32 wraps in 32 bits to 0xFFFFFE00, so a check that multiplies in 32 bits would
    // work with a wrong size.
    const Case cases[] = {
        {"good", good, OcclusionKit::LoadResult::kLoaded},
        {"version 1", WriteOcclusionData(deprecated), OcclusionKit::LoadResult::kDeprecated},
        {"version 3", withWord(1, 3), OcclusionKit::LoadResult::kMalformed},
        {"magic", withWord(0, 0x12345678u), OcclusionKit::LoadResult::kMalformed},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 32), OcclusionKit::LoadResult::kMalformed},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 31), OcclusionKit::LoadResult::kMalformed},
        {"truncated", truncated, OcclusionKit::LoadResult::kMalformed},
        {"longer", longer, OcclusionKit::LoadResult::kMalformed},
        {"object count past the block", withWord(3, 6), OcclusionKit::LoadResult::kMalformed},
        {"huge object count", withWord(3, 0xFFFFFFF0u), OcclusionKit::LoadResult::kMalformed},
        {"byte count", withWord(7, 0), OcclusionKit::LoadResult::kMalformed},
        {"cluster out of range", WriteOcclusionData(badCluster), OcclusionKit::LoadResult::kMalformed},
        {"NaN occluder", WriteOcclusionData(nanBox), OcclusionKit::LoadResult::kMalformed},
        {"negative extent", WriteOcclusionData(negativeExtent), OcclusionKit::LoadResult::kMalformed},
    };
    for (const Case& test : cases)
    {
        const KitBlock block(test.bytes);
        EXPECT_EQ(test.expected, OcclusionKit::CheckData(block.data(), block.size)) << test.name;
    }
    // A null pointer is refused even when the size given with it would hold a header.
    EXPECT_EQ(OcclusionKit::LoadResult::kMalformed, OcclusionKit::CheckData(nullptr, 64));
}

TEST(OcclusionKit, AQueryListsTheObjectsInsideThePlanesThatNoOccluderHides)
{
    const KitBlock block(WriteOcclusionData(WallScene()));
    ASSERT_EQ(OcclusionKit::LoadResult::kLoaded, OcclusionKit::CheckData(block.data(), block.size));
    const QueryRun run = RunQuery(block, nullptr, ForwardView());
    EXPECT_EQ(OcclusionKit::kQueryOk, run.status);
    // Object 0 is behind the wall and object 3 behind the eye's plane. The other three belong to
    // clusters 1, 1 and 0, which gives the cluster list below.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 4}), run.objects);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), run.clusters) << "each visible cluster once, in the order first seen";

    // The buffer tests further boxes against the same view.
    EXPECT_FALSE(OcclusionKit::IsBoxVisible(run.buffer.data(), MakeOcclusionBox(0.5f, 0.5f, 20, 0.5f, 0.5f, 0.5f)));
    // This box starts at slope 14.5 / 20.5, about 0.71, above the wall's shadow, while the box
    // before it stays below 1 / 19.5.
    EXPECT_TRUE(OcclusionKit::IsBoxVisible(run.buffer.data(), MakeOcclusionBox(0, 15, 20, 0.5f, 0.5f, 0.5f)));
    std::vector<uint8_t> unfilled(OcclusionKit::kOcclusionBufferSize);
    EXPECT_TRUE(OcclusionKit::IsBoxVisible(unfilled.data(), MakeOcclusionBox(0, 0, 10, 1, 1, 1))) << "an unfilled buffer hides nothing";
}

TEST(OcclusionKit, JobsSplitTheNumberingAndTogetherListWhatOneJobLists)
{
    OcclusionDataDescription description = WallScene();
    // The grid mixes hidden and visible objects: i = 3 sits at (0, 1, 15), deep in the shadow,
    // while i = 0 at (-3, -2, 6) reaches slope 3.4 / 5.6, about 0.61, and shows.
    for (int i = 0; i < 40; ++i)
        description.objects.push_back(MakeObject(20 + i, i % 3, MakeOcclusionBox(float(i % 7) - 3.0f, float(i % 5) - 2.0f, 6.0f + float(i % 4) * 3.0f, 0.4f, 0.4f, 0.4f)));
    const KitBlock block(WriteOcclusionData(description));
    ASSERT_EQ(OcclusionKit::LoadResult::kLoaded, OcclusionKit::CheckData(block.data(), block.size));
    const QueryRun single = RunQuery(block, nullptr, ForwardView(), 1);
    // The 45 objects divide evenly by neither 2 nor 6, so unequal shares are covered too; a gap or
    // an overlap between shares would change the joined list.
    for (int32_t jobs : {2, 6})
    {
        const QueryRun split = RunQuery(block, nullptr, ForwardView(), jobs);
        EXPECT_EQ(single.objects, split.objects) << jobs << " jobs";
        EXPECT_EQ(single.clusters.size(), split.clusters.size()) << jobs << " jobs";
    }
}

TEST(OcclusionKit, AClosedPortalOccludesAndAnOpenOneDoesNot)
{
    OcclusionDataDescription description;
    description.objects = {MakeObject(0, 0, MakeOcclusionBox(0, 0, 10, 1, 1, 1))};
    // The portal's user number is 1 but its state bit is 0, because the bits follow the position
    // in the block.
    description.portals = {OcclusionKit::PortalRecord{1, MakeOcclusionBox(0, 0, 5, 2, 2, 0.1f)}};
    const KitBlock block(WriteOcclusionData(description));
    ASSERT_EQ(OcclusionKit::LoadResult::kLoaded, OcclusionKit::CheckData(block.data(), block.size));
    ASSERT_EQ(16u, OcclusionKit::GetPortalStateSize(block.data()));
    uint8_t states[16] = {};
    EXPECT_TRUE(RunQuery(block, states, ForwardView()).objects.empty());
    OcclusionKit::SetPortalBit(states, 0, true);
    EXPECT_EQ(std::vector<int32_t>{0}, RunQuery(block, states, ForwardView()).objects);

    OcclusionKit::CameraView orthographic = ForwardView();
    orthographic.orthographic = 1;
    // The portal is closed again so that only the projection, and below only the eye's position,
    // can explain why the object is seen.
    OcclusionKit::SetPortalBit(states, 0, false);
    EXPECT_EQ(std::vector<int32_t>{0}, RunQuery(block, states, orthographic).objects) << "without an eye point nothing occludes";
    OcclusionKit::CameraView inside = ForwardView();
    // The portal's box spans z from 4.9 to 5.1, so this eye is at its centre; the object at z 9 to
    // 11 is still ahead.
    inside.eye[2] = 5.0f;
    EXPECT_EQ(std::vector<int32_t>{0}, RunQuery(block, states, inside).objects) << "an eye inside an occluder sees through it";
}

TEST(OcclusionKit, AllVisibleDataListsEverythingAndFailingDataFailsEveryQuery)
{
    OcclusionDataDescription description = WallScene();
    description.flags = OcclusionKit::kDataAllVisible;
    const KitBlock allVisible(WriteOcclusionData(description));
    ASSERT_EQ(OcclusionKit::LoadResult::kLoaded, OcclusionKit::CheckData(allVisible.data(), allVisible.size));
    const QueryRun run = RunQuery(allVisible, nullptr, ForwardView());
    // Even object 3, outside the view plane, is listed: the flag skips the plane test as well as
    // occlusion.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), run.objects);
    EXPECT_EQ(3u, run.clusters.size());
    EXPECT_TRUE(OcclusionKit::IsBoxVisible(run.buffer.data(), MakeOcclusionBox(0, 0, 10, 1, 1, 1)));

    // Assigned, not combined, so the all-visible flag is gone and only the failure remains.
    description.flags = OcclusionKit::kDataFailQueries;
    const KitBlock failing(WriteOcclusionData(description));
    EXPECT_EQ(OcclusionKit::kQueryFailed, RunQuery(failing, nullptr, ForwardView()).status);
}

TEST(OcclusionKit, TheCameraSetUpKeepsAtMostFourUserPlanesAndTheTransform)
{
    float planes[6][4];
    // Each value names its place: plane 2 holds 20, 21, 22, 23, so a mixed-up row or component
    // shows in the comparison.
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            planes[i][k] = float(10 * i + k);
    struct Case
    {
        int32_t count;
        int32_t kept;
    };
    // The source has six rows, so a count of 6 is a real request that has to be cut to 4, and -1
    // has to give 0.
    const Case cases[] = {{-1, 0}, {0, 0}, {2, 2}, {4, 4}, {6, 4}};
    for (const Case& c : cases)
    {
        OcclusionKit::CameraView view = {};
        OcclusionKit::SetupUserClipPlanes(view, planes, c.count);
        ASSERT_EQ(c.kept, view.userPlaneCount) << c.count;
        for (int32_t i = 0; i < c.kept; ++i)
            EXPECT_EQ(float(10 * i + 3), view.userPlanes[i][3]) << c.count;
    }
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    // Eye, matrix and flags hold differing values so that exchanged elements or swapped flags
    // would be noticed.
    const float eye[3] = {4.0f, 5.0f, 6.0f};
    OcclusionKit::CameraView view = {};
    OcclusionKit::SetupCameraTransform(view, matrix, eye, 1, 0);
    EXPECT_EQ(15.0f, view.worldToClip[15]);
    EXPECT_EQ(5.0f, view.eye[1]);
    EXPECT_EQ(1, view.transformFlags[0]);
    EXPECT_EQ(0, view.transformFlags[1]);
}
