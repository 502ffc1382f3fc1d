#include "Runtime/Scripting/ScriptThreadStorage.h"

#include <gtest/gtest.h>

#include <thread>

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

    // Another thread has its own values.
    void* seenByOther = &first;
    std::thread other([&] { seenByOther = storage.GetFirst(); });
    other.join();
    EXPECT_EQ(nullptr, seenByOther);

    storage.Reset();
    EXPECT_EQ(nullptr, storage.GetFirst());
    EXPECT_EQ(nullptr, storage.GetSecond());
}
