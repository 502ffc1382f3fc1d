/*
 * Drives the GUI module's load and unload callbacks through a registry and checks what they put in
 * place and take away: the module, its interface, the GUI states, a player-loop slot and the
 * script callbacks. Script classes registered under the engine's names let the host find a style
 * and a mouse-event sender, so that a style field can be written to bytes, read back and compared.
 * The fixture only registers the callbacks; a test decides whether they run, and they must run
 * before the domain starts for the host to know the style class. The module and the GUI state
 * outlive a test object, so each test ends by undoing both.
 */
#include "PlatformBindings/IMGUI/IMGUIRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleHandles.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/ScriptBindings/ScriptingClassProxy.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Serialization/StreamTransfer.h"

TEST(IMGUIRegistration, LoadingMakesTheModuleOnceWithItsHooksAndUnloadingUndoesIt)
{
    ModuleCallbackRegistry registry;
    RegisterIMGUIModule(registry);
    // Registering only stores the callbacks, so no module may exist until the initialize callbacks
    // run. The check also stops the test when an earlier one has left a module loaded.
    ASSERT_EQ(nullptr, GetIMGUIModule());

    registry.moduleInitialize.Invoke();
    IMGUIModule* module = GetIMGUIModule();
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(static_cast<IIMGUI*>(module), GetIIMGUI());
    EXPECT_TRUE(HasGUIStates());
    EXPECT_NE(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]);
    const GUIScriptCallbacks& callbacks = GetGUIScriptCallbacks();
    EXPECT_NE(nullptr, callbacks.takeCapture);
    EXPECT_NE(nullptr, callbacks.removeCapture);
    EXPECT_NE(nullptr, callbacks.markGUIChanged);

    // The load function returns at once when a module exists, so the pointer stays the same and
    // the hooks are not set again.
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(module, GetIMGUIModule()) << "a second load keeps the module";

    registry.moduleCleanup.Invoke();
    EXPECT_EQ(nullptr, GetIMGUIModule());
    EXPECT_EQ(nullptr, GetIIMGUI());
    EXPECT_FALSE(HasGUIStates());
    EXPECT_EQ(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]);
    // The unload puts a default GUIScriptCallbacks in place of the filled one, so the capture
    // callback reads null again.
    EXPECT_EQ(nullptr, GetGUIScriptCallbacks().takeCapture);
    // A repeated cleanup finds no module and returns before it touches a hook table.
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(nullptr, GetIMGUIModule());
    ResetEternalGUIState();
}

namespace IMGUIRegistrationTestClasses
{
// The GUI's script style as the field serializer sees it: its first field holds the
// address of its native record.
class GUIStyle : public ScriptRuntime::Object
{
public:
    // The script constructor makes the native style and the destructor destroys it, so the script
    // object owns its record. FindStyle leads from the address in m_Ptr back to that record.
    void ctor() { m_Ptr = GUIStyleHandles::CreateStyle(); }
    ~GUIStyle() override { GUIStyleHandles::DestroyStyle(m_Ptr); }
    // Counts its calls, so that the round trip can check that reading a style ends in exactly one
    // of them.
    void InternalOnAfterDeserialize() { ++m_AfterReads; }
    void* m_Ptr;
    int32_t m_AfterReads;
};
// The style sits between two integers on purpose: if reading it took too few or too many bytes,
// m_After would come out wrong.
class StyleHolder : public ScriptRuntime::Object
{
public:
    int32_t m_Before;
    ScriptRuntime::Ref<GUIStyle> m_Style;
    int32_t m_After;
};
// Counts the GUI's marks that the mouse moved over it.
class SendMouseEvents : public ScriptRuntime::Object
{
public:
    static void SetMouseMoved() { ++s_Moved; }
    // Shared by the whole test program, so a test sets it to 0 before it counts.
    static inline int32_t s_Moved = 0;
};
} // namespace IMGUIRegistrationTestClasses

// The assembly, namespace and class name must be the engine's own, because the style proxy finds
// its class by them.
NUVRO_SCRIPT_CLASS(IMGUIRegistrationTestClasses::GUIStyle, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIStyle")
{
    c.Field("m_Ptr", &IMGUIRegistrationTestClasses::GUIStyle::m_Ptr, ScriptRuntime::kFieldPrivate);
    c.Field("m_AfterReads", &IMGUIRegistrationTestClasses::GUIStyle::m_AfterReads, ScriptRuntime::kFieldPrivate);
    c.Method("InternalOnAfterDeserialize", &IMGUIRegistrationTestClasses::GUIStyle::InternalOnAfterDeserialize);
}
NUVRO_SCRIPT_CLASS(IMGUIRegistrationTestClasses::StyleHolder, ScriptRuntime::Object, "Tests.dll", "Tests", "IMGUIRegistrationStyleHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Before", &IMGUIRegistrationTestClasses::StyleHolder::m_Before);
    c.Field("m_Style", &IMGUIRegistrationTestClasses::StyleHolder::m_Style);
    c.Field("m_After", &IMGUIRegistrationTestClasses::StyleHolder::m_After);
}
// Registering this method is what gives the mouse-moved hook something to call; without an entry
// for it in the core module's class table the hook returns early.
NUVRO_SCRIPT_CLASS(IMGUIRegistrationTestClasses::SendMouseEvents, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SendMouseEvents")
{
    c.Method("SetMouseMoved", &IMGUIRegistrationTestClasses::SendMouseEvents::SetMouseMoved);
}

namespace
{
using IMGUIRegistrationTestClasses::StyleHolder;

// The script host started as the player starts it, with the module loaded or not.
class IMGUIRegistrationScriptTest : public ScriptHostTest
{
protected:
    // The proxies are registered before any domain starts, since the start of the domain is what
    // fills them. The module is not loaded here, which leaves that choice to StartDomain.
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterScriptingClassProxies();
        RegisterIMGUIModule(m_Registry);
    }
    // The cleanup does nothing in a test that never loaded the module. The base fixture comes
    // last, so that the module and the transfer tables are gone before the script host is taken
    // down.
    void TearDown() override
    {
        m_Registry.moduleCleanup.Invoke();
        ResetEternalGUIState();
        ReleaseScriptTransferHandlerTables();
        ScriptHostTest::TearDown();
    }
    void StartDomain(bool withModule)
    {
        // The load has to come before OnLoaded, because the host takes the style class from the
        // module while it starts. Done later, the host's guiStyleClass would still be null.
        if (withModule)
            m_Registry.moduleInitialize.Invoke();
        NovaManager& manager = MakeManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.IMGUIModule.dll"}, {0, 2, 2});
        LogCapture quiet;  // the test's assemblies lack most of the engine's script classes
        manager.OnLoaded(kDefaultAwakeFromLoad);
    }
    // Each call writes into a fresh stream, so two results can be compared byte for byte.
    static std::vector<unsigned char> Write(const ScriptRuntime::Ref<StyleHolder>& holder)
    {
        StreamWriteTransfer writer(0);
        TransferScriptInstance(kScriptTransferStreamWrite, &writer, holder.Get(), ScriptRuntime::ClassOf<StyleHolder>(), nullptr);
        return writer.GetData();
    }
    ModuleCallbackRegistry m_Registry;
};

TEST_F(IMGUIRegistrationScriptTest, TheLoadedModuleGivesTheScriptHostItsStyleClassWhoseFieldsMakeTheRoundTrip)
{
    StartDomain(true);
    ASSERT_NE(nullptr, GetIIMGUI());
    // The module answers through the source hook, which reads the proxy filled by the domain
    // start. The host's own entry must name the same class, or style fields would not be
    // recognized.
    EXPECT_EQ(ScriptRuntime::ClassOf<IMGUIRegistrationTestClasses::GUIStyle>(), GetIIMGUI()->GetGUIStyleClass());
    EXPECT_EQ(GetIIMGUI()->GetGUIStyleClass(), GetCoreModuleHostEntries().guiStyleClass);

    auto source = ScriptRuntime::New<StyleHolder>();
    source->m_Before = 3;
    source->m_After = 4;
    source->m_Style = ScriptRuntime::New<IMGUIRegistrationTestClasses::GUIStyle>();
    // The script object holds only an address, so the values are set on the native record behind
    // it. They mix a string, nested states, a four-part offset, whole numbers, fractions and a
    // flag, so that a field read out of step would disturb those after it.
    GUIStyle& style = *GUIStyleHandles::FindStyle(source->m_Style->m_Ptr);
    style.m_Name = core::string("Button", kMemString);
    style.m_Hover.m_Background = 12;
    style.m_OnActive.m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    style.m_Margin = RectOffset{1, 2, 3, 4};
    style.m_Font = 7;
    style.m_Alignment = 4;
    style.m_FixedWidth = 100.0f;
    style.m_StretchWidth = false;
    const std::vector<unsigned char> bytes = Write(source);

    // The copy's style field starts null, so the read has to create both the script object and its
    // native record.
    auto copy = ScriptRuntime::New<StyleHolder>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    TransferScriptInstance(kScriptTransferStreamRead, &reader, copy.Get(), ScriptRuntime::ClassOf<StyleHolder>(), nullptr);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(3, copy->m_Before);
    EXPECT_EQ(4, copy->m_After) << "the fields after the style are read where they were written";
    ASSERT_NE(nullptr, copy->m_Style.Get()) << "the null field receives a new style";
    EXPECT_EQ(1, copy->m_Style->m_AfterReads);
    const GUIStyle* read = GUIStyleHandles::FindStyle(copy->m_Style->m_Ptr);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ("Button", std::string(read->m_Name.c_str()));
    EXPECT_EQ(12, read->m_Hover.m_Background);
    EXPECT_EQ(0.75f, read->m_OnActive.m_TextColor.b);
    EXPECT_EQ((RectOffset{1, 2, 3, 4}), read->m_Margin);
    EXPECT_EQ(7, read->m_Font);
    EXPECT_EQ(4, read->m_Alignment);
    EXPECT_EQ(100.0f, read->m_FixedWidth);
    EXPECT_FALSE(read->m_StretchWidth);
    // Writing the copy again also covers the style fields that are not compared one by one above.
    EXPECT_EQ(bytes, Write(copy)) << "what was read writes the same bytes";
}

TEST_F(IMGUIRegistrationScriptTest, WithoutTheModuleAStyleFieldIsNotSerialized)
{
    StartDomain(false);
    EXPECT_EQ(nullptr, GetCoreModuleHostEntries().guiStyleClass);
    auto source = ScriptRuntime::New<StyleHolder>();
    source->m_Before = 3;
    source->m_After = 4;
    // The field holds a real style, so its absence from the bytes comes from the missing style
    // class and not from a null reference.
    source->m_Style = ScriptRuntime::New<IMGUIRegistrationTestClasses::GUIStyle>();
    // Two 32-bit integers make 4 + 4 = 8 bytes, so the style leaves not even a placeholder between
    // them.
    EXPECT_EQ(8u, Write(source).size()) << "the two numbers alone";
}

TEST_F(IMGUIRegistrationScriptTest, TheMouseMovedHookTellsTheScriptMouseEventSenderWhileItsMethodExists)
{
    // The module is loaded ahead of the domain here to reach the hook's early return, which must
    // leave the counter at 0.
    m_Registry.moduleInitialize.Invoke();
    void (*setMouseMoved)() = GetIMGUIModule()->GetManager().GetHooks().setMouseMoved;
    ASSERT_NE(nullptr, setMouseMoved);
    IMGUIRegistrationTestClasses::SendMouseEvents::s_Moved = 0;
    setMouseMoved();
    EXPECT_EQ(0, IMGUIRegistrationTestClasses::SendMouseEvents::s_Moved) << "no script domain started yet";

    // This invokes the initialize callbacks a second time, which keeps the module made above, so
    // the hook pointer taken from it is still the installed one.
    StartDomain(true);
    setMouseMoved();
    EXPECT_EQ(1, IMGUIRegistrationTestClasses::SendMouseEvents::s_Moved);
}
} // namespace
