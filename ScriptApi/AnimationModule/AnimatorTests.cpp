// The animator's script side against the fake call table: what each overload hands the
// engine, the records it zeroes, the record helpers, the parameter record's equality,
// and the entry points the engine calls by name.

#include "ScriptApi/AnimationModule/Animator.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::Animator;
using NuvroEngine::AnimatorStateInfo;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// The fake table is keyed by the full signature text, parameter types included. The same constants
// begin the expected call texts, so what is registered and what is expected use one spelling.
constexpr const char* kStringToHash = "NuvroEngine.Animator::StringToHash(System.String)";
constexpr const char* kPlay = "NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single)";
constexpr const char* kCrossFade = "NuvroEngine.Animator::CrossFade(System.Int32,System.Single,System.Int32,System.Single,System.Single)";
constexpr const char* kGetStateInfo = "NuvroEngine.Animator::GetAnimatorStateInfo(System.Int32,NuvroEngine.StateInfoIndex,NuvroEngine.AnimatorStateInfo&)";

// zlib's CRC-32 of the UTF-8 bytes: the hash the engine gives.
int32_t Crc(const std::string& text)
{
    // uLong can be 64 bits wide, so the value is narrowed to 32 bits first and only then read as
    // signed. 0xCBF43926 becomes -873187034, the form a System.Int32 hash has on the script side.
    return static_cast<int32_t>(static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()))));
}

// Null stays a null reference while "" becomes a real empty string object, so the case tables can
// tell the two apart.
Ref<System::String> Text(const char* text)
{
    return text != nullptr ? System::String::New(text) : Ref<System::String>();
}

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain comes first because the steps after it create script objects and entries that
        // belong to the runtime.
        ScriptRuntime::InitializeDomain("Animator tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // This entry has a body because the overloads pass its result on to Play and CrossFade.
        // Null is answered with 0 here, as no bytes can be read from it.
        m_Fakes->Add<int32_t(System::String*)>(kStringToHash, [](System::String* name) { return name != nullptr ? Crc(name->ToUtf8()) : 0; });
        // Play and CrossFade return nothing, so they are registered without a body: the tests only
        // need the recorded name, receiver and arguments.
        m_Fakes->Add<void(Object*, int32_t, int32_t, float)>(kPlay);
        m_Fakes->Add<void(Object*, int32_t, float, int32_t, float, float)>(kCrossFade);
        m_Animator = NuvroEngine::NewFakeEngineObject<Animator>();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse of the setup order: the animator reference is dropped and
        // the fake table removed while the runtime still exists.
        m_Animator = nullptr;
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // What the body raised, "class: message", or "" when it returned.
    static std::string RaisedBy(const std::function<void()>& body)
    {
        // Only script exceptions are turned into text. Any other C++ exception passes through and
        // fails the test in the framework.
        try
        {
            body();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            // The cast relies on every raised script object deriving from System::Exception, which
            // is where m_Message lives.
            auto* thrown = static_cast<System::Exception*>(exception.GetException());
            return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (System::String::Utf8Of(thrown->m_Message));
        }
        // A body that returns normally gives "", which cannot be confused with a raised error,
        // since that text holds at least the ": " separator.
        return "";
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<Animator> m_Animator;
};

// Each case compares the complete list of engine calls, in order. An overload that hashes twice,
// skips the hash or forwards to the wrong entry therefore fails, even if its last call looks
// right.
TEST_F(AnimatorTest, OverloadsHashNamesOnTheScriptSideAndPassTheirDefaults)
{
    using Object = ScriptRuntime::Object;
    // These entries are needed by this test alone, so they are added here and not in SetUp. The
    // string overloads of SetFloat, SetBool and the triggers hand the name over as it is, in
    // contrast to Play and CrossFade, which hash it first.
    m_Fakes->Add<void(Object*, System::String*, float)>("NuvroEngine.Animator::SetFloatString(System.String,System.Single)");
    m_Fakes->Add<void(Object*, int32_t, float)>("NuvroEngine.Animator::SetFloatID(System.Int32,System.Single)");
    m_Fakes->Add<void(Object*, System::String*, bool)>("NuvroEngine.Animator::SetBoolString(System.String,System.Boolean)");
    m_Fakes->Add<void(Object*, System::String*)>("NuvroEngine.Animator::SetTriggerString(System.String)");
    m_Fakes->Add<void(Object*, System::String*)>("NuvroEngine.Animator::ResetTriggerString(System.String)");
    m_Fakes->Add<void(Object*, int32_t)>("NuvroEngine.Animator::SetTriggerID(System.Int32)");
    // Call texts print the hash as a signed decimal, so the expected text is built from the signed
    // value as well.
    const std::string run = std::to_string(Crc("Run"));
    const std::string hash = std::string(kStringToHash) + " \"Run\"";
    // Play("Run") must give two calls: StringToHash with "Run", then Play with the hash, layer -1
    // and time -inf. Play(42) gives only the second, with 42 in place of the hash. For CrossFade
    // the omitted arguments become layer -1, offset -inf and a last value of 0; in the row with
    // four arguments only that last 0 is filled in.
    const struct
    {
        const char* what;
        std::function<void(Animator&)> call;
        std::vector<std::string> engineCalls;
    } cases[] = {
        {"Play(name)", [](Animator& a) { a.Play(Text("Run")); }, {hash, std::string(kPlay) + " " + run + " -1 -inf"}},
        {"Play(name, layer, 0)", [](Animator& a) { a.Play(Text("Run"), 1, 0.0f); }, {hash, std::string(kPlay) + " " + run + " 1 0"}},
        {"Play(null)", [](Animator& a) { a.Play(Text(nullptr)); }, {std::string(kStringToHash) + " null", std::string(kPlay) + " 0 -1 -inf"}},
        {"Play(hash)", [](Animator& a) { a.Play(42); }, {std::string(kPlay) + " 42 -1 -inf"}},
        {"CrossFade(name, d)", [](Animator& a) { a.CrossFade(Text("Run"), 0.2f); }, {hash, std::string(kCrossFade) + " " + run + " 0.2 -1 -inf 0"}},
        {"CrossFade(hash, d)", [](Animator& a) { a.CrossFade(Crc("Run"), 0.2f); }, {std::string(kCrossFade) + " " + run + " 0.2 -1 -inf 0"}},
        {"CrossFade(name, d, layer, offset)", [](Animator& a) { a.CrossFade(Text("Run"), 0.2f, 2, 0.5f); },
         {hash, std::string(kCrossFade) + " " + run + " 0.2 2 0.5 0"}},
        {"CrossFade(all five)", [](Animator& a) { a.CrossFade(Text("Run"), 0.2f, 2, 0.5f, 0.25f); },
         {hash, std::string(kCrossFade) + " " + run + " 0.2 2 0.5 0.25"}},
        {"SetFloat(name)", [](Animator& a) { a.SetFloat(Text("Speed"), 1.5f); },
         {"NuvroEngine.Animator::SetFloatString(System.String,System.Single) \"Speed\" 1.5"}},
        {"SetFloat(id)", [](Animator& a) { a.SetFloat(7, 1.5f); }, {"NuvroEngine.Animator::SetFloatID(System.Int32,System.Single) 7 1.5"}},
        {"SetBool(name)", [](Animator& a) { a.SetBool(Text("Dead"), true); },
         {"NuvroEngine.Animator::SetBoolString(System.String,System.Boolean) \"Dead\" true"}},
        {"SetTrigger(name)", [](Animator& a) { a.SetTrigger(Text("Hit")); }, {"NuvroEngine.Animator::SetTriggerString(System.String) \"Hit\""}},
        {"SetTrigger(id)", [](Animator& a) { a.SetTrigger(9); }, {"NuvroEngine.Animator::SetTriggerID(System.Int32) 9"}},
        {"ResetTrigger(name)", [](Animator& a) { a.ResetTrigger(Text("Hit")); }, {"NuvroEngine.Animator::ResetTriggerString(System.String) \"Hit\""}},
    };
    for (const auto& c : cases)
    {
        // The record is shared by the whole test, so without this each case would also see the
        // calls of the cases before it.
        m_Fakes->ClearCalls();
        c.call(*m_Animator);
        EXPECT_EQ(c.engineCalls, m_Fakes->CallTexts()) << c.what;
        for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->Calls())
        {
            // StringToHash is static and has no animator to compare with. All other recorded calls
            // must have gone to this very animator.
            if (call.name != kStringToHash)
            {
                EXPECT_EQ(m_Animator.Get(), call.receiver) << c.what;
            }
        }
    }
}

// The wrapper and the fake are both exercised here: null gets 0 from the fake's own branch, while
// an empty string gets it from the CRC of zero bytes.
TEST_F(AnimatorTest, StringToHashIsTheEnginesCrcAndNullOrEmptyGiveZero)
{
    EXPECT_EQ(0, Animator::StringToHash(nullptr));
    EXPECT_EQ(0, Animator::StringToHash(Text("")));
    // This is the usual check value of CRC-32 for the input "123456789". It ties the result to a
    // known constant, whereas the next line compares against the same helper that the fake uses.
    EXPECT_EQ(static_cast<int32_t>(0xCBF43926u), Animator::StringToHash(Text("123456789")));
    EXPECT_EQ(Crc("Base Layer.Run"), Animator::StringToHash(Text("Base Layer.Run")));
}

// The wrappers return a record by value and do not report the engine's false. A caller can
// recognise an unanswered query only by its zero content, so the record has to be cleared before
// the call.
TEST_F(AnimatorTest, QueriesTheEngineCannotAnswerGiveAllZeroRecords)
{
    // An animator with two layers that is in no transition: the engine fills the current
    // state of layers 0 and 1 and leaves every other record as it was handed over.
    AnimatorStateInfo seen{};
    // The body captures locals by reference, so it may only be called while this test function is
    // running.
    m_Fakes->Add<bool(Object*, int32_t, NuvroEngine::StateInfoIndex, AnimatorStateInfo*)>(
        kGetStateInfo, [&](Object*, int32_t layer, NuvroEngine::StateInfoIndex index, AnimatorStateInfo* info) {
            // The incoming record is copied before anything is written to it. After each query,
            // seen shows what the wrapper handed over, separately from what it returned.
            seen = *info;
            // Only index CurrentState with layer 0 or 1 is answered. Layers 5 and -3 and the next
            // state all leave here with the record untouched.
            if (index != NuvroEngine::StateInfoIndex::CurrentState || layer < 0 || layer >= 2)
                return false;
            *info = AnimatorStateInfo{Crc("Run"), Crc("Base Layer"), Crc("Base Layer.Run"), 0.5f, 2.0f, 1.0f, 1.0f, 0, 1};
            return true;
        });
    // No body is given, so nothing fills the transition record and its fields must come back as
    // the wrapper prepared them.
    m_Fakes->Add<bool(Object*, int32_t, NuvroEngine::AnimatorTransitionInfo*)>(
        "NuvroEngine.Animator::GetAnimatorTransitionInfo(System.Int32,NuvroEngine.AnimatorTransitionInfo&)");

    // The answered query runs first. It proves that filled records do reach the caller, so the
    // zeros checked later are not just the result of a wrapper that drops everything.
    const AnimatorStateInfo current = m_Animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(0.5f, current.normalizedTime());
    EXPECT_TRUE(current.IsName(Text("Run")));
    const AnimatorStateInfo zero{};
    const struct
    {
        const char* what;
        std::function<AnimatorStateInfo()> query;
    } cases[] = {
        {"next state without a transition", [&] { return m_Animator->GetNextAnimatorStateInfo(0); }},
        {"layer 5 of two", [&] { return m_Animator->GetCurrentAnimatorStateInfo(5); }},
        {"layer -3", [&] { return m_Animator->GetCurrentAnimatorStateInfo(-3); }},
    };
    for (const auto& c : cases)
    {
        const AnimatorStateInfo info = c.query();
        // Comparing bytes covers the whole record, including fields that no assertion names. The
        // filled query ran earlier, so a record reused without clearing would show up here.
        EXPECT_EQ(0, std::memcmp(&zero, &seen, sizeof(zero))) << c.what << ": the record is zeroed before the call";
        EXPECT_EQ(0, std::memcmp(&zero, &info, sizeof(zero))) << c.what;
        // All three hashes are 0 in an unanswered record and the hash of "Run" is not, so the name
        // cannot match.
        EXPECT_FALSE(info.IsName(Text("Run"))) << c.what;
    }
    const NuvroEngine::AnimatorTransitionInfo transition = m_Animator->GetAnimatorTransitionInfo(0);
    EXPECT_EQ(0, transition.fullPathHash());
    EXPECT_FALSE(transition.m_HasFixedDuration);
    EXPECT_EQ(0.0f, transition.m_Duration);
    // Calls are kept in the order they were made: entry 0 is the current state query above and
    // entry 1 the first row of the table, the next state of layer 0.
    const std::vector<ScriptRuntime::FakeCallRecord> queries = m_Fakes->CallsOf(kGetStateInfo);
    // The assertion ends the test when there are fewer than two entries, because the lines below
    // index both.
    ASSERT_LE(2u, queries.size());
    // The text lists the layer, then the index, then & for the record passed by reference.
    EXPECT_EQ(std::string(kGetStateInfo) + " 0 0 &", queries[0].Text()) << "the current state is index 0";
    EXPECT_EQ(std::string(kGetStateInfo) + " 0 1 &", queries[1].Text()) << "the next state is index 1";
}

// IsName compares the hash of the name with the three hashes in the record. Null and "" both hash
// to 0, so they match exactly when one of the three is 0.
TEST_F(AnimatorTest, IsNameMatchesAnyOfTheThreeHashesAndNullOnlyAZeroHash)
{
    // The first three fields are the hashes and the rest play no part in the comparison, so they
    // stay 0.
    const AnimatorStateInfo full{Crc("Run"), Crc("Base Layer"), Crc("Base Layer.Run"), 0, 0, 0, 0, 0, 0};
    // Here the second hash is 0, which makes null and "" match. "Walk" still fails, so one zero
    // hash does not make the record match every name.
    const AnimatorStateInfo withZero{Crc("Run"), 0, Crc("Base Layer.Run"), 0, 0, 0, 0, 0, 0};
    const struct
    {
        const AnimatorStateInfo* info;
        const char* name;
        bool expected;
    } cases[] = {
        {&full, "Run", true},        {&full, "Base Layer", true}, {&full, "Base Layer.Run", true}, {&full, "Walk", false},
        {&full, nullptr, false},     {&full, "", false},          {&withZero, nullptr, true},      {&withZero, "", true},
        {&withZero, "Walk", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.info->IsName(Text(c.name))) << (c.name != nullptr ? c.name : "null");
}

TEST_F(AnimatorTest, ParameterRecordsAreEqualByNameKindAndDefaultsAndNaNNeverEquals)
{
    // Fields are set directly on a new object, so each call gives a separate instance and equality
    // cannot come from sharing one.
    auto make = [](const char* name, int32_t type, float defaultFloat, int32_t defaultInt, bool defaultBool) {
        Ref<NuvroEngine::AnimatorControllerParameter> parameter = ScriptRuntime::New<NuvroEngine::AnimatorControllerParameter>();
        parameter->m_Name = Text(name);
        parameter->m_Type = type;
        parameter->m_DefaultFloat = defaultFloat;
        parameter->m_DefaultInt = defaultInt;
        parameter->m_DefaultBool = defaultBool;
        return parameter;
    };
    Ref<NuvroEngine::AnimatorControllerParameter> fresh = ScriptRuntime::New<NuvroEngine::AnimatorControllerParameter>();
    ASSERT_NE(nullptr, fresh->name().Get());
    EXPECT_EQ(0, fresh->name()->Length()) << "a new parameter's name is empty, not null";

    // The rows that differ change exactly one field of this record, so a comparison that left that
    // field out would fail in its own row. The names "Speed" and "speed" also show that case
    // matters.
    auto speed = make("Speed", 1, 0.5f, 0, false);
    const struct
    {
        const char* what;
        // The reference has the base type so that one table can hold parameters, a null and a
        // string, and it keeps each object alive until the loop has used it.
        Ref<Object> other;
        bool equal;
    } cases[] = {
        {"same fields", make("Speed", 1, 0.5f, 0, false), true},
        {"other name", make("speed", 1, 0.5f, 0, false), false},
        {"other kind", make("Speed", 3, 0.5f, 0, false), false},
        {"other float", make("Speed", 1, 0.25f, 0, false), false},
        {"other int", make("Speed", 1, 0.5f, 1, false), false},
        {"other bool", make("Speed", 1, 0.5f, 0, true), false},
        {"null", nullptr, false},
        {"other class", Text("Speed"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, speed->Equals(c.other.Get())) << c.what;
    // A NaN compares unequal to every float, itself included, so two records with otherwise
    // identical fields are unequal.
    auto nan = make("Speed", 1, NAN, 0, false);
    EXPECT_FALSE(nan->Equals(make("Speed", 1, NAN, 0, false).Get()));
    // Passing the same object also shows that Equals takes no shortcut for identical references.
    EXPECT_FALSE(nan->Equals(nan.Get())) << "not even to itself";
    // Kind and all three defaults differ here, yet the hashes agree. That is compatible with
    // Equals, since equal records have equal names.
    EXPECT_EQ(speed->GetHashCode(), make("Speed", 2, 1.0f, 3, true)->GetHashCode()) << "the hash is the name's";
    EXPECT_EQ(Crc("Speed"), speed->nameHash());
}

// The two null results come about differently: ID 0 is answered without an engine call, whereas 17
// is asked for and the engine has no clip to give. The call record is what tells them apart.
TEST_F(AnimatorTest, AClipInfoGivesNullForIdZeroAndForAClipThatIsGone)
{
    m_Fakes->Add<Object*(int32_t)>("NuvroEngine.AnimatorClipInfo::InstanceIDToAnimationClipPPtr(System.Int32)");
    EXPECT_EQ(nullptr, (NuvroEngine::AnimatorClipInfo{0, 1.0f}.clip().Get()));
    EXPECT_EQ(0u, m_Fakes->CountOf("NuvroEngine.AnimatorClipInfo::InstanceIDToAnimationClipPPtr(System.Int32)")) << "ID 0 asks nothing";
    // The entry has no body and so supplies no clip, which plays the part of a clip that no longer
    // exists.
    EXPECT_EQ(nullptr, (NuvroEngine::AnimatorClipInfo{17, 1.0f}.clip().Get()));
    EXPECT_EQ("NuvroEngine.AnimatorClipInfo::InstanceIDToAnimationClipPPtr(System.Int32) 17", m_Fakes->CallTexts().back());
}

TEST_F(AnimatorTest, ADestroyedAnimatorRaisesTheEmptyNullReferenceErrorWhileStringToHashStillWorks)
{
    // The entries are registered so that the calls have something to reach. The error must then
    // come from the destroyed animator and not from an absent entry.
    m_Fakes->Add<bool(Object*, int32_t, NuvroEngine::StateInfoIndex, AnimatorStateInfo*)>(kGetStateInfo);
    m_Fakes->Add<void(Object*, int32_t, float)>("NuvroEngine.Animator::SetFloatID(System.Int32,System.Single)");
    m_Fakes->Add<bool(Object*, int32_t, int32_t)>("NuvroEngine.Animator::HasState(System.Int32,System.Int32)");
    // The reference itself stays non-null, so the methods below can still be called on the script
    // object; only its engine side is gone.
    NuvroEngine::DestroyFakeEngineObject(m_Animator.Get());
    const struct
    {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"Play(name)", [&] { m_Animator->Play(Text("Run")); }},
        {"CrossFade", [&] { m_Animator->CrossFade(3, 0.1f); }},
        {"GetCurrentAnimatorStateInfo", [&] { m_Animator->GetCurrentAnimatorStateInfo(0); }},
        {"SetFloat", [&] { m_Animator->SetFloat(1, 2.0f); }},
        {"HasState", [&] { m_Animator->HasState(0, 1); }},
    };
    // Nothing follows the ": " in the expected text, so this checks the empty message together
    // with the class.
    for (const auto& c : cases)
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy(c.call)) << c.what;
    // StringToHash is static and uses no animator, so destroying one leaves it unaffected.
    EXPECT_EQ(Crc("Run"), Animator::StringToHash(Text("Run")));
}

TEST_F(AnimatorTest, TheOverrideControllersInvalidationCallbackRunsOnceAndANullControllerRaises)
{
    Ref<NuvroEngine::AnimatorOverrideController> controller = NuvroEngine::NewFakeEngineObject<NuvroEngine::AnimatorOverrideController>();
    NuvroEngine::AnimatorOverrideController::OnInvalidateOverrideController(controller.Get());  // no callback: nothing
    // The callback is a plain function pointer, made by the + before a lambda without captures, so
    // the counter has to be static to be reachable from it.
    static int s_Invalidations = 0;
    // A static initialiser runs once per process. The reset lets the test be repeated in the same
    // run and still start from 0.
    s_Invalidations = 0;
    controller->m_OnOverrideControllerDirty = NuvroEngine::AnimatorOverrideController::InvalidateCallback(+[] { ++s_Invalidations; });
    // The lookup needs the name and the argument count, here 1, to match. Renaming the method or
    // changing its parameters would break it without any compile error.
    const ScriptRuntime::Method* entry =
        ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<NuvroEngine::AnimatorOverrideController>(), "OnInvalidateOverrideController", 1);
    ASSERT_NE(nullptr, entry) << "the engine finds the entry by name";
    NuvroEngine::AnimatorOverrideController::OnInvalidateOverrideController(controller.Get());
    EXPECT_EQ(1, s_Invalidations);
    // This helper gives only the class name, so unlike RaisedBy the expected text has no ": " and
    // no message.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] {
                  NuvroEngine::AnimatorOverrideController::OnInvalidateOverrideController(nullptr);
              }));
}

// The messages are looked up by name and argument count, so the test fails when one is renamed or
// loses a parameter, which a compiler would not report.
TEST_F(AnimatorTest, StateMachineBehavioursDeclareEachMessageInBothForms)
{
    ScriptRuntime::Class* klass = ScriptRuntime::ClassOf<NuvroEngine::StateMachineBehaviour>();
    const struct
    {
        const char* message;
        int arguments;
    } messages[] = {
        {"OnStateEnter", 3}, {"OnStateUpdate", 3}, {"OnStateExit", 3}, {"OnStateMove", 3}, {"OnStateIK", 3}, {"OnStateMachineEnter", 2}, {"OnStateMachineExit", 2},
    };
    for (const auto& m : messages)
    {
        // The short form is looked up with the listed count and the long form with one more:
        // OnStateEnter with 3 and 4, OnStateMachineEnter with 2 and 3.
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(klass, m.message, m.arguments)) << m.message;
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(klass, m.message, m.arguments + 1)) << m.message << " with the controller playable";
    }
}
} // namespace
