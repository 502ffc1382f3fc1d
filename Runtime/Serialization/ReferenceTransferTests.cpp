/*
 * Passes object references through the transfer backends: building a type tree, writing a stream,
 * reading against a stored tree and remapping IDs. The checked-read tests share one path: a tree
 * describes the stored layout, a byte buffer holds the values, Init ties both to the transfer, and
 * the cached reader is ended after the read. Trees and bytes are mostly laid out by hand, so a
 * test can store a layout that differs from the one the reading code asks for. Tests that register
 * type converters or field renames clear them again, because those registrations are not tied to a
 * transfer object.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Registers the core classes so that references know their class names.
class ReferenceTransfer : public ObjectModelTest
{
};
} // namespace

TEST_F(ReferenceTransfer, TypeTreeOfAReference)
{
    PPtr<Object> reference(42);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    reference.TransferTypeTree(transfer, "m_Target", 0x40);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("PPtr<Object>", root.GetTypeName());
    // Four bytes of file ID plus eight of path ID, with no padding counted between them.
    EXPECT_EQ(12, root.GetNode().m_ByteSize);
    const TypeTreeIterator fileID = root.FirstChild();
    EXPECT_STREQ("m_FileID", fileID.GetName());
    EXPECT_STREQ("int", fileID.GetTypeName());
    EXPECT_EQ(0x800041u, fileID.GetNode().m_MetaFlag);
    EXPECT_STREQ("SInt64", fileID.NextSibling().GetTypeName());
    EXPECT_EQ(8, fileID.NextSibling().GetNode().m_ByteSize);
}

TEST_F(ReferenceTransfer, ANamedReferenceWrapsItsClassNameOnce)
{
    PPtr<Object> reference(42);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    TypeTreeFields fields(transfer);
    // The class name given here decides the stored type name, not the template argument: the
    // reference is a PPtr<Object>, yet the tree says Texture2D.
    fields.Reference("m_Texture", reference, "Texture2D");
    EXPECT_STREQ("PPtr<Texture2D>", tree.Root().GetTypeName());
    EXPECT_STREQ("m_FileID", tree.Root().FirstChild().GetName());

    // A name passed already wrapped would store "PPtr<PPtr<Texture2D>>": it stops the test build.
    EXPECT_EXIT(
        {
            TypeTree wrongTree;
            TypeTreeTransfer wrong(wrongTree, 0);
            TypeTreeFields wrongFields(wrong);
            wrongFields.Reference("m_Texture", reference, "PPtr<Texture2D>");
        },
        ::testing::ExitedWithCode(kDebugAssertionExitStatus), "class name is passed bare");
}

TEST_F(ReferenceTransfer, CheckedReadWithoutFileOptionTakesTheInstanceID)
{
    // Stored: the reference as its own tree, bytes written by the stream writer.
    PPtr<Object> written(-18);
    TypeTree tree;
    TypeTreeTransfer build(tree, 0);
    written.TransferTypeTree(build, "Base");
    StreamWriteTransfer writer;
    written.TransferStreamWrite(writer);
    const std::vector<unsigned char>& data = writer.GetData();
    ASSERT_EQ(12u, data.size());
    const dynamic_array<uint8_t> bytes(data.begin(), data.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    PPtr<Object> read;
    read.TransferCheckedRead(transfer, "Base");
    // With no options set, the stored file ID is taken as the instance ID itself, so -18 comes
    // back without any file mapping.
    EXPECT_EQ(-18, read.GetInstanceID());
    transfer.GetCachedReader().End();
}

TEST_F(ReferenceTransfer, RemapRewritesThroughTheFunctor)
{
    struct Doubling : GenerateIDFunctor
    {
        int32_t GenerateID(int32_t instanceID, uint32_t) override { return instanceID * 2; }
    } functor;
    // The transfer is handed the functor's address, so the functor is declared first and outlives
    // it.
    RemapTransfer transfer(0x4080, true);
    transfer.SetGenerateIDFunctor(&functor);
    PPtr<Object> reference(21);
    reference.TransferRemap(transfer, "m_Target");
    // The generated ID is written back into the reference itself: 21 * 2 = 42.
    EXPECT_EQ(42, reference.GetInstanceID());
}

TEST_F(ReferenceTransfer, StoredClassIDsConvertToClassesAndRenamesReachDerivedClasses)
{
    RegisterBuiltinTypeConverters();
    TypeTree tree;
    tree.SetName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "Holder");
    // Child order is byte order: m_Type covers bytes 0 to 3 and m_None bytes 4 to 7.
    for (const char* name : {"m_Type", "m_None"})
    {
        const TypeTreeIterator node = tree.AddChild(tree.Root());
        tree.SetName(node, name);
        tree.SetTypeName(node, "int");
        tree.GetNode(node).m_ByteSize = 4;
    }
    const int32_t objectID = Object::GetTypeStatic()->persistentTypeID;
    // Only the first four bytes are overwritten below; the last four stay 0xFF, so m_None is
    // stored as -1 and must read as null.
    dynamic_array<uint8_t> bytes(8, 0xFF);
    std::memcpy(bytes.data(), &objectID, 4);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    // Both variables start at the opposite of the expected result, so a read that leaves either
    // untouched fails the test.
    const TypeRecord* type = nullptr;
    const TypeRecord* none = Object::GetTypeStatic();
    // Opens the root so that the two names are looked up among its children; EndField closes it.
    transfer.BeginField("Base", "Holder", nullptr, false);
    transfer.TransferBasic(type, "m_Type", "Type*");
    transfer.TransferBasic(none, "m_None", "Type*");
    transfer.EndField();
    transfer.GetCachedReader().End();
    EXPECT_EQ(Object::GetTypeStatic(), type);
    EXPECT_EQ(nullptr, none);
    ClearTypeConverters();

    RegisterRenamedSerializedFieldForDerived("Object", "m_OldName", "m_NewName");
    // Registration takes the old name first, while the query takes the new name first.
    EXPECT_TRUE(IsRenamedSerializedField("NamedObject", "m_NewName", "m_OldName"));
    EXPECT_TRUE(IsRenamedSerializedField("Object", "m_NewName", "m_OldName"));
    EXPECT_FALSE(IsRenamedSerializedField("NamedObject", "m_NewName", "m_Other"));
    ClearRenamedSerializedFields();
}

TEST_F(ReferenceTransfer, ARenamedStoredFieldOfAReferenceIsFoundUnderTheReferencesTypeName)
{
    // A reference whose file ID field is stored under its former name: the lookup by the
    // rename goes through the type name the reference opened its field with.
    TypeTree tree;
    tree.SetName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "PPtr<EditorExtension>");
    const struct
    {
        const char* name;
        const char* type;
        int32_t size;
    } fields[] = {{"m_OldFileID", "int", 4}, {"m_PathID", "SInt64", 8}};
    for (const auto& field : fields)
    {
        const TypeTreeIterator node = tree.AddChild(tree.Root());
        tree.SetName(node, field.name);
        tree.SetTypeName(node, field.type);
        tree.GetNode(node).m_ByteSize = field.size;
    }
    const int32_t storedFileID = -26;
    // The path ID in bytes 4 to 11 stays zero; only the file ID carries a value.
    dynamic_array<uint8_t> bytes(12, 0);
    std::memcpy(bytes.data(), &storedFileID, 4);
    // Must be in place before the read, under exactly the type name of the reference being read.
    RegisterRenamedSerializedField("PPtr<EditorExtension>", "m_OldFileID", "m_FileID");
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    PPtr<EditorExtension> read;
    read.TransferCheckedRead(transfer, "Base");
    transfer.GetCachedReader().End();
    ClearRenamedSerializedFields();
    // The stored tree has no m_FileID, so -26 can arrive only through the rename.
    EXPECT_EQ(storedFileID, read.GetInstanceID());
}
