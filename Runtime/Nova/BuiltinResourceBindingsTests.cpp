/*
 * Checks that a built-in resource is found through its own script class and exact path, and that
 * bad arguments raise script exceptions. The fixture registers a native and a script mesh class,
 * puts a cube's entry in a test persistent manager, has the registry register its resources and
 * then produces the cube object itself, so that a lookup can be compared by instance ID.
 */
#include "Runtime/Nova/BuiltinResourceBindings.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/TestPersistentManager.h"

namespace BuiltinResourceTestClasses
{
// The built-in cube is a Mesh (persistent class ID 43) with a script class of its name.
class NativeMesh : public NamedObject
{
public:
    NativeMesh(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // The address of this one record identifies the class: GetTypeInfo, the registration in the
    // fixture and Object::Produce all use it.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
class ScriptMesh : public NovaTestClasses::EngineObject
{
};
} // namespace BuiltinResourceTestClasses

// The script name "Mesh" is the same as the native name given in RegisterMoreTestClasses; change
// them together.
NUVRO_SCRIPT_CLASS(BuiltinResourceTestClasses::ScriptMesh, NovaTestClasses::EngineObject, NovaTestClasses::kCoreImage, "NuvroEngine", "Mesh") {}

namespace
{
using BuiltinResourceTestClasses::NativeMesh;
using BuiltinResourceTestClasses::ScriptMesh;

// Shared by the file entry and the object produced in SetUp, which makes that object the one the
// entry stands for.
constexpr int32_t kCubeInstanceID = 6002;

class BuiltinResourceBindingsTest : public NovaTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        NovaTest::RegisterMoreTestClasses();
        RegisterObjectClass({&NativeMesh::s_Type, NamedObject::GetTypeStatic(), "Mesh", "", "Core", 43, sizeof(NativeMesh), &ProduceObjectOfType<NativeMesh>});
    }
    void SetUp() override
    {
        NovaTest::SetUp();
        m_Files.AddFileObject("Library/nuvro default resources", 10202, kCubeInstanceID);
        SetPersistentManager(&m_Files);
        GetBuiltinResourceRegistry().RegisterResources();
        MakeManager();
        m_Cube = Object::Produce(NativeMesh::GetTypeStatic(), NativeMesh::GetTypeStatic(), kCubeInstanceID, kMemBaseObject, kCreateObjectDefault);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the resources go while m_Files is still installed, and the
        // global pointer is cleared before the fixture, which owns m_Files, is destroyed.
        GetBuiltinResourceRegistry().DestroyAllResources();
        SetPersistentManager(nullptr);
        NovaTest::TearDown();
    }
    // Gives the raised exception as "class: message", or an empty string when nothing was raised,
    // so a missing raise shows up as a failed comparison. The exception must carry a message,
    // since it is read without a null check.
    static std::string RaisedClassName(ScriptingClassPtr managedClass, const char* path)
    {
        try
        {
            Scripting::GetBuiltinResourceForScript(managedClass, core::string(path));
        }
        catch (const ScriptRuntime::ScriptException& raised)
        {
            const System::Exception* exception = static_cast<const System::Exception*>(raised.GetException());
            return ScriptRuntime::GetObjectClass(raised.GetException())->FullName() + ": " + exception->m_Message->ToUtf8();
        }
        return "";
    }

    TestPersistentManager m_Files;
    Object* m_Cube = nullptr;
};

TEST_F(BuiltinResourceBindingsTest, ScriptsGetTheResourceOnlyThroughItsOwnClass)
{
    // SetUp does not check that the cube was produced, so each test that needs it has to.
    ASSERT_NE(m_Cube, nullptr);
    ScriptingObjectPtr cube = Scripting::GetBuiltinResourceForScript(ScriptRuntime::ClassOf<ScriptMesh>(), core::string("Cube.fbx"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(cube), kCubeInstanceID);

    // The engine's base object class names no registered resource.
    LogCapture log;
    // ScriptMesh derives from this class, yet asking by the base does not find the cube.
    EXPECT_EQ(Scripting::GetBuiltinResourceForScript(ScriptRuntime::ClassOf<NovaTestClasses::EngineObject>(), core::string("Cube.fbx")), nullptr);
    EXPECT_EQ(log.Count("The resource Cube.fbx could not be loaded from the resource file!"), 1);
    // Paths are case-sensitive. The message repeats the path as it was asked for, so the two
    // failures are counted apart and each count is 1.
    EXPECT_EQ(Scripting::GetBuiltinResourceForScript(ScriptRuntime::ClassOf<ScriptMesh>(), core::string("cube.fbx")), nullptr);
    EXPECT_EQ(log.Count("The resource cube.fbx could not be loaded from the resource file!"), 1);
}

TEST_F(BuiltinResourceBindingsTest, AnEmptyPathOrANullTypeRaises)
{
    EXPECT_EQ(RaisedClassName(ScriptRuntime::ClassOf<ScriptMesh>(), ""), "System.ArgumentException: Invalid path");
    try
    {
        // The path is null too, but the type is checked first, so the exception is the one for the
        // type.
        Resources_CUSTOM_GetBuiltinResource(nullptr, nullptr);
        // Reached only when the call returns; without it the test would pass with no exception
        // raised.
        ADD_FAILURE() << "a null type raises";
    }
    catch (const ScriptRuntime::ScriptException& raised)
    {
        EXPECT_EQ(ScriptRuntime::GetObjectClass(raised.GetException())->FullName(), "System.ArgumentNullException");
    }
}
} // namespace
