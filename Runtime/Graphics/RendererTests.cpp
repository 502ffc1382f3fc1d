#include "Runtime/Graphics/Renderer.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class TestRenderer : public Renderer
{
public:
    TestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

class RendererTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterObjectClass({&TestRenderer::s_Type, Renderer::GetTypeStatic(), "TestRenderer", "", "Core", 100025, sizeof(TestRenderer),
                             &ProduceObjectOfType<TestRenderer>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
    }
    void TearDown() override
    {
        GameObjectTest::TearDown();
        SetRendererScene(nullptr);
    }
    TestRenderer* MakeRenderer(bool active)
    {
        GameObject* gameObject = MakeGameObject("Renderer");
        TestRenderer* renderer = Add<TestRenderer>(gameObject);
        if (active)
            gameObject->Activate();
        return renderer;
    }

    TestRendererScene m_Scene;
};
} // namespace

TEST(RendererSortKey, PacksLayerAndOrder)
{
    const struct { int16_t layer, order; uint32_t key; } cases[] = {
        {0, 0, 0x80008000u}, {-1, 0, 0x7FFF8000u}, {1, -1, 0x80017FFFu}, {32767, 32767, 0xFFFFFFFFu}, {-32768, -32768, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, MakeRendererSortKey(c.layer, c.order)) << c.layer << " " << c.order;
    EXPECT_STREQ("MeshRenderer", GetRendererTypeName(kRendererMesh));
    EXPECT_STREQ("QuadTreeBatchedNodeRenderer", GetRendererTypeName(13));
}

TEST_F(RendererTest, DefaultsAndSortingOrder)
{
    TestRenderer* renderer = MakeRenderer(false);
    EXPECT_EQ(kRendererMesh, renderer->GetRendererType());
    EXPECT_EQ(1u, renderer->GetShadowCastingMode());
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_EQ(0x80008000u, renderer->GetRendererData().sortKey);
    renderer->SetSortingOrder(70000);
    EXPECT_EQ(4464, renderer->GetSortingOrder());
    EXPECT_EQ(0x80000000u | uint16_t(4464 + 32768), renderer->GetRendererData().sortKey);
    renderer->SetShadowCastingMode(7);
    EXPECT_EQ(3u, renderer->GetShadowCastingMode());
}

TEST_F(RendererTest, RegisteredOnlyWhenEnabledAllowedAndActive)
{
    TestRenderer* renderer = MakeRenderer(false);
    renderer->UpdateSceneRegistration();
    EXPECT_FALSE(renderer->IsInScene());  // inactive game object
    renderer->GetGameObject()->Activate();
    renderer->UpdateSceneRegistration();
    ASSERT_TRUE(renderer->IsInScene());
    EXPECT_EQ(1, m_Scene.GetNodeCount());
    EXPECT_EQ(1u, m_Scene.GetNode(renderer->GetSceneHandle()).flags >> 30);

    renderer->SetRenderingAllowed(false);
    EXPECT_FALSE(renderer->IsInScene());
    renderer->SetRenderingAllowed(true);
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(0, m_Scene.GetNodeCount());
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(RendererTest, LockedSceneQueuesAndRemovalMovesTheLastNode)
{
    TestRenderer* first = MakeRenderer(true);  // activation registers it
    EXPECT_EQ(0, first->GetSceneHandle());
    TestRenderer* second = MakeRenderer(false);
    m_Scene.Lock();
    second->GetGameObject()->Activate();
    EXPECT_EQ(-1, second->GetSceneHandle());
    EXPECT_EQ(1u, m_Scene.GetPendingCount());
    m_Scene.Unlock();
    EXPECT_EQ(1, second->GetSceneHandle());

    first->SetEnabled(false);
    EXPECT_EQ(0, second->GetSceneHandle());  // moved into the hole
    EXPECT_EQ(second, m_Scene.GetNode(0).renderer);

    LogCapture log;
    m_Scene.RemoveRenderer(5);
    EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
}

TEST_F(RendererTest, DisablingAVisibleRendererMakesItInvisibleOnce)
{
    TestRenderer* renderer = MakeRenderer(true);
    renderer->UpdateSceneRegistration();
    renderer->BecameVisible();
    EXPECT_TRUE(renderer->IsVisible());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsVisible());
    EXPECT_EQ(1, renderer->GetBecameInvisibleCount());
    renderer->SetEnabled(false);
    EXPECT_EQ(1, renderer->GetBecameInvisibleCount());
}

TEST_F(RendererTest, MaterialIndicesAreRangeChecked)
{
    TestRenderer* renderer = MakeRenderer(false);
    renderer->SetMaterialCount(2);
    EXPECT_TRUE(renderer->SetMaterialID(42, 1));
    EXPECT_EQ(42, renderer->GetMaterialID(1));
    EXPECT_FALSE(renderer->SetMaterialID(7, 2));
    EXPECT_EQ(0, renderer->GetMaterialID(2));
    renderer->SetStaticBatchInfo(0, 5);
    renderer->SetMaterialCount(3);
    EXPECT_EQ(3, renderer->GetRendererData().staticBatchSubMeshCount);
}
