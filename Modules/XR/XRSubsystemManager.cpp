/*
 * Reads plug-in manifests into library records and descriptors, then creates, tracks and destroys
 * the subsystem instances made from them. Each prototype parses its own list from a manifest, and
 * the accepted descriptors go to the creatable or the support list, both of which hold plain
 * pointers into the owned descriptor lists. A plug-in binds its lifecycle functions by plug-in
 * name and id, and CreateSubsystem loads the library before it initialises the instance, which
 * needs that binding. Instances must go before descriptors and library records, because shutting
 * down reads both.
 */
#include "Modules/XR/XRSubsystemManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <rapidjson/document.h>

#include "Modules/XR/XRAnalyticsRecord.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Platform/XR/XRLibraryLoader.h"
#include "Modules/XR/XRPluginLoading.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace
{
// Made on first request by GetXRSubsystemManager and deleted only by DestroyXRSubsystemManager.
XRSubsystemManager* s_Manager = nullptr;

// Plug-in names and ids must fit their 128-byte fields with the terminator.
bool FitsNameField(const char* text)
{
    // strnlen looks at no more than 128 bytes, so an unterminated text is refused without reading
    // on. 127 characters pass, 128 do not.
    return text != nullptr && strnlen(text, 128) < 128;
}

// Refuses an empty name, either kind of slash and two dots in a row: "MyPlugin" passes, while
// "lib/MyPlugin" and "My..Plugin" do not.
bool IsPlainLibraryName(const core::string& name)
{
    const std::string_view text(name.data(), name.size());
    return !name.empty() && text.find('/') == std::string_view::npos && text.find('\\') == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

// Text that does not parse, or whose root is no object, leaves the record at its defaults. The
// name is then empty, and ReadManifest drops the record.
void ReadManifestHeader(const core::string& text, XRLibraryRecord& record)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.IsObject())
        return;
    // Read through the constant view: both iterators are then of one kind.
    const rapidjson::Value& root = document;
    const auto readString = [&](const char* key, core::string& value) {
        const auto found = root.FindMember(key);
        if (found != root.MemberEnd() && found->value.IsString())
            value.assign(found->value.GetString(), found->value.GetStringLength());
    };
    readString("name", record.name);
    readString("version", record.version);
    readString("libraryName", record.libraryName);
    const auto managed = root.FindMember("supportsManagedProviders");
    if (managed != root.MemberEnd() && managed->value.IsBool())
        record.supportsManagedProviders = managed->value.GetBool();
}

// Copies the pointers, so the plug-in's provider record may go after the call. What userData
// points to is not copied and must stay valid for as long as the plug-in's functions use it.
void CopyLifecycle(XRSubsystemDescriptor& descriptor, const XRLifecycleProvider& provider)
{
    XRLifecycleBinding& binding = descriptor.lifecycle;
    binding.owner = &descriptor;
    binding.userData = provider.userData;
    binding.Initialize = provider.Initialize;
    binding.Start = provider.Start;
    binding.Stop = provider.Stop;
    binding.Shutdown = provider.Shutdown;
}
} // namespace

// Loading again is a cheap success, so CreateSubsystem calls this for each new instance. A plug-in
// class known by the name is tried first, and only without one is a dynamic library opened.
bool XRLibrary::Load(const core::string& name)
{
    if (m_Loaded)
        return true;
    // A manifest is outside data: its library name must not reach the platform as a path.
    if (!IsPlainLibraryName(name))
        return false;
    if (LoadXRPluginClass(name.c_str()))
    {
        // No library handle is stored on this path, which is why the loaded state has a flag of
        // its own.
        m_Loaded = true;
        return true;
    }
    // A plug-in that ships as a dynamic library of the application's library folder.
    m_Handle = OpenXRLibrary(name.c_str(), GetPluginInterfaces());
    m_Loaded = m_Handle != nullptr;
    return m_Loaded;
}

// Instances go first, since their shutdown goes through the descriptor and its library record. The
// two lists of plain pointers are emptied before the lists that own the descriptors.
XRSubsystemManager::~XRSubsystemManager()
{
    DestroyAllSubsystems();
    m_CreatableDescriptors.clear();
    m_SupportDescriptors.clear();
    m_DescriptorLists.clear();
    m_Libraries.clear();
    m_Prototypes.clear();
}

// The order of the calls counts: ReadManifest goes through the prototypes in this order, and so
// orders one manifest's descriptors by kind.
void XRSubsystemManager::AddPrototype(std::unique_ptr<XRSubsystemDescriptor> prototype)
{
    m_Prototypes.push_back(std::move(prototype));
}

void XRSubsystemManager::RegisterProviderInterfaces()
{
    for (const std::unique_ptr<XRSubsystemDescriptor>& prototype : m_Prototypes)
        prototype->RegisterProviderInterface();
}

// Puts the manager back to its state before any manifest was read. The prototypes stay, so
// LoadManifests can run again.
void XRSubsystemManager::ReleaseManifests()
{
    DestroyAllSubsystems();
    m_CreatableDescriptors.clear();
    m_SupportDescriptors.clear();
    m_DescriptorLists.clear();
    m_Libraries.clear();
    if (XRScriptMirror* mirror = GetXRScriptMirror())
        mirror->ClearManagedDescriptors();
}

// Only creatable descriptors get script objects; support descriptors do not. Clearing first keeps
// a repeated call from leaving two script objects for one descriptor.
void XRSubsystemManager::CreateManagedDescriptors()
{
    XRScriptMirror* mirror = GetXRScriptMirror();
    if (mirror == nullptr)
        return;
    mirror->ClearManagedDescriptors();
    for (XRSubsystemDescriptor* descriptor : m_CreatableDescriptors)
        mirror->InitializeManagedDescriptor(*descriptor, descriptor->GetManagedDescriptorClass());
}

void XRSubsystemManager::LoadManifests()
{
    // A process without a file system (a player started without data) has no plug-ins.
    if (GetFileSystemPointer() == nullptr)
    {
        // Still releases, so that descriptors from an earlier load do not stay behind.
        ReleaseManifests();
        return;
    }
    LoadManifests(GetDataFolder());
}

// Replaces everything read before, which also destroys the live instances. Each entry of the
// NuvroSubsystems folder may hold one manifest; an entry without one, or with one that cannot be
// read, is skipped and the rest still load.
void XRSubsystemManager::LoadManifests(const core::string& dataFolder)
{
    ReleaseManifests();
    if (GetFileSystemPointer() == nullptr)
        return;
    const core::string root = JoinPath(dataFolder, "NuvroSubsystems");
    // The set orders the entries byte-wise by path, so manifests are read in that order.
    std::set<core::string> entries;
    if (IsDirectoryCreated(root))
        GetFolderContentsAtPath(root, kFolderContentsAsReported, entries);
    for (const core::string& entry : entries)
    {
        const core::string manifestPath = JoinPath(entry, "NuvroSubsystemsManifest.json");
        if (!IsFileCreated(manifestPath))
            continue;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!ReadFileToArray(bytes, manifestPath))
            continue;
        // The length is passed because the file's bytes carry no terminator of their own; the copy
        // gives ReadManifest a terminated text.
        const core::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ReadManifest(manifestPath, text);
    }
    ReportManifestAnalytics();
}

// Makes one library record per named manifest and lets every kind read its list from the same
// text. All descriptors of one manifest go to the same list, since the header's
// supportsManagedProviders decides between support and creatable.
void XRSubsystemManager::ReadManifest(const core::string& manifestPath, const core::string& text)
{
    std::unique_ptr<XRLibraryRecord> record = std::make_unique<XRLibraryRecord>();
    ReadManifestHeader(text, *record);
    if (record->name.empty())
        return;
    record->manifestPath = manifestPath;
    // Taken before the move empties the owner. The record is a separate heap object, so this
    // pointer stays valid when m_Libraries grows.
    XRLibraryRecord* library = record.get();
    m_Libraries.push_back(std::move(record));

    for (const std::unique_ptr<XRSubsystemDescriptor>& prototype : m_Prototypes)
    {
        std::unique_ptr<XRJsonObject> list(prototype->CreateJsonObject(text.c_str()));
        if (list == nullptr)
            continue;
        bool accepted = false;
        for (size_t i = 0; i < list->GetCount(); ++i)
        {
            XRSubsystemDescriptor* descriptor = list->GetDescriptor(i);
            // Without a library of its own, a descriptor can only run on a support library. With
            // an empty libraryName, one that gives supportName "Base" and supportVersion "1.0" is
            // kept, and one that gives only the name is skipped.
            if (library->libraryName.empty() && !descriptor->IsManagedProvider())
                continue;
            descriptor->library = library;
            (library->supportsManagedProviders ? m_SupportDescriptors : m_CreatableDescriptors).push_back(descriptor);
            accepted = true;
        }
        // The pointers pushed above point into this list, so it must be kept once a single
        // descriptor is accepted. Otherwise it goes here with its descriptors.
        if (accepted)
            m_DescriptorLists.push_back(std::move(list));
    }
}

// Returns the live instance if the descriptor has one, so a descriptor never has two. Null means
// that the descriptor was null, the library could not be loaded, or the instance was not made or
// not initialised.
XRSubsystem* XRSubsystemManager::CreateSubsystem(XRSubsystemDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return nullptr;
    for (XRSubsystem* instance : m_Instances)
        if (instance->GetDescriptor() == descriptor)
            return instance;

    if (!descriptor->supportVersion.empty())
    {
        XRLibraryRecord* support = nullptr;
        // Name and version must match exactly as text: "1.0" does not find a library of version
        // "1.0.0".
        for (const std::unique_ptr<XRLibraryRecord>& record : m_Libraries)
            if (record->name == descriptor->supportName && record->version == descriptor->supportVersion)
            {
                support = record.get();
                break;
            }
        if (support == nullptr || !support->library.Load(support->libraryName))
            return nullptr;
    }
    else if (descriptor->library == nullptr || !descriptor->library->library.Load(descriptor->library->libraryName))
        return nullptr;

    XRSubsystem* instance = descriptor->CreateSubsystem();
    if (instance == nullptr)
        return nullptr;
    // Must come before Initialize, as the base operation finds the plug-in's functions through the
    // descriptor.
    instance->SetDescriptor(descriptor);
    // An instance that fails here was never listed or shown to the script side, so deleting it
    // leaves no pointer behind in either.
    if (instance->Initialize() != 0)
    {
        delete instance;
        return nullptr;
    }
    m_Instances.push_back(instance);
    if (XRScriptMirror* mirror = GetXRScriptMirror())
        mirror->InitializeManagedInstance(*instance, instance->GetManagedClass());
    return instance;
}

// The pointer is only compared until it is found in the list, so null or an instance already
// destroyed is ignored.
void XRSubsystemManager::DestroySubsystem(XRSubsystem* instance)
{
    const auto found = std::find(m_Instances.begin(), m_Instances.end(), instance);
    if (found == m_Instances.end())
        return;
    // Runs while the library is still loaded, because the bound Shutdown is the plug-in's code.
    instance->Shutdown();
    XRLibraryRecord* record = instance->GetDescriptor()->library;
    // Another live instance whose library is the same one keeps it loaded.
    bool shared = false;
    for (XRSubsystem* other : m_Instances)
    {
        if (other == instance || record == nullptr)
            continue;
        const XRLibraryRecord* otherRecord = other->GetDescriptor()->library;
        // Two descriptors of one manifest share a record, so they always match here: destroying
        // the first instance keeps the library, and destroying the second unloads it.
        if (otherRecord != nullptr && otherRecord->library.IsLoaded() == record->library.IsLoaded() &&
            otherRecord->library.GetHandle() == record->library.GetHandle())
            shared = true;
    }
    if (!shared && record != nullptr)
        record->library.Unload();
    m_Instances.erase(std::find(m_Instances.begin(), m_Instances.end(), instance));
    m_LegacyVRInstances.erase(std::remove(m_LegacyVRInstances.begin(), m_LegacyVRInstances.end(), instance), m_LegacyVRInstances.end());
    delete instance;
}

// The script side lets go of the instances first, while they still exist.
void XRSubsystemManager::DestroyAllSubsystems()
{
    if (XRScriptMirror* mirror = GetXRScriptMirror())
        mirror->ClearManagedInstances();
    // All instances shut down before any library is unloaded. In a single loop, the first of two
    // instances from one library would unload the code that the second still needs for its
    // shutdown.
    for (XRSubsystem* instance : m_Instances)
        instance->Shutdown();
    for (XRSubsystem* instance : m_Instances)
    {
        if (XRLibraryRecord* record = instance->GetDescriptor()->library)
            record->library.Unload();
        delete instance;
    }
    m_Instances.clear();
    m_LegacyVRInstances.clear();
}

// Creates, without starting, at most one instance for each kind bit in the mask and returns the
// bits that succeeded. With mask 6 and usable descriptors of bits 2, 2 and 4, the second is
// skipped and the result is 6. A null name or a zero mask gives 0.
int32_t XRSubsystemManager::StartLegacyVRSubsystems(const char* deviceName, int32_t kindMask)
{
    int32_t result = 0;
    if (kindMask == 0 || deviceName == nullptr)
        return result;
    for (XRSubsystemDescriptor* descriptor : m_CreatableDescriptors)
    {
        const int32_t bit = descriptor->GetLegacyVRKind();
        // A kind whose bit is 0, the default, never passes this test. A failed creation leaves its
        // bit clear, so a later descriptor of the same kind still gets its turn.
        if (!descriptor->overrideLegacyVR || (kindMask & bit) == 0 || (result & bit) != 0)
            continue;
        // The device name need only occur somewhere in the id: "Foo" matches "Foo Display".
        if (std::string_view(descriptor->id.data(), descriptor->id.size()).find(deviceName) == std::string_view::npos)
            continue;
        if (XRSubsystem* instance = CreateSubsystem(descriptor))
        {
            // CreateSubsystem may return an instance that is already listed, and a second entry
            // would have it started and stopped twice.
            if (std::find(m_LegacyVRInstances.begin(), m_LegacyVRInstances.end(), instance) == m_LegacyVRInstances.end())
                m_LegacyVRInstances.push_back(instance);
            result |= bit;
        }
        else
            PrintConsole("VR Support: couldn't initialize %s\n", descriptor->library->libraryName.c_str());
    }
    return result;
}

// Ends at the first failure. Instances started before it stay running until StopVRSubsystems or
// their destruction.
bool XRSubsystemManager::StartVRSubsystems()
{
    for (XRSubsystem* instance : m_LegacyVRInstances)
        if (instance->Start() != 0)
            return false;
    return true;
}

void XRSubsystemManager::StopVRSubsystems()
{
    for (XRSubsystem* instance : m_LegacyVRInstances)
        instance->Stop();
}

void XRSubsystemManager::DestroyVRSubsystems()
{
    // Works on a copy, because DestroySubsystem erases each instance from m_LegacyVRInstances and
    // would upset a loop over the list itself.
    const std::vector<XRSubsystem*> instances = m_LegacyVRInstances;
    for (XRSubsystem* instance : instances)
        DestroySubsystem(instance);
    m_LegacyVRInstances.clear();
}

void XRSubsystemManager::ReportManifestAnalytics() const
{
    for (const XRSubsystemDescriptor* descriptor : m_CreatableDescriptors)
    {
        // Can be dereferenced unchecked: ReadManifest sets the library before it lists a
        // descriptor.
        const XRLibraryRecord& record = *descriptor->library;
        XRAnalyticsRecord event;
        event.values.emplace_back("id", descriptor->id.c_str());
        event.values.emplace_back("plugin_name", record.name.c_str());
        event.values.emplace_back("version", record.version.c_str());
        event.values.emplace_back("library_name", record.libraryName.c_str());
        AnalyticsForward("xrSubsystemInfo", &event);
    }
}

void XRSubsystemManager::ReportSingleSubsystemAnalytics(const char* id)
{
    XRAnalyticsRecord event;
    event.values.emplace_back("id", id != nullptr ? id : "");
    AnalyticsForward("xrSubsystemInfo", &event);
}

// Binds a plug-in's functions to the creatable descriptor with this plug-in name and id. If there
// is none, the pair may name a support descriptor, and the provider is then bound to every
// creatable descriptor that asks for that library's name and version. Returns 2 for bad arguments
// and 1 when nothing was bound. Registering again replaces the earlier binding.
int32_t XRSubsystemManager::RegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider)
{
    if (!FitsNameField(pluginName) || !FitsNameField(id))
        return kXRStatusInvalidArgument;
    // All four functions are required, so a refused provider leaves no half-filled binding.
    if (provider == nullptr || provider->Initialize == nullptr || provider->Start == nullptr || provider->Stop == nullptr || provider->Shutdown == nullptr)
        return kXRStatusInvalidArgument;
    const auto matches = [&](const XRSubsystemDescriptor* descriptor) {
        return descriptor->library != nullptr && descriptor->library->name == pluginName && descriptor->id == id;
    };
    for (XRSubsystemDescriptor* descriptor : m_CreatableDescriptors)
        if (matches(descriptor))
        {
            CopyLifecycle(*descriptor, *provider);
            return kXRStatusSuccess;
        }
    const XRSubsystemDescriptor* support = nullptr;
    for (const XRSubsystemDescriptor* descriptor : m_SupportDescriptors)
        if (matches(descriptor))
        {
            support = descriptor;
            break;
        }
    if (support == nullptr)
        return kXRStatusFailure;
    bool bound = false;
    // With a support library "Base" of version "1.0", each creatable descriptor that names "Base"
    // and "1.0" gets the same functions and user data, whichever manifest it came from.
    for (XRSubsystemDescriptor* descriptor : m_CreatableDescriptors)
        if (descriptor->supportName == support->library->name && descriptor->supportVersion == support->library->version)
        {
            CopyLifecycle(*descriptor, *provider);
            bound = true;
        }
    return bound ? kXRStatusSuccess : kXRStatusFailure;
}

XRSubsystemManager& GetXRSubsystemManager()
{
    if (s_Manager == nullptr)
        s_Manager = new XRSubsystemManager();
    return *s_Manager;
}

// Null when there is no manager. Unlike GetXRSubsystemManager it never makes one, so late
// callbacks can ask without bringing it back.
XRSubsystemManager* GetXRSubsystemManagerPtr()
{
    return s_Manager;
}

void DestroyXRSubsystemManager()
{
    delete s_Manager;
    // Lets a second call do nothing and a later GetXRSubsystemManager make a new manager, which
    // has no prototypes until they are added again.
    s_Manager = nullptr;
}
