// The string builder: appends across growth, reads by index, clearing, and the errors of
// a negative capacity and an index outside the text.

#include "Platform/ScriptRuntime/ScriptStringBuilder.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

namespace
{
using ScriptRuntime::Ref;
using System::Text::StringBuilder;

TEST_F(ScriptRuntimeTest, StringBuilderAppendsPastItsCapacityAndKeepsWhatItHad)
{
    Ref<StringBuilder> builder = ScriptRuntime::New<StringBuilder>(2);
    builder->Append(System::String::New("ab"))->Append(u'c')->Append(nullptr)->Append(System::String::New(std::string(40, 'x')));
    EXPECT_EQ(43, builder->Length());
    EXPECT_GE(builder->Capacity(), 43);
    EXPECT_EQ("abc" + std::string(40, 'x'), builder->ToString()->ToUtf8());
    EXPECT_EQ(u'c', builder->Chars(2));

    builder->Clear()->Append(u'\xD83D')->Append(u'\xDE00');
    EXPECT_EQ(2, builder->Length());
    EXPECT_EQ(std::u16string(u"\xD83D\xDE00"), std::u16string(builder->View()));
    EXPECT_EQ("", ScriptRuntime::New<StringBuilder>()->ToString()->ToUtf8());
}

TEST_F(ScriptRuntimeTest, StringBuilderErrors)
{
    Ref<StringBuilder> builder = ScriptRuntime::New<StringBuilder>();
    builder->Append(System::String::New("abc"));
    // A unit past the text is outside it even where the capacity has room.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->Chars(3); }));
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->Chars(-1); }));
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([] { ScriptRuntime::New<StringBuilder>(-1); }));
}
} // namespace
