// Two registration files meeting in one translation unit, as a unity build joins
// them: their registrations stand on the same line of each file.

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistrationTestsFirst.inc"
#include "Platform/ScriptRuntime/ScriptRegistrationTestsSecond.inc"

using namespace ScriptRuntime;

TEST_F(ScriptRuntimeTest, RegistrationFilesJoinedInOneTranslationUnitRegisterEveryClass)
{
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
        ASSERT_NE(nullptr, test.klass);
        EXPECT_EQ(test.fullName, test.klass->FullName());
        ASSERT_NE(nullptr, FindField(test.klass, "value"));
        EXPECT_EQ(test.fieldClass, FindField(test.klass, "value")->type.klass);
    }
}

NUVRO_SCRIPT_IMAGE("Tests.Facade.dll");

TEST_F(ScriptRuntimeTest, ADeclaredImageOpensWithoutClassesAndAnUndeclaredEmptyOneDoesNot)
{
    Image* facade = OpenImage(GetDomain(), "Tests.Facade.dll");
    ASSERT_NE(nullptr, facade);
    EXPECT_EQ("Tests.Facade", facade->assemblyName);
    EXPECT_TRUE(facade->classes.empty());
    EXPECT_EQ(nullptr, FindClass(facade, "Tests", "UnityFirst")) << "its classes are only its own";

    GetOrCreateImage("Tests.Empty.dll");
    EXPECT_EQ(nullptr, OpenImage(GetDomain(), "Tests.Empty.dll")) << "an image no class names and none declares stays closed";
}
