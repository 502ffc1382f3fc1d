// The script playable values over the engine's playable graph: handle identity, the
// engine's validity and type calls, and what an asset gives the engine.

#include "ScriptApi/CoreModule/Playables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Director/Core/DirectorTestSupport.h"
#include "Runtime/Director/Core/PlayableBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace PlayablesScriptTests
{
using NuvroEngine::Playables::Playable;
using NuvroEngine::Playables::PlayableGraph;

// An asset that gives a playable of a fixed handle.
class FixedAsset : public NuvroEngine::Playables::PlayableAsset
{
public:
    // Takes no notice of the graph or the object, so a test can pass a default graph and null. The
    // handle {0x1234, 7} names no real playable: it is there to be compared, and must not go to a
    // call that reads through it.
    Playable CreatePlayable(PlayableGraph, ScriptRuntime::Ref<NuvroEngine::GameObject>) override { return Playable{{0x1234, 7}}; }
};

// A behaviour with a value and a reference of its own.
class CountingBehaviour : public NuvroEngine::Playables::PlayableBehaviour
{
public:
    int32_t m_Count;
    ScriptRuntime::Ref<System::String> m_Label;
};
} // namespace PlayablesScriptTests

// The class adds no fields to its base, so the body is empty; CountingBehaviour below has two of
// its own and lists them.
NUVRO_SCRIPT_CLASS(PlayablesScriptTests::FixedAsset, NuvroEngine::Playables::PlayableAsset, "Playables.Script.Tests.dll", "Tests", "FixedAsset") {}
NUVRO_SCRIPT_CLASS(PlayablesScriptTests::CountingBehaviour, NuvroEngine::Playables::PlayableBehaviour, "Playables.Script.Tests.dll", "Tests", "CountingBehaviour")
{
    c.Field("m_Count", &PlayablesScriptTests::CountingBehaviour::m_Count);
    c.Field("m_Label", &PlayablesScriptTests::CountingBehaviour::m_Label);
}

namespace
{
using PlayablesScriptTests::FixedAsset;
using ScriptPlayable = NuvroEngine::Playables::Playable;
using ScriptGraph = NuvroEngine::Playables::PlayableGraph;
using NuvroEngine::Playables::PlayableAsset;
using NuvroEngine::Playables::PlayableHandle;
using NuvroEngine::Playables::PlayableOutputHandle;
using ScriptRuntime::Ref;

// Two sets of types share short names here: a leading :: means the engine's PlayableGraph and
// Playable, while ScriptPlayable, ScriptGraph and PlayableHandle are the script values. An engine
// handle crosses over through ScriptHandleOf.
class PlayablesScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterPlayableHandleBindings();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the graph manager goes while the script host still stands, since its
        // playables can carry script classes, as the CountingBehaviour one below does.
        DestroyPlayableGraphManager();
        ScriptHostTest::TearDown();
    }
    static PlayableHandle ScriptHandleOf(const HPlayable& handle)
    {
        PlayableHandle script{};
        // The copy is byte for byte, so the two handle types must agree in size and also keep
        // their fields in the same order. The assertion stops the build on a change of size but
        // cannot see a swap of fields.
        static_assert(sizeof(script) == sizeof(handle));
        std::memcpy(&script, &handle, sizeof(script));
        return script;
    }
    template<typename T>
    static Ref<ScriptRuntime::Object> Boxed(T value)
    {
        // The class comes from T at compile time, so an output handle and a playable handle of the
        // same numbers box to objects of different classes.
        return Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<T>(), &value));
    }
};

TEST_F(PlayablesScriptTest, HandlesAreEqualInPointerAndVersionAndOnlyToTheirOwnKind)
{
    const PlayableHandle first{0x10, 1};
    // Against {0x10, 1} the cases change nothing, then the version, then the pointer, so a
    // comparison that skips one of the two fields fails on a case of its own.
    struct Case
    {
        PlayableHandle other;
        bool equal;
    } cases[] = {{{0x10, 1}, true}, {{0x10, 2}, false}, {{0x20, 1}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.other.m_Version);
        EXPECT_EQ(c.equal, first == c.other);
        EXPECT_EQ(c.equal, first.Equals(c.other));
        // The boxed form takes the overload for objects, which has to look at the class as well as
        // the values; the mixed pairs after the loop depend on that.
        EXPECT_EQ(c.equal, first.Equals(Boxed(c.other).Get()));
    }
    EXPECT_FALSE(first.Equals(Boxed(PlayableOutputHandle{0x10, 1}).Get())) << "an output handle of the same values is another kind";
    EXPECT_FALSE(PlayableOutputHandle({0x10, 1}).Equals(Boxed(first).Get()));
    EXPECT_TRUE(PlayableOutputHandle({0x10, 1}).Equals(Boxed(PlayableOutputHandle{0x10, 1}).Get()));
    EXPECT_FALSE(first.Equals(nullptr));
    // Equal handles must hash alike to work as keys. Nothing is asked of unequal ones, which may
    // collide.
    EXPECT_EQ(first.GetHashCode(), PlayableHandle({0x10, 1}).GetHashCode());
    EXPECT_TRUE(ScriptPlayable::Null().Equals(ScriptPlayable{PlayableHandle::Null()}));
    EXPECT_FALSE(ScriptPlayable::Null().Equals(ScriptPlayable{first}));
}

TEST_F(PlayablesScriptTest, ValidityAndTypeComeFromTheGraph)
{
    ::PlayableGraph* graph = GetPlayableGraphManager().CreateGraph("script values").Resolve();
    ::Playable* node = CreatePlayable<::Playable>(*graph, kPlayableDataScript);
    const HPlayable engineHandle = node->GetHandle();
    const PlayableHandle handle = ScriptHandleOf(engineHandle);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(PlayableHandle::Null().IsValid());
    // A null handle and a stale one raise different exceptions, ArgumentNullException here and
    // ArgumentException below. IsValid answers false for both, so it cannot tell them apart.
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { PlayableHandle::Null().GetPlayableType(); }));
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { handle.GetPlayableType(); }));

    // The pointer still leads to a living node and just the version differs, so the refusal must
    // come from the version. With the node destroyed first, the two causes could not be told
    // apart.
    const PlayableHandle stale{handle.m_Handle, handle.m_Version + 2};
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { stale.GetPlayableType(); }));
    graph->DestroyPlayable(engineHandle);
}

TEST_F(PlayablesScriptTest, APlayableIsOfItsOwnTypeOnlyNeverOfABaseOrAnotherClass)
{
    using PlayablesScriptTests::CountingBehaviour;
    using NuvroEngine::Playables::PlayableBehaviour;
    ::PlayableGraph* graph = GetPlayableGraphManager().CreateGraph("playable types").Resolve();
    ::Playable* node = CreatePlayable<::Playable>(*graph, kPlayableDataScript, ScriptRuntime::ClassOf<CountingBehaviour>());
    const HPlayable engineHandle = node->GetHandle();
    const PlayableHandle handle = ScriptHandleOf(engineHandle);
    // The answer rests on the class given to CreatePlayable above, compared by identity and not by
    // descent: CountingBehaviour derives from PlayableBehaviour, yet the next question is answered
    // false.
    EXPECT_TRUE(handle.IsOfPlayableType<CountingBehaviour>());
    EXPECT_FALSE(handle.IsOfPlayableType<PlayableBehaviour>()) << "a base class is not the playable's type";
    EXPECT_FALSE(handle.IsOfPlayableType<FixedAsset>());
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { PlayableHandle::Null().IsOfPlayableType<CountingBehaviour>(); }));
    graph->DestroyPlayable(engineHandle);
}

TEST_F(PlayablesScriptTest, AnAssetWithoutItsEngineObjectGivesTheNullPlayableAndAnUnboundedDuration)
{
    // Made as the engine makes script objects, without the constructor that asks the
    // engine for an object.
    Ref<FixedAsset> asset(static_cast<FixedAsset*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<FixedAsset>())));
    // Starts as neither null nor the asset's own handle, so a null playable afterwards shows that
    // the call wrote its result and did not just leave it alone.
    ScriptPlayable result{{0x99, 9}};
    PlayableAsset::Internal_CreatePlayable(Ref<PlayableAsset>(asset.Get()), ScriptGraph{}, nullptr, &result);
    EXPECT_TRUE(result.Equals(ScriptPlayable::Null())) << "never bound to an engine object: equal to null";

    // Bound (any engine object will do for the null test), the asset builds its own.
    int standIn = 0;
    asset->m_CachedPtr = &standIn;
    PlayableAsset::Internal_CreatePlayable(Ref<PlayableAsset>(asset.Get()), ScriptGraph{}, nullptr, &result);
    EXPECT_TRUE(result.Equals(ScriptPlayable{{0x1234, 7}}));

    double duration = 0.0;
    PlayableAsset::Internal_GetPlayableAssetDuration(Ref<PlayableAsset>(asset.Get()), &duration);
    // isinf is true of negative infinity as well, hence the test of the sign.
    EXPECT_TRUE(std::isinf(duration) && duration > 0);
    EXPECT_EQ(0, asset->outputs()->Length());
    EXPECT_EQ(asset->outputs().Get(), NuvroEngine::Playables::PlayableBinding::EmptyBindingList().Get()) << "one shared empty list";
    // Cleared before standIn goes out of scope, so that the asset is not left holding the address
    // of a dead local.
    asset->m_CachedPtr = nullptr;

    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration); }));
}
TEST_F(PlayablesScriptTest, ABehavioursCloneIsAMemberwiseCopyOfItsOwnClass)
{
    using PlayablesScriptTests::CountingBehaviour;
    Ref<CountingBehaviour> behaviour = ScriptRuntime::New<CountingBehaviour>();
    behaviour->m_Count = 3;
    behaviour->m_Label = System::String::New("beat");
    Ref<ScriptRuntime::Object> clone = behaviour->Clone();
    // An ASSERT, because the static_cast below is unchecked: the test must stop here if the clone
    // is of another class.
    ASSERT_EQ(ScriptRuntime::ClassOf<CountingBehaviour>(), ScriptRuntime::GetObjectClass(clone.Get()));
    EXPECT_NE(behaviour.Get(), clone.Get());
    auto* copy = static_cast<CountingBehaviour*>(clone.Get());
    EXPECT_EQ(3, copy->m_Count);
    // Compares pointers, not text: a deep copy with a "beat" string of its own would fail.
    EXPECT_EQ(behaviour->m_Label.Get(), copy->m_Label.Get());
    // Drops the test's reference to the original, so the label read next is reached through the
    // copy's own reference.
    behaviour = nullptr;
    EXPECT_EQ("beat", copy->m_Label->ToUtf8());
}
} // namespace
