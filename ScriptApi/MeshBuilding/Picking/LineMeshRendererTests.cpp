// The line renderer on the script loop: the line meshes it builds (segments, colours,
// names and hide flags), the pool behind them, which cameras it draws into and where a
// pass stops.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/MeshBuilding/Picking/LineMeshRenderer.h"
#include "ScriptApi/MeshBuilding/Picking/OverlayTestSupport.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using ScriptRuntime::Ref;

// Fixture that makes a fresh LineMeshRenderer for each test and reads back what it built and drew.
// The helpers turn meshes and recorded draws into short lists, so that a test can compare a whole
// result at once.
class MeshBuildingLineRendererTest : public TestSupport::MeshBuildingOverlayTest
{
protected:
    // The shader name is registered before instance() makes the renderer, because the first test
    // expects the renderer's material to carry exactly that shader.
    void SetUp() override
    {
        MeshBuildingOverlayTest::SetUp();
        m_ShaderNames.insert(LineMeshRenderer::kShaderName);
        m_Renderer = LineMeshRenderer::instance();
    }
    // Some tests destroy the renderer themselves. op_Equality also counts a destroyed object as
    // null, so the game object is only reached through a renderer that is still alive. The
    // reference is dropped before the base fixture tears down.
    void TearDown() override
    {
        if (!Script::Object::op_Equality(m_Renderer.Get(), nullptr))
            Script::Object::DestroyImmediate(m_Renderer->gameObject().Get());
        m_Renderer = nullptr;
        MeshBuildingOverlayTest::TearDown();
    }
    // Point i lies at (i, 0, 0), so Points(4) gives two separate segments, 0 to 1 and 2 to 3. An
    // even count leaves no point without a partner.
    static ArrayRef<Script::Vector3> Points(int32_t count)
    {
        ArrayRef<Script::Vector3> points = ScriptRuntime::NewArray<Script::Vector3>(count);
        for (int32_t i = 0; i < count; ++i)
            (*points.Get())[i] = Script::Vector3{float(i), 0, 0};
        return points;
    }
    static ArrayRef<Script::Color> Colors(std::vector<Script::Color> colors)
    {
        ArrayRef<Script::Color> array = ScriptRuntime::NewArray<Script::Color>(int32_t(colors.size()));
        for (size_t i = 0; i < colors.size(); ++i)
            (*array.Get())[int32_t(i)] = colors[i];
        return array;
    }
    // The colour of each segment of a line mesh, and its index pairs.
    static std::vector<std::string> Segments(Script::Mesh& mesh)
    {
        ArrayRef<Script::Color> colors = mesh.colors();
        ArrayRef<int32_t> indexes = mesh.GetIndices(0);
        std::vector<std::string> segments;
        // Steps through the index pairs and looks the colour up by vertex index, not by segment
        // number. With indices 0, 1, 2, 3 and vertex colours red, red, blue, blue the result is
        // "0-1 red" and "2-3 blue".
        for (int32_t i = 0; i + 1 < indexes->Length(); i += 2)
        {
            const Script::Color& color = (*colors.Get())[(*indexes.Get())[i]];
            EXPECT_EQ(color.r, (*colors.Get())[(*indexes.Get())[i + 1]].r) << "both ends share the segment's colour";
            segments.push_back(std::to_string((*indexes.Get())[i]) + "-" + std::to_string((*indexes.Get())[i + 1]) + (color.r == 1 ? " red" : color.b == 1 ? " blue" : " other"));
        }
        return segments;
    }
    // The log in m_Draws holds the material's pass as well as the meshes. Leaving out the entries
    // for the material keeps the meshes in the order they were drawn.
    std::vector<const ScriptRuntime::Object*> DrawnMeshes() const
    {
        std::vector<const ScriptRuntime::Object*> drawn;
        for (const auto& [object, index] : m_Draws)
            if (object != m_Renderer->material.Get())
                drawn.push_back(object);
        return drawn;
    }

    Ref<LineMeshRenderer> m_Renderer;
    const Script::Color m_Red{1, 0, 0, 1};
    const Script::Color m_Blue{0, 0, 1, 1};
};

// Checks what the renderer has set up by the time instance() returns: hide flags, the material
// with its shader and name, and a pool that already holds one mesh.
TEST_F(MeshBuildingLineRendererTest, TheRendererHidesItselfAndMakesItsWhiteMaterial)
{
    EXPECT_EQ(LineMeshRenderer::kGameObjectHideFlags, m_Renderer->gameObject()->hideFlags());
    Ref<Script::Material> material = m_Renderer->material;
    ASSERT_NE(nullptr, material.Get());
    EXPECT_EQ(m_Shaders[LineMeshRenderer::kShaderName].Get(), m_ShaderOf[material.Get()]);
    EXPECT_EQ(EditableMeshMaterials::internalHideFlags, material->hideFlags());
    EXPECT_EQ(LineMeshRenderer::kMaterialName, System::String::Utf8Of(material->name()));
    EXPECT_EQ(1.0f, ColorOf(material.Get(), LineMeshRenderer::kColorProperty).g);
    EXPECT_EQ(1, m_Renderer->pool->Count()) << "enabling makes one pooled mesh";
    EXPECT_EQ(8, m_Renderer->pool->desiredSize);
}

TEST_F(MeshBuildingLineRendererTest, SegmentsTakeTheColoursInTurn)
{
    // Four points make two segments that use both colours in turn. The six points below make three
    // segments with a single colour, where j mod 1 is 0 each time, so all three are blue.
    m_Renderer->AddLines(Points(4), Colors({m_Red, m_Blue}));
    m_Renderer->AddLines(Points(6), Colors({m_Blue}));
    ASSERT_EQ(2, m_Renderer->kept()->Count());
    Script::Mesh& first = *(*m_Renderer->kept().Get())[0].Get();
    Script::Mesh& second = *(*m_Renderer->kept().Get())[1].Get();
    EXPECT_EQ((std::vector<std::string>{"0-1 red", "2-3 blue"}), Segments(first));
    EXPECT_EQ((std::vector<std::string>{"0-1 blue", "2-3 blue", "4-5 blue"}), Segments(second));
    EXPECT_EQ(1, first.subMeshCount());
    EXPECT_EQ(4, first.uv()->Length()) << "zeroed UVs for every point";
    EXPECT_EQ(EditableMeshMaterials::internalHideFlags, first.hideFlags());
    // The instance ID in the name tells pooled meshes apart, and it can only be compared with the
    // mesh's own ID, not with a fixed string.
    EXPECT_EQ(LineMeshRenderer::kMeshNamePrefix + std::to_string(first.GetInstanceID()), System::String::Utf8Of(first.name()));

    // Missing arrays, and points without colours, keep no mesh.
    EXPECT_THROW(m_Renderer->AddLines(nullptr, Colors({m_Red})), ScriptRuntime::ScriptException);
    EXPECT_THROW(m_Renderer->AddLines(Points(2), Colors({})), ScriptRuntime::ScriptException);
    // Still the two meshes from above, so neither failed call left a half-built mesh in the kept
    // list.
    EXPECT_EQ(2, m_Renderer->kept()->Count());
}

// Follows one mesh from the pool into use and back, then through disabling, to show who holds it
// at each stage.
TEST_F(MeshBuildingLineRendererTest, ClearReturnsTheMeshesForTheNextLines)
{
    m_Renderer->AddLines(Points(2), Colors({m_Red}));
    // Held, so that the mesh can still be asked whether it was destroyed after disabling.
    const Ref<Script::Mesh> used = (*m_Renderer->kept().Get())[0];
    m_Renderer->Clear();
    EXPECT_EQ(0, m_Renderer->kept()->Count());
    m_Renderer->DrawMeshes();
    EXPECT_TRUE(DrawnMeshes().empty()) << "nothing is drawn after a clear";

    // The first lines took the mesh made on enabling; after the clear it is the pooled one.
    m_Renderer->AddLines(Points(2), Colors({m_Red}));
    // Two calls in a row are needed: the first takes the one pooled mesh, and the second finds the
    // pool empty and must get a different one.
    m_Renderer->AddLines(Points(2), Colors({m_Red}));
    EXPECT_EQ(used.Get(), (*m_Renderer->kept().Get())[0].Get()) << "the cleared mesh is reused";
    EXPECT_NE(used.Get(), (*m_Renderer->kept().Get())[1].Get());
    EXPECT_TRUE(Script::Object::op_Inequality(used.Get(), nullptr));

    // Disabling destroys the pooled meshes; AddLines on a renderer without a pool makes one.
    m_Renderer->Clear();
    // Clear has to come first, since it puts the used mesh back in the pool and disabling destroys
    // what the pool holds.
    m_Renderer->OnDisable();
    EXPECT_TRUE(Script::Object::op_Equality(used.Get(), nullptr));
    m_Renderer->pool = nullptr;
    m_Renderer->AddLines(Points(2), Colors({m_Red}));
    // A pool made on demand by AddLines has a desired size of 4, while the one made on enabling
    // has 8, so the value shows which path created it.
    EXPECT_EQ(4, m_Renderer->pool->desiredSize);
}

TEST_F(MeshBuildingLineRendererTest, OnlyHiddenCamerasShowTheLinesAndADestroyedMeshEndsThePass)
{
    EXPECT_FALSE(m_Renderer->ShowsTo(0, "Main Camera"));
    // The mask 13 is 8 + 4 + 1 and all three bits must be set. 61 is 32 + 16 + 8 + 4 + 1 and
    // contains them, 13 matches exactly, and 12 lacks the lowest bit.
    EXPECT_TRUE(m_Renderer->ShowsTo(61, "Main Camera"));
    EXPECT_TRUE(m_Renderer->ShowsTo(13, "Main Camera"));
    EXPECT_FALSE(m_Renderer->ShowsTo(12, "Main Camera"));
    EXPECT_FALSE(m_Renderer->ShowsTo(61, LineMeshRenderer::kSkippedCameraName));

    for (int i = 0; i < 3; ++i)
        m_Renderer->AddLines(Points(2), Colors({m_Red}));
    std::vector<Script::Mesh*> kept;
    for (const LineMeshRenderer::MeshRef& mesh : *m_Renderer->kept().Get())
        kept.push_back(mesh.Get());
    m_Renderer->DrawMeshes();
    EXPECT_EQ((std::vector<const ScriptRuntime::Object*>{kept[0], kept[1], kept[2]}), DrawnMeshes());
    ASSERT_FALSE(m_Draws.empty());
    EXPECT_EQ(m_Renderer->material.Get(), m_Draws[0].first) << "the material's pass is set first";

    m_Draws.clear();
    // Destroys the middle mesh of three. The pass ends there instead of skipping it, so the third
    // mesh is not drawn although it is still alive.
    Script::Object::DestroyImmediate((*m_Renderer->kept().Get())[1].Get());
    m_Renderer->DrawMeshes();
    EXPECT_EQ((std::vector<const ScriptRuntime::Object*>{kept[0]}), DrawnMeshes());

    // Destroying the renderer destroys its live meshes and its material.
    Ref<Script::Material> material = m_Renderer->material;
    Script::Object::DestroyImmediate(m_Renderer->gameObject().Get());
    // Only the first and third meshes are asked about, because the second was already destroyed
    // above.
    EXPECT_TRUE(Script::Object::op_Equality(kept[0], nullptr));
    EXPECT_TRUE(Script::Object::op_Equality(kept[2], nullptr));
    EXPECT_TRUE(Script::Object::op_Equality(material.Get(), nullptr));
}
// Goes through OnRenderObject rather than calling ShowsTo and DrawMeshes directly, so it covers
// how the current camera's flags and name reach the decision to draw.
TEST_F(MeshBuildingLineRendererTest, TheRenderMessageDrawsIntoHiddenCamerasWhileTheMaterialLives)
{
    m_Renderer->AddLines(Points(2), Colors({m_Red}));
    m_Rendering = true;
    struct Case
    {
        int32_t hideFlags;
        const char* name;
        bool drawn;
    };
    const Case cases[] = {
        {0, "Main Camera", false},
        {61, "Main Camera", true},
        {12, "Main Camera", false},
        {61, LineMeshRenderer::kSkippedCameraName, false},
    };
    for (const Case& c : cases)
    {
        m_Camera->gameObject()->set_hideFlags(c.hideFlags);
        m_Camera->gameObject()->set_name(System::String::New(c.name));
        // Emptied for each case, or the draws of an earlier camera would count for a later one
        // that must show nothing.
        m_Draws.clear();
        m_Renderer->OnRenderObject();
        EXPECT_EQ(c.drawn, !DrawnMeshes().empty()) << c.hideFlags << " " << c.name;
    }
    // Without its material the renderer draws nothing, even into a camera that shows lines.
    m_Camera->gameObject()->set_hideFlags(61);
    m_Camera->gameObject()->set_name(System::String::New("Main Camera"));
    Script::Object::DestroyImmediate(m_Renderer->material.Get());
    m_Draws.clear();
    m_Renderer->OnRenderObject();
    // Looks at the raw log instead of DrawnMeshes, so that setting a material pass would fail the
    // test as well.
    EXPECT_TRUE(m_Draws.empty());
}
} // namespace
