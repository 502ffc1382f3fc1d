// The content's animator controllers: states checked before a controller is made, the
// stored form read back with its states, speeds, onward transitions and names, and the
// tool's engine adding the animator that plays one.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "Tools/NuvroPack/BundleWriter.h"
#include "Tools/NuvroPack/ContentAnimatorController.h"
#include "Tools/NuvroPack/ContentAssets.h"

namespace
{
using State = GameContentWriter::AnimatorState;

// Each test gets an engine of its own, started before it and shut down after it, because
// controllers, clips and script objects can only be made while one runs. Nothing carries over from
// one test to the next, so a test must destroy within itself what it makes.
class ContentAnimatorControllerTest : public ::testing::Test
{
protected:
    // The order matters: the file system comes first, the hooks are in place before the scripting
    // runtime starts, and the engine starts last on top of them. TearDown undoes the same steps in
    // exactly the reverse order, so a step added here needs its counterpart at the mirrored place
    // there.
    void SetUp() override
    {
        CreateGlobalFileSystem();
        const char* arguments[] = {"nuvro-pack-tests"};
        Scripting::InstallRuntimeHooks();
        // The count of 1 has to match the length of the arguments array.
        InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments);
        InitializeEngine();
    }
    void TearDown() override
    {
        CleanupEngine();
        CleanupScriptingRuntime();
        Scripting::RemoveRuntimeHooks();
        DestroyGlobalFileSystem();
    }

    // Expected ids are computed with the animator's own hash, so the tests compare with what the
    // animator would look up. The cast gives the unsigned type that the stored ids are compared
    // in.
    static uint32_t Hash(const char* name) { return uint32_t(AnimatorComponent::StringToHash(name)); }
};

// Each row breaks one rule, and the whole text of the reason is compared, so a change of wording
// has to be made here too.
TEST_F(ContentAnimatorControllerTest, StatesThatCannotPlayAreRefusedWithTheirReason)
{
    // NaN compares false with every number, so a plain "seconds <= 0" would let it through;
    // infinity is positive and would pass as well. Both need a row of their own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        std::vector<State> states;
        const char* error;
    } cases[] = {
        {{}, "an animator controller needs a state"},
        {{{"Show", 1.0f, ""}, {"", 1.0f, ""}}, "a state has no name"},
        {{{"Show", 1.0f, ""}, {"Show", 0.5f, ""}}, "two states are named Show"},
        {{{"Show", 0.0f, ""}}, "the state Show lasts no positive number of seconds"},
        {{{"Show", -1.0f, ""}}, "the state Show lasts no positive number of seconds"},
        {{{"Show", nan, ""}}, "the state Show lasts no positive number of seconds"},
        {{{"Show", infinity, ""}}, "the state Show lasts no positive number of seconds"},
        {{{"Hide", 1.0f, "Away"}}, "the state Hide goes on to Away, which is no state"},
    };
    for (const auto& c : cases)
    {
        // A new string for each row keeps a reason left by the row before from passing as this
        // one's.
        std::string error;
        EXPECT_EQ(NewContentAnimatorController("Widgets", c.states, error), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ContentAnimatorControllerTest, TheStoredControllerHoldsItsStatesTheirSpeedsAndTheirNames)
{
    std::string error;
    // Hide goes on to Away, which is listed after it, so a next state has to be looked up in the
    // whole list and not only among the states before it.
    AnimatorController* controller =
        NewContentAnimatorController("Widgets", {{"Idle", 1.0f, ""}, {"Hide", 0.25f, "Away"}, {"Away", 2.0f, ""}}, error);
    ASSERT_NE(controller, nullptr) << error;
    StreamWriteTransfer writer(0);
    controller->WriteToStream(writer);
    // The original is gone before anything is read, so every value checked below comes from the
    // stored bytes.
    Object::DestroyPersistentAware(controller);

    AnimatorController* read = NewObject<AnimatorController>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    read->ReadFromStream(reader);
    ASSERT_FALSE(reader.HasFailed());
    // No bytes left over shows that reading takes exactly what writing produced; a field written
    // but not read would show here.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    const kolvex::animation::ControllerConstant* constant = read->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    // The sizes are asserted, not just expected, because the lines below index into these arrays.
    ASSERT_EQ(constant->m_LayerArray.size(), 1u);
    ASSERT_EQ(constant->m_StateMachineArray.size(), 1u);
    EXPECT_EQ(read->StringFromID(constant->m_LayerArray[0]->m_Binding), "Base Layer");
    const kolvex::animation::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    // The default is the index of the first state given, Idle.
    EXPECT_EQ(machine.m_DefaultState, 0u);
    ASSERT_EQ(machine.m_StateConstantArray.size(), 3u);

    // The speed is one divided by the seconds: Idle 1 / 1 = 1, Hide 1 / 0.25 = 4, Away 1 / 2 =
    // 0.5. The next state is an index into the same list, so Hide's 2 is Away, and -1 stands for a
    // state that stays at its end.
    const struct
    {
        const char* name;
        float speed;
        int32_t next;
    } expected[] = {{"Idle", 1.0f, -1}, {"Hide", 4.0f, 2}, {"Away", 0.5f, -1}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const kolvex::animation::StateConstant& state = *machine.m_StateConstantArray[i];
        // A state is known by two hashes, one of its bare name and one of its path with the layer
        // in front, such as "Base Layer.Hide". Both must also lead back to their text through
        // StringFromID.
        const std::string fullPath = std::string("Base Layer.") + expected[i].name;
        EXPECT_EQ(state.m_NameID, Hash(expected[i].name));
        EXPECT_EQ(state.m_FullPathID, Hash(fullPath.c_str()));
        EXPECT_EQ(read->StringFromID(state.m_NameID), expected[i].name);
        EXPECT_EQ(read->StringFromID(state.m_FullPathID), fullPath.c_str());
        EXPECT_FLOAT_EQ(state.m_Speed, expected[i].speed) << expected[i].name;
        EXPECT_FALSE(state.m_Loop) << expected[i].name << " plays once";
        // Without a next state there must be no transition at all; that is what keeps Idle and
        // Away at their end. The continue also keeps the checks below from indexing an empty
        // array.
        if (expected[i].next < 0)
        {
            EXPECT_EQ(state.m_TransitionConstantArray.size(), 0u) << expected[i].name;
            continue;
        }
        ASSERT_EQ(state.m_TransitionConstantArray.size(), 1u) << expected[i].name;
        // The exit time counts plays of the state, not seconds: Hide at speed 4 reaches 1.0 after
        // 0.25 seconds. With no condition in the list, reaching that time is all the transition
        // waits for.
        const kolvex::animation::TransitionConstant& onward = *state.m_TransitionConstantArray[0];
        EXPECT_EQ(onward.m_DestinationState, uint32_t(expected[i].next));
        EXPECT_TRUE(onward.m_HasExitTime);
        EXPECT_FLOAT_EQ(onward.m_ExitTime, 1.0f);
        EXPECT_EQ(onward.m_ConditionConstantArray.size(), 0u);
    }
    Object::DestroyPersistentAware(read);
}

// The tool's engine knows the animator: under a script manager of the bundle's engine
// assemblies (as the content is made, and as the player runs), a content prefab's
// animator is made by the script API and keeps the controller it is given.
TEST_F(ContentAnimatorControllerTest, TheToolAddsAnAnimatorThatKeepsItsController)
{
    NovaManager* manager = NewObject<NovaManager>();
    // The two arrays run in step: flags[i] belongs to names[i].
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> flags(kMemTempAlloc);
    for (const BundleEngineAssembly& assembly : GetBundleEngineAssemblies())
    {
        names.push_back(core::string(assembly.name));
        flags.push_back(assembly.flags);
    }
    manager->SetAssemblies(names, flags);
    // The manager in place before is remembered so that it can be put back at the end of the test.
    Object* previous = GetManagerFromContext(kNovaManager);
    SetManagerInContext(kNovaManager, manager);
    manager->OnLoaded(kDefaultAwakeFromLoad);

    std::string error;
    AnimatorController* controller = NewContentAnimatorController("Widgets", {{"Idle", 1.0f, ""}}, error);
    ASSERT_NE(controller, nullptr) << error;
    ScriptRuntime::Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("widget"));
    ScriptRuntime::Ref<NuvroEngine::Animator> animator = object->AddComponent<NuvroEngine::Animator>();
    ASSERT_NE(animator, nullptr);
    // The script side works with wrappers, so the native controller is turned into its wrapper and
    // cast to the base type that the animator's setter takes.
    ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> wrapper = NuvroEngine::AsCast<NuvroEngine::RuntimeAnimatorController>(
        static_cast<ScriptRuntime::Object*>(Scripting::GetScriptingWrapper(controller)));
    ASSERT_NE(wrapper, nullptr);
    animator->set_runtimeAnimatorController(wrapper);
    // The pointers are compared, so the animator must hand back the very same wrapper and not
    // another one for the same controller.
    EXPECT_EQ(animator->runtimeAnimatorController().Get(), wrapper.Get());
    // The object goes first, while the controller its animator uses still exists. The former
    // manager is back in the context before this test's manager is destroyed, so the context does
    // not point to a destroyed one.
    NuvroEngine::Object::DestroyImmediate(object.Get());
    Object::DestroyPersistentAware(controller);
    SetManagerInContext(kNovaManager, previous);
    Object::DestroyPersistentAware(manager);
}
} // namespace

namespace
{
// A state with a clip plays the clip: its blend tree's one leaf names the controller's
// clip at the clip's own length, and it loops as the clip does; a state without one keeps
// its speed. A clip that is no engine clip is refused.
TEST_F(ContentAnimatorControllerTest, AStateWithAClipPlaysItAtItsLengthAndLoopsAsItDoes)
{
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> flags(kMemTempAlloc);
    for (const BundleEngineAssembly& assembly : GetBundleEngineAssemblies())
    {
        names.push_back(core::string(assembly.name));
        flags.push_back(assembly.flags);
    }
    manager->SetAssemblies(names, flags);
    Object* previous = GetManagerFromContext(kNovaManager);
    SetManagerInContext(kNovaManager, manager);
    manager->OnLoaded(kDefaultAwakeFromLoad);

    std::string error;
    // The clip is half a second long and loops, values that differ from the state's own, so the
    // checks below can tell where length and looping come from.
    AnimationClip* hold = NewContentAnimationClip("Covered", 0.5f, true, {{0.25f, "ForwardEvent", "Covered"}}, error);
    ASSERT_NE(hold, nullptr) << error;
    auto clip = NuvroEngine::AsCast<NuvroEngine::AnimationClip>(static_cast<ScriptRuntime::Object*>(Scripting::GetScriptingWrapper(hold)));
    ASSERT_NE(clip, nullptr);
    // Covered is given 0 seconds, which would be refused for a state without a clip; here the clip
    // gives the length. In has no clip and lasts its 0.4 seconds.
    AnimatorController* controller = NewContentAnimatorController("Overlay", {{"In", 0.4f, "Covered"}, {"Covered", 0.0f, "", clip}}, error);
    ASSERT_NE(controller, nullptr) << error;
    const dynamic_array<int32_t> clips = controller->GetAnimationClipsCopy();
    // Only the state with a clip adds to the controller's clips, and the clip is held by its
    // instance id.
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], hold->GetInstanceID());
    const kolvex::animation::StateMachineConstant& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
    EXPECT_EQ(machine.m_SynchronizedLayerCount, 1u) << "the set of motions the clip's state plays";
    const kolvex::animation::StateConstant& in = *machine.m_StateConstantArray[0];
    // 1 / 0.4 = 2.5, as for any state timed by its seconds; such a state has no blend tree.
    EXPECT_FLOAT_EQ(in.m_Speed, 2.5f);
    EXPECT_EQ(in.m_BlendTreeConstantArray.size(), 0u);
    const kolvex::animation::StateConstant& covered = *machine.m_StateConstantArray[1];
    EXPECT_TRUE(covered.m_Loop);
    // The state runs at plain speed because the clip sets the timing; its 0 seconds could not be
    // turned into a speed.
    EXPECT_FLOAT_EQ(covered.m_Speed, 1.0f);
    ASSERT_EQ(covered.m_BlendTreeConstantArray.size(), 1u);
    const kolvex::animation::BlendTreeConstant& tree = *covered.m_BlendTreeConstantArray[0];
    ASSERT_EQ(tree.m_NodeArray.size(), 1u);
    // This is the place in the controller's list of clips, where hold is the first and only one,
    // and not an instance id.
    EXPECT_EQ(tree.m_NodeArray[0]->m_ClipID, 0u);
    // The duration is a factor on the clip's length, so it is 1 although the clip lasts 0.5
    // seconds.
    EXPECT_FLOAT_EQ(tree.m_NodeArray[0]->m_Duration, 1.0f) << "the clip's own length";
    Object::DestroyPersistentAware(controller);

    // A game object stands in the place of the clip, and with 0 seconds the state has nothing else
    // to take a length from.
    ScriptRuntime::Ref<NuvroEngine::GameObject> notAClip = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("clip"));
    EXPECT_EQ(NewContentAnimatorController("Overlay", {{"Covered", 0.0f, "", NuvroEngine::AsCast<NuvroEngine::AnimationClip>(notAClip.Get())}}, error),
              nullptr);
    NuvroEngine::Object::DestroyImmediate(notAClip.Get());
    // The clip outlives the controller that refers to it and is destroyed by the test itself.
    Object::DestroyPersistentAware(hold);
    SetManagerInContext(kNovaManager, previous);
    Object::DestroyPersistentAware(manager);
}
} // namespace

namespace
{
// The switches are the controller's bool parameters, false at first and named; a switch
// without a name or named twice is refused.
TEST_F(ContentAnimatorControllerTest, SwitchesAreNamedBoolParametersThatStartFalse)
{
    std::string error;
    // The order of the switches matters: it decides their places in the arrays checked below.
    AnimatorController* controller = NewContentAnimatorController("Overlay", {{"In", 0.4f, ""}}, error, {"TransitionIn", "Skip"});
    ASSERT_NE(controller, nullptr) << error;
    const kolvex::animation::ControllerConstant& constant = *controller->GetControllerConstant();
    // A parameter's id, type and index are kept apart from its starting value, which lies in an
    // array for its type.
    ASSERT_EQ(constant.m_Values->m_ValueArray.size(), 2u);
    ASSERT_EQ(constant.m_DefaultValues->m_BoolValues.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const char* name = i == 0 ? "TransitionIn" : "Skip";
        EXPECT_EQ(constant.m_Values->m_ValueArray[i].m_ID, Hash(name));
        EXPECT_EQ(constant.m_Values->m_ValueArray[i].m_Type, uint32_t(kolvex::animation::kBoolType));
        // The index points into the array of bool values. As both parameters are bools, it equals
        // the place in the list: TransitionIn 0, Skip 1.
        EXPECT_EQ(constant.m_Values->m_ValueArray[i].m_Index, i);
        EXPECT_FALSE(constant.m_DefaultValues->m_BoolValues[i]);
        EXPECT_EQ(controller->StringFromID(Hash(name)), name);
    }
    Object::DestroyPersistentAware(controller);

    // The state used with these rows is a valid one, so the switches alone cause the refusal.
    const struct
    {
        std::vector<std::string> switches;
        const char* error;
    } refused[] = {{{""}, "a switch has no name"}, {{"Skip", "Skip"}, "two switches are named Skip"}};
    for (const auto& c : refused)
    {
        // The error string is shared by the rows, so each refusal has to replace what the last one
        // wrote.
        EXPECT_EQ(NewContentAnimatorController("Overlay", {{"In", 0.4f, ""}}, error, c.switches), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
} // namespace
