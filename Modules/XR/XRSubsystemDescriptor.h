#pragma once
// The XR subsystem family's descriptors: one per provider a plug-in's manifest declares,
// held by the list reader (XRJsonObject) of its kind. A kind derives one descriptor
// class, which decides what is kind-specific: the subsystem it creates, its manifest list
// key, its flags, its plug-in interface and its legacy-VR bit.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/XR/XRPluginTypes.h"
#include "Runtime/Utilities/CoreString.h"

struct XRLibraryRecord;
class XRJsonObject;

// The reader's view of one manifest list element (a JSON object): typed member lookups
// that leave the default for a missing member or one of another type.
class XRJsonElement
{
public:
    virtual ~XRJsonElement() = default;
    virtual bool ReadBool(const char* key, bool& value) const = 0;
    virtual bool ReadString(const char* key, core::string& value) const = 0;
    // The object under the key; null when there is none.
    virtual std::unique_ptr<XRJsonElement> ReadObject(const char* key) const = 0;
};

// What a plug-in's lifecycle registration leaves on a descriptor.
struct XRLifecycleBinding
{
    class XRSubsystemDescriptor* owner = nullptr;
    void* userData = nullptr;
    int32_t (*Initialize)(XRSubsystem*, void*) = nullptr;
    int32_t (*Start)(XRSubsystem*, void*) = nullptr;
    void (*Stop)(XRSubsystem*, void*) = nullptr;
    void (*Shutdown)(XRSubsystem*, void*) = nullptr;
};

class XRSubsystemDescriptor
{
public:
    XRSubsystemDescriptor() { lifecycle.owner = this; }
    XRSubsystemDescriptor(const XRSubsystemDescriptor&) = delete;
    XRSubsystemDescriptor& operator=(const XRSubsystemDescriptor&) = delete;
    virtual ~XRSubsystemDescriptor() = default;

    // A new instance of the kind's subsystem, not yet initialised.
    virtual XRSubsystem* CreateSubsystem() = 0;
    // The kind's descriptors of one manifest's text.
    virtual XRJsonObject* CreateJsonObject(const char* text) = 0;
    // Names of the script classes that mirror descriptors and instances of the kind.
    virtual const char* GetManagedDescriptorClass() const = 0;
    // Builds the kind's interface table and publishes it under the kind's identifier.
    virtual void RegisterProviderInterface() = 0;
    virtual const char* GetListKey() const = 0;
    virtual int32_t GetLegacyVRKind() const { return 0; }
    // The kind's own flags, read after the base fields.
    virtual void ReadKindFields(const XRJsonElement& element) { (void)element; }

    // A managed-provider descriptor: its code comes from the support library whose manifest
    // name and version equal supportName and supportVersion.
    bool IsManagedProvider() const { return !supportName.empty() && !supportVersion.empty(); }
    // id, overrideLegacyVR, managedInfo {supportName, supportVersion}, then the kind's flags.
    void ReadFields(const XRJsonElement& element);

    core::string id;
    bool overrideLegacyVR = false;
    XRLibraryRecord* library = nullptr;
    XRLifecycleBinding lifecycle;
    core::string supportName;
    core::string supportVersion;
};

// One manifest's descriptors of one kind. Owns them.
class XRJsonObject
{
public:
    virtual ~XRJsonObject() = default;
    virtual size_t GetCount() const = 0;
    virtual XRSubsystemDescriptor* GetDescriptor(size_t index) = 0;
};

// Reads the kind's list from the manifest text into the object: a missing key keeps it
// empty, null empties it, an array makes one descriptor per element, any other node logs
// "Unexpected node type." and keeps it as it was. Text that does not parse gives nothing.
class XRJsonListReader
{
public:
    virtual ~XRJsonListReader() = default;
    virtual void Resize(size_t count) = 0;
    virtual XRSubsystemDescriptor& At(size_t index) = 0;
};
void ReadXRDescriptorList(const char* text, const char* listKey, XRJsonListReader& list);

// The list reader of one descriptor class.
template<typename Descriptor>
class XRJsonObjectOf final : public XRJsonObject, private XRJsonListReader
{
public:
    XRJsonObjectOf(const char* text, const char* listKey) { ReadXRDescriptorList(text, listKey, *this); }
    size_t GetCount() const override { return m_Descriptors.size(); }
    XRSubsystemDescriptor* GetDescriptor(size_t index) override { return index < m_Descriptors.size() ? m_Descriptors[index].get() : nullptr; }

private:
    void Resize(size_t count) override
    {
        m_Descriptors.resize(count);
        for (std::unique_ptr<Descriptor>& descriptor : m_Descriptors)
            if (descriptor == nullptr)
                descriptor = std::make_unique<Descriptor>();
    }
    XRSubsystemDescriptor& At(size_t index) override { return *m_Descriptors[index]; }

    std::vector<std::unique_ptr<Descriptor>> m_Descriptors;
};
