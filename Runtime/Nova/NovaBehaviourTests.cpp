// The script behaviour's lifecycle on the real player loop with a fake clock: Awake,
// OnEnable, the deferred Start, the update passes, OnDisable and OnDestroy, engine
// messages and the argument fitting of message calls.

#include <cmath>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"

namespace NovaBehaviourTestClasses
{
using ScriptRuntime::IEnumerator;

// The cast is unchecked, so this holds only for scripts hosted by a NovaBehaviour. It gives null
// once the instance is unbound, which the code below shows happens when the host is destroyed or
// its script replaced. Scripts that go on after either step must therefore read the host first.
NovaBehaviour* HostOf(const NovaTestClasses::EngineObject* script)
{
    return static_cast<NovaBehaviour*>(script->m_CachedPtr);
}

// Notes every lifecycle call.
class Probe : public NovaTestClasses::NovaBehaviourScript
{
public:
    // These methods reach the engine only through the names given in the registration block
    // further down. A class derived from this one registers just the methods it replaces and keeps
    // the others, so its sequences still contain the notes made here.
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void Update() { Note("Update"); }
    void LateUpdate() { Note("LateUpdate"); }
    void OnDisable() { Note("OnDisable"); }
    void OnDestroy() { Note("OnDestroy"); }
};

// The different text shows which class's Update ran, which is how the script replacement tests
// tell the old instance from the new one.
class LoudProbe : public Probe
{
public:
    void Update() { Note("Loud Update"); }
};

class DisablesItselfInAwake : public Probe
{
public:
    // The host is disabled while it is still inside Awake, before OnEnable has had its turn. The
    // expected attachment is therefore "Awake", "OnDisable", with no OnEnable between them.
    void Awake()
    {
        Note("Awake");
        HostOf(this)->SetEnabled(false);
    }
};

class ThrowsInAwake : public Probe
{
public:
    void Awake()
    {
        // The note comes before the exception, because nothing after the raise runs. The text "no
        // awake today" is what the lifecycle test counts in the log.
        Note("Awake");
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no awake today");
    }
};

class StartsACoroutine : public Probe
{
public:
    // Returning an IEnumerator makes Start a coroutine. The part before the yield runs where a
    // plain Start would, and the null yield resumes in the next frame, between Update and
    // LateUpdate.
    IEnumerator Start()
    {
        Note("Start step 1");
        co_yield nullptr;
        Note("Start step 2");
    }
};

// Adds a probe to a new active game object from its first Update.
class Spawner : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Update()
    {
        Note("Spawner Update");
        // The function is taken out and the static emptied before the call, so a spawn happens in
        // one Update only. The explicit null is needed because a moved-from std::function is left
        // in an unspecified state and might still test as set.
        if (s_Spawn)
        {
            std::function<void()> spawn = std::move(s_Spawn);
            s_Spawn = nullptr;
            spawn();
        }
    }
    // Tests put lambdas here that refer to their own locals, so a frame must consume the function
    // before those locals go out of scope. A function left behind would run in the next spawner's
    // Update.
    static inline std::function<void()> s_Spawn;
};

// Destroys a game object from its Update (its own while s_Victim is null), then notes
// whether its own instance is still bound; each instance notes when it is freed.
class DestroysInUpdate : public NovaTestClasses::NovaBehaviourScript
{
public:
    // The name comes from m_Name and not from the host, because by now the instance may be unbound
    // and HostOf would give null. Awake stores the name while the binding is still there.
    ~DestroysInUpdate() override { Note(m_Name + " freed"); }
    void Awake() { m_Name = HostOf(this)->GetName(); }
    void Update()
    {
        if (s_Replacing)
        {
            // The flag is dropped before acting, since it is shared by all instances: with two
            // behaviours in the pass, the second one's Update would otherwise replace its script
            // too.
            s_Replacing = false;
            Note(m_Name + " replaces its script");
            NovaBehaviour* host = HostOf(this);
            host->GetManagedReference().SetScriptByClass(*host, ScriptRuntime::ClassOf<DestroysInUpdate>(), nullptr);
            // This line runs on the old instance after the host has taken a new one. It reads
            // m_Name and m_CachedPtr, so it depends on the instance staying alive until the Update
            // returns.
            Note(m_Name + (m_CachedPtr == nullptr ? " unbound" : " bound"));
            return;
        }
        if (!s_Destroying)
            return;
        // Cleared before destroying, so that the other behaviour updated in the same pass does not
        // destroy something as well.
        s_Destroying = false;
        Note(m_Name + " destroys");
        // Both the victim and the own game object are looked up before the destruction, because
        // HostOf no longer works afterwards. The static pointer is then reset so that it does not
        // outlive the object it names.
        GameObject* victim = s_Victim != nullptr ? s_Victim : HostOf(this)->GetGameObject();
        s_Victim = nullptr;
        DestroyObjectImmediate(victim);
        Note(m_Name + (m_CachedPtr == nullptr ? " unbound" : " bound"));
    }
    std::string m_Name;
    static inline bool s_Destroying = false;
    static inline bool s_Replacing = false;
    static inline GameObject* s_Victim = nullptr;
};

// Notes the frames its Update runs in: how many, and the method of the innermost.
class FrameProbe : public Probe
{
public:
    // With one frame entered by the test and one for this call, the note reads "2 Update". Only
    // Update is replaced, so LateUpdate still notes its plain name.
    void Update()
    {
        Note(DescribeFrames());
    }
};

// Throws from every Update; destroys its own game object first while s_DestroyingOwn is set.
class ThrowsInUpdate : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Update()
    {
        Note("Thrower Update");
        // The destruction comes first because the raise ends the method. Resetting the flag before
        // it limits the destruction to one Update, so a thrower made later starts with the flag
        // down.
        if (s_DestroyingOwn)
        {
            s_DestroyingOwn = false;
            DestroyObjectImmediate(HostOf(this)->GetGameObject());
        }
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no update today");
    }
    static inline bool s_DestroyingOwn = false;
};

class DestroysItselfInOnDestroy : public Probe
{
public:
    void OnDestroy()
    {
        Note("OnDestroy");
        // This asks for the destruction of the behaviour itself, not of its game object, while
        // that same destruction is already under way.
        DestroyObjectImmediate(HostOf(this));
    }
};

// It has no other lifecycle method, so the number of calls a frame returns equals the number of
// fixed steps that frame ran.
class FixedProbe : public NovaTestClasses::NovaBehaviourScript
{
public:
    void FixedUpdate() { Note("FixedUpdate"); }
};

// Receivers of engine messages and of calls by name.
class Receiver : public NovaTestClasses::NovaBehaviourScript
{
public:
    void OnProbeAll() { Note("OnProbeAll"); }
    void OnProbeEnabledOnly() { Note("OnProbeEnabledOnly"); }
    void OnProbeValue(int32_t value) { Note("OnProbeValue " + std::to_string(value)); }
    // The parameter's class is what an object message is checked against: a Probe is delivered,
    // while an instance of another class is refused before this method is entered.
    void OnProbeObject(ScriptRuntime::Ref<Probe> probe) { Note(probe.Get() != nullptr ? "OnProbeObject probe" : "OnProbeObject null"); }
    // Takes any object: the test has no script Collision class.
    void OnProbeCollision(ScriptRuntime::Ref<ScriptRuntime::Object> made) { Note(made.Get() != nullptr ? "OnProbeCollision probe" : "OnProbeCollision null"); }
    // This and the following methods are called by name with one argument or none. Their parameter
    // lists, an int, a float, two ints and nothing, are what the fitting of arguments is tested
    // on.
    void TakesInt(int32_t value) { Note("TakesInt " + std::to_string(value)); }
    void TakesFloat(float value) { Note("TakesFloat " + std::to_string(value)); }
    void TakesTwo(int32_t, int32_t) { Note("TakesTwo"); }
    void TakesNothing() { Note("TakesNothing"); }
};

// Scriptable objects that note their disables; a class named "Ordered" runs at order 7.
class EarlyAsset : public NovaTestClasses::ScriptableObject
{
public:
    void OnDisable() { Note("EarlyAsset OnDisable"); }
    // It is registered as "OnDisableINTERNAL", not under its C++ name. The shutdown test expects
    // it right after the OnDisable of the same object.
    void OnDisableInternal() { Note("EarlyAsset OnDisableINTERNAL"); }
};

class LateAsset : public NovaTestClasses::ScriptableObject
{
public:
    void OnDisable() { Note("LateAsset OnDisable"); }
};
} // namespace NovaBehaviourTestClasses

using namespace NovaBehaviourTestClasses;
using NovaTestClasses::kGameImage;

// The strings are the names the script runtime finds the methods by, so renaming a C++ method
// alone changes nothing for the engine. The second argument names the base class, through which
// methods not listed here are inherited.
NUVRO_SCRIPT_CLASS(Probe, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "Probe")
{
    c.Method("Awake", &Probe::Awake);
    c.Method("OnEnable", &Probe::OnEnable);
    c.Method("Start", &Probe::Start);
    c.Method("Update", &Probe::Update);
    c.Method("LateUpdate", &Probe::LateUpdate);
    c.Method("OnDisable", &Probe::OnDisable);
    c.Method("OnDestroy", &Probe::OnDestroy);
}
// Only the replaced method is listed. LateUpdate and the rest come from Probe's registration,
// which is why a LoudProbe frame reads "Loud Update", "LateUpdate".
NUVRO_SCRIPT_CLASS(LoudProbe, Probe, kGameImage, "Game", "LoudProbe")
{
    c.Method("Update", &LoudProbe::Update);
}
NUVRO_SCRIPT_CLASS(DisablesItselfInAwake, Probe, kGameImage, "Game", "DisablesItselfInAwake")
{
    c.Method("Awake", &DisablesItselfInAwake::Awake);
}
NUVRO_SCRIPT_CLASS(ThrowsInAwake, Probe, kGameImage, "Game", "ThrowsInAwake")
{
    c.Method("Awake", &ThrowsInAwake::Awake);
}
NUVRO_SCRIPT_CLASS(StartsACoroutine, Probe, kGameImage, "Game", "StartsACoroutine")
{
    c.Method("Start", &StartsACoroutine::Start);
}
NUVRO_SCRIPT_CLASS(Spawner, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "Spawner")
{
    c.Method("Update", &Spawner::Update);
}
// The "freed" note needs no entry, because it comes from the C++ destructor and not from a call by
// name.
NUVRO_SCRIPT_CLASS(DestroysInUpdate, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "DestroysInUpdate")
{
    c.Method("Awake", &DestroysInUpdate::Awake);
    c.Method("Update", &DestroysInUpdate::Update);
}
NUVRO_SCRIPT_CLASS(FrameProbe, Probe, kGameImage, "Game", "FrameProbe")
{
    c.Method("Update", &FrameProbe::Update);
}
NUVRO_SCRIPT_CLASS(ThrowsInUpdate, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "ThrowsInUpdate")
{
    c.Method("Update", &ThrowsInUpdate::Update);
}
NUVRO_SCRIPT_CLASS(DestroysItselfInOnDestroy, Probe, kGameImage, "Game", "DestroysItselfInOnDestroy")
{
    c.Method("OnDestroy", &DestroysItselfInOnDestroy::OnDestroy);
}
NUVRO_SCRIPT_CLASS(EarlyAsset, NovaTestClasses::ScriptableObject, kGameImage, "Game", "EarlyAsset")
{
    c.Method("OnDisable", &EarlyAsset::OnDisable);
    c.Method("OnDisableINTERNAL", &EarlyAsset::OnDisableInternal);
}
// The script name "Ordered" differs from the C++ name on purpose of the test: the execution order
// goes by the script class's name. Renaming it here would take away the order that the shutdown
// test relies on.
NUVRO_SCRIPT_CLASS(LateAsset, NovaTestClasses::ScriptableObject, kGameImage, "Late", "Ordered")
{
    c.Method("OnDisable", &LateAsset::OnDisable);
}
NUVRO_SCRIPT_CLASS(FixedProbe, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "FixedProbe")
{
    c.Method("FixedUpdate", &FixedProbe::FixedUpdate);
}
NUVRO_SCRIPT_CLASS(Receiver, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "Receiver")
{
    c.Method("OnProbeAll", &Receiver::OnProbeAll);
    c.Method("OnProbeEnabledOnly", &Receiver::OnProbeEnabledOnly);
    c.Method("OnProbeValue", &Receiver::OnProbeValue);
    c.Method("OnProbeObject", &Receiver::OnProbeObject);
    c.Method("OnProbeCollision", &Receiver::OnProbeCollision);
    c.Method("TakesInt", &Receiver::TakesInt);
    c.Method("TakesFloat", &Receiver::TakesFloat);
    c.Method("TakesTwo", &Receiver::TakesTwo);
    c.Method("TakesNothing", &Receiver::TakesNothing);
}

namespace
{
// The message's name is also the name of the script method it calls, so these strings must match
// the ones registered for Receiver. Messages with an argument add the value type and the type's
// name.
EngineMessage s_ProbeAll("OnProbeAll", EngineMessage::kSendToScripts);
EngineMessage s_ProbeEnabledOnly("OnProbeEnabledOnly", EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly);
EngineMessage s_ProbeValue("OnProbeValue", EngineMessage::kSendToScripts, GetCoreValueType("int"), "int");
// The data sent with this message is the address of a ScriptingObjectPtr, not the object pointer
// itself, as the sends below show. For the int message it is likewise the address of the int.
EngineMessage s_ProbeObject("OnProbeObject", EngineMessage::kSendToScripts, GetCoreValueType("NovaObject"), "NovaObject");
// The data here is a physics record, which the physics module turns into a script object. The
// receiver sees that object and not the record.
EngineMessage s_ProbeCollision("OnProbeCollision", EngineMessage::kSendToScripts, GetCoreValueType("Collision"), "Collision");

// A physics module whose script collision for the one record it knows is a given object.
class CollisionMakingPhysics final : public IPhysics
{
public:
    // The record is recognised by its address, so the value of knownRecord plays no part. A
    // different record gives null even if it holds the same number.
    ScriptingObjectPtr MakeScriptCollision(const void* record) override { return record == &knownRecord ? made : nullptr; }
    int knownRecord = 0;
    ScriptingObjectPtr made = nullptr;
};

typedef std::vector<std::string> Calls;

// The overloads pick the box's class from the C++ type of the value, so the constants passed in
// must have exactly the type meant: -2.75f is boxed as a single, 1e20 as a double.
ScriptingObjectPtr BoxedValue(int32_t value)
{
    return ScriptRuntime::Box(GetCoreScriptingClasses().int32, &value);
}
ScriptingObjectPtr BoxedValue(float value)
{
    return ScriptRuntime::Box(GetCoreScriptingClasses().single, &value);
}
ScriptingObjectPtr BoxedValue(double value)
{
    return ScriptRuntime::Box(GetCoreScriptingClasses().doubleClass, &value);
}
// This list is separate from s_Calls and holds what the game classes' SetupCoroutine noted. A test
// that uses it has to clear both lists and read both.
std::vector<std::string>& SetupCoroutineCalls()
{
    return NovaTestClasses::SetupCoroutine::s_Calls;
}

class NovaBehaviourLifecycleTest : public NovaBehaviourTest
{
};

// One row: the script class, how the game object starts, and the calls of the
// attachment and of each of the first two frames.
struct LifecycleCase
{
    const char* name;
    // AddScript is a template, so a table can name one instance of it per script class. The
    // pointer is called on the running fixture with this->*row.add. AddScript is a member of the
    // base fixture, and the pointer converts to this class implicitly.
    NovaBehaviour* (NovaBehaviourLifecycleTest::*add)(GameObject*);
    Calls onAttach;
    Calls firstFrame;
    Calls secondFrame;
    // It also decides the expected end: an enabled behaviour gets OnDisable before OnDestroy,
    // while one that is already disabled gets OnDestroy alone.
    bool enabledAfter;
};

TEST_F(NovaBehaviourLifecycleTest, SequencesOfTheFirstFrames)
{
    // In the coroutine row, "Start step 1" stands where Start does in the plain row, and "Start
    // step 2" follows the second frame's Update. The row that throws has the same sequence as the
    // one that disables itself: a failed Awake leaves the behaviour disabled.
    const LifecycleCase cases[] = {
        {"plain", &NovaBehaviourLifecycleTest::AddScript<Probe>, {"Awake", "OnEnable"}, {"Start", "Update", "LateUpdate"}, {"Update", "LateUpdate"}, true},
        {"disabled in its own Awake", &NovaBehaviourLifecycleTest::AddScript<DisablesItselfInAwake>, {"Awake", "OnDisable"}, {}, {}, false},
        {"Awake throws", &NovaBehaviourLifecycleTest::AddScript<ThrowsInAwake>, {"Awake", "OnDisable"}, {}, {}, false},
        {"Start is a coroutine", &NovaBehaviourLifecycleTest::AddScript<StartsACoroutine>, {"Awake", "OnEnable"},
         {"Start step 1", "Update", "LateUpdate"}, {"Update", "Start step 2", "LateUpdate"}, true},
    };
    for (const LifecycleCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        GameObject* gameObject = MakeActiveGameObject(row.name);
        // The capture is made anew for each row, so the count of "no awake today" below is this
        // row's own: one for the row that throws and zero for the others.
        LogCapture log;
        s_Calls.clear();
        NovaBehaviour* behaviour = (this->*row.add)(gameObject);
        EXPECT_EQ(row.onAttach, TakeCalls());
        EXPECT_EQ(row.firstFrame, Frame());
        EXPECT_EQ(row.secondFrame, Frame());
        EXPECT_EQ(row.enabledAfter, behaviour->GetEnabled());
        EXPECT_TRUE(behaviour->DidAwake());
        // The name is compared as a std::string, because comparing two char pointers would compare
        // addresses and not texts.
        EXPECT_EQ(row.name == std::string("Awake throws") ? 1 : 0, log.Count("no awake today"));
        s_Calls.clear();
        DestroyObjectImmediate(gameObject);
        Calls expectedEnd = row.enabledAfter ? Calls{"OnDisable", "OnDestroy"} : Calls{"OnDestroy"};
        EXPECT_EQ(expectedEnd, TakeCalls());
    }
}

TEST_F(NovaBehaviourLifecycleTest, ABehaviourMadeDuringUpdateStartsBeforeItsFirstUpdate)
{
    GameObject* spawnerObject = MakeActiveGameObject("spawner");
    AddScript<Spawner>(spawnerObject);
    Spawner::s_Spawn = [this] { AddScript<Probe>(MakeActiveGameObject("spawned")); };
    // Awake and OnEnable at once; Start in the dynamic-rate pass after Update; its
    // LateUpdate already in this frame, its Update in the next.
    EXPECT_EQ((Calls{"Spawner Update", "Awake", "OnEnable", "Start", "LateUpdate"}), Frame());
    // The spawner emptied its function in the first frame, so nothing more is made. Start is not
    // repeated, and the spawned probe is updated after the older spawner.
    EXPECT_EQ((Calls{"Spawner Update", "Update", "LateUpdate"}), Frame());
}

TEST_F(NovaBehaviourLifecycleTest, DisableKeepsAwakeAndStartEnableRepeatsOnlyOnEnable)
{
    GameObject* gameObject = MakeActiveGameObject("toggled");
    NovaBehaviour* behaviour = AddScript<Probe>(gameObject);
    // This frame uses up Start, so that its absence from the frame after re-enabling shows that
    // Start is not repeated.
    Frame();
    s_Calls.clear();
    behaviour->SetEnabled(false);
    EXPECT_EQ((Calls{"OnDisable"}), TakeCalls());
    EXPECT_EQ(Calls{}, Frame());
    behaviour->SetEnabled(true);
    EXPECT_EQ((Calls{"OnEnable"}), TakeCalls());
    EXPECT_EQ((Calls{"Update", "LateUpdate"}), Frame());
}

TEST_F(NovaBehaviourLifecycleTest, OnAnInactiveObjectNothingRunsUntilActivation)
{
    GameObject* gameObject = MakeGameObject("inactive");
    NovaBehaviour* behaviour = AddScript<Probe>(gameObject);
    EXPECT_EQ(Calls{}, TakeCalls());
    EXPECT_EQ(Calls{}, Frame());
    // Attaching to an inactive object does not even wake the script. Activation then gives the
    // same Awake, OnEnable and first frame that attaching to an active object gives.
    EXPECT_FALSE(behaviour->DidAwake());
    gameObject->SetActive(true);
    EXPECT_EQ((Calls{"Awake", "OnEnable"}), TakeCalls());
    EXPECT_EQ((Calls{"Start", "Update", "LateUpdate"}), Frame());
}

TEST_F(NovaBehaviourLifecycleTest, ADisabledBehaviourOnAnActiveObjectGetsAwakeOnly)
{
    GameObject* gameObject = MakeActiveGameObject("disabled");
    NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
    behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<Probe>(), nullptr);
    // The behaviour is disabled before it is attached, so it is built by hand here: AddScript
    // attaches at once and would let OnEnable run. The deferred Start waits as well and comes in
    // the first frame after enabling.
    behaviour->SetEnabledInternal(false);
    gameObject->AppendComponent(behaviour);
    EXPECT_EQ((Calls{"Awake"}), TakeCalls());
    EXPECT_EQ(Calls{}, Frame());
    behaviour->SetEnabled(true);
    EXPECT_EQ((Calls{"OnEnable"}), TakeCalls());
    EXPECT_EQ((Calls{"Start", "Update", "LateUpdate"}), Frame());
}

TEST_F(NovaBehaviourLifecycleTest, FixedUpdateRunsInTheFixedSteps)
{
    AddScript<FixedProbe>(MakeActiveGameObject("fixed"));
    size_t steps = 0;
    // Five frames of 0.03 s make 0.15 s, and 0.15 / 0.02 is 7.5, so seven whole steps. A single
    // frame may run one step or two, which is why only the sum is checked.
    for (int frame = 0; frame < 5; ++frame)
        for (const std::string& call : Frame(0.03))
        {
            EXPECT_EQ("FixedUpdate", call);
            ++steps;
        }
    EXPECT_EQ(7u, steps) << "one call per whole fixed step of 0.02 s in 0.15 s";
}

TEST_F(NovaBehaviourLifecycleTest, DestroyingFromItsOwnOnDestroyIsRefused)
{
    GameObject* gameObject = MakeActiveGameObject("self destroying");
    NovaBehaviour* behaviour = AddScript<DestroysItselfInOnDestroy>(gameObject);
    // The ID is read while the behaviour exists, because the pointer must not be used after the
    // destruction. Looking the ID up later shows that the object is really gone.
    const int32_t id = behaviour->GetInstanceID();
    Frame();
    s_Calls.clear();
    LogCapture log;
    // Only the nested request from OnDestroy is refused, with one log entry. The outer destruction
    // carries on and succeeds, and OnDestroy is noted once.
    EXPECT_TRUE(DestroyObjectImmediate(behaviour));
    EXPECT_EQ((Calls{"OnDisable", "OnDestroy"}), TakeCalls());
    EXPECT_EQ(1, log.Count("DestroyImmediate should not be called on the same game object when destroying a NovaBehaviour"));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(Calls{}, Frame());
}

// An Update that destroys its own behaviour, or replaces its script, runs to its end on a
// live instance, which goes right after the call; another behaviour's instance goes at once.
TEST_F(NovaBehaviourLifecycleTest, AnInstanceDestroyedByItsOwnUpdateLivesUntilTheCallEnds)
{
    enum Act
    {
        kDestroyOwn,
        kDestroyOther,
        kReplaceScript,
    };
    struct Row
    {
        const char* name;
        Act act;
        Calls calls;
    };
    // The place of the "freed" note tells the rows apart. After destroying or replacing itself,
    // "first" still notes "unbound" and is freed only then. When "second" is the victim, it is
    // freed inside the destroying call, before "first" notes that it is still bound.
    const Row rows[] = {
        {"its own", kDestroyOwn, {"first destroys", "first unbound", "first freed"}},
        {"another's", kDestroyOther, {"first destroys", "second freed", "first bound"}},
        {"its script replaced", kReplaceScript, {"first replaces its script", "first unbound", "first freed"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject* first = MakeActiveGameObject("first");
        GameObject* second = MakeActiveGameObject("second");
        AddScript<DestroysInUpdate>(first);
        AddScript<DestroysInUpdate>(second);
        // This frame gets the first pass over with while the flags are down, so the acts below
        // happen in the Update of behaviours that have already started.
        Frame();
        s_Calls.clear();
        DestroysInUpdate::s_Destroying = row.act != kReplaceScript;
        DestroysInUpdate::s_Replacing = row.act == kReplaceScript;
        DestroysInUpdate::s_Victim = row.act == kDestroyOther ? second : nullptr;
        EXPECT_EQ(row.calls, Frame());
        EXPECT_EQ(Calls{}, Frame());
        // An object already destroyed by its row must not be destroyed again: "first" is gone in
        // the first row and "second" in the second, while both survive the replacement. The clear
        // then drops the "freed" notes this clean-up makes.
        if (row.act != kDestroyOwn)
            DestroyObjectImmediate(first);
        if (row.act != kDestroyOther)
            DestroyObjectImmediate(second);
        s_Calls.clear();
    }
}

// An Update that throws, in the first pass and in the later ones that call the started
// entry, is logged once against its behaviour, also when it destroyed that behaviour
// before throwing, and the pass goes on with the next behaviour.
TEST_F(NovaBehaviourLifecycleTest, AnUpdateThatThrowsIsLoggedAgainstItsBehaviourAndThePassGoesOn)
{
    struct Row
    {
        const char* name;
        bool destroysItsOwn;
        Calls thirdFrame;
        int exceptionsAfterThirdFrame;
    };
    // The thrower that stays throws in all three frames, which gives 3. The one that destroys
    // itself throws in the first two and is gone in the third, which gives 2.
    const Row rows[] = {
        {"throws", false, {"Thrower Update", "Update", "LateUpdate"}, 3},
        {"destroys its own game object, then throws", true, {"Update", "LateUpdate"}, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject* thrower = MakeActiveGameObject("thrower");
        GameObject* other = MakeActiveGameObject("other");
        // The ID is kept as a number, so it can still be compared with the log records after the
        // behaviour has been destroyed.
        const int32_t throwerID = AddScript<ThrowsInUpdate>(thrower)->GetInstanceID();
        AddScript<Probe>(other);
        LogCapture log;
        Frame();
        EXPECT_EQ(1, log.CountOfType(kLogTypeException)) << "the first pass";
        // Set only after the first frame, so that the first pass throws with the behaviour alive
        // and the destruction happens in the second.
        ThrowsInUpdate::s_DestroyingOwn = row.destroysItsOwn;
        EXPECT_EQ((Calls{"Thrower Update", "Update", "LateUpdate"}), Frame()) << "a started pass";
        ASSERT_EQ(2, log.CountOfType(kLogTypeException));
        EXPECT_EQ(row.thirdFrame, Frame());
        EXPECT_EQ(row.exceptionsAfterThirdFrame, log.CountOfType(kLogTypeException));
        EXPECT_EQ(row.exceptionsAfterThirdFrame, log.Count("no update today"));
        // The record made by the Update that had destroyed its own behaviour must carry the ID
        // too, although no object answers to it by then.
        for (const CapturedLog& record : log.Records())
        {
            if (record.type == kLogTypeException)
            {
                EXPECT_EQ(throwerID, record.instanceID) << "logged against the behaviour";
            }
        }
        if (!row.destroysItsOwn)
            DestroyObjectImmediate(thrower);
        DestroyObjectImmediate(other);
        s_Calls.clear();
    }
}

// A started Update runs in a frame of its own method over the frames the thread entered
// before, also when the thread's frame storage is full and grows for it.
TEST_F(NovaBehaviourLifecycleTest, AStartedUpdateRunsInAFrameOfItsOwnOverTheFramesEntered)
{
    for (const FrameStorageRow& row : kFrameStorageRows)
    {
        SCOPED_TRACE(row.name);
        GameObject* gameObject = MakeActiveGameObject(row.name);
        AddScript<FrameProbe>(gameObject);
        // The first frame runs Start and the first Update, so that the passes checked below are
        // those of a started behaviour.
        Frame();
        {
            // The inner scope makes the extra frames end before the game object is destroyed and
            // before the next row begins. Otherwise that row would count its own frames on top of
            // these.
            const EnteredFrames entered(row.fillStorage);
            // The expected depth is the entered frames plus one for the Update. With room in the
            // storage one frame is entered, so the note is "2 Update". Equal depth in the second
            // pass shows that the first pass left its frame.
            const std::string expected = std::to_string(entered.Count() + 1) + " Update";
            EXPECT_EQ((Calls{expected, "LateUpdate"}), Frame());
            EXPECT_EQ((Calls{expected, "LateUpdate"}), Frame()) << "the next pass";
        }
        DestroyObjectImmediate(gameObject);
        s_Calls.clear();
    }
}

// An Update that throws leaves the thread's frames as they were: the started Update after
// it in the pass runs in a frame of its own over the frames entered before, and the pass
// ends on the frames it started with.
TEST_F(NovaBehaviourLifecycleTest, AnUpdateAfterOneThatThrewRunsInAFrameOfItsOwn)
{
    for (const FrameStorageRow& row : kFrameStorageRows)
    {
        SCOPED_TRACE(row.name);
        GameObject* thrower = MakeActiveGameObject("thrower");
        GameObject* probe = MakeActiveGameObject("probe");
        // The thrower is attached first and is updated first, so the probe's count would show a
        // frame that the exception had left behind.
        AddScript<ThrowsInUpdate>(thrower);
        AddScript<FrameProbe>(probe);
        LogCapture log;
        Frame();
        {
            const EnteredFrames entered(row.fillStorage);
            const std::string expected = std::to_string(entered.Count() + 1) + " Update";
            EXPECT_EQ((Calls{"Thrower Update", expected, "LateUpdate"}), Frame());
            EXPECT_EQ(entered.Count(), ScriptRuntime::CaptureStackFrames(0).size()) << "the frames the pass started with";
        }
        // One entry comes from the first frame and one from the frame inside the scope.
        EXPECT_EQ(2, log.Count("no update today"));
        DestroyObjectImmediate(thrower);
        DestroyObjectImmediate(probe);
        s_Calls.clear();
    }
}

// The update calls follow the instance: a script replaced between frames updates as the
// class of its new instance from the next frame on.
TEST_F(NovaBehaviourLifecycleTest, AReplacedScriptUpdatesAsItsNewInstancesClass)
{
    struct Row
    {
        const char* name;
        NovaBehaviour* (NovaBehaviourLifecycleTest::*add)(GameObject*);
        ScriptingClassPtr replacement;
        Calls nextFrame;
    };
    // The third row replaces a script by its own class, so the class alone cannot show the change;
    // the check that the instance differs does.
    const Row rows[] = {
        {"by a subclass", &NovaBehaviourLifecycleTest::AddScript<Probe>, ScriptRuntime::ClassOf<LoudProbe>(), {"Loud Update", "LateUpdate"}},
        {"by its base class", &NovaBehaviourLifecycleTest::AddScript<LoudProbe>, ScriptRuntime::ClassOf<Probe>(), {"Update", "LateUpdate"}},
        {"by its own class", &NovaBehaviourLifecycleTest::AddScript<LoudProbe>, ScriptRuntime::ClassOf<LoudProbe>(), {"Loud Update", "LateUpdate"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject* gameObject = MakeActiveGameObject(row.name);
        NovaBehaviour* behaviour = (this->*row.add)(gameObject);
        // The first frame includes Start and the second is a plain started pass, so the
        // replacement meets a behaviour whose update calls are already set up.
        Frame();
        Frame();
        const ScriptingObjectPtr before = behaviour->GetInstance();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, row.replacement, nullptr);
        ASSERT_NE(before, behaviour->GetInstance());
        EXPECT_EQ(row.replacement, Scripting::GetObjectClass(behaviour->GetInstance()));
        // The calls made by the replacement itself are dropped here. The frames that follow
        // contain no Start: a new script instance on a started behaviour is not started again.
        TakeCalls();
        EXPECT_EQ(row.nextFrame, Frame());
        EXPECT_EQ(row.nextFrame, Frame());
        DestroyObjectImmediate(gameObject);
        s_Calls.clear();
    }
}

// A started behaviour whose updates its list entry makes itself, changed during the pass
// by a behaviour updated before it: the change holds from that moment, in this pass too.
TEST_F(NovaBehaviourLifecycleTest, ABehaviourChangedEarlierInThePassIsUpdatedAsChanged)
{
    struct Row
    {
        const char* name;
        // Both pointers are passed by reference, so a change can null the target after destroying
        // it or point it at a new behaviour.
        std::function<void(NovaBehaviour*&, GameObject*&)> change;
        Calls thisFrame;
        Calls nextFrame;
    };
    // A behaviour that is disabled and enabled during the pass gets no Update in that pass but
    // does get its LateUpdate, and its Update returns in the next frame. The row with the replaced
    // script shows the same pattern.
    const Row rows[] = {
        {"its script replaced",
         [](NovaBehaviour*& target, GameObject*&) { target->GetManagedReference().SetScriptByClass(*target, ScriptRuntime::ClassOf<LoudProbe>(), nullptr); },
         {"Spawner Update", "OnDisable", "OnEnable", "LateUpdate"},
         {"Spawner Update", "Loud Update", "LateUpdate"}},
        {"disabled", [](NovaBehaviour*& target, GameObject*&) { target->SetEnabled(false); }, {"Spawner Update", "OnDisable"}, {"Spawner Update"}},
        {"its game object deactivated", [](NovaBehaviour*&, GameObject*& gameObject) { gameObject->SetActive(false); }, {"Spawner Update", "OnDisable"},
         {"Spawner Update"}},
        {"disabled and enabled again",
         [](NovaBehaviour*& target, GameObject*&) {
             target->SetEnabled(false);
             target->SetEnabled(true);
         },
         {"Spawner Update", "OnDisable", "OnEnable", "LateUpdate"},
         {"Spawner Update", "Update", "LateUpdate"}},
        {"destroyed",
         [](NovaBehaviour*& target, GameObject*&) {
             DestroyObjectImmediate(target);
             target = nullptr;
         },
         {"Spawner Update", "OnDisable", "OnDestroy"},
         {"Spawner Update"}},
        {"destroyed and made anew",
         [this](NovaBehaviour*& target, GameObject*& gameObject) {
             // The new behaviour goes through its whole beginning within the frame: Awake and
             // OnEnable inside the spawner's Update, Start after the pass, then LateUpdate. Its
             // first Update follows in the next frame.
             DestroyObjectImmediate(target);
             target = AddScript<LoudProbe>(gameObject);
         },
         {"Spawner Update", "OnDisable", "OnDestroy", "Awake", "OnEnable", "Start", "LateUpdate"},
         {"Spawner Update", "Loud Update", "LateUpdate"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The spawner is attached before the target, so it is updated first and the change takes
        // effect while the target's turn is still to come.
        GameObject* spawnerObject = MakeActiveGameObject("spawner");
        AddScript<Spawner>(spawnerObject);
        GameObject* gameObject = MakeActiveGameObject(row.name);
        NovaBehaviour* target = AddScript<Probe>(gameObject);
        Frame();
        EXPECT_EQ((Calls{"Spawner Update", "Update", "LateUpdate"}), Frame());
        // The function captures this row's locals by reference. The next Frame runs and empties
        // it, so it does not outlive them.
        Spawner::s_Spawn = [&] { row.change(target, gameObject); };
        EXPECT_EQ(row.thisFrame, Frame());
        EXPECT_EQ(row.nextFrame, Frame());
        DestroyObjectImmediate(spawnerObject);
        DestroyObjectImmediate(gameObject);
        s_Calls.clear();
    }
}

// A started behaviour's live game object read again as a load integrates it (its stored
// fields, then the after-load call): one that is inactive in hierarchy afterwards disables
// the behaviours of its hierarchy at once, and they are not updated any more.
TEST_F(NovaBehaviourLifecycleTest, AGameObjectReadAgainAsInactiveStopsItsBehavioursUpdates)
{
    // The read of the stored fields of a game object made active or not, without its
    // components, as reading it again from its file does.
    auto readStored = [this](GameObject* target, bool storedActive) {
        // MakeGameObject leaves its object inactive, so the two helpers give the two stored
        // states. The stored object serves only to produce the bytes and is destroyed once they
        // have been read.
        GameObject* stored = storedActive ? MakeActiveGameObject("stored") : MakeGameObject("stored");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Writing and reading use the same flag, so the bytes hold no component list and the
        // target keeps the components it has, including the probe under test.
        WriteObjectToBytes(*stored, bytes, kTransferSkipComponents);
        ReadObjectFromBytes(*target, bytes, kTransferSkipComponents);
        DestroyObjectImmediate(stored);
    };
    struct Row
    {
        const char* name;
        bool behaviourOnAChild;
        std::function<void(GameObject*)> readAgain;
        Calls onRead;
        Calls nextFrame;
    };
    const Row rows[] = {
        {"stored active", false, [&](GameObject* read) { readStored(read, true); }, {}, {"Update", "LateUpdate"}},
        {"stored inactive", false, [&](GameObject* read) { readStored(read, false); }, {"OnDisable"}, {}},
        {"stored inactive, the behaviour on a child", true, [&](GameObject* read) { readStored(read, false); }, {"OnDisable"}, {}},
        {"read as an asset", false, [](GameObject* read) { read->SetPersistent(true); }, {"OnDisable"}, {}},
        {"stored active, then moved under an inactive parent", false,
         [&](GameObject* read) {
             // This row integrates the object while it is still active and only then moves it. The
             // after-load call below therefore runs a second time, and a single OnDisable is
             // expected in all.
             readStored(read, true);
             read->OnLoaded(kActivateAwakeFromLoad);
             TransformOf(read)->SetParent(TransformOf(MakeGameObject("inactive parent")));
         },
         {"OnDisable"}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject* read = MakeActiveGameObject("read again");
        // The behaviour sits either on the object that is read or on its child. The child is made
        // inactive and has to be activated, or its probe would not wake.
        GameObject* holder = row.behaviourOnAChild ? MakeGameObject("child", TransformOf(read)) : read;
        holder->SetActive(true);
        AddScript<Probe>(holder);
        Frame();
        EXPECT_EQ((Calls{"Update", "LateUpdate"}), Frame());
        // A stored-fields read only sets the data; the after-load call below belongs to the same
        // integration. The notes are taken before the next frame, so an OnDisable found there was
        // made at once and not by an update pass.
        row.readAgain(read);
        read->OnLoaded(kActivateAwakeFromLoad);
        EXPECT_EQ(row.onRead, TakeCalls());
        EXPECT_EQ(row.nextFrame, Frame());
        // The row read as an asset left the object persistent. That is undone before the object is
        // destroyed, and for the other rows it changes nothing.
        read->SetPersistent(false);
        DestroyObjectImmediate(read);
        s_Calls.clear();
    }
}

// The script runtime frees every instance when it shuts down: started behaviours that
// outlive it, in one run of updates or alone, in the update passes or in the fixed steps,
// are not called through the instances they had, and the pass goes on.
TEST_F(NovaBehaviourLifecycleTest, BehavioursOutlivingTheScriptRuntimeAreNotUpdatedThroughTheirFormerInstances)
{
    struct Row
    {
        const char* name;
        int behaviours;
        bool fixedUpdates;
        // An Update and a LateUpdate make 2 per frame, and the fixed steps make 5. A run of three
        // therefore gives 2 * 3 = 6 or 5 * 3 = 15 calls.
        size_t callsPerBehaviour;
    };
    const Row rows[] = {
        {"one", 1, false, 2},
        {"a run of three", 3, false, 2},
        // A frame of 0.1 s takes five fixed steps of 0.02 s.
        {"one in the fixed steps", 1, true, 5},
        {"a run of three in the fixed steps", 3, true, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<GameObject*> gameObjects;
        for (int i = 0; i < row.behaviours; ++i)
        {
            gameObjects.push_back(MakeActiveGameObject(row.name));
            if (row.fixedUpdates)
                AddScript<FixedProbe>(gameObjects.back());
            else
                AddScript<Probe>(gameObjects.back());
        }
        // This frame is not counted, because it also holds the probes' Start. The next one has
        // only the repeating calls.
        Frame();
        EXPECT_EQ(row.callsPerBehaviour * size_t(row.behaviours), Frame().size());
        ScriptRuntime::Shutdown();
        EXPECT_EQ(Calls{}, Frame());
        // The rest of the row, the next rows and the fixture's TearDown need a script runtime, so
        // the domain and the manager are set up again before the objects are destroyed.
        ScriptRuntime::InitializeDomain("Nova Tests");
        MakeManager();
        for (GameObject* gameObject : gameObjects)
            DestroyObjectImmediate(gameObject);
        // Not even OnDisable or OnDestroy is noted: the instances went with the old runtime, and
        // the new one does not bring them back.
        EXPECT_EQ(Calls{}, TakeCalls());
    }
}

TEST_F(NovaBehaviourLifecycleTest, EngineMessagesReachEnabledOrAnyBehaviourByTheirOptions)
{
    GameObject* gameObject = MakeActiveGameObject("receiver");
    NovaBehaviour* behaviour = AddScript<Receiver>(gameObject);
    const int32_t value = 42;
    // The messages reach the script at once, with no frame run between sending and checking. The
    // int is passed by address.
    gameObject->SendMessageToComponents(s_ProbeAll, nullptr);
    gameObject->SendMessageToComponents(s_ProbeEnabledOnly, nullptr);
    gameObject->SendMessageToComponents(s_ProbeValue, &value);
    EXPECT_EQ((Calls{"OnProbeAll", "OnProbeEnabledOnly", "OnProbeValue 42"}), TakeCalls());
    behaviour->SetEnabled(false);
    gameObject->SendMessageToComponents(s_ProbeAll, nullptr);
    gameObject->SendMessageToComponents(s_ProbeEnabledOnly, nullptr);
    EXPECT_EQ((Calls{"OnProbeAll"}), TakeCalls()) << "a disabled behaviour gets only messages without the enabled-only option";
}

TEST_F(NovaBehaviourLifecycleTest, ACollisionMessageCarriesThePhysicsModulesScriptObjectOfItsRecord)
{
    GameObject* gameObject = MakeActiveGameObject("receiver");
    AddScript<Receiver>(gameObject);
    NovaBehaviour* probe = AddScript<Probe>(MakeActiveGameObject("probe"));
    s_Calls.clear();
    CollisionMakingPhysics physics;
    physics.made = probe->GetInstance();
    IPhysics* previous = GetPhysicsModuleInterface();
    // The module is taken away for the first send and set for the second, so one record gives null
    // and then the object. The previous module is put back before the local one goes out of scope.
    SetIPhysics(nullptr);
    gameObject->SendMessageToComponents(s_ProbeCollision, &physics.knownRecord);
    SetIPhysics(&physics);
    gameObject->SendMessageToComponents(s_ProbeCollision, &physics.knownRecord);
    SetIPhysics(previous);
    EXPECT_EQ((Calls{"OnProbeCollision null", "OnProbeCollision probe"}), TakeCalls()) << "without the module the argument is null";
}

TEST_F(NovaBehaviourLifecycleTest, AnObjectMessageOfTheWrongClassIsRefused)
{
    GameObject* gameObject = MakeActiveGameObject("receiver");
    NovaBehaviour* receiver = AddScript<Receiver>(gameObject);
    NovaBehaviour* probe = AddScript<Probe>(MakeActiveGameObject("probe"));
    s_Calls.clear();
    // Both are live script instances and differ only in class, so the refusal rests on the class
    // check and not on a null object.
    ScriptingObjectPtr right = probe->GetInstance();
    ScriptingObjectPtr wrong = receiver->GetInstance();
    LogCapture log;
    gameObject->SendMessageToComponents(s_ProbeObject, &right);
    gameObject->SendMessageToComponents(s_ProbeObject, &wrong);
    EXPECT_EQ((Calls{"OnProbeObject probe"}), TakeCalls());
    EXPECT_EQ(1, log.Count("OnProbeObject couldn't be called because the expected parameter Probe doesn't match Receiver."));
}

TEST_F(NovaBehaviourLifecycleTest, ScenesCountScriptableObjectsAsTheirAssetsAndComponentsNot)
{
    // Given no game object, AddScript leaves the behaviour unattached, which is how a scriptable
    // object lives here. The third behaviour has no script at all and does not count as an asset
    // either.
    NovaBehaviour* settings = AddScript<NovaTestClasses::Settings>(nullptr);
    NovaBehaviour* probe = AddScript<Probe>(MakeActiveGameObject("probe"));
    NovaBehaviour* unscripted = NewObject<NovaBehaviour>();
    EXPECT_TRUE(settings->IsScriptAsset());
    EXPECT_TRUE(IsSceneScriptAsset(*settings));
    EXPECT_FALSE(IsSceneScriptAsset(*probe));
    EXPECT_FALSE(IsSceneScriptAsset(*unscripted));
    EXPECT_FALSE(IsSceneScriptAsset(*probe->GetGameObject())) << "only script behaviours are asked";
}

TEST_F(NovaBehaviourLifecycleTest, CallArgumentsAreFittedToTheParameter)
{
    NovaBehaviour* behaviour = AddScript<Receiver>(MakeActiveGameObject("receiver"));
    SetupCoroutineCalls().clear();
    const float realValue = -2.75f;
    const int32_t intValue = 7;
    const double bigValue = 1e20;
    struct Row
    {
        const char* method;
        ScriptingObjectPtr argument;
        Calls calls;
        const char* error;
    };
    // Real numbers lose their fraction towards zero, so -2.75 becomes -2. 1e20 stops at the
    // largest int, 2147483647, and NaN becomes 0. A string is not converted: the call goes through
    // InvokeMember instead. A surplus argument is dropped, while a null one counts as no argument
    // and fails where one is required.
    const Row rows[] = {
        {"TakesInt", BoxedValue(realValue), {"TakesInt -2"}, nullptr},
        {"TakesInt", BoxedValue(bigValue), {"TakesInt 2147483647"}, nullptr},
        {"TakesInt", BoxedValue(std::nanf("")), {"TakesInt 0"}, nullptr},
        {"TakesFloat", BoxedValue(intValue), {"TakesFloat 7.000000"}, nullptr},
        {"TakesInt", Scripting::NewString("7"), {"InvokeMember TakesInt"}, nullptr},
        {"TakesNothing", BoxedValue(intValue), {"TakesNothing"}, nullptr},
        {"TakesInt", nullptr, {}, "Calling function TakesInt with no parameters but the function requires 1."},
        {"TakesTwo", BoxedValue(intValue), {}, "Calling function TakesTwo with 1 parameter but the function requires 2."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.method);
        LogCapture log;
        s_Calls.clear();
        // Both lists are emptied, since a row's calls may land in either of them.
        SetupCoroutineCalls().clear();
        ScriptingMethodPtr method = FindMethodCached(behaviour->GetClass(), row.method);
        ASSERT_NE(nullptr, method);
        EXPECT_EQ(nullptr, behaviour->CallMethod(method, row.argument));
        Calls calls = TakeCalls();
        // The InvokeMember note is in the other list, so the two are joined before the comparison.
        // For the string row the joined list holds that note alone, which shows that TakesInt
        // itself did not run.
        for (const std::string& call : SetupCoroutineCalls())
            calls.push_back(call);
        EXPECT_EQ(row.calls, calls);
        // A refused call logs the general failure and the exact reason. An accepted one must log
        // nothing at all, even where its argument was cut, limited or dropped.
        if (row.error != nullptr)
        {
            EXPECT_EQ(1, log.Count("Failed to call function"));
            EXPECT_EQ(1, log.Count(row.error));
        }
        else
            EXPECT_EQ(0u, log.Records().size());
    }
}
// The clean-up's disable runs the scriptable objects' disables in execution order, whatever
// order they were made in; a skipped behaviour and a component's script hear nothing.
TEST_F(NovaBehaviourLifecycleTest, TheShutdownDisableRunsInExecutionOrder)
{
    // The late asset is made first, so creation order alone would give the opposite of the
    // expected sequence.
    NovaBehaviour* late = AddScript<LateAsset>(nullptr);
    NovaBehaviour* early = AddScript<EarlyAsset>(nullptr);
    NovaBehaviour* skipped = AddScript<EarlyAsset>(nullptr);
    skipped->SetSkipShutdownDisable(true);
    AddScript<Probe>(MakeActiveGameObject("probe"));
    // Drops the probe's Awake and OnEnable from the attachment, so that only calls made by the
    // shutdown disable are compared.
    TakeCalls();
    // Stops the test if the two classes are not ordered as assumed, because the sequence below
    // would then prove nothing.
    ASSERT_TRUE(CompareExecutionOrder(early->GetInstanceID(), late->GetInstanceID()));

    DisableNovaBehavioursForShutdown();
    // One pair of EarlyAsset notes is expected although two such assets exist, because the second
    // is marked as skipped. The probe belongs to a game object, so its OnDisable does not appear.
    EXPECT_EQ((Calls{"EarlyAsset OnDisable", "EarlyAsset OnDisableINTERNAL", "LateAsset OnDisable"}), TakeCalls());
}
} // namespace

// Skins and behaviours stored under the fields' former names still load.
TEST_F(NovaBehaviourTest, TheClassKnowsTheFormerNamesOfTheSkinsCustomStylesAndOfTheClassIdentifier)
{
    // The arguments are the class, the present field name and the former one. The last check pairs
    // a field with the former name of another class's field, so knowing both names is not enough:
    // they must belong together.
    EXPECT_TRUE(IsRenamedSerializedField("GUISkin", "m_CustomStyles", "customStyles"));
    EXPECT_TRUE(IsRenamedSerializedField("NovaBehaviour", "m_ScriptingClassIdentifier", "m_EditorClassIdentifier"));
    EXPECT_FALSE(IsRenamedSerializedField("GUISkin", "m_CustomStyles", "m_EditorClassIdentifier"));
}
