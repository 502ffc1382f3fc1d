#include "Runtime/PreloadManager/PreloadData.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/TestPersistentManager.h"

namespace
{
class PreloadDataTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterPreloadDataClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetPersistentManager(&m_Files);
    }
    void TearDown() override
    {
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        SetPersistentManager(nullptr);
        SetPreloadDataAssetsAccessor(nullptr);
        ObjectModelTest::TearDown();
    }
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        m_Created.push_back(object);
        return object;
    }

    TestPersistentManager m_Files;
    std::vector<Object*> m_Created;
};

TEST_F(PreloadDataTest, LoadingTheGlobalManagersLoadsTheListedAssetsInOrder)
{
    PreloadData* preload = Make<PreloadData>();
    for (int32_t id : {505, 501, 0, 503})
        preload->GetAssets().push_back(PPtr<Object>(id));
    m_Files.AddFileObject("globalgamemanagers.assets", 1, preload->GetInstanceID());

    EXPECT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0), "");
    EXPECT_EQ(m_Files.loadedObjects, (std::vector<int32_t>{505, 501, 0, 503}));
}

TEST_F(PreloadDataTest, TheAccessorAppendsAndIgnoresObjectsOfOtherClasses)
{
    PreloadData* preload = Make<PreloadData>();
    preload->GetAssets().push_back(PPtr<Object>(42));
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(7);
    CopyPreloadDataAssets(preload, ids);
    CopyPreloadDataAssets(Make<NamedObject>(), ids);
    CopyPreloadDataAssets(nullptr, ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 42);
}
} // namespace
