// Halo entries, their batching and vertices, and the Halo component as the manager sees it.

#include "Runtime/Graphics/Lighting/Halo/HaloManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/Lighting/Halo/Halo.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Interfaces/TestStereoVRDevice.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Runs the manager against real objects without drawing. The tests inspect its entries, the
// batches it collects and the vertices written from a batch.
class HaloTest : public CameraTest
{
protected:
    // The halo manager exists only while the halo classes are registered, and Manager()
    // dereferences it unchecked, so this registration is what the tests stand on.
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
        RegisterHaloClasses();
    }
    EngineHaloManager& Manager() { return *GetHaloManager(); }
    // Returns an active object with one enabled halo. The size is set after the reset, which would
    // otherwise put the default back. Tests that count entries rely on each call adding exactly
    // one.
    GameObject* MakeHaloObject(const Vector3f& position, float size, uint32_t layer = 0)
    {
        GameObject* gameObject = MakeGameObject("halo");
        gameObject->SetLayer(layer);
        TransformOf(gameObject)->SetPosition(position);
        Halo* halo = Add<Halo>(gameObject);
        halo->ResetToDefaults();
        halo->SetSize(size);
        gameObject->SetActive(true);
        return gameObject;
    }
    // With an identity matrix, view z equals world z, so the positions given to MakeHaloObject can
    // be read directly as depths. The culling mask keeps its default of all layers.
    static HaloView LookingDownMinusZ()
    {
        HaloView view;
        view.worldToView = Matrix4x4f(Matrix4x4f::IdentityTag{});
        return view;
    }

    ScopedTransformDispatches m_Dispatches;
};

// Fills in only what the view-space path reads, with no transform and no manager involved. World
// space stays off, so the world position is not needed, and x = 1, y = 2 make swapped axes show
// up.
HaloBatch OneHaloBatch(float viewZ, float size, ColorRGBA32 color)
{
    HaloBatch batch;
    batch.count = 1;
    batch.halos[0].viewPosition = Vector3f(1, 2, viewZ);
    batch.halos[0].size = size;
    batch.halos[0].color = color;
    return batch;
}
} // namespace

// The expected colours are the scaled bytes with no gamma conversion, so the test also depends on
// the active colour space not being linear.
TEST_F(HaloTest, NearHalosFadeOutOverTheirLastSize)
{
    // Depths are in multiples of the size. The first two lie at or beyond twice the size and stay
    // unchanged; at 1.5 sizes 200 becomes (200 * 129) >> 8 = 100, and at one size the factor 1
    // brings all channels to 0.
    struct Case
    {
        float zInSizes;
        int factor; // out of 256; 256 means unchanged
    } cases[] = {{-3.0f, 256}, {-2.0f, 256}, {-1.5f, 129}, {-1.0f, 1}};
    for (const Case& c : cases)
    {
        const float size = 2.0f;
        HaloVertex vertices[kHaloVerticesPerHalo];
        FillHaloVertices(OneHaloBatch(c.zInSizes * size, size, ColorRGBA32(200, 100, 255, 128)), vertices);
        const auto scaled = [&](int channel) { return c.factor == 256 ? channel : (channel * c.factor) >> 8; };
        for (const HaloVertex& vertex : vertices)
        {
            EXPECT_EQ(scaled(200), vertex.color.r) << "z " << c.zInSizes << " sizes";
            EXPECT_EQ(scaled(100), vertex.color.g);
            EXPECT_EQ(scaled(255), vertex.color.b);
            EXPECT_EQ(scaled(128), vertex.color.a);
        }
    }
}

// At ten sizes away the halo is well outside the fade. The centre vertices sit at the odd indices
// plus 0 and 20, the rim vertices at the even indices from 2 to 18.
TEST_F(HaloTest, AHaloIsOneFanOfTwentyOneVerticesAroundItsSquareWithDoubledCentresAtBothEnds)
{
    HaloVertex v[kHaloVerticesPerHalo];
    FillHaloVertices(OneHaloBatch(-10.0f, 1.0f, ColorRGBA32(255, 255, 255, 255)), v);
    // The centre is pushed a third of the size towards the viewer.
    const float centre[3] = {1, 2, -10.0f + 0.333f};
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_FLOAT_EQ(centre[2], v[i].position[2]) << "vertex " << i;
        EXPECT_FLOAT_EQ(0.5f, v[i].uv[0]);
        EXPECT_FLOAT_EQ(0.5f, v[i].uv[1]);
    }
    struct Rim
    {
        int vertex;
        float x, y, u, v;
    } rims[] = {{2, 0, 2, 0, 0.5f},  {4, 0, 1, 0, 0},  {6, 1, 1, 0.5f, 0}, {8, 2, 1, 1, 0},        {10, 2, 2, 1, 0.5f},
                {12, 2, 3, 1, 1},     {14, 1, 3, 0.5f, 1}, {16, 0, 3, 0, 1},  {18, 0, 2, 0, 0.5f}};
    // The rim surrounds (1, 2) at distance 1: vertex 8, for example, is the corner (1 + 1, 2 - 1)
    // = (2, 1) with texture coordinate (1, 0). Vertex 18 repeats vertex 2 and closes the fan.
    for (const Rim& rim : rims)
    {
        EXPECT_FLOAT_EQ(rim.x, v[rim.vertex].position[0]) << "vertex " << rim.vertex;
        EXPECT_FLOAT_EQ(rim.y, v[rim.vertex].position[1]) << "vertex " << rim.vertex;
        EXPECT_FLOAT_EQ(-10.0f, v[rim.vertex].position[2]) << "vertex " << rim.vertex;
        EXPECT_FLOAT_EQ(rim.u, v[rim.vertex].uv[0]) << "vertex " << rim.vertex;
        EXPECT_FLOAT_EQ(rim.v, v[rim.vertex].uv[1]) << "vertex " << rim.vertex;
    }
}

TEST_F(HaloTest, HandlesFollowTheLastEntrySoAFreedTopHandleComesBack)
{
    EngineHaloManager& manager = Manager();
    EXPECT_EQ(1, manager.AddHalo(kHaloOwnerHalo));
    EXPECT_EQ(2, manager.AddHalo(kHaloOwnerLight));
    EXPECT_EQ(3, manager.AddHalo(kHaloOwnerHalo));
    manager.DeleteHalo(3);
    // With 3 deleted the last entry is 2, so 2 + 1 gives 3 again.
    EXPECT_EQ(3, manager.AddHalo(kHaloOwnerHalo));
    manager.DeleteHalo(1);
    manager.DeleteHalo(99); // not there: ignored
    // An unknown handle must neither create an entry nor alter an existing one; the size check
    // below would catch an added entry.
    manager.UpdateHalo(99, nullptr, ColorRGBA32(1, 2, 3, 4), 1, 1.0f);
    ASSERT_EQ(2u, manager.GetEntries().size());
    EXPECT_EQ(2, manager.GetEntries()[0].handle);
    EXPECT_EQ(kHaloOwnerLight, manager.GetEntries()[0].ownerKind);
    EXPECT_EQ(3, manager.GetEntries()[1].handle);
    // Handle 1 is free as well, but only the last entry counts: 3 + 1 = 4.
    EXPECT_EQ(4, manager.AddHalo(kHaloOwnerHalo));
    // Taken after the last AddHalo, because a reference into the array may not survive another
    // insertion.
    const HaloEntry& fresh = manager.GetEntries().back();
    EXPECT_EQ(nullptr, fresh.transform);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), fresh.color);
    EXPECT_EQ(1.0f, fresh.size);
    EXPECT_EQ(1u, fresh.layerMask);
}

// The colour expected here is the component's default, since MakeHaloObject sets only the layer,
// position and size. The layer number arrives as a mask with one bit, 5 becoming 1 << 5.
TEST_F(HaloTest, AnEnabledHaloKeepsAnEntryWithItsTransformColourSizeAndLayer)
{
    GameObject* gameObject = MakeHaloObject(Vector3f(0, 0, -10), 2.0f, 5);
    Halo* halo = gameObject->QueryComponent<Halo>();
    ASSERT_NE(0, halo->GetHandle());
    ASSERT_EQ(1u, Manager().GetEntries().size());
    const HaloEntry& entry = Manager().GetEntries()[0];
    EXPECT_EQ(TransformOf(gameObject), entry.transform);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), entry.color);
    EXPECT_EQ(2.0f, entry.size);
    EXPECT_EQ(1u << 5, entry.layerMask);
    EXPECT_EQ(kHaloOwnerHalo, entry.ownerKind);

    // Disabling erases the entry, so the reference above must not be used from here on. The
    // component also has to drop its handle to 0, since the number can be given to another halo
    // later.
    halo->SetEnabled(false);
    EXPECT_EQ(0, halo->GetHandle());
    EXPECT_TRUE(Manager().GetEntries().empty());
}

// Each rejected halo fails for one reason only: the last has a good depth and is dropped by the
// mask alone. A set bit in the mask means the layer is drawn.
TEST_F(HaloTest, OnlyHalosInFrontByTheirSizeOnACulledLayerAreBatched)
{
    MakeHaloObject(Vector3f(0, 0, -10), 2.0f);     // drawn
    MakeHaloObject(Vector3f(0, 0, -2), 2.0f);      // exactly its size in front: drawn
    MakeHaloObject(Vector3f(0, 0, -1.9f), 2.0f);   // nearer than its size
    MakeHaloObject(Vector3f(0, 0, 5), 2.0f);       // behind
    MakeHaloObject(Vector3f(0, 0, -10), 2.0f, 3);  // layer 3 not culled
    HaloView view = LookingDownMinusZ();
    view.cullingMask = ~(1u << 3);
    dynamic_array<HaloBatch> batches(kMemTempAlloc);
    EXPECT_EQ(2u, Manager().CollectBatches(view, batches));
    ASSERT_EQ(1u, batches.size());
    EXPECT_FLOAT_EQ(-10.0f, batches[0].halos[0].viewPosition.z);
    EXPECT_FLOAT_EQ(-2.0f, batches[0].halos[1].viewPosition.z);
}

// One halo more than a batch holds, to check that a full batch opens the next one. The x values
// differ so that a halo can be recognised; x plays no part in acceptance.
TEST_F(HaloTest, SixtyFiveHalosMakeABatchOf64AndOneOf1)
{
    for (int i = 0; i < 65; ++i)
        MakeHaloObject(Vector3f(float(i), 0, -10), 1.0f);
    dynamic_array<HaloBatch> batches(kMemTempAlloc);
    EXPECT_EQ(65u, Manager().CollectBatches(LookingDownMinusZ(), batches));
    ASSERT_EQ(2u, batches.size());
    // 64 * 21 vertices for the full batch, and 21 for the single halo in the second.
    EXPECT_EQ(1344u, batches[0].count * kHaloVerticesPerHalo);
    EXPECT_EQ(21u, batches[1].count * kHaloVerticesPerHalo);
    EXPECT_FLOAT_EQ(64.0f, batches[1].halos[0].worldPosition.x) << "insertion order";
}

// The replaced transform is destroyed before the hierarchy tells the halo systems: the
// entries move to the new transform and draw at its place.
TEST_F(HaloTest, AReplacedTransformHandsItsHalosToTheReplacement)
{
    // This object gets both a Halo and a Light with a halo, so two entries of different owner
    // kinds share one transform and both have to follow the replacement.
    GameObject* gameObject = MakeHaloObject(Vector3f(0, 0, -10), 1.0f);
    Light* light = Add<Light>(gameObject);
    light->ResetToDefaults();
    light->EditSharedData().drawHalo = 1;
    // Switching the light off and on after the flag was written lets it take up its halo; the
    // assertion below confirms that it now holds a handle.
    light->SetEnabled(false);
    light->SetEnabled(true);
    ASSERT_NE(0, light->GetHaloHandle());
    ASSERT_EQ(2u, Manager().GetEntries().size());

    Transform* replacement = NewObject<Transform>();
    replacement->ResetToDefaults();
    gameObject->ReplaceTransform(replacement);
    for (const HaloEntry& entry : Manager().GetEntries())
        EXPECT_EQ(replacement, entry.transform) << "owner kind " << entry.ownerKind;

    // Moving the new transform after the replacement shows that the entries read from it and do
    // not just hold an equal pointer: both must come out at -20 rather than at the old -10.
    replacement->SetPosition(Vector3f(0, 0, -20));
    dynamic_array<HaloBatch> batches(kMemTempAlloc);
    ASSERT_EQ(2u, Manager().CollectBatches(LookingDownMinusZ(), batches));
    EXPECT_FLOAT_EQ(-20.0f, batches[0].halos[0].worldPosition.z);
    EXPECT_FLOAT_EQ(-20.0f, batches[0].halos[1].worldPosition.z);
}

// Only the last eight bytes are examined, four colour bytes and a four-byte float, so whatever is
// written ahead of them does not matter here.
TEST_F(HaloTest, StoredFormIsColourBytesThenSize)
{
    GameObject* gameObject = MakeHaloObject(Vector3f(0, 0, -10), 3.5f);
    Halo* halo = gameObject->QueryComponent<Halo>();
    halo->SetColor(ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), Manager().GetEntries()[0].color) << "a colour change reaches the entry";
    StreamWriteTransfer writer;
    halo->WriteToStream(writer);
    const std::vector<unsigned char>& bytes = writer.GetData();
    ASSERT_GE(bytes.size(), 8u);
    const uint8_t* tail = bytes.data() + bytes.size() - 8;
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(tail, tail + 4));
    float size = 0;
    // Copied out byte by byte because the tail need not be aligned for a float. The value 3.5 is
    // exact in binary, so it can be compared for equality.
    std::memcpy(&size, tail + 4, 4);
    EXPECT_EQ(3.5f, size);
}

namespace
{
// The material services are plain function pointers and cannot carry a fixture, so SetUp leaves
// the ID here for CreateHaloTestMaterial to return.
int32_t s_HaloTestMaterialID = 0;
int32_t CreateHaloTestMaterial(int32_t) { return s_HaloTestMaterialID; }
int HaloTestPassCount(int32_t) { return 1; }

// The halos drawn through the recording device with a stand-in halo material.
class HaloDrawTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterLightClass();
        RegisterHaloClasses();
    }
    // Gives RenderHalos all it needs except the shader: settings, material services, a buffer pool
    // and a job system. The base set-up comes first because the rest builds on its objects. The
    // material is a test texture whose ID leads to haloMaterial, where the applied passes are
    // recorded.
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        settings = MakeObject<GraphicsSettings>();
        SetManagerInContext(kGraphicsSettings, settings);
        shader = MakeTexture(1, 1);
        materialObject = MakeTexture(1, 1);
        s_HaloTestMaterialID = materialObject->GetInstanceID();
        BuiltinShaderMaterialServices services;
        services.getActivePassCount = &HaloTestPassCount;
        services.createMaterial = &CreateHaloTestMaterial;
        SetBuiltinShaderMaterialServices(services);
        materials.skyObjects[materialObject] = &haloMaterial;
        SetRenderBufferManager(&pool);
        CreateJobSystem("Job", "Worker", -1);
    }
    // The job system goes first, so that no job is left to write into the transient buffers when
    // they are recycled. The buffers are handed back before the pool is cleaned up and detached,
    // and the base fixture is torn down last.
    void TearDown() override
    {
        DestroyJobSystem();
        RecycleTransientBuffers();
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        SetBuiltinShaderMaterialServices(BuiltinShaderMaterialServices());
        SetManagerInContext(kGraphicsSettings, nullptr);
        CameraRenderTest::TearDown();
    }
    // Kept out of SetUp so that a test can first draw without a shader and then add it.
    void UseHaloShader() { settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.SetInstanceID(shader->GetInstanceID()); }
    // Places the halos in a row at z = -10 with the default size, which the view below accepts.
    void MakeHalos(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GameObject* gameObject = MakeGameObject("halo");
            TransformOf(gameObject)->SetPosition(Vector3f(float(i), 0, -10));
            Add<Halo>(gameObject)->ResetToDefaults();
            gameObject->SetActive(true);
        }
    }
    static HaloView View()
    {
        HaloView view;
        view.worldToView = Matrix4x4f(Matrix4x4f::IdentityTag{});
        return view;
    }

    ScopedTransformDispatches m_Dispatches;
    RenderBufferManager pool;
    GraphicsSettings* settings = nullptr;
    TestTexture* shader = nullptr;
    TestTexture* materialObject = nullptr;
    TestSkyMaterial haloMaterial;
};
} // namespace

// 65 halos fill two batches, yet there must be one scheduling call and one draw of 65 * 21 = 1365
// vertices.
TEST_F(HaloDrawTest, AllHalosOfACameraAreOneStripDrawnWithTheHaloMaterial)
{
    UseHaloShader();
    MakeHalos(65);
    Matrix4x4f view;
    // Any matrix other than identity will do: it lets the test tell the view used during the draw
    // from the one restored afterwards.
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view);
    GetHaloManager()->RenderHalos(View(), passContext);
    EXPECT_EQ(haloMaterial.appliedPasses, std::vector<int>{0});
    EXPECT_EQ(device.CountCalls("ScheduleDynamicGeometryJobs"), 1);
    ASSERT_EQ(device.GetDrawnRanges().size(), 1u);
    const RecordingGfxDevice::DrawnRange& drawn = device.GetDrawnRanges()[0];
    EXPECT_EQ(drawn.range.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(drawn.range.vertexCount, 65u * 21u);
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(drawn.view[i], identity[i]) << "view-space halos draw with an identity view";
        EXPECT_EQ(device.GetViewMatrix()[i], view[i]) << "the view matrix comes back";
    }
}

// The first call stops at the missing material, the second has a material but accepts no halo.
// Neither may schedule jobs, which the call count at the end covers for both.
TEST_F(HaloDrawTest, WithoutAHaloShaderOrAVisibleHaloNothingIsDrawn)
{
    MakeHalos(3);
    GetHaloManager()->RenderHalos(View(), passContext);
    EXPECT_TRUE(device.GetDrawnRanges().empty()) << "no shader in the graphics settings";
    UseHaloShader();
    HaloView elsewhere = View();
    // An empty mask rejects every layer, so the halos are refused despite their good depth.
    elsewhere.cullingMask = 0;
    GetHaloManager()->RenderHalos(elsewhere, passContext);
    EXPECT_TRUE(device.GetDrawnRanges().empty()) << "no halo on a culled layer";
    EXPECT_EQ(device.CountCalls("ScheduleDynamicGeometryJobs"), 0);
}

TEST_F(HaloDrawTest, ASinglePassStereoDeviceDrawsEachEyesHalosFromItsViewWithThatEyeSelected)
{
    UseHaloShader();
    // From the left eye these depths are all at least the size of 5. From the right eye they
    // become 5, -5 and -15: the first is behind, the second lies exactly at the limit and still
    // counts.
    for (const float z : {-10.0f, -20.0f, -30.0f})
    {
        GameObject* gameObject = MakeGameObject("halo");
        TransformOf(gameObject)->SetPosition(Vector3f(0, 0, z));
        Add<Halo>(gameObject)->ResetToDefaults(); // size 5
        gameObject->SetActive(true);
    }
    TestStereoVRDevice vr;
    // The right eye sits 15 units further along -z: its view z are 5, -5 and -15.
    vr.eyeViews[1].SetTranslate(Vector3f(0, 0, 15));
    Camera* camera = MakeCamera("eyes");
    ASSERT_TRUE(camera->GetStereoEnabled());
    device.SetSinglePassStereo(kSinglePassStereoInstancing);
    // Starts with both eyes selected, a value that neither per-eye draw uses, so the check at the
    // end can only pass if the previous selection is restored.
    device.SetStereoActiveEye(3);
    // Drops the calls made so far, including the eye selection just above, which would otherwise
    // appear in the order compared below.
    device.ClearCalls();
    // Goes through the hook that Create installed rather than calling RenderHalos, because the
    // loop over the eyes sits in that callback.
    GetLightPresentation().renderHalos(*camera);

    ASSERT_EQ(device.GetDrawnRanges().size(), 2u) << "one draw per eye";
    EXPECT_EQ(device.GetDrawnRanges()[0].range.vertexCount, 3u * 21u) << "the left eye sees all three";
    EXPECT_EQ(device.GetDrawnRanges()[1].range.vertexCount, 2u * 21u) << "the right eye is past the nearest";
    // Keeps only eye selections and draws, so other device calls can change without disturbing the
    // comparison. The fifth entry is the restoring selection after the second draw.
    std::vector<std::string> order;
    for (const char* call : device.Calls())
        if (std::strcmp(call, "SetStereoActiveEye") == 0 || std::strcmp(call, "DrawBuffersAfterGeometryJobs") == 0)
            order.push_back(call);
    EXPECT_EQ(order, (std::vector<std::string>{"SetStereoActiveEye", "DrawBuffersAfterGeometryJobs", "SetStereoActiveEye", "DrawBuffersAfterGeometryJobs",
                                               "SetStereoActiveEye"}));
    EXPECT_EQ(device.GetStereoActiveEye(), 3) << "both eyes again afterwards";
    device.SetSinglePassStereo(kSinglePassStereoNone);
}
