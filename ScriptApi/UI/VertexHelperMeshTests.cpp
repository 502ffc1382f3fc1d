// The mesh builder filling an engine mesh: every channel and the first sub-mesh's
// triangles, up to the vertex limit of a UI mesh.

#include "ScriptApi/UI/VertexHelper.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Sets a script mesh and a builder on top of the engine's own mesh fixture, so that FillMesh runs
// through the registered engine calls.
class VertexHelperMeshTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Vertex helper mesh tests");
        // The engine calls are registered before the script mesh is created and used.
        RegisterMeshInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterNovaInternalCalls();
        RegisterCoreBindingsInternalCalls();
        mesh = ScriptRuntime::New<Script::Mesh>();
        builder = ScriptRuntime::New<Script::UI::VertexHelper>();
    }
    void TearDown() override
    {
        // Gives the lists back before the pools are reset below.
        builder->Dispose();
        builder = nullptr;
        // Dropping the script reference is not relied on to destroy the engine mesh, so it is
        // destroyed while the script object can still supply its pointer.
        if (mesh->GetCachedPointer() != nullptr)
            Object::DestroyPersistentAware(static_cast<Object*>(mesh->GetCachedPointer()));
        mesh = nullptr;
        // The pools are shared per element type and hold script lists, so they are reset while the
        // domain that made those lists still exists.
        Script::UI::ListPool<Script::Vector3>::ResetForTests();
        Script::UI::ListPool<Script::Vector4>::ResetForTests();
        Script::UI::ListPool<Script::Vector2>::ResetForTests();
        Script::UI::ListPool<Script::Color32>::ResetForTests();
        Script::UI::ListPool<int32_t>::ResetForTests();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MeshTest::TearDown();
    }
    // Lays the vertices out in rows of 100: vertex 250 lands at (50, 2). No triangles are added.
    void AddVertices(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            builder->AddVert(Script::Vector3{float(i % 100), float(i / 100), 0}, Script::Color32{255, 255, 255, 255}, Script::Vector2{0, 0});
    }
    Ref<Script::Mesh> mesh;
    Ref<Script::UI::VertexHelper> builder;
};

// Fills the same mesh three times, with 3, 64999 and 65000 vertices, to pin both sides of the
// limit.
TEST_F(VertexHelperMeshTest, TheMeshTakesEveryVertexBelowTheLimitAndNoneAtIt)
{
    AddVertices(3);
    builder->AddTriangle(0, 1, 2);
    builder->FillMesh(mesh.Get());
    EXPECT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 3);
    // AddVertices passes no tangent, so this is the default one arriving in the mesh.
    EXPECT_EQ((*mesh->tangents())[2], (Script::Vector4{1, 0, 0, -1}));

    // Also drops the triangle, so the large fills carry vertices without indices.
    builder->Clear();
    AddVertices(64999);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->FillMesh(mesh.Get()); }), "");
    EXPECT_EQ(mesh->vertexCount(), 64999);

    // Joins the 64999 vertices still in the builder, because FillMesh does not empty it; the total
    // is now exactly 65000.
    AddVertices(1);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->FillMesh(mesh.Get()); }), "System.ArgumentException");
    // The previous fill left 64999 vertices in the mesh, so zero shows that it was cleared before
    // the error was raised.
    EXPECT_EQ(mesh->vertexCount(), 0) << "the mesh stays cleared";
}
} // namespace
