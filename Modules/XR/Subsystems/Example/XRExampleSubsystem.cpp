#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"

#include <cstring>

#include "Modules/XR/XRPluginInterfaces.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
int32_t ReturnZeroFirst(XRSubsystem*, void*, const void*, intptr_t) { return 0; }
int32_t ReturnZeroSecond(XRSubsystem*, void*, intptr_t) { return 0; }

// An older provider kept in a block the instance owns; the adapters hand its functions
// the record layout they were written for.
const XRExampleProvider* CopyProvider(XRSubsystem& subsystem, const XRExampleProvider& provider)
{
    void* block = subsystem.AllocateOwned(sizeof(XRExampleProvider), 16);
    std::memcpy(block, &provider, sizeof(provider));
    return static_cast<const XRExampleProvider*>(block);
}

// Version 2 records are the newest layout's first 16 bytes.
int32_t AdaptFirstToV2(XRSubsystem* subsystem, void* userData, const void* arguments, intptr_t further)
{
    const XRExampleProvider& old = *static_cast<const XRExampleProvider*>(userData);
    unsigned char local[16] = {};
    std::memcpy(&local[0], static_cast<const unsigned char*>(arguments) + 0, 1);
    std::memcpy(&local[4], static_cast<const unsigned char*>(arguments) + 4, 4);
    std::memcpy(&local[8], static_cast<const unsigned char*>(arguments) + 8, 8);
    return old.first(subsystem, old.userData, local, further);
}
int32_t AdaptSecondToV2(XRSubsystem* subsystem, void* userData, intptr_t argument)
{
    const XRExampleProvider& old = *static_cast<const XRExampleProvider*>(userData);
    return old.second(subsystem, old.userData, argument);
}

// Version 1 records hold only the flag and the 32-bit value.
int32_t AdaptFirstToV1(XRSubsystem* subsystem, void* userData, const void* arguments, intptr_t further)
{
    const XRExampleProvider& old = *static_cast<const XRExampleProvider*>(userData);
    unsigned char local[8] = {};
    std::memcpy(&local[0], static_cast<const unsigned char*>(arguments) + 0, 1);
    std::memcpy(&local[4], static_cast<const unsigned char*>(arguments) + 4, 4);
    return old.first(subsystem, old.userData, local, further);
}
int32_t AdaptSecondToV1(XRSubsystem* subsystem, void* userData, intptr_t argument)
{
    const XRExampleProvider& old = *static_cast<const XRExampleProvider*>(userData);
    return old.second(subsystem, old.userData, argument);
}

// An adapter stands in only for a function the old provider has: a null one keeps the
// current function, as in the newest version.
XRExampleProvider Adapted(const XRExampleProvider* copy, XRExampleFirstFunction first, XRExampleSecondFunction second)
{
    return {const_cast<XRExampleProvider*>(copy), copy->first != nullptr ? first : nullptr, copy->second != nullptr ? second : nullptr};
}

XRExampleInterface s_CurrentInterface = {&XRRegisterLifecycleProvider, &XRExampleSubsystem::RegisterExampleProvider,
                                         &XRExampleSubsystem::PrintValues, &XRExampleSubsystem::PrintBool};
XRExampleInterface s_InterfaceV2 = {&XRRegisterLifecycleProvider, &XRExampleSubsystem::RegisterExampleProviderV2,
                                    &XRExampleSubsystem::PrintValues, &XRExampleSubsystem::PrintBool};
XRExampleInterface s_InterfaceV1 = {&XRRegisterLifecycleProvider, &XRExampleSubsystem::RegisterExampleProviderV1,
                                    &XRExampleSubsystem::PrintValues, &XRExampleSubsystem::PrintBool};
} // namespace

XRSubsystem* XRExampleSubsystemDescriptor::CreateSubsystem()
{
    return new XRExampleSubsystem();
}

XRJsonObject* XRExampleSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRExampleSubsystemDescriptor>(text, GetListKey());
}

void XRExampleSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRExampleInterfaceGUID, &s_CurrentInterface);
    PublishXRInterface(kXRExampleInterfaceV2GUID, &s_InterfaceV2);
    PublishXRInterface(kXRExampleInterfaceV1GUID, &s_InterfaceV1);
}

void XRExampleSubsystemDescriptor::ReadKindFields(const XRJsonElement& element)
{
    element.ReadBool("supportsEditorMode", supportsEditorMode);
    element.ReadBool("disableBackbufferMSAA", disableBackbufferMSAA);
    element.ReadBool("stereoscopicBackbuffer", stereoscopicBackbuffer);
    element.ReadBool("usePBufferEGL", usePBufferEGL);
}

XRExampleSubsystem::XRExampleSubsystem()
    : m_Provider{nullptr, &ReturnZeroFirst, &ReturnZeroSecond}
{
}

const char* XRExampleSubsystem::LibraryName() const
{
    const XRSubsystemDescriptor* descriptor = GetDescriptor();
    return descriptor != nullptr && descriptor->library != nullptr ? descriptor->library->name.c_str() : "";
}

int32_t XRExampleSubsystem::RegisterExampleProvider(XRSubsystem* subsystem, const XRExampleProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRExampleSubsystem& self = static_cast<XRExampleSubsystem&>(*subsystem);
    self.m_Provider.userData = provider->userData;
    if (provider->first != nullptr)
        self.m_Provider.first = provider->first;
    if (provider->second != nullptr)
        self.m_Provider.second = provider->second;
    return kXRStatusSuccess;
}

int32_t XRExampleSubsystem::RegisterExampleProviderV2(XRSubsystem* subsystem, const XRExampleProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    const XRExampleProvider adapted = Adapted(CopyProvider(*subsystem, *provider), &AdaptFirstToV2, &AdaptSecondToV2);
    return RegisterExampleProvider(subsystem, &adapted);
}

int32_t XRExampleSubsystem::RegisterExampleProviderV1(XRSubsystem* subsystem, const XRExampleProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    const XRExampleProvider adapted = Adapted(CopyProvider(*subsystem, *provider), &AdaptFirstToV1, &AdaptSecondToV1);
    return RegisterExampleProviderV2(subsystem, &adapted);
}

int32_t XRExampleSubsystem::PrintValues(XRSubsystem* subsystem, const char* tag)
{
    if (subsystem == nullptr || tag == nullptr)
        return kXRStatusInvalidArgument;
    const XRExampleSubsystem& self = static_cast<const XRExampleSubsystem&>(*subsystem);
    // A plug-in that never set the text prints it empty instead of handing printf a null.
    PrintConsole("[%s] name: %s\ntheBool:%d\ntheFloat:%f\ntheString:%s\ntheDouble:%f\n\n", tag, self.LibraryName(), int(self.theBool),
                 double(self.theFloat), self.theString != nullptr ? self.theString : "", self.theDouble);
    return kXRStatusSuccess;
}

int32_t XRExampleSubsystem::PrintBool(XRSubsystem* subsystem, const uint8_t* value)
{
    if (subsystem == nullptr || value == nullptr)
        return kXRStatusInvalidArgument;
    const XRExampleSubsystem& self = static_cast<const XRExampleSubsystem&>(*subsystem);
    PrintConsole("name: %s\ntheBool:%d\n\n", self.LibraryName(), int(*value));
    return kXRStatusSuccess;
}
