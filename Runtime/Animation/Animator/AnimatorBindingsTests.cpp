/*
 * Exercises the animator and clip script calls through the same lookup by name that script code
 * depends on, then compares what they return with the native objects. The fixture registers the
 * engine types and builds the two script classes from which the array calls allocate; Wrap makes
 * the script objects passed as self. The tests cover an animator without a controller, with an
 * empty one and with one built in memory, and also the log messages and the life of a clip.
 * Objects made with NewObject outside a game object are destroyed by the test itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Animation/Animator/AnimatorBindings.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"

// The record types and the slot enum under the script side's names, for the calls'
// signatures; the records are handled here as raw bytes of the script side's sizes.
namespace NuvroEngine
{
// Has to agree with the bindings' own declaration, as the function types looked up below contain
// these names.
enum class StateInfoIndex : int32_t;
struct AnimatorStateInfo;
struct AnimatorTransitionInfo;
} // namespace NuvroEngine

namespace
{
// Adds what animators need to the script test environment: the engine's animation types, a script
// image with two classes, and a cleanup that includes the playable graph manager.
class AnimatorBindingsTest : public ScriptBehaviourTest
{
protected:
    // Runs the base registration first and then adds clip, avatar, controller and animator types,
    // so that NewObject and the type checks in the calls can work with them.
    void RegisterMoreTestClasses() override
    {
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterAnimationClipClasses();
        RegisterAvatarClass();
        RegisterRuntimeAnimatorControllerClass();
        RegisterAnimatorControllerClass();
        RegisterAnimatorClasses();
    }
    // Builds stand-alone versions of the two classes the bindings look up by name. If either were
    // absent, the clip or parameter call would return null instead of an array.
    void BuildMoreScriptClasses() override
    {
        using namespace ScriptRuntime;
        m_MoreImages.push_back(kModuleImage);
        ClassBuilder clipInfo(kModuleImage, "NuvroEngine", "AnimatorClipInfo");
        // Eight bytes hold the Int32 ID and the Single weight, four each. The binding copies
        // engine records straight into arrays of this type, so the size must equal the engine's.
        clipInfo.Kind(kKindValueType).ValueType(8, 4);
        clipInfo.AddField("m_ClipInstanceID", TypeOfClass(FindCorlibClass("System", "Int32")));
        clipInfo.AddField("m_Weight", TypeOfClass(FindCorlibClass("System", "Single")));
        ClassBuilder parameter(kModuleImage, "NuvroEngine", "AnimatorControllerParameter");
        // These names are the strings the parameter call searches for. A misspelt one raises no
        // error, since the binding skips a field it cannot find.
        parameter.AddField("m_Name", TypeOfClass(FindCorlibClass("System", "String")));
        parameter.AddField("m_Type", TypeOfClass(FindCorlibClass("System", "Int32")));
        parameter.AddField("m_DefaultFloat", TypeOfClass(FindCorlibClass("System", "Single")));
        parameter.AddField("m_DefaultInt", TypeOfClass(FindCorlibClass("System", "Int32")));
        parameter.AddField("m_DefaultBool", TypeOfClass(FindCorlibClass("System", "Boolean")));
    }
    // Must equal the image name in the bindings, which find their classes through it.
    static constexpr const char* kModuleImage = "NuvroEngine.AnimationModule.dll";

    // Game objects go before the graph manager, so an animator with bound playables is destroyed
    // while the manager still exists; the base comes last. The tests already destroy their game
    // objects at the end, and this call covers one that a failed ASSERT left early.
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        DestroyPlayableGraphManager();
        ScriptBehaviourTest::TearDown();
    }
    // A script wrapper of an engine object.
    ScriptRuntime::Ref<ScriptRuntime::Object> Wrap(Object* native)
    {
        // The wrapper is of the general Object class even for an animator or controller, which is
        // enough because the bindings check the type of the native object and not the script
        // class. The link is made only from wrapper to native. Passing null gives a wrapper whose
        // native object is gone.
        ScriptRuntime::Ref<ScriptRuntime::Object> wrapper(
            ScriptRuntime::AllocateObject(ScriptRuntime::FindClass(ScriptRuntime::FindImage(script_behaviour_test::kBindingImage), "NuvroEngine", "Object")));
        Scripting::SetCachedPtr(wrapper.Get(), native);
        return wrapper;
    }
};

TEST_F(AnimatorBindingsTest, TheScriptCallsReachTheAnimator)
{
    RegisterAnimatorInternalCalls();
    using Self = ScriptRuntime::Object*;
    auto* hash = ScriptRuntime::FindInternalCall<int32_t(System::String*)>("NuvroEngine.Animator::StringToHash");
    auto* setSpeed = ScriptRuntime::FindInternalCall<void(Self, float)>("NuvroEngine.Animator::set_speed");
    auto* getFloat = ScriptRuntime::FindInternalCall<float(Self, System::String*)>("NuvroEngine.Animator::GetFloatString");
    auto* setRoot = ScriptRuntime::FindInternalCall<void(Self, bool)>("NuvroEngine.Animator::set_applyRootMotion");
    auto* getRoot = ScriptRuntime::FindInternalCall<bool(Self)>("NuvroEngine.Animator::get_applyRootMotion");
    auto* bound = ScriptRuntime::FindInternalCall<bool(Self)>("NuvroEngine.Animator::get_hasBoundPlayables");
    auto* setController = ScriptRuntime::FindInternalCall<void(Self, Self)>("NuvroEngine.Animator::set_runtimeAnimatorController");
    auto* getController = ScriptRuntime::FindInternalCall<Self(Self)>("NuvroEngine.Animator::get_runtimeAnimatorController");
    auto* layerWeight = ScriptRuntime::FindInternalCall<float(Self, int32_t)>("NuvroEngine.Animator::GetLayerWeight");
    // Asserted before use, since calling through a null function pointer would bring down the
    // whole run instead of failing one test.
    ASSERT_NE(nullptr, hash);
    ASSERT_NE(nullptr, setSpeed);
    ASSERT_NE(nullptr, getFloat);
    ASSERT_NE(nullptr, setRoot);
    ASSERT_NE(nullptr, getRoot);
    ASSERT_NE(nullptr, bound);
    ASSERT_NE(nullptr, setController);
    ASSERT_NE(nullptr, getController);
    ASSERT_NE(nullptr, layerWeight);

    // Null and the empty string both hash to 0, by different routes: null is caught in
    // NamedParameter, while the empty text really goes through the hash.
    EXPECT_EQ(0, hash(nullptr));
    EXPECT_EQ(0, hash(System::String::Empty().Get()));
    // This is the standard CRC-32 check value for "123456789", so it pins the algorithm and not
    // just some stable number. The cast shows the sign change that script code sees.
    EXPECT_EQ(int32_t(0xCBF43926u), hash(System::String::New("123456789").Get()));

    GameObject* object = MakeGameObject("Hero");
    object->SetActive(true);
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    animator->m_HasTransformHierarchy = false;
    object->AppendComponent(animator);
    ScriptRuntime::Ref<ScriptRuntime::Object> self = Wrap(animator);

    // A negative speed is accepted by the call and stored as 0.
    setSpeed(self.Get(), -1.0f);
    EXPECT_EQ(0.0f, animator->m_Speed);
    setRoot(self.Get(), true);
    EXPECT_TRUE(animator->m_ApplyRootMotion);
    EXPECT_TRUE(getRoot(self.Get()));
    EXPECT_FALSE(bound(self.Get()));
    // No controller is set yet, so the getter gives its zero value, and the layer weight is -1 to
    // mark that there is no such layer to ask.
    EXPECT_EQ(0.0f, getFloat(self.Get(), System::String::New("Speed").Get()));
    EXPECT_EQ(-1.0f, layerWeight(self.Get(), 0));
    EXPECT_EQ(nullptr, getController(self.Get())) << "no controller yet";

    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName("Moves");
    animator->m_HasTransformHierarchy = true;
    ScriptRuntime::Ref<ScriptRuntime::Object> controllerWrapper = Wrap(controller);
    // Wrap linked only wrapper to controller. This adds the way back, which lets the getter return
    // this very wrapper for the comparison below.
    controller->SetScriptWrapper(controllerWrapper.Get());
    setController(self.Get(), controllerWrapper.Get());
    EXPECT_EQ(controller->GetInstanceID(), animator->m_Controller.GetInstanceID());
    // The controller has no compiled states, yet setting it is enough to bind playables.
    EXPECT_TRUE(bound(self.Get()));
    Self held = getController(self.Get());
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(controllerWrapper.Get(), held) << "the controller set is the one read";

    // A wrapper without a native animator raises the null-reference error.
    ScriptRuntime::Ref<ScriptRuntime::Object> dead = Wrap(nullptr);
    EXPECT_THROW(setSpeed(dead.Get(), 1.0f), ScriptRuntime::ScriptException);

    // The animator still refers to the controller, so its game object goes first.
    DestroyCreatedGameObjects();
    Object::DestroyPersistentAware(controller);
}

// The state, transition and clip queries of an animator that cannot answer: false, the
// records all zero whatever the caller's bytes held, and empty script arrays; play and
// cross-fade reach nothing. A bound controller without compiled states answers the same.
TEST_F(AnimatorBindingsTest, QueriesWithoutAnAnsweringControllerGiveZeroedRecordsAndEmptyLists)
{
    RegisterAnimatorInternalCalls();
    using Self = ScriptRuntime::Object*;
    auto* stateInfo =
        ScriptRuntime::FindInternalCall<bool(Self, int32_t, NuvroEngine::StateInfoIndex, NuvroEngine::AnimatorStateInfo*)>("NuvroEngine.Animator::GetAnimatorStateInfo");
    auto* transitionInfo = ScriptRuntime::FindInternalCall<bool(Self, int32_t, NuvroEngine::AnimatorTransitionInfo*)>("NuvroEngine.Animator::GetAnimatorTransitionInfo");
    auto* inTransition = ScriptRuntime::FindInternalCall<bool(Self, int32_t)>("NuvroEngine.Animator::IsInTransition");
    auto* play = ScriptRuntime::FindInternalCall<void(Self, int32_t, int32_t, float)>("NuvroEngine.Animator::Play");
    auto* crossFade = ScriptRuntime::FindInternalCall<void(Self, int32_t, float, int32_t, float, float)>("NuvroEngine.Animator::CrossFade");
    auto* clipInfo = ScriptRuntime::FindInternalCall<Self(Self, int32_t)>("NuvroEngine.Animator::GetCurrentAnimatorClipInfo");
    auto* parameters = ScriptRuntime::FindInternalCall<Self(Self)>("NuvroEngine.Animator::get_parameters");
    auto* setController = ScriptRuntime::FindInternalCall<void(Self, Self)>("NuvroEngine.Animator::set_runtimeAnimatorController");
    ASSERT_NE(nullptr, stateInfo);
    ASSERT_NE(nullptr, transitionInfo);
    ASSERT_NE(nullptr, inTransition);
    ASSERT_NE(nullptr, play);
    ASSERT_NE(nullptr, crossFade);
    ASSERT_NE(nullptr, clipInfo);
    ASSERT_NE(nullptr, parameters);
    ASSERT_NE(nullptr, setController);

    GameObject* object = MakeGameObject("Hero");
    object->SetActive(true);
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    object->AppendComponent(animator);
    ScriptRuntime::Ref<ScriptRuntime::Object> self = Wrap(animator);
    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName("Empty");
    ScriptRuntime::Ref<ScriptRuntime::Object> controllerWrapper = Wrap(controller);

    // Compares byte by byte, so padding and fields without a name in the test are covered too.
    auto allZero = [](const unsigned char* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    };
    // Both passes run the same checks. The controller is set at the end of the loop body, so the
    // first pass sees none and the second sees the empty one.
    const char* setups[] = {"no controller", "a controller without states"};
    for (const char* setup : setups)
    {
        SCOPED_TRACE(setup);
        // Asks for two slots of the state query, as each has to clear the record by itself.
        for (int32_t slot : {0, 1})
        {
            // The buffer has the script record's size and is filled with 0xAB first, so a byte the
            // call failed to write would show up as non-zero. A buffer that began as zeros would
            // prove nothing.
            unsigned char record[36];
            std::memset(record, 0xAB, sizeof(record));
            EXPECT_FALSE(stateInfo(self.Get(), 0, NuvroEngine::StateInfoIndex(slot), reinterpret_cast<NuvroEngine::AnimatorStateInfo*>(record)));
            EXPECT_TRUE(allZero(record, sizeof(record))) << "slot " << slot;
        }
        // Sized by the engine's record, which is exactly the number of bytes the binding copies.
        unsigned char transition[sizeof(AnimatorTransitionInfo)];
        std::memset(transition, 0xAB, sizeof(transition));
        EXPECT_FALSE(transitionInfo(self.Get(), 0, reinterpret_cast<NuvroEngine::AnimatorTransitionInfo*>(transition)));
        EXPECT_TRUE(allZero(transition, sizeof(transition)));
        EXPECT_FALSE(inTransition(self.Get(), 0));

        // Neither call returns anything, so the check is that they come back without an exception
        // or a crash when no state named "Run" can be found. Layer -1 goes through to the
        // component unchanged.
        play(self.Get(), int32_t(AnimatorComponent::StringToHash("Run")), -1, 0.0f);
        crossFade(self.Get(), int32_t(AnimatorComponent::StringToHash("Run")), 0.25f, -1, 0.0f, 0.0f);

        // Held in a Ref while the test inspects it, so the array stays alive through the calls
        // that follow.
        ScriptRuntime::Ref<ScriptRuntime::Object> clips(clipInfo(self.Get(), 0));
        ASSERT_NE(nullptr, clips.Get());
        // Even an empty array must carry the right element class, which shows that it was
        // allocated from the module's class and not some fallback.
        EXPECT_EQ(ScriptRuntime::FindClass(ScriptRuntime::FindImage(kModuleImage), "NuvroEngine", "AnimatorClipInfo"),
                  ScriptRuntime::GetObjectClass(clips.Get())->elementClass);
        EXPECT_EQ(0, static_cast<ScriptRuntime::ArrayObject*>(clips.Get())->Length());
        ScriptRuntime::Ref<ScriptRuntime::Object> list(parameters(self.Get()));
        // A null result here would mean that the parameter class was not found, which is a
        // different outcome from a controller without parameters.
        ASSERT_NE(nullptr, list.Get());
        EXPECT_EQ(0, static_cast<ScriptRuntime::ArrayObject*>(list.Get())->Length());

        // Prepares the second pass. At the end of that pass it only sets the same controller
        // again.
        setController(self.Get(), controllerWrapper.Get());
    }
    DestroyCreatedGameObjects();
    Object::DestroyPersistentAware(controller);
}
// Parameters named by a string report that name, by hash the text "Hash <hash>"; the
// getters answer 0 and false after the report.
TEST_F(AnimatorBindingsTest, MissingParametersAreReportedByNameOrByHash)
{
    RegisterAnimatorInternalCalls();
    using Self = ScriptRuntime::Object*;
    auto* setFloatString = ScriptRuntime::FindInternalCall<void(Self, System::String*, float)>("NuvroEngine.Animator::SetFloatString");
    auto* setFloatID = ScriptRuntime::FindInternalCall<void(Self, int32_t, float)>("NuvroEngine.Animator::SetFloatID");
    auto* setBoolID = ScriptRuntime::FindInternalCall<void(Self, int32_t, bool)>("NuvroEngine.Animator::SetBoolID");
    auto* setIntegerID = ScriptRuntime::FindInternalCall<void(Self, int32_t, int32_t)>("NuvroEngine.Animator::SetIntegerID");
    auto* setTriggerID = ScriptRuntime::FindInternalCall<void(Self, int32_t)>("NuvroEngine.Animator::SetTriggerID");
    auto* getFloatString = ScriptRuntime::FindInternalCall<float(Self, System::String*)>("NuvroEngine.Animator::GetFloatString");
    auto* getBoolID = ScriptRuntime::FindInternalCall<bool(Self, int32_t)>("NuvroEngine.Animator::GetBoolID");
    auto* setController = ScriptRuntime::FindInternalCall<void(Self, Self)>("NuvroEngine.Animator::set_runtimeAnimatorController");
    ASSERT_NE(nullptr, setFloatString);
    ASSERT_NE(nullptr, setFloatID);
    ASSERT_NE(nullptr, setBoolID);
    ASSERT_NE(nullptr, setIntegerID);
    ASSERT_NE(nullptr, setTriggerID);
    ASSERT_NE(nullptr, getFloatString);
    ASSERT_NE(nullptr, getBoolID);

    GameObject* object = MakeGameObject("Hero");
    object->SetActive(true);
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    object->AppendComponent(animator);
    ScriptRuntime::Ref<ScriptRuntime::Object> self = Wrap(animator);
    const int32_t hash = AnimatorComponent::StringToHash("Speed");
    // Built with the signed hash, as the binding prints it; an unsigned number would not match
    // whenever the top bit of the hash is set.
    const std::string byHash = "Parameter 'Hash " + std::to_string(hash) + "' does not exist.";
    {
        // The capture lives only in this block, so the counts in the later block start from
        // nothing.
        LogCapture log;
        setFloatString(self.Get(), System::String::New("Speed").Get(), 1.0f);
        setFloatID(self.Get(), hash, 1.0f);
        // The setters do fail here, but the result for an animator with nothing bound has no
        // message, so scripts may set parameters before a controller arrives without filling the
        // log.
        EXPECT_TRUE(log.Records().empty()) << "an animator without bound playables reports nothing";
    }

    // A controller of one layer over one empty state with the one float "Walk".
    namespace data = kolvex::animation;
    data::ControllerBlobBuilder blob;
    data::ControllerConstant* constant = blob.New<data::ControllerConstant>();
    data::ValueArrayConstant* values = blob.New<data::ValueArrayConstant>();
    // "Walk" is the only parameter. "Speed" is left out on purpose of the lookups below, which
    // need a name that does not exist.
    blob.Fill(values->m_ValueArray, {data::ValueConstant{uint32_t(AnimatorComponent::StringToHash("Walk")), data::kFloatType, 0}});
    constant->m_Values.Set(values);
    data::ParameterValueArray* defaults = blob.New<data::ParameterValueArray>();
    // The default of 0.5 differs from the 2 written later, so reading 2 back proves that the
    // setter worked.
    blob.Fill(defaults->m_FloatValues, {0.5f});
    constant->m_DefaultValues.Set(defaults);
    data::StateMachineConstant* machine = blob.New<data::StateMachineConstant>();
    machine->m_SynchronizedLayerCount = 1;
    data::StateConstant* state = blob.New<data::StateConstant>();
    state->m_NameID = 0x11;
    state->m_FullPathID = 0x12;
    state->m_Speed = 1.0f;
    // Link stores references to constants made in the same blob, where Fill copies plain values.
    // The blob must therefore stay alive until the controller has been loaded from it.
    blob.Link(machine->m_StateConstantArray, {state});
    data::LayerConstant* layer = blob.New<data::LayerConstant>();
    layer->m_DefaultWeight = 1.0f;
    blob.Link(constant->m_LayerArray, {layer});
    blob.Link(constant->m_StateMachineArray, {machine});
    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName("Moves");
    // The loader takes a second controller besides the target. It plays no part in the checks, but
    // it is an engine object of its own and is destroyed at the end.
    AnimatorController* scratch = NewObject<AnimatorController>();
    ASSERT_TRUE(LoadControllerConstant(*controller, *scratch, *constant));
    controller->m_MultiThreadedStateMachine = false;
    // Called after the constant is loaded and before the animator receives the controller, so the
    // animator binds to one that is ready.
    controller->OnLoaded(0);
    ScriptRuntime::Ref<ScriptRuntime::Object> controllerWrapper = Wrap(controller);
    setController(self.Get(), controllerWrapper.Get());
    {
        LogCapture log;
        setFloatString(self.Get(), System::String::New("Walk").Get(), 2.0f);
        EXPECT_EQ(2.0f, getFloatString(self.Get(), System::String::New("Walk").Get()));
        EXPECT_TRUE(log.Records().empty()) << "a parameter that exists reports nothing";
        setFloatString(self.Get(), System::String::New("Speed").Get(), 1.0f);
        // Exact counts matter from here on: one failed call must give one message, not none and
        // not two.
        EXPECT_EQ(1, log.Count("Parameter 'Speed' does not exist."));
        // Four setters of different types, each with the same unknown hash. All of them report a
        // missing parameter and not a wrong type, which gives four equal messages.
        setFloatID(self.Get(), hash, 1.0f);
        setBoolID(self.Get(), hash, true);
        setIntegerID(self.Get(), hash, 3);
        setTriggerID(self.Get(), hash);
        EXPECT_EQ(4, log.Count(byHash));
        // The getters report as well as return zero. That raises the count by name from 1 to 2 and
        // the count by hash from 4 to 5, seven records in all.
        EXPECT_EQ(0.0f, getFloatString(self.Get(), System::String::New("Speed").Get()));
        EXPECT_FALSE(getBoolID(self.Get(), hash));
        EXPECT_EQ(2, log.Count("Parameter 'Speed' does not exist."));
        EXPECT_EQ(5, log.Count(byHash));
        // Each message is tied to the animator that was called, so the log can point to the object
        // concerned.
        for (const CapturedLog& record : log.Records())
            EXPECT_EQ(animator->GetInstanceID(), record.instanceID);
    }
    DestroyCreatedGameObjects();
    Object::DestroyPersistentAware(controller);
    Object::DestroyPersistentAware(scratch);
}

// Each reported result forms its own message; done, unbound and combined results none.
TEST_F(AnimatorBindingsTest, ParameterResultsFormTheirMessages)
{
    // No game object or controller is needed, as the message depends only on the result code and
    // the name passed in.
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    // A null message means that nothing may be logged. Done and 0 are listed apart because they
    // are separate results. The last row joins two error codes and expects silence, so the
    // reporter has to match whole values and not test single bits.
    const struct
    {
        int32_t result;
        const char* message;
    } cases[] = {
        {kParameterNotFound, "Parameter 'Jump' does not exist."},
        {kParameterTypeMismatch, "Parameter type 'Jump' does not match."},
        {kParameterDrivenByCurve, "Parameter 'Jump' is controlled by a curve."},
        {kParameterDone, nullptr},
        {0, nullptr},
        {AnimatorComponent::kNoBoundOutput, nullptr},
        {kParameterNotFound | kParameterTypeMismatch, nullptr},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.result);
        // A new capture for each case, so a message from one row cannot satisfy the next.
        LogCapture log;
        animator->ReportParameterError(entry.result, "Jump");
        if (entry.message == nullptr)
            EXPECT_TRUE(log.Records().empty());
        else
        {
            // An ASSERT, because the next line reads the first record and would run past the end
            // of an empty list.
            ASSERT_EQ(1u, log.Records().size());
            EXPECT_EQ(entry.message, log.Records()[0].message);
        }
    }
    Object::DestroyPersistentAware(animator);
}

// A clip made from script is bound to its wrapper and found again by its instance ID;
// 0, an unknown ID and an object of another type give null.
TEST_F(AnimatorBindingsTest, ClipsAreCreatedForTheirWrappersAndFoundByInstanceID)
{
    RegisterAnimatorInternalCalls();
    using Self = ScriptRuntime::Object*;
    auto* create = ScriptRuntime::FindInternalCall<void(Self)>("NuvroEngine.AnimationClip::Internal_CreateAnimationClip");
    auto* length = ScriptRuntime::FindInternalCall<float(Self)>("NuvroEngine.AnimationClip::get_length");
    auto* byID = ScriptRuntime::FindInternalCall<Self(int32_t)>("NuvroEngine.AnimatorClipInfo::InstanceIDToAnimationClipPPtr");
    ASSERT_NE(nullptr, create);
    ASSERT_NE(nullptr, length);
    ASSERT_NE(nullptr, byID);

    // Starts without a native object, the state a script clip is in before its creation call runs.
    ScriptRuntime::Ref<ScriptRuntime::Object> wrapper = Wrap(nullptr);
    create(wrapper.Get());
    // Reads the link the call made from wrapper to native clip; it was null a moment before.
    AnimationClip* clip = Scripting::GetNativeOrNull<AnimationClip>(wrapper.Get());
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(0.0f, length(wrapper.Get()));
    // Getting the same wrapper back shows that the link also runs from clip to wrapper.
    EXPECT_EQ(wrapper.Get(), byID(clip->GetInstanceID()));
    EXPECT_EQ(nullptr, byID(0));
    // The large offset moves the ID well away from the objects made here, so the lookup finds
    // nothing.
    EXPECT_EQ(nullptr, byID(clip->GetInstanceID() + 1000001));
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    // This ID does exist, so the null comes from the type check and not from a failed lookup.
    EXPECT_EQ(nullptr, byID(animator->GetInstanceID()));

    ScriptRuntime::Ref<ScriptRuntime::Object> dead = Wrap(nullptr);
    // A clip getter raises for a dead wrapper just as the animator calls do, although it resolves
    // self through a different helper.
    EXPECT_THROW(length(dead.Get()), ScriptRuntime::ScriptException);
    Object::DestroyPersistentAware(animator);
    // The clip came from the script call, but it belongs to no game object, so the test has to
    // destroy it.
    Object::DestroyPersistentAware(clip);
}
} // namespace
