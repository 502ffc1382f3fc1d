#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
class SwitchBehaviour : public Behaviour
{
public:
    SwitchBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class GameObjectStreamTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&SwitchBehaviour::s_Type, Behaviour::GetTypeStatic(), "SwitchBehaviour", "", "Core", 100950, sizeof(SwitchBehaviour),
                             &ProduceObjectOfType<SwitchBehaviour>});
    }
    std::vector<unsigned char> Write(Object& object, int options = 0)
    {
        StreamWriteTransfer writer(options);
        object.WriteToStream(writer);
        return writer.GetData();
    }
};

TEST_F(GameObjectStreamTest, AGameObjectRoundTripsItsFieldsAndComponentReferences)
{
    GameObject* source = MakeGameObject("Hero");
    SwitchBehaviour* behaviour = Add<SwitchBehaviour>(source);
    source->SetLayer(9);
    source->SetTagInternal(3);
    source->SetActive(true);
    const std::vector<unsigned char> bytes = Write(*source);
    // count, two 12-byte references, layer, "Hero" (4 + 4), tag, active flag, padding
    EXPECT_EQ(bytes.size(), 4u + 24u + 4u + 8u + 2u + 1u + 1u);

    GameObject* copy = NewObject<GameObject>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    copy->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponentAt(0), TransformOf(source));
    EXPECT_EQ(copy->GetComponentAt(1), behaviour);
    EXPECT_EQ(uint32_t(copy->GetComponentTypeIndexAt(1)), SwitchBehaviour::s_Type.runtimeTypeIndex);
    EXPECT_EQ(copy->GetLayer(), 9u);
    EXPECT_STREQ(copy->GetName(), "Hero");
    EXPECT_EQ(copy->GetTag(), 3);
    EXPECT_TRUE(copy->IsActive());
    Object::DestroyPersistentAware(copy);
}

TEST_F(GameObjectStreamTest, ReferencesToNothingOrToOtherObjectsReadAsEmptyEntries)
{
    GameObject* other = MakeGameObject("other");
    StreamWriteTransfer writer;
    writer.WriteCount(2);
    pptr_detail::TransferStreamWrite(other->GetInstanceID(), writer); // a game object, not a component
    pptr_detail::TransferStreamWrite(-999998, writer);                  // nothing
    writer.Write<uint32_t>(0);
    writer.WriteString("x", 1);
    writer.Write<uint16_t>(0);
    writer.Write<uint8_t>(1);
    writer.Align();

    GameObject* copy = NewObject<GameObject>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponentAt(0), nullptr);
    EXPECT_EQ(copy->GetComponentTypeIndexAt(1), 0);
    // An empty entry can be removed like any other.
    copy->RemoveComponentAt(0);
    ASSERT_EQ(copy->GetComponentCount(), 1u);
    EXPECT_EQ(copy->GetComponentAt(0), nullptr);
    // Empty entries are skipped by everything that walks the list.
    copy->OnLoaded(kDefaultAwakeFromLoad);
    copy->SetHideFlags(1);
    EXPECT_EQ(copy->QueryComponentByType(Object::GetTypeStatic()), nullptr);
    copy->SetActive(true);
    copy->SetActive(false);
    Object::DestroyPersistentAware(copy);
}

TEST_F(GameObjectStreamTest, ACountLargerThanTheStreamFailsWithoutReading)
{
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    GameObject* copy = NewObject<GameObject>();
    copy->SetName("kept");
    StreamReadTransfer reader(bytes, sizeof(bytes));
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetComponentCount(), 0u);
    EXPECT_STREQ(copy->GetName(), "kept");
    Object::DestroyPersistentAware(copy);
}

TEST_F(GameObjectStreamTest, CloningSkipsTheComponentListAndTheOwnerLink)
{
    GameObject* source = MakeGameObject("Hero");
    SwitchBehaviour* behaviour = Add<SwitchBehaviour>(source);
    const std::vector<unsigned char> gameObjectBytes = Write(*source, kTransferSkipComponents);
    EXPECT_EQ(gameObjectBytes.size(), 4u + 8u + 4u);
    const std::vector<unsigned char> behaviourBytes = Write(*behaviour, kTransferSkipComponents);
    EXPECT_EQ(behaviourBytes, (std::vector<unsigned char>{1, 0, 0, 0}));
}

TEST_F(GameObjectStreamTest, ABehaviourRoundTripsItsOwnerAndEnabledSwitch)
{
    GameObject* owner = MakeGameObject("owner");
    SwitchBehaviour* behaviour = Add<SwitchBehaviour>(owner);
    behaviour->SetEnabled(false);
    const std::vector<unsigned char> bytes = Write(*behaviour);
    EXPECT_EQ(bytes.size(), 12u + 4u);

    SwitchBehaviour* copy = NewObject<SwitchBehaviour>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetGameObject(), owner);
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_FALSE(copy->IsRegistered());

    // An owner reference to an object that is not a game object reads as empty.
    StreamWriteTransfer writer;
    pptr_detail::TransferStreamWrite(behaviour->GetInstanceID(), writer);
    writer.Write<uint8_t>(1);
    writer.Align();
    StreamReadTransfer wrongOwner(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(wrongOwner);
    EXPECT_EQ(copy->GetGameObject(), nullptr);
    EXPECT_TRUE(copy->GetEnabled());
    Object::DestroyPersistentAware(copy);
}
} // namespace
