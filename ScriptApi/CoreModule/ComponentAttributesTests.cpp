// What the attribute helper reads from script classes for the engine: required
// components, single instances, execution order and editor scripts; the attributes'
// values and the playable wrappers' equality.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/ComponentAttributes.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace ComponentAttributeTestClasses
{
// Needed and AlsoNeeded are the types that the other classes ask for; they carry no attributes
// themselves.
class Needed : public NuvroEngine::NovaBehaviour
{
};
class AlsoNeeded : public NuvroEngine::NovaBehaviour
{
};
// One attribute with one type, right above the behaviour base.
class NeedsOne : public NuvroEngine::NovaBehaviour
{
};
// Two attributes on the class.
class NeedsTwo : public NuvroEngine::NovaBehaviour
{
};
// One attribute here and one on its base.
class NeedsMore : public NeedsOne
{
};
// Plain and PlainChild have no attributes at any level, for the answers when the search finds
// nothing.
class Plain : public NuvroEngine::NovaBehaviour
{
};
class PlainChild : public Plain
{
};
// SingleBase and SingleChild both carry the single-instance mark, which shows which of the two the
// helper reports.
class SingleBase : public NuvroEngine::NovaBehaviour
{
};
class SingleChild : public SingleBase
{
};
// The order is set on Ordered only, so OrderedChild can get it only by inheritance.
class Ordered : public NuvroEngine::NovaBehaviour
{
};
class OrderedChild : public Ordered
{
};
// As with the order, only the base carries the edit-mode mark; the child tells apart the queries
// that look at base classes from those that do not.
class EditModeBase : public NuvroEngine::NovaBehaviour
{
};
class EditModeChild : public EditModeBase
{
};
} // namespace ComponentAttributeTestClasses

using namespace ComponentAttributeTestClasses;
using NuvroEngine::RequiredComponentsAttribute;

// The script name is the C++ name turned into text by #Type. The types must therefore be given
// unqualified, which the using directive above allows.
#define COMPONENT_ATTRIBUTE_TEST_CLASS(Type, Base) NUVRO_SCRIPT_CLASS(Type, Base, "Tests.dll", "Tests", #Type)
COMPONENT_ATTRIBUTE_TEST_CLASS(Needed, NuvroEngine::NovaBehaviour) {}
COMPONENT_ATTRIBUTE_TEST_CLASS(AlsoNeeded, NuvroEngine::NovaBehaviour) {}
COMPONENT_ATTRIBUTE_TEST_CLASS(NeedsOne, NuvroEngine::NovaBehaviour)
{
    // Passing classes selects the constructors that take Class pointers, so the type objects are
    // not needed until an attribute instance is made.
    c.CustomAttribute<RequiredComponentsAttribute>(ScriptRuntime::ClassOf<Needed>());
}
COMPONENT_ATTRIBUTE_TEST_CLASS(NeedsTwo, NuvroEngine::NovaBehaviour)
{
    c.CustomAttribute<RequiredComponentsAttribute>(ScriptRuntime::ClassOf<Needed>());
    // The second attribute fills two fields and repeats Needed, so the list shows whether
    // duplicates are kept.
    c.CustomAttribute<RequiredComponentsAttribute>(ScriptRuntime::ClassOf<AlsoNeeded>(), ScriptRuntime::ClassOf<Needed>());
}
COMPONENT_ATTRIBUTE_TEST_CLASS(NeedsMore, NeedsOne)
{
    // Only the class's own requirement is declared here; Needed comes from the attribute on
    // NeedsOne.
    c.CustomAttribute<RequiredComponentsAttribute>(ScriptRuntime::ClassOf<AlsoNeeded>());
}
COMPONENT_ATTRIBUTE_TEST_CLASS(Plain, NuvroEngine::NovaBehaviour) {}
COMPONENT_ATTRIBUTE_TEST_CLASS(PlainChild, Plain) {}
COMPONENT_ATTRIBUTE_TEST_CLASS(SingleBase, NuvroEngine::NovaBehaviour)
{
    // A mark without constructor arguments is attached by its class alone.
    c.Attribute(ScriptRuntime::ClassOf<NuvroEngine::SingleInstanceComponentAttribute>());
}
COMPONENT_ATTRIBUTE_TEST_CLASS(SingleChild, SingleBase)
{
    c.Attribute(ScriptRuntime::ClassOf<NuvroEngine::SingleInstanceComponentAttribute>());
}
COMPONENT_ATTRIBUTE_TEST_CLASS(Ordered, NuvroEngine::NovaBehaviour)
{
    // The cast makes the argument an int32_t, the same type as the constructor's parameter.
    c.CustomAttribute<NuvroEngine::DefaultExecutionOrder>(int32_t(-40));
}
COMPONENT_ATTRIBUTE_TEST_CLASS(OrderedChild, Ordered) {}
COMPONENT_ATTRIBUTE_TEST_CLASS(EditModeBase, NuvroEngine::NovaBehaviour)
{
    c.Attribute(ScriptRuntime::ClassOf<NuvroEngine::ExecuteInEditMode>());
}
COMPONENT_ATTRIBUTE_TEST_CLASS(EditModeChild, EditModeBase) {}

namespace
{
using NuvroEngine::AttributeHelperEngine;
using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// A new domain for each test. Type objects come from the runtime, so TypeOf can be used only
// between SetUp and TearDown.
class ComponentAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Component attribute tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
    template<typename T>
    static ObjectRef TypeOf()
    {
        return ObjectRef(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<T>()));
    }
    // The classes behind the array's type objects, null for null entries.
    static std::vector<ScriptRuntime::Class*> ClassesOf(const ScriptRuntime::Ref<ScriptRuntime::Array<ObjectRef>>& types)
    {
        // Turning type objects back into classes lets a test compare a whole list, null entries
        // and order included, in one expectation.
        std::vector<ScriptRuntime::Class*> classes;
        for (const ObjectRef& type : *types)
            classes.push_back(type.Get() != nullptr ? ScriptRuntime::ClassFromTypeObject(type.Get()) : nullptr);
        return classes;
    }
};

TEST_F(ComponentAttributesTest, RequiredComponentsOfTheWalk)
{
    using Classes = std::vector<ScriptRuntime::Class*>;
    ScriptRuntime::Class* needed = ScriptRuntime::ClassOf<Needed>();
    ScriptRuntime::Class* alsoNeeded = ScriptRuntime::ClassOf<AlsoNeeded>();
    // A single attribute gives its three fields as they stand, so the array has length 3 with two
    // nulls at the end.
    auto one = AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsOne>());
    ASSERT_NE(nullptr, one.Get());
    EXPECT_EQ((Classes{needed, nullptr, nullptr}), ClassesOf(one)) << "one attribute right above the base answers as it is";
    // With several attributes the entries are collected: Needed from the first, AlsoNeeded and
    // Needed from the second. The nulls are left out, but the repeated type is kept.
    auto two = AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsTwo>());
    ASSERT_NE(nullptr, two.Get());
    EXPECT_EQ((Classes{needed, alsoNeeded, needed}), ClassesOf(two)) << "only the non-null types";
    // Here the array has only two entries: once attributes are gathered from more than one class
    // there is no padding to three.
    auto more = AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsMore>());
    ASSERT_NE(nullptr, more.Get());
    EXPECT_EQ((Classes{alsoNeeded, needed}), ClassesOf(more)) << "the class first, then its base";
    // Neither a class without requirements nor a null type gives an array, so callers have to test
    // for null before reading the length.
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(TypeOf<PlainChild>()).Get()) << "null, not empty";
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(nullptr).Get());
}

TEST_F(ComponentAttributesTest, SingleInstancesOrderAndEditorScripts)
{
    // Both classes carry the mark, and the answer is SingleBase, not the class that was asked
    // about.
    ObjectRef single = AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleChild>());
    EXPECT_EQ(ScriptRuntime::ClassOf<SingleBase>(), ScriptRuntime::ClassFromTypeObject(single.Get())) << "the class nearest the base";
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<Plain>()).Get());
    // The child has no order of its own and gets -40 from Ordered. Without an order anywhere the
    // answer is 0.
    EXPECT_EQ(-40, AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<OrderedChild>())) << "inherited";
    EXPECT_EQ(0, AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<Plain>()));
    // The two queries differ on the same class: CheckIsEditorScript also finds the mark on
    // EditModeBase, while GetExecuteMode does not look past EditModeChild and gives 0.
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditModeChild>()));
    EXPECT_EQ(0, AttributeHelperEngine::GetExecuteMode(ScriptRuntime::ClassOf<EditModeChild>())) << "only the class's own attributes";
    EXPECT_EQ(1, AttributeHelperEngine::GetExecuteMode(ScriptRuntime::ClassOf<EditModeBase>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<Plain>()));
    // A null type counts as not being an editor script and raises nothing.
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
}

TEST_F(ComponentAttributesTest, AttributeValuesAsTheirConstructorsLeaveThem)
{
    // The constructor with one class fills the first field only; the others must read as null, not
    // as leftover memory.
    auto required = ScriptRuntime::New<RequiredComponentsAttribute>(ScriptRuntime::ClassOf<Needed>());
    EXPECT_NE(nullptr, required->m_Type0.Get());
    EXPECT_EQ(nullptr, required->m_Type1.Get());
    EXPECT_EQ(nullptr, required->m_Type2.Get());
    // The load type is 0 when none is given, otherwise the number passed in.
    EXPECT_EQ(0, ScriptRuntime::New<NuvroEngine::RuntimeInitializeMethodAttribute>()->loadType());
    EXPECT_EQ(3, ScriptRuntime::New<NuvroEngine::RuntimeInitializeMethodAttribute>(int32_t(3))->loadType());
    // The bounds are given in reverse on purpose and must be stored in the order given, without
    // swapping.
    auto range = ScriptRuntime::New<NuvroEngine::InspectorRangeAttribute>(5.0f, 1.0f);
    EXPECT_EQ(5.0f, range->min) << "no check: min may exceed max";
    EXPECT_EQ(1.0f, range->max);
}

// The wrappers are plain structs over a handle, so this test needs neither the fixture nor a
// script domain.
TEST(PlayableWrappers, EqualOnlyWithTheSamePointerAndVersion)
{
    using NuvroEngine::Experimental::Playables::CameraPlayable;
    // Only the address of node is used, as a pointer value that is not null; nothing reads through
    // it.
    int node = 0;
    const CameraPlayable first{{reinterpret_cast<intptr_t>(&node), 1}};
    const CameraPlayable second{{reinterpret_cast<intptr_t>(&node), 2}};
    // Same pointer, versions 1 and 2: a handle to an earlier use of the same node must not equal a
    // later one.
    EXPECT_FALSE(first == second);
    EXPECT_TRUE((first == CameraPlayable{{reinterpret_cast<intptr_t>(&node), 1}}));
    // Two wrappers with default handles are equal to each other.
    EXPECT_TRUE(NuvroEngine::Experimental::Playables::TextureMixerPlayable{} == NuvroEngine::Experimental::Playables::TextureMixerPlayable{});
    EXPECT_EQ(2u, second.GetHandle().m_Version);
}
} // namespace
