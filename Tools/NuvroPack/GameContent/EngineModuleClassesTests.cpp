// The engine's components of the modules whose script classes the player links map to
// those classes once the player's start-up has read the default bundle's script manager:
// a module assembly the bundle did not list would leave them with the class of the
// nearest listed base (Component or Behaviour of the core module), and scripts would not
// find the module's classes by its assembly's name.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{

struct EngineModuleClassName
{
    const char* assembly;
    const char* name;
};

class EngineModuleClassesTest : public DefaultBundleTest
{
};

TEST_F(EngineModuleClassesTest, EngineComponentsOfTheLinkedModulesMapToTheirOwnScriptClasses)
{
    const EngineModuleClassName components[] = {
        {"NuvroEngine.Physics2DModule.dll", "Rigidbody2D"},
        {"NuvroEngine.Physics2DModule.dll", "Collider2D"},
        {"NuvroEngine.Physics2DModule.dll", "BoxCollider2D"},
        {"NuvroEngine.Physics2DModule.dll", "CircleCollider2D"},
    };
    const NovaManager& manager = GetNovaManager();
    for (const EngineModuleClassName& entry : components)
    {
        SCOPED_TRACE(entry.name);
        const TypeRecord* type = FindTypeByName(entry.name);
        ASSERT_NE(type, nullptr);
        const ScriptingClassPtr own = Scripting::FindClass(entry.assembly, "NuvroEngine", entry.name);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(manager.GetClassForNativeType(type), own);
        // A script's AddComponent of the class makes the engine's component of that type.
        EXPECT_EQ(manager.GetNativeTypeFromClass(own), type);
    }
}

// The script calls of those modules (the 2D physics queries, the audio classes) are found
// by the listed assembly's name, as the scripts' own lookups go.
TEST_F(EngineModuleClassesTest, ScriptsFindTheLinkedModulesClassesByTheirAssembly)
{
    const EngineModuleClassName classes[] = {
        {"NuvroEngine.Physics2DModule.dll", "Physics2D"},
        {"NuvroEngine.Physics2DModule.dll", "Rigidbody2D"},
        {"NuvroEngine.AudioModule.dll", "AudioSource"},
        {"NuvroEngine.AudioModule.dll", "AudioClip"},
    };
    const NovaManager& manager = GetNovaManager();
    for (const EngineModuleClassName& entry : classes)
    {
        SCOPED_TRACE(entry.name);
        const ScriptingClassPtr own = Scripting::FindClass(entry.assembly, "NuvroEngine", entry.name);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(manager.FindClassInAssembly(entry.assembly, "NuvroEngine", entry.name), own);
    }
}

} // namespace
