/*
 * Tests what a running animation module changes for script assets: how clip bindings to script
 * fields are merged, and which flags a new script cache carries. The first test builds clips that
 * differ only in their script's instance ID and counts the float slots of the binding set made
 * from them, before start-up, while the module runs and after shut-down. The second creates script
 * caches before and after start-up and compares their flags. Objects made by the helpers are kept
 * in one list, which the fixture destroys after stopping the module.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Animation/Module/KolvexAnimation.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"

using kolvex::CleanupAnimationModule;
using kolvex::Clip;
using kolvex::ClipBindingSet;
using kolvex::ClipMuscleConstant;
using kolvex::CreateClipBindingSet;
using kolvex::CreateClipMuscleConstant;
using kolvex::DestroyClipBindingSet;
using kolvex::InitializeAnimationModule;
using kolvex::NewRecord;
namespace memory = kolvex::memory;

namespace
{
// Adds script assets and clips to the script-behaviour fixture, which supplies the script classes
// used here.
class ScriptResolverTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterTextAssetClass();
        RegisterNovaScriptClass();
        RegisterAnimationClipClasses();
    }
    void TearDown() override
    {
        // Stops the module while the scripts and clips it may have resolved still exist, then
        // destroys them, and leaves the base fixture's part for last.
        CleanupAnimationModule();
        for (Object* object : m_Objects)
            Object::DestroyPersistentAware(object);
        ScriptBehaviourTest::TearDown();
    }
    // A script asset of the game class, resolved through the script manager.
    int32_t Script(const char* className)
    {
        NovaScript* script = NewObject<NovaScript>();
        script->SetNames(className, "Game", script_behaviour_test::kBindingImage);
        // Resolves the names just set to a script class, so it has to follow SetNames. Two calls
        // with one class name give two assets with different instance IDs but the same class.
        script->RebuildScriptCache();
        m_Objects.push_back(script);
        return script->GetInstanceID();
    }
    // A compiled clip animating one float of the script's behaviour.
    const AnimationClip* ClipOf(int32_t script)
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        ClipMuscleConstant* constant = CreateClipMuscleConstant(clip->GetMuscleClipAllocator());
        Clip* data = NewRecord<Clip>(clip->GetMuscleClipAllocator());
        // One streamed curve, to go with the single binding added below.
        data->m_StreamedClip.curveCount = 1;
        constant->m_Clip.Set(data);
        clip->SetMuscleClip(constant, 0);
        GenericBinding binding;
        // Attribute and type are the same in each clip made here, so the script ID is the only
        // thing that can keep two bindings apart.
        binding.attribute = 77;
        binding.typeID = NovaBehaviour::GetTypeStatic()->persistentTypeID;
        binding.script = script;
        clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        m_Objects.push_back(clip);
        return clip;
    }
    // Builds the binding set of one clip per script and returns its number of float slots: with
    // two scripts, 1 when their bindings merge and 2 when they stay separate.
    uint32_t FloatSlots(std::initializer_list<int32_t> scripts)
    {
        std::vector<const AnimationClip*> clips;
        for (int32_t script : scripts)
            clips.push_back(ClipOf(script));
        memory::HeapAllocator allocator(kMemAnimation);
        ClipBindingSet* set = CreateClipBindingSet(clips.data(), uint32_t(clips.size()), allocator);
        // Read before the set is destroyed. The set goes back to the allocator it came from.
        const uint32_t count = set->floatBindingCount;
        DestroyClipBindingSet(set, allocator);
        return count;
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(ScriptResolverTest, TheModuleLetsScriptAssetsOfOneClassShareASlot)
{
    ScriptRuntime::ClassBuilder(script_behaviour_test::kBindingImage, "Game", "Other").Parent(m_BehaviourClass);
    const int32_t first = Script("Mover"), second = Script("Mover"), other = Script("Other");
    // The test rests on two distinct IDs; with equal ones the bindings would share a slot even
    // without the module.
    ASSERT_NE(first, second);
    EXPECT_EQ(2u, FloatSlots({first, second})) << "without the module only equal script IDs match";
    InitializeAnimationModule();
    EXPECT_EQ(1u, FloatSlots({first, second}));
    // Sharing goes by class: "Mover" and "Other" keep their own slots even while the module runs.
    EXPECT_EQ(2u, FloatSlots({first, other}));
    CleanupAnimationModule();
    // After shut-down the comparison is by script ID again, so the same two assets count as two.
    EXPECT_EQ(2u, FloatSlots({first, second}));
}

namespace
{
using ScriptCacheFlagTest = ScriptResolverTest;
} // namespace

// Runs on the ScriptResolverTest fixture through an alias, which gives it a suite name of its own.
// The module is left running at the end, and the fixture's TearDown stops it.
TEST_F(ScriptCacheFlagTest, NewScriptCachesOfTheRunningModuleCarryTheAnimationFlags)
{
    const char* image = script_behaviour_test::kBindingImage;
    ScriptRuntime::Class* stateMachine = ScriptRuntime::ClassBuilder(image, "NuvroEngine", "StateMachineBehaviour").Parent(m_BehaviourClass);
    ScriptRuntime::Class* shared = ScriptRuntime::ClassBuilder(image, "NuvroEngine", "SharedBetweenAnimatorsAttribute");
    ScriptRuntime::Class* jump = ScriptRuntime::ClassBuilder(image, "Game", "Jump").Parent(stateMachine).Attribute(shared);
    ScriptRuntime::Class* land = ScriptRuntime::ClassBuilder(image, "Game", "Land").Parent(stateMachine);

    // "Land" derives from StateMachineBehaviour, so the false flag here comes from the module not
    // running, not from the class.
    NovaScriptCache* before = NovaScriptCache::Create(land, nullptr, 0);
    EXPECT_FALSE(before->isStateMachineBehaviour) << "no flags while the module does not run";
    before->Release();
    InitializeAnimationModule();
    NovaScriptCache* jumping = NovaScriptCache::Create(jump, nullptr, 0);
    EXPECT_TRUE(jumping->isStateMachineBehaviour);
    EXPECT_TRUE(jumping->sharedBetweenAnimators);
    jumping->Release();
    // A class that is neither kind, created while the module runs, shows that start-up does not
    // simply set both flags on new caches.
    NovaScriptCache* moving = NovaScriptCache::Create(m_Mover, nullptr, 0);
    EXPECT_FALSE(moving->isStateMachineBehaviour);
    EXPECT_FALSE(moving->sharedBetweenAnimators);
    moving->Release();
}
