/*
 * Tests the renderer of visual effects in layers, from the component alone up to effects driven by
 * the manager's frame. The first fixture feeds it fake systems whose callbacks write to a shared
 * call log, so sorting, visibility, node building and drawing can be checked without real effects.
 * Derived fixtures add effects that create their own renderer, then a particle system that reports
 * a bounding box, then a recording graphics device with compute shaders. Each fixture extends the
 * set-up of the one below and takes its own part down before or around the base's tear-down.
 */
#include "Modules/VFX/Public/VFXRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VFXValues.h"
#include "Modules/VFX/VFXSystemOwnerFixture.h"
#include "Modules/VFX/VFXTestComputeShaders.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Held outside the fixture because the callbacks are lambdas without captures, which can reach
// only static data. SetUp empties it so that one test does not see the calls of another.
std::vector<std::string> s_RendererCalls;

// A system that hands out render items of the given priorities, each drawing through
// callbacks that note which item was prepared or drawn with which argument.
class ItemSystem : public VFXSystem
{
public:
    ItemSystem(IVFXSystemOwner& owner, std::string name, std::vector<int32_t> priorities) : VFXSystem(owner, 0), m_Name(std::move(name)), m_Priorities(std::move(priorities)) {}
    void Init() override {}
    void Update(const VFXFrameData&, VFXCommandList&, VFXCommandList&) override {}
    void CollectRenderItems(dynamic_array<VFXRenderItem>& items) override
    {
        // The position in the priority list becomes the task index, so a test can still tell after
        // sorting which item it is looking at. The material is null, which the renderer records as
        // ID 0.
        for (size_t i = 0; i < m_Priorities.size(); ++i)
            items.push_back({nullptr, m_Priorities[i], this, uint32_t(i)});
    }
    // Each call adds a fresh label and hands out its address as the callback argument, so the
    // system has to outlive the nodes built from it.
    VFXRenderCallback GetRenderCallback(Material*, uint32_t taskIndex) override
    {
        m_Labels.push_back(m_Name + " " + std::to_string(taskIndex));
        VFXRenderCallback callback;
        callback.arguments = &m_Labels.back();
        callback.draw = [](void* label, uint32_t argument) { s_RendererCalls.push_back("draw " + *static_cast<std::string*>(label) + " " + std::to_string(argument)); };
        // Only the first item of a system prepares.
        if (taskIndex == 0)
            callback.prepare = [](void* label) { s_RendererCalls.push_back("prepare " + *static_cast<std::string*>(label)); };
        return callback;
    }

private:
    std::string m_Name;
    std::vector<int32_t> m_Priorities;
    // A deque, because adding at its end leaves the existing elements where they are. In a vector,
    // a later label could move the earlier ones and leave callbacks with dangling pointers.
    std::deque<std::string> m_Labels;
};

class VFXRendererTest : public GameObjectTest
{
protected:
    // The renderer base class comes before VFXRenderer, which names it as its base type. The
    // manager class is registered without hooks, so no engine callback drives the manager and the
    // tests set its frame themselves.
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterVisualEffectAssetClass();
        RegisterVisualEffectClass();
        RegisterVFXRendererClass();
        RegisterVFXManagerClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
        m_Manager = NewObject<VFXManager>();
        // Placing the manager in the context is what lets GetVFXManager find it; without one,
        // AddAsRenderNode refuses every node.
        SetManagerInContext(kVFXManager, m_Manager);
        m_Asset = NewObject<VisualEffectAsset>();
        m_Owner = std::make_unique<VFXSystemOwnerFixture>(*m_Asset);
        s_RendererCalls.clear();
    }
    // Game objects go first, since their components may still use the scene, the manager and the
    // asset. The owner is released before the asset it was built on, and the manager leaves the
    // context before it is destroyed.
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Owner.reset();
        Object::DestroyPersistentAware(m_Asset);
        SetManagerInContext(kVFXManager, nullptr);
        Object::DestroyPersistentAware(m_Manager);
        GameObjectTest::TearDown();
        SetRendererScene(nullptr);
        FastPropertyName::CleanupRegistry();
    }
    // The position is set and the renderer added while the object is still inactive, so activation
    // already meets the finished set-up.
    VFXRenderer* MakeRenderer(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = MakeGameObject("effect");
        TransformOf(gameObject)->SetLocalPosition(position);
        VFXRenderer* renderer = Add<VFXRenderer>(gameObject);
        gameObject->Activate();
        return renderer;
    }
    // Offers the renderer a queue with room for one node, so the result is 0 when it takes the
    // node and -1 when it refuses.
    int32_t AddNode(VFXRenderer& renderer)
    {
        m_Queue.nodes.resize(1);
        RenderNodePrepareContext context;
        context.scratch = &m_Scratch;
        return renderer.AddAsRenderNode(m_Queue.nodes.data(), context);
    }

    ScopedTransformDispatches m_Dispatches;
    TestRendererScene m_Scene;
    VFXManager* m_Manager = nullptr;
    VisualEffectAsset* m_Asset = nullptr;
    std::unique_ptr<VFXSystemOwnerFixture> m_Owner;
    RenderNodeQueue m_Queue;
    // Built on the queue's page allocator, so it has to be declared after m_Queue: members are
    // constructed in order of declaration and destroyed in reverse.
    PagedScratchBuffer m_Scratch{m_Queue.pageAllocator};
};
} // namespace

TEST_F(VFXRendererTest, ANewRendererIsTypeElevenWithMotionVectorsAndNoShadowsOrProbes)
{
    VFXRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetRendererType(), uint32_t(kRendererVFX));
    EXPECT_EQ(VFXRenderer::GetTypeStatic()->persistentTypeID, 73398921);
    // The table names each property so that a failure prints which one differs. Shadow casting is
    // read straight from bits 6 and 7 of the flags, which the constructor clears.
    const struct
    {
        const char* field;
        uint32_t value;
        uint32_t expected;
    } bits[] = {
        {"m_CastShadows", (renderer->GetRendererData().flags >> 6) & 3u, 0u},
        {"m_ReceiveShadows", renderer->GetReceiveShadows() ? 1u : 0u, 0u},
        {"m_MotionVectors", renderer->GetMotionVectors(), 1u},
        {"m_LightProbeUsage", renderer->GetLightProbeUsage(), 0u},
        {"m_ReflectionProbeUsage", renderer->GetReflectionProbeUsage(), 0u},
        {"m_DynamicOccludee", renderer->GetDynamicOccludee() ? 1u : 0u, 1u},
    };
    for (const auto& bit : bits)
        EXPECT_EQ(bit.value, bit.expected) << bit.field;
    // A new renderer counts as invisible until BecameVisible is called.
    EXPECT_EQ(renderer->GetVisibleFromFrame(), VFXRenderer::kInvisible);
}

TEST_F(VFXRendererTest, ItemsSortByPriorityKeepingSystemOrderForTies)
{
    // The items are collected with priorities 2, -1, 2. Sorting moves the second item of the first
    // system to the front, and the two items of priority 2 keep the order of their systems, which
    // an unstable sort would not guarantee.
    ItemSystem first(*m_Owner, "one", {2, -1});
    ItemSystem second(*m_Owner, "two", {2});
    dynamic_array<VFXSystem*> systems(kMemTempAlloc);
    systems.push_back(&first);
    systems.push_back(&second);
    VFXRenderer* renderer = MakeRenderer();
    renderer->SetRenderItems(systems);

    const struct
    {
        int32_t priority;
        VFXSystem* system;
        uint32_t task;
    } expected[] = {{-1, &first, 1}, {2, &first, 0}, {2, &second, 0}};
    ASSERT_EQ(renderer->GetRenderItems().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(renderer->GetRenderItems()[i].sortPriority, expected[i].priority) << i;
        EXPECT_EQ(renderer->GetRenderItems()[i].system, expected[i].system) << i;
        EXPECT_EQ(renderer->GetRenderItems()[i].taskIndex, expected[i].task) << i;
    }
    // One material slot for each item, even though no item has a material.
    EXPECT_EQ(renderer->GetMaterialCount(), 3u);

    renderer->ClearRenderItems();
    EXPECT_TRUE(renderer->GetRenderItems().empty());
}

// Walks through the conditions for a node one at a time. Becoming visible in frame 5 stores 6 as
// the first frame to draw in, so the renderer is refused in frame 5 even with items and accepted
// in frame 6.
TEST_F(VFXRendererTest, ARendererIsDrawnFromTheFrameAfterItBecameVisibleAndOnlyWithItems)
{
    VFXRenderer* renderer = MakeRenderer();
    LogCapture log;
    VisualEffect* effect = Add<VisualEffect>(renderer->GetGameObject());
    // An effect starts out culled, so the later check that it is not culled proves that
    // BecameVisible passed the change on.
    ASSERT_TRUE(effect->IsCulled());
    ItemSystem system(*m_Owner, "one", {0});
    dynamic_array<VFXSystem*> systems(kMemTempAlloc);
    systems.push_back(&system);

    m_Manager->SetFrameIndex(5);
    renderer->BecameVisible();
    EXPECT_FALSE(effect->IsCulled());
    // Refused twice over at this point, by the empty list and by the frame; the next two calls
    // lift one reason each.
    EXPECT_EQ(AddNode(*renderer), -1) << "no items: never a node";
    renderer->SetRenderItems(systems);
    EXPECT_EQ(AddNode(*renderer), -1) << "not in the frame it became visible";
    m_Manager->SetFrameIndex(6);
    EXPECT_EQ(AddNode(*renderer), 0);

    renderer->BecameInvisible();
    EXPECT_TRUE(effect->IsCulled());
    EXPECT_EQ(AddNode(*renderer), -1);
}

// Items point at systems, so an effect that goes away has to empty the list of the renderer it
// leaves behind.
TEST_F(VFXRendererTest, ARendererOutlivingItsEffectKeepsNoItemsOfItsSystems)
{
    VFXRenderer* renderer = MakeRenderer();
    LogCapture log;
    VisualEffect* effect = Add<VisualEffect>(renderer->GetGameObject());
    ItemSystem system(*m_Owner, "one", {0});
    dynamic_array<VFXSystem*> systems(kMemTempAlloc);
    systems.push_back(&system);
    renderer->SetRenderItems(systems);
    ASSERT_TRUE(DestroyObjectImmediate(effect));
    EXPECT_TRUE(renderer->GetRenderItems().empty());
    renderer->BecameVisible();
    // One frame after becoming visible the frame check passes, so the empty list is what still
    // refuses the node.
    m_Manager->SetFrameIndex(m_Manager->GetFrameIndex() + 1);
    EXPECT_EQ(AddNode(*renderer), -1);
}

// The priorities 0, 1 and 2 put the items in slots 0 to 2 as "one 0", "one 1" and "two 0". Only
// task 0 of a system has a prepare callback, so slot 1 prepares nothing and the log starts with
// two entries, not three.
TEST_F(VFXRendererTest, ANodePreparesItsSlotsOnceAndDrawsEachSlotThroughItsSystem)
{
    ItemSystem first(*m_Owner, "one", {0, 1});
    ItemSystem second(*m_Owner, "two", {2});
    dynamic_array<VFXSystem*> systems(kMemTempAlloc);
    systems.push_back(&first);
    systems.push_back(&second);
    VFXRenderer* renderer = MakeRenderer();
    renderer->SetRenderItems(systems);
    renderer->BecameVisible();
    m_Manager->SetFrameIndex(1);
    ASSERT_EQ(AddNode(*renderer), 0);
    const RenderNode& node = m_Queue.nodes[0];
    EXPECT_EQ(node.rendererType, int32_t(kRendererVFX));
    EXPECT_EQ(node.materialCount, 3);
    ASSERT_NE(node.customCallback, nullptr);

    // The node stores the function as an untyped pointer, so it is cast back to its real signature
    // before the call, as a user of the node must do.
    reinterpret_cast<void (*)(const RenderNodeQueue&, uint32_t)>(node.customCallback)(m_Queue, 0);
    // Drawing in reverse shows that a slot is chosen by its number and not by the order of the
    // calls. Slots 3 and -1 lie outside the three materials and must leave no entry; 77 has to
    // arrive unchanged.
    for (int slot : {2, 1, 0, 3, -1})
        DrawVFXRenderNode(m_Queue, 0, 77, slot);
    EXPECT_EQ(s_RendererCalls, (std::vector<std::string>{"prepare one 0", "prepare two 0", "draw two 0 77", "draw one 1 77", "draw one 0 77"}));
}

// The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 4, 3). The
// extents (1, 2, 3) scale to (2, 2, 3), and the quarter turn swaps the first two, which are equal.
TEST_F(VFXRendererTest, WorldBoundsCarryTheLocalBoxThroughTheTransform)
{
    const struct
    {
        const char* what;
        Vector3f center;
        Vector3f extents;
        Vector3f worldCenter;
        Vector3f worldExtents;
    } cases[] = {
        // Position (1, 2, 3), a quarter turn about z, scale (2, 1, 1).
        {"zero extents give a point", Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 4, 3), Vector3f(0, 0, 0)},
        {"extents take the absolute axes", Vector3f(0, 0, 0), Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(2, 2, 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VFXRenderer* renderer = MakeRenderer(Vector3f(1, 2, 3));
        Transform* transform = TransformOf(renderer->GetGameObject());
        transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
        transform->SetLocalScale(Vector3f(2, 1, 1));
        renderer->SetLocalBounds(c.center, c.extents);
        const AABB& world = renderer->GetWorldAABB();
        for (int axis = 0; axis < 3; ++axis)
        {
            // Compared with a tolerance because the angle is a rounded float, so the turned axes
            // are not exactly aligned.
            EXPECT_NEAR(world.m_Center[axis], c.worldCenter[axis], 1e-5f) << axis;
            EXPECT_NEAR(world.m_Extent[axis], c.worldExtents[axis], 1e-5f) << axis;
        }
        ASSERT_TRUE(renderer->IsInScene());
        // The scene keeps its own copy of the bounds, so it is compared as well; a stale copy
        // would go unnoticed otherwise.
        EXPECT_EQ(m_Scene.GetWorldBounds(renderer->GetSceneHandle()), world);
    }
}

// The steps build on one another, so their order matters: each expected previous x is the last x
// held under an earlier stamp. After moves to 2 and 3 within one stamp the history still says 1,
// and the next stamp takes over 3.
TEST_F(VFXRendererTest, ThePreviousWorldMatrixMovesOnOnlyWhenTheDispatchStampChanges)
{
    VFXRenderer* renderer = MakeRenderer(Vector3f(1, 0, 0));
    Transform* transform = TransformOf(renderer->GetGameObject());
    RendererTypeDispatch& dispatch = GetRendererTypeDispatch();
    // Works as a marker because no step moves the transform to x = -1.
    constexpr float kStay = -1.0f;
    const struct
    {
        const char* what;
        int advance;  // stamps the dispatch moves on before the step
        float moveTo; // new x of the transform, kStay for none
        bool newBounds;
        float previousX;
        float currentX;
    } steps[] = {
        {"the first update starts the history at the new matrix", 0, kStay, false, 1, 1},
        {"a move within the stamp keeps the history", 0, 2, false, 1, 2},
        {"so does a second one", 0, 3, false, 1, 3},
        {"a new stamp takes the last matrix of the old one", 1, 4, false, 3, 4},
        {"new bounds in a new stamp, no move: the history catches up", 1, kStay, true, 4, 4},
        {"a move after skipped stamps takes the matrix held so far", 3, 6, false, 4, 6},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.advance; ++i)
            dispatch.AdvanceFrame();
        if (step.moveTo != kStay)
            transform->SetLocalPosition(Vector3f(step.moveTo, 0, 0));
        // New bounds mark the transform as dirty, which brings on an update although the position
        // stays at 4. That is how the previous matrix catches up without a move.
        if (step.newBounds)
            renderer->SetLocalBounds(Vector3f(0, 0, 0), Vector3f(float(dispatch.GetFrameIndex()), 1, 1));
        EXPECT_FLOAT_EQ(renderer->GetWorldMatrix().GetPosition().x, step.currentX);
        EXPECT_FLOAT_EQ(renderer->GetPreviousWorldMatrix().GetPosition().x, step.previousX);
    }
}

namespace
{
class VisualEffectRendererTest : public VFXRendererTest
{
protected:
    // An effect on an active game object, enabled there, playing the asset or none.
    VisualEffect* MakeEffect(VisualEffectAsset* asset)
    {
        // The asset is set before activation, so the effect starts with it straight away; an ID of
        // 0 stands for no asset.
        GameObject* gameObject = MakeGameObject("effect");
        VisualEffect* effect = Add<VisualEffect>(gameObject);
        effect->SetAssetInstanceID(asset != nullptr ? asset->GetInstanceID() : 0);
        gameObject->Activate();
        return effect;
    }
    // The effect adds the renderer itself, so the result is null when that add failed.
    static VFXRenderer* RendererOf(VisualEffect* effect) { return effect->GetGameObject()->QueryComponent<VFXRenderer>(); }
};

// Without the renderer class the effect's add fails.
class VisualEffectWithoutRendererClassTest : public VisualEffectRendererTest
{
protected:
    // Lists the classes again instead of calling the base version, which would register
    // VFXRenderer as well.
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterVisualEffectAssetClass();
        RegisterVisualEffectClass();
        RegisterVFXManagerClass();
    }
};
} // namespace

TEST_F(VisualEffectRendererTest, AnEffectAddsAHiddenRendererWithTheAssetsShadowAndMotionSettings)
{
    // The settings are written before an effect exists, because the renderer takes them over when
    // the effect sets it up. The values differ from what the VFXRenderer constructor leaves, so a
    // setting that was not applied shows.
    VFXRendererSettings& settings = m_Asset->GetInfos().m_RendererSettings;
    settings.motionVectorGenerationMode = 2;
    settings.shadowCastingMode = 1;
    settings.receiveShadows = true;
    settings.reflectionProbeUsage = 1;
    settings.lightProbeUsage = 1;
    // Without an asset the motion mode must be 0 although a new renderer starts with 1, so the
    // effect has to write it in that case too.
    const struct
    {
        const char* what;
        VisualEffectAsset* asset;
        uint32_t motion, cast, receive;
    } cases[] = {
        {"no asset", nullptr, 0, 0, 0},
        {"an asset", m_Asset, 2, 1, 1},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VisualEffect* effect = MakeEffect(c.asset);
        VFXRenderer* renderer = RendererOf(effect);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetHideFlags(), 2u);
        EXPECT_TRUE(renderer->GetRenderItems().empty());
        EXPECT_EQ(renderer->GetMotionVectors(), c.motion);
        EXPECT_EQ((renderer->GetRendererData().flags >> 6) & 3u, c.cast);
        EXPECT_EQ(renderer->GetReceiveShadows() ? 1u : 0u, c.receive);
        // The asset asks for probe usage 1 in both fields, so a 0 here shows that the request is
        // passed over and not merely absent.
        EXPECT_EQ(renderer->GetLightProbeUsage(), 0u) << "probe usages are not applied";
        EXPECT_EQ(renderer->GetReflectionProbeUsage(), 0u);
    }
}

// Disabling and enabling starts the effect again, and a second renderer could be added by mistake.
// The same pointer and a component count of 3, for the transform, the effect and the renderer,
// rule that out.
TEST_F(VisualEffectRendererTest, TheRendererIsEnabledWithTheEffectAndKeptAcrossReinitialisation)
{
    VisualEffect* effect = MakeEffect(m_Asset);
    LogCapture log;
    VFXRenderer* renderer = RendererOf(effect);
    ASSERT_NE(renderer, nullptr);
    effect->SetEnabled(false);
    EXPECT_FALSE(renderer->GetEnabled());
    effect->SetEnabled(true);
    EXPECT_TRUE(renderer->GetEnabled());
    EXPECT_EQ(RendererOf(effect), renderer) << "one renderer, found again on re-enabling";
    EXPECT_EQ(effect->GetGameObject()->GetComponentCount(), 3u);
}

TEST_F(VisualEffectWithoutRendererClassTest, AFailedAddLogsTheAddsOwnTextAndTheEffectRunsWithoutRenderer)
{
    LogCapture log;
    VisualEffect* effect = MakeEffect(m_Asset);
    EXPECT_EQ(RendererOf(effect), nullptr);
    // Other messages may be logged too, so only records of mode 4 are looked at, and the text must
    // appear exactly once.
    int added = 0;
    for (const CapturedLog& record : log.Records())
        if (record.mode == 4)
        {
            EXPECT_EQ(record.message, "Can't add component because class 'VFXRenderer' doesn't exist!");
            ++added;
        }
    EXPECT_EQ(added, 1);
    // The failed add must not stop the effect from taking up its asset.
    EXPECT_EQ(effect->GetCachedAsset(), m_Asset);
}

namespace
{
// An effect of one particle system that reports its box from two values, the centre
// (words 0-2) and the size (words 3-5), on a game object at (10, 0, 0).
class VisualEffectBoundsTest : public VisualEffectRendererTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        VisualEffectRendererTest::RegisterMoreTestClasses();
        RegisterShaderClasses();
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        VisualEffectRendererTest::SetUp();
        m_Output = NewObject<Shader>();
        VisualEffectInfo& infos = m_Asset->GetInfos();
        // The second argument is the first word of the value, so the centre and the size lie next
        // to each other in six words. SetCenter writes to the first three and relies on this
        // layout.
        infos.m_Expressions.m_Expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kVector3f));
        infos.m_Expressions.m_Expressions.push_back(MakeVFXExpression(1, 3, 0, 0, 0, VFXValueType::kVector3f));
        // Called once both expressions are in the list, since it works on the list as it stands.
        infos.m_Expressions.CountBakes();
        infos.m_PropertySheet.m_Vector3f.push_back({Vector3f(1, 2, 3), 0u});
        infos.m_PropertySheet.m_Vector3f.push_back({Vector3f(2, 4, 6), 1u});
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = kVFXSystemParticle;
        system.capacity = 16;
        // Each mapping pairs a name with an index. For the two bounds values it is the index of an
        // expression, so 0 leads to the centre and 1 to the size.
        system.buffers.push_back(MakeVFXMapping("attributeBuffer", 0));
        system.values.push_back(MakeVFXMapping("bounds_center", 0));
        system.values.push_back(MakeVFXMapping("bounds_size", 1));
        // The single output task gives the renderer its one render item, which the first bounds
        // test checks for.
        VFXTaskDesc& output = system.tasks.emplace_back();
        output.type = kVFXTaskOutputQuad;
        output.processor = PPtr<NamedObject>(m_Output);
    }
    // The effects go before the shader that their output task refers to. The base then takes down
    // the manager and the asset.
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        Object::DestroyPersistentAware(m_Output);
        VisualEffectRendererTest::TearDown();
    }
    // The move comes after activation, when the effect has already reported its first box, so the
    // world box has to follow the transform afterwards.
    VisualEffect* MakeMovedEffect()
    {
        VisualEffect* effect = MakeEffect(m_Asset);
        TransformOf(effect->GetGameObject())->SetLocalPosition(Vector3f(10, 0, 0));
        return effect;
    }
    // Twelve bytes are three floats, which overwrite words 0 to 2 of the effect's own values. The
    // asset keeps its default, so another effect made from it starts at (1, 2, 3) again.
    static void SetCenter(VisualEffect& effect, const Vector3f& center) { std::memcpy(effect.GetValueContainer().GetWords(0, 3), &center, 12); }
    // Runs a single frame and drops the recorded commands, since these tests look only at the
    // bounds.
    static void Frame(VisualEffect& effect)
    {
        VFXCommandList updates;
        VFXCommandList renders;
        effect.UpdateFrame(0.0f, 1.0f / 60.0f, updates, renders);
    }
    static void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extents)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box.m_Center[axis], center[axis]) << "centre " << axis;
            EXPECT_FLOAT_EQ(box.m_Extent[axis], extents[axis]) << "extent " << axis;
        }
    }

    Shader* m_Output = nullptr;
};
} // namespace

TEST_F(VisualEffectBoundsTest, TheBoxASystemReportsBecomesTheRenderersBoundsAndFollowsIt)
{
    LogCapture log;
    VisualEffect* effect = MakeMovedEffect();
    ASSERT_EQ(effect->GetSystemCount(), 1u);
    VFXRenderer* renderer = RendererOf(effect);
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetRenderItems().size(), 1u);

    // The first frame of the asset takes the box at once: centre (1, 2, 3), half of size (2, 4, 6).
    ExpectBox(renderer->GetLocalAABB(), Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    // The object stands at x = 10, so the local centre (1, 2, 3) becomes (11, 2, 3) in the world;
    // a pure move leaves the extents alone.
    ExpectBox(renderer->GetWorldAABB(), Vector3f(11, 2, 3), Vector3f(1, 2, 3));
    ASSERT_TRUE(renderer->IsInScene());
    EXPECT_EQ(m_Scene.GetWorldBounds(renderer->GetSceneHandle()), renderer->GetWorldAABB());

    // An effect starts out culled, so it is made visible first to keep the culling flags out of
    // this test.
    effect->SetCulled(false);
    SetCenter(*effect, Vector3f(-5, 0, 1));
    Frame(*effect);
    ExpectBox(renderer->GetWorldAABB(), Vector3f(5, 0, 1), Vector3f(1, 2, 3));
    EXPECT_EQ(m_Scene.GetWorldBounds(renderer->GetSceneHandle()), renderer->GetWorldAABB());
    // These bounds are local: the centre (-5, 0, 1) minus half the size (1, 2, 3) gives (-6, -2,
    // -2), without the object's offset of 10.
    EXPECT_EQ(effect->GetBoundsMin(), Vector3f(-6, -2, -2));
}

// Bit 1 of the flags stops the simulation of a culled effect and bit 2 its bounds. Only bit 2 on a
// culled effect may freeze the box, so flag 1 alone still follows and flag 3 on a visible effect
// has no influence.
TEST_F(VisualEffectBoundsTest, ACulledEffectFollowsItsBoxOnlyWhenItsCullingFlagsKeepBounds)
{
    const struct
    {
        const char* what;
        bool culled;
        int32_t flags;
        bool follows;
    } cases[] = {
        {"seen, every flag set", false, 3, true},
        {"culled, simulation stopped: bounds still run", true, 1, true},
        {"culled, bounds stopped", true, 2, false},
        {"culled, both stopped", true, 3, false},
        {"culled, nothing stopped", true, 0, true},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the effect is made, so that it is in place when the effect takes up the
        // asset.
        m_Asset->GetInfos().m_CullingFlags = c.flags;
        VisualEffect* effect = MakeMovedEffect();
        VFXRenderer* renderer = RendererOf(effect);
        ASSERT_NE(renderer, nullptr);
        effect->SetCulled(c.culled);
        SetCenter(*effect, Vector3f(0, 7, 0));
        Frame(*effect);
        // A followed box has the new centre (0, 7, 0) moved by 10. A frozen one keeps (11, 2, 3)
        // from the first frame. The size is not changed, so the extents are the same either way.
        ExpectBox(renderer->GetWorldAABB(), c.follows ? Vector3f(10, 7, 0) : Vector3f(11, 2, 3), Vector3f(1, 2, 3));
    }
}

namespace
{
// Effects on game objects driven through the manager's frame, with compute ready.
class VisualEffectManagerFrameTest : public VisualEffectRendererTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        VisualEffectRendererTest::RegisterMoreTestClasses();
        RegisterComputeShaderClass();
    }
    void SetUp() override
    {
        VisualEffectRendererTest::SetUp();
        ResetGraphicsCaps();
        // Has to come after the reset, which would otherwise wipe the flag again.
        GetGraphicsCaps().hasComputeShaders = true;
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // The kernels are given by name, and each test shader has to offer the ones the manager
        // looks up in it.
        m_Manager->SetShaders(MakeVFXTestComputeShader("Indirect", {"CSVFXIndirectArgs"}), MakeVFXTestComputeShader("Copy", {"CSVFXCopyBuffer"}),
                              MakeVFXTestComputeShader("Sort", {"BitonicSort128", "BitonicSort1024", "BitonicSort4096", "BitonicPrePass", "MergePass", "MergeFinalPass"}));
    }
    // The manager releases its graphics resources while the recording device is still installed.
    // The device is unset only after the base has destroyed the effects and the manager, which may
    // still reach for it.
    void TearDown() override
    {
        m_Manager->ReleaseGraphicsResources();
        VisualEffectRendererTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        ResetGraphicsCaps();
    }

    RecordingGfxDevice m_Device;
};
} // namespace

TEST_F(VisualEffectManagerFrameTest, AReferenceTheValuesGainAfterPlainFramesIsResolvedAgainEachFrame)
{
    // Two words of plain values: nothing to resolve at first.
    m_Asset->GetInfos().m_Expressions.m_Expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kVector2f));
    // A Vector2f fills two words, which is eight bytes and thus exactly the room a 64-bit object
    // pointer needs later in the test.
    m_Asset->GetInfos().m_Expressions.CountBakes();
    LogCapture log;
    VisualEffect* effect = MakeEffect(m_Asset);
    effect->SetCulled(false);
    // Both counts are shared by all containers and processors, so they must be zero here for the
    // frame below to start with nothing to resolve.
    ASSERT_EQ(VFXValueContainer::GetCountHoldingObjects(), 0u);
    ASSERT_EQ(VFXCachedProcessor::GetFilledCount(), 0u);
    // A plain frame comes first, so that the effect has already run without references when it
    // gains one.
    m_Manager->UpdateWithDeltaTime(1.0f / 60.0f);

    VisualEffectAsset* target = NewObject<VisualEffectAsset>();
    VFXValueContainer& values = effect->GetValueContainer();
    ASSERT_EQ(values.SetObject(0, target->GetInstanceID()), target);
    // A recognisable pointer that is only compared and never followed. If it is still there after
    // a frame, the reference was not written again.
    Object* const scribbled = reinterpret_cast<Object*>(uintptr_t(0x5A5A5A5A5A5A5A5Aull));
    const struct
    {
        const char* what;
        bool culled;
        bool destroyTarget;
        Object* expected;
    } steps[] = {
        {"the reference is written anew", false, false, target},
        {"a culled effect with both flags is left alone", true, false, scribbled},
        {"seen again", false, false, target},
        {"its object destroyed", false, true, nullptr},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        effect->SetCulled(step.culled);
        // Overwrites the stored pointer but not the record of which object belongs there, so a
        // frame that resolves references can restore it.
        std::memcpy(values.GetWords(0, 2), &scribbled, sizeof(scribbled));
        if (step.destroyTarget)
            Object::DestroyPersistentAware(target);
        m_Manager->UpdateWithDeltaTime(1.0f / 60.0f);
        // After a resolved frame the pointer is the target again, or null once the target is
        // destroyed. The culled step expects the scribbled value, because that effect's values are
        // not touched.
        EXPECT_EQ(values.GetObject(0), step.expected);
    }

    // Played again from its asset, the effect holds no reference any more.
    effect->SetEnabled(false);
    // Enabling builds the values anew from the asset, whose only expression is a plain vector, so
    // the reference set by hand is gone and the shared count returns to zero.
    effect->SetEnabled(true);
    EXPECT_EQ(VFXValueContainer::GetCountHoldingObjects(), 0u);
}
