// The immediate renderers' draw item on the engine: temporary items, their hidden meshes
// and the meshes' end.

#include <gtest/gtest.h>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshItem.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using ScriptRuntime::Ref;

// Items are made through ScriptableObject::CreateInstance, so the fixture registers the internal
// calls behind it on top of the base engine setup.
class MeshBuildingImmediateItemTest : public TestSupport::MeshBuildingEngineTest
{
protected:
    void SetUp() override
    {
        MeshBuildingEngineTest::SetUp();
        RegisterScriptableObjectInternalCalls();
    }
};

TEST_F(MeshBuildingImmediateItemTest, TemporaryItemsHideThemselvesAndTheirOwnMeshes)
{
    ImmediateMeshItem::ItemRef first = ImmediateMeshItem::CreateTemporary();
    ImmediateMeshItem::ItemRef second = ImmediateMeshItem::CreateTemporary();
    ASSERT_NE(nullptr, first.Get());
    ASSERT_NE(nullptr, second.Get());
    EXPECT_NE(first.Get(), second.Get());
    // Each temporary item owns its mesh alone, so the end of one must not touch the other's.
    EXPECT_NE(first->mesh.Get(), second->mesh.Get());
    for (Script::Object* object : {static_cast<Script::Object*>(first.Get()), static_cast<Script::Object*>(second.Get()),
                                   static_cast<Script::Object*>(first->mesh.Get()), static_cast<Script::Object*>(second->mesh.Get())})
        EXPECT_EQ(ImmediateMeshItem::kTemporaryHideFlags, object->hideFlags());
    // A temporary item has an array with one null slot, not a null array.
    ASSERT_EQ(1, first->materials->Length());
    EXPECT_EQ(nullptr, (*first->materials.Get())[0].Get());
    EXPECT_EQ(nullptr, first->transform.Get());

    // The mesh goes once; a second call, or an item without a mesh, does nothing.
    Ref<Script::Mesh> mesh = first->mesh;
    // The local reference to the mesh lets the test ask the engine about it after its end.
    first->DestroyMesh();
    EXPECT_TRUE(Script::Object::op_Equality(mesh.Get(), nullptr));
    // The item still refers to the destroyed mesh here, so this call relies on engine equality,
    // not on a cleared field.
    first->DestroyMesh();
    ImmediateMeshItem::ItemRef empty = ImmediateMeshItem::Create(nullptr, ImmediateMeshItem::MaterialArray(), nullptr);
    empty->DestroyMesh();

    // Destroying an item takes its mesh along.
    Ref<Script::Mesh> other = second->mesh;
    // Only the item is passed in; its mesh can end only through the item's OnDestroy.
    ImmediateMeshItem::Destroy(Ref<Script::Object>(second.Get()));
    EXPECT_TRUE(Script::Object::op_Equality(second.Get(), nullptr));
    EXPECT_TRUE(Script::Object::op_Equality(other.Get(), nullptr)) << "no hidden mesh is left behind";
    // Both remaining items run OnDestroy with no live mesh: one was destroyed above, the other was
    // null from the start.
    ImmediateMeshItem::Destroy(Ref<Script::Object>(first.Get()));
    ImmediateMeshItem::Destroy(Ref<Script::Object>(empty.Get()));
}
} // namespace
