/*
 * Calls the device bindings the way scripts do, through InternalCall objects that name a script
 * method, and checks what arrives at the shell, the crash reporter, the screen manager and the
 * player settings. The base fixture supplies a temporary home folder, cleared caches and
 * registered calls, and takes the global hooks down afterwards. Screen managers, keyboard
 * controllers, movie players and counters are process-wide here, so a test that installs a local
 * object depends on its being withdrawn again. One test forks, because the call it checks ends the
 * process.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CrashKit/CrashKitReport.h"
#include "Platform/CrashKit/CrashKitReporter.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/RecordingKeyboardController.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;
using StringArray = ScriptRuntime::Array<Ref<System::String>>;
using KeyboardArguments = TouchScreenKeyboard_InternalConstructorHelperArguments;

// Resolved as script code resolves them: by name and signature, raising on a mismatch.
InternalCall<Ref<StringArray>()> s_GetReports("NuvroEngine.CrashReport::GetReports");
// These objects are built at program start, while the calls are registered in SetUp, so they can
// be used only from inside a test. The second argument is an output that is written on success and
// left alone on failure.
InternalCall<Ref<System::String>(Ref<System::String>, double*)> s_GetReportData("NuvroEngine.CrashReport::GetReportData");
InternalCall<void(Ref<System::String>, Ref<System::String>, Ref<System::String>)> s_UnhandledException(
    "NuvroEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler");
InternalCall<bool(Ref<System::String>, ColorRGBAf*, int32_t, int32_t)> s_PlayMovie("NuvroEngine.Handheld::PlayFullScreenMovie_Bindings_Injected");
InternalCall<void()> s_StartIndicator("NuvroEngine.Handheld::StartActivityIndicator");
InternalCall<void()> s_StopIndicator("NuvroEngine.Handheld::StopActivityIndicator");
InternalCall<void(int32_t)> s_SetIndicatorStyle("NuvroEngine.Handheld::SetActivityIndicatorStyleImpl_Bindings");
InternalCall<int32_t()> s_ScreenWidth("NuvroEngine.Screen::get_width");
InternalCall<int32_t()> s_ScreenHeight("NuvroEngine.Screen::get_height");
InternalCall<float()> s_ScreenDPI("NuvroEngine.Screen::get_dpi");
InternalCall<void(int32_t)> s_RequestOrientation("NuvroEngine.Screen::RequestOrientation");
InternalCall<int32_t()> s_GetScreenOrientation("NuvroEngine.Screen::GetScreenOrientation");
InternalCall<void(int32_t)> s_SetSleepTimeout("NuvroEngine.Screen::set_sleepTimeout");
InternalCall<void(int32_t, bool)> s_SetOrientationEnabled("NuvroEngine.Screen::SetOrientationEnabled");
// A struct result comes back through a pointer that the caller provides, which is why the call
// itself returns void.
InternalCall<void(ScreenResolution*)> s_CurrentResolution("NuvroEngine.Screen::get_currentResolution_Injected");
InternalCall<void(Rectf*)> s_SafeArea("NuvroEngine.Screen::get_safeArea_Injected");
InternalCall<void(bool)> s_CursorVisible("NuvroEngine.Cursor::set_visible");
InternalCall<int32_t()> s_GetCursorLock("NuvroEngine.Cursor::get_lockState");
InternalCall<void(int32_t)> s_SetCursorLock("NuvroEngine.Cursor::set_lockState");
InternalCall<Ref<System::String>()> s_OperatingSystem("NuvroEngine.SystemInfo::GetOperatingSystem");
InternalCall<int32_t()> s_PhysicalMemory("NuvroEngine.SystemInfo::GetPhysicalMemoryMB");
InternalCall<Ref<System::String>()> s_DeviceIdentifier("NuvroEngine.SystemInfo::GetDeviceUniqueIdentifier");
InternalCall<Ref<System::String>()> s_DeviceName("NuvroEngine.SystemInfo::GetDeviceName");
InternalCall<Ref<System::String>()> s_DeviceModel("NuvroEngine.SystemInfo::GetDeviceModel");
InternalCall<int32_t()> s_OperatingSystemFamily("NuvroEngine.SystemInfo::GetOperatingSystemFamily()");
InternalCall<int32_t()> s_DeviceType("NuvroEngine.SystemInfo::GetDeviceType()");
InternalCall<int32_t()> s_SystemLanguage("NuvroEngine.Application::get_systemLanguage");
InternalCall<int32_t()> s_Reachability("NuvroEngine.Application::get_internetReachability");
// The returned pointer is the handle of a native keyboard object. The calls below that take an
// IntPtr expect it, and s_DestroyKeyboard ends its life.
InternalCall<System::IntPtr(KeyboardArguments*, Ref<System::String>, Ref<System::String>)> s_OpenKeyboard(
    "NuvroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper");
InternalCall<void(System::IntPtr)> s_DestroyKeyboard("NuvroEngine.TouchScreenKeyboard::Internal_Destroy");
InternalCall<Ref<System::String>(System::IntPtr)> s_GetText("NuvroEngine.TouchScreenKeyboard::get_text");
InternalCall<void(System::IntPtr, Ref<System::String>)> s_SetText("NuvroEngine.TouchScreenKeyboard::set_text");
InternalCall<bool(System::IntPtr)> s_GetActive("NuvroEngine.TouchScreenKeyboard::get_active");
InternalCall<void(System::IntPtr, bool)> s_SetActive("NuvroEngine.TouchScreenKeyboard::set_active");
InternalCall<int32_t(System::IntPtr)> s_GetStatus("NuvroEngine.TouchScreenKeyboard::get_status");
InternalCall<void(System::IntPtr, int32_t)> s_SetCharacterLimit("NuvroEngine.TouchScreenKeyboard::set_characterLimit");
InternalCall<bool(System::IntPtr)> s_GetDone("NuvroEngine.TouchScreenKeyboard::GetDone");
InternalCall<void(bool)> s_SetHideInput("NuvroEngine.TouchScreenKeyboard::set_hideInput");
InternalCall<bool()> s_GetVisible("NuvroEngine.TouchScreenKeyboard::get_visible");
InternalCall<void(int32_t*, int32_t*)> s_GetSelection("NuvroEngine.TouchScreenKeyboard::GetSelection");
InternalCall<void(int32_t, int32_t)> s_SetSelection("NuvroEngine.TouchScreenKeyboard::SetSelection");

// A null string becomes "<null>" so that a comparison can tell it from an empty one: where a test
// expects "", a null result fails.
std::string Utf8(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text.Get()->ToUtf8() : std::string("<null>");
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk before the next call looks for them.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary mode keeps the report's bytes unchanged. A file that can't be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A report of the crash kit holding only its time stamp, 1700000000.
std::string TimestampOnlyReport()
{
    return std::string("TVRK\x01\x08\x80\xE2\xCF\xAA\x06", 11);
}

// Raises the ArgumentNullException's parameter name, or "" when nothing was raised.
template<typename F>
std::string ArgumentNullParameterOf(F call)
{
    // One string tells three outcomes apart: the parameter's name when the call threw, "<no
    // parameter>" when the exception carries none, and "" when the call came back normally.
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        // The cast is unchecked, so use this helper only with calls whose script exception is an
        // ArgumentException or derives from it.
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        return thrown->m_ParamName.Get() != nullptr ? thrown->m_ParamName->ToUtf8() : std::string("<no parameter>");
    }
    return "";
}

// Runs each test against its own home folder, so the crash reporter works on files the test made
// and not on those of the machine's user. Derived fixtures extend SetUp, TearDown or
// RegisterTestClasses and have to call the version here as well.
class DeviceBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Copied into a string at once, because the pointer getenv returns may stop being valid
        // when setenv changes the variable below.
        m_PreviousHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
        m_Home = TestEnvironment::MakeTempFolder("home");
        setenv("HOME", m_Home.c_str(), 1);
        // The resets come after HOME has changed, so that a path or fact remembered from an
        // earlier test isn't used with the new folder.
        ResetPlatformServiceCaches();
        CrashReporter::ResetForTests();
        RegisterDeviceInternalCalls();
    }
    void TearDown() override
    {
        // Hooks go first, while the script host is still up. The keyboard test registers a
        // controller that lives in its own body and leaves clearing it to this method.
        SetFatalExceptionTrap(nullptr);
        SetKeyboardController(nullptr);
        ResetPlatformEvents();
        CrashReporter::ResetForTests();
        setenv("HOME", m_PreviousHome.c_str(), 1);
        // Repeated after HOME is restored, so that nothing cached under the temporary folder
        // carries over to the next test.
        ResetPlatformServiceCaches();
        ScriptHostTest::TearDown();
    }
    std::string Reports() const { return m_Home + "/Library/Caches/CrashReports"; }
    // Not part of SetUp, because the crash report test first needs to see what listing gives while
    // the folder is absent.
    void MakeReportsFolder() const
    {
        // mkdir creates one level at a time, so the parents have to come before the folder itself.
        // Its result is ignored, which lets a level that already exists pass.
        for (const std::string& folder : {m_Home + "/Library", m_Home + "/Library/Caches", Reports()})
            mkdir(folder.c_str(), 0700);
    }

    std::string m_Home;
    std::string m_PreviousHome;
};

TEST_F(DeviceBindingsTest, CrashReportsAreListedAndReadByName)
{
    Ref<StringArray> none = s_GetReports();
    ASSERT_NE(none.Get(), nullptr);   // an empty array, not null, without the folder
    EXPECT_EQ(none.Get()->Length(), 0);

    MakeReportsFolder();
    // One file parses and the other doesn't. Both are expected in the list, since listing goes by
    // file and the content matters only when a report is read.
    WriteFile(Reports() + "/crash-1700000000.tovrek", TimestampOnlyReport());
    WriteFile(Reports() + "/crash-pending.tovrek", "not a report");
    Ref<StringArray> names = s_GetReports();
    ASSERT_EQ(names.Get()->Length(), 2);
    EXPECT_EQ(Utf8((*names.Get())[0]), "crash-1700000000.tovrek");
    EXPECT_EQ(Utf8((*names.Get())[1]), "crash-pending.tovrek");

    // Starts at a value no report here holds, so the check below proves that the call wrote the
    // time. 1700000000 is a whole number that a double holds exactly, so comparing with EXPECT_EQ
    // is sound.
    double time = -1.0;
    const Ref<System::String> text = s_GetReportData(System::String::New("crash-1700000000.tovrek"), &time);
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_FALSE(Utf8(text).empty());
    EXPECT_EQ(time, 1700000000.0);

    // Names outside the folder's list, a report that does not parse and a null name give
    // null with the reporter's line, and leave the time alone.
    const char* const refused[] = {"crash-pending.tovrek", "missing.tovrek", "../crash-1700000000.tovrek", "/etc/passwd", ".", nullptr};
    for (const char* name : refused)
    {
        // A new capture for each name keeps its console text apart from the others, so the
        // comparison below also proves that the line is printed exactly once per refusal.
        LogCapture log;
        // Set again on each pass: a write made for one name would otherwise go unnoticed or be
        // blamed on the next.
        time = -7.0;
        const Ref<System::String> result = s_GetReportData(name != nullptr ? System::String::New(name) : Ref<System::String>(), &time);
        EXPECT_EQ(result.Get(), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ(time, -7.0);
        EXPECT_EQ(log.ConsoleText(), "CrashReporter: failed to init crash report\n");
    }
}

// Global because the trap is installed as a plain function, which has nowhere else to keep its
// count.
int s_Traps = 0;
void CountTrap()
{
    ++s_Traps;
}

// The same call is made from a worker and then from the main thread, with a counting trap in place
// of the one that ends the process. The count has to stay at 0 after the first and reach 1 after
// the second.
TEST_F(DeviceBindingsTest, AnUnhandledExceptionStopsTheGameOnlyOnTheMainThread)
{
    s_Traps = 0;
    SetFatalExceptionTrap(&CountTrap);
    std::thread worker([] {
        // The worker attaches to the script runtime before it creates its first script string.
        ScriptRuntime::AttachCurrentThread();
        s_UnhandledException(System::String::New("Worker"), Ref<System::String>(), Ref<System::String>());
    });
    // Joining before the count is read means the worker's call has finished and the plain int
    // needs no lock.
    worker.join();
    EXPECT_EQ(s_Traps, 0);
    s_UnhandledException(System::String::New("InvalidOperationException"), Ref<System::String>(), Ref<System::String>());
    EXPECT_EQ(s_Traps, 1);
}

// The call ends the process, so it runs in a forked child. The parent then checks how the child
// died and parses the report it left on disk.
TEST_F(DeviceBindingsTest, AnUnhandledExceptionLeavesACrashReportWithItsTexts)
{
    // Taken before the fork: the child inherits HOME, so parent and child mean the same file.
    const std::string live = CrashReporter::LiveReportPath().c_str();
    // Empties the stdio buffers first. Otherwise the child would hold a copy of the pending
    // output, which could then appear twice.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child leaves through _exit, which skips the exit handlers and test output it
        // inherited. Code 3 means that reporting didn't start and code 4 that the call returned,
        // and the parent's failure message prints whichever it was.
        if (!CrashReporter::StartCrashReporting())
            _exit(3);
        s_UnhandledException(System::String::New("NullReferenceException"), System::String::New("Object reference not set"),
                             System::String::New("Game.Shop.Open ()"));
        _exit(4);   // the call does not return
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // A trap instruction ends the process with either signal, depending on the processor, so both
    // are accepted.
    EXPECT_TRUE(WTERMSIG(status) == SIGILL || WTERMSIG(status) == SIGTRAP) << WTERMSIG(status);

    // The file outlives the child, so its texts can be compared here with the three strings passed
    // to the call.
    const std::string bytes = ReadFile(live);
    CrashKitReport report;
    std::string error;
    ASSERT_TRUE(ParseCrashKitReport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), report, error)) << error;
    EXPECT_TRUE(report.hasManagedException);
    EXPECT_EQ(report.exceptionType, "NullReferenceException");
    EXPECT_EQ(report.exceptionMessage, "Object reference not set");
    EXPECT_EQ(report.exceptionStackTrace, "Game.Shop.Open ()");
}

// The movie callbacks capture nothing and leave what they were given in these two globals.
std::string s_MoviePath;
float s_MovieBackground[4];

TEST_F(DeviceBindingsTest, AMovieRequestReachesTheShellWithItsColourInEightBits)
{
    // The second callback copies the path and the four colour parts, because the pointers it
    // receives belong to the caller. The two mode arguments aren't recorded, so this test says
    // nothing about them.
    const FullScreenMoviePlayer player = {[] { return false; },
                                          [](const char* path, const float background[4], int32_t, int32_t) {
                                              s_MoviePath = path;
                                              for (int i = 0; i < 4; ++i)
                                                  s_MovieBackground[i] = background[i];
                                          }};
    SetFullScreenMoviePlayer(&player);
    // The parts cover a value above the range, one below it, one that falls halfway between two
    // steps (0.5 * 255 = 127.5) and one that lands on a step (0.2 * 255 = 51).
    ColorRGBAf background(1.5f, -0.25f, 0.5f, 0.2f);
    EXPECT_TRUE(s_PlayMovie(System::String::New("Movies/Intro.mp4"), &background, 1, 2));
    EXPECT_EQ(s_MoviePath, "Movies/Intro.mp4");
    // Clamped, scaled to 255 and rounded half up: 255, 0, 128, 51.
    EXPECT_FLOAT_EQ(s_MovieBackground[0], 1.0f);
    EXPECT_FLOAT_EQ(s_MovieBackground[1], 0.0f);
    EXPECT_FLOAT_EQ(s_MovieBackground[2], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(s_MovieBackground[3], 51.0f / 255.0f);

    // A marker that the callback would overwrite. The call still answers true without a path, so
    // its result doesn't tell whether a movie was played.
    s_MoviePath = "untouched";
    EXPECT_TRUE(s_PlayMovie(Ref<System::String>(), &background, 1, 2));   // no path: nothing plays
    EXPECT_EQ(s_MoviePath, "untouched");
    // The registered player is a local, so it's withdrawn before the body ends. The checks above
    // are EXPECTs, which don't return early, so this line is reached even when one fails.
    SetFullScreenMoviePlayer(nullptr);
}

int s_IndicatorStarts = 0;
int s_IndicatorStops = 0;

// Adds what the indicator test needs beyond the base: the PlayerSettings class, so that a settings
// object can be created, and the removal of the indicator callbacks afterwards.
class HandheldIndicatorTest : public DeviceBindingsTest
{
protected:
    void RegisterTestClasses() override
    {
        DeviceBindingsTest::RegisterTestClasses();
        RegisterPlayerSettingsClass();
    }
    void TearDown() override
    {
        // A default-constructed set has no callbacks, which returns the shell to the state in
        // which start and stop do nothing.
        SetActivityIndicatorCalls(ActivityIndicatorCalls());
        DeviceBindingsTest::TearDown();
    }
};

// The scripts' start and stop reach the shell's indicator calls (nothing without them); the
// style goes to the player settings the next start reads.
TEST_F(HandheldIndicatorTest, TheScriptsIndicatorCallsReachTheShellAndTheSettings)
{
    // The first round runs with no callbacks and no settings object, and has to pass without
    // effect. Were its start and stop held back and delivered later, the totals below would be 3
    // and 2 instead of 2 and 1.
    s_IndicatorStarts = s_IndicatorStops = 0;
    s_StartIndicator();
    s_StopIndicator();
    s_SetIndicatorStyle(2);
    ActivityIndicatorCalls calls;
    calls.start = [] { ++s_IndicatorStarts; };
    calls.stop = [] { ++s_IndicatorStops; };
    SetActivityIndicatorCalls(calls);
    // Two starts in a row give two calls: starts aren't merged or balanced against stops.
    s_StartIndicator();
    s_StartIndicator();
    s_StopIndicator();
    EXPECT_EQ(s_IndicatorStarts, 2);
    EXPECT_EQ(s_IndicatorStops, 1);

    // The class is initialised before an object of it is created, and the object becomes the
    // player settings only once it's registered with SetManagerInContext. From then on the style
    // call has somewhere to write.
    InitializePlayerSettingsClass();
    PlayerSettings* settings = NewObject<PlayerSettings>();
    SetManagerInContext(kPlayerSettings, settings);
    s_SetIndicatorStyle(1);
    EXPECT_EQ(settings->m_IosShowActivityIndicatorOnLoading, 1);
    // Unregistered before it's destroyed, so that the context never points at a dead settings
    // object.
    SetManagerInContext(kPlayerSettings, nullptr);
    Object::DestroyPersistentAware(settings);
    ClearRenamedSerializedFields();
}

// Builds the two native records by hand, as a script notification would hold them, and passes
// their addresses to the release calls.
TEST_F(DeviceBindingsTest, NotificationRecordsReleaseTheirObjectAndAreFreed)
{
    InternalCall<void(intptr_t)> destroyLocal("NuvroEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)");
    InternalCall<void(intptr_t)> destroyRemote("NuvroEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)");
    FoundationObjectRef localObject = FoundationObject::StringWithUTF8String("local");
    FoundationObjectRef remoteObject = FoundationObject::StringWithUTF8String("remote");
    // A weak pointer watches the object without keeping it alive. Once the strong reference has
    // moved into the record, the record is the sole owner, so expired() turns true only if the
    // release let go of it.
    const std::weak_ptr<const FoundationObject> localHeld = localObject;
    const std::weak_ptr<const FoundationObject> remoteHeld = remoteObject;
    // Allocated under kMemDefault and built with placement new, because the release call runs the
    // destructor itself and then frees the memory under that same label. A record made with plain
    // new wouldn't match.
    void* localMemory = AllocateLabeled(sizeof(LocalNotificationWrapper), kMemDefault, alignof(LocalNotificationWrapper), __FILE__, __LINE__);
    LocalNotificationWrapper* local = new (localMemory) LocalNotificationWrapper{std::move(localObject)};
    void* remoteMemory = AllocateLabeled(sizeof(RemoteNotificationWrapper), kMemDefault, alignof(RemoteNotificationWrapper), __FILE__, __LINE__);
    RemoteNotificationWrapper* remote = new (remoteMemory) RemoteNotificationWrapper{std::move(remoteObject)};
    // Zero stands for a notification without a native record and has to be ignored.
    destroyLocal(0);
    destroyRemote(0);
    destroyLocal(reinterpret_cast<intptr_t>(local));
    destroyRemote(reinterpret_cast<intptr_t>(remote));
    EXPECT_TRUE(localHeld.expired());
    EXPECT_TRUE(remoteHeld.expired());
}

TEST_F(DeviceBindingsTest, ScriptsSeeTheDevicesFacts)
{
    // The facts come from a made-up device profile, so the answers don't depend on the machine
    // running the test. Fields not set here, such as the vendor identifier, keep the profile's
    // defaults.
    DeviceProfile profile;
    profile.model = "iPad7,5";
    profile.name = "";   // the system does not tell
    profile.systemVersion = "13.2.3";
    profile.languages = {"pt-BR"};
    profile.physicalMemoryMB = 2048;
    SetDeviceProfile(profile);
    // Facts may already be cached from an earlier profile, so the caches are cleared after the new
    // one is in place. The same is done at the end, once the default profile is back.
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();

    EXPECT_EQ(Utf8(s_OperatingSystem()), "iOS 13.2.3");
    EXPECT_EQ(s_PhysicalMemory(), 2048);
    EXPECT_EQ(Utf8(s_DeviceModel()), "iPad7,5");
    EXPECT_EQ(s_DeviceType(), 1) << "hand-held on every device";
    EXPECT_EQ(s_OperatingSystemFamily(), 0);
    // The empty name in the profile reaches scripts as a null string, not as "".
    EXPECT_EQ(s_DeviceName().Get(), nullptr);
    EXPECT_EQ(Utf8(s_DeviceIdentifier()), profile.vendorIdentifier);
    // The answer expected when pt-BR is the profile's one language.
    EXPECT_EQ(s_SystemLanguage(), 28);
    // This answer depends on the network of the machine running the test, so only its range is
    // checked.
    const int32_t reachability = s_Reachability();
    EXPECT_TRUE(reachability >= 0 && reachability <= 2) << reachability;

    ResetDeviceProfile();
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();
}

TEST_F(DeviceBindingsTest, ScriptsSeeTheScreenManagersAnswers)
{
    // No screen manager yet: a screen of no size.
    EXPECT_EQ(s_ScreenWidth(), 0);
    // Filled with ones so that a zero afterwards shows that the call wrote the struct.
    ScreenResolution resolution{1, 1, 1};
    s_CurrentResolution(&resolution);
    EXPECT_EQ(resolution.width, 0);

    // Clears any surface size left by another test, which the safe area check before the first
    // report relies on.
    ResetIosScreenState();
    ScreenManagerIPhone screen;
    SetScreenManager(&screen);
    Rectf area(1.0f, 1.0f, 1.0f, 1.0f);
    s_SafeArea(&area);   // before the first surface report
    EXPECT_EQ(area.width, 0.0f);
    // Plays the shell's part by reporting a surface. Width, height, orientation and current
    // resolution then follow from this one report.
    NuvroUpdateScreenSize(1125, 2436, kPortrait);
    EXPECT_EQ(s_ScreenWidth(), 1125);
    EXPECT_EQ(s_ScreenHeight(), 2436);
    EXPECT_EQ(s_ScreenDPI(), 458.0f);
    EXPECT_EQ(s_GetScreenOrientation(), kPortrait);
    s_CurrentResolution(&resolution);
    EXPECT_EQ(resolution.width, 1125);
    EXPECT_EQ(resolution.height, 2436);

    // The request is kept for the shell to pick up, so the test reads it back from the shell's
    // side.
    s_RequestOrientation(kLandscapeLeft);
    EXPECT_TRUE(NuvroHasOrientationRequest());
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kLandscapeLeft);
    // Switched on and then off, so that at least one of the two checks fails if the call does
    // nothing, whatever the flag was before.
    s_SetOrientationEnabled(kAutorotateToLandscapeRight, true);
    EXPECT_TRUE(screen.IsOrientationEnabled(kAutorotateToLandscapeRight));
    s_SetOrientationEnabled(kAutorotateToLandscapeRight, false);
    EXPECT_FALSE(screen.IsOrientationEnabled(kAutorotateToLandscapeRight));
    s_SetSleepTimeout(-1);
    EXPECT_FALSE(NuvroIsIdleTimerEnabled());
    s_SetSleepTimeout(30);
    EXPECT_TRUE(NuvroIsIdleTimerEnabled());
    // Turns the idle timer off again first. After the 30 above it was already on, and the check
    // for -2 would have passed without the call doing anything.
    s_SetSleepTimeout(-1);
    s_SetSleepTimeout(-2);
    EXPECT_TRUE(NuvroIsIdleTimerEnabled()) << "only -1 keeps the device awake; -2 is as 0";

    // The cursor: the scripts' lock mode is kept even while a pause suppresses it.
    s_CursorVisible(false);
    s_SetCursorLock(1);
    EXPECT_EQ(s_GetCursorLock(), 1);
    // Two values are kept apart: the mode scripts asked for, which stays 1, and the mode applied
    // to the device, which drops to 0 during the pause.
    screen.SetCursorLockAllowed(false, kCursorLockSuppressedPaused);
    EXPECT_EQ(s_GetCursorLock(), 1);
    EXPECT_EQ(screen.GetAppliedCursorLockMode(), 0);
    screen.SetCursorLockAllowed(true, kCursorLockSuppressedPaused);
    s_SetCursorLock(0);
    EXPECT_EQ(s_GetCursorLock(), 0);

    // The manager is a local, so it's withdrawn before the body ends. The calls after it check
    // that reading gives 0 and that setting a mode is ignored.
    SetScreenManager(nullptr);
    EXPECT_EQ(s_GetCursorLock(), 0);  // no screen manager: free
    s_SetCursorLock(2);
    ResetIosScreenState();
}

// Follows one script keyboard from opening to release against a controller that records what it's
// told. The controller has to be installed before the keyboard is opened.
TEST_F(DeviceBindingsTest, AScriptKeyboardDrivesTheShellsKeyboard)
{
    RecordingKeyboardController shell;
    SetKeyboardController(&shell);
    // The first value comes back below as the keyboard type 3 and the last as the character limit
    // 16.
    KeyboardArguments arguments{3, 1, 0, 1, 0, 16};
    const System::IntPtr keyboard = s_OpenKeyboard(&arguments, System::String::New("Ada"), System::String::New("Your name"));
    ASSERT_NE(keyboard.m_value, nullptr);
    EXPECT_EQ(shell.text, "Ada");
    EXPECT_EQ(shell.placeholder, "Your name");
    EXPECT_EQ(shell.type, 3);
    EXPECT_TRUE(shell.secure);
    EXPECT_FALSE(shell.multiline);
    EXPECT_EQ(shell.limit, 16);
    EXPECT_FALSE(shell.active);   // shown at the next repaint, not inside the call
    // Runs the queued request to show the keyboard, as the next repaint would.
    ProcessShellRequests();
    EXPECT_TRUE(s_GetActive(keyboard));
    EXPECT_TRUE(s_GetVisible());

    // The text is read back through the binding, so setting and getting are checked as a pair.
    s_SetText(keyboard, System::String::New("Grace"));
    EXPECT_EQ(Utf8(s_GetText(keyboard)), "Grace");
    s_SetCharacterLimit(keyboard, 5);
    EXPECT_EQ(shell.limit, 5);
    s_SetHideInput(true);
    EXPECT_TRUE(shell.hidden);
    s_SetSelection(1, 3);
    int32_t start = 0, length = 0;
    s_GetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);

    EXPECT_EQ(s_GetStatus(keyboard), 0);
    EXPECT_FALSE(s_GetDone(keyboard));
    // Sets the shell's status directly, as if editing had ended. Status 0 above isn't done; 1 is.
    shell.status = 1;
    EXPECT_TRUE(s_GetDone(keyboard));
    // Unlike the other calls on a keyboard, this one accepts a null handle and answers false.
    EXPECT_FALSE(s_GetDone(System::IntPtr{nullptr}));
    s_SetActive(keyboard, false);
    EXPECT_FALSE(shell.active);

    // Freeing the script keyboard's peer leaves the keyboard on screen alone.
    s_SetActive(keyboard, true);
    s_DestroyKeyboard(keyboard);
    EXPECT_TRUE(shell.active);
    s_DestroyKeyboard(System::IntPtr{nullptr});
}

// A null handle has to raise an exception that names the self parameter, in place of reaching
// native code. No controller is installed here, which the second half makes use of.
TEST_F(DeviceBindingsTest, KeyboardCallsWithoutAPeerRaiseForTheSelfPointer)
{
    const System::IntPtr none{nullptr};
    EXPECT_EQ(ArgumentNullParameterOf([&] { s_GetText(none); }), "_nuvro_self");
    EXPECT_EQ(ArgumentNullParameterOf([&] { s_SetText(none, System::String::New("x")); }), "_nuvro_self");
    EXPECT_EQ(ArgumentNullParameterOf([&] { s_GetActive(none); }), "_nuvro_self");
    EXPECT_EQ(ArgumentNullParameterOf([&] { s_SetActive(none, true); }), "_nuvro_self");
    EXPECT_EQ(ArgumentNullParameterOf([&] { s_GetStatus(none); }), "_nuvro_self");
    EXPECT_EQ(ArgumentNullParameterOf([&] { s_SetCharacterLimit(none, 3); }), "_nuvro_self");

    // Without the shell's keyboard a script keyboard reads as cancelled.
    KeyboardArguments arguments{0, 0, 0, 0, 0, 0};
    // Both strings are null and arrive as empty text, so get_text further down gives "" and not
    // null.
    const System::IntPtr keyboard = s_OpenKeyboard(&arguments, Ref<System::String>(), Ref<System::String>());
    EXPECT_EQ(s_GetStatus(keyboard), 2);
    EXPECT_TRUE(s_GetDone(keyboard));
    EXPECT_FALSE(s_GetActive(keyboard));
    EXPECT_EQ(Utf8(s_GetText(keyboard)), "");
    s_DestroyKeyboard(keyboard);
}
// No screen manager is installed here: the display sizes have to come from the reported surface
// alone.
TEST_F(DeviceBindingsTest, TheDisplayIsTheMainSurfaceAndMapsNoPointer)
{
    ResetIosScreenState();
    NuvroUpdateScreenSize(1125, 2436, kPortrait);
    // FindInternalCall hands back a plain function pointer, or null when it finds no match, so the
    // pointers are asserted before use.
    auto* system = ScriptRuntime::FindInternalCall<void(System::IntPtr, int32_t*, int32_t*)>("NuvroEngine.Display::GetSystemExtImpl");
    auto* rendering = ScriptRuntime::FindInternalCall<void(System::IntPtr, int32_t*, int32_t*)>("NuvroEngine.Display::GetRenderingExtImpl");
    auto* relative = ScriptRuntime::FindInternalCall<int32_t(int32_t, int32_t, int32_t*, int32_t*)>("NuvroEngine.Display::RelativeMouseAtImpl");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(rendering, nullptr);
    ASSERT_NE(relative, nullptr);
    // Only the address matters: it gives the calls a handle that isn't null.
    int32_t display = 0;
    int32_t width = -1, height = -1;
    system(System::IntPtr{&display}, &width, &height);
    EXPECT_EQ(width, 1125);
    EXPECT_EQ(height, 2436);
    // Back to -1, so that the second call can't pass on the numbers the first one wrote.
    width = height = -1;
    rendering(System::IntPtr{&display}, &width, &height);
    EXPECT_EQ(width, 1125);
    EXPECT_EQ(height, 2436);
    width = height = -1;
    system(System::IntPtr{nullptr}, &width, &height);
    rendering(System::IntPtr{nullptr}, &width, &height);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    // Starts at 7 to show that both outputs are overwritten with 0, whatever position is asked
    // for.
    int32_t x = 7, y = 7;
    EXPECT_EQ(relative(300, 400, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ResetIosScreenState();
}
} // namespace
