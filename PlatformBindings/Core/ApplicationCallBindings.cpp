// The application calls of the script API beside the data paths (Runtime/Application)
// and the system language and reachability (PlatformBindings/Device): quitting,
// the play state, the platform, the bundle's texts, opening a URL, the frame rate and
// the loading thread's priority. Main thread.

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/ShellQueries.h"
#include "Runtime/Application/AdvertisingIdentifier.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "PlatformBindings/Core/ApplicationCallBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/PlatformIdentity.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"

namespace
{
using ScriptTextRef = ScriptRuntime::Ref<System::String>;

ScriptTextRef NewApplicationText(const std::string& text)
{
    return System::String::New(text);
}

void Application_CUSTOM_Quit(int32_t exitCode)
{
    GetInputManager().QuitApplication(exitCode);
}

bool Application_Get_Custom_PropIsPlaying()
{
    return IsPlayModeActive();
}

int32_t Application_Get_Custom_PropPlatform()
{
    return GetRuntimePlatform();
}

// The application runs in the background or not at all on this platform.
void Application_Set_Custom_PropRunInBackground(bool) {}

ScriptTextRef Application_Get_Custom_PropNuvroVersion()
{
    // The version alone, without the revision that follows it.
    const std::string withRevision = GetEngineVersionWithRevision();
    return NewApplicationText(withRevision.substr(0, withRevision.find(' ')));
}

ScriptTextRef Application_Get_Custom_PropVersion()
{
    return NewApplicationText(ApplicationInfo::Instance().GetBundleVersion().c_str());
}

ScriptTextRef Application_Get_Custom_PropIdentifier()
{
    return NewApplicationText(ApplicationInfo::Instance().GetBundleIdentifier().c_str());
}

ScriptTextRef Application_Get_Custom_PropCloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return NewApplicationText(settings != nullptr ? settings->m_CloudProjectId.c_str() : "");
}

void Application_CUSTOM_OpenURL(ScriptingStringPtr url)
{
    ScriptStringArgument text(url);
    NuvroOpenURL(text.GetString());
}

void Application_Set_Custom_PropTargetFrameRate(int32_t framesPerSecond)
{
    SetTargetFrameRate(framesPerSecond);
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int32_t priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

} // namespace

void RegisterApplicationCallInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ApplicationCalls, NUVRO_APPLICATION_APPLICATION_CALL_CALLS);
}
