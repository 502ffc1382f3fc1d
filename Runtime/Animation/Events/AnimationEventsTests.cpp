/*
 * Checks the delivery of animation events against script classes that the fixture builds at run
 * time. The methods of its two receiver classes share one invoker, which notes the target, the
 * restrictions in force and the argument in a list global to the file. A test adds scripts to an
 * active game object, fires an event at one of them, then compares that list and the captured log
 * with what the method's parameter asks for. The list grows with each call, so a test that fires
 * more than once has to clear it in between.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/Animation/Events/AnimationEvents.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

using namespace kolvex;

namespace
{
// What a script method was called with.
struct ReceivedCall
{
    std::string method;
    ScriptRuntime::Object* target = nullptr;
    // Stays empty for a method without parameters and for an object argument, which goes to
    // objectArgument instead.
    std::string argument;
    // Compared by address with the instance of a behaviour. It is null both when null was passed
    // and when the argument was of another kind.
    ScriptRuntime::Object* objectArgument = nullptr;
    ScriptRuntime::Ref<ScriptRuntime::Object> keptArgument; // keeps a record the engine made alive
    uint32_t restrictions = 0;
};
// Global because the invoker is a plain function and has no fixture to write to.
std::vector<ReceivedCall> s_Received;

// Gives a null string its own text, so that it can't pass for an empty one.
std::string StringOf(ScriptRuntime::Object* text)
{
    return text != nullptr ? std::string(ScriptStrings::ToCoreString(text).c_str()) : std::string("<null>");
}

// Notes each call with its one argument as text.
ScriptRuntime::Object* RecordCall(const ScriptRuntime::Method& method, void* target, void** arguments)
{
    ReceivedCall call;
    call.method = method.name;
    call.target = static_cast<ScriptRuntime::Object*>(target);
    // Read inside the call, since the restrictions are expected to hold just while the script
    // runs.
    call.restrictions = GetExecutionRestrictions();
    // A method with no parameters skips this block and is recorded with an empty argument.
    if (method.ParameterCount() == 1)
    {
        // The slot of a float, integer or enumeration points to the value, while the slot of a
        // string or object is the reference itself. An enumeration is read as its 32-bit number,
        // so 7 becomes "7"; the float 1.25 becomes "1.250000".
        const ScriptRuntime::Type& parameter = method.parameters[0];
        if (parameter.code == ScriptRuntime::kTypeR4)
            call.argument = std::to_string(*static_cast<float*>(arguments[0]));
        else if (parameter.code == ScriptRuntime::kTypeI4 || (parameter.klass->kind & ScriptRuntime::kKindEnum) != 0)
            call.argument = std::to_string(*static_cast<int32_t*>(arguments[0]));
        else if (parameter.code == ScriptRuntime::kTypeString)
            call.argument = StringOf(static_cast<ScriptRuntime::Object*>(arguments[0]));
        else
        {
            call.objectArgument = static_cast<ScriptRuntime::Object*>(arguments[0]);
            // The record test reads the object's fields after the call has returned, so a bare
            // pointer would not be enough.
            call.keptArgument.Reset(call.objectArgument);
        }
    }
    s_Received.push_back(call);
    return nullptr;
}

// Adds to the base fixture the clip type, a script-side event record and two receiver classes, and
// gives each test one active game object.
class AnimationEventTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base registers its own types first; the clip types are added for the tests that
        // create an AnimationClip.
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterAnimationClipClasses();
    }
    void BuildMoreScriptClasses() override
    {
        using namespace ScriptRuntime;
        const char* image = script_behaviour_test::kBindingImage;
        Class* engineObject = FindClass(FindImage(image), "NuvroEngine", "Object");
        Class* single = FindCorlibClass("System", "Single");
        Class* int32 = FindCorlibClass("System", "Int32");
        Class* text = FindCorlibClass("System", "String");
        m_GameObjectClass = ClassBuilder(image, "NuvroEngine", "GameObject").Parent(engineObject);

        // The record events hand to methods that take one, laid out as the script side has it.
        m_MoreImages.push_back(kEventImage);
        // The record test copies sizeof of the engine's own structs out of these two fields, so
        // the sizes given here have to agree with those structs.
        Class* stateInfo = ClassBuilder(kEventImage, "NuvroEngine", "AnimatorStateInfo").Kind(kKindValueType).ValueType(36, 4);
        Class* clipInfo = ClassBuilder(kEventImage, "NuvroEngine", "AnimatorClipInfo").Kind(kKindValueType).ValueType(8, 4);
        // The tests find these fields by name and read them at the offset the class reports, so a
        // renamed field breaks the lookup, whereas a moved one does not.
        ClassBuilder record(kEventImage, "NuvroEngine", "AnimationEvent");
        record.AddField("m_Time", TypeOfClass(single));
        record.AddField("m_FunctionName", TypeOfClass(text));
        record.AddField("m_StringParameter", TypeOfClass(text));
        record.AddField("m_ObjectReferenceParameter", TypeOfClass(engineObject));
        record.AddField("m_FloatParameter", TypeOfClass(single));
        record.AddField("m_IntParameter", TypeOfClass(int32));
        record.AddField("m_MessageOptions", TypeOfClass(int32));
        record.AddField("m_Source", TypeOfClass(int32));
        record.AddField("m_StateSender", TypeOfClass(engineObject));
        record.AddField("m_AnimatorStateInfo", TypeOfClass(stateInfo));
        record.AddField("m_AnimatorClipInfo", TypeOfClass(clipInfo));
        m_RecordClass = record;

        // Looked up, not built here, so the enumeration must exist before this hook runs.
        Class* mode = FindClass(FindImage(image), "Game", "Mode");
        ClassBuilder receiver(image, "Game", "Receiver");
        receiver.Parent(m_BehaviourClass);
        // One method for each accepted kind of parameter, and two that must be refused: OnTwo for
        // its parameter count, OnDouble for its type.
        const struct
        {
            const char* name;
            std::vector<Type> parameters;
        } methods[] = {
            {"OnStep", {}},
            {"OnFloat", {TypeOfClass(single)}},
            {"OnInt", {TypeOfClass(int32)}},
            {"OnMode", {TypeOfClass(mode)}},
            {"OnText", {TypeOfClass(text)}},
            {"OnObject", {TypeOfClass(engineObject)}},
            {"OnMover", {TypeOfClass(m_Mover)}},
            {"OnRecord", {TypeOfClass(m_RecordClass)}},
            {"OnTwo", {TypeOfClass(int32), TypeOfClass(int32)}},
            {"OnDouble", {TypeOfClass(FindCorlibClass("System", "Double"))}},
        };
        for (const auto& method : methods)
            receiver.AddMethod(method.name, Type{kTypeVoid}, method.parameters).invoker = &RecordCall;
        m_Receiver = receiver;
        // A second class with one of the names, taking its one parameter.
        ClassBuilder listener(image, "Game", "Listener");
        // With OnTwo valid here and invalid on Receiver, a single event can meet both outcomes on
        // one game object.
        listener.Parent(m_BehaviourClass);
        listener.AddMethod("OnTwo", Type{kTypeVoid}, {TypeOfClass(int32)}).invoker = &RecordCall;
        m_Listener = listener;
    }
    void SetUp() override
    {
        // Drops calls left by an earlier test before the base fixture sets anything up.
        s_Received.clear();
        ScriptBehaviourTest::SetUp();
        m_Animated = MakeGameObject("Animated");
        // An inactive object makes FireAnimationEvent return false and call nothing, so each test
        // starts from an active one.
        m_Animated->SetActive(true);
    }
    void TearDown() override
    {
        // Releases the kept record references before the base fixture is torn down.
        s_Received.clear();
        ScriptBehaviourTest::TearDown();
    }
    // Binds the script class to a new behaviour, then appends it. The order of these calls is the
    // component order in which an event later reaches the scripts.
    NovaBehaviour* AddScript(GameObject* gameObject, ScriptRuntime::Class* klass)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, klass, nullptr);
        gameObject->AppendComponent(behaviour);
        return behaviour;
    }
    // An event whose parameters all differ, so the recorded argument tells which one was passed
    // on: "payload", 1.25 or 7. The object reference is left for the tests to set.
    static AnimationEvent Event(const char* function)
    {
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = function;
        event.data = "payload";
        event.floatParameter = 1.25f;
        event.intParameter = 7;
        event.messageOptions = 1;
        return event;
    }

    static constexpr const char* kEventImage = "NuvroEngine.AnimationModule.dll";
    ScriptRuntime::Class* m_GameObjectClass = nullptr;
    ScriptRuntime::Class* m_RecordClass = nullptr;
    ScriptRuntime::Class* m_Receiver = nullptr;
    ScriptRuntime::Class* m_Listener = nullptr;
    GameObject* m_Animated = nullptr;
};

const char* kWrongSignature =
    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.";

// Fills in the method, then the class. Each search finds the first placeholder still left, so the
// order of the two replacements matters.
std::string WrongSignature(const char* method, const char* klass)
{
    std::string text = kWrongSignature;
    text.replace(text.find("%s"), 2, method);
    text.replace(text.find("%s"), 2, klass);
    return text;
}
} // namespace

// The same event is sent to five methods, and the parameter type alone decides what arrives:
// nothing, the float, the integer (also for the enumeration) or the string.
TEST_F(AnimationEventTest, EachParameterKindGetsItsPartOfTheEvent)
{
    NovaBehaviour* receiver = AddScript(m_Animated, m_Receiver);
    // Without a live script instance there would be no target to call, and the cases below would
    // fail for the wrong reason.
    ASSERT_TRUE(receiver->HasLiveInstance());
    const struct Case
    {
        const char* function;
        const char* argument;
    } cases[] = {
        {"OnStep", ""},
        {"OnFloat", "1.250000"},
        {"OnInt", "7"},
        {"OnMode", "7"},
        {"OnText", "payload"},
    };
    for (const Case& c : cases)
    {
        s_Received.clear();
        LogCapture log;
        EXPECT_TRUE(FireAnimationEvent(Event(c.function), *receiver, AnimationEventSender()));
        ASSERT_EQ(1u, s_Received.size()) << c.function;
        EXPECT_EQ(c.function, s_Received[0].method);
        EXPECT_EQ(receiver->GetInstance(), s_Received[0].target) << c.function;
        EXPECT_EQ(c.argument, s_Received[0].argument) << c.function;
        EXPECT_EQ(1u, s_Received[0].restrictions) << c.function << ": destruction is deferred while the script runs";
        EXPECT_TRUE(log.Records().empty()) << c.function;
    }
    // Read after the last call: the value was 1 inside the scripts and must be 0 again here.
    EXPECT_EQ(0u, GetExecutionRestrictions()) << "the restrictions are restored";
}

// Separates a missing object from an unsuitable one. An empty or unresolved reference still calls
// the method with null, while an object that exists but does not fit the parameter's class refuses
// the call and logs.
TEST_F(AnimationEventTest, ObjectParametersTakeAnObjectOfTheirClassOrNull)
{
    NovaBehaviour* receiver = AddScript(m_Animated, m_Receiver);
    GameObject* other = MakeGameObject("Other");
    // These scripts sit on another object, so they serve as arguments and are not among the
    // receivers.
    NovaBehaviour* mover = AddMover(other);
    NovaBehaviour* listener = AddScript(other, m_Listener);
    const struct Case
    {
        const char* name;
        const char* function;
        int32_t reference;
        bool called;
        ScriptRuntime::Object* argument;
    } cases[] = {
        {"no reference", "OnObject", 0, true, nullptr},
        {"a reference that does not resolve", "OnObject", 123456, true, nullptr},
        {"a script of the parameter's class", "OnMover", mover->GetInstanceID(), true, mover->GetInstance()},
        {"a script of a derived class for the engine's Object", "OnObject", listener->GetInstanceID(), true, listener->GetInstance()},
        {"a script of another class", "OnMover", listener->GetInstanceID(), false, nullptr},
        {"an engine object whose class has no script side", "OnMover", TransformOf(other)->GetInstanceID(), false, nullptr},
    };
    for (const Case& c : cases)
    {
        s_Received.clear();
        LogCapture log;
        AnimationEvent event = Event(c.function);
        event.objectReferenceParameter = c.reference;
        // True even for the refused cases: a signature error does not tell the caller to stop
        // firing.
        EXPECT_TRUE(FireAnimationEvent(event, *receiver, AnimationEventSender())) << c.name;
        if (!c.called)
        {
            EXPECT_TRUE(s_Received.empty()) << c.name;
            ASSERT_EQ(1u, log.Records().size()) << c.name;
            EXPECT_EQ(WrongSignature(c.function, "Receiver"), log.Records()[0].message) << c.name;
            // The message carries the receiving behaviour's ID, not that of the referenced object.
            EXPECT_EQ(receiver->GetInstanceID(), log.Records()[0].instanceID) << c.name;
            continue;
        }
        ASSERT_EQ(1u, s_Received.size()) << c.name;
        EXPECT_EQ(c.argument, s_Received[0].objectArgument) << c.name;
        EXPECT_TRUE(log.Records().empty()) << c.name;
    }
}

// The event is fired at the first behaviour but goes to the whole game object. Of its four scripts
// two are called, one lacks the function and one is refused with a message.
TEST_F(AnimationEventTest, EveryBehaviourWithTheFunctionIsCalledInComponentOrderAndAWrongSignatureOnlyLogs)
{
    NovaBehaviour* first = AddScript(m_Animated, m_Listener);
    AddMover(m_Animated); // no such method: passed over silently
    NovaBehaviour* wrong = AddScript(m_Animated, m_Receiver);
    NovaBehaviour* last = AddScript(m_Animated, m_Listener);

    LogCapture log;
    EXPECT_TRUE(FireAnimationEvent(Event("OnTwo"), *first, AnimationEventSender()));
    ASSERT_EQ(2u, s_Received.size());
    EXPECT_EQ(first->GetInstance(), s_Received[0].target);
    // The refused behaviour stands between the two listeners, so this also shows that a refusal
    // does not end the walk.
    EXPECT_EQ(last->GetInstance(), s_Received[1].target);
    EXPECT_EQ("7", s_Received[1].argument);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ(WrongSignature("OnTwo", "Receiver"), log.Records()[0].message);
    EXPECT_EQ(wrong->GetInstanceID(), log.Records()[0].instanceID);

    s_Received.clear();
    LogCapture other;
    // Only Receiver has this function, so the single message comes from it although the event is
    // fired at a Listener.
    FireAnimationEvent(Event("OnDouble"), *first, AnimationEventSender());
    EXPECT_TRUE(s_Received.empty()) << "a parameter of another type is refused";
    EXPECT_EQ(1u, other.Records().size());

    s_Received.clear();
    m_Animated->SetActive(false);
    EXPECT_FALSE(FireAnimationEvent(Event("OnTwo"), *first, AnimationEventSender())) << "an inactive object stops the firing";
    EXPECT_TRUE(s_Received.empty());
}

// Reads the record field by field from the object the script received, for an event without a
// sender and for one fired by the animator.
TEST_F(AnimationEventTest, AScriptEventRecordCarriesTheEventAndWhoFiredIt)
{
    NovaBehaviour* receiver = AddScript(m_Animated, m_Receiver);
    AnimationClip* clip = NewObject<AnimationClip>();
    AnimatorStateInfo state;
    state.shortNameHash = 11;
    state.normalizedTime = 0.75f;
    state.loop = 1;
    const struct Case
    {
        const char* name;
        bool withState;
        int32_t clipID;
        int32_t source;
        // An ID that no longer resolves is stored as 0, while the weight of 0.5 is still carried
        // over.
        int32_t storedClipID;
    } cases[] = {
        {"no sender", false, 0, 0, 0},
        {"the animator with a live clip", true, clip->GetInstanceID(), 2, clip->GetInstanceID()},
        {"the animator with a gone clip", true, 987654, 2, 0},
    };
    for (const Case& c : cases)
    {
        s_Received.clear();
        AnimatorClipInfo clipInfo{c.clipID, 0.5f};
        AnimationEventSender sender;
        if (c.withState)
        {
            sender.stateInfo = &state;
            sender.clipInfo = &clipInfo;
        }
        AnimationEvent event = Event("OnRecord");
        // The event refers to the receiver itself, so the record must hold that behaviour's script
        // instance.
        event.objectReferenceParameter = receiver->GetInstanceID();
        ASSERT_TRUE(FireAnimationEvent(event, *receiver, sender)) << c.name;
        ASSERT_EQ(1u, s_Received.size()) << c.name;
        ScriptRuntime::Object* record = s_Received[0].objectArgument;
        ASSERT_NE(nullptr, record) << c.name;
        ASSERT_EQ(m_RecordClass, ScriptRuntime::GetObjectClass(record));
        // Field offsets count from the start of the object, so they are added to the object
        // pointer directly.
        auto at = [&](const char* field) { return reinterpret_cast<const char*>(record) + ScriptRuntime::FindField(m_RecordClass, field)->offset; };
        auto value = [&](const char* field) {
            int32_t bits;
            std::memcpy(&bits, at(field), 4);
            return bits;
        };
        auto reference = [&](const char* field) { return *reinterpret_cast<ScriptRuntime::Object* const*>(at(field)); };
        float time, floatParameter;
        std::memcpy(&time, at("m_Time"), 4);
        std::memcpy(&floatParameter, at("m_FloatParameter"), 4);
        EXPECT_EQ(0.5f, time);
        EXPECT_EQ("OnRecord", StringOf(reference("m_FunctionName")));
        EXPECT_EQ("payload", StringOf(reference("m_StringParameter")));
        EXPECT_EQ(receiver->GetInstance(), reference("m_ObjectReferenceParameter"));
        EXPECT_EQ(1.25f, floatParameter);
        EXPECT_EQ(7, value("m_IntParameter"));
        EXPECT_EQ(1, value("m_MessageOptions"));
        EXPECT_EQ(c.source, value("m_Source")) << c.name;
        // No case sets a legacy state, so this sender is null even when the animator fired the
        // event.
        EXPECT_EQ(nullptr, reference("m_StateSender"));
        AnimatorStateInfo storedState;
        std::memcpy(&storedState, at("m_AnimatorStateInfo"), sizeof(storedState));
        EXPECT_EQ(c.withState ? 11 : 0, storedState.shortNameHash) << c.name;
        EXPECT_EQ(c.withState ? 0.75f : 0.0f, storedState.normalizedTime) << c.name;
        AnimatorClipInfo storedClip;
        std::memcpy(&storedClip, at("m_AnimatorClipInfo"), sizeof(storedClip));
        EXPECT_EQ(c.storedClipID, storedClip.instanceID) << c.name;
        EXPECT_EQ(c.withState ? 0.5f : 0.0f, storedClip.weight) << c.name;
    }
    Object::DestroyPersistentAware(clip);
}

// Goes through the clip instead of calling the delivery directly. The window from 0 to 1 contains
// the event at 0.5, so the first, silent firing is due to the missing delivery and not to the
// times.
TEST_F(AnimationEventTest, AClipFiresItsEventsOnTheReceiversScriptsOnceDeliveryIsInstalled)
{
    NovaBehaviour* receiver = AddScript(m_Animated, m_Receiver);
    AnimationClip* clip = NewObject<AnimationClip>();
    clip->m_Events.push_back(Event("OnInt"));
    ClipEventWindow window;
    window.clip = clip;
    window.previousTime = 0;
    window.currentTime = 1;

    clip->FireAnimationEvents(window, receiver);
    EXPECT_TRUE(s_Received.empty()) << "nothing is delivered without the module's delivery";
    InstallAnimationEventDelivery();
    clip->FireAnimationEvents(window, receiver);
    // Removed before the checks, because a failed ASSERT leaves the test at once and the delivery
    // would stay installed for later ones.
    RemoveAnimationEventDelivery();
    ASSERT_EQ(1u, s_Received.size());
    EXPECT_EQ("7", s_Received[0].argument);
    Object::DestroyPersistentAware(clip);
}
