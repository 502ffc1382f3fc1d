// The text of a list: each element's text form joined, null lists and elements read
// "null", numbers written as the class library writes them.

#include "ScriptApi/CoreModule/ListText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using ScriptRuntime::Ref;
template<typename T>
using ListTextList = System::Collections::Generic::List<T>;

class ListTextTest : public ScriptHostTest
{
protected:
    template<typename T>
    static Ref<ListTextList<T>> ListOf(const std::vector<T>& values)
    {
        Ref<ListTextList<T>> list = ScriptRuntime::New<ListTextList<T>>();
        // For bool, std::vector yields proxy objects rather than references; the const reference
        // to T turns each into a real bool before it is added.
        for (const T& value : values)
            list->Add(value);
        return list;
    }
    // An empty optional stands for a null string, which keeps it apart from the empty string "".
    static Ref<ListTextList<Ref<System::String>>> Strings(const std::vector<std::optional<std::string>>& values)
    {
        Ref<ListTextList<Ref<System::String>>> list = ScriptRuntime::New<ListTextList<Ref<System::String>>>();
        for (const std::optional<std::string>& value : values)
            list->Add(value.has_value() ? System::String::New(*value) : Ref<System::String>());
        return list;
    }
    // A null result gets a text of its own, so that it cannot pass for "null" or for the empty
    // text, both of which are expected below.
    static std::string Text(const Ref<System::String>& text) { return text.Get() != nullptr ? text->ToUtf8() : "(no text)"; }
};

TEST_F(ListTextTest, ElementsAreJoinedByTheirTextForms)
{
    using NuvroEngine::JoinListText;
    EXPECT_EQ("1, -22, 0", Text(JoinListText(ListOf<int32_t>({1, -22, 0}).Get())));
    // A whole float is written without a decimal point: 2.0 gives "2".
    EXPECT_EQ("0.5, 2", Text(JoinListText(ListOf<float>({0.5f, 2.0f}).Get())));
    EXPECT_EQ("True, False", Text(JoinListText(ListOf<bool>({true, false}).Get())));
    EXPECT_EQ("7", Text(JoinListText(ListOf<int32_t>({7}).Get()))) << "one element, no separator";
    EXPECT_EQ("", Text(JoinListText(ListOf<int32_t>({}).Get()))) << "an empty list is empty text";
    // The empty string still takes its place, hence the two separators in a row, while the null
    // element is spelled out.
    EXPECT_EQ("a, null, , d", Text(JoinListText(Strings({"a", std::nullopt, "", "d"}).Get()))) << "a null element reads as a null list";
    // T is named here because a bare nullptr gives the compiler nothing to deduce it from.
    EXPECT_EQ("null", Text(JoinListText<int32_t>(nullptr)));
    EXPECT_EQ("null", Text(JoinListText<Ref<System::String>>(nullptr)));
}
} // namespace
