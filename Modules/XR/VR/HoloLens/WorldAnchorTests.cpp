/*
 * Checks the type record that registration fills in, and that the anchor's stored form adds
 * nothing to that of the base component. The fixture registers the class, and the storage test
 * then writes, reads back and describes a live anchor.
 */
#include "Modules/XR/VR/HoloLens/WorldAnchor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class WorldAnchorTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterWorldAnchorClass(); }
};
} // namespace

TEST_F(WorldAnchorTest, TheClassIsAComponentOfTheVRModuleWithItsPersistentID)
{
    const TypeRecord* type = WorldAnchor::GetTypeStatic();
    EXPECT_STREQ("WorldAnchor", type->className);
    EXPECT_STREQ("", type->classNamespace);
    EXPECT_STREQ("VR", type->module);
    EXPECT_EQ(362, type->persistentTypeID);
    EXPECT_EQ(Nuvro::Component::GetTypeStatic(), type->base);
    EXPECT_NE(nullptr, type->factory);
}

TEST_F(WorldAnchorTest, ItIsStoredAsItsComponentPartAlone)
{
    GameObject* gameObject = MakeGameObject("Anchored");
    WorldAnchor* anchor = Add<WorldAnchor>(gameObject);
    StreamWriteTransfer component;
    anchor->Nuvro::Component::WriteToStream(component);
    StreamWriteTransfer writer;
    anchor->WriteToStream(writer);
    // Equal sizes show that the anchor writes no bytes beyond the component part.
    EXPECT_EQ(component.GetData().size(), writer.GetData().size());

    WorldAnchor* copy = Add<WorldAnchor>(MakeGameObject("Copy"));
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    // The copy was added to the object named "Copy", so finding the first object here shows that
    // the reference came from the stream.
    EXPECT_EQ(gameObject, copy->GetGameObject());

    TypeTree tree;
    BuildTypeTreeForObject(*anchor, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject"}), names);
    // The version belongs to the root node, not to a child.
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
}
