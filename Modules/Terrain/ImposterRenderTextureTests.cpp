/*
 * Checks the imposter pictures against a recording device: slot layout and texture width, when
 * pictures are retaken and into which texture, the billboard fade, the soft vegetation filter and
 * survival across scene loads. The fixture fills a tree database with prototype records, and each
 * imposter is built after them, since the constructor lays out its slots from the records it
 * finds. Whether a call rendered is read from the camera matrix or from the number of passes set
 * on the device.
 */
#include "Modules/Terrain/Public/ImposterRenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ImposterTest : public TerrainCameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainCameraTest::RegisterMoreTestClasses();
        RegisterQualitySettingsClass();
    }
    void TearDown() override
    {
        // The manager is taken out of the context before it is destroyed, so that no lookup can
        // reach a dead object.
        SetManagerInContext(kQualitySettings, nullptr);
        if (m_Quality != nullptr)
            Object::DestroyPersistentAware(m_Quality);
        // m_Trees is a member and lives on after TearDown, so its records let go of their
        // materials before the base class cleans up.
        for (TreePrototypeRecord& record : m_Trees.GetPrototypeRecords())
            record.materials.clear();
        TerrainCameraTest::TearDown();
    }
    // A prototype record of the aspect, drawn (when `drawn`) with a triangle and one material.
    void AddPrototype(float aspect, bool drawn = false)
    {
        TreePrototypeRecord& record = m_Trees.GetPrototypeRecords().emplace_back();
        record.kind = kTreePrototypeMesh;
        record.treeHeight = 10.0f;
        record.treeVisibleHeight = 9.0f;
        // The width follows from the aspect, so width / height equals the stored ratio, as the
        // slot and camera calculations expect.
        record.treeWidth = 10.0f * aspect;
        record.treeAspectRatio = aspect;
        // A record without mesh and materials still gets a slot, which is enough for the layout
        // tests; RenderImposters skips it when drawing.
        if (!drawn)
            return;
        Mesh* mesh = Keep(NewObject<Mesh>());
        mesh->ResizeVertices(3, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const uint16_t indices[3] = {0, 1, 2};
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 3, &subMesh, 1);
        record.meshID = mesh->GetInstanceID();
        // Made once and shared by later prototypes; a test can change its pass flags through
        // m_TreeShader.
        if (m_TreeShader == nullptr)
            m_TreeShader = MakeParsedShader("Test/Tree", nullptr);
        record.materials.push_back(Keep(Material::CreateMaterial(m_TreeShader, 61)));
    }

    // A quality manager whose current level has soft vegetation as given.
    void SetSoftVegetation(bool on)
    {
        if (m_Quality == nullptr)
        {
            m_Quality = NewObject<QualitySettings>();
            m_Quality->ResetToDefaults();
            SetManagerInContext(kQualitySettings, m_Quality);
        }
        // Changes the current level in place, so a test can switch the setting between two updates
        // of the same imposter.
        m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())].softVegetation = on;
    }
    // Passes set on the device: each pass the pictures are drawn with.
    int PassCount() const { return m_Device.CountCalls("CountSetPassCall"); }

    // The imposter keeps a reference to this database, so it has to outlive the imposters, which
    // are locals of the tests.
    TreeDatabase m_Trees;
    Shader* m_TreeShader = nullptr;
    QualitySettings* m_Quality = nullptr;
};

constexpr float kDegree = 3.14159265358979323846f / 180.0f;
} // namespace

TEST_F(ImposterTest, SlotsShareTheTextureWidthByTheirAspects)
{
    AddPrototype(0.5f);
    ImposterRenderTexture imposter(m_Trees);
    // S = 256 · 0.5 + 1 = 129 texels, whose nearest power of two is 128.
    EXPECT_EQ(imposter.GetTextureWidth(), 128);
    ASSERT_EQ(imposter.GetPrototypeRects().size(), 1u);
    const Rectf& rect = imposter.GetPrototypeRects()[0];
    EXPECT_FLOAT_EQ(rect.x, 1.0f / 128.0f);
    // Two denominators on purpose: the share is taken of the 129 texels asked for, the two margins
    // are texels of the 128 wide texture.
    EXPECT_FLOAT_EQ(rect.width, 128.0f / 129.0f - 2.0f / 128.0f);
    EXPECT_EQ(rect.y, 0.0f);
    EXPECT_EQ(rect.height, 1.0f);
    for (RenderTexture* texture : {imposter.GetPlainTexture(), imposter.GetMipTexture()})
    {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDesc().width, 128);
        EXPECT_EQ(texture->GetDesc().height, 256);
        EXPECT_STREQ(texture->GetName(), "Tree Imposter Texture");
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        EXPECT_EQ(int(texture->GetDepthFormat()), 1);
    }
    EXPECT_FALSE(imposter.GetPlainTexture()->GetMipMap());
    EXPECT_TRUE(imposter.GetMipTexture()->GetMipMap());
    ASSERT_NE(imposter.GetCamera(), nullptr);
    EXPECT_TRUE(imposter.GetCamera()->GetOrthographic());
    EXPECT_EQ(imposter.GetCamera()->GetCullingMask(), 0u);
    EXPECT_FALSE(imposter.GetCamera()->GetEnabled());
    EXPECT_STREQ(imposter.GetCamera()->GetGameObject()->GetName(), "Imposter Camera");
}

TEST_F(ImposterTest, TheWidthIsTheNearestPowerOfTwoAtMost2048)
{
    struct Case
    {
        float slots;
        int32_t width;
    };
    // 383.4 rounds to 383, which is 127 away from 256 and 129 away from 512. 1e9 is cut down
    // before the search for a power of two and ends at the maximum.
    const Case cases[] = {{129.0f, 128}, {384.0f, 512} /* a tie takes the larger */, {383.4f, 256}, {2570.0f, 2048}, {1e9f, 2048}, {1.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeImposterTextureWidth(c.slots), c.width) << c.slots;
    // Ten square slots ask for 10 · (256 + 1) = 2570 texels, the fourth case above, this time
    // through the constructor.
    for (int i = 0; i < 10; ++i)
        AddPrototype(1.0f);
    ImposterRenderTexture wide(m_Trees);
    EXPECT_EQ(wide.GetTextureWidth(), 2048);
}

TEST_F(ImposterTest, WithoutPrototypesThereIsNoTexture)
{
    ImposterRenderTexture imposter(m_Trees);
    EXPECT_EQ(imposter.GetTextureWidth(), 0);
    EXPECT_EQ(imposter.GetTexture(), nullptr);
    EXPECT_EQ(imposter.GetCamera(), nullptr);
    // There is no camera to render with, so the update returns at once and reports no change.
    EXPECT_FALSE(imposter.UpdateImposters(Vector2f(0, 0)));
}

TEST_F(ImposterTest, PicturesAreRetakenWhileTheCameraTurnsAndOnceMoreAfterItRests)
{
    AddPrototype(1.0f, true);
    ImposterRenderTexture imposter(m_Trees);
    // A rendering turns the imposter camera to the angles it was given, so the camera
    // matrix tells whether a call rendered.
    struct Step
    {
        const char* what;
        float pitchDegrees, yawDegrees;
        bool changed;
        bool renders;
        bool mip;
    };
    // near is half of the 0.1 degree that counts as still, so adding or subtracting it once from
    // the rendered angles must not cause a retake.
    const float p = 10, y = 20, near = 0.05f;
    std::vector<Step> steps = {{"the first call always renders", p, y, true, true, false}};
    // These calls raise the still count to kImposterStillFrames without rendering; the angles
    // stored by the first step stay the ones compared with.
    for (int i = 0; i < kImposterStillFrames; ++i)
        steps.push_back({"within 0.1 degree: nothing", p + near, y - near, false, false, false});
    steps.push_back({"the 17th still call renders the mipmapped pictures", p + near, y - near, true, true, true});
    steps.push_back({"at rest: nothing", p - near, y, false, false, true});
    steps.push_back({"a turn goes back to the plain texture", p + 1, y, true, true, false});
    // The plain texture is already in use, so this call renders but reports no change.
    steps.push_back({"still turning: rendered, the same texture", p + 2, y, false, true, false});
    // The angle difference is wrapped, so 360 degrees more compares as no turn at all.
    steps.push_back({"a full turn is the same direction", p + 2 + 360, y, false, false, false});
    for (const Step& step : steps)
    {
        // A copy, since the update below may overwrite the imposter's matrix.
        const Matrix4x4f before = imposter.GetCameraToWorld();
        EXPECT_EQ(imposter.UpdateImposters(Vector2f(step.pitchDegrees * kDegree, step.yawDegrees * kDegree)), step.changed) << step.what;
        EXPECT_EQ(std::memcmp(imposter.GetCameraToWorld().GetPtr(), before.GetPtr(), sizeof(float) * 16) != 0, step.renders) << step.what;
        EXPECT_EQ(imposter.IsUsingMipTexture(), step.mip) << step.what;
        // Checked after each step, because a switch that left the camera on the old target would
        // fill a texture nobody reads.
        EXPECT_EQ(imposter.GetCamera()->GetTargetTexture(), imposter.GetTexture()) << step.what;
    }
    EXPECT_EQ(imposter.GetTexture(), imposter.GetPlainTexture());
}

TEST_F(ImposterTest, BillboardsFadeAsTheCameraLooksDown)
{
    AddPrototype(1.0f, true);
    struct Case
    {
        float pitchDegrees;
        float fade;
        float outFade;
    };
    // 39 lies just below the 40 degrees where the fade starts, 65 halfway to 90. The last two
    // cases have to wrap to negative pitches before their absolute value is taken.
    const Case cases[] = {{0, 0, 0.1f}, {39, 0, 0.1f}, {65, 0.5f, 0.5f}, {90, 1, 1}, {350, 0, 0.1f} /* -10 */, {300, 0.352f, 0.352f} /* -60: x = 0.4 */};
    for (const Case& c : cases)
    {
        // A new imposter per case starts without stored angles, so its first update is sure to
        // take the pitch given.
        ImposterRenderTexture imposter(m_Trees);
        imposter.UpdateImposters(Vector2f(c.pitchDegrees * kDegree, 0));
        // Neither output can come out as −1, so a value left unwritten shows up as a failure.
        float oneMinusCos = -1.0f, outFade = -1.0f;
        const float fade = imposter.GetBillboardParameters(oneMinusCos, outFade);
        EXPECT_NEAR(fade, c.fade, 1e-5f) << c.pitchDegrees;
        EXPECT_NEAR(outFade, c.outFade, 1e-5f) << c.pitchDegrees;
        const float pitch = c.pitchDegrees > 90 ? c.pitchDegrees - 360 : c.pitchDegrees;
        EXPECT_NEAR(oneMinusCos, 1 - std::cos(pitch * kDegree), 1e-5f) << c.pitchDegrees;
    }
}

TEST_F(ImposterTest, PassesNeedingSoftVegetationAreLeftOutWhileTheQualityLevelHasItOff)
{
    AddPrototype(1.0f, true);
    // Set on the shader the prototype's material uses, before any picture is taken.
    m_TreeShader->GetRuntimeShader()->GetSubShader(0).GetPass(0).m_PassFlags |= kPassFlagSoftVegetation;
    ImposterRenderTexture imposter(m_Trees);
    SetSoftVegetation(false);
    int before = PassCount();
    // Asserted because an unchanged pass count would prove nothing if the update had not rendered.
    ASSERT_TRUE(imposter.UpdateImposters(Vector2f(10 * kDegree, 0)));
    EXPECT_EQ(PassCount(), before) << "the tree's only pass needs soft vegetation";

    SetSoftVegetation(true);
    before = PassCount();
    // Ten degrees further is well beyond the tolerance, which forces a second rendering; one
    // material with one pass then adds exactly one call.
    imposter.UpdateImposters(Vector2f(20 * kDegree, 0));
    EXPECT_EQ(PassCount(), before + 1);
}

TEST_F(ImposterTest, TheImposterCameraIsKeptAcrossSceneLoads)
{
    AddPrototype(1.0f);
    RuntimeSceneManager scenes;
    // The constructor asks for the scene manager, so it has to be in place before the imposter is
    // made.
    SetRuntimeSceneManager(&scenes);
    scenes.CreateAndActivateEmptyScene();
    {
        // The inner block destroys the imposter while the scene manager is still registered; the
        // pointer is cleared afterwards, before scenes goes out of scope.
        ImposterRenderTexture imposter(m_Trees);
        Transform* transform = imposter.GetCamera()->GetGameObject()->QueryComponent<Transform>();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetScene(), &scenes.GetDontDestroyOnLoadScene());
    }
    SetRuntimeSceneManager(nullptr);
}
