/*
 * Checks that the two stored pointers belong to one thread each, are hidden while an object is
 * read and come back afterwards, and are dropped for all threads by a reset. Two tests drive the
 * storage directly; the third goes through ReadObjectFromBytes with an object that records what it
 * sees. The storage is shared by the whole process and the tests store addresses of locals, so
 * each test resets it before those locals go away.
 */
#include "Runtime/Serialization/ScriptThreadStorage.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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
        // Empties both values when constructed and restores them when the block ends, so the
        // lifetime of this object marks the read.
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
    // seenByOther starts non-null, so null after the join proves that the thread looked and found
    // its own empty value.
    std::thread other([&] { seenByOther = storage.GetFirst(); });
    other.join();
    EXPECT_EQ(nullptr, seenByOther);

    storage.Reset();
    EXPECT_EQ(nullptr, storage.GetFirst());
    EXPECT_EQ(nullptr, storage.GetSecond());
}

// A reset drops the values of every thread: one that set them before it and reads after
// it, and one that starts after it.
TEST(ScriptThreadStorage, AResetDropsTheValuesOfThreadsRunningAndStartedAfterIt)
{
    ScriptThreadStorage& storage = ScriptThreadStorage::Get();
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    // Changes step under the mutex, so a waiting thread cannot miss the change between its test
    // and its sleep.
    auto advanceTo = [&](int next) {
        std::lock_guard<std::mutex> lock(mutex);
        step = next;
        changed.notify_all();
    };
    // Testing for at least the wanted step lets a thread that arrives late pass at once.
    auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step >= wanted; });
    };
    int first = 1, second = 2;
    void* seenBeforeReset = nullptr;
    // Starts with non-null values, so the nulls expected later must come from the running thread.
    ScriptThreadValues seenAfterReset{&first, &first};
    // Sets its values, reports step 1, and reads again only after step 2, by which time the main
    // thread has reset the storage.
    std::thread running([&] {
        storage.SetFirst(&first);
        storage.SetSecond(&second);
        seenBeforeReset = storage.GetFirst();
        advanceTo(1);
        waitFor(2);
        seenAfterReset = ScriptThreadValues{storage.GetFirst(), storage.GetSecond()};
    });
    waitFor(1);
    storage.SetFirst(&second);
    storage.Reset();
    advanceTo(2);
    // The join makes the thread's writes to the captured variables visible before they are
    // checked.
    running.join();
    EXPECT_EQ(&first, seenBeforeReset);
    EXPECT_EQ(nullptr, seenAfterReset.first);
    EXPECT_EQ(nullptr, seenAfterReset.second);
    EXPECT_EQ(nullptr, storage.GetFirst());

    ScriptThreadValues seenByNew{&first, &first};
    std::thread started([&] { seenByNew = storage.Take(); });
    started.join();
    EXPECT_EQ(nullptr, seenByNew.first);
    EXPECT_EQ(nullptr, seenByNew.second);
}

namespace
{
// Records the first value at the moment the object is read and takes nothing from the stream.
class ThreadValuesReader : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void ReadFromStream(StreamReadTransfer&) override { seenDuringRead = ScriptThreadStorage::Get().GetFirst(); }
    static inline TypeRecord s_Type;
    // Non-null until a read happens, so a read that never reached the object would fail the test.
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
    // Left empty, since the reader consumes no bytes.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ReadObjectFromBytes(*reader, bytes, 0);
    EXPECT_EQ(nullptr, reader->seenDuringRead);
    EXPECT_EQ(&first, ScriptThreadStorage::Get().GetFirst());
    ScriptThreadStorage::Get().Reset();
}
} // namespace
