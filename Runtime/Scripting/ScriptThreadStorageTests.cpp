#include "Runtime/Serialization/ScriptThreadStorage.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/ObjectSerialization.h"

TEST(ScriptThreadStorage, ReadsTakeBothValuesAndPutThemBackPerThread)
{
    ScriptThreadStorage& storage = ScriptThreadStorage::Get();
    int first = 1, second = 2;
    storage.SetFirst(&first);
    storage.SetSecond(&second);
    {
        ScriptThreadValuesCleared cleared;
        EXPECT_EQ(nullptr, storage.GetFirst());
        EXPECT_EQ(nullptr, storage.GetSecond());
        int nested = 3;
        storage.SetFirst(&nested);  // a value set during the read is dropped after it
    }
    EXPECT_EQ(&first, storage.GetFirst());
    EXPECT_EQ(&second, storage.GetSecond());

    // Values that were null before the read are null again after it, whatever it set.
    storage.SetFirst(nullptr);
    {
        ScriptThreadValuesCleared cleared;
        int nested = 4;
        storage.SetFirst(&nested);
        storage.SetSecond(&nested);
    }
    EXPECT_EQ(nullptr, storage.GetFirst());
    EXPECT_EQ(&second, storage.GetSecond());
    storage.SetSecond(nullptr);
    {
        ScriptThreadValuesCleared cleared;
        int nested = 5;
        storage.SetSecond(&nested);
    }
    EXPECT_EQ(nullptr, storage.GetSecond());

    // Another thread has its own values.
    void* seenByOther = &first;
    std::thread other([&] { seenByOther = storage.GetFirst(); });
    other.join();
    EXPECT_EQ(nullptr, seenByOther);

    storage.Reset();
    EXPECT_EQ(nullptr, storage.GetFirst());
    EXPECT_EQ(nullptr, storage.GetSecond());
}

namespace
{
class ThreadValuesReader : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void ReadFromStream(StreamReadTransfer&) override { seenDuringRead = ScriptThreadStorage::Get().GetFirst(); }
    static inline TypeRecord s_Type;
    void* seenDuringRead = reinterpret_cast<void*>(1);
};

class ScriptThreadStorageReadTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&ThreadValuesReader::s_Type, EditorExtension::GetTypeStatic(), "ThreadValuesReader", "", "Core", 90301,
                             sizeof(ThreadValuesReader), &ProduceObjectOfType<ThreadValuesReader>});
    }
};

TEST_F(ScriptThreadStorageReadTest, AnObjectReadSeesNeitherValue)
{
    ThreadValuesReader* reader = NewObject<ThreadValuesReader>();
    ASSERT_NE(nullptr, reader);
    int first = 1;
    ScriptThreadStorage::Get().SetFirst(&first);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ReadObjectFromBytes(*reader, bytes, 0);
    EXPECT_EQ(nullptr, reader->seenDuringRead);
    EXPECT_EQ(&first, ScriptThreadStorage::Get().GetFirst());
    ScriptThreadStorage::Get().Reset();
}
} // namespace
