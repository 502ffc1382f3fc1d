/*
 * Drives the VR device registry through its public functions and through the engine events, with
 * fake providers "A", "B" and "Fail" standing behind real device definitions. Provider functions
 * are plain function pointers, so they report through file-level pointers and lists that the
 * fixture sets before each test and resets afterwards. A typical test registers definitions, loads
 * a name list directly or by request plus Update, then checks the device, the loaded name and the
 * initialisation counts. Other tests let the VR module create its own registry and fire global
 * callbacks at it. The enabled names must be set before a definition is registered, because
 * registration filters by them.
 */
#include "Modules/XR/VR/VRDeviceRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRModule.h"

namespace
{
// What the test providers saw: initialisations per device name, and how each answers.
struct RegistryProviderLog
{
    // Keyed by the name that belongs to the provider function's tag, not by the definition's name:
    // a definition called "Present" that uses tag 0 counts under "A". Reading a missing key
    // creates it with 0, so a provider that was never called compares equal to 0.
    std::map<std::string, int> initializations;
    std::vector<std::string> loadedNotices;
    int quits = 0;
    // Read during initialisation, so it must be set before the load it is meant to affect.
    bool unloadBlocked = false;
};
// Points at the running test's own log and is null between tests; the provider functions below
// dereference it unchecked, so they may run only while a fixture is set up.
RegistryProviderLog* s_RegistryLog = nullptr;
std::vector<std::string> s_RegistryEnabledNames;

dynamic_array<core::string> RegistryEnabledNames()
{
    dynamic_array<core::string> names;
    for (const std::string& name : s_RegistryEnabledNames)
        names.push_back(core::string(name));
    return names;
}

// The initialise callback receives nothing that identifies its device, so the tag is compiled into
// a separate function per provider. Tags 0 and 1 succeed as "A" and "B"; tag 2 counts its call
// like the others and then returns false, which makes the registry give up on that device.
template<int Tag>
bool InitializeRegistryDevice(VRDeviceConfiguration* configuration)
{
    static const char* const kNames[] = {"A", "B", "Fail"};
    ++s_RegistryLog->initializations[kNames[Tag]];
    configuration->unloadBlocked = s_RegistryLog->unloadBlocked ? 1 : 0;
    configuration->refreshRate = 72.0f;
    return Tag != 2;
}

void NoteRegistryLoaded(const core::string& name)
{
    s_RegistryLog->loadedNotices.push_back(name.c_str());
}
void NoteRegistryQuit()
{
    ++s_RegistryLog->quits;
}

VRDeviceDefinition MakeRegistryDefinition(const char* name, bool (*initialize)(VRDeviceConfiguration*))
{
    VRDeviceDefinition definition;
    // Zeroing leaves each callback null and each count 0, so a test fills in only the fields it is
    // about.
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.name, name, sizeof(definition.name));
    definition.initialize = initialize;
    return definition;
}

dynamic_array<core::string> RequestNames(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> list;
    for (const char* name : names)
        list.push_back(core::string(name));
    return list;
}

std::vector<std::string> NameStrings(const dynamic_array<core::string>& names)
{
    std::vector<std::string> list;
    for (const core::string& name : names)
        list.push_back(name.c_str());
    return list;
}

uint8_t RegistryUserPresent(void*) { return 1; }

// A splash that is over after a given number of frames.
struct RegistrySplashLog
{
    int updates = 0;
    int framesToShow = 2;
    int deleted = 0;
    VRSplashTransformCallback lastCallback = nullptr;
};
RegistrySplashLog s_SplashLog;
// Update returns true while the splash should stay. With framesToShow at 2, the first call gives 1
// < 2 and keeps it, the second gives 2 < 2 and ends it. The destructor counts deletions, because
// the device that got the object from the factory is the one that deletes it.
class CountedSplash final : public VRSplashScreen
{
public:
    ~CountedSplash() override { ++s_SplashLog.deleted; }
    bool Update(VRSplashTransformCallback callback) override
    {
        s_SplashLog.lastCallback = callback;
        return ++s_SplashLog.updates < s_SplashLog.framesToShow;
    }
};
VRSplashScreen* MakeCountedSplash() { return new CountedSplash(); }
// Does nothing: only its address matters, to show that the callback set on the device is the one
// handed to the splash.
void SplashFollowed(const Quaternionf&, const Vector3f&, const Vector3f&) {}

// Holds everything the file-level callbacks point to, so each test starts with a fresh log,
// graphics device and registry. The update hook count is taken while the fixture is constructed,
// before any device exists, and serves as the baseline for hooks that devices add.
class VRDeviceRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_RegistryLog = &log;
        s_RegistryEnabledNames = {"A", "B", "Fail"};
        // Has to come before the registrations below: with the names source still at its default,
        // "A", "B" and "Fail" would be checked against the build settings and could be dropped.
        SetVREnabledDeviceNamesSource(&RegistryEnabledNames);
        SetVRDeviceLoadedNotifier(&NoteRegistryLoaded);
        SetVRQuitFunction(&NoteRegistryQuit);
        ClearVRDeviceDefinitions();
        gfx.SetRenderer(kGfxRendererOpenGLES3x);
        SetGfxDevice(&gfx);
        // An application rate that differs from the providers' 72, so that a saved and restored
        // rate can be told from a device's rate.
        SetTargetFrameRate(45);
        RegisterVRDeviceDefinition(MakeRegistryDefinition("A", &InitializeRegistryDevice<0>));
        RegisterVRDeviceDefinition(MakeRegistryDefinition("B", &InitializeRegistryDevice<1>));
        RegisterVRDeviceDefinition(MakeRegistryDefinition("Fail", &InitializeRegistryDevice<2>));
    }
    void TearDown() override
    {
        // Both possible registries, the module's and the fixture's, go first, while the
        // definitions, the graphics device and the log are still in place for whatever removing a
        // device calls. The log pointer is cleared last for the same reason.
        CleanupVRModule();
        registry.reset();
        ClearVRDeviceDefinitions();
        ClearVRBuiltinDeviceRegistrations();
        SetVREnabledDeviceNamesSource(nullptr);
        SetVRDeviceLoadedNotifier(nullptr);
        SetVRQuitFunction(nullptr);
        SetTargetFrameRate(0);
        SetGfxDevice(nullptr);
        DestroyXRSubsystemManager();
        ResetCommandLine();
        s_RegistryLog = nullptr;
    }
    // Created on first use, so a test that lets the module make its registry does not get a second
    // one beside it.
    VRDeviceRegistry& Registry()
    {
        if (registry == nullptr)
            registry = std::make_unique<VRDeviceRegistry>();
        return *registry;
    }
    void SetArguments(std::vector<std::string> arguments)
    {
        argumentTexts = std::move(arguments);
        // The first argument is the program's name by convention, so the options under test start
        // at index 1.
        argumentTexts.insert(argumentTexts.begin(), "player");
        // The pointers are collected only after the insertion, which moves the strings and would
        // invalidate earlier ones. Texts and pointers are both members, so they stay valid until
        // the next call or the end of the test.
        argumentPointers.clear();
        for (const std::string& text : argumentTexts)
            argumentPointers.push_back(text.c_str());
        ParseCommandLine(int(argumentPointers.size()), argumentPointers.data());
    }

    RegistryProviderLog log;
    RecordingGfxDevice gfx;
    std::unique_ptr<VRDeviceRegistry> registry;
    std::vector<std::string> argumentTexts;
    std::vector<const char*> argumentPointers;
    // The input registry hangs its own update on the list.
    const uint32_t updateHooksBefore = (GetXRInputSubsystemRegistry(), GetXRFrameCallbacks().update.Count());
};
} // namespace

TEST_F(VRDeviceRegistryTest, TheStartUpListPutsVRModeNamesBeforeTheBuildsAndIsNoneWithoutBuildDevices)
{
    // Names from "-vrmode" are split at commas and empty pieces are kept: "a,,b" with build device
    // "c" gives "a", "", "b", "c". The option without a value adds nothing. With no build device
    // the argument is ignored altogether and the list is just "None".
    struct Case
    {
        std::vector<std::string> enabled;
        std::vector<std::string> arguments;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"-vrmode", "a,b"}, {"None"}},
        {{"c"}, {"-vrmode", "a,b"}, {"a", "b", "c"}},
        {{"c", "d"}, {}, {"c", "d"}},
        {{"c"}, {"-vrmode"}, {"c"}},
        {{"c"}, {"-vrmode", "a,,b"}, {"a", "", "b", "c"}},
    };
    for (const Case& c : cases)
    {
        s_RegistryEnabledNames = c.enabled;
        SetArguments(c.arguments);
        dynamic_array<core::string> list;
        // One registry serves all the cases, which works because the list is built anew from the
        // current arguments and enabled names at each call.
        Registry().BuildRequestedDeviceList(list);
        EXPECT_EQ(c.expected, NameStrings(list)) << (c.arguments.size() > 1 ? c.arguments[1] : "");
    }
}

TEST_F(VRDeviceRegistryTest, WithoutBuildDevicesNoDeviceIsCreatedWhateverVRModeSays)
{
    s_RegistryEnabledNames.clear();
    // Emptying the enabled names does not remove records accepted earlier, so the three from the
    // set-up are cleared before "A" is offered again and refused.
    ClearVRDeviceDefinitions();
    RegisterVRDeviceDefinition(MakeRegistryDefinition("A", &InitializeRegistryDevice<0>));
    EXPECT_EQ(0u, GetVRDeviceDefinitionCount()) << "only names the build enables are kept";
    SetArguments({"-vrmode", "A"});
    Registry().OnBeforeGraphicsDeviceCreated();
    Registry().EnsureDeviceInitialized();
    EXPECT_EQ(nullptr, Registry().GetDevice());
    EXPECT_EQ(nullptr, GetIVRDevice());
    // The loaded name reads "None" although no definition of that name was registered.
    EXPECT_EQ("None", std::string(Registry().GetLoadedDeviceName().c_str()));
    EXPECT_FALSE(IsXREnabled());
}

TEST_F(VRDeviceRegistryTest, ANameRegisteredAgainReplacesTheOlderRecordAtTheEnd)
{
    // Lower-case "a" matches the existing "A", so the list goes from A, B, Fail to B, Fail, a. The
    // library count of 2 marks the newer record, which the look-up by "A" must return.
    VRDeviceDefinition newer = MakeRegistryDefinition("a", &InitializeRegistryDevice<0>);
    newer.libraryNameCount = 2;
    RegisterVRDeviceDefinition(newer);
    ASSERT_EQ(3u, GetVRDeviceDefinitionCount());
    EXPECT_STREQ("B", GetVRDeviceDefinition(0).name);
    EXPECT_STREQ("Fail", GetVRDeviceDefinition(1).name);
    EXPECT_STREQ("a", GetVRDeviceDefinition(2).name);
    ASSERT_NE(nullptr, FindVRDeviceDefinition("A"));
    EXPECT_EQ(2, FindVRDeviceDefinition("A")->libraryNameCount);
    EXPECT_EQ(nullptr, FindVRDeviceDefinition("Z"));
}

TEST_F(VRDeviceRegistryTest, AnUnterminatedPluginNameIsReadWithinItsField)
{
    std::string longName(70, 'x');
    // The enabled name must be exactly the 63 characters that are read from the full field, or
    // registration would filter the definition out before the look-up is reached.
    s_RegistryEnabledNames = {longName.substr(0, 63)};
    VRDeviceDefinition definition = MakeRegistryDefinition("", &InitializeRegistryDevice<0>);
    // Fills the whole field and leaves no terminating zero, so a plain string read would run on
    // into the next field.
    std::memset(definition.name, 'x', sizeof(definition.name));
    RegisterVRDeviceDefinition(definition);
    ASSERT_NE(nullptr, FindVRDeviceDefinition(longName.substr(0, 63)));
    EXPECT_EQ(nullptr, FindVRDeviceDefinition(longName)) << "a longer requested name never matches";
}

TEST_F(VRDeviceRegistryTest, ALoadStopsAtNoneAndNeverTriesTheNamesBehindIt)
{
    // "None" passes the same filter as other names, so it has to be enabled for its definition to
    // enter the list.
    s_RegistryEnabledNames = {"A", "B", "Fail", "None"};
    RegisterNoneDevice();
    // "x" has no definition and is skipped, "None" ends the search with no device, and "A" is
    // never reached although it could be loaded.
    Registry().LoadDevicesFromList(RequestNames({"x", "None", "A"}), true);
    EXPECT_EQ(nullptr, Registry().GetDevice());
    EXPECT_EQ(0, log.initializations["A"]);
    EXPECT_EQ("None", std::string(Registry().GetLoadedDeviceName().c_str()));
    EXPECT_FALSE(Registry().IsDeviceInitialized());
}

TEST_F(VRDeviceRegistryTest, AFailingDeviceIsRemovedAndTheNextNameIsTried)
{
    // "missing" has no definition, "Fail" is created, refuses to initialise and is removed again,
    // and "B" stays. The update list then holds one hook more than the baseline; a leftover from
    // "Fail" would make it two.
    Registry().LoadDevicesFromList(RequestNames({"missing", "Fail", "B"}), true);
    EXPECT_EQ(1, log.initializations["Fail"]);
    ASSERT_NE(nullptr, Registry().GetDevice());
    EXPECT_EQ(Registry().GetDevice(), GetIVRDevice());
    EXPECT_EQ("B", std::string(Registry().GetLoadedDeviceName().c_str()));
    EXPECT_TRUE(Registry().IsDeviceInitialized());
    EXPECT_TRUE(IsXREnabled());
    EXPECT_EQ(updateHooksBefore + 1, GetXRFrameCallbacks().update.Count()) << "the failed device left no hooks";

    // Loading a list removes the running device even when nothing in the list can take its place,
    // so "B" is gone afterwards.
    Registry().LoadDevicesFromList(RequestNames({"Fail"}), true);
    EXPECT_EQ(nullptr, Registry().GetDevice());
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ("None", std::string(Registry().GetLoadedDeviceName().c_str()));
    EXPECT_EQ(updateHooksBefore, GetXRFrameCallbacks().update.Count());
}

TEST_F(VRDeviceRegistryTest, ScalesSurviveUnloadingAndComeBackWithTheDeviceOfThatName)
{
    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    Registry().GetDevice()->SetRenderScale(1.5f);
    // Unloading stores the scale under the device's name. "B" therefore starts at 1.0, and "A"
    // gets its 1.5 back even though "B" was loaded in between.
    Registry().UnloadDevice();
    EXPECT_EQ(nullptr, GetIVRDevice());
    Registry().LoadDevicesFromList(RequestNames({"B"}), true);
    EXPECT_EQ(1.0f, Registry().GetDevice()->GetRenderScale());
    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    EXPECT_EQ(1.5f, Registry().GetDevice()->GetRenderScale());
}

TEST_F(VRDeviceRegistryTest, TwoRequestsInOneFrameLoadTheLastListOnceAndScriptsHearOnce)
{
    Registry().RequestLoadDevices(RequestNames({"A"}), false, false);
    // Replaces the pending list instead of adding to it, so "A" is never tried. The first Update
    // uses up the request, and the second has nothing left to load or announce.
    Registry().RequestLoadDevices(RequestNames({"B"}), false, false);
    Registry().Update();
    EXPECT_EQ(0, log.initializations["A"]);
    EXPECT_EQ(1, log.initializations["B"]);
    EXPECT_FALSE(Registry().IsLoadRequested());
    Registry().Update();
    EXPECT_EQ(1, log.initializations["B"]);
    EXPECT_EQ((std::vector<std::string>{"B"}), log.loadedNotices);
}

TEST_F(VRDeviceRegistryTest, RequestsWaitWhileTheRendererIsNull)
{
    gfx.SetRenderer(kGfxRendererNull);
    Registry().RequestLoadDevices(RequestNames({"A"}), false, false);
    // A request is not kept for a later frame: Update clears it even though the null renderer
    // prevents the load, so the caller has to ask again once there is a real renderer.
    Registry().Update();
    EXPECT_EQ(nullptr, Registry().GetDevice());
    EXPECT_FALSE(Registry().IsLoadRequested()) << "the request is dropped with the frame";
    EXPECT_TRUE(log.loadedNotices.empty());
}

TEST_F(VRDeviceRegistryTest, ADeviceThatCannotBeUnloadedRefusesRequests)
{
    log.unloadBlocked = true;
    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    LogCapture capture;
    // The refusal happens when the request is made, not in Update, so no request is left pending
    // and "A" keeps running.
    Registry().RequestLoadDevices(RequestNames({"B"}), true, false);
    EXPECT_TRUE(capture.Contains("VRDevice A cannot be unloaded on this platform. Requested VRDevice B will not be loaded."));
    EXPECT_FALSE(Registry().IsLoadRequested());
    Registry().Update();
    EXPECT_EQ(0, log.initializations["B"]);
}

TEST_F(VRDeviceRegistryTest, ReloadingTheLoadedDeviceWarnsWhenAskedAndLoadsAnyway)
{
    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    {
        LogCapture capture;
        // Asking for the loaded device again warns but is still carried out, so "A" is initialised
        // a second time.
        Registry().RequestLoadDevices(RequestNames({"A"}), false, true);
        Registry().Update();
        EXPECT_EQ(1, capture.Count("Invalid request to load VR Device A that is already loaded. This might cause the device to unload on some device "
                                   "configurations."));
    }
    EXPECT_EQ(2, log.initializations["A"]);
    ASSERT_NE(nullptr, Registry().GetDevice());
    // A new capture after the first has closed, so it sees only the messages of the request made
    // without the warning flag.
    LogCapture capture;
    Registry().RequestLoadDevices(RequestNames({"A"}), false, false);
    Registry().Update();
    EXPECT_FALSE(capture.Contains("Invalid request")) << "the flag lasts one load";
    EXPECT_EQ(3, log.initializations["A"]);
}

TEST_F(VRDeviceRegistryTest, UnloadingRestoresOnlyAFrameRateThatWasSaved)
{
    // Created without initialisation: nothing was saved, so the application's rate stays.
    Registry().LoadDevicesFromList(RequestNames({"A"}), false);
    // The rate is saved when a device is initialised, not when it is created, so there is nothing
    // to put back here. Restoring regardless would replace 45 with the field's initial 0. The
    // second unload shows that having no device is accepted too.
    Registry().UnloadDevice();
    EXPECT_EQ(45, GetTargetFrameRate());
    Registry().UnloadDevice();
    EXPECT_EQ(45, GetTargetFrameRate());

    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    // Initialising a device replaces the application's 45 with the device's own refresh rate, cut
    // to a whole number; unloading brings 45 back.
    EXPECT_EQ(int32_t(Registry().GetDevice()->GetRefreshRate()), GetTargetFrameRate());
    Registry().UnloadDevice();
    EXPECT_EQ(45, GetTargetFrameRate());
}

TEST_F(VRDeviceRegistryTest, ADeviceLivesOnItsOwnCopyOfItsDefinition)
{
    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    // A's record moves to the end; B's now sits where A's was.
    RegisterVRDeviceDefinition(MakeRegistryDefinition("A", &InitializeRegistryDevice<0>));
    EXPECT_EQ("A", std::string(Registry().GetDevice()->GetDeviceName().c_str()));
    // With the list empty no record is left to refer to, so the name can come only from the
    // device's own copy.
    ClearVRDeviceDefinitions();
    EXPECT_EQ("A", std::string(Registry().GetDevice()->GetDeviceName().c_str()));
}

TEST_F(VRDeviceRegistryTest, TheRegistrationInterfaceIsPublishedUnderItsIdentifier)
{
    PublishVRDeviceRegistrationInterface();
    // The identifier is written out as its two halves, so changing the constant in the header
    // fails here; a provider that looks the interface up by the old value would no longer find it.
    auto* registration = static_cast<VRDeviceRegistrationInterface*>(GetPluginInterfaces()->FindInterfaceByHalves(0x3c1feeff22f14e65ull, 0x80ccba4f19682df3ull));
    ASSERT_NE(nullptr, registration);
    EXPECT_FALSE(registration->HasSubsystemKinds(0)) << "false without a device";
    // Without a device this request has no effect, and the null definition passed next is ignored.
    registration->RequestEyeTextureRecreation();
    registration->RegisterVRDeviceDefinition(nullptr);
    ClearVRDeviceDefinitions();
    const VRDeviceDefinition definition = MakeRegistryDefinition("B", &InitializeRegistryDevice<1>);
    registration->RegisterVRDeviceDefinition(&definition);
    EXPECT_EQ(1u, GetVRDeviceDefinitionCount());

    Registry().LoadDevicesFromList(RequestNames({"B"}), true);
    // A mask of 0 asks for no kinds at all, so the answer depends only on whether there is a
    // device.
    EXPECT_TRUE(registration->HasSubsystemKinds(0));
    registration->RequestEyeTextureRecreation();
    EXPECT_TRUE(Registry().GetDevice()->IsEyeTexturesDirty());
}

TEST_F(VRDeviceRegistryTest, BuiltInProvidersRegisterBeforeNone)
{
    s_RegistryEnabledNames = {"B", "None"};
    ClearVRDeviceDefinitions();
    // The lambda captures nothing and so converts to the plain function pointer the list takes. It
    // is only stored here and runs inside RegisterNoneDevice, ahead of "None".
    AddVRBuiltinDeviceRegistration([] { RegisterVRDeviceDefinition(MakeRegistryDefinition("B", &InitializeRegistryDevice<1>)); });
    RegisterNoneDevice();
    ASSERT_EQ(2u, GetVRDeviceDefinitionCount());
    EXPECT_STREQ("B", GetVRDeviceDefinition(0).name);
    EXPECT_STREQ("None", GetVRDeviceDefinition(1).name);
    EXPECT_STREQ("None", GetVRDeviceDefinition(1).secondName);
}

TEST_F(VRDeviceRegistryTest, TheModuleMakesOneRegistryThatFollowsTheEngineEvents)
{
    InitializeVRModule();
    VRDeviceRegistry* made = GetVRDeviceRegistry();
    ASSERT_NE(nullptr, made);
    // Starting the module again keeps the existing registry and adds no second per-frame hook,
    // which would otherwise run Update twice a frame.
    InitializeVRModule();
    EXPECT_EQ(made, GetVRDeviceRegistry());
    EXPECT_EQ(1u, GetXRFrameCallbacks().beforeFrameUpdate.Count());

    s_RegistryEnabledNames = {"B"};
    // Start-up has two stages: this event picks and creates the device without initialising it,
    // and the player start initialises it. The name list is read when the event fires, so the
    // enabled names set just above still count.
    GetGlobalCallbacks().beforeCreateGraphicsDevice.Invoke();
    ASSERT_NE(nullptr, made->GetDevice());
    EXPECT_FALSE(made->IsDeviceInitialized());
    EXPECT_EQ(0, log.initializations["B"]);
    GetGlobalCallbacks().playerStart.Invoke();
    EXPECT_TRUE(made->IsDeviceInitialized());
    EXPECT_EQ(1, log.initializations["B"]);
    // Runs the registry's Update, after which scripts have heard of "B" exactly once, although no
    // load was requested.
    XREarlyUpdate();
    EXPECT_EQ((std::vector<std::string>{"B"}), log.loadedNotices);
    // Leaving play mode removes the device but keeps the registry, which goes only with the
    // module's clean-up.
    GetGlobalCallbacks().exitPlayMode.Invoke();
    EXPECT_EQ(nullptr, made->GetDevice());

    CleanupVRModule();
    EXPECT_EQ(nullptr, GetVRDeviceRegistry());
    EXPECT_EQ(0u, GetXRFrameCallbacks().beforeFrameUpdate.Count());
    CleanupVRModule();
    EXPECT_EQ(nullptr, GetVRDeviceRegistry());
}

TEST_F(VRDeviceRegistryTest, BeforeTheFirstSceneADeviceOtherThanTheFirstRequestedIsReplaced)
{
    s_RegistryEnabledNames = {"A", "B"};
    Registry().LoadDevicesFromList(RequestNames({"B"}), false);
    // The requested list is A, B, so the loaded but uninitialised "B" is not the first choice. It
    // is dropped without being initialised and "A" takes its place; once "A" is initialised, a
    // further call changes nothing.
    Registry().EnsureDeviceInitialized();
    ASSERT_NE(nullptr, Registry().GetDevice());
    EXPECT_EQ("A", std::string(Registry().GetLoadedDeviceName().c_str()));
    EXPECT_EQ(0, log.initializations["B"]);
    Registry().EnsureDeviceInitialized();
    EXPECT_EQ(1, log.initializations["A"]) << "an initialised device stays";
}

TEST_F(VRDeviceRegistryTest, TheEnginesGraphicsStartUpAlsoInitialisesTheDeviceOnce)
{
    InitializeVRModule();
    VRDeviceRegistry* made = GetVRDeviceRegistry();
    ASSERT_NE(nullptr, made);
    s_RegistryEnabledNames = {"B"};
    GetGlobalCallbacks().beforeCreateGraphicsDevice.Invoke();
    ASSERT_NE(nullptr, made->GetDevice());
    EXPECT_FALSE(made->IsDeviceInitialized());
    // Either this event or the player start can come first; whichever does initialises the device,
    // and the later one finds it done.
    GetGlobalCallbacks().didInitialiseEngineGraphics.Invoke();
    EXPECT_TRUE(made->IsDeviceInitialized());
    EXPECT_EQ(1, log.initializations["B"]);
    GetGlobalCallbacks().playerStart.Invoke();
    EXPECT_EQ(1, log.initializations["B"]) << "an initialised device is not initialised again";

    CleanupVRModule();
    // Clean-up takes the handlers off the engine events, so firing them now creates no device and
    // the count stays at 1.
    GetGlobalCallbacks().beforeCreateGraphicsDevice.Invoke();
    GetGlobalCallbacks().didInitialiseEngineGraphics.Invoke();
    EXPECT_EQ(1, log.initializations["B"]) << "no registry, nothing heard";
}

TEST_F(VRDeviceRegistryTest, TheGraphicsDeviceTeardownClosesTheDevicesWindow)
{
    s_RegistryEnabledNames.push_back("Present");
    VRDeviceDefinition present = MakeRegistryDefinition("Present", &InitializeRegistryDevice<0>);
    // Answers 1 so that the device is active after loading, which gives the teardown below
    // something to switch off.
    present.isUserPresent = &RegistryUserPresent;
    RegisterVRDeviceDefinition(present);
    const uint32_t handlersBefore = GfxDeviceCleanupCallbacks().Count();
    InitializeVRModule();
    InitializeVRModule();
    EXPECT_EQ(handlersBefore + 1, GfxDeviceCleanupCallbacks().Count()) << "one handler however often the module starts";
    VRDeviceRegistry* made = GetVRDeviceRegistry();
    ASSERT_NE(nullptr, made);
    made->LoadDevicesFromList(RequestNames({"Present"}), true);
    ASSERT_NE(nullptr, made->GetDevice());
    ASSERT_TRUE(made->GetDevice()->IsActive());
    // The graphics teardown makes the device inactive but does not unload it, so the registry
    // still returns it.
    GfxDeviceCleanupCallbacks().Invoke();
    EXPECT_FALSE(made->GetDevice()->IsActive());
    EXPECT_NE(nullptr, made->GetDevice()) << "the device itself stays loaded";

    CleanupVRModule();
    EXPECT_EQ(handlersBefore, GfxDeviceCleanupCallbacks().Count());
}

TEST_F(VRDeviceRegistryTest, EachUpdateRunsTheSplashUntilItIsOver)
{
    // The splash log is a file-level object that outlives a test, so its counts are reset here.
    s_SplashLog = RegistrySplashLog();
    Registry().LoadDevicesFromList(RequestNames({"A"}), true);
    VRDevice* loaded = Registry().GetDevice();
    ASSERT_NE(nullptr, loaded);
    Registry().Update(); // without a splash: nothing to run
    loaded->SetSplashScreenFactory(&MakeCountedSplash);
    loaded->SetSplashTransformCallback(&SplashFollowed);
    ASSERT_NE(nullptr, loaded->CreateSplashScreen());
    Registry().Update();
    EXPECT_EQ(1, s_SplashLog.updates);
    EXPECT_NE(nullptr, loaded->GetSplashScreen());
    EXPECT_EQ(&SplashFollowed, s_SplashLog.lastCallback);
    // The second update makes the splash report its end, and the device deletes it in the same
    // step. The third Update therefore finds no splash and the count stays at 2.
    Registry().Update();
    EXPECT_EQ(2, s_SplashLog.updates);
    EXPECT_EQ(nullptr, loaded->GetSplashScreen()) << "over: deleted";
    EXPECT_EQ(1, s_SplashLog.deleted);
    Registry().Update();
    EXPECT_EQ(2, s_SplashLog.updates);
}
