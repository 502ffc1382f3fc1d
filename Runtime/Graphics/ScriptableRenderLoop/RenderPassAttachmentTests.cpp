/*
 * Checks that the attachment class can be found by its persistent ID and that an instance adds no
 * data to a type tree or a byte stream. One object supplies the tree and the bytes, and a second
 * one is read from them.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPassAttachment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class RenderPassAttachmentTest : public ObjectModelTest
{
protected:
    // The type lookup and both NewObject calls in the test depend on this registration.
    void RegisterTestClasses() override { RegisterRenderPassAttachmentClass(); }
};
} // namespace

TEST_F(RenderPassAttachmentTest, RegistersUnderItsEngineNameAndStoresOnlyTheObjectBase)
{
    const TypeRecord* type = FindTypeByPersistentID(1571458007);
    ASSERT_EQ(RenderPassAttachmentObject::GetTypeStatic(), type);
    EXPECT_STREQ("RenderPassAttachment", type->className);

    RenderPassAttachmentObject* attachment = NewObject<RenderPassAttachmentObject>();
    TypeTree tree;
    BuildTypeTreeForObject(*attachment, tree, 0);
    TypeTreeIterator base = tree.Root().FirstChild();
    ASSERT_FALSE(base.IsNull());
    EXPECT_STREQ("Base", base.GetName());
    EXPECT_STREQ("[UNREGISTERED]", base.GetTypeName());
    // No child and no sibling: the base field is the whole tree, and Object puts nothing inside it
    // here.
    EXPECT_TRUE(base.FirstChild().IsNull());
    EXPECT_TRUE(base.NextSibling().IsNull());

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*attachment, bytes, 0);
    EXPECT_TRUE(bytes.empty());
    RenderPassAttachmentObject* copy = NewObject<RenderPassAttachmentObject>();
    // The checked read has to accept a tree that has a field together with a stream of zero bytes.
    EXPECT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    ReadObjectFromBytes(*copy, bytes, 0);
    Object::DestroyPersistentAware(attachment);
    Object::DestroyPersistentAware(copy);
}
