// Script spawner blocks on the real script host: which classes get callbacks, what the
// callbacks are handed, exceptions, re-initialisation and the wrappers a script keeps.

#include "Modules/VFX/Bindings/VFXSpawnerScriptCallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Modules/VFX/Bindings/VFXBindings.h"
#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/VFXSystemOwnerFixture.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "ScriptApi/VFXModule/VFXWrappers.h"

namespace VFXScriptCallbackTestClasses
{
using NuvroEngine::Experimental::VFX::VFXExpressionValues;
using NuvroEngine::Experimental::VFX::VFXSpawnerCallbacks;
using NuvroEngine::Experimental::VFX::VFXSpawnerState;
using NuvroEngine::Experimental::VFX::VisualEffect;
using ScriptRuntime::Ref;

// What one callback saw, copied while it ran because the values are lent for that time only. The
// object addresses serve for comparison with the block's own wrappers and the effect's.
struct Call
{
    std::string method;
    ScriptRuntime::Object* state;
    ScriptRuntime::Object* values;
    ScriptRuntime::Object* effect;
    bool playing;
    float rate;
    bool valuesLent;
};

// The record shared between the script callbacks and the test bodies. Tests set the switches
// before driving the spawner and read the calls afterwards.
struct Seen
{
    std::vector<Call> calls;
    Ref<VFXSpawnerState> keptState;
    bool throwInUpdate = false;
    int32_t rateNameId = 0;
    // The callback that destroys this object at once, and the object.
    std::string destroyIn;
    ScriptRuntime::Object* destroyTarget = nullptr;
};
inline Seen s_Seen;

inline void DestroyIfAsked(const char* method)
{
    if (s_Seen.destroyIn != method || s_Seen.destroyTarget == nullptr)
        return;
    NuvroEngine::Object* target = static_cast<NuvroEngine::Object*>(s_Seen.destroyTarget);
    // Cleared before the destruction, so a later or nested callback cannot destroy the same object
    // twice.
    s_Seen.destroyTarget = nullptr;
    NuvroEngine::Object::DestroyImmediate(target, true);
}

// Reads "Rate" through the script-side wrapper, which raises when no values are lent, so this
// works only from inside a callback.
inline void Note(const char* method, Ref<VFXSpawnerState>& state, Ref<VFXExpressionValues>& values, Ref<VisualEffect>& effect)
{
    // The wrapper's pointer is the address of the block's record, which lets the test look at the
    // native side of the lending directly.
    const auto* record = reinterpret_cast<const VFXExpressionValuesRecord*>(values->m_Ptr);
    s_Seen.calls.push_back({method, state.Get(), values.Get(), effect.Get(), state->get_playing(), values->GetFloat(s_Seen.rateNameId),
                            record != nullptr && record->names != nullptr && record->values != nullptr});
    // Holds a reference past the call, as a script might, so that tests can see what becomes of a
    // kept wrapper.
    s_Seen.keptState = state;
}

// All three callbacks: each adds 10 to the spawn count.
class Counting : public VFXSpawnerCallbacks
{
public:
    void OnPlay(Ref<VFXSpawnerState> state, Ref<VFXExpressionValues> values, Ref<VisualEffect> effect) override
    {
        Note("OnPlay", state, values, effect);
        DestroyIfAsked("OnPlay");
    }
    void OnUpdate(Ref<VFXSpawnerState> state, Ref<VFXExpressionValues> values, Ref<VisualEffect> effect) override
    {
        Note("OnUpdate", state, values, effect);
        // Added before the possible destruction and exception below, so the 10 is already in the
        // state when the script throws.
        state->set_spawnCount(state->get_spawnCount() + 10.0f);
        DestroyIfAsked("OnUpdate");
        if (s_Seen.throwInUpdate)
            ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "update failed");
    }
    void OnStop(Ref<VFXSpawnerState> state, Ref<VFXExpressionValues> values, Ref<VisualEffect> effect) override { Note("OnStop", state, values, effect); }
};
// Inherits all three from the class between it and VFXSpawnerCallbacks.
class DerivedCounting : public Counting
{
};
// "OnPlay" and "OnStop" only, as the script sees it.
class NoUpdate : public Counting
{
};
// Declares nothing: the base's abstract methods do not count.
class Plain : public Counting
{
};
} // namespace VFXScriptCallbackTestClasses

namespace
{
constexpr const char* kTestImage = "ScriptLoop.Tests.dll";
using CallbackMethod = void (VFXScriptCallbackTestClasses::Counting::*)(ScriptRuntime::Ref<NuvroEngine::Experimental::VFX::VFXSpawnerState>,
                                                                        ScriptRuntime::Ref<NuvroEngine::Experimental::VFX::VFXExpressionValues>,
                                                                        ScriptRuntime::Ref<NuvroEngine::Experimental::VFX::VisualEffect>);
} // namespace

// Describes the class to the script runtime. Method lookup sees what is registered here, which
// need not match the C++ inheritance: the classes below all derive from Counting in C++, but two
// of them name the callback base as their script parent.
NUVRO_SCRIPT_CLASS(VFXScriptCallbackTestClasses::Counting, NuvroEngine::Experimental::VFX::VFXSpawnerCallbacks, kTestImage, "Game", "Counting")
{
    c.Method("OnPlay", CallbackMethod(&VFXScriptCallbackTestClasses::Counting::OnPlay)).Virtual();
    c.Method("OnUpdate", CallbackMethod(&VFXScriptCallbackTestClasses::Counting::OnUpdate)).Virtual();
    c.Method("OnStop", CallbackMethod(&VFXScriptCallbackTestClasses::Counting::OnStop)).Virtual();
}
// Registers no methods but has Counting as its script parent, so the lookup must climb one level
// to find all three.
NUVRO_SCRIPT_CLASS(VFXScriptCallbackTestClasses::DerivedCounting, VFXScriptCallbackTestClasses::Counting, kTestImage, "Game", "DerivedCounting") {}
// The C++ class does inherit OnUpdate; leaving it out of the registration is what makes it missing
// for the script runtime.
NUVRO_SCRIPT_CLASS(VFXScriptCallbackTestClasses::NoUpdate, NuvroEngine::Experimental::VFX::VFXSpawnerCallbacks, kTestImage, "Game", "NoUpdate")
{
    c.Method("OnPlay", CallbackMethod(&VFXScriptCallbackTestClasses::Counting::OnPlay)).Virtual();
    c.Method("OnStop", CallbackMethod(&VFXScriptCallbackTestClasses::Counting::OnStop)).Virtual();
}
// With the callback base as its direct parent and no methods of its own, nothing is found below
// the base.
NUVRO_SCRIPT_CLASS(VFXScriptCallbackTestClasses::Plain, NuvroEngine::Experimental::VFX::VFXSpawnerCallbacks, kTestImage, "Game", "Plain") {}

namespace
{
using VFXScriptCallbackTestClasses::Call;
using VFXScriptCallbackTestClasses::Counting;
using VFXScriptCallbackTestClasses::DerivedCounting;
using VFXScriptCallbackTestClasses::NoUpdate;
using VFXScriptCallbackTestClasses::Plain;
using VFXScriptCallbackTestClasses::s_Seen;
using ScriptSpawnerState = NuvroEngine::Experimental::VFX::VFXSpawnerState;
using ScriptExpressionValues = NuvroEngine::Experimental::VFX::VFXExpressionValues;

class VFXSpawnerScriptCallbackTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterTextAssetClass();
        RegisterNovaScriptClass();
        RegisterVisualEffectAssetClass();
        RegisterVisualEffectClass();
        RegisterVFXManagerClass();
    }
    void SetUp() override
    {
        m_MoreImages = {"NuvroEngine.VFXModule.dll"};
        ScriptLoopTest::SetUp();
        // Also installs the factory for script blocks, which the spawners built by these tests
        // need.
        RegisterVFXInternalCalls();
        RegisterScriptableObjectInternalCalls();
        // The record is global, so calls and switches from an earlier test have to be cleared.
        s_Seen = VFXScriptCallbackTestClasses::Seen();
        // Looked up anew for each test, because the tear-down empties the name registry.
        s_Seen.rateNameId = GetPropertyNameID("Rate");

        m_Asset = NewObject<VisualEffectAsset>();
        VisualEffectInfo& infos = m_Asset->GetInfos();
        // The spawner's output buffer: one element of a single float, the spawn count.
        VFXCPUBufferDesc& output = infos.m_CPUBuffers.emplace_back();
        output.layout.push_back(MakeVFXLayoutElement("spawnCount", VFXValueType::kFloat, 0));
        output.capacity = 1;
        output.stride = 1;
        // One Float value, "Rate" = 4, read by the script and by a constant-rate block.
        infos.m_Expressions.m_Expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kFloat));
        // The value 4 belongs to expression 0, the expression that the "Rate" mappings in the task
        // helpers refer to.
        infos.m_PropertySheet.m_Float.push_back({4.0f, 0u});
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = kVFXSystemSpawner;
        // Ties the spawner's output to buffer 0, the one described above.
        system.buffers.push_back(MakeVFXMapping("spawner_output", 0));
    }
    void TearDown() override
    {
        // Lets go of the kept state wrapper before the script runtime's own tear-down.
        s_Seen = VFXScriptCallbackTestClasses::Seen();
        // The spawner was created on the owner, so it goes first.
        m_Spawner.reset();
        m_Owner.reset();
        // Undoes the factory installed during set-up, so it does not stay in force for other
        // tests.
        SetVFXScriptSpawnerTaskFactory(nullptr);
        ScriptLoopTest::TearDown();
        FastPropertyName::CleanupRegistry();
    }

    // The script task first, with "Rate" among its values; the processor is a script asset
    // of the class, or the object given.
    template<typename CallbackClass>
    void AddScriptTask()
    {
        AddScriptTaskWithProcessor(CreateRuntimeNovaScript(ScriptRuntime::ClassOf<CallbackClass>()));
    }
    void AddScriptTaskWithProcessor(Object* processor)
    {
        VFXTaskDesc& task = m_Asset->GetSystems()[0].tasks.emplace_back();
        task.type = kVFXSpawnerCustomCallback;
        task.values.push_back(MakeVFXMapping("Rate", 0));
        // An instance ID of 0 stands for no processor.
        task.processor = PPtr<NamedObject>(processor != nullptr ? processor->GetInstanceID() : 0);
    }
    void AddConstantRate()
    {
        VFXTaskDesc& task = m_Asset->GetSystems()[0].tasks.emplace_back();
        task.type = kVFXSpawnerConstantRate;
        task.values.push_back(MakeVFXMapping("Rate", 0));
    }
    VFXSpawnerSystem& Build()
    {
        // Any earlier spawner is destroyed before its owner is replaced on the next line.
        m_Spawner.reset();
        m_Owner = std::make_unique<VFXSystemOwnerFixture>(*m_Asset);
        // The cast holds because the set-up gives system 0 the spawner type.
        m_Spawner.reset(static_cast<VFXSpawnerSystem*>(VFXSystem::Create(*m_Owner, 0)));
        // Initialises the blocks, which is when a script block looks up its class and makes its
        // host.
        m_Spawner->Init();
        return *m_Spawner;
    }
    VFXSpawnerScriptCallback* Block()
    {
        // The script task is the first block whenever it got one.
        return m_Spawner->GetTaskCount() > 0 ? dynamic_cast<VFXSpawnerScriptCallback*>(m_Spawner->GetTask(0)) : nullptr;
    }
    // Runs one spawner update with the given time step; the command lists are needed for the call
    // but not examined.
    void Update(float dt)
    {
        VFXCommandList updates;
        VFXCommandList renders;
        m_Spawner->Update(m_Owner->Frame(dt), updates, renders);
    }

    VisualEffectAsset* m_Asset = nullptr;
    std::unique_ptr<VFXSystemOwnerFixture> m_Owner;
    // Declared after the owner, so it is also destroyed before it when the members are torn down
    // in reverse order.
    std::unique_ptr<VFXSpawnerSystem> m_Spawner;
};
} // namespace

// Runs six processors through the same play and update. Only a class with all three callbacks
// below the base may become valid; the others must stay inert and log nothing.
TEST_F(VFXSpawnerScriptCallbackTest, OnlyClassesWithAllThreeCallbacksBelowTheBaseGetABlock)
{
    struct Case
    {
        const char* what;
        std::function<Object*()> processor;
        bool valid;
    };
    const Case cases[] = {
        {"all three declared", [] { return CreateRuntimeNovaScript(ScriptRuntime::ClassOf<Counting>()); }, true},
        {"inherited from a class below the base", [] { return CreateRuntimeNovaScript(ScriptRuntime::ClassOf<DerivedCounting>()); }, true},
        {"no OnUpdate", [] { return CreateRuntimeNovaScript(ScriptRuntime::ClassOf<NoUpdate>()); }, false},
        {"only the base's own methods", [] { return CreateRuntimeNovaScript(ScriptRuntime::ClassOf<Plain>()); }, false},
        {"no processor", [] { return static_cast<Object*>(nullptr); }, false},
        {"a processor that is no script", [this] { return static_cast<Object*>(m_Asset); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty task list, so its script task is again block 0.
        m_Asset->GetSystems()[0].tasks.clear();
        AddScriptTaskWithProcessor(c.processor());
        LogCapture log;
        Build();
        // An unusable processor still gets a block; what differs is whether the block is valid.
        ASSERT_NE(Block(), nullptr);
        EXPECT_EQ(Block()->IsValid(), c.valid);
        EXPECT_EQ(Block()->GetCallbackObject() != nullptr, c.valid);
        m_Spawner->Play(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
        Update(0.5f);
        // A valid block sees one OnPlay and one OnUpdate, hence 2 calls.
        EXPECT_EQ(s_Seen.calls.size(), c.valid ? 2u : 0u);
        EXPECT_TRUE(log.Records().empty()) << (log.Records().empty() ? "" : log.Records()[0].message);
        // Emptied here because the next case counts from zero.
        s_Seen.calls.clear();
    }
}

// Drives play, update, stop and update, and checks what the script was handed in each of the four
// calls.
TEST_F(VFXSpawnerScriptCallbackTest, CallbacksGetTheStateTheValuesAndTheEffectWhilePlayingOrNot)
{
    AddScriptTask<Counting>();
    VFXSpawnerSystem& spawner = Build();
    VFXSpawnerScriptCallback& block = *Block();
    NovaBehaviour* host = block.GetCallbackObject();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetHideFlags(), 61u);
    EXPECT_TRUE(host->DidAwake()) << "the host got its loaded notification";

    spawner.Play(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    Update(0.5f);
    spawner.Stop(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    // Updates the spawner after it was stopped, to show that OnUpdate does not depend on playing.
    Update(0.5f);

    // The flag is what the script read during the call: already true inside OnPlay and already
    // false inside OnStop.
    const std::vector<std::pair<std::string, bool>> expected = {{"OnPlay", true}, {"OnUpdate", true}, {"OnStop", false}, {"OnUpdate", false}};
    ASSERT_EQ(s_Seen.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Call& call = s_Seen.calls[i];
        SCOPED_TRACE(call.method);
        EXPECT_EQ(call.method, expected[i].first);
        EXPECT_EQ(call.playing, expected[i].second);
        // The same wrapper object is expected in each call, since the block makes it once and
        // reuses it.
        EXPECT_EQ(call.state, block.GetStateWrapper());
        EXPECT_EQ(call.values, block.GetValuesWrapper());
        EXPECT_EQ(call.effect, nullptr) << "a test owner has no script object";
        EXPECT_EQ(call.rate, 4.0f);
        EXPECT_TRUE(call.valuesLent);
    }
    EXPECT_EQ(block.GetValuesRecord()->names, nullptr) << "the values are lent only during a call";
    EXPECT_EQ(block.GetValuesRecord()->values, nullptr);
    // Two updates added 10 each, yet the result is 10 and not 20, because the count starts again
    // with each update.
    EXPECT_EQ(spawner.GetState().GetSpawnCount(), 10.0f) << "the stopped spawner's update still ran the script";
}

TEST_F(VFXSpawnerScriptCallbackTest, AThrowingUpdateIsLoggedEachFrameAndTheNextBlockStillCounts)
{
    AddScriptTask<Counting>();
    // Follows the script task, so it runs only if the spawner goes on after the exception.
    AddConstantRate();
    VFXSpawnerSystem& spawner = Build();
    s_Seen.throwInUpdate = true;
    spawner.Play(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    LogCapture log;
    for (int frame = 1; frame <= 3; ++frame)
    {
        Update(0.5f);
        // The capture covers the whole loop, so frame 3 expects three messages in total.
        EXPECT_EQ(log.Count("update failed"), frame);
        // The script's 10 before it threw, then the constant rate's 4 x 0.5.
        EXPECT_EQ(spawner.GetState().GetSpawnCount(), 12.0f);
    }
}

TEST_F(VFXSpawnerScriptCallbackTest, ReinitialisingMakesANewInstanceAndWrappersAndTheOldStateWrapperLetsGo)
{
    AddScriptTask<Counting>();
    VFXSpawnerSystem& spawner = Build();
    spawner.Play(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    ASSERT_EQ(s_Seen.calls.size(), 1u);
    // The ID is kept instead of the pointer, because the host is destroyed by the second Init.
    const int32_t firstHost = Block()->GetCallbackObject()->GetInstanceID();
    // Holding references to both old wrappers keeps them alive, so the new ones cannot reuse their
    // addresses and the inequality checks below mean something.
    ScriptRuntime::Ref<ScriptSpawnerState> kept = s_Seen.keptState;
    ScriptRuntime::Ref<ScriptRuntime::Object> firstValues(Block()->GetValuesWrapper());

    // Initialises the same spawner again rather than building a new one, which exercises the
    // release at the start of the block's Initialize.
    spawner.Init();
    ASSERT_TRUE(Block()->IsValid());
    EXPECT_NE(Block()->GetCallbackObject()->GetInstanceID(), firstHost);
    EXPECT_EQ(Object::IDToPointer(firstHost), nullptr) << "the first host is destroyed";
    EXPECT_NE(Block()->GetStateWrapper(), kept.Get());
    EXPECT_NE(Block()->GetValuesWrapper(), firstValues.Get());
    // Release sent a zero address to the old wrapper, so the script that kept it now gets an
    // exception instead of old state.
    EXPECT_EQ(kept->m_Ptr, 0);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { kept->get_spawnCount(); }), "System.NullReferenceException");

    ScriptRuntime::Ref<ScriptSpawnerState> second(static_cast<ScriptSpawnerState*>(Block()->GetStateWrapper()));
    // The callback sets the wrapper's state address, so the spawner has to play before the pointer
    // can be expected to be non-zero.
    spawner.Play(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    EXPECT_NE(second->m_Ptr, 0);
    // Destroying the spawner reaches the same release through the block's destructor.
    m_Spawner.reset();
    EXPECT_EQ(second->m_Ptr, 0) << "a destroyed spawner's state is not reachable either";
}

// Reads values directly through the wrapper and tells apart the failures by exception: nothing
// lent, words out of range and an unknown name.
TEST_F(VFXSpawnerScriptCallbackTest, ValuesOutsideACallOrOutsideTheEffectRaise)
{
    // A second value whose words lie past the effect's values (too far out to size them).
    m_Asset->GetInfos().m_Expressions.m_Expressions.push_back(MakeVFXExpression(2, 0x500000, 0, 0, 0, VFXValueType::kFloat));
    AddScriptTask<Counting>();
    // Expression 1 has a non-negative value index, so Initialize accepts the name "Far"; the range
    // is checked only when the value is read.
    m_Asset->GetSystems()[0].tasks[0].values.push_back(MakeVFXMapping("Far", 1));
    LogCapture log;
    Build();
    ScriptRuntime::Ref<ScriptExpressionValues> values(static_cast<ScriptExpressionValues*>(Block()->GetValuesWrapper()));
    // "Rate" is a known name, but no call is running, so the record has neither names nor values.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { values->GetFloat(s_Seen.rateNameId); }), "System.InvalidOperationException");

    m_Spawner->Play(m_Owner->Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    VFXValueContainer& container = m_Owner->GetValues();
    // Lends the values by hand, as the block does around a callback, so that reads can be tried
    // from the test body.
    VFXExpressionValuesRecord* record = reinterpret_cast<VFXExpressionValuesRecord*>(values->m_Ptr);
    record->names = &Block()->GetValueNames();
    record->values = &container;
    EXPECT_EQ(values->GetFloat(s_Seen.rateNameId), 4.0f);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { values->GetFloat(GetPropertyNameID("Far")); }), "System.IndexOutOfRangeException");
    // "Rate" starts at word 0 and reads well as one float; asking for four words from there runs
    // past the end.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { values->GetVector4(s_Seen.rateNameId); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { values->GetFloat(GetPropertyNameID("Missing")); }), "System.ArgumentException");
    // Takes the values back, leaving the record as it is between callbacks.
    record->names = nullptr;
    record->values = nullptr;
}

// Uses a real effect instead of the test owner, so the third callback argument is a script object
// and the play event comes from the effect itself.
TEST_F(VFXSpawnerScriptCallbackTest, AnEffectHandsItsScriptObjectAndPlaysTheScriptOnItsFirstFrame)
{
    AddScriptTask<Counting>();
    VFXEventDesc& play = m_Asset->GetInfos().m_Events.emplace_back();
    play.name = GetPropertyNameID("OnPlay");
    // The event starts system 0, the spawner that holds the script task.
    play.playSystems.push_back(0);
    VisualEffect* effect = NewObject<VisualEffect>();
    effect->SetAssetInstanceID(m_Asset->GetInstanceID());
    effect->SetCulled(false);
    effect->RegisterWithManager();
    ASSERT_EQ(effect->GetSystemCount(), 1u);
    VFXCommandList updates;
    VFXCommandList renders;
    // No explicit play is sent: this single frame has to handle the play event first and then
    // update, giving two calls.
    effect->UpdateFrame(0.5f, 0.5f, updates, renders);
    ASSERT_EQ(s_Seen.calls.size(), 2u);
    EXPECT_EQ(s_Seen.calls[0].method, "OnPlay");
    EXPECT_EQ(s_Seen.calls[1].method, "OnUpdate");
    // The callbacks must have received this same wrapper object, not another one for the same
    // effect.
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(effect);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(s_Seen.calls[0].effect, wrapper);
    EXPECT_EQ(s_Seen.calls[1].effect, wrapper);
    effect->UnregisterFromManager();
    Object::DestroyPersistentAware(effect);
}

// Destroys the effect or its asset from inside a callback and checks that no further callback
// follows, although another spawner is still waiting its turn.
TEST_F(VFXSpawnerScriptCallbackTest, ACallbackThatDestroysItsEffectOrAssetAtOnceEndsTheFrameSafely)
{
    // A second block and a second spawner would still run after the script's call.
    AddScriptTask<Counting>();
    AddConstantRate();
    // The second spawner is a copy of the first, so each has a script block followed by a
    // constant-rate block.
    m_Asset->GetSystems().push_back(m_Asset->GetSystems()[0]);
    VFXEventDesc& play = m_Asset->GetInfos().m_Events.emplace_back();
    play.name = GetPropertyNameID("OnPlay");
    play.playSystems = {0, 1};
    // Two of the cases destroy the asset, so its contents are copied now to rebuild it afterwards.
    const VisualEffectInfo infos = m_Asset->GetInfos();
    const dynamic_array<VFXSystemDesc> systems = m_Asset->GetSystems();
    VFXManager* manager = NewObject<VFXManager>();
    // Effects register with the manager in the context, and the effect count checked below is read
    // from it.
    SetManagerInContext(kVFXManager, manager);
    struct Case
    {
        const char* name;
        const char* callback;
        bool destroyAsset;
        // For "OnUpdate" that is two OnPlay calls and one OnUpdate, making 3; for "OnPlay" the
        // first call already destroys, making 1.
        size_t calls; // both spawners play before the first update
    };
    const Case cases[] = {
        {"the effect from its update", "OnUpdate", false, 3},
        {"the effect while its play event is handled", "OnPlay", false, 1},
        {"the asset from an update", "OnUpdate", true, 3},
        {"the asset while the play event is handled", "OnPlay", true, 1},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VisualEffect* effect = NewObject<VisualEffect>();
        // The pointer may be dead after the frame, so the checks go by this ID.
        const int32_t effectID = effect->GetInstanceID();
        effect->SetAssetInstanceID(m_Asset->GetInstanceID());
        effect->SetCulled(false);
        effect->RegisterWithManager();
        ASSERT_EQ(effect->GetSystemCount(), 2u);
        s_Seen.calls.clear();
        s_Seen.destroyIn = c.callback;
        // The callback destroys through the script wrapper, as a script would.
        s_Seen.destroyTarget = Scripting::GetScriptingWrapper(c.destroyAsset ? static_cast<Object*>(m_Asset) : effect);
        VFXCommandList updates;
        VFXCommandList renders;
        effect->UpdateFrame(0.5f, 0.5f, updates, renders);
        // The call that destroyed is the last one made.
        ASSERT_EQ(s_Seen.calls.size(), c.calls);
        EXPECT_EQ(s_Seen.calls.back().method, c.callback);
        // Losing the asset leaves the effect alive but without systems, so it is still
        // unregistered and destroyed by hand here.
        if (c.destroyAsset)
        {
            ASSERT_EQ(Object::IDToPointer(effectID), effect);
            EXPECT_EQ(effect->GetCachedAsset(), nullptr);
            EXPECT_EQ(effect->GetSystemCount(), 0u);
            // A further frame on the emptied effect must pass without calling the script again.
            effect->UpdateFrame(0.5f, 0.5f, updates, renders);
            EXPECT_EQ(s_Seen.calls.size(), c.calls);
            effect->UnregisterFromManager();
            Object::DestroyPersistentAware(effect);
            // The next case plays a fresh copy of the asset.
            VisualEffectAsset* fresh = NewObject<VisualEffectAsset>();
            fresh->GetInfos() = infos;
            fresh->GetSystems() = systems;
            // The old pointer refers to the destroyed asset, so it is replaced before the next
            // case uses it.
            m_Asset = fresh;
        }
        else
        {
            // The destroyed effect must also be gone from the manager, although the test did not
            // unregister it.
            EXPECT_EQ(Object::IDToPointer(effectID), nullptr);
            EXPECT_EQ(manager->GetEffectCount(), 0u);
        }
    }
    // The context lets go of the manager before it is destroyed, so it is not left pointing at a
    // dead object.
    SetManagerInContext(kVFXManager, nullptr);
    Object::DestroyPersistentAware(manager);
}
