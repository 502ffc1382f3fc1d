/*
 * Tests the light probe asset through its public calls, mainly its stored form. One test reads a
 * stream written by hand and so pins down the byte layout; another writes and reads back an
 * object, which checks that the two directions agree. The remaining tests cover probe set lookup,
 * attaching real-time coefficients and sampling. The fixture counts change notifications in a
 * file-level counter, because the callbacks are plain functions without arguments, and it keeps
 * the objects it makes until TearDown.
 */
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
int s_ChangedCount = 0;
void CountProbesChanged() { ++s_ChangedCount; }
// Must point to a device before RecordWaitsAtChange is registered, since the callback uses it
// without a test.
RecordingGfxDevice* s_WaitingDevice = nullptr;
// Starts at -1 so that a callback that never ran differs from one that ran and saw no wait.
int s_WaitsSeenByCallback = -1;
void RecordWaitsAtChange() { s_WaitsSeenByCallback = s_WaitingDevice->CountCalls("WaitForRenderJobs"); }

// The first argument is the half that is compared first when hashes are ordered.
Hash128 MakeHash(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}

class LightProbesTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterLightProbesClass(); }
    // The counter outlives a single test, so it is set back here before the callback is
    // registered.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_ChangedCount = 0;
        GetLightProbesChangedCallbacks().Register(&CountProbesChanged);
    }
    // Undoes SetUp in reverse: the callback goes first, then the objects, and the base fixture's
    // own teardown comes last, while nothing made here is left.
    void TearDown() override
    {
        GetLightProbesChangedCallbacks().Unregister(&CountProbesChanged);
        for (LightProbes* probes : m_Made)
            Object::DestroyPersistentAware(probes);
        ObjectModelTest::TearDown();
    }
    LightProbes* Make()
    {
        m_Made.push_back(NewObject<LightProbes>());
        return m_Made.back();
    }
    // Reads into a new object and expects the stream to be used up exactly. A field too few leaves
    // bytes over and a field too many runs past the end, so a layout mistake shows up even when no
    // value is compared.
    LightProbes* Read(const std::vector<unsigned char>& bytes)
    {
        LightProbes* probes = Make();
        StreamReadTransfer reader(bytes.data(), bytes.size());
        probes->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(0u, reader.GetRemaining()) << "the whole stream is read";
        return probes;
    }

    std::vector<LightProbes*> m_Made;
};

// The stored form written straight from its layout: the name, then the eight arrays.
struct ProbeStreamWriter
{
    StreamWriteTransfer out;
    ProbeStreamWriter() { out.WriteCount(0); } // the empty name
    void Count(int32_t count) { out.WriteCount(count); }
    // Writes the bare values; an array needs its Count call first.
    void Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            out.Write<float>(value);
    }
    void Ints(std::initializer_list<int32_t> values)
    {
        for (int32_t value : values)
            out.Write<int32_t>(value);
    }
};
} // namespace

// The eight counts are those of the name, tetrahedra, hull rays, probe sets, positions, the map,
// baked coefficients and occlusion. At four bytes each they make 32 zero bytes, and aligning after
// an empty array adds nothing.
TEST_F(LightProbesTest, NoProbesIsEightZeroCountsTheEmptyNameFirst)
{
    LightProbes* probes = Make();
    EXPECT_EQ(0, probes->GetProbeCount());
    EXPECT_FALSE(probes->HasProbes());
    StreamWriteTransfer writer;
    probes->WriteToStream(writer);
    EXPECT_EQ(std::vector<unsigned char>(8 * 4, 0), writer.GetData());
    EXPECT_EQ(1, s_ChangedCount) << "writing tells the listeners";
}

TEST_F(LightProbesTest, AHandWrittenStreamReadsWithTheMatrixRowByRowAndOcclusionCountsAboveFourSkipped)
{
    ProbeStreamWriter stream;
    stream.Count(1); // one tetrahedron
    // Four corner indices, then four neighbours, so neighbour 3 must read as 7.
    stream.Ints({0, 1, 2, 3, 4, 5, 6, 7});
    // Each value is ten times its row plus its column, which makes a transposed read visible:
    // memory element 4 is row 1, column 1 and must hold 11.
    stream.Floats({0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}); // e00 e01 e02 e03 e10 ...
    // No Align is written between these arrays. Everything before the mask channels is made of
    // four-byte values, so the aligns in the stored form add no bytes here.
    stream.Count(1); // hull rays
    stream.Floats({0, 0, 1});
    stream.Count(1); // probe sets
    stream.Ints({5, 0, 0, 0}); // the hash's 16 bytes
    // Offset 3, then size 9.
    stream.Ints({3, 9});
    stream.Count(2); // positions
    stream.Floats({1, 2, 3, 4, 5, 6});
    stream.Count(0); // sets outside the tetrahedra
    stream.Count(0); // baked coefficients
    stream.Count(2); // baked occlusion
    // First entry: six light indices (two beyond the four kept), two factors, two channels.
    stream.Count(6);
    stream.Ints({10, 11, 12, 13, 14, 15});
    stream.Count(2);
    stream.Floats({0.25f, 0.5f});
    stream.Count(2);
    stream.out.Write<int8_t>(1);
    stream.out.Write<int8_t>(2);
    // Second entry right behind, unpadded: counts 2, 2, 2 take 4 + 8 + 4 + 8 + 4 + 2 bytes.
    const uint64_t secondStart = stream.out.GetPosition();
    stream.Count(2);
    stream.Ints({20, 21});
    stream.Count(2);
    stream.Floats({0.75f, 1.0f});
    stream.Count(2);
    stream.out.Write<int8_t>(3);
    stream.out.Write<int8_t>(0);
    EXPECT_EQ(30u, stream.out.GetPosition() - secondStart);
    // Belongs to the layout but adds nothing this time: the two entries take 46 + 30 = 76 bytes
    // and the stream ends at 248.
    stream.out.Align();

    LightProbes* probes = Read(stream.out.GetData());
    // An assertion, not an expectation, because the next line indexes the array and must not run
    // if it is empty.
    ASSERT_EQ(1u, probes->GetData().tetrahedralization.tetrahedra.size());
    const ProbeSetTetrahedron& cell = probes->GetData().tetrahedralization.tetrahedra[0];
    EXPECT_EQ(3, cell.indices[3]);
    EXPECT_EQ(7, cell.neighbors[3]);
    const float columnByColumn[12] = {0, 10, 20, 1, 11, 21, 2, 12, 22, 3, 13, 23};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(columnByColumn[i], cell.matrix[i]) << "memory element " << i;
    EXPECT_EQ(2, probes->GetProbeCount());
    ASSERT_EQ(1u, probes->GetData().probeSets.size());
    EXPECT_EQ(9, probes->GetData().probeSets[0].size);

    ASSERT_EQ(2u, probes->GetBakedLightOcclusion().size());
    // Of the six stored light indices, 10 to 13 are kept, while 14 and 15 are consumed without
    // being stored.
    const BakedProbeOcclusion& first = probes->GetBakedLightOcclusion()[0];
    EXPECT_EQ(4u, first.lightIndices.size());
    EXPECT_EQ(13, first.lightIndices.values[3]);
    EXPECT_EQ(2u, first.occlusion.size());
    EXPECT_EQ(1.0f, first.occlusion.values[2]) << "slots past the count keep the default";
    EXPECT_EQ(-1, first.maskChannels.values[3]);
    const BakedProbeOcclusion& second = probes->GetBakedLightOcclusion()[1];
    EXPECT_EQ(21, second.lightIndices.values[1]) << "the extra stored entries were read past";
    EXPECT_EQ(0.75f, second.occlusion.values[0]);
    EXPECT_EQ(3, second.maskChannels.values[0]);

    // Written again, the stream is the same but for the two dropped light indices.
    StreamWriteTransfer writer;
    probes->WriteToStream(writer);
    // Two int32 values fewer turn 248 bytes into 240, again a multiple of four, so padding does
    // not blur the difference.
    EXPECT_EQ(stream.out.GetData().size() - 8, writer.GetData().size());
}

TEST_F(LightProbesTest, EveryFieldSurvivesTheStoredForm)
{
    LightProbes* probes = Make();
    BakedLightProbeData& data = probes->GetData();
    ProbeSetTetrahedron cell;
    // Halves are exact in a float and all twelve differ, so the elements can be compared for
    // equality and any mix-up is seen.
    for (int i = 0; i < 12; ++i)
        cell.matrix[i] = float(i) * 0.5f;
    // A negative fourth corner marks an outer cell, so the sign has to survive.
    cell.indices[3] = -2;
    data.tetrahedralization.tetrahedra.push_back(cell);
    data.tetrahedralization.hullRays.push_back(Vector3f(0, 1, 0));
    data.probeSets.push_back({MakeHash(7, 8), 1, 2});
    data.positions.push_back(Vector3f(1, 2, 3));
    // The value 0 is the index of the probe set added above, whose own hash is different; the map
    // alone decides which hash finds it.
    data.nonTetrahedralizedProbeSets[MakeHash(9, 1)] = 0;
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i);
    probes->GetBakedCoefficients().push_back(sh);
    // The factors stay empty between two filled arrays. The entry takes 8 + 4 + 5 = 17 bytes, so
    // here the final align really has three bytes to add, and Read checks that they are consumed.
    BakedProbeOcclusion occlusion;
    occlusion.lightIndices.push_back(4);
    occlusion.maskChannels.push_back(2);
    probes->GetBakedLightOcclusion().push_back(occlusion);

    StreamWriteTransfer writer;
    probes->WriteToStream(writer);
    LightProbes* copy = Read(writer.GetData());
    const BakedLightProbeData& read = copy->GetData();
    ASSERT_EQ(1u, read.tetrahedralization.tetrahedra.size());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(cell.matrix[i], read.tetrahedralization.tetrahedra[0].matrix[i]);
    EXPECT_EQ(-2, read.tetrahedralization.tetrahedra[0].indices[3]);
    EXPECT_EQ(Vector3f(0, 1, 0), read.tetrahedralization.hullRays[0]);
    EXPECT_EQ(MakeHash(7, 8), read.probeSets[0].hash);
    EXPECT_EQ(Vector3f(1, 2, 3), read.positions[0]);
    // Needs both the map and the probe set array to have come through: hash to index 0, then
    // offset 1 in the low half and size 2 in the high half.
    EXPECT_EQ(0x0000000200000001ull, copy->GetNonTetrahedralizedProbeSet(MakeHash(9, 1)));
    EXPECT_EQ(26.0f, copy->GetBakedCoefficients()[0].sh[26]);
    EXPECT_EQ(4, copy->GetBakedLightOcclusion()[0].lightIndices.values[0]);
    EXPECT_EQ(0u, copy->GetBakedLightOcclusion()[0].occlusion.size());
    EXPECT_EQ(2, copy->GetBakedLightOcclusion()[0].maskChannels.values[0]);
}

// Each offset is ten times the first half of the hash plus the second, so the sorted order can be
// read off as 13, 15, 20.
TEST_F(LightProbesTest, ProbeSetsAreFoundByHashAndAbsentOnesAnswerMinusOne)
{
    LightProbes* probes = Make();
    BakedLightProbeData& data = probes->GetData();
    // Ordered by the first half, then the second.
    data.probeSets.push_back({MakeHash(2, 0), 20, 1});
    data.probeSets.push_back({MakeHash(1, 5), 15, 1});
    data.probeSets.push_back({MakeHash(1, 3), 13, 1});
    dynamic_array<ProbeSetLookupEntry> lookup(kMemTempAlloc);
    LightProbes::BuildProbeSetLookup(data, lookup);
    ASSERT_EQ(3u, lookup.size());
    EXPECT_EQ(13, lookup[0].set.offset);
    EXPECT_EQ(20, lookup[2].set.offset);
    EXPECT_EQ(15, LightProbes::FindProbeSetOffset(lookup, MakeHash(1, 5)));
    // The hash (1, 4) falls between two stored keys, so the search stops at (1, 5) and has to
    // notice that it is not the same.
    EXPECT_EQ(-1, LightProbes::FindProbeSetOffset(lookup, MakeHash(1, 4)));
    // This hash is among the probe sets but not in the map. The answer is offset -1 in the low
    // half and size 0 in the high half.
    EXPECT_EQ(0x00000000FFFFFFFFull, probes->GetNonTetrahedralizedProbeSet(MakeHash(1, 5))) << "not outside the tetrahedra";
}

TEST_F(LightProbesTest, ARealtimeArrayOfAnotherLengthIsIgnoredAndNullAlwaysDetaches)
{
    LightProbes* probes = Make();
    // The length is compared with the number of positions; neither tetrahedra nor baked
    // coefficients are needed.
    probes->GetData().positions.resize_initialized(3, Vector3f(0, 0, 0));
    dynamic_array<SphericalHarmonicsL2> fitting(kMemTempAlloc), short_(kMemTempAlloc);
    // The contents can stay uninitialized because only the lengths and addresses of the arrays
    // matter here.
    fitting.resize_uninitialized(3);
    short_.resize_uninitialized(2);
    probes->SetRealtimeCoefficients(&fitting);
    EXPECT_EQ(&fitting, probes->GetRealtimeCoefficients());
    EXPECT_EQ(1, s_ChangedCount);
    probes->SetRealtimeCoefficients(&short_);
    EXPECT_EQ(&fitting, probes->GetRealtimeCoefficients());
    EXPECT_EQ(1, s_ChangedCount) << "an ignored array tells nobody";
    // Also leaves the object without a pointer to the local array, which dies before TearDown
    // destroys the object.
    probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(nullptr, probes->GetRealtimeCoefficients());
    EXPECT_EQ(2, s_ChangedCount);
}

TEST_F(LightProbesTest, TheDevicesRenderJobsEndBeforeARealtimeArrayIsAttachedOrDetached)
{
    RecordingGfxDevice device;
    // Has to come before the calls under test, which wait only when a device is set.
    SetGfxDevice(&device);
    LightProbes* probes = Make();
    probes->GetData().positions.resize_initialized(2, Vector3f(0, 0, 0));
    dynamic_array<SphericalHarmonicsL2> fitting(kMemTempAlloc), short_(kMemTempAlloc);
    fitting.resize_uninitialized(2);
    short_.resize_uninitialized(3);
    s_WaitingDevice = &device;
    s_WaitsSeenByCallback = -1;
    GetLightProbesChangedCallbacks().Register(&RecordWaitsAtChange);
    probes->SetRealtimeCoefficients(&short_);
    EXPECT_EQ(0, device.CountCalls("WaitForRenderJobs")) << "an ignored array waits for nothing";
    probes->SetRealtimeCoefficients(&fitting);
    // The count was taken inside the callback. Counting after the call would give 1 even if the
    // wait had come after the notification.
    EXPECT_EQ(1, s_WaitsSeenByCallback) << "the jobs ended before the array changed";
    probes->SetRealtimeCoefficients(nullptr);
    // Detaching waits as well, because a job may still be reading the array that is being let go.
    EXPECT_EQ(2, device.CountCalls("WaitForRenderJobs"));
    // The callback and the global device must both be gone before the local device is destroyed at
    // the end of the test.
    GetLightProbesChangedCallbacks().Unregister(&RecordWaitsAtChange);
    SetGfxDevice(nullptr);
}

TEST_F(LightProbesTest, SamplesComeFromTheWalkAndAreInvalidWithoutTetrahedra)
{
    LightProbes* probes = Make();
    LightProbeSample sample;
    // Without tetrahedra the start index 3 is not handed back; the sample falls to its defaults.
    probes->FindSample(Vector3f(0, 0, 0), 3, sample);
    EXPECT_EQ(0, sample.valid);
    EXPECT_EQ(-1, sample.tetrahedronIndex);

    BakedLightProbeData& data = probes->GetData();
    for (const Vector3f& position : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)})
        data.positions.push_back(position);
    // One cell is enough, without hull rays and with its neighbours left at 0, because the
    // position lies inside it and the walk never has to cross a face.
    ProbeSetTetrahedron cell;
    cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = 3;
    for (int i = 0; i < 3; ++i)
        cell.At(i, i) = 1.0f;
    data.tetrahedralization.tetrahedra.push_back(cell);
    EXPECT_TRUE(probes->HasProbes());
    EXPECT_TRUE(probes->HasTetrahedra());
    // Index 5 names no cell, so the walk begins at cell 0. The fourth weight is 1 - 0.1 - 0.2 -
    // 0.3 = 0.4.
    probes->FindSample(Vector3f(0.1f, 0.2f, 0.3f), 5, sample);
    EXPECT_EQ(1, sample.valid);
    EXPECT_EQ(0, sample.tetrahedronIndex);
    EXPECT_FLOAT_EQ(0.4f, sample.weights[3]);
}
