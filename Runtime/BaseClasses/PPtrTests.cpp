/*
 * Checks how references resolve to objects and which exact bytes they take, in memory copies and
 * in files, in both byte orders. A test persistent manager supplies the loadable objects and the
 * ID pairs, and its read count shows whether a dereference reached it.
 */
#include "Runtime/BaseClasses/PPtr.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestPersistentManager.h"

namespace
{
class PPtrTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The base fixture's TearDown clears this pointer before m_Files is destroyed with the
        // fixture.
        SetPersistentManager(&m_Files);
    }
    TestPersistentManager m_Files;
};

std::vector<unsigned char> WriteReference(int32_t instanceID, int options)
{
    StreamWriteTransfer writer(options);
    PPtr<Object>(instanceID).TransferStreamWrite(writer);
    return writer.GetData();
}

int32_t ReadReference(const std::vector<unsigned char>& data, int options)
{
    StreamReadTransfer reader(data.data(), data.size(), options);
    PPtr<Object> reference;
    reference.TransferStreamRead(reader);
    return reference.GetInstanceID();
}

TEST_F(PPtrTest, DereferenceFindsLiveObjectsAndNeverLoadsNullOrDestroyedOnes)
{
    EXPECT_EQ(PPtr<Object>().Get(), nullptr);
    EXPECT_EQ(m_Files.readCount, 0);

    TagManager* manager = NewObject<TagManager>();
    const int32_t id = manager->GetInstanceID();
    EXPECT_EQ(PPtr<TagManager>(manager).Get(), manager);
    // The type check accepts derived classes, so a reference to a base class finds the same
    // object.
    EXPECT_EQ(PPtr<GameManager>(id).Get(), manager);
    EXPECT_EQ(PPtr<NamedObject>(id).Get(), nullptr) << "a reference of another type reads null";
    EXPECT_EQ(m_Files.readCount, 0);

    Object::DestroyPersistentAware(manager);
    EXPECT_EQ(PPtr<TagManager>(id).Get(), nullptr);
    EXPECT_EQ(m_Files.readCount, 0) << "a destroyed run-time object is not loaded";
}

TEST_F(PPtrTest, PositiveIDsLoadThroughThePersistentManager)
{
    // Nothing is loadable under 8, so the result is null, but the attempt is still counted.
    EXPECT_EQ(PPtr<Object>::Dereference(8), nullptr);
    EXPECT_EQ(m_Files.readCount, 1);
    TagManager* loaded = NewObject<TagManager>();
    // The object's own ID is a negative run-time one, so 10 misses the registry and must come from
    // the manager.
    m_Files.AddLoadable(10, loaded);
    EXPECT_EQ(PPtr<Object>::Dereference(10), loaded);
    EXPECT_EQ(PPtr<Object>::DereferenceThreadSafe(10, true), loaded);
    Object::DestroyPersistentAware(loaded);
}

TEST_F(PPtrTest, InMemoryFormKeepsTheInstanceIDAndWritesPathIDZero)
{
    const std::vector<unsigned char> data = WriteReference(-12, 0);
    const std::vector<unsigned char> expected = {0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(data, expected);
    EXPECT_EQ(ReadReference(data, 0), -12);
}

TEST_F(PPtrTest, FileFormConvertsThroughFileAndPathIDs)
{
    // Every byte of the path ID differs, so a misplaced byte shows up in the comparison.
    m_Files.AddReference(40, 2, 0x0102030405060708);
    const std::vector<unsigned char> data = WriteReference(40, kSerializedFile);
    const std::vector<unsigned char> expected = {2, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(data, expected);
    EXPECT_EQ(ReadReference(data, kSerializedFile), 40);

    // An object the persistent manager does not know is written as (0, 0): null.
    const std::vector<unsigned char> unknown = WriteReference(-30, kSerializedFile);
    EXPECT_EQ(unknown, std::vector<unsigned char>(12, 0));
    EXPECT_EQ(ReadReference(unknown, kSerializedFile), 0);
}

TEST_F(PPtrTest, BigEndianFieldsAreSwappedAsWholes)
{
    m_Files.AddReference(40, 2, 0x0102030405060708);
    // Each field is reversed on its own: 2 becomes 0, 0, 0, 2 and the path ID runs from 1 to 8.
    // Reversing the 12 bytes as one block would put the path ID first.
    const std::vector<unsigned char> bigEndian = {0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ReadReference(bigEndian, kSerializedFile | kSwapEndianess), 40);
    EXPECT_EQ(WriteReference(40, kSerializedFile | kSwapEndianess), bigEndian);
}

TEST_F(PPtrTest, TruncatedReferenceReadsAsNull)
{
    // The file ID is complete and reads -12, but only one of the path ID's eight bytes follows.
    // Without the failure check the in-memory read would return -12.
    const std::vector<unsigned char> data = {0xF4, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(ReadReference(data, 0), 0);
}
} // namespace
