#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Animation/Module/KolvexAnimation.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Scripting/TextAsset.h"

using namespace kolvex;

namespace
{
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
        data->m_StreamedClip.curveCount = 1;
        constant->m_Clip.Set(data);
        clip->SetMuscleClip(constant, 0);
        GenericBinding binding;
        binding.attribute = 77;
        binding.typeID = NovaBehaviour::GetTypeStatic()->persistentTypeID;
        binding.script = script;
        clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        m_Objects.push_back(clip);
        return clip;
    }
    uint32_t FloatSlots(std::initializer_list<int32_t> scripts)
    {
        std::vector<const AnimationClip*> clips;
        for (int32_t script : scripts)
            clips.push_back(ClipOf(script));
        memory::HeapAllocator allocator(kMemAnimation);
        ClipBindingSet* set = CreateClipBindingSet(clips.data(), uint32_t(clips.size()), allocator);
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
    ASSERT_NE(first, second);
    EXPECT_EQ(2u, FloatSlots({first, second})) << "without the module only equal script IDs match";
    InitializeAnimationModule();
    EXPECT_EQ(1u, FloatSlots({first, second}));
    EXPECT_EQ(2u, FloatSlots({first, other}));
    CleanupAnimationModule();
    EXPECT_EQ(2u, FloatSlots({first, second}));
}
