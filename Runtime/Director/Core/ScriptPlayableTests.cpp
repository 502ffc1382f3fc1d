/*
 * Drives script playables through real graphs and checks which script callbacks run, in which
 * order and with what frame data. The script side is a set of small C++ classes registered with
 * the script runtime, whose methods append to two shared logs. The fixture empties those logs and
 * names the behaviour base class to the graph manager before each test, then destroys the manager
 * afterwards. A typical test builds a graph, attaches playables of one of these classes, runs a
 * pass or a command flush, and compares the logs. Other tests cover field binding, notifications,
 * handle calls and the lookup of the engine's script classes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Director/Core/DirectorTestSupport.h"
#include "Runtime/Director/Core/PlayableBindings.h"
#include "Runtime/Director/Core/ScriptPlayable.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

using ScriptRuntime::Ref;

namespace ScriptPlayableTestClasses
{
// Order matters here: tests compare the whole list, so an extra or misplaced callback fails them.
std::vector<std::string> s_Calls;
// Filled only by ProcessOnly::ProcessFrame and Recorder::PrepareFrame, so its positions need not
// line up with those of s_Calls.
std::vector<ScriptFrameData> s_Frames;

// Stands in for the engine's behaviour base. Its methods log with a "base." prefix, so a base
// method wrongly taken for a callback would show up in the lists the tests compare.
class PlayableBehaviour : public ScriptRuntime::Object
{
public:
    void ProcessFrame(HPlayable, ScriptFrameData, Ref<ScriptRuntime::Object>) { s_Calls.push_back("base.ProcessFrame"); }
    void PrepareFrame(HPlayable, ScriptFrameData) { s_Calls.push_back("base.PrepareFrame"); }
    void OnGraphStart(HPlayable) { s_Calls.push_back("base.OnGraphStart"); }
};

// Overrides only the processing callback.
class ProcessOnly : public PlayableBehaviour
{
public:
    void ProcessFrame(HPlayable, ScriptFrameData data, Ref<ScriptRuntime::Object>)
    {
        s_Calls.push_back("ProcessFrame");
        s_Frames.push_back(data);
    }
};

// Logs the life of a playable from graph start to destruction. Only PrepareFrame keeps its frame
// data, so one prepare pass adds exactly one entry to s_Frames.
class Recorder : public PlayableBehaviour
{
public:
    void PrepareFrame(HPlayable, ScriptFrameData data)
    {
        s_Calls.push_back("PrepareFrame");
        s_Frames.push_back(data);
    }
    void OnBehaviourPlay(HPlayable, ScriptFrameData) { s_Calls.push_back("OnBehaviourPlay"); }
    void OnBehaviourPause(HPlayable, ScriptFrameData) { s_Calls.push_back("OnBehaviourPause"); }
    void OnGraphStart(HPlayable) { s_Calls.push_back("OnGraphStart"); }
    void OnGraphStop(HPlayable) { s_Calls.push_back("OnGraphStop"); }
    void OnPlayableDestroy(HPlayable) { s_Calls.push_back("OnPlayableDestroy"); }
};

// A generic class below Recorder; its constructed forms share Recorder's record.
class GenericRecorder : public Recorder
{
};

// Lies outside the behaviour base and declares no methods, which makes it the class without
// callbacks, the receiver without OnNotify and a handy type argument.
class Plain : public ScriptRuntime::Object
{
public:
    int32_t m_Value;
};

struct Inner
{
    // Comes before b so that b does not sit at the start of the struct; otherwise a binding that
    // ignored the inner offset would still pass.
    int32_t first;
    float b;
};

// Has one field of each type that can be bound, an integer that cannot, and a struct to reach
// through a dotted path.
class Fields : public PlayableBehaviour
{
public:
    float m_Speed;
    bool m_On;
    double m_Wide;
    int32_t m_Count;
    Inner a;
};

// Derives straight from the object base, so delivery does not ask whether it is enabled or active.
class NotificationReceiver : public ScriptRuntime::Object
{
public:
    void OnNotify(HPlayable, Ref<ScriptRuntime::Object>, Ref<ScriptRuntime::Object>) { s_Calls.push_back("OnNotify"); }
};
} // namespace ScriptPlayableTestClasses

using namespace ScriptPlayableTestClasses;

NUVRO_SCRIPT_STRUCT(HPlayable, "Director.Tests.dll", "NuvroEngine.Playables", "PlayableHandle") {}
NUVRO_SCRIPT_STRUCT(ScriptFrameData, "Director.Tests.dll", "NuvroEngine.Playables", "FrameData") {}
NUVRO_SCRIPT_STRUCT(Inner, "Director.Tests.dll", "Tests", "Inner")
{
    c.Field("first", &Inner::first);
    c.Field("b", &Inner::b);
}
// Registered under the core module's name because the last test resolves the class from that
// module; the other test classes sit in a module of their own.
NUVRO_SCRIPT_CLASS(PlayableBehaviour, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "PlayableBehaviour")
{
    c.Method("ProcessFrame", &PlayableBehaviour::ProcessFrame).Virtual();
    c.Method("PrepareFrame", &PlayableBehaviour::PrepareFrame).Virtual();
    c.Method("OnGraphStart", &PlayableBehaviour::OnGraphStart).Virtual();
}
NUVRO_SCRIPT_CLASS(ProcessOnly, PlayableBehaviour, "Director.Tests.dll", "Tests", "ProcessOnly")
{
    c.Method("ProcessFrame", &ProcessOnly::ProcessFrame);
}
NUVRO_SCRIPT_CLASS(Recorder, PlayableBehaviour, "Director.Tests.dll", "Tests", "Recorder")
{
    c.Method("PrepareFrame", &Recorder::PrepareFrame);
    c.Method("OnBehaviourPlay", &Recorder::OnBehaviourPlay);
    c.Method("OnBehaviourPause", &Recorder::OnBehaviourPause);
    c.Method("OnGraphStart", &Recorder::OnGraphStart);
    c.Method("OnGraphStop", &Recorder::OnGraphStop);
    c.Method("OnPlayableDestroy", &Recorder::OnPlayableDestroy);
}
NUVRO_SCRIPT_CLASS(GenericRecorder, Recorder, "Director.Tests.dll", "Tests", "GenericRecorder`1")
{
    // Marks the class as a generic definition, which is what lets the record lookup pass over its
    // constructed forms to Recorder.
    c.Kind(ScriptRuntime::kKindGenericDefinition);
}
NUVRO_SCRIPT_CLASS(Plain, ScriptRuntime::Object, "Director.Tests.dll", "Tests", "Plain")
{
    c.Field("m_Value", &Plain::m_Value);
}
NUVRO_SCRIPT_CLASS(Fields, PlayableBehaviour, "Director.Tests.dll", "Tests", "Fields")
{
    c.Field("m_Speed", &Fields::m_Speed);
    c.Field("m_On", &Fields::m_On);
    c.Field("m_Wide", &Fields::m_Wide);
    c.Field("m_Count", &Fields::m_Count);
    c.Field("a", &Fields::a);
}
NUVRO_SCRIPT_CLASS(NotificationReceiver, ScriptRuntime::Object, "Director.Tests.dll", "Tests", "NotificationReceiver")
{
    c.Method("OnNotify", &NotificationReceiver::OnNotify);
}

namespace
{
class ScriptPlayableTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        s_Calls.clear();
        s_Frames.clear();
        PlayableGraphManager::ScriptClasses classes;
        // Must be set before a test asks for an index: the callback search stops at this class,
        // and without it the base's own methods would count as callbacks.
        classes.playableBehaviour = ScriptRuntime::ClassOf<PlayableBehaviour>();
        GetPlayableGraphManager().SetScriptClasses(classes);
    }
    void TearDown() override
    {
        // The manager goes while the script host is still up, the reverse of the order in SetUp.
        DestroyPlayableGraphManager();
        ScriptHostTest::TearDown();
    }
    static PlayableGraphManager& Manager() { return GetPlayableGraphManager(); }
    template<typename T>
    static ScriptingClassPtr Class()
    {
        return ScriptRuntime::ClassOf<T>();
    }
    PlayableGraph& NewGraph() { return *Manager().CreateGraph("scripts").Resolve(); }
    template<typename T>
    Playable* NewScriptPlayable(PlayableGraph& graph)
    {
        // Passing the class is what makes this a script playable; without one the callback index
        // stays 0.
        return CreatePlayable<Playable>(graph, kPlayableDataScript, Class<T>());
    }
};

TEST_F(ScriptPlayableTest, ClassesGetOneRecordWithTheMethodsTheyDeclare)
{
    const int16_t processOnly = Manager().GetScriptCallbacksIndex(Class<ProcessOnly>());
    // The first record of a new manager gets index 4, that is 1 << 2 with generation 0 in the low
    // bits.
    ASSERT_GT(processOnly, 0);
    EXPECT_EQ(0, processOnly & 3) << "generation 0";
    const ScriptPlayableCallbacks& record = Manager().GetScriptCallbacks(processOnly);
    int found = 0;
    for (ScriptingMethodPtr method : record.methods)
        found += method != nullptr ? 1 : 0;
    // ProcessOnly inherits PrepareFrame and OnGraphStart as well, yet only the method it declares
    // itself is counted.
    EXPECT_EQ(1, found) << "the behaviour base's own methods are never callbacks";
    EXPECT_NE(nullptr, record.methods[kScriptCallbackProcessFrame]);

    EXPECT_EQ(processOnly, Manager().GetScriptCallbacksIndex(Class<ProcessOnly>()));
    EXPECT_EQ(-1, Manager().GetScriptCallbacksIndex(Class<Plain>()));
    // Here the class searched is also the class the search stops at, so nothing is found although
    // it declares three callback names.
    EXPECT_EQ(-1, Manager().GetScriptCallbacksIndex(Class<PlayableBehaviour>()));
    // The two classes answered with -1 took up no record.
    EXPECT_EQ(1u, Manager().GetScriptCallbackRecordCount());

    ScriptingClassPtr constructed = ScriptRuntime::GetInflatedClass(Class<GenericRecorder>(), {Class<Plain>()});
    ASSERT_NE(nullptr, constructed);
    EXPECT_EQ(Manager().GetScriptCallbacksIndex(Class<Recorder>()), Manager().GetScriptCallbacksIndex(constructed));
    // Recorder and the constructed class add one record between them.
    EXPECT_EQ(2u, Manager().GetScriptCallbackRecordCount());
}

TEST_F(ScriptPlayableTest, PlayablesWithoutCallbacksStillLeaveTheJobs)
{
    PlayableGraph& graph = NewGraph();
    Playable* plain = CreatePlayable<Playable>(graph, kPlayableDataScript, Class<Plain>());
    // -1 means a script class was looked up and has no callbacks, while 0 below means there is no
    // script class at all. Only the second may run in jobs.
    EXPECT_EQ(-1, plain->GetScriptCallbacksIndex());
    EXPECT_FALSE(plain->IsJobSafe());
    Playable* native = CreatePlayable<Playable>(graph, kPlayableDataScript);
    EXPECT_EQ(0, native->GetScriptCallbacksIndex());
    EXPECT_TRUE(native->IsJobSafe());
    graph.Play();
    // One script playable is enough to keep the whole graph out of the jobs, although the native
    // one could go there.
    EXPECT_FALSE(graph.IsJobSafe());
}

TEST_F(ScriptPlayableTest, CallbacksFollowTheGraphFromStartToDestruction)
{
    PlayableGraph& graph = NewGraph();
    Playable* playable = NewScriptPlayable<Recorder>(graph);
    RecordingOutput::Create(graph)->SetSourcePlayable(playable);
    graph.SetTimeUpdateMode(kDirectorUpdateGameTime);
    graph.Play();
    // The queued work is flushed before the log is read, here and after the stop and the destroy
    // below.
    Manager().ProcessCommands();
    EXPECT_EQ((std::vector<std::string>{"OnGraphStart", "OnBehaviourPlay"}), s_Calls);

    s_Calls.clear();
    // Setting the time counts as a seek, which the flags and the unchanged time below both depend
    // on.
    playable->SetTime(3.0);
    graph.IncrementFrameCounter();
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.5);
    EXPECT_EQ((std::vector<std::string>{"PrepareFrame"}), s_Calls);
    ASSERT_EQ(1u, s_Frames.size());
    EXPECT_EQ(0.5, s_Frames[0].deltaTime);
    // 0x2 | 0x20 = 0x22. The evaluate bit stays off because the pass runs as playback.
    EXPECT_EQ(ScriptFrameData::kSeekOccurred | ScriptFrameData::kEffectivePlaying, s_Frames[0].flags);
    EXPECT_EQ(graph.GetFrameCounter(), s_Frames[0].frameId);
    // The delta of 0.5 is not added in the pass that follows a seek, so the time is 3.0 and not
    // 3.5.
    EXPECT_EQ(3.0, playable->GetTime()) << "the seek stands for this pass";

    s_Calls.clear();
    graph.Stop();
    Manager().ProcessCommands();
    // The pause of the behaviour comes before the stop of the graph.
    EXPECT_EQ((std::vector<std::string>{"OnBehaviourPause", "OnGraphStop"}), s_Calls);

    s_Calls.clear();
    Manager().DestroyGraph(graph.GetHandle());
    Manager().ProcessCommands();
    // SendPlayableDestroy tries the stop first, but the flag left by the earlier stop holds it
    // back.
    EXPECT_EQ((std::vector<std::string>{"OnPlayableDestroy"}), s_Calls) << "the stop was already sent";
}

TEST_F(ScriptPlayableTest, ClearingTheCacheStopsCallbacksUntilANewIndexIsTaken)
{
    PlayableGraph& graph = NewGraph();
    Playable* before = NewScriptPlayable<Recorder>(graph);
    // Taken in generation 0, so its low bits no longer match once the cache is cleared.
    const int16_t oldIndex = before->GetScriptCallbacksIndex();
    Manager().ClearScriptCallbackCache();
    EXPECT_EQ(1, Manager().GetScriptCallbackGeneration());
    EXPECT_EQ(nullptr, Manager().GetScriptCallbacks(oldIndex).methods[kScriptCallbackPrepareFrame]);
    RecordingOutput::Create(graph)->SetSourcePlayable(before);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    // The playable still holds its old index, which now leads to the empty record; the pass runs
    // without reaching the script.
    EXPECT_TRUE(s_Calls.empty());

    Playable* after = NewScriptPlayable<Recorder>(graph);
    // Recorder is registered afresh at the first position, so its index is now 1 << 2 | 1 = 5
    // where it was 4.
    EXPECT_EQ(1, after->GetScriptCallbacksIndex() & 3);
    EXPECT_NE(nullptr, Manager().GetScriptCallbacks(after->GetScriptCallbacksIndex()).methods[kScriptCallbackPrepareFrame]);
}

TEST_F(ScriptPlayableTest, AReleasedScriptObjectLeavesANativePlayable)
{
    PlayableGraph& graph = NewGraph();
    Playable* playable = NewScriptPlayable<Recorder>(graph);
    RecordingOutput::Create(graph)->SetSourcePlayable(playable);
    ASSERT_TRUE(playable->MayHaveScriptCallbacks());
    ASSERT_FALSE(playable->IsJobSafe());
    // From here on the playable counts as native: its index is 0 and a refresh has no object to
    // find a class from.
    playable->ReleaseScriptObject();
    EXPECT_FALSE(playable->MayHaveScriptCallbacks());
    EXPECT_TRUE(playable->IsJobSafe());
    EXPECT_EQ(0, playable->RefreshScriptCallbacksIndex());
    EXPECT_FALSE(playable->MayHaveScriptCallbacks()) << "no object to look a record up for";
    s_Calls.clear();
    graph.IncrementFrameCounter();
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.5);
    EXPECT_TRUE(s_Calls.empty());
    // No seek took place, so the time moves from 0 by the full delta.
    EXPECT_EQ(0.5, playable->GetTime()) << "the frame still prepares";
}

TEST_F(ScriptPlayableTest, TheScriptOutputProcessesPlayingPlayablesWithItsUserData)
{
    PlayableGraph& graph = NewGraph();
    Playable* root = NewScriptPlayable<ProcessOnly>(graph);
    Playable* playing = NewScriptPlayable<ProcessOnly>(graph);
    Playable* paused = NewScriptPlayable<ProcessOnly>(graph);
    ASSERT_TRUE(ConnectPlayables(playing, root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(paused, root, 0, -1));
    paused->Pause();
    ScriptPlayableOutput* output = ScriptPlayableOutput::Create(graph, "script");
    output->SetSourcePlayable(root);
    // Needed before the outputs are processed, as it leaves the delta of 0.25 that they pass on.
    // ProcessOnly has no PrepareFrame of its own, so this pass must log nothing.
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.25);

    dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
    outputs.push_back(output);
    ScriptPlayableOutput::ProcessOutputs(outputs, kDirectorPhaseUpdate);
    // The root and the playing input make two. A call to the base's PrepareFrame in the pass above
    // would raise the count as well.
    EXPECT_EQ(2u, s_Calls.size()) << "the paused input is not processed";
    ASSERT_EQ(2u, s_Frames.size());
    EXPECT_EQ(0.25, s_Frames[0].deltaTime);
    EXPECT_EQ(output->GetHandle(), s_Frames[0].output);

    // A graph that is already evaluating skips its outputs with the recursion error.
    s_Calls.clear();
    LogCapture log;
    // Sets by hand the state a nested call from a callback would meet. The test must also reset
    // it, since a skipped output leaves the flag alone.
    graph.SetEvaluating(true);
    ScriptPlayableOutput::ProcessOutputs(outputs, kDirectorPhaseUpdate);
    graph.SetEvaluating(false);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(1, log.Count("A PlayableGraph is being directly or indirectly evaluated recursively."));
}

TEST_F(ScriptPlayableTest, NotificationsReachReceiversOnceAndAreCleared)
{
    PlayableGraph& graph = NewGraph();
    Playable* source = NewScriptPlayable<ProcessOnly>(graph);
    ScriptPlayableOutput* output = ScriptPlayableOutput::Create(graph, "notes");
    Ref<NotificationReceiver> receiver = ScriptRuntime::New<NotificationReceiver>();
    Ref<Plain> deaf = ScriptRuntime::New<Plain>();
    output->AddNotificationReceiver(receiver.Get());
    // The second add finds the same object already listed, and the one after it finds no OnNotify.
    output->AddNotificationReceiver(receiver.Get());
    output->AddNotificationReceiver(deaf.Get());
    EXPECT_EQ(1u, output->GetReceiverCount()) << "once each, and only objects with OnNotify";
    output->PushNotification(source->GetHandle(), deaf.Get(), nullptr);
    // Equal notifications are not merged, so the single receiver is called twice.
    output->PushNotification(source->GetHandle(), deaf.Get(), nullptr);
    graph.DeliverNotifications();
    EXPECT_EQ((std::vector<std::string>{"OnNotify", "OnNotify"}), s_Calls);
    EXPECT_EQ(0u, output->GetPendingNotificationCount());
    EXPECT_FALSE(graph.HasFlag(kGraphNotificationsPending));
}

TEST_F(ScriptPlayableTest, FieldsBindByDottedPaths)
{
    Ref<Fields> object = ScriptRuntime::New<Fields>();
    // Measures from the start of the object, header included, the same origin that a binding's
    // offset uses.
    auto offsetOf = [&](const void* field) { return size_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(object.Get())); };
    struct Case
    {
        const char* path;
        bool bound;
        int32_t code;
        size_t offset;
    };
    const Case cases[] = {
        {"m_Speed", true, 0x0C, offsetOf(&object->m_Speed)},
        {"m_On", true, 0x02, offsetOf(&object->m_On)},
        {"m_Wide", true, 0x0D, offsetOf(&object->m_Wide)},
        {"a.b", true, 0x0C, offsetOf(&object->a.b)},
        {"m_Count", false, 0, 0},
        {"a.first", false, 0, 0},
        {"missing", false, 0, 0},
        {"a.missing", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The value -5 is neither a valid type code nor a default, so a failed bind that wrote
        // anything to the type code would be noticed.
        ScriptFieldBinding binding{-5, -5, -5};
        EXPECT_EQ(c.bound, BindScriptField(c.path, object.Get(), binding)) << c.path;
        if (c.bound)
        {
            EXPECT_EQ(c.code, binding.typeCode) << c.path;
            EXPECT_EQ(int32_t(c.offset), binding.offset) << c.path;
        }
        else
        {
            // Covers both ways to fail: m_Count and a.first exist but are integers, while the
            // other two name no field.
            EXPECT_EQ(-5, binding.typeCode) << c.path << " leaves the binding alone";
        }
    }

    ScriptFieldBinding onBinding;
    ASSERT_TRUE(BindScriptField("m_On", object.Get(), onBinding));
    const struct
    {
        // The values lie on both sides of the 0.001 limit. -0.001f is exactly the limit and stays
        // false because the comparison is strict.
        float value;
        bool expected;
    } truth[] = {{0.0005f, false}, {-0.002f, true}, {0.5f, true}, {-0.001f, false}};
    for (const auto& t : truth)
    {
        SetScriptFieldValue(onBinding, object.Get(), t.value);
        EXPECT_EQ(t.expected, object->m_On) << t.value;
    }
    ScriptFieldBinding wide;
    ASSERT_TRUE(BindScriptField("m_Wide", object.Get(), wide));
    SetScriptFieldValue(wide, object.Get(), 0.25f);
    // 0.25 has an exact form in both float and double, so plain equality holds after the widening.
    EXPECT_EQ(0.25, object->m_Wide);
    ScriptFieldBinding nested;
    ASSERT_TRUE(BindScriptField("a.b", object.Get(), nested));
    SetScriptFieldValue(nested, object.Get(), 7.5f);
    // Reading through the struct member proves that the summed offset hits b and not its
    // neighbour.
    EXPECT_EQ(7.5f, object->a.b);
}

TEST_F(ScriptPlayableTest, NegativeCountsRaiseArgumentExceptions)
{
    PlayableGraph& graph = NewGraph();
    Playable* playable = NewScriptPlayable<ProcessOnly>(graph);
    // Gives the input count a value other than the default, so the check at the end can tell an
    // unchanged count from a reset one.
    playable->SetInputCount(2);
    const struct
    {
        bool inputs;
        const char* message;
    } cases[] = {
        {true, "Playable Input Count cannot be a negative number."},
        {false, "Playable Output Count cannot be a negative number."},
    };
    for (const auto& c : cases)
    {
        try
        {
            if (c.inputs)
                playable->SetInputCount(-1);
            else
                playable->SetOutputCount(-1);
            // Reached only when the call returned normally, which is a failure in itself.
            ADD_FAILURE() << "no exception";
        }
        catch (ScriptRuntime::ScriptException& thrown)
        {
            ScriptingExceptionInfo info;
            ExtractExceptionInfo(thrown.GetException(), info);
            // Searches for the text inside the message, so anything added around it does not
            // matter.
            EXPECT_NE(std::string::npos, std::string(info.message.c_str()).find(c.message)) << info.message.c_str();
        }
    }
    // A rejected count changes nothing: the inputs stay at 2 and the outputs at the 1 they were
    // created with.
    EXPECT_EQ(2, playable->GetInputCount());
    EXPECT_EQ(1, playable->GetOutputCount());
}
} // namespace

namespace
{
TEST_F(ScriptPlayableTest, HandleCallsCheckTheHandle)
{
    // The calls have to be registered before they can be looked up by name below.
    RegisterPlayableHandleBindings();
    typedef bool IsValidCall(HPlayable*);
    typedef ScriptingSystemTypeObjectPtr TypeCall(HPlayable*);
    // The lookup returns an untyped pointer, so the function type in the cast must agree with the
    // signature given to the lookup.
    auto isValid = reinterpret_cast<IsValidCall*>(const_cast<void*>(
        ScriptRuntime::FindInternalCall("NuvroEngine.Playables.PlayableHandle::IsValid_Injected", ScriptRuntime::InternalCallSignature<IsValidCall>())));
    auto typeOf = reinterpret_cast<TypeCall*>(const_cast<void*>(
        ScriptRuntime::FindInternalCall("NuvroEngine.Playables.PlayableHandle::GetPlayableType_Injected", ScriptRuntime::InternalCallSignature<TypeCall>())));
    ASSERT_NE(nullptr, isValid);
    ASSERT_NE(nullptr, typeOf);

    PlayableGraph& graph = NewGraph();
    Playable* playable = NewScriptPlayable<Recorder>(graph);
    HPlayable handle = playable->GetHandle();
    EXPECT_TRUE(isValid(&handle));
    EXPECT_EQ(Scripting::GetClassTypeObject(Class<Recorder>()), typeOf(&handle));
    graph.DestroyPlayable(handle);
    Manager().ProcessCommands();
    // Asking whether a dead handle is valid just answers false; asking for its type, as below,
    // throws.
    EXPECT_FALSE(isValid(&handle));

    const struct
    {
        HPlayable handle;
        const char* className;
    } cases[] = {{handle, "ArgumentException"}, {HPlayable(), "ArgumentNullException"}};
    // A handle to a destroyed playable and a handle that never pointed to one raise different
    // exceptions, so script code can tell them apart.
    for (const auto& c : cases)
    {
        // The call takes a pointer to a handle that is not const, so each case is copied first.
        HPlayable value = c.handle;
        try
        {
            typeOf(&value);
            ADD_FAILURE() << c.className;
        }
        catch (ScriptRuntime::ScriptException& thrown)
        {
            EXPECT_STREQ(c.className, Scripting::GetClassName(Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(thrown.GetException()))));
        }
    }
}
} // namespace

namespace
{
TEST_F(ScriptPlayableTest, TheScriptClassesComeFromTheCoreModule)
{
    // Drops the class that SetUp installed; the check below would otherwise pass without anything
    // being resolved.
    Manager().SetScriptClasses(PlayableGraphManager::ScriptClasses());
    MakeOpenManager({"", "NuvroEngine.CoreModule.dll"});
    ResolveDirectorScriptClasses();
    EXPECT_EQ(Class<PlayableBehaviour>(), Manager().GetScriptClasses().playableBehaviour);
    EXPECT_EQ(nullptr, Manager().GetScriptClasses().playable) << "a class the module lacks stays null";
}
} // namespace
