/*
 * Keeps the VR device definitions that plug-ins register, and creates, swaps and tears down the
 * single device built from one of them. Plug-ins register through a published function table, and
 * only names the enabled-names source lists are kept. Before the graphics device exists the
 * registry creates a device without initialising it. Once graphics are up or the player starts, it
 * initialises that device or works through the requested list until one succeeds. Load requests
 * made later are only recorded, and the frame update carries them out. Free handler functions
 * connect the engine's events to the one registry instance and do nothing while it is absent.
 */
#include "Modules/XR/VR/VRDeviceRegistry.h"

#include <cstring>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"
#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRDeviceShim.h"

namespace
{
constexpr size_t kDeviceNameBytes = sizeof(VRDeviceDefinition::name);

// A definition's name, never read past its field even when the plug-in left it
// unterminated.
std::string_view NameOf(const VRDeviceDefinition& definition)
{
    return std::string_view(definition.name, strnlen(definition.name, kDeviceNameBytes));
}

// Only A to Z are folded, whatever the locale; bytes above ASCII must match exactly.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Built on first use, so a registration that runs during static initialisation finds the array
// ready whatever the order of the source files.
dynamic_array<VRDeviceDefinition>& Definitions()
{
    static dynamic_array<VRDeviceDefinition> s_Definitions(kMemVR);
    return s_Definitions;
}

dynamic_array<VRBuiltinDeviceRegistration>& BuiltinRegistrations()
{
    static dynamic_array<VRBuiltinDeviceRegistration> s_Registrations(kMemVR);
    return s_Registrations;
}

dynamic_array<core::string> BuildSettingsDeviceNames()
{
    if (const BuildSettings* settings = GetBuildSettings())
        return settings->GetEnabledVRDevices();
    return dynamic_array<core::string>();
}

void RequestApplicationQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication(0);
}

// Replaceable hooks. The names source and the quit function fall back to these defaults when set
// to null, so they are called without a null check; the loaded notifier may be null and is tested
// before use.
VREnabledDeviceNamesSource s_EnabledNames = &BuildSettingsDeviceNames;
VRDeviceLoadedNotifier s_DeviceLoaded = nullptr;
VRQuitFunction s_Quit = &RequestApplicationQuit;
VRDeviceRegistry* s_Registry = nullptr;

// The entries of the table handed to plug-ins. A plug-in can call them at a time when no device is
// loaded, so a missing device means no action or false.
void RegisterDefinitionEntry(const VRDeviceDefinition* definition)
{
    if (definition != nullptr)
        RegisterVRDeviceDefinition(*definition);
}

void RequestEyeTextureRecreationEntry()
{
    if (IVRDevice* device = GetCurrentVRDevice())
        device->RequestEyeTextureRecreation();
}

bool HasSubsystemKindsEntry(int32_t mask)
{
    IVRDevice* device = GetCurrentVRDevice();
    return device != nullptr && device->HasSubsystemKinds(mask);
}

// Plug-ins receive this table by address, so it has static storage and outlives any registry
// instance.
VRDeviceRegistrationInterface s_RegistrationInterface = {&RegisterDefinitionEntry, &RequestEyeTextureRecreationEntry, &HasSubsystemKindsEntry};

void PublishAtStart(void*) { PublishVRDeviceRegistrationInterface(); }
void ForgetDefinitions(void*) { ClearVRDeviceDefinitions(); }
StaticInitRegistration s_RegistrationInit(&PublishAtStart, &ForgetDefinitions, 10);

// Engine-event handlers: each reaches the registry while it exists.
void BeforeGraphicsDevice()
{
    if (s_Registry != nullptr)
        s_Registry->OnBeforeGraphicsDeviceCreated();
}
void BeforeFirstScene()
{
    if (s_Registry != nullptr)
        s_Registry->EnsureDeviceInitialized();
}
void ExitPlayMode()
{
    if (s_Registry != nullptr)
        s_Registry->OnExitPlayMode();
}
void DestroyWindowOnQuit()
{
    if (s_Registry != nullptr && s_Registry->GetDevice() != nullptr)
        s_Registry->GetDevice()->DestroyWindowIfActive();
}
void AudioConfigurationChanged(bool)
{
    if (s_Registry != nullptr && s_Registry->GetDevice() != nullptr)
        s_Registry->GetDevice()->ApplyAudioOutput();
}
void FocusChanged()
{
    if (s_Registry != nullptr)
        s_Registry->SyncQuitAndFocus();
}
void RenderThreadEvent10()
{
    if (s_Registry != nullptr && s_Registry->GetDevice() != nullptr)
        s_Registry->GetDevice()->RequestRenderThreadEvent10();
}
void FrameUpdate()
{
    if (s_Registry != nullptr)
        s_Registry->Update();
}
void SceneLoaded(int, const int32_t*, size_t, int loadKind)
{
    if (loadKind == 0 && s_Registry != nullptr && s_Registry->GetDevice() != nullptr)
        s_Registry->GetDevice()->ResetInputTracking();
}

// Keeps a second registration of the same handler from running it twice per event.
template<typename List, typename Function>
void RegisterOnce(List& list, Function function)
{
    if (!list.Contains(function))
        list.Register(function);
}

// Which members of the engine's callback set carry the events the registry answers.
void RegisterEngineEventHandlers()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    RegisterOnce(callbacks.beforeCreateGraphicsDevice, &BeforeGraphicsDevice);
    RegisterOnce(callbacks.playerStart, &BeforeFirstScene);
    // The device is also made ready once the engine's graphics are up; a device already
    // initialised stays as it is.
    RegisterOnce(callbacks.didInitialiseEngineGraphics, &BeforeFirstScene);
    RegisterOnce(callbacks.exitPlayMode, &ExitPlayMode);
    RegisterOnce(callbacks.playerQuit, &DestroyWindowOnQuit);
    // The window goes before the graphics device does.
    RegisterOnce(GfxDeviceCleanupCallbacks(), &DestroyWindowOnQuit);
    RegisterOnce(callbacks.audioConfigurationChanged, &AudioConfigurationChanged);
    RegisterOnce(callbacks.moduleEvent40, &FocusChanged);
    RegisterOnce(callbacks.moduleEvent41, &RenderThreadEvent10);
    RegisterOnce(callbacks.didLoadSceneObjects, &SceneLoaded);
    RegisterOnce(GetXRFrameCallbacks().beforeFrameUpdate, &FrameUpdate);
}

void UnregisterEngineEventHandlers()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCreateGraphicsDevice.Unregister(&BeforeGraphicsDevice);
    callbacks.playerStart.Unregister(&BeforeFirstScene);
    callbacks.didInitialiseEngineGraphics.Unregister(&BeforeFirstScene);
    callbacks.exitPlayMode.Unregister(&ExitPlayMode);
    callbacks.playerQuit.Unregister(&DestroyWindowOnQuit);
    GfxDeviceCleanupCallbacks().Unregister(&DestroyWindowOnQuit);
    callbacks.audioConfigurationChanged.Unregister(&AudioConfigurationChanged);
    callbacks.moduleEvent40.Unregister(&FocusChanged);
    callbacks.moduleEvent41.Unregister(&RenderThreadEvent10);
    callbacks.didLoadSceneObjects.Unregister(&SceneLoaded);
    GetXRFrameCallbacks().beforeFrameUpdate.Unregister(&FrameUpdate);
}

// No graphics device at all counts as the null renderer; Update skips loading in both cases.
bool IsNullRenderer()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device == nullptr || device->GetRenderer() == kGfxRendererNull;
}
} // namespace

// Whether a name is enabled is decided here, at registration, so the names source must be in place
// before plug-ins register. A definition that is not enabled is dropped without a message.
void RegisterVRDeviceDefinition(const VRDeviceDefinition& definition)
{
    // The plug-in's record is const, so the names are terminated in a copy; a name that fills all
    // 64 bytes keeps its first 63.
    VRDeviceDefinition copy = definition;
    copy.name[kDeviceNameBytes - 1] = 0;
    copy.secondName[sizeof(copy.secondName) - 1] = 0;
    const std::string_view name = NameOf(copy);

    bool enabled = false;
    for (const core::string& enabledName : s_EnabledNames())
        enabled = enabled || EqualsIgnoringAsciiCase(std::string_view(enabledName.data(), enabledName.size()), name);
    if (!enabled)
        return;

    dynamic_array<VRDeviceDefinition>& definitions = Definitions();
    // A plug-in that registers again replaces its earlier definition, ignoring case, so a name
    // occurs at most once. The loop must stop after the erase, which invalidates its iterators.
    for (auto it = definitions.begin(); it != definitions.end(); ++it)
        if (EqualsIgnoringAsciiCase(NameOf(*it), name))
        {
            definitions.erase(it);
            break;
        }
    definitions.push_back(copy);
}

// The result points into the definitions array, so it holds only until the next registration or
// clear. Null means that no definition of that name was kept.
const VRDeviceDefinition* FindVRDeviceDefinition(core::string_ref name)
{
    for (const VRDeviceDefinition& definition : Definitions())
        if (EqualsIgnoringAsciiCase(NameOf(definition), name))
            return &definition;
    return nullptr;
}

size_t GetVRDeviceDefinitionCount()
{
    return Definitions().size();
}

const VRDeviceDefinition& GetVRDeviceDefinition(size_t index)
{
    DebugAssertMsg(index < Definitions().size(), "VR device definition index out of range");
    return Definitions()[index];
}

void ClearVRDeviceDefinitions()
{
    Definitions().clear_dealloc();
}

void PublishVRDeviceRegistrationInterface()
{
    GetPluginInterfaces()->AddInterface(&kVRDeviceRegistrationGUID, &s_RegistrationInterface);
}

void AddVRBuiltinDeviceRegistration(VRBuiltinDeviceRegistration registration)
{
    // A provider's registration may run at every engine start in one process.
    for (VRBuiltinDeviceRegistration added : BuiltinRegistrations())
        if (added == registration)
            return;
    BuiltinRegistrations().push_back(registration);
}

void ClearVRBuiltinDeviceRegistrations()
{
    BuiltinRegistrations().clear_dealloc();
}

// Built-in providers register first, then the device that stands for no VR. The latter goes
// through the same table as a plug-in's, so it too is kept only when its name is enabled.
void RegisterNoneDevice()
{
    for (VRBuiltinDeviceRegistration registration : BuiltinRegistrations())
        registration();
    VRDeviceDefinition none;
    // Zeroing leaves every callback null and every flag off, so only the two names carry
    // information.
    std::memset(&none, 0, sizeof(none));
    std::strcpy(none.name, kVRNoDeviceName);
    std::strcpy(none.secondName, kVRNoDeviceName);
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    // The interface registry may not hold the table yet; publishing it here makes the second
    // lookup succeed.
    if (registry->FindInterface(&kVRDeviceRegistrationGUID) == nullptr)
        PublishVRDeviceRegistrationInterface();
    auto* registration = static_cast<VRDeviceRegistrationInterface*>(registry->FindInterface(&kVRDeviceRegistrationGUID));
    registration->RegisterVRDeviceDefinition(&none);
}

void SetVREnabledDeviceNamesSource(VREnabledDeviceNamesSource source)
{
    s_EnabledNames = source != nullptr ? source : &BuildSettingsDeviceNames;
}

void SetVRDeviceLoadedNotifier(VRDeviceLoadedNotifier notifier)
{
    s_DeviceLoaded = notifier;
}

void SetVRQuitFunction(VRQuitFunction function)
{
    s_Quit = function != nullptr ? function : &RequestApplicationQuit;
}

VRDeviceRegistry::VRDeviceRegistry()
    : m_LoadedDeviceName(kVRNoDeviceName)
{
}

// Unloading also gives back the application's frame rate, which deleting the device alone would
// not do.
VRDeviceRegistry::~VRDeviceRegistry()
{
    UnloadDevice();
}

// The result is never empty, which lets EnsureDeviceInitialized read its first element. With no
// enabled names the list is just the no-device name, and the command line is not consulted.
void VRDeviceRegistry::BuildRequestedDeviceList(dynamic_array<core::string>& out) const
{
    out = s_EnabledNames();
    if (out.empty())
    {
        out.push_back(core::string(kVRNoDeviceName));
        return;
    }
    const core::string mode = GetFirstValueForArgument("vrmode");
    if (mode.empty())
        return;
    dynamic_array<core::string> names(kMemVR);
    const std::string_view text(mode.data(), mode.size());
    size_t start = 0;
    // Splits at commas: "A,B" yields "A" from 0 to the comma at 1, then "B" from 2 to the end. An
    // argument without a comma yields one name, and a trailing comma yields a final empty one.
    while (true)
    {
        const size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        names.push_back(core::string(part));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // Command-line names go in front so that they are tried first: "A,B" with C enabled gives A,
    // B, C. They change the order only; a name that was not enabled when its plug-in registered
    // has no definition, and loading passes over it.
    out.insert(out.begin(), names.begin(), names.end());
}

// Requires a device. It is shut down while still published, then withdrawn before it is deleted,
// so the engine is not left with a dangling pointer. The definition goes last because the device
// was built from it.
void VRDeviceRegistry::DestroyDevice()
{
    m_Device->Shutdown();
    SetIVRDevice(nullptr);
    m_Device.reset();
    m_DeviceDefinition.reset();
}

void VRDeviceRegistry::UnloadDevice()
{
    // These are reset even when there is no device, so the state always reads as unloaded
    // afterwards.
    m_LoadedDeviceName = kVRNoDeviceName;
    m_DeviceInitialized = false;
    m_DeviceCreated = false;
    if (m_Device == nullptr)
        return;
    // The scales must be read before the device is destroyed. Kept under the device's name, they
    // are put back when that device is loaded again.
    m_SavedScales[m_Device->GetDeviceName()] = {m_Device->GetRenderScale(), m_Device->GetRenderViewportScale()};
    DestroyDevice();
    // Only a rate taken from the application goes back: a 0 never saved would reset the
    // application's own rate.
    if (m_TargetFrameRateSaved)
    {
        SetTargetFrameRate(int32_t(m_SavedTargetFrameRate));
        m_TargetFrameRateSaved = false;
    }
}

// The argument is false only while a request made with enableAfterLoad false is being carried out;
// a load at engine start has no request pending and passes true. Update therefore clears
// m_LoadRequested after loading, not before.
bool VRDeviceRegistry::InitializeDevice()
{
    return m_Device->Initialize(m_EnableAfterLoad || !m_LoadRequested);
}

// Takes the first name that has a definition and, when initialize is true, whose device also
// initialises. With initialize false the first name with a definition wins untested. If nothing
// fits, or the list is empty, the old device is still unloaded and none replaces it.
void VRDeviceRegistry::LoadDevicesFromList(const dynamic_array<core::string>& names, bool initialize)
{
    // Copied first because UnloadDevice resets the name, and the warning below compares against
    // it.
    const core::string previousName = m_LoadedDeviceName;
    UnloadDevice();
    const core::string* keptName = nullptr;
    for (const core::string& name : names)
    {
        const VRDeviceDefinition* definition = FindVRDeviceDefinition(std::string_view(name.data(), name.size()));
        if (definition == nullptr)
            continue;
        // The no-device name ends the search, so names listed after it are not tried: for A,
        // no-device, B, a failing A leaves no device and B is never reached.
        if (std::strncmp(definition->name, kVRNoDeviceName, kDeviceNameBytes) == 0)
        {
            m_LoadedDeviceName = kVRNoDeviceName;
            m_DeviceInitialized = false;
            break;
        }
        if (m_WarnIfAlreadyLoaded && !name.empty() &&
            EqualsIgnoringAsciiCase(std::string_view(name.data(), name.size()), std::string_view(previousName.data(), previousName.size())))
        {
            const core::string message = FormatString(
                "Invalid request to load VR Device %s that is already loaded. This might cause the device to unload on some device configurations.", name.c_str());
            WarningString(message.c_str());
        }
        // The device gets its own copy of the definition, because a later registration may move or
        // erase the array's entries.
        m_DeviceDefinition = std::make_unique<VRDeviceDefinition>(*definition);
        m_Device = std::make_unique<VRDevice>(*m_DeviceDefinition);
        SetIVRDevice(m_Device.get());
        // Without initialize the device is accepted as created; EnsureDeviceInitialized finishes
        // it later.
        if (!initialize || InitializeDevice())
        {
            keptName = &name;
            break;
        }
        // A device that failed is removed completely before the next name is tried, so m_Device is
        // non-null after the loop only for the one that was kept.
        DestroyDevice();
    }
    if (m_Device != nullptr)
    {
        m_LoadedDeviceName = core::string(NameOf(*m_DeviceDefinition));
        m_DeviceInitialized = initialize;
        // Makes the next Update tell the notifier about the new device.
        m_DeviceCreated = true;
        const auto saved = m_SavedScales.find(*keptName);
        if (saved != m_SavedScales.end())
        {
            m_Device->SetRenderScale(saved->second.first);
            m_Device->SetRenderViewportScale(saved->second.second);
        }
        if (initialize)
        {
            // The application's rate is saved before the device's replaces it, and UnloadDevice
            // restores it. The cast drops the fraction, so a refresh rate of 89.9 sets 89.
            m_SavedTargetFrameRate = float(GetTargetFrameRate());
            m_TargetFrameRateSaved = true;
            SetTargetFrameRate(int32_t(m_Device->GetRefreshRate()));
            PrintConsole("[VRDevice] Successfully created device %s.\n", m_LoadedDeviceName.c_str());
        }
    }
    // The warning belongs to one request and must not carry over to the next load.
    m_WarnIfAlreadyLoaded = false;
}

// Several engine events lead here, so it must bear repeated calls: an initialised device that is
// still the first choice is left alone.
void VRDeviceRegistry::EnsureDeviceInitialized()
{
    dynamic_array<core::string> requested(kMemVR);
    BuildRequestedDeviceList(requested);
    // The list may have changed since the device was created; one that is no longer the first
    // choice goes before anything is initialised.
    if (m_Device != nullptr && m_Device->GetDeviceName() != requested[0])
        UnloadDevice();
    if (m_DeviceInitialized)
        return;
    if (m_Device != nullptr)
    {
        m_DeviceInitialized = InitializeDevice();
        if (m_DeviceInitialized)
            return;
    }
    // Reached with no device or after a failed initialisation. The whole list is tried from the
    // start, and LoadDevicesFromList unloads a device that failed.
    LoadDevicesFromList(requested, true);
}

// Records the request only; the next Update acts on it, so the device is not replaced in the
// middle of the caller's work. A second request before then overwrites the first. A device that
// blocks unloading refuses the request with a warning.
void VRDeviceRegistry::RequestLoadDevices(const dynamic_array<core::string>& names, bool enableAfterLoad, bool warnIfAlreadyLoaded)
{
    if (m_Device != nullptr && m_Device->IsUnloadBlocked())
    {
        const core::string current = m_Device->GetDeviceName();
        const core::string message = FormatString("VRDevice %s cannot be unloaded on this platform. Requested VRDevice %s will not be loaded.", current.c_str(),
                                                  names.empty() ? "" : names[0].c_str());
        WarningString(message.c_str());
        return;
    }
    m_LoadRequested = true;
    m_RequestedDevices = names;
    m_EnableAfterLoad = enableAfterLoad;
    m_WarnIfAlreadyLoaded = warnIfAlreadyLoaded;
}

void VRDeviceRegistry::SyncQuitAndFocus()
{
    if (m_Device == nullptr)
        return;
    // A quit request takes precedence, and pause handling is skipped for that call.
    if (m_Device->ShouldQuit())
        s_Quit();
    else
        m_Device->HandleDevicePause();
}

void VRDeviceRegistry::Update()
{
    SyncQuitAndFocus();
    if (m_Device != nullptr)
        m_Device->UpdateDevice();
    if (m_LoadRequested && !IsNullRenderer())
    {
        // The list is copied: loading may itself ask for a new load.
        const dynamic_array<core::string> requested = m_RequestedDevices;
        LoadDevicesFromList(requested, true);
    }
    m_LoadRequested = false;
    // The window is attempted on every frame until the device reports itself active; only then is
    // the wish to enable it dropped.
    if (m_EnableAfterLoad && m_Device != nullptr)
    {
        if (!m_Device->IsActive())
            m_Device->CreateWindow();
        if (m_Device->IsActive())
            m_EnableAfterLoad = false;
    }
    if (m_Device == nullptr)
        return;
    m_Device->UpdateSplashScreen();
    // Runs once for each created device, including one created before graphics started. The flag
    // is cleared even without a notifier, so one installed later is not told of an earlier load.
    if (m_DeviceCreated)
    {
        if (s_DeviceLoaded != nullptr)
            s_DeviceLoaded(m_LoadedDeviceName);
        m_DeviceCreated = false;
    }
}

void VRDeviceRegistry::OnBeforeGraphicsDeviceCreated()
{
    // Definitions must be registered before the list is loaded, since loading looks each name up
    // among them.
    RegisterNoneDevice();
    dynamic_array<core::string> requested(kMemVR);
    BuildRequestedDeviceList(requested);
    // The device is only created at this point; EnsureDeviceInitialized initialises it once
    // graphics are ready.
    LoadDevicesFromList(requested, false);
}

void VRDeviceRegistry::OnExitPlayMode()
{
    // Dropping a pending request keeps it from loading a device after play mode has ended.
    m_LoadRequested = false;
    m_EnableAfterLoad = false;
    UnloadDevice();
}

VRDeviceRegistry* GetVRDeviceRegistry()
{
    return s_Registry;
}

void CreateVRDeviceRegistry()
{
    if (s_Registry != nullptr)
        return;
    s_Registry = new VRDeviceRegistry();
    RegisterEngineEventHandlers();
}

void DestroyVRDeviceRegistry()
{
    if (s_Registry == nullptr)
        return;
    UnregisterEngineEventHandlers();
    VRDeviceRegistry* registry = s_Registry;
    // The pointer is cleared before the delete, so an event raised while the destructor shuts the
    // device down finds no registry instead of a half-destroyed one.
    s_Registry = nullptr;
    delete registry;
}

// Asks the current device directly, so it also works, and returns false, when no device is set.
bool IsXREnabled()
{
    IVRDevice* device = GetCurrentVRDevice();
    return device != nullptr && device->IsEnabled();
}
