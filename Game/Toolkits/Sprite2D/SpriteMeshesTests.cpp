// The toolkit's geometry drawn into an engine mesh through the script Mesh: every
// channel and the triangles arrive, and a smaller geometry replaces a larger one.

#include "Game/Toolkits/Sprite2D/SpriteMeshes.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshScripting.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
// Runs the script Mesh against a native engine mesh: each test gets a fresh script mesh in m_Mesh,
// and Native() reaches the engine object behind it to check what arrived.
class SpriteMeshesTest : public MeshTest
{
protected:
    void SetUp() override
    {
        // The order matters: the script mesh is made last, once the runtime is up and the mesh
        // calls it relies on are registered.
        MeshTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Sprite mesh tests");
        RegisterMeshInternalCalls();
        RegisterScriptLogInternalCalls();
        m_Mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
    }
    void TearDown() override
    {
        // The native mesh is destroyed while the script object can still name it; then the
        // reference is dropped before the runtime shuts down.
        if (m_Mesh->GetCachedPointer() != nullptr)
            Object::DestroyPersistentAware(static_cast<Object*>(m_Mesh->GetCachedPointer()));
        m_Mesh = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MeshTest::TearDown();
    }
    // Quads side by side along x, each with its own colour.
    static Sprite2D::MeshData Quads(int count)
    {
        Sprite2D::MeshData data;
        for (int q = 0; q < count; ++q)
        {
            // Quads are one unit wide and start two units apart, so quad 1 spans x from 2 to 3 and
            // its vertices begin at index 4.
            const float x = float(q) * 2.0f;
            const int32_t first = int32_t(data.positions.size());
            for (const auto& corner : {Sprite2D::Vector2{0, 0}, Sprite2D::Vector2{0, 1}, Sprite2D::Vector2{1, 1}, Sprite2D::Vector2{1, 0}})
            {
                data.positions.push_back(Sprite2D::Vector3{x + corner.x, corner.y, 0});
                data.uvs.push_back(corner);
                data.colors.push_back(Sprite2D::Color{1, q == 0 ? 1.0f : 0.0f, 0, 0.5f});
            }
            // Both triangles share the diagonal from corner 0 to corner 2. For quad 1 the indices
            // become 4, 5, 6 and 4, 6, 7.
            for (int32_t index : {0, 1, 2, 0, 2, 3})
                data.indices.push_back(first + index);
        }
        return data;
    }
    ::Mesh& Native() { return *static_cast<::Mesh*>(m_Mesh->GetCachedPointer()); }

    ScriptRuntime::Ref<NuvroEngine::Mesh> m_Mesh;
};

TEST_F(SpriteMeshesTest, EveryChannelAndTheTrianglesReachTheEngineMesh)
{
    LogCapture log;
    Sprite2DToolkit::DrawIntoMesh(Quads(2), *m_Mesh);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Records().empty()) << log.Records().front().message;
    EXPECT_EQ(8u, Native().GetVertexCount());
    ASSERT_EQ(12, m_Mesh->triangles()->Length());
    // The last index of the second quad: 4 + 3.
    EXPECT_EQ(7, (*m_Mesh->triangles())[11]);
    float uv[16] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(Native(), kShaderChannelTexCoord0, kVertexFormatFloat, 2, uv, 8));
    // Two floats per vertex, so element 5 is v of vertex 2, the corner at (1, 1).
    EXPECT_EQ(1.0f, uv[5]) << "the third corner's v";
    float colors[32] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(Native(), kShaderChannelColor, kVertexFormatFloat, 4, colors, 8));
    EXPECT_EQ(1.0f, colors[1]);
    // Four floats per vertex: vertex 4 opens the second quad and its green, 0 there and 1 in the
    // first quad, is element 17.
    EXPECT_EQ(0.0f, colors[4 * 4 + 1]) << "the second quad's colour";
    EXPECT_TRUE(Native().HasFlag(::Mesh::kDynamic));
    EXPECT_EQ(3.0f, Native().GetLocalAABB().GetMax().x) << "bounds of the geometry";
}

TEST_F(SpriteMeshesTest, ASmallerGeometryReplacesALargerOne)
{
    // Drawn before the capture starts, so the log check covers only the step from 12 vertices down
    // to 4.
    Sprite2DToolkit::DrawIntoMesh(Quads(3), *m_Mesh);
    LogCapture log;
    Sprite2DToolkit::DrawIntoMesh(Quads(1), *m_Mesh);
    EXPECT_TRUE(log.Records().empty()) << "the old triangles went before the fewer vertices came";
    EXPECT_EQ(4u, Native().GetVertexCount());
    EXPECT_EQ(6, m_Mesh->triangles()->Length());
    // An empty geometry takes the same path and leaves no vertices behind.
    Sprite2DToolkit::DrawIntoMesh(Sprite2D::MeshData{}, *m_Mesh);
    EXPECT_EQ(0u, Native().GetVertexCount());
}
} // namespace
