/*
 * Checks the probe's defaults, its stream and type tree reading, its clamping, and the texture and
 * box values it hands out. The fixture opens up the global graphics caps, builds each probe on a
 * fresh game object and puts the caps back afterwards. The tests call the probe directly and set
 * its run-time state by hand, so no refresh is requested and nothing is captured. Textures made
 * along the way go through Keep, unless the probe itself releases them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbeUpdates.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ReflectionProbeTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base registers its classes first, then the two that these tests create on top.
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterReflectionProbeClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // With every usage bit set, the choice of format for a probe texture does not depend on
        // the machine that runs the tests.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        // The limits lie above the probe's own maximum of 2048, so a size clamped to 2048 comes
        // from the probe and not from the device.
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().maxCubeMapSize = 4096;
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    void TearDown() override
    {
        // Kept textures are destroyed while the caps they were created under are still in place.
        for (RenderTexture* texture : textures)
            Object::DestroyPersistentAware(texture);
        // The caps are global, so they are reset as a whole to keep these settings from reaching
        // other tests.
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    ReflectionProbe* MakeProbe(const char* name = "Probe")
    {
        GameObject* gameObject = MakeGameObject(name);
        ReflectionProbe* probe = NewObject<ReflectionProbe>();
        probe->ResetToDefaults();
        gameObject->AppendComponent(probe);
        return probe;
    }
    // Hands the texture to the fixture, which destroys it in TearDown, and returns it so that the
    // call can wrap a creation. A test that destroys such a texture itself must also take it out
    // of the list.
    RenderTexture* Keep(RenderTexture* texture)
    {
        textures.push_back(texture);
        return texture;
    }
    std::vector<RenderTexture*> textures;
};

TEST_F(ReflectionProbeTest, ResetGivesTheDefaultsAndTheStreamFormRoundTrips)
{
    ReflectionProbe* probe = MakeProbe();
    EXPECT_EQ(probe->GetResolution(), 128);
    EXPECT_EQ(probe->GetBoxSize(), Vector3f(10, 10, 10));
    EXPECT_FLOAT_EQ(probe->GetNearClip(), 0.3f);
    EXPECT_FLOAT_EQ(probe->GetFarClip(), 1000.0f);
    EXPECT_FLOAT_EQ(probe->GetShadowDistance(), 100.0f);
    // The default colour is given in 255ths: 49 / 255 = 0.19215687 for red and 121 / 255 =
    // 0.4745098 for blue.
    EXPECT_FLOAT_EQ(probe->GetBackgroundColor().r, 0.19215687f);
    EXPECT_FLOAT_EQ(probe->GetBackgroundColor().b, 0.4745098f);
    EXPECT_EQ(probe->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(probe->GetHDR());
    EXPECT_TRUE(probe->GetUseOcclusionCulling());
    EXPECT_EQ(probe->GetImportance(), 1);
    EXPECT_EQ(probe->GetRenderID(), kReflectionProbeNoRenderID);

    // Each value set here differs from its default, so a field missed by the stream shows up in
    // the copy as the default.
    probe->SetMode(kReflectionProbeRealtime);
    probe->SetTimeSlicingMode(kReflectionProbeSliceFaceByFace);
    probe->SetResolution(256);
    probe->SetBoxOffset(Vector3f(1, 2, 3));
    // The highest and lowest bits are both set, which shows that the mask survives as a full
    // unsigned 32-bit value.
    probe->SetCullingMask(0x80000001u);
    probe->SetIntensityMultiplier(2.5f);
    probe->SetBoxProjection(true);
    probe->SetImportance(7);
    probe->SetBakedTextureID(1234);
    StreamWriteTransfer writer;
    probe->WriteToStream(writer);
    ReflectionProbe* copy = MakeProbe("Copy");
    // The reader is given a pointer into the writer's buffer, so the writer has to stay alive and
    // unchanged until the read is done.
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetMode(), kReflectionProbeRealtime);
    EXPECT_EQ(copy->GetTimeSlicingMode(), kReflectionProbeSliceFaceByFace);
    EXPECT_EQ(copy->GetResolution(), 256);
    EXPECT_EQ(copy->GetBoxOffset(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy->GetCullingMask(), 0x80000001u);
    EXPECT_FLOAT_EQ(copy->GetIntensityMultiplier(), 2.5f);
    EXPECT_TRUE(copy->GetBoxProjection());
    EXPECT_EQ(copy->GetImportance(), 7);
    EXPECT_EQ(copy->GetBakedTextureID(), 1234);
}

TEST_F(ReflectionProbeTest, AVersionOneIntensityIsReadAsLinearAndConvertedToGamma)
{
    struct Case
    {
        float linear;
        float gamma;
    };
    // The cases cover each piece of the curve. Negatives give 0; 0.002 lies on the straight part,
    // 0.002 * 12.92 = 0.02584; 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 = 0.73536; above 1 a plain
    // power applies, 4^(1/2.2) = 1.87786.
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.002f, 0.02584f}, {0.5f, 0.7353569f}, {1.0f, 1.0f}, {4.0f, 1.8778618f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ConvertLinearProbeIntensityToGamma(c.linear), c.gamma, 1e-5f) << c.linear;

    // The same four bytes are read under both versions, so only the version in the tree can cause
    // the difference in the result.
    for (int version : {1, 2})
    {
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "ReflectionProbe", nullptr, 0);
            build.SetVersion(version);
            // The tree describes a single field. The reader has to match by name, as the intensity
            // is far from the first field of the full form.
            build.TransferBasic("m_IntensityMultiplier", "float", nullptr, 4, 0);
            build.EndField();
        }
        StreamWriteTransfer writer;
        // Only the payload is written, without any header: the tree alone says what these bytes
        // mean.
        writer.Write<float>(0.5f);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        ReflectionProbe* probe = MakeProbe();
        ASSERT_TRUE(ReadObjectChecked(*probe, tree, bytes));
        EXPECT_NEAR(probe->GetIntensityMultiplier(), version == 1 ? 0.7353569f : 0.5f, 1e-5f) << version;
        EXPECT_EQ(probe->GetResolution(), 128) << "absent fields keep their values";
    }
}

TEST_F(ReflectionProbeTest, ConsistencyClampsTheSettings)
{
    ReflectionProbe* probe = MakeProbe();
    probe->SetResolution(1);
    probe->SetNearClip(0.0f);
    // 0.005 is above the near plane as set (0) but below it once clamped (0.01). The expected
    // 0.01001 therefore needs the near plane to be clamped before the far plane is compared with
    // it.
    probe->SetFarClip(0.005f);
    probe->SetIntensityMultiplier(-2.0f);
    probe->SetBlendDistance(-1.0f);
    probe->SetImportance(-3);
    probe->CheckConsistency();
    EXPECT_EQ(probe->GetResolution(), 2);
    EXPECT_FLOAT_EQ(probe->GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(probe->GetFarClip(), 0.01f + 0.00001f);
    EXPECT_EQ(probe->GetIntensityMultiplier(), 0.0f);
    EXPECT_EQ(probe->GetBlendDistance(), 0.0f);
    EXPECT_EQ(probe->GetImportance(), 0);

    // A far plane equal to the near plane moves just beyond it.
    probe->SetNearClip(2.0f);
    probe->SetFarClip(2.0f);
    probe->CheckConsistency();
    // Neighbouring floats at 2.0 are about 0.00000024 apart, so the step of 0.00001 is not lost in
    // rounding and the comparison can tell 2.00001 from 2.
    EXPECT_FLOAT_EQ(probe->GetFarClip(), 2.00001f);
}

TEST_F(ReflectionProbeTest, TheTextureFollowsTheModeAndALiveTarget)
{
    ReflectionProbe* probe = MakeProbe();
    // The numbers 11 and 12 serve as plain IDs: GetTexture returns them as they are for the baked
    // and custom modes.
    probe->SetBakedTextureID(11);
    probe->SetCustomBakedTextureID(12);
    EXPECT_EQ(probe->GetTexture(), 11);
    probe->SetMode(kReflectionProbeCustom);
    EXPECT_EQ(probe->GetTexture(), 12);

    probe->SetMode(kReflectionProbeRealtime);
    RenderTexture* realtime = probe->CreateProbeTexture(false);
    probe->SetRealtimeTexture(realtime);
    // A run-time texture alone is not enough. Until the result flag is set its content is not
    // finished, so the baked texture is still given.
    EXPECT_EQ(probe->GetTexture(), 11) << "no run-time result yet";
    probe->SetHasRealtimeResult(true);
    EXPECT_EQ(probe->GetTexture(), realtime->GetInstanceID());
    RenderTexture* target = Keep(probe->CreateProbeTexture(false));
    probe->SetTargetTextureID(target->GetInstanceID());
    // A live target wins over the probe's own run-time texture, even though that one holds a
    // result.
    EXPECT_EQ(probe->GetTexture(), target->GetInstanceID());
    Object::DestroyPersistentAware(target);
    // The target was destroyed just above, so it must leave the list or TearDown would destroy it
    // a second time.
    textures.clear();
    EXPECT_EQ(probe->GetTexture(), realtime->GetInstanceID()) << "a destroyed target falls back";
    probe->ReleaseRealtimeTexture();
    EXPECT_EQ(probe->GetRealtimeTexture(), nullptr);
    // The release also clears the result flag and the pointer, which brings back the baked texture
    // in run-time mode.
    EXPECT_EQ(probe->GetTexture(), 11);

    LogCapture log;
    probe->SetMode(7);
    EXPECT_EQ(probe->GetTexture(), 0);
    EXPECT_EQ(log.Count("Unknown probe mode: 7"), 1);
}

TEST_F(ReflectionProbeTest, TheRunTimeTextureSizeIsClampedWithOneWarningAndTheSettingKept)
{
    struct Case
    {
        int resolution;
        int size;
        const char* warning;
    };
    // Both limits are inclusive: 16 and 2048 pass without a warning, while 8 and 4096 are moved to
    // the nearest limit.
    const Case cases[] = {
        {8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Probe' will use this resolution instead when baking the cubemap."},
        {16, 16, nullptr},
        {2048, 2048, nullptr},
        {4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'Probe' will use this resolution instead when baking the cubemap."},
    };
    ReflectionProbe* probe = MakeProbe();
    for (const Case& c : cases)
    {
        probe->SetResolution(c.resolution);
        // A new capture for each case keeps the count of records below from including warnings of
        // earlier cases.
        LogCapture log;
        RenderTexture* texture = Keep(probe->CreateProbeTexture(true));
        EXPECT_EQ(texture->GetDesc().width, c.size) << c.resolution;
        EXPECT_EQ(texture->GetDesc().height, c.size) << c.resolution;
        EXPECT_EQ(texture->GetDimension(), TextureDimension(4)) << c.resolution;
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        EXPECT_EQ(int(log.Records().size()), c.warning != nullptr ? 1 : 0) << c.resolution;
        if (c.warning != nullptr)
        {
            EXPECT_EQ(log.Count(c.warning), 1) << c.resolution;
        }
        // Clamping applies to the created texture only; the stored setting stays as the user gave
        // it.
        EXPECT_EQ(probe->GetResolution(), c.resolution);
    }
}

TEST_F(ReflectionProbeTest, TheBoxOffsetIsAddedUnrotated)
{
    ReflectionProbe* probe = MakeProbe();
    Transform* transform = probe->GetGameObject()->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(1, 0, 0));
    // A quarter turn about y would swing an offset along z onto the x axis. The expected position
    // (1, 0, 2) is only reached when the rotation is left out.
    transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    probe->SetBoxOffset(Vector3f(0, 0, 2));
    probe->SetBoxSize(Vector3f(-4, 2, 6));
    const Vector3f position = probe->GetProbePosition();
    EXPECT_NEAR(position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(position.z, 2.0f, 1e-5f);
    // Extents are half the size and never negative, so a size of -4 gives 2.
    EXPECT_EQ(probe->GetBoxExtents(), Vector3f(2, 1, 3));
}
} // namespace
