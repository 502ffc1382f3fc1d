/*
 * Drives AnimatorController through its stored form, through state machines set in code, and
 * through its clip bindings and change messages. The fixture registers the classes and handlers
 * and offers Write and Read over byte vectors. The callbacks are free functions, so they reach the
 * running test's journal through a global pointer, which SetUp sets and TearDown clears, and the
 * tests compare the order of its entries. Several tests rely on a side effect of Write: a
 * controller without a state machine gets an empty one, which OnLoaded needs before it builds
 * bindings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/AssetStreamTestSupport.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
std::vector<std::string>* s_ControllerJournal = nullptr;

// Registered for Transform, which plays the part of the animator using a controller. The journal
// pointer is used unchecked, so this may run only between SetUp and TearDown.
void JournalControllerModified(Object*, int32_t, const void*)
{
    s_ControllerJournal->push_back("modified");
}

// The reason is written into the entry so that the notices with 0 and 1 can be told apart.
void JournalControllerDependant(void*, int reason)
{
    s_ControllerJournal->push_back("dependant " + std::to_string(reason));
}

class AnimatorControllerTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The order follows the inheritance: RuntimeAnimatorController is the parent named in
        // AnimatorController's registration, so it comes first.
        RegisterAnimationClipClasses();
        RegisterRuntimeAnimatorControllerClass();
        RegisterAnimatorControllerClass();
    }
    void RegisterHandlers() override
    {
        RegisterAnimatorControllerHandlers();
        // Without a handler on the user's own type, a change sent to the controller's users would
        // leave no trace to test.
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetDidModifyAnimatorControllerMessage(), &JournalControllerModified, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_ControllerJournal = &m_Journal;
    }
    void TearDown() override
    {
        s_ControllerJournal = nullptr;
        GameObjectTest::TearDown();
    }
    AnimatorController& NewController()
    {
        AnimatorController* controller = NewObject<AnimatorController>();
        // The length of this name matters: TheStoredSizeReservesNoMoreThanTheStreamHolds finds the
        // stored size at a fixed offset behind it.
        controller->SetName("Ctrl");
        return *controller;
    }
    // Takes the controller by non-const reference because writing may create its empty state
    // machine.
    static std::vector<uint8_t> Write(AnimatorController& controller)
    {
        StreamWriteTransfer writer(0);
        controller.WriteToStream(writer);
        return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
    static bool Read(AnimatorController& controller, const std::vector<uint8_t>& bytes)
    {
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        controller.ReadFromStream(reader);
        // The check for left-over bytes catches a reader that consumes less than the writer
        // produced, which would not show as a failure by itself.
        return !reader.HasFailed() && reader.GetRemaining() == 0;
    }
    std::vector<std::string> m_Journal;
};
} // namespace

TEST_F(AnimatorControllerTest, NamesOfUnknownIDsAreEmptyAndNeverAdded)
{
    AnimatorController& controller = NewController();
    controller.m_TOS[7] = "Run";
    EXPECT_EQ("Run", std::string(controller.StringFromID(7).c_str()));
    EXPECT_EQ("", std::string(controller.StringFromID(8).c_str()));
    EXPECT_EQ(1u, controller.m_TOS.size());
}

TEST_F(AnimatorControllerTest, AControllerWrittenWithoutAStateMachineReadsBackAnEmptyOne)
{
    AnimatorController& empty = NewController();
    EXPECT_TRUE(empty.IsMultiThreaded());
    EXPECT_EQ(nullptr, empty.GetControllerConstant());
    empty.OnLoaded(0);
    EXPECT_EQ(nullptr, empty.GetClipBindings()) << "nothing to bind without a state machine";
    // Written only after the checks above, since this call gives the controller a state machine.
    std::vector<uint8_t> bytes = Write(empty);

    // The written lists come last: five empty counts and the flag. Rewrite them with a
    // name table repeating a key and the flag off.
    ASSERT_GE(bytes.size(), 24u);
    // Six values of 4 bytes are cut off: the counts of m_TOS, m_AnimationClips, the ranges, the
    // indices and the behaviours, then the flag with its padding.
    bytes.resize(bytes.size() - 24);
    // Three stored entries, 7 Idle, 9 Walk and 7 Jump, have to end up as two names.
    AppendStreamInt(bytes, 3);
    AppendStreamInt(bytes, 7);
    AppendStreamString(bytes, "Idle");
    AppendStreamInt(bytes, 9);
    AppendStreamString(bytes, "Walk");
    AppendStreamInt(bytes, 7);
    AppendStreamString(bytes, "Jump");
    // The clips, the ranges, the indices and the behaviours, all empty.
    for (int list = 0; list < 4; ++list)
        AppendStreamInt(bytes, 0);
    // One zero int covers the one-byte flag and the three padding bytes of the Align after it.
    AppendStreamInt(bytes, 0);

    AnimatorController& read = NewController();
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(nullptr, read.GetControllerConstant());
    EXPECT_EQ(0u, read.GetControllerConstant()->m_LayerArray.size());
    EXPECT_EQ(2u, read.m_TOS.size());
    EXPECT_EQ("Idle", std::string(read.StringFromID(7).c_str())) << "a repeated key keeps the first text";
    EXPECT_FALSE(read.IsMultiThreaded());

    read.OnLoaded(0);
    kolvex::ClipBindingSet* bindings = read.GetClipBindings();
    EXPECT_NE(nullptr, bindings) << "the state machine read is empty, but it exists";
    read.OnLoaded(0);
    EXPECT_EQ(bindings, read.GetClipBindings()) << "a second load builds nothing new";

    // The same bytes through their type tree.
    TypeTree tree;
    TypeTreeTransfer builder(tree, 0);
    // The root node is opened and closed by hand, around the fields that BuildTypeTree adds.
    builder.BeginField("Base", "AnimatorController", nullptr, 0);
    read.BuildTypeTree(builder);
    builder.EndField();
    dynamic_array<uint8_t> stored;
    stored.assign(bytes.data(), bytes.data() + bytes.size());
    AnimatorController& checked = NewController();
    // This read takes the checked branch of TransferFields, so both ways of reading the blob are
    // run on the same bytes.
    ASSERT_TRUE(ReadObjectChecked(checked, tree, stored));
    ASSERT_NE(nullptr, checked.GetControllerConstant());
    EXPECT_EQ("Walk", std::string(checked.StringFromID(9).c_str()));
    EXPECT_FALSE(checked.IsMultiThreaded());
}

TEST_F(AnimatorControllerTest, TheStoredSizeReservesNoMoreThanTheStreamHolds)
{
    AnimatorController& empty = NewController();
    std::vector<uint8_t> bytes = Write(empty);
    // "Ctrl" takes 8 bytes; the size follows.
    const uint32_t huge = 0xFFFFFF00u;
    // Only the size is overwritten. It limits the reservation and is not used as the length of the
    // data, so the read is still expected to succeed.
    std::memcpy(bytes.data() + 8, &huge, 4);
    AnimatorController& read = NewController();
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(nullptr, read.GetAllocator().GetFirstBlock());
    // Taken at its word, the stored size would ask for almost 4 GiB; the root record plus the few
    // bytes left stays far below this limit.
    EXPECT_LT(read.GetAllocator().GetFirstBlock()->capacity, size_t(64 * 1024));
}

TEST_F(AnimatorControllerTest, MissingClipsKeepTheirPlaceAndClipChangesReachTheUsers)
{
    AnimationClip* walk = NewObject<AnimationClip>();
    AnimationClip* run = NewObject<AnimationClip>();
    AnimatorController& controller = NewController();
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(walk));
    // An ID that belongs to no object, placed between two live clips: if it were dropped, run
    // would move from index 2 to index 1.
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(987654));
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(run));
    Write(controller); // makes the empty state machine
    // Loading also registers the controller as a user of its clips, which the messages further
    // down depend on.
    controller.OnLoaded(0);
    ASSERT_NE(nullptr, controller.GetClipBindings());
    const dynamic_array<int32_t> clips = controller.GetAnimationClipsCopy();
    EXPECT_EQ((std::vector<int32_t>{walk->GetInstanceID(), 987654, run->GetInstanceID()}), std::vector<int32_t>(clips.begin(), clips.end()));

    UserListNode user(TransformOf(MakeGameObject("animator")));
    user.SetTarget(&controller.GetUsers());
    // The message goes from the clip's user list to ForwardClipChange, from there to the
    // controller's users, and so to the Transform that writes the journal.
    run->GetUserList().SendMessage(GetDidModifyMotionMessage());
    walk->GetUserList().SendMessage(GetDidDeleteMotionMessage());
    EXPECT_EQ((std::vector<std::string>{"modified", "modified"}), m_Journal) << "the controller watches its clips once loaded";
}

TEST_F(AnimatorControllerTest, DestructionTellsTheDependantsFirstAndReturnsToTheEmptyState)
{
    AnimatorController& controller = NewController();
    // Gives the controller an empty state machine, so that OnLoaded builds a binding set and the
    // cleanup has something to release.
    Write(controller);
    controller.m_TOS[1] = "Base Layer";
    // The default is true, so only a false value set beforehand shows that the cleanup resets the
    // flag.
    controller.m_MultiThreadedStateMachine = false;
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.push_back(0);
    controller.OnLoaded(0);
    UserListNode user(TransformOf(MakeGameObject("animator")));
    user.SetTarget(&controller.GetUsers());
    kolvex::DependantLink link;
    link.Assign(&controller.GetDependants(), nullptr, &JournalControllerDependant);

    controller.CleanupBeforeDestroy();
    // The controller itself sends only the 0. The change message and the 1 come from the base
    // class cleanup, which runs after the loaded data has been released.
    EXPECT_EQ((std::vector<std::string>{"dependant 0", "modified", "dependant 1"}), m_Journal) << "dependants hear 0 before the users hear of the change";
    EXPECT_TRUE(controller.IsMultiThreaded());
    EXPECT_EQ(nullptr, controller.GetControllerConstant());
    EXPECT_EQ(nullptr, controller.GetClipBindings());
    EXPECT_TRUE(controller.m_TOS.empty());
    EXPECT_TRUE(controller.GetBehaviourRanges()->m_StateMachineBehaviourIndices.empty());
    EXPECT_FALSE(user.IsConnected());
}

// A state machine handed in is copied into the controller's own memory with its names; one
// that fails the file check is refused and leaves the controller empty.
TEST_F(AnimatorControllerTest, AStateMachineSetInCodeIsCopiedAndABrokenOneRefused)
{
    using namespace kolvex::animation;
    AnimatorController& controller = NewController();
    core::string error;
    {
        // The builder owns the nodes made below, so the inner scope decides when the source of the
        // copy disappears.
        ControllerBlobBuilder b;
        StateConstant* idle = b.New<StateConstant>();
        // The same number is the key in the name table passed to SetStateMachine, which ties the
        // state to the text "Idle".
        idle->m_NameID = 7;
        StateMachineConstant* machine = b.New<StateMachineConstant>();
        b.Link(machine->m_StateConstantArray, {idle});
        LayerConstant* layer = b.New<LayerConstant>();
        layer->m_SkeletonMask.Set(b.New<SkeletonMask>());
        ControllerConstant* constant = b.New<ControllerConstant>();
        b.Link(constant->m_LayerArray, {layer});
        b.Link(constant->m_StateMachineArray, {machine});
        constant->m_Values.Set(b.New<ValueArrayConstant>());
        constant->m_DefaultValues.Set(b.New<ParameterValueArray>());
        ASSERT_TRUE(controller.SetStateMachine(*constant, {{7u, core::string("Idle")}}, error)) << error.c_str();

        // The machine has one state, so 0 is the only valid index and 3 fails the check. The edit
        // touches the builder's machine and not the copy the first controller already made.
        machine->m_DefaultState = 3;
        core::string refused;
        AnimatorController& other = NewController();
        EXPECT_FALSE(other.SetStateMachine(*constant, {{7u, core::string("Idle")}}, refused));
        EXPECT_FALSE(refused.empty());
        EXPECT_EQ(nullptr, other.GetControllerConstant());
        // The names handed in with a refused state machine are not kept either.
        EXPECT_EQ("", other.StringFromID(7));
    } // the builder's memory is gone: the controller holds its own copy

    const ControllerConstant* copy = controller.GetControllerConstant();
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(1u, copy->m_StateMachineArray.size());
    ASSERT_EQ(1u, copy->m_StateMachineArray[0]->m_StateConstantArray.size());
    EXPECT_EQ(7u, copy->m_StateMachineArray[0]->m_StateConstantArray[0]->m_NameID);
    EXPECT_EQ("Idle", controller.StringFromID(7));
    AnimatorController& read = NewController();
    EXPECT_TRUE(Read(read, Write(controller))) << "its stored form reads back whole";
    ASSERT_NE(nullptr, read.GetControllerConstant());
    EXPECT_EQ(1u, read.GetControllerConstant()->m_StateMachineArray[0]->m_StateConstantArray.size());
}

// A state machine whose states play clips is handed in with its clip list: a tree that
// plays a clip the list does not hold is refused, and the clips accepted are the
// controller's, in their order, also in its stored form.
TEST_F(AnimatorControllerTest, AStateMachineSetWithItsClipsKeepsThemAndOneBeyondThemIsRefused)
{
    using namespace kolvex::animation;
    AnimationClip* walk = NewObject<AnimationClip>();
    AnimationClip* run = NewObject<AnimationClip>();
    ControllerBlobBuilder b;
    StateConstant* moving = b.New<StateConstant>();
    moving->m_NameID = 9;
    // The leaf plays the clip at index 1, the second one in the list.
    b.Link(moving->m_BlendTreeConstantArray, {b.Tree({b.Leaf(1)})});
    b.Fill(moving->m_BlendTreeConstantIndexArray, {0});
    StateMachineConstant* machine = b.New<StateMachineConstant>();
    b.Link(machine->m_StateConstantArray, {moving});
    machine->m_SynchronizedLayerCount = 1;
    LayerConstant* layer = b.New<LayerConstant>();
    layer->m_SkeletonMask.Set(b.New<SkeletonMask>());
    ControllerConstant* constant = b.New<ControllerConstant>();
    b.Link(constant->m_LayerArray, {layer});
    b.Link(constant->m_StateMachineArray, {machine});
    constant->m_Values.Set(b.New<ValueArrayConstant>());
    constant->m_DefaultValues.Set(b.New<ParameterValueArray>());

    // Index 1 lies beyond an empty list and beyond {walk}; {walk, run} is the first list that
    // holds it.
    const struct
    {
        std::vector<AnimationClip*> clips;
        bool accepted;
    } cases[] = {{{}, false}, {{walk}, false}, {{walk, run}, true}};
    for (const auto& c : cases)
    {
        // The number of clips tells the rows apart in a failure message.
        SCOPED_TRACE(c.clips.size());
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        for (AnimationClip* clip : c.clips)
            clips.push_back(PPtr<AnimationClip>(clip));
        AnimatorController& controller = NewController();
        core::string error;
        EXPECT_EQ(c.accepted, controller.SetStateMachine(*constant, {{9u, core::string("Moving")}}, clips, error)) << error.c_str();
        EXPECT_EQ(c.accepted, error.empty()) << error.c_str();
        EXPECT_EQ(c.accepted, controller.GetControllerConstant() != nullptr);
        // A refused controller reports no clips, even in the row where one was handed in.
        EXPECT_EQ(c.accepted ? c.clips.size() : 0u, controller.GetAnimationClips().size());
        if (!c.accepted)
            continue;
        AnimatorController& read = NewController();
        ASSERT_TRUE(Read(read, Write(controller)));
        ASSERT_EQ(2u, read.m_AnimationClips.size());
        // The references are resolved and compared with the objects themselves, so a swapped order
        // would show.
        EXPECT_EQ(walk, read.m_AnimationClips[0].Get());
        EXPECT_EQ(run, read.m_AnimationClips[1].Get());
    }
}
