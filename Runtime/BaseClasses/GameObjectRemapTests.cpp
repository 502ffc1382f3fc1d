#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/RemapTransfer.h"

namespace
{
class RemapLamp : public Nuvro::Component
{
public:
    RemapLamp(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class RemapBell : public Nuvro::Component
{
public:
    RemapBell(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// Maps instance IDs by a table (others unchanged) and records what it was shown.
class TableFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        const auto found = table.find(instanceID);
        return found != table.end() ? found->second : instanceID;
    }
    std::map<int32_t, int32_t> table;
    std::vector<int32_t> seen;
    std::vector<uint32_t> flags;
};

class GameObjectRemapTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&RemapLamp::s_Type, Nuvro::Component::GetTypeStatic(), "RemapLamp", "", "Core", 100960, sizeof(RemapLamp),
                             &ProduceObjectOfType<RemapLamp>});
        RegisterObjectClass({&RemapBell::s_Type, Nuvro::Component::GetTypeStatic(), "RemapBell", "", "Core", 100961, sizeof(RemapBell),
                             &ProduceObjectOfType<RemapBell>});
    }

    static void Remap(GameObject& gameObject, TableFunctor& functor, bool writeBack, int options = 0)
    {
        RemapTransfer transfer(options, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        gameObject.RemapReferences(transfer);
    }
};
} // namespace

TEST_F(GameObjectRemapTest, WrittenBackEntriesTakeTheNewComponentAndItsTypeIndex)
{
    GameObject* source = MakeGameObject("Source");
    RemapLamp* lamp = Add<RemapLamp>(source);
    RemapLamp* otherLamp = Add<RemapLamp>(source);
    ASSERT_EQ(3u, source->GetComponentCount());
    Nuvro::Component* transform = source->GetComponentAt(0);
    RemapBell* bell = NewObject<RemapBell>();      // a component of another class
    GameObject* notAComponent = NewObject<GameObject>();

    TableFunctor functor;
    functor.table[lamp->GetInstanceID()] = bell->GetInstanceID();
    functor.table[otherLamp->GetInstanceID()] = notAComponent->GetInstanceID();
    Remap(*source, functor, false);
    EXPECT_EQ((std::vector<int32_t>{transform->GetInstanceID(), lamp->GetInstanceID(), otherLamp->GetInstanceID()}), functor.seen);
    EXPECT_EQ((std::vector<uint32_t>{kHierarchyReferenceFlags, kHierarchyReferenceFlags, kHierarchyReferenceFlags}), functor.flags);
    EXPECT_EQ(lamp, source->GetComponentAt(1)); // without write back nothing changes

    Remap(*source, functor, true);
    ASSERT_EQ(3u, source->GetComponentCount());
    EXPECT_EQ(transform, source->GetComponentAt(0));
    EXPECT_EQ(int32_t(transform->GetRuntimeTypeIndex()), source->GetComponentTypeIndexAt(0));
    EXPECT_EQ(bell, source->GetComponentAt(1));
    EXPECT_EQ(int32_t(RemapBell::GetTypeStatic()->runtimeTypeIndex), source->GetComponentTypeIndexAt(1));
    EXPECT_NE(int32_t(RemapLamp::GetTypeStatic()->runtimeTypeIndex), source->GetComponentTypeIndexAt(1));
    EXPECT_EQ(nullptr, source->GetComponentAt(2));
    EXPECT_EQ(0, source->GetComponentTypeIndexAt(2));

    // The entry emptied above is skipped by later walks.
    TableFunctor again;
    Remap(*source, again, true);
    EXPECT_EQ((std::vector<int32_t>{transform->GetInstanceID(), bell->GetInstanceID()}), again.seen);

    // The lamps have left the list; the bell goes with the game object.
    Object::DestroyPersistentAware(lamp);
    Object::DestroyPersistentAware(otherLamp);
    Object::DestroyPersistentAware(notAComponent);
}

TEST_F(GameObjectRemapTest, CloneCopiesLeaveTheComponentListOut)
{
    GameObject* gameObject = MakeGameObject("Clone");
    Add<RemapLamp>(gameObject);
    TableFunctor functor;
    Remap(*gameObject, functor, true, kTransferSkipComponents);
    EXPECT_TRUE(functor.seen.empty());
    EXPECT_EQ(2u, gameObject->GetComponentCount());
}
