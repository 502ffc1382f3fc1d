/*
 * Runs the subsystem manager against manifests written to a temporary data folder, with fake
 * plug-in classes and lifecycle functions standing in for real plug-ins. A typical test writes
 * manifests, loads them, binds lifecycle functions by plug-in name and descriptor id, creates a
 * subsystem, then checks instances, library state and recorded calls. Binding has to follow
 * loading, because it looks for a descriptor that a manifest declared. The manager and the call
 * log are global, so the fixture resets the log and destroys the manager around each test.
 */
#include "Modules/XR/XRSubsystemManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/XRAnalyticsRecord.h"
#include "Modules/XR/RecordingXRScriptMirror.h"
#include "Modules/XR/XRSubsystem.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/Foundation/TestRuntimeClass.h"
#include "Platform/XR/XRLibraryLoader.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Interfaces/TestAnalytics.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// What the test plug-ins' lifecycle functions saw.
struct PluginLog
{
    std::vector<std::string> calls;
    // Counts "loadPlugin" calls on the fake classes; a library opened from a folder does not raise
    // it.
    int loads = 0;
    // The two statuses are inputs: a test sets them to choose what the plug-in functions return,
    // with 0 meaning success.
    int32_t startStatus = 0;
    int32_t initializeStatus = 0;
    // Copies of the managed arguments, so a test can still read them after Initialize has
    // returned.
    std::string lastPath;
    std::string lastId;
};
// Global because the lifecycle functions are plain function pointers and cannot capture the
// fixture.
PluginLog s_Log;

// Logs before returning, so a failing Initialize still shows up in the calls.
int32_t PluginInitialize(XRSubsystem*, void*)
{
    s_Log.calls.push_back("Initialize");
    return s_Log.initializeStatus;
}
int32_t PluginStart(XRSubsystem*, void*)
{
    s_Log.calls.push_back("Start");
    return s_Log.startStatus;
}
void PluginStop(XRSubsystem*, void*) { s_Log.calls.push_back("Stop"); }
void PluginShutdown(XRSubsystem*, void*) { s_Log.calls.push_back("Shutdown"); }
// For descriptors with managed info, whose Initialize receives an XRManagedProviderArgs. It adds
// nothing to the calls and ignores initializeStatus.
int32_t ManagedInitialize(XRSubsystem*, void* argument)
{
    const XRManagedProviderArgs& args = *static_cast<const XRManagedProviderArgs*>(argument);
    s_Log.lastPath = args.manifestPath;
    s_Log.lastId = args.id;
    return 0;
}
// The leading null does not make the provider incomplete: registering it returns 0, whereas a null
// Stop is refused with 2.
const XRLifecycleProvider kProvider = {nullptr, &PluginInitialize, &PluginStart, &PluginStop, &PluginShutdown};

// A plug-in class of the iOS shell whose "loadPlugin" counts its loads.
std::unique_ptr<TestRuntimeClass> MakePluginClass(const char* name)
{
    auto plugin = std::make_unique<TestRuntimeClass>(name);
    plugin->AddMethod("loadPlugin", [](const FoundationObjectRef&, const FoundationObjectRef&) {
        ++s_Log.loads;
        return FoundationObjectRef();
    });
    return plugin;
}

// Gives each test a fresh manager that knows only the example kind, two loadable plug-in classes
// and an empty data folder. The classes are members, so they outlive the manager, which the
// destructor body destroys.
class XRSubsystemManagerTest : public ::testing::Test
{
protected:
    XRSubsystemManagerTest()
    {
        CreateGlobalFileSystem();
        s_Log = PluginLog();
        exampleLib = MakePluginClass("ExampleLib");
        supportLib = MakePluginClass("SupportLib");
        // With this one prototype, descriptors come only from a manifest's "examples" list, and
        // casting them to XRExampleSubsystemDescriptor is valid.
        GetXRSubsystemManager().AddPrototype(std::make_unique<XRExampleSubsystemDescriptor>());
        dataFolder = TestEnvironment::MakeTempFolder("xr");
        analytics.result = 0;
        // Flattens an event to its name followed by " key=value" pairs in record order, such as
        // "xrSubsystemStart subsystem=one". The receiver is not installed here; a test calls
        // SetIAnalytics when it wants events, so what happens before that is not recorded.
        analytics.inspect = [this](const char* name, const void* parameters) {
            const XRAnalyticsRecord& record = *static_cast<const XRAnalyticsRecord*>(parameters);
            std::string text = name;
            for (const auto& [key, value] : record.values)
                text += " " + key + "=" + value;
            events.push_back(text);
        };
    }
    // Analytics is detached first, so destroying the manager reports nothing to a fixture that is
    // going away. The file system goes last because it was created before the manager.
    ~XRSubsystemManagerTest() override
    {
        SetIAnalytics(nullptr);
        DestroyXRSubsystemManager();
        DestroyGlobalFileSystem();
    }

    // Writing to the same folder again replaces its manifest. The text is written as given, so it
    // may be invalid JSON on purpose.
    void WriteManifest(const std::string& folder, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(dataFolder) / "NuvroSubsystems" / folder;
        std::filesystem::create_directories(path);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a following Load reads it.
        std::ofstream(path / "NuvroSubsystemsManifest.json") << text;
    }
    // Loading again releases the earlier records and descriptors, so pointers taken from Creatable
    // must be fetched anew afterwards.
    void Load() { GetXRSubsystemManager().LoadManifests(core::string(dataFolder.c_str())); }
    // The index follows the reading order of the manifests, then the order inside each list. at()
    // throws on a missing descriptor instead of reading past the end.
    XRSubsystemDescriptor* Creatable(size_t index) { return GetXRSubsystemManager().GetCreatableDescriptors().at(index); }

    std::unique_ptr<TestRuntimeClass> exampleLib;
    std::unique_ptr<TestRuntimeClass> supportLib;
    std::string dataFolder;
    TestAnalytics analytics;
    std::vector<std::string> events;
};

// The examples argument is inserted as raw JSON, not as a quoted string: "null" becomes a JSON
// null and "[{}]" a list with one empty object. Names are not escaped, so they must not contain
// quotes or backslashes.
std::string Manifest(const std::string& name, const std::string& library, const std::string& examples, const std::string& extra = "")
{
    return "{\"name\":\"" + name + "\",\"version\":\"1.0\",\"libraryName\":\"" + library + "\"" + extra + ",\"examples\":" + examples + "}";
}
} // namespace

TEST_F(XRSubsystemManagerTest, WithoutTheSubsystemsFolderNothingIsReadOrReported)
{
    // A receiver is installed so that an empty event list proves nothing was sent, not that nobody
    // listened.
    SetIAnalytics(&analytics);
    Load();
    EXPECT_TRUE(GetXRSubsystemManager().GetLibraries().empty());
    EXPECT_TRUE(GetXRSubsystemManager().GetCreatableDescriptors().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(XRSubsystemManagerTest, ManifestsAreReadInByteOrderOfTheirFoldersAndReportedPerDescriptor)
{
    // Written in the opposite of the expected order: "B" (0x42) sorts before "b" (0x62), so First
    // must come out ahead of Second.
    WriteManifest("b", Manifest("Second", "ExampleLib", "[{\"id\":\"two\"}]"));
    WriteManifest("B", Manifest("First", "ExampleLib", "[{\"id\":\"one\",\"supportsEditorMode\":true}]"));
    // Three folders that must leave no record: "c" is not JSON, "d" has an empty name and "e"
    // holds no manifest. The good ones are still read, giving two libraries.
    WriteManifest("c", "not json");
    WriteManifest("d", Manifest("", "ExampleLib", "[{\"id\":\"nameless\"}]"));
    std::filesystem::create_directories(std::filesystem::path(dataFolder) / "NuvroSubsystems" / "e");
    SetIAnalytics(&analytics);
    Load();

    ASSERT_EQ(GetXRSubsystemManager().GetLibraries().size(), 2u);
    ASSERT_EQ(GetXRSubsystemManager().GetCreatableDescriptors().size(), 2u);
    EXPECT_EQ(std::string(Creatable(0)->id.c_str()), "one");
    EXPECT_TRUE(static_cast<XRExampleSubsystemDescriptor*>(Creatable(0))->supportsEditorMode);
    EXPECT_EQ(std::string(Creatable(1)->id.c_str()), "two");
    const std::vector<std::string> expected = {"xrSubsystemInfo id=one plugin_name=First version=1.0 library_name=ExampleLib",
                                               "xrSubsystemInfo id=two plugin_name=Second version=1.0 library_name=ExampleLib"};
    EXPECT_EQ(events, expected);
}

// A null list counts as absent and stays silent, while a string or an object logs one error.
// Within an array, an object without a usable id still gives a descriptor, so "[{}]" yields one.
TEST_F(XRSubsystemManagerTest, ListsOfTheWrongNodeTypeGiveNoDescriptors)
{
    struct Case
    {
        const char* examples;
        size_t descriptors;
        int errors;
    } cases[] = {
        {"null", 0, 0},
        {"\"text\"", 0, 1},
        {"{}", 0, 1},
        {"[]", 0, 0},
        {"[{}]", 1, 0},
        {"[{\"id\":5}, {\"id\":\"x\"}]", 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.examples);
        std::filesystem::remove_all(std::filesystem::path(dataFolder) / "NuvroSubsystems");
        WriteManifest("a", Manifest("Plugin", "ExampleLib", c.examples));
        // Made anew for each row, so the error count covers that row's reading alone.
        LogCapture log;
        Load();
        EXPECT_EQ(GetXRSubsystemManager().GetCreatableDescriptors().size(), c.descriptors);
        EXPECT_EQ(log.Count("Unexpected node type."), c.errors);
    }
    // The manager still holds the last row's two descriptors; the first had the number 5 as its
    // id, which reads as an empty string.
    EXPECT_EQ(std::string(Creatable(0)->id.c_str()), "") << "a number is no id";
}

TEST_F(XRSubsystemManagerTest, ASubsystemIsMadeOnceAndItsLibraryLoadedOnlyWhenCreated)
{
    // Both descriptors share one library record, which the unloading checks below depend on.
    WriteManifest("a", Manifest("Plugin", "ExampleLib", "[{\"id\":\"one\"},{\"id\":\"two\"}]"));
    Load();
    // Reading the manifest must not touch the library.
    EXPECT_EQ(s_Log.loads, 0);
    ASSERT_EQ(GetXRSubsystemManager().RegisterLifecycleProvider("Plugin", "one", &kProvider), 0);
    ASSERT_EQ(GetXRSubsystemManager().RegisterLifecycleProvider("Plugin", "two", &kProvider), 0);

    XRSubsystem* first = GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    ASSERT_NE(first, nullptr);
    // A second request returns the existing instance, so Initialize appears once in the calls and
    // the load count stays at 1.
    EXPECT_EQ(GetXRSubsystemManager().CreateSubsystem(Creatable(0)), first);
    EXPECT_EQ(s_Log.calls, std::vector<std::string>{"Initialize"});
    EXPECT_EQ(s_Log.loads, 1);

    XRSubsystem* second = GetXRSubsystemManager().CreateSubsystem(Creatable(1));
    ASSERT_NE(second, nullptr);
    GetXRSubsystemManager().DestroySubsystem(first);
    EXPECT_TRUE(Creatable(1)->library->library.IsLoaded()) << "still used by the second instance";
    GetXRSubsystemManager().DestroySubsystem(second);
    // The library is unloaded with the last instance that uses it, not with the first one
    // destroyed.
    EXPECT_FALSE(Creatable(1)->library->library.IsLoaded());
    EXPECT_TRUE(GetXRSubsystemManager().GetInstances().empty());
}

// Covers three separate causes: descriptor 0 names a library no class answers for, descriptor 1
// has an Initialize that returns 1, and descriptor 2 never had a provider bound.
TEST_F(XRSubsystemManagerTest, CreationFailsWithoutLoadableLibraryOrWhenInitializeFails)
{
    WriteManifest("a", Manifest("Plugin", "MissingLib", "[{\"id\":\"one\"}]"));
    WriteManifest("b", Manifest("Other", "ExampleLib", "[{\"id\":\"two\"},{\"id\":\"unbound\"}]"));
    Load();
    GetXRSubsystemManager().RegisterLifecycleProvider("Plugin", "one", &kProvider);
    GetXRSubsystemManager().RegisterLifecycleProvider("Other", "two", &kProvider);
    EXPECT_EQ(GetXRSubsystemManager().CreateSubsystem(Creatable(0)), nullptr);
    // Set only after the first creation, so that failure comes from the missing library and not
    // from this status.
    s_Log.initializeStatus = 1;
    EXPECT_EQ(GetXRSubsystemManager().CreateSubsystem(Creatable(1)), nullptr);
    EXPECT_EQ(GetXRSubsystemManager().CreateSubsystem(Creatable(2)), nullptr) << "nothing bound: Initialize fails";
    // A failed creation must not leave a half-made instance in the list.
    EXPECT_TRUE(GetXRSubsystemManager().GetInstances().empty());
}

TEST_F(XRSubsystemManagerTest, LibraryNamesThatArePathsAreNeverLoaded)
{
    for (const char* name : {"../ExampleLib", "dir/ExampleLib", "dir\\ExampleLib", "..", "/ExampleLib"})
    {
        SCOPED_TRACE(name);
        // A class really exists under the path-like name, so a refusal comes from the name check
        // and not from a missing class.
        std::unique_ptr<TestRuntimeClass> pathClass = MakePluginClass(name);
        XRLibrary library;
        EXPECT_FALSE(library.Load(core::string(name)));
    }
    EXPECT_EQ(s_Log.loads, 0);
    XRLibrary library;
    // The plain name loads, which shows the refusals above are not a general failure to load.
    EXPECT_TRUE(library.Load(core::string("ExampleLib")));
}

TEST_F(XRSubsystemManagerTest, AManagedProviderLoadsTheSupportLibraryOfItsNameAndVersion)
{
    // "m" has no library of its own but names Support version 3, so it is kept. "dropped" has
    // neither and gives no descriptor.
    WriteManifest("a", "{\"name\":\"Managed\",\"version\":\"2\",\"libraryName\":\"\",\"examples\":[{\"id\":\"m\",\"managedInfo\":"
                       "{\"supportName\":\"Support\",\"supportVersion\":\"3\"}},{\"id\":\"dropped\"}]}");
    // supportsManagedProviders puts "s" among the support descriptors, so it is not creatable
    // itself.
    WriteManifest("b", "{\"name\":\"Support\",\"version\":\"3\",\"libraryName\":\"SupportLib\",\"supportsManagedProviders\":true,"
                       "\"examples\":[{\"id\":\"s\"}]}");
    Load();
    ASSERT_EQ(GetXRSubsystemManager().GetCreatableDescriptors().size(), 1u) << "the descriptor without library or managed info is dropped";
    ASSERT_EQ(GetXRSubsystemManager().GetSupportDescriptors().size(), 1u);

    // A copy, so that kProvider stays unchanged for the other tests.
    XRLifecycleProvider provider = kProvider;
    provider.Initialize = &ManagedInitialize;
    EXPECT_EQ(GetXRSubsystemManager().RegisterLifecycleProvider("Support", "s", &provider), 0) << "bound through the support descriptor";
    ASSERT_NE(GetXRSubsystemManager().CreateSubsystem(Creatable(0)), nullptr);
    // The single load is SupportLib's, since Managed has an empty library name. Initialize still
    // receives "m", the id of the managed descriptor, not "s".
    EXPECT_EQ(s_Log.loads, 1);
    EXPECT_EQ(s_Log.lastId, "m");
    EXPECT_NE(s_Log.lastPath.find("NuvroSubsystemsManifest.json"), std::string::npos);
}

// The missing support library does not matter while reading: the descriptor is kept, and only its
// creation fails.
TEST_F(XRSubsystemManagerTest, AManagedProviderWithoutItsSupportLibraryIsNotCreated)
{
    WriteManifest("a", "{\"name\":\"Managed\",\"libraryName\":\"\",\"examples\":[{\"id\":\"m\",\"managedInfo\":"
                       "{\"supportName\":\"Support\",\"supportVersion\":\"3\"}}]}");
    Load();
    ASSERT_EQ(GetXRSubsystemManager().GetCreatableDescriptors().size(), 1u);
    EXPECT_EQ(GetXRSubsystemManager().CreateSubsystem(Creatable(0)), nullptr);
}

TEST_F(XRSubsystemManagerTest, ManagedArgumentsCutTheManifestPathTo255Characters)
{
    // Two nested folders of 200 characters each push the path well past 255, while each single
    // folder name stays within the usual limit of 255.
    const std::string deep(300, 'p');
    dataFolder += "/" + deep.substr(0, 200);
    WriteManifest(deep.substr(0, 200), "{\"name\":\"Managed\",\"libraryName\":\"ExampleLib\",\"examples\":[{\"id\":\"m\",\"managedInfo\":"
                                       "{\"supportName\":\"Managed\",\"supportVersion\":\"1\"}}]}");
    Load();
    ASSERT_EQ(GetXRSubsystemManager().GetCreatableDescriptors().size(), 1u);
    XRLifecycleProvider provider = kProvider;
    provider.Initialize = &ManagedInitialize;
    ASSERT_EQ(GetXRSubsystemManager().RegisterLifecycleProvider("Managed", "m", &provider), 0);
    Creatable(0)->supportVersion.clear();  // loads through its own record
    Creatable(0)->supportName = "Managed";
    ASSERT_NE(GetXRSubsystemManager().CreateSubsystem(Creatable(0)), nullptr);
    // Makes sure the path is long enough for the cut to happen; without this the next checks could
    // not show it.
    ASSERT_GT(Creatable(0)->library->manifestPath.size(), 255u);
    EXPECT_EQ(s_Log.lastPath.size(), 255u);
    EXPECT_EQ(s_Log.lastPath, std::string(Creatable(0)->library->manifestPath.c_str()).substr(0, 255));
}

TEST_F(XRSubsystemManagerTest, LifecycleRegistrationChecksItsArguments)
{
    // The limit from both sides: 127 characters are accepted and 128 refused. The 128-character
    // plug-in does have a manifest with id "one", so its status must be 2 for the length and not 1
    // for a missing match.
    WriteManifest("a", Manifest(std::string(127, 'n'), "ExampleLib", "[{\"id\":\"one\"},{}]"));
    WriteManifest("b", Manifest(std::string(128, 'n'), "ExampleLib", "[{\"id\":\"one\"}]"));
    Load();
    XRLifecycleProvider noStop = kProvider;
    noStop.Stop = nullptr;
    const XRLifecycleProvider noUserData = {nullptr, &PluginInitialize, &PluginStart, &PluginStop, &PluginShutdown};
    XRSubsystemManager& manager = GetXRSubsystemManager();
    struct Case
    {
        std::string plugin, id;
        const XRLifecycleProvider* provider;
        // Expected results: 0 bound, 1 no descriptor matches, 2 bad arguments. An empty id is
        // valid and matches the descriptor declared without one, and "ONE" does not match "one"
        // because ids are case-sensitive.
        int32_t status;
    } cases[] = {
        {std::string(127, 'n'), "one", &noUserData, 0},
        {std::string(127, 'n'), "", &kProvider, 0},
        {std::string(128, 'n'), "one", &kProvider, 2},
        {std::string(127, 'n'), std::string(128, 'i'), &kProvider, 2},
        {std::string(127, 'n'), "one", nullptr, 2},
        {std::string(127, 'n'), "one", &noStop, 2},
        {std::string(127, 'n'), "ONE", &kProvider, 1},
        {"Unknown", "one", &kProvider, 1},
    };
    for (const Case& c : cases)
    {
        // Traces the length and not the name, because the long names differ only in length.
        SCOPED_TRACE(c.plugin.size());
        SCOPED_TRACE(c.id);
        EXPECT_EQ(manager.RegisterLifecycleProvider(c.plugin.c_str(), c.id.c_str(), c.provider), c.status);
    }
    // Bound by the row with the empty id; the rows refused after it left that binding in place.
    EXPECT_EQ(Creatable(1)->lifecycle.Start, &PluginStart) << "the descriptor without id";
}

TEST_F(XRSubsystemManagerTest, StartAndShutdownFollowTheRunningState)
{
    WriteManifest("a", Manifest("Plugin", "ExampleLib", "[{\"id\":\"one\"}]"));
    Load();
    GetXRSubsystemManager().RegisterLifecycleProvider("Plugin", "one", &kProvider);
    XRSubsystem* instance = GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    ASSERT_NE(instance, nullptr);
    // Installed after loading and creation, so the manifest reports stay out of the events
    // compared below.
    SetIAnalytics(&analytics);

    // A failing Start passes the plug-in's status on and leaves the instance stopped, yet the
    // start event is still sent.
    s_Log.startStatus = 3;
    EXPECT_EQ(instance->Start(), 3);
    EXPECT_FALSE(instance->IsRunning());
    EXPECT_EQ(events, std::vector<std::string>{"xrSubsystemStart subsystem=one"});
    s_Log.calls.clear();
    // Stop on an instance that is not running does not reach the plug-in, while Shutdown still
    // calls the plug-in's Shutdown.
    instance->Stop();
    instance->Shutdown();
    EXPECT_EQ(s_Log.calls, std::vector<std::string>{"Shutdown"}) << "stopped: no Stop";

    s_Log.startStatus = 0;
    s_Log.calls.clear();
    EXPECT_EQ(instance->Start(), 0);
    // Starting a running instance returns 0 without calling the plug-in again, which is why the
    // calls below hold a single "Start".
    EXPECT_EQ(instance->Start(), 0);
    EXPECT_TRUE(instance->IsRunning());
    // Shutdown on a running instance stops it first, so the plug-in sees Stop before Shutdown and
    // the stop event is sent.
    instance->Shutdown();
    const std::vector<std::string> calls = {"Start", "Stop", "Shutdown"};
    EXPECT_EQ(s_Log.calls, calls);
    EXPECT_EQ(events.back(), "xrSubsystemStop subsystem=one");
}

TEST_F(XRSubsystemManagerTest, LegacyVRStartCreatesTheFirstMatchingDescriptorPerKind)
{
    // Only "first-Device" should be chosen: the entry before it lacks overrideLegacyVR,
    // "second-Device" comes later, and "other" does not contain the device name.
    WriteManifest("a", Manifest("A", "ExampleLib", "[{\"id\":\"no-override-Device\"},{\"id\":\"first-Device\",\"overrideLegacyVR\":true},"
                                                   "{\"id\":\"second-Device\",\"overrideLegacyVR\":true},{\"id\":\"other\",\"overrideLegacyVR\":true}]"));
    // Its library cannot load, but it is not reached, because an earlier descriptor already served
    // this kind.
    WriteManifest("b", Manifest("B", "MissingLib", "[{\"id\":\"broken-Device\",\"overrideLegacyVR\":true}]"));
    Load();
    for (const char* id : {"first-Device", "second-Device", "no-override-Device"})
        GetXRSubsystemManager().RegisterLifecycleProvider("A", id, &kProvider);
    XRSubsystemManager& manager = GetXRSubsystemManager();
    EXPECT_EQ(manager.StartLegacyVRSubsystems("Device", 0), 0);
    EXPECT_EQ(manager.StartLegacyVRSubsystems("Device", 2), 0) << "the example kind's bit is 1";
    EXPECT_TRUE(manager.GetInstances().empty());

    // Mask 3 asks for bits 1 and 2. Only the example kind is registered, so the result is 1: the
    // kinds created, not the kinds requested.
    EXPECT_EQ(manager.StartLegacyVRSubsystems("Device", 3), 1);
    ASSERT_EQ(manager.GetLegacyVRInstances().size(), 1u);
    EXPECT_EQ(std::string(manager.GetLegacyVRInstances()[0]->GetDescriptor()->id.c_str()), "first-Device");
    EXPECT_EQ(manager.StartLegacyVRSubsystems("device", 1), 0) << "case-sensitive";

    EXPECT_TRUE(manager.StartVRSubsystems());
    EXPECT_TRUE(manager.GetLegacyVRInstances()[0]->IsRunning());
    manager.StopVRSubsystems();
    EXPECT_FALSE(manager.GetLegacyVRInstances()[0]->IsRunning());
    manager.DestroyVRSubsystems();
    EXPECT_TRUE(manager.GetLegacyVRInstances().empty());
    // Destroying the legacy VR subsystems also removes them from the manager's general instance
    // list.
    EXPECT_TRUE(manager.GetInstances().empty());
}

TEST_F(XRSubsystemManagerTest, AFailedLegacyVRCreationIsPrintedWithTheLibraryName)
{
    WriteManifest("a", Manifest("B", "MissingLib", "[{\"id\":\"broken-Device\",\"overrideLegacyVR\":true}]"));
    Load();
    LogCapture log;
    EXPECT_EQ(GetXRSubsystemManager().StartLegacyVRSubsystems("Device", 1), 0);
    // The message names the library, not the plug-in "B" or the descriptor id.
    EXPECT_EQ(log.ConsoleText(), "VR Support: couldn't initialize MissingLib\n");
}

TEST_F(XRSubsystemManagerTest, ExampleValuesArePrintedWithTheirDefaultsAndNullArgumentsAreRefused)
{
    WriteManifest("a", Manifest("Plugin", "ExampleLib", "[{\"id\":\"one\"}]"));
    Load();
    GetXRSubsystemManager().RegisterLifecycleProvider("Plugin", "one", &kProvider);
    XRSubsystem* instance = GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    ASSERT_NE(instance, nullptr);
    {
        LogCapture log;
        EXPECT_EQ(XRExampleSubsystem::PrintValues(instance, "tag"), 0);
        // The name printed is the plug-in's from the manifest, not the id "one". The other values
        // are defaults, as no example provider was registered.
        EXPECT_EQ(log.ConsoleText(), "[tag] name: Plugin\ntheBool:0\ntheFloat:0.000000\ntheString:\ntheDouble:0.000000\n\n");
    }
    {
        LogCapture log;
        const uint8_t value = 1;
        EXPECT_EQ(XRExampleSubsystem::PrintBool(instance, &value), 0);
        // Without a tag there is no bracketed prefix, and only the value passed in is printed.
        EXPECT_EQ(log.ConsoleText(), "name: Plugin\ntheBool:1\n\n");
    }
    LogCapture log;
    EXPECT_EQ(XRExampleSubsystem::PrintValues(instance, nullptr), 2);
    EXPECT_EQ(XRExampleSubsystem::PrintBool(instance, nullptr), 2);
    EXPECT_EQ(XRExampleSubsystem::RegisterExampleProvider(instance, nullptr), 2);
    // Refused calls return 2 before printing anything, so no partial output appears.
    EXPECT_EQ(log.ConsoleText(), "");
}

TEST_F(XRSubsystemManagerTest, TheScriptSideMirrorsCreatableDescriptorsAndLiveInstances)
{
    RecordingXRScriptMirror mirror;
    // Set before the first Load, so even the release of an empty set is recorded.
    SetXRScriptMirror(&mirror);
    WriteManifest("a", Manifest("Plugin", "ExampleLib", "[{\"id\":\"one\"},{\"id\":\"two\"}]"));
    // A support descriptor, there to show that the script side gets no object for it.
    WriteManifest("b", "{\"name\":\"Support\",\"version\":\"3\",\"libraryName\":\"SupportLib\",\"supportsManagedProviders\":true,"
                       "\"examples\":[{\"id\":\"supported\"}]}");
    Load();
    ASSERT_EQ(GetXRSubsystemManager().GetSupportDescriptors().size(), 1u);
    GetXRSubsystemManager().CreateManagedDescriptors();
    GetXRSubsystemManager().RegisterLifecycleProvider("Plugin", "one", &kProvider);
    XRSubsystem* instance = GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    ASSERT_NE(instance, nullptr);
    GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    GetXRSubsystemManager().DestroyAllSubsystems();
    Load();
    // The later creation runs without a mirror, so it must work and add nothing to the recorded
    // calls.
    SetXRScriptMirror(nullptr);
    GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    GetXRSubsystemManager().CreateManagedDescriptors();
    EXPECT_EQ(mirror.calls, (std::vector<std::string>{
                                "clear instances", "clear descriptors",  // the first reading releases an empty set
                                "clear descriptors", "descriptor XRExampleSubsystemDescriptor one", "descriptor XRExampleSubsystemDescriptor two",
                                "instance XRExampleSubsystem one",  // once: the second creation finds the instance
                                "clear instances",
                                "clear instances", "clear descriptors",  // the second reading
                            }));
}

TEST_F(XRSubsystemManagerTest, APluginShippedAsALibraryOfTheLibraryFolderIsOpenedWhenNoClassAnswers)
{
    // The native library binds its provider while it is being opened, so the interface it uses has
    // to be published before that.
    GetXRSubsystemManager().RegisterProviderInterfaces();
    WriteManifest("a", "{\"name\":\"NativePlugin\",\"version\":\"1\",\"libraryName\":\"NativeExamplePlugin\",\"examples\":[{\"id\":\"native\"}]}");
    Load();
    ASSERT_EQ(GetXRSubsystemManager().GetCreatableDescriptors().size(), 1u);
    // This failure is not final: the same descriptor is created below once a library folder is
    // set.
    EXPECT_EQ(GetXRSubsystemManager().CreateSubsystem(Creatable(0)), nullptr) << "no class and no library folder";

    SetXRLibraryFolder(NUVRO_XR_TEST_LIBRARY_FOLDER);
    XRSubsystem* instance = GetXRSubsystemManager().CreateSubsystem(Creatable(0));
    // Reset before the assertion, so a failed creation does not leave the folder set for later
    // tests.
    SetXRLibraryFolder(nullptr);
    ASSERT_NE(instance, nullptr) << "the library bound its provider when it was opened";
    // The reference stays valid after the instance is destroyed, because the library belongs to
    // the record and not to the instance.
    const XRLibrary& library = Creatable(0)->library->library;
    EXPECT_TRUE(library.IsLoaded());
    ASSERT_NE(library.GetHandle(), nullptr);
    typedef int32_t (*Reader)();
    // These pointers lead into the opened library, so both functions must be called before
    // DestroySubsystem unloads it.
    auto bindStatus = reinterpret_cast<Reader>(FindXRLibrarySymbol(library.GetHandle(), "XRTestPluginBindStatus"));
    auto initializes = reinterpret_cast<Reader>(FindXRLibrarySymbol(library.GetHandle(), "XRTestPluginInitializes"));
    ASSERT_NE(bindStatus, nullptr);
    ASSERT_NE(initializes, nullptr);
    EXPECT_EQ(bindStatus(), 0);
    const int32_t initialized = initializes();
    EXPECT_GE(initialized, 1);

    GetXRSubsystemManager().DestroySubsystem(instance);
    // This was the library's only instance, so destroying it unloads the library and clears the
    // handle.
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetHandle(), nullptr);
    EXPECT_EQ(s_Log.loads, 0) << "no class was asked to load it";
}
