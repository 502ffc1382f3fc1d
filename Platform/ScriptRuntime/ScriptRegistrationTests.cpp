// Registrations as modules write them: two registration files meeting in one
// translation unit, as a unity build joins them, and classes registered before the
// generic definition whose constructed classes they name.

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistrationTestsFirst.inc"
#include "Platform/ScriptRuntime/ScriptRegistrationTestsSecond.inc"

using namespace ScriptRuntime;

TEST_F(ScriptRuntimeTest, RegistrationFilesJoinedInOneTranslationUnitRegisterEveryClass)
{
    // Each registered class has a field named "value", but its type differs: int32_t in
    // UnityFirst, float in UnitySecond. If the two registration files got mixed up when joined,
    // the field class would show it.
    struct Case
    {
        Class* klass;
        const char* fullName;
        Class* fieldClass;
    };
    const Case cases[] = {
        {ClassOf<TestScripts::UnityFirst>(), "Tests.UnityFirst", ClassOf<int32_t>()},
        {ClassOf<TestScripts::UnitySecond>(), "Tests.UnitySecond", ClassOf<float>()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.fullName);
        // Fatal checks guard the pointers that the next lines dereference; the others let the
        // remaining cases run.
        ASSERT_NE(nullptr, test.klass);
        EXPECT_EQ(test.fullName, test.klass->FullName());
        ASSERT_NE(nullptr, FindField(test.klass, "value"));
        EXPECT_EQ(test.fieldClass, FindField(test.klass, "value")->type.klass);
    }
}

// Names an image without giving it a class. BuildRegisteredClasses sets the image's declared flag
// from such a registration, and OpenImage accepts that flag in place of classes.
NUVRO_SCRIPT_IMAGE("Tests.Facade.dll");

TEST_F(ScriptRuntimeTest, ADeclaredImageOpensWithoutClassesAndAnUndeclaredEmptyOneDoesNot)
{
    Image* facade = OpenImage(GetDomain(), "Tests.Facade.dll");
    ASSERT_NE(nullptr, facade);
    EXPECT_EQ("Tests.Facade", facade->assemblyName);
    EXPECT_TRUE(facade->classes.empty());
    EXPECT_EQ(nullptr, FindClass(facade, "Tests", "UnityFirst")) << "its classes are only its own";

    // The image now exists, so the null below comes from OpenImage's check of declared and classes
    // and not from a failed lookup by file name.
    GetOrCreateImage("Tests.Empty.dll");
    EXPECT_EQ(nullptr, OpenImage(GetDomain(), "Tests.Empty.dll")) << "an image no class names and none declares stays closed";
}

// A generic class whose definition is registered after the classes that use a
// constructed class of it: as a field type, as a parent, and through an array of it.
namespace TestScripts
{
// The field lives in a common base so that CrateDefinition, through which the members are
// registered, and each Crate<T> hold m_Count at the same place. Constructed classes share the
// definition's members, so a field added to only one side would not match.
class CrateBase : public ScriptRuntime::Object
{
public:
    int32_t m_Count;
};
class CrateDefinition final : public CrateBase
{
public:
    int32_t Count() const { return m_Count; }
};
template<typename T>
class Crate : public CrateBase
{
public:
    // Finds the definition by name and asks for its constructed class with T's class as the only
    // argument, so Crate<float> passes {float's class}. During the build this works before the
    // definition has members, because every registered class is created before any is defined.
    static Class* InflateScriptClass()
    {
        Class* klass = GetInflatedClass(FindClass(FindImage("Tests.dll"), "Tests", "Crate`1"), {ClassOfValue<T>()});
        // The definition is registered through CrateDefinition, so the size and the constructor
        // have to be set here from the real C++ type. Without them an instance would not be built
        // as a Crate<T>.
        if (klass != nullptr)
        {
            klass->instanceSize = sizeof(Crate);
            klass->construct = &ConstructInstance<Crate>;
        }
        return klass;
    }
};
class CrateUser final : public ScriptRuntime::Object
{
public:
    // Names Crate<int32_t> directly as a field type, while the next field reaches Crate<float>
    // only as the element of an array.
    Ref<Crate<int32_t>> m_Crate;
    Ref<Array<Ref<Crate<float>>>> m_Crates;
};
class IntCrate final : public Crate<int32_t>
{
};
}

// The order of these three registrations is what the test depends on. CrateUser and IntCrate come
// before Crate`1, so defining them meets a definition that is still waiting its turn. With Crate`1
// moved to the top, the test would no longer exercise the on-demand definition.
NUVRO_SCRIPT_CLASS(TestScripts::CrateUser, ScriptRuntime::Object, "Tests.dll", "Tests", "CrateUser")
{
    c.Field("m_Crate", &TestScripts::CrateUser::m_Crate);
    c.Field("m_Crates", &TestScripts::CrateUser::m_Crates);
}
NUVRO_SCRIPT_CLASS(TestScripts::IntCrate, TestScripts::Crate<int32_t>, "Tests.dll", "Tests", "IntCrate") {}
NUVRO_SCRIPT_CLASS(TestScripts::CrateDefinition, ScriptRuntime::Object, "Tests.dll", "Tests", "Crate`1")
{
    c.Builder().GenericDefinition();
    c.Field("m_Count", &TestScripts::CrateDefinition::m_Count);
    c.Method("get_Count", &TestScripts::CrateDefinition::Count);
}

TEST_F(ScriptRuntimeTest, ConstructedClassesNamedBeforeTheirDefinitionIsRegisteredAreWhole)
{
    Class* definition = FindClass(FindImage("Tests.dll"), "Tests", "Crate`1");
    ASSERT_NE(nullptr, definition);
    Class* user = ClassOf<TestScripts::CrateUser>();
    const Field* crate = FindField(user, "m_Crate");
    const Field* crates = FindField(user, "m_Crates");
    ASSERT_NE(nullptr, crate);
    ASSERT_NE(nullptr, crates);
    ASSERT_NE(nullptr, crates->type.klass);
    Class* ofInt = ClassOf<TestScripts::Crate<int32_t>>();
    Class* ofFloat = ClassOf<TestScripts::Crate<float>>();
    struct Case
    {
        const char* what;
        Class* found;
        Class* argument;
    };
    // One row for each way a class can name a constructed class: a field, an array element and a
    // parent. The argument column also selects the expected class further down, int32_t for ofInt
    // and float for ofFloat.
    const Case cases[] = {
        {"field of a constructed class", crate->type.klass, ClassOf<int32_t>()},
        {"array element of a constructed class", crates->type.klass->elementClass, ClassOf<float>()},
        {"parent of a registered class", ClassOf<TestScripts::IntCrate>()->parent, ClassOf<int32_t>()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_NE(nullptr, test.found);
        EXPECT_EQ(definition, test.found->genericDefinition);
        EXPECT_EQ(std::vector<Class*>{test.argument}, test.found->genericArguments);
        // Compares pointers: the class reached through the metadata must be the very Class object
        // that ClassOf gives, as there is one constructed class for each argument and not a copy
        // per use.
        EXPECT_EQ(test.argument == ClassOf<int32_t>() ? ofInt : ofFloat, test.found);
        // The constructed class shares the definition's members, which exist only once
        // the definition has been defined.
        ASSERT_NE(nullptr, FindField(test.found, "m_Count"));
        EXPECT_EQ(ClassOf<int32_t>(), FindField(test.found, "m_Count")->type.klass);
        EXPECT_NE(nullptr, FindMethod(test.found, "get_Count", 0));
    }
    EXPECT_TRUE(IsSubclassOf(ClassOf<TestScripts::IntCrate>(), ofInt));
    // The definition is defined once, not again at its own turn.
    EXPECT_EQ(1u, definition->fields.size());
    // IntCrate inherits the static InflateScriptClass from Crate<int32_t>. The object must still
    // carry IntCrate's own registered class and not the constructed parent.
    Ref<TestScripts::IntCrate> made = New<TestScripts::IntCrate>();
    EXPECT_EQ(ClassOf<TestScripts::IntCrate>(), GetObjectClass(made.Get()));
}

namespace TestScripts
{
class MarkAttribute : public ScriptRuntime::Object
{
public:
    // Receives the values given at registration: CustomAttribute with int32_t(5) leads to an
    // object whose m_Value is 5.
    void ctor(int32_t value) { m_Value = value; }
    int32_t m_Value;
};
class OtherMarkAttribute : public ScriptRuntime::Object
{
};
class MarkedMethods final : public ScriptRuntime::Object
{
public:
    void Marked() {}
    void Plain() {}
};
} // namespace TestScripts

NUVRO_SCRIPT_CLASS(TestScripts::MarkAttribute, ScriptRuntime::Object, "Tests.dll", "Tests", "MarkAttribute")
{
    c.Field("m_Value", &TestScripts::MarkAttribute::m_Value);
}
NUVRO_SCRIPT_CLASS(TestScripts::OtherMarkAttribute, ScriptRuntime::Object, "Tests.dll", "Tests", "OtherMarkAttribute") {}
NUVRO_SCRIPT_CLASS(TestScripts::MarkedMethods, ScriptRuntime::Object, "Tests.dll", "Tests", "MarkedMethods")
{
    // Marked gets one attribute with constructor values and one named by its class alone. Both
    // count for HasAttribute, but only the first can be made into an object.
    c.Method("Marked", &TestScripts::MarkedMethods::Marked).CustomAttribute<TestScripts::MarkAttribute>(int32_t(5)).Attribute(
        ClassOf<TestScripts::OtherMarkAttribute>());
    c.Method("Plain", &TestScripts::MarkedMethods::Plain);
}

TEST_F(ScriptRuntimeTest, AMethodsAttributeWithValuesIsMadeAfreshWithThemOnEveryRequest)
{
    const Class* klass = ClassOf<TestScripts::MarkedMethods>();
    const Method* marked = FindMethod(klass, "Marked", 0);
    ASSERT_NE(nullptr, marked);
    EXPECT_TRUE(HasAttribute(marked->attributes, ClassOf<TestScripts::MarkAttribute>()));
    EXPECT_TRUE(HasAttribute(marked->attributes, ClassOf<TestScripts::OtherMarkAttribute>()));
    std::vector<Ref<Object>> first = GetMethodCustomAttributes(marked, ClassOf<TestScripts::MarkAttribute>());
    // A null filter asks for attributes of every class, yet the result has one entry, since
    // OtherMarkAttribute yields no object.
    std::vector<Ref<Object>> second = GetMethodCustomAttributes(marked, nullptr);
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size()) << "an attribute without values has no maker";
    // Both vectors still hold their objects here, so different addresses prove that there are two.
    // Had the first been released, the second could have reused its memory.
    EXPECT_NE(first[0].Get(), second[0].Get());
    EXPECT_EQ(5, static_cast<TestScripts::MarkAttribute*>(first[0].Get())->m_Value);
    EXPECT_TRUE(GetMethodCustomAttributes(marked, ClassOf<TestScripts::OtherMarkAttribute>()).empty());
    EXPECT_TRUE(GetMethodCustomAttributes(FindMethod(klass, "Plain", 0), nullptr).empty());
    // A null method gives an empty list, as a method without attributes does.
    EXPECT_TRUE(GetMethodCustomAttributes(nullptr, nullptr).empty());
}
