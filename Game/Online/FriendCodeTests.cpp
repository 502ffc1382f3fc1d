// The friend code: its display form for short, full and long codes, the check of length and
// alphabet, and new codes that pass the check and leave the script random state alone.

#include "Game/Online/FriendCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Online::FriendCode;
using ScriptRuntime::Ref;

class FriendCodeTest : public ScriptLoopTest
{
protected:
    static std::string Format(const char* code) { return FriendCode::Format(System::String::New(code))->ToUtf8(); }
    static bool IsValid(const char* code) { return FriendCode::IsValid(System::String::New(code).Get()); }
};

TEST_F(FriendCodeTest, FormatGroupsTheFirstTwelveCharactersInFoursWithBlanksForMissingOnes)
{
    const struct
    {
        const char* code;
        const char* display;
    } cases[] = {
        {"", "    -    -    "},
        {"ABCDE", "ABCD-E   -    "},
        {"ABCDEFGHJKLM", "ABCD-EFGH-JKLM"},
        {"ABCDEFGHJKLMNP", "ABCD-EFGH-JKLM"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.display, Format(c.code)) << c.code;
        EXPECT_EQ(FriendCode::DisplayLength, static_cast<int32_t>(std::string(c.display).size()));
    }
}

TEST_F(FriendCodeTest, FormatOfAMissingCodeIsANullReferenceError)
{
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { FriendCode::Format(nullptr); }));
}

TEST_F(FriendCodeTest, OnlyTwelveCharactersOfTheAlphabetAreValid)
{
    const struct
    {
        const char* code;
        bool valid;
    } cases[] = {
        {"ABCDEFGHJKLM", true},
        {"23456789ABCD", true},
        {"ABCDEFGHJKL", false},
        {"ABCDEFGHJKLMN", false},
        {"ABCDEFGHJKL0", false},
        {"ABCDEFGHJKLi", false},
        {"abcdefghjklm", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, IsValid(c.code)) << c.code;
    EXPECT_FALSE(FriendCode::IsValid(nullptr));
    EXPECT_FALSE(FriendCode::IsValidChar(u'O'));
    EXPECT_FALSE(FriendCode::IsValidChar(u'\u00c4'));
    EXPECT_TRUE(FriendCode::IsValidChar(u'Z'));
}

TEST_F(FriendCodeTest, NewCodesAreValidAndDifferAndDrawNothingFromTheScriptRandomState)
{
    RegisterRandomInternalCalls();
    NuvroEngine::Random::InitState(77);
    const NuvroEngine::Random::State seeded = NuvroEngine::Random::state();
    std::set<std::string> codes;
    for (int i = 0; i < 20; ++i)
    {
        Ref<System::String> code = FriendCode::Generate();
        EXPECT_TRUE(FriendCode::IsValid(code.Get())) << code->ToUtf8();
        codes.insert(code->ToUtf8());
    }
    // 20 draws of 60 bits: a repeat would mean the codes are not random.
    EXPECT_EQ(20u, codes.size());
    // Seeded battle streams are not moved on by a new code.
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(0, std::memcmp(&seeded, &after, sizeof(seeded)));
}
} // namespace
