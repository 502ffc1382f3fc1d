/*
 * Checks the counting rules of the shared table and its effect on an actual unused-asset sweep.
 * The tests work on the one process-wide instance, so the fixture records the IDs retained through
 * it and drains the table in teardown, which keeps counts from leaking into the next test.
 */
#include "Runtime/Misc/AssetReferenceStorage.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/UnusedAssets.h"

namespace
{
class TestHeldAsset : public NamedObject
{
public:
    TestHeldAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class AssetReferenceStorageTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&TestHeldAsset::s_Type, NamedObject::GetTypeStatic(), "TestHeldAsset", "", "Core", 90101, sizeof(TestHeldAsset),
                             &ProduceObjectOfType<TestHeldAsset>});
    }
    void TearDown() override
    {
        AssetReferenceStorage& storage = AssetReferenceStorage::Get();
        // An ID retained twice is listed twice, and releasing one that is already gone changes
        // nothing, so this works even after a test released some itself. The loop ends only when
        // the table is empty, so tests must retain through the fixture helper.
        while (storage.size() != 0)
        {
            for (const int32_t id : m_Retained)
                storage.Release(id);
        }
        ObjectModelTest::TearDown();
    }
    void Retain(int32_t id)
    {
        AssetReferenceStorage::Get().Retain(id);
        m_Retained.push_back(id);
    }
    std::vector<int32_t> m_Retained;
};
} // namespace

TEST_F(AssetReferenceStorageTest, CountsRiseAndFallAndTheEntryGoesAtZero)
{
    AssetReferenceStorage& storage = AssetReferenceStorage::Get();
    EXPECT_EQ(&storage, &AssetReferenceStorage::Get());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&storage) % 16, 0u);
    // After these calls 7 counts 2 and -9 counts 1, which makes two entries; a negative ID is a
    // key like any other.
    Retain(7);
    Retain(7);
    Retain(-9);
    EXPECT_EQ(storage.GetCount(7), 2);
    storage.Release(7);
    EXPECT_EQ(storage.GetCount(7), 1);
    storage.Release(12345);  // not stored: nothing changes
    EXPECT_EQ(storage.size(), 2u);
    storage.Release(7);
    EXPECT_EQ(storage.GetCount(7), 0);
    EXPECT_EQ(storage.size(), 1u);
    storage.Release(-9);
    EXPECT_EQ(storage.size(), 0u);
}

TEST_F(AssetReferenceStorageTest, StoredIDsSurviveTheUnusedAssetSweep)
{
    TestHeldAsset* held = NewObject<TestHeldAsset>();
    held->SetPersistent(true);
    TestHeldAsset* loose = NewObject<TestHeldAsset>();
    loose->SetPersistent(true);
    const int32_t heldID = held->GetInstanceID();
    const int32_t looseID = loose->GetInstanceID();
    // Only one of the two objects gets a count, so the first sweep returns 1 for the loose one.
    Retain(heldID);

    LogCapture capture;
    EXPECT_EQ(CollectUnusedAssets(false, false), 1);
    EXPECT_NE(Object::IDToPointer(heldID), nullptr);
    EXPECT_EQ(Object::IDToPointer(looseID), nullptr);

    // With its last count gone the object is no longer a root, and the second sweep takes it.
    AssetReferenceStorage::Get().Release(heldID);
    EXPECT_EQ(CollectUnusedAssets(false, false), 1);
    EXPECT_EQ(Object::IDToPointer(heldID), nullptr);
}
