// The caret graphic: the maskable graphic's first state, the two setters the input field
// uses, and a rebuild that leaves the field's caret mesh alone where a plain maskable
// graphic on the same kind of object builds its quad.

#include "ScriptApi/RichText/Controls/RichCaretGraphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
using NuvroEngine::UI::Graphic;
using NuvroEngine::UI::MaskableGraphic;
using ScriptRuntime::Ref;

class RichCaretGraphicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Caret graphic tests");
        m_Host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        m_RendererFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_RendererFakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.CanvasRenderer::get_cull()", [](ScriptRuntime::Object*) { return false; });
    }
    void TearDown() override
    {
        Graphic::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Vector3>::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Vector4>::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Vector2>::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Color32>::ResetForTests();
        NuvroEngine::UI::ListPool<int32_t>::ResetForTests();
        m_RendererFakes.reset();
        m_Host.reset();
        ScriptRuntime::Shutdown();
    }

    // A graphic of T on a rect object of its own with a canvas renderer.
    template<typename T>
    Ref<T> OnRectObject()
    {
        Ref<NuvroEngine::GameObject> gameObject = m_Host->NewRectGameObject(NuvroEngine::Rect{0, 0, 4, 2}, NuvroEngine::Vector3{0, 0, 0});
        m_Host->AddComponent<NuvroEngine::CanvasRenderer>(gameObject.Get());
        return m_Host->AddComponent<T>(gameObject.Get());
    }
    // The number of vertices the shared builder holds after a pre-render rebuild of the
    // graphic with its vertices marked dirty, starting from an empty builder.
    static int32_t VerticesBuiltByRebuild(Graphic& graphic)
    {
        Graphic::SharedVertexHelper()->Clear();
        graphic.FlagVerticesDirty();
        EXPECT_TRUE(graphic.verticesDirty());
        graphic.Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
        EXPECT_FALSE(graphic.verticesDirty());
        return Graphic::SharedVertexHelper()->currentVertCount();
    }

    static std::vector<float> Channels(NuvroEngine::Color color) { return {color.r, color.g, color.b, color.a}; }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> m_Host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_RendererFakes;
    NuvroEngine::UI::RecordingLayoutRebuildRequests m_Requests;
};

TEST_F(RichCaretGraphicTest, StartsAsAMaskableGraphicAndTakesTheFieldsSettings)
{
    Ref<RichCaretGraphic> caret = OnRectObject<RichCaretGraphic>();
    EXPECT_TRUE(caret->m_Maskable);
    EXPECT_TRUE(caret->m_StencilDirty);
    EXPECT_EQ(caret->m_StencilDepth, 0);
    EXPECT_EQ(caret->m_StencilMaterial.Get(), nullptr);
    EXPECT_NE(caret->m_CullStateChanged.Get(), nullptr);
    ASSERT_NE(caret->m_CornerBuffer.Get(), nullptr);
    ASSERT_EQ(caret->m_CornerBuffer->Length(), 4);
    for (const NuvroEngine::Vector3& corner : *caret->m_CornerBuffer)
        EXPECT_EQ(corner, (NuvroEngine::Vector3{0, 0, 0}));
    EXPECT_EQ(Channels(caret->color()), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_TRUE(caret->raycastTarget());

    // The field sets both through the graphic's setters.
    Graphic& graphic = *caret;
    graphic.set_raycastTarget(false);
    graphic.set_color(NuvroEngine::Color{0, 0, 0, 0});
    EXPECT_FALSE(caret->raycastTarget());
    EXPECT_EQ(Channels(caret->color()), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(RichCaretGraphicTest, ARebuildBuildsNoGeometryOverTheFieldsCaret)
{
    Ref<MaskableGraphic> plain = OnRectObject<MaskableGraphic>();
    Ref<RichCaretGraphic> caret = OnRectObject<RichCaretGraphic>();
    EXPECT_EQ(VerticesBuiltByRebuild(*plain), 4);
    EXPECT_EQ(VerticesBuiltByRebuild(*caret), 0);
}
} // namespace
} // namespace RichText
