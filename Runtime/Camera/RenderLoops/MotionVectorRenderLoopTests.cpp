/*
 * Tests the camera's motion vector pass, both as a whole render and through its selection and
 * job-splitting functions. The fixture installs the camera render loops with the forward passes, a
 * built-in shader and material, and hand-made nodes whose draw callback records what reaches the
 * device. Data flows from NodeSpec through MakeContext into the object lists, then through the
 * motion vector pass into s_MotionDraws and the applied-pass log, which the tests compare. The
 * recorders are plain functions, so they share file-level state that SetUp must point at the
 * current fixture before anything is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// One draw as the recorder saw it: the node, plus the material, pass and _ForceNoMotion value in
// effect. A value of -1 means the property was not set when the pass was applied.
struct MotionDraw
{
    uint32_t node;
    const SharedMaterialData* material;
    int pass;
    float forceNoMotion;
};
std::vector<MotionDraw> s_MotionDraws;
// The draw callback takes no user pointer, so it reaches the fixture's queries through this. It is
// valid only between SetUp and TearDown.
TestCameraMaterialQueries* s_MotionQueries = nullptr;
float s_LastForceNoMotion = -1.0f;
// Instance ID that the captureless createMaterial service returns. It must be set before the pass
// first asks for its material.
int32_t s_MotionMaterialObject = 0;

// Pairs the draw with the last applied pass, so a pass has to be applied before the draw,
// otherwise back() reads an empty vector. The push is not locked. The node lists here stay far
// below 128 items and therefore fit in one job range.
void RecordMotionDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    const TestAppliedPass& applied = s_MotionQueries->appliedPasses.back();
    s_MotionDraws.push_back(MotionDraw{nodeIndex, applied.material, applied.pass, s_LastForceNoMotion});
}

// Raw storage used only for its three distinct addresses, which act as shader keys in the material
// queries. Nothing may dereference them, and valid indices are 0 to 2.
alignas(8) char s_MotionShaderStandIns[3][8];
Shader* MotionStandInShader(int i) { return reinterpret_cast<Shader*>(s_MotionShaderStandIns[i]); }

// Moves a mode to its place in the renderer flags: kMotionVectorPerObject (1) becomes 0x400 and
// kMotionVectorForceNoMotion (2) becomes 0x800.
constexpr uint32_t MotionMode(uint32_t mode) { return mode << kRendererMotionVectorShift; }

// Builds the environment a motion vector render needs and undoes its global parts afterwards.
// Tests describe objects with NodeSpec and read the results from the recorders.
class MotionVectorTest : public CameraRenderTest
{
protected:
    // SetUp creates a Shader and the tests create RenderTextures, so both classes are registered
    // on top of the base fixture's.
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterShaderClasses();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        s_MotionDraws.clear();
        s_MotionQueries = &materials;
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&GetForwardRenderLoopPasses());
        // With every usage bit set, the format check in the motion vector support test passes, and
        // the cases depend only on the camera and shader settings.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        settings = MakeObject<GraphicsSettings>();
        SetManagerInContext(kGraphicsSettings, settings);

        // The built-in motion vector shader: an object pass, then the camera passes with
        // shared and with own depth.
        builtinShader = MakeObject<Shader>();
        settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader = PPtr<Object>(builtinShader->GetInstanceID());
        materials.loopShaders[builtinShader] = TestLoopShader::Forward({kLightModeMotionVectors, 0, 0});
        // The fixture holds its own reference on this data and gives it back in TearDown.
        builtinData = new SharedMaterialData();
        materials.loopMaterials[builtinData].shader = builtinShader;
        builtinMaterial.sharedData = builtinData;
        GameObject* materialObject = MakeGameObject("motion vector material");
        materials.skyObjects[materialObject] = &builtinMaterial;
        s_MotionMaterialObject = materialObject->GetInstanceID();
        BuiltinShaderMaterialServices services;
        // Three passes, matching the three light modes given to the built-in shader above.
        services.getActivePassCount = [](int32_t) { return 3; };
        services.createMaterial = [](int32_t) { return s_MotionMaterialObject; };
        SetBuiltinShaderMaterialServices(services);
        // Reads _ForceNoMotion at the moment a pass is applied, so the draw that follows is
        // recorded with the value that applied to it.
        materials.onApply = [](const ShaderPassContext& context, int) {
            const int index = context.properties.FindPropertyIndex(GetPropertyNameID("_ForceNoMotion"), kShaderPropFloat);
            s_LastForceNoMotion = index >= 0 ? context.properties.GetFloat(index) : -1.0f;
        };

        camera = MakeRenderCamera();
        // Both bits are needed: the settings test below shows that depth alone draws no motion
        // vectors.
        camera->SetDepthTextureMode(kDepthTextureDepth | kDepthTextureMotionVectors);
        GetRenderManager()->SetCurrentCamera(camera);
    }
    // Textures are unbound from the device and the camera before the pool and the made textures go
    // away. The context is released before the materials its nodes refer to are deleted.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        camera->SetMotionVectorTexture(nullptr);
        if (slot != nullptr)
            slot->Release();
        GetRenderManager()->SetCurrentCamera(nullptr);
        for (RenderTexture* texture : made)
            Object::DestroyPersistentAware(texture);
        pool.Cleanup();
        ReleaseSharedMaterialData(builtinData);
        for (SharedMaterialData* material : materialsMade)
            delete material;
        SetBuiltinShaderMaterialServices(BuiltinShaderMaterialServices());
        SetManagerInContext(kGraphicsSettings, nullptr);
        SetRenderBufferManager(nullptr);
        // Drops the format bits that SetUp forced on, so later tests start from default
        // capabilities.
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
        SetRenderLoopPasses(nullptr);
        UninstallCameraRenderLoops();
        s_MotionQueries = nullptr;
    }

    // A light mode's position in the list is its pass index: {ForwardBase, MotionVectors} puts the
    // motion vector pass at index 1. Materials with the same shaderIndex share one shader entry,
    // and the last call decides its passes.
    SharedMaterialData* MakeMaterial(int shaderIndex, std::vector<int> lightModes)
    {
        SharedMaterialData* material = new SharedMaterialData();
        materialsMade.push_back(material);
        materials.loopMaterials[material].shader = MotionStandInShader(shaderIndex);
        materials.loopShaders[MotionStandInShader(shaderIndex)] = TestLoopShader::Forward(std::move(lightModes));
        return material;
    }
    // Describes one node. The default is an object that stood still and has no last-position data.
    struct NodeSpec
    {
        SharedMaterialData* material;
        uint32_t rendererFlags;
        bool moved = false;
        bool lastPositionData = false;
    };
    // Builds a one-material node for each spec, wraps them in a context and fills its object
    // lists. The node index equals the spec index, which is how the tests identify draws.
    RenderLoopContext& MakeContext(const std::vector<NodeSpec>& specs)
    {
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        data->mainQueue.nodes.resize(specs.size());
        data->mainQueue.filledCount = uint32_t(specs.size());
        // Sized once before the loop because each node keeps a pointer to its element. Growing the
        // vector later would leave those pointers dangling.
        entries.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            node.materialCount = 1;
            // A custom queue of -1 leaves the render queue to the shader.
            entries[i] = {AcquireSharedMaterialData(specs[i].material), -1};
            node.materialEntries = &entries[i];
            const Vector3f position(float(i), 0, 5);
            node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(position);
            // A moved node was half a unit lower last frame, far beyond the 1e-5 tolerance.
            // Otherwise both matrices are equal.
            node.previousLocalToWorld.SetTranslate(specs[i].moved ? position - Vector3f(0, 0.5f, 0) : position);
            node.data.flags = specs[i].rendererFlags;
            node.hasLastPositionData = specs[i].lastPositionData;
            node.draw = &RecordMotionDraw;
        }
        RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
        // The context took its own reference on the data, so the creating one can be dropped here.
        data->Release();
        // The list build reads the view matrix and camera position for its sort distances, so both
        // must be set first.
        context->viewMatrix = camera->GetWorldToCameraMatrix();
        context->cameraPosition = camera->GetPosition();
        BuildRenderObjectLists(*context, nullptr, 0);
        return *context;
    }
    // Makes a 100 by 100 target with the given sample count. TearDown destroys it through the made
    // list.
    RenderTexture* MakeTarget(int antiAliasing)
    {
        RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
        texture->ResetToDefaults();
        RenderTextureDesc desc;
        desc.width = 100;
        desc.height = 100;
        desc.antiAliasing = antiAliasing;
        texture->SetRenderTextureDescriptor(desc);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        made.push_back(texture);
        return texture;
    }
    // Lists the camera-wide passes applied with the built-in material. Pass 0 is left out because
    // it draws single objects.
    std::vector<int> CameraPasses() const
    {
        std::vector<int> passes;
        for (const TestAppliedPass& applied : materials.appliedPasses)
            if (applied.material == builtinData && applied.pass != 0)
                passes.push_back(applied.pass);
        return passes;
    }

    RenderBufferManager pool;
    GraphicsSettings* settings = nullptr;
    Shader* builtinShader = nullptr;
    SharedMaterialData* builtinData = nullptr;
    TestSkyMaterial builtinMaterial;
    Camera* camera = nullptr;
    RenderLoopContext* slot = nullptr;
    // The nodes of the current context point into this vector, so it must not be resized while
    // that context is in use.
    std::vector<RenderNodeMaterialEntry> entries;
    std::vector<SharedMaterialData*> materialsMade;
    std::vector<RenderTexture*> made;
};

// One node for each reason to draw or skip an object, checking also which material and pass draws
// it.
TEST_F(MotionVectorTest, ObjectsAreDrawnWhenTheyMoveCarryLastPositionsForceNoMotionOrHaveTheirOwnPass)
{
    SharedMaterialData* plain = MakeMaterial(0, {kLightModeForwardBase});
    SharedMaterialData* ownPass = MakeMaterial(1, {kLightModeForwardBase, kLightModeMotionVectors});
    RenderLoopContext& context = MakeContext({
        {plain, MotionMode(kMotionVectorPerObject)},                    // 0: static, no pass of its own
        {plain, MotionMode(kMotionVectorForceNoMotion)},                // 1: forced to zero motion
        {plain, MotionMode(kMotionVectorPerObject), true},              // 2: moved
        {plain, MotionMode(kMotionVectorCameraOnly), true},             // 3: camera motion only
        {ownPass, MotionMode(kMotionVectorPerObject)},                  // 4: its own pass
        {plain, MotionMode(kMotionVectorPerObject), false, true},       // 5: skinned, last positions
    });
    CullResults results;
    GetRenderLoopPasses()->RenderCameraMotionVectors(context, results);

    // Keyed by node because the draw order is not under test here.
    std::map<uint32_t, MotionDraw> byNode;
    for (const MotionDraw& draw : s_MotionDraws)
        byNode[draw.node] = draw;
    ASSERT_EQ(byNode.size(), 4u);
    EXPECT_EQ(byNode.count(0), 0u);
    EXPECT_EQ(byNode.count(3), 0u);
    EXPECT_EQ(byNode[1].material, builtinData);
    EXPECT_EQ(byNode[1].pass, 0);
    EXPECT_FLOAT_EQ(byNode[1].forceNoMotion, 1.0f);
    EXPECT_EQ(byNode[2].material, builtinData);
    EXPECT_FLOAT_EQ(byNode[2].forceNoMotion, 0.0f);
    // A shader with its own MotionVectors pass is drawn with its own material instead of the
    // built-in one.
    EXPECT_EQ(byNode[4].material, ownPass);
    EXPECT_EQ(byNode[4].pass, 1);
    EXPECT_EQ(byNode[5].material, builtinData);

    // The texture is published and this frame's view-projection kept for the next.
    ASSERT_NE(camera->GetMotionVectorTexture(), nullptr);
    EXPECT_EQ(camera->GetMotionVectorTexture()->GetColorFormat(), 13);
    EXPECT_GE(GetCameraPassContext().properties.FindTextureValueOffset(GetPropertyNameID("_CameraMotionVectorsTexture")), 0);
    // It was computed for the device with the motion vector texture bound.
    RenderTexture::SetActive(camera->GetMotionVectorTexture());
    const Matrix4x4f expected = CalculateNonJitteredViewProjection(*camera, kStereoscopicEyeMono);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera->GetCurrentViewProjection().GetPtr()[i], expected.GetPtr()[i]);
}

// The same moved object is used in each case. The last case draws it, which shows that the first
// two are empty because of the settings and not because of the scene.
TEST_F(MotionVectorTest, NothingIsDrawnWithoutTheMotionBitOrTheBuiltinShader)
{
    SharedMaterialData* plain = MakeMaterial(0, {kLightModeForwardBase});
    RenderLoopContext& context = MakeContext({{plain, MotionMode(kMotionVectorPerObject), true}});
    struct Case
    {
        int depthMode;
        int shaderMode;
        bool drawn;
    };
    const Case cases[] = {
        {kDepthTextureDepth, 1, false},
        {kDepthTextureDepth | kDepthTextureMotionVectors, 0, false},
        {kDepthTextureDepth | kDepthTextureMotionVectors, 1, true},
    };
    for (const Case& c : cases)
    {
        // Results of the previous case are cleared, including the camera's texture, so a non-null
        // texture can only come from this run.
        materials.appliedPasses.clear();
        s_MotionDraws.clear();
        RenderTexture::SetActive(nullptr);
        camera->SetMotionVectorTexture(nullptr);
        camera->SetDepthTextureMode(c.depthMode);
        settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Mode = c.shaderMode;
        ::RenderCameraMotionVectors(context);
        EXPECT_EQ(!s_MotionDraws.empty(), c.drawn) << c.depthMode << " " << c.shaderMode;
        EXPECT_EQ(camera->GetMotionVectorTexture() != nullptr, c.drawn) << c.depthMode << " " << c.shaderMode;
    }
}

// Only a target with a single sample shares its depth with the camera pass (pass 1, no depth in
// the texture). Without a target texture, or with 4 samples, pass 2 runs and the motion texture
// has its own depth.
TEST_F(MotionVectorTest, AnAntiAliasedTargetMakesTheCameraPassUseItsOwnDepth)
{
    SharedMaterialData* plain = MakeMaterial(0, {kLightModeForwardBase});
    RenderLoopContext& context = MakeContext({{plain, MotionMode(kMotionVectorCameraOnly)}});
    struct Case
    {
        int antiAliasing; // 0: no target texture
        int pass;
        bool ownDepth;
    };
    const Case cases[] = {{0, 2, true}, {1, 1, false}, {4, 2, true}};
    for (const Case& c : cases)
    {
        materials.appliedPasses.clear();
        RenderTexture::SetActive(nullptr);
        camera->SetMotionVectorTexture(nullptr);
        camera->SetCurrentTargetTexture(c.antiAliasing > 0 ? MakeTarget(c.antiAliasing) : nullptr);
        device.ClearCalls();
        ::RenderCameraMotionVectors(context);
        EXPECT_EQ(CameraPasses(), (std::vector<int>{c.pass})) << c.antiAliasing;
        ASSERT_NE(camera->GetMotionVectorTexture(), nullptr);
        EXPECT_EQ(camera->GetMotionVectorTexture()->GetDesc().depthFormat, c.ownDepth ? 2 : 0) << c.antiAliasing;
        // The camera motion is one screen rectangle.
        const std::vector<const char*>& calls = device.Calls();
        // The log holds C strings, so each is compared by content and not by address.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "ImmediateBegin"; }), 1) << c.antiAliasing;
    }
    camera->SetCurrentTargetTexture(nullptr);
}

// Calls the selection rule directly on a bare node, without a camera or device.
TEST(MotionVectorSelection, ModesMovementAndLastPositionsDecideWhetherAnObjectIsDrawn)
{
    struct Case
    {
        uint32_t mode;
        bool moved;
        bool lastPositions;
        bool ownPass;
        bool drawn;
    };
    const Case cases[] = {
        {kMotionVectorCameraOnly, true, true, true, false},
        {kMotionVectorPerObject, false, false, false, false},
        {kMotionVectorPerObject, false, false, true, true},
        {kMotionVectorPerObject, true, false, false, true},
        {kMotionVectorPerObject, false, true, false, true},
        {kMotionVectorForceNoMotion, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        node.data.flags = MotionMode(c.mode);
        node.localToWorld.SetTranslate(Vector3f(1, 2, 3));
        // Within 1e-5 per element the node has not moved.
        node.previousLocalToWorld.SetTranslate(c.moved ? Vector3f(1, 2, 3.001f) : Vector3f(1, 2, 3.000001f));
        node.hasLastPositionData = c.lastPositions;
        EXPECT_EQ(IsMotionVectorObjectDrawn(node, c.ownPass), c.drawn) << c.mode << " moved " << c.moved << " last " << c.lastPositions << " own " << c.ownPass;
    }
}

// For 1000 items and 4 jobs the chunk is 1000 / 4 + 1 = 251, and the last chunk takes the
// remaining 247. For 300 items and 8 jobs, 38 is raised to 128, which leaves three chunks.
TEST(MotionVectorSelection, JobsTakeChunksOfAtLeast128Items)
{
    struct Case
    {
        uint32_t items;
        int jobs;
        std::vector<uint32_t> ends;
    };
    const Case cases[] = {
        {0, 4, {0}},
        {100, 4, {100}},
        {1000, 4, {251, 502, 753, 1000}},
        {300, 8, {128, 256, 300}},
        {300, 0, {300}}, // no workers: one job
    };
    for (const Case& c : cases)
    {
        // The end of each range is enough to show both the number of chunks and their sizes.
        std::vector<uint32_t> ends;
        for (const MotionVectorJobRange& range : SplitMotionVectorJobs(c.items, c.jobs))
            ends.push_back(range.end);
        EXPECT_EQ(ends, c.ends) << c.items << " items, " << c.jobs << " jobs";
    }
}
} // namespace
