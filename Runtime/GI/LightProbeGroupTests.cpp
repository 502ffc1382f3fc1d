/*
 * Checks that the list of light probe groups follows the state of the groups and their game
 * objects, and that the serialized tree holds just the behaviour's fields. Most changes go through
 * SetEnabled, Deactivate or destruction, so the tests also cover the calls the base classes make
 * to register and unregister. Listed copies the list into a vector, which lets order and
 * membership be compared at once.
 */
#include "Runtime/GI/LightProbeGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class LightProbeGroupTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterLightProbeGroupClass(); }
    // The component is added before the game object is activated, so activation is what lists the
    // group; with active false it stays unlisted.
    LightProbeGroup* MakeGroup(const char* name, bool active = true)
    {
        GameObject* gameObject = MakeGameObject(name);
        LightProbeGroup* group = Add<LightProbeGroup>(gameObject);
        if (active)
            gameObject->Activate();
        return group;
    }
    static std::vector<LightProbeGroup*> Listed()
    {
        std::vector<LightProbeGroup*> groups;
        // The loop stops at null, which first() can return for an empty list, and at end(), which
        // follows the last node.
        for (ListNode<LightProbeGroup>* node = GetLightProbeGroups().first(); node != nullptr && node != GetLightProbeGroups().end();
             node = node->GetNext())
            groups.push_back(node->GetData());
        return groups;
    }
};
} // namespace

TEST_F(LightProbeGroupTest, EnabledActiveGroupsAreListedMostRecentFirst)
{
    LightProbeGroup* a = MakeGroup("A");
    LightProbeGroup* b = MakeGroup("B");
    LightProbeGroup* c = MakeGroup("C");
    EXPECT_EQ((std::vector<LightProbeGroup*>{c, b, a}), Listed());

    // Registering again leaves one entry, at the front.
    a->RegisterWithManager();
    EXPECT_EQ((std::vector<LightProbeGroup*>{a, c, b}), Listed());

    // No direct call to UnregisterFromManager here: disabling must lead to it.
    b->SetEnabled(false);
    EXPECT_FALSE(b->IsListed());
    EXPECT_EQ((std::vector<LightProbeGroup*>{a, c}), Listed());
    b->UnregisterFromManager(); // not listed: nothing changes
    EXPECT_EQ((std::vector<LightProbeGroup*>{a, c}), Listed());

    // Deactivating the game object has to unlist the group although the component itself stays
    // enabled.
    c->GetGameObject()->Deactivate(0);
    EXPECT_EQ((std::vector<LightProbeGroup*>{a}), Listed());
    // The last listed group must leave the list as it is destroyed, or the list would keep a node
    // in freed memory.
    DestroyGameObject(a->GetGameObject());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(LightProbeGroupTest, AnInactiveGroupIsNeverListedAndTheTreeIsTheBehaviourPart)
{
    LightProbeGroup* group = MakeGroup("inactive", false);
    EXPECT_FALSE(group->IsListed());
    EXPECT_EQ(220, LightProbeGroup::GetTypeStatic()->persistentTypeID);
    EXPECT_STREQ("Behaviour", LightProbeGroup::GetTypeStatic()->base->className);

    TypeTree tree;
    BuildTypeTreeForObject(*group, tree, 0);
    EXPECT_STREQ("Base", tree.Root().GetName());
    EXPECT_STREQ("LightProbeGroup", tree.Root().GetTypeName());
    std::vector<std::string> names;
    // Collects direct children only, in order, so an extra field on the group would show up here.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled"}), names);
}
