// The rich-text tag stack's two sets of operations, and the package's property setters.

#include "ScriptApi/RichText/Containers/RichTagStack.h"

#include <gtest/gtest.h>

#include <limits>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/Containers/RichTextPropertyUtility.h"

namespace
{
using RichText::RichTagStack;
using ScriptRuntime::Ref;

// Every test gets a fresh script domain, because the stack's items live in a script array and some
// tests also allocate script strings or engine objects.
class RichTagStackTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text container tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

// Remove answers the item left on top, not the one it takes off. With 1, 2, 3 stacked it gives 2,
// then 1, and a further call gives 1 again with index held at 1.
TEST_F(RichTagStackTest, RemoveNeverGoesBelowTheBaseItem)
{
    RichTagStack<int32_t> stack = RichTagStack<int32_t>::WithCapacity(8);
    stack.Reset(1);
    EXPECT_EQ(1, stack.Current());
    // With only the base item there is nothing below it, so Previous answers the base as well.
    EXPECT_EQ(1, stack.Previous());
    stack.Add(2);
    stack.Add(3);
    EXPECT_EQ(3, stack.Current());
    EXPECT_EQ(2, stack.Previous());
    EXPECT_EQ(2, stack.Remove());
    EXPECT_EQ(1, stack.Remove());
    EXPECT_EQ(1, stack.Remove());
    EXPECT_EQ(1, stack.index);
    EXPECT_EQ(1, stack.Current());
}

// Add works within the fixed capacity: on a full array it neither grows nor raises. With two slots
// 10 and 20 fit, 30 is lost, and index stays at 2.
TEST_F(RichTagStackTest, AnAddPastTheEndIsDropped)
{
    RichTagStack<float> stack = RichTagStack<float>::FromArray(ScriptRuntime::NewArray<float>(2));
    EXPECT_EQ(2, stack.capacity);
    stack.Reset(10);
    stack.Add(20);
    stack.Add(30);
    EXPECT_EQ(20, stack.Current());
    EXPECT_EQ(2, stack.index);
    EXPECT_EQ(10, stack.Remove()) << "the dropped item's remove takes the one below";
}

// Reset has to store its base item, so it needs at least one slot; a stack made with capacity 0
// can only be filled through Push.
TEST_F(RichTagStackTest, ResetOnAnEmptyArrayRaisesTheIndexError)
{
    RichTagStack<int32_t> stack = RichTagStack<int32_t>::WithCapacity(0);
    try
    {
        stack.Reset(1);
        // Reached only when Reset returns normally, so a missing exception fails the test instead
        // of passing unnoticed.
        FAIL() << "no error";
    }
    catch (const ScriptRuntime::ScriptException& error)
    {
        EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::GetObjectClass(error.GetException())->FullName());
    }
}

// Push and Pop follow other rules than Add and Remove: Push enlarges a full array, Pop answers the
// item it takes off, and index may fall to 0.
TEST_F(RichTagStackTest, PushGrowsAndPopRestoresTheDefaultItem)
{
    RichTagStack<int32_t> stack = RichTagStack<int32_t>::WithCapacity(0);
    stack.defaultItem = -7;
    // Peek on an empty stack answers defaultItem, while Pop on the same stack answers zero and
    // leaves index alone.
    EXPECT_EQ(-7, stack.Peek());
    EXPECT_EQ(0, stack.Pop()) << "an empty stack pops the zero value";
    EXPECT_EQ(0, stack.index);

    stack.Push(5);
    EXPECT_EQ(4, stack.capacity);
    EXPECT_EQ(4, stack.items->Length());
    // 5 to 8 fill the four slots, so pushing 9 is what doubles the capacity to 8.
    for (int32_t value : {6, 7, 8, 9})
        stack.Push(value);
    EXPECT_EQ(8, stack.capacity);
    EXPECT_EQ(5, stack.index);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(5 + i, (*stack.items)[i]) << "growth keeps the items in order";

    EXPECT_EQ(9, stack.Peek());
    EXPECT_EQ(9, stack.Pop());
    // Pop overwrites the slot it frees with defaultItem, here slot 4, which held 9.
    EXPECT_EQ(-7, (*stack.items)[4]);
    stack.Clear();
    EXPECT_EQ(-7, stack.Peek());
    EXPECT_EQ(5, (*stack.items)[0]) << "clearing keeps the array";
}

// For references the default item is null, so the slot Pop frees no longer holds the string.
TEST_F(RichTagStackTest, ReferenceItemsAreCountedInTheArray)
{
    RichTagStack<Ref<System::String>> stack = RichTagStack<Ref<System::String>>::WithCapacity(1);
    stack.Push(System::String::New("bold"));
    stack.Push(System::String::New("italic"));
    EXPECT_EQ(2, stack.capacity);
    EXPECT_EQ("italic", stack.Pop()->ToUtf8());
    EXPECT_EQ(nullptr, (*stack.items)[1].Get());
    EXPECT_EQ("bold", stack.Peek()->ToUtf8());
}

TEST_F(RichTagStackTest, PropertySettersStoreOnlyChanges)
{
    using RichText::RichTextPropertyUtility;
    // The two colours differ in alpha alone, which is enough to count as a change.
    NuvroEngine::Color color{1, 1, 1, 1};
    EXPECT_TRUE(RichTextPropertyUtility::SetColor(&color, NuvroEngine::Color{1, 1, 1, 0.5f}));
    EXPECT_FALSE(RichTextPropertyUtility::SetColor(&color, NuvroEngine::Color{1, 1, 1, 0.5f}));

    Ref<NuvroEngine::Object> current;
    EXPECT_FALSE(RichTextPropertyUtility::SetClass(&current, Ref<NuvroEngine::Object>()));
    Ref<NuvroEngine::Object> object = NuvroEngine::NewFakeEngineObject<NuvroEngine::Object>();
    EXPECT_TRUE(RichTextPropertyUtility::SetClass(&current, object));
    EXPECT_FALSE(RichTextPropertyUtility::SetClass(&current, object));

    // NaN never equals itself under ==, so a plain comparison would report a change on every call.
    float size = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(RichTextPropertyUtility::SetValue(&size, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(RichTextPropertyUtility::SetValue(&size, 12.0f));
    bool flag = false;
    EXPECT_FALSE(RichTextPropertyUtility::SetValue(&flag, false));
    EXPECT_TRUE(RichTextPropertyUtility::SetEquatable(&flag, true));
}
} // namespace
