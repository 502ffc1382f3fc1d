/*
 * Checks the class caches, the invokers built on them and the scene manager hooks in two settings:
 * a manager under which the lookups miss, and a started domain in which they find registered
 * script classes. The captured log is the main measuring tool, so the expected totals follow the
 * entry tables and have to change along with them. Script callbacks write to event lists at
 * namespace scope, and a test that adds handlers to script events removes them before it ends.
 */
#include "Runtime/ScriptBindings/ScriptingClassCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/CoreModuleScriptInvokers.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptInvokers.h"
#include "Runtime/ScriptBindings/GameCenterPhysics2DScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptBindingsTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/PlayerLoopTypes.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

using ScriptRuntime::Ref;

namespace ScriptBindingsTestClasses
{
// Empty because only its class handle is compared with the cache slot.
class ExposedReference : public ScriptRuntime::Object
{
};
class GUIContent : public ScriptRuntime::Object
{
public:
    Ref<System::String> m_Text;
    Ref<ScriptRuntime::Object> m_Image;
    Ref<System::String> m_Tooltip;
};
// The first listed assembly, which forwards to the module assemblies.
class FacadeMarker : public ScriptRuntime::Object
{
};
class GUIUtility : public ScriptRuntime::Object
{
public:
    // Raises on every call in spite of its bool return type, which lets the invoker test drive
    // both the logging path and the hand-back path with one method.
    static bool EndGUIFromException(Ref<ScriptRuntime::Object>) { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "gui"); }
};
}

using namespace ScriptBindingsTestClasses;

// The registered name ends in a backtick and 1, the runtime's form for a generic type with one
// type parameter; the lookup has to use that form and not the bare name.
NUVRO_SCRIPT_CLASS(ExposedReference, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ExposedReference`1") {}
NUVRO_SCRIPT_CLASS(GUIContent, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIContent")
{
    // The names carry the m_ prefix that InitializeScriptingClassProxy puts before a record's name
    // when it looks up a field.
    c.Field("m_Text", &GUIContent::m_Text);
    c.Field("m_Image", &GUIContent::m_Image);
    c.Field("m_Tooltip", &GUIContent::m_Tooltip);
}
NUVRO_SCRIPT_CLASS(FacadeMarker, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "FacadeMarker") {}
NUVRO_SCRIPT_CLASS(GUIUtility, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIUtility")
{
    c.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
}

namespace
{
class ScriptingClassCacheTest : public ScriptBindingsTest
{
};

TEST_F(ScriptingClassCacheTest, WithoutScriptClassesEveryEntryIsNullAndEachRequiredOneLogs)
{
    MakeManager({});
    LogCapture log;
    const CoreModuleScriptClasses& classes = GetCoreModuleScriptClasses();
    EXPECT_EQ(185, log.Count("Unable to find type"));
    EXPECT_EQ(73, log.Count("Unable to find method"));
    // The sum of 258 equals the whole log, so no message of another kind was written during the
    // build.
    EXPECT_EQ(185 + 73, static_cast<int>(log.Records().size()));
    // Reads the record as a plain array of slots, the way the builder fills it, so a member added
    // later is checked without a change here. The index in the failure text tells which slot was
    // filled.
    const void* const* slots = reinterpret_cast<const void* const*>(&classes);
    for (size_t i = 0; i < sizeof(CoreModuleScriptClasses) / sizeof(void*); ++i)
        EXPECT_EQ(nullptr, slots[i]) << i;

    // A rebuild would log its 258 misses again. The empty log is the stronger proof, since a freed
    // and newly allocated record could come back at the same address.
    log.Clear();
    EXPECT_EQ(&classes, &GetCoreModuleScriptClasses()) << "a second request builds nothing";
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(ScriptingClassCacheTest, TheOtherTablesLogOnlyTheirRequiredEntries)
{
    MakeManager({});
    LogCapture log;
    // The results are ignored because the first request alone builds a cache and logs its misses.
    // A cache that had been built earlier would add nothing and lower the totals below.
    GetTerrainScriptingClasses();
    GetAudioScriptingClasses();
    GetDirectorScriptingClasses();
    GetTilemapScriptingClasses();
    GetUIScriptingClasses();
    GetVRScriptingClasses();
    GetIMGUIScriptingClasses();
    GetPhysicsScriptingClasses();
    GetTextRenderingScriptingClasses();
    GetNuvroWebRequestScriptingClasses();
    GetVFXScriptingClasses();
    GetAIScriptingClasses();
    GetInputScriptingClasses();
    GetNuvroAnalyticsScriptingClasses();
    GetVideoScriptingClasses();
    GetAnimationScriptingClasses();
    const XRScriptingClasses& xr = GetXRScriptingClasses();
    EXPECT_EQ(58, log.Count("Unable to find type"));
    EXPECT_EQ(72, log.Count("Unable to find method")) << "a method whose class is missing logs the method only";
    EXPECT_EQ(nullptr, xr.inputTracking_InvokeTrackingEvent);

    // Cleared so that the Game Center misses are counted apart from the 58 and 72 above. The same
    // 5 and 21 return in the domain start test, where they show that no miss was logged twice.
    log.Clear();
    GetGameCenterScriptingClasses();
    EXPECT_EQ(5, log.Count("Unable to find type"));
    EXPECT_EQ(21, log.Count("Unable to find method"));
    EXPECT_TRUE(log.Contains("Unable to find method AchievementCallbackWrapper in [NuvroEngine.GameCenterModule.dll]NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform"));
    log.Clear();
    GetPhysics2DScriptingClasses();
    // An assertion that stops the test, because the next two lines index records 0 and 1. Their
    // order is fixed, as the builder looks entries up in table order.
    ASSERT_EQ(2u, log.Records().size()) << "only Collision2D and ContactPoint2D are required";
    EXPECT_EQ("Unable to find type [NuvroEngine.Physics2DModule.dll]NuvroEngine.Collision2D", log.Records()[0].message);
    EXPECT_EQ("Unable to find type [NuvroEngine.Physics2DModule.dll]NuvroEngine.ContactPoint2D", log.Records()[1].message);
}

TEST_F(ScriptingClassCacheTest, TheDomainStartFillsTheCoreTableAndTheManagerFreesIt)
{
    NovaManager& manager = StartDomain();
    // Asked before the getter is called, because the getter would build a missing cache itself and
    // hide that the domain start had not done so.
    ASSERT_TRUE(HasCoreModuleScriptClasses()) << "the domain start built it";
    const CoreModuleScriptClasses& classes = GetCoreModuleScriptClasses();
    // Comparing with the class of the native type proves more than a null check: a table shifted
    // by one entry would still fill the slots, but with the wrong handles.
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Object>(), classes.object);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Component>(), classes.component);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Behaviour>(), classes.behaviour);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::NovaBehaviour>(), classes.novaBehaviour);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::ScriptableObject>(), classes.scriptableObject);
    EXPECT_NE(nullptr, classes.attributeHelperEngine_CheckIsEditorScript);
    EXPECT_NE(nullptr, classes.attributeHelperEngine_GetDefaultExecutionOrderFor);
    EXPECT_NE(nullptr, classes.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
    EXPECT_NE(nullptr, classes.attributeHelperEngine_GetRequiredComponents);
    // The player loop's phase and system types, nested system in phase.
    namespace PlayerLoop = NuvroEngine::Experimental::PlayerLoop;
    EXPECT_EQ(ScriptRuntime::ClassOf<PlayerLoop::PreUpdate::UpdateVideo>(), classes.preUpdate_UpdateVideo);
    EXPECT_EQ(ScriptRuntime::ClassOf<PlayerLoop::PostLateUpdate::UpdateVideo>(), classes.postLateUpdate_UpdateVideo);
    // Two phases each have a nested UpdateVideo. A lookup that ignored the enclosing class would
    // put the same handle in both slots.
    EXPECT_NE(classes.preUpdate_UpdateVideo, classes.postLateUpdate_UpdateVideo);
    EXPECT_EQ(ScriptRuntime::ClassOf<ExposedReference>(), classes.exposedReference_1);
    EXPECT_NE(nullptr, classes.stackTraceUtility_ExtractStringFromExceptionInternal);
    EXPECT_NE(nullptr, classes.nuvroSynchronizationContext_InitializeSynchronizationContext);
    EXPECT_NE(nullptr, classes.nuvroException);
    EXPECT_EQ(Scripting::GetClassImage(classes.object), manager.GetCoreScriptingClasses().engineCoreModuleImage);
    EXPECT_TRUE(NuvroEngine::NuvroSynchronizationContext::IsInitialized());
    EXPECT_TRUE(NuvroEngine::UnhandledExceptionHandler::IsRegistered());

    // The reference in classes points into the released record from here on, so only the query
    // that reads no slot may follow.
    DestroyManager();
    EXPECT_FALSE(HasCoreModuleScriptClasses());
}

// Acts as the build step of a cache that does nothing but ask for another one. It holds no record
// of its own, which is why it is registered with a null release step.
void RequestGameCenterCache()
{
    GetGameCenterScriptingClasses();
}

TEST_F(ScriptingClassCacheTest, TheScriptApiHoldsEveryRequiredCoreEntryAndEachMissIsLoggedOnce)
{
    // A cache first requested by another cache's build during the domain start is built
    // there (and enrols its own build behind the requester), and the start does not build
    // it a second time.
    DestroyGameCenterScriptingClasses();
    // With the record gone and the build step off the list, the request made during the start is a
    // true first request. Were the step still listed, it could build the cache on its own.
    UnregisterScriptingClassCacheCallbacks(&BuildGameCenterScriptingClasses, &DestroyGameCenterScriptingClasses);
    RegisterScriptingClassCacheCallbacks(&RequestGameCenterCache, nullptr);
    LogCapture log;
    StartDomain();
    EXPECT_EQ(0, log.Count("[NuvroEngine.CoreModule.dll]")) << "the script API has every required core class and method";
    // A second build in the same start would double these to 10 and 42. The next pattern begins
    // with "in [" and so counts method messages only, since a type message has "type [" in that
    // place.
    EXPECT_EQ(5, log.Count("Unable to find type [NuvroEngine.GameCenterModule.dll]"));
    EXPECT_EQ(21, log.Count("in [NuvroEngine.GameCenterModule.dll]")) << "each miss once";
    const CoreModuleScriptClasses& classes = GetCoreModuleScriptClasses();
    EXPECT_EQ(ScriptRuntime::ClassOf<::NuvroEngine::Transform>(), classes.transform);
    EXPECT_EQ(ScriptRuntime::ClassOf<::NuvroEngine::AsyncOperation>(), classes.asyncOperation);
    EXPECT_NE(nullptr, classes.asyncOperation_InvokeCompletionEvent);
    EXPECT_NE(nullptr, classes.iSerializationCallbackReceiver_OnAfterDeserialize);
    // The callback list outlives the manager and the domain, so a step left on it would run again
    // at later domain starts.
    UnregisterScriptingClassCacheCallbacks(&RequestGameCenterCache, nullptr);
}

TEST_F(ScriptingClassCacheTest, EachDomainGetsNewHandles)
{
    StartDomain();
    // A handle of the first domain, later checked only for null. It is not compared with its
    // successor, because a new domain may reuse the same address.
    ScriptingMethodPtr first = GetCoreModuleScriptClasses().application_InvokeFocusChanged;
    const int listed = GetScriptingClassCacheCallbackCount();
    // The manager goes first, so the caches are released before the runtime that their handles
    // point into shuts down.
    DestroyManager();
    ScriptRuntime::Shutdown();
    ScriptRuntime::InitializeDomain("Second Domain");
    StartDomain();
    // A fresh lookup in the running domain is the yardstick; a record kept from the first domain
    // would still hold the old handle.
    EXPECT_EQ(Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<::NuvroEngine::Application>(), "InvokeFocusChanged"), GetCoreModuleScriptClasses().application_InvokeFocusChanged);
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(listed, GetScriptingClassCacheCallbackCount()) << "built, released and built again, listed once";
}

std::vector<std::string> s_ClassCacheApplicationEvents;
void NoteClassCacheFocus(bool focus)
{
    s_ClassCacheApplicationEvents.push_back(std::string("focus ") + (focus ? "1" : "0"));
}
void NoteClassCacheQuitting()
{
    s_ClassCacheApplicationEvents.push_back("quitting");
}
// The false answer refuses the quit, and the note proves that the handler was really asked.
bool RefuseClassCacheQuit()
{
    s_ClassCacheApplicationEvents.push_back("refused");
    return false;
}

TEST_F(ScriptingClassCacheTest, InvokersLogOrHandBackExceptions)
{
    StartDomain();
    using ::NuvroEngine::Application;
    // Nobody listens yet: the quit is allowed by default, and the three notifications after it
    // must pass without a handler.
    EXPECT_TRUE(Scripting::NuvroEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
    Scripting::NuvroEngine::ApplicationProxy::InvokeFocusChanged(true);
    Scripting::NuvroEngine::ApplicationProxy::InvokeFocusChanged(false);
    Scripting::NuvroEngine::ApplicationProxy::Internal_ApplicationQuit();
    Application::add_focusChanged(&NoteClassCacheFocus);
    Application::add_quitting(&NoteClassCacheQuitting);
    Application::add_wantsToQuit(&RefuseClassCacheQuit);
    EXPECT_FALSE(Scripting::NuvroEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
    Scripting::NuvroEngine::ApplicationProxy::InvokeFocusChanged(true);
    Scripting::NuvroEngine::ApplicationProxy::InvokeFocusChanged(false);
    // Still announced after the refusal above, as this invoker does not look at the answer of the
    // other one.
    Scripting::NuvroEngine::ApplicationProxy::Internal_ApplicationQuit();
    const std::vector<std::string> heard = {"refused", "focus 1", "focus 0", "quitting"};
    EXPECT_EQ(heard, s_ClassCacheApplicationEvents);
    // The events are static, so a handler left behind could be called during later tests.
    Application::remove_focusChanged(&NoteClassCacheFocus);
    Application::remove_quitting(&NoteClassCacheQuitting);
    Application::remove_wantsToQuit(&RefuseClassCacheQuit);

    {
        LogCapture log;
        EXPECT_FALSE(Scripting::NuvroEngine::GUIUtilityProxy::EndGUIFromException(nullptr));
        ASSERT_EQ(1u, log.Records().size());
        // The text is the class name without its System namespace, followed by the message given
        // when raising.
        EXPECT_EQ("InvalidOperationException: gui", log.Records()[0].message) << "described by the script side";
    }
    {
        LogCapture log;
        ScriptingExceptionPtr exception = nullptr;
        // Both calls answer false, so only the exception slot tells a failed call from a method
        // that returned false.
        EXPECT_FALSE(Scripting::NuvroEngine::GUIUtilityProxy::EndGUIFromException(nullptr, &exception));
        EXPECT_NE(nullptr, exception);
        EXPECT_TRUE(log.Records().empty());
    }
}

TEST_F(ScriptingClassCacheTest, InvokersOfEmptyEntriesLogAndAnswerNothing)
{
    StartDomain();
    LogCapture log;
    EXPECT_EQ(nullptr, Scripting::NuvroEngine::SendMouseEventsProxy::SetMouseMoved()) << "found, and returns nothing";
    EXPECT_EQ(0, Scripting::NuvroEngine::GUITargetAttributeProxy::GetGUITargetAttrValue(nullptr, "OnGUI"));
    EXPECT_EQ(nullptr, Scripting::NuvroEngine::Experimental::XR::XRSessionSubsystemProxy::InvokeTrackingStateChangedEvent(nullptr, 2));
    // The two calls with an empty entry log one message each, and the total of 2 shows that
    // SetMouseMoved, whose entry was found, logged none. The empty answer is 0 for the int invoker
    // and null for the object one.
    EXPECT_EQ(2, log.Count("Failed to call function because it was null"));
    EXPECT_EQ(2u, log.Records().size());
}
std::vector<std::string> s_ClassCacheSceneEvents;
// The mode is written as its number, so the hook call with 7 and 1 is noted as "loaded 7 1".
void NoteClassCacheSceneLoaded(::NuvroEngine::SceneManagement::Scene scene, ::NuvroEngine::SceneManagement::LoadSceneMode mode)
{
    s_ClassCacheSceneEvents.push_back("loaded " + std::to_string(scene.m_Handle) + " " + std::to_string(static_cast<int>(mode)));
}
void NoteClassCacheActiveSceneChanged(::NuvroEngine::SceneManagement::Scene previous, ::NuvroEngine::SceneManagement::Scene next)
{
    s_ClassCacheSceneEvents.push_back("active " + std::to_string(previous.m_Handle) + " " + std::to_string(next.m_Handle));
}

TEST_F(ScriptingClassCacheTest, TheSceneManagersNotificationsReachTheScriptsOnlyWhileADomainRuns)
{
    using ::NuvroEngine::SceneManagement::SceneManager;
    const SceneManagerHooks& hooks = GetSceneManagerHooks();
    ASSERT_NE(hooks.sceneLoaded, nullptr);
    s_ClassCacheSceneEvents.clear();
    // Handlers are added before the domain starts, so the empty list after the first hook call is
    // due to the missing domain and not to a missing listener.
    SceneManager::add_sceneLoaded(&NoteClassCacheSceneLoaded);
    SceneManager::add_activeSceneChanged(&NoteClassCacheActiveSceneChanged);
    hooks.sceneLoaded(7, 1);
    EXPECT_TRUE(s_ClassCacheSceneEvents.empty());

    StartDomain();
    hooks.sceneLoaded(7, 1);
    // No handler for unloading was added, so this call must leave no trace between the two
    // expected notes.
    hooks.sceneUnloaded(9);
    hooks.activeSceneChanged(0, 7);
    const std::vector<std::string> expected = {"loaded 7 1", "active 0 7"};
    EXPECT_EQ(expected, s_ClassCacheSceneEvents);
    SceneManager::remove_sceneLoaded(&NoteClassCacheSceneLoaded);
    SceneManager::remove_activeSceneChanged(&NoteClassCacheActiveSceneChanged);
}
} // namespace
