#pragma once
// The example XR kind: a provider of two functions, four values the engine prints, and
// one interface published in three versions, the older two adapting their argument
// records to the newest.

#include <cstdint>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

// The newest argument record of the provider's first function (16 bytes).
struct XRExampleArguments
{
    bool flag;
    int32_t value;
    int64_t wide;
};
static_assert(sizeof(XRExampleArguments) == 16, "the example provider's arguments");

typedef int32_t (*XRExampleFirstFunction)(XRSubsystem* subsystem, void* userData, const void* arguments, intptr_t further);
typedef int32_t (*XRExampleSecondFunction)(XRSubsystem* subsystem, void* userData, intptr_t argument);

// Plug-in record, 24 bytes: 0 user data, 8 first function, 16 second function.
struct XRExampleProvider
{
    void* userData;
    XRExampleFirstFunction first;
    XRExampleSecondFunction second;
};
static_assert(sizeof(XRExampleProvider) == 24, "the example provider");

class XRExampleSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRExampleSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "examples"; }
    int32_t GetLegacyVRKind() const override { return 1; }
    void ReadKindFields(const XRJsonElement& element) override;

    bool supportsEditorMode = false;
    bool disableBackbufferMSAA = false;
    bool stereoscopicBackbuffer = false;
    bool usePBufferEGL = false;
};

class XRExampleSubsystem final : public XRSubsystem
{
public:
    XRExampleSubsystem();
    const char* GetManagedClass() const override { return "XRExampleSubsystem"; }

    // Interface entries (the subsystem is the plug-in's first argument).
    static int32_t RegisterExampleProvider(XRSubsystem* subsystem, const XRExampleProvider* provider);
    static int32_t RegisterExampleProviderV2(XRSubsystem* subsystem, const XRExampleProvider* provider);
    static int32_t RegisterExampleProviderV1(XRSubsystem* subsystem, const XRExampleProvider* provider);
    static int32_t PrintValues(XRSubsystem* subsystem, const char* tag);
    static int32_t PrintBool(XRSubsystem* subsystem, const uint8_t* value);

    // The installed provider's functions, as an engine-side caller would call them.
    int32_t CallFirst(const XRExampleArguments& arguments, intptr_t further) { return m_Provider.first(this, m_Provider.userData, &arguments, further); }
    int32_t CallSecond(intptr_t argument) { return m_Provider.second(this, m_Provider.userData, argument); }
    const XRExampleProvider& GetProvider() const { return m_Provider; }

    bool theBool = false;
    float theFloat = 0.0f;
    const char* theString = nullptr;
    double theDouble = 0.0;
    uint8_t extraByte = 0;

private:
    const char* LibraryName() const;

    XRExampleProvider m_Provider;
};

inline constexpr XRInterfaceGUID kXRExampleInterfaceGUID = {0xAB695A1C94804266ull, 0xBDB5A1B347AC54B8ull};
inline constexpr XRInterfaceGUID kXRExampleInterfaceV2GUID = {0xD45336C924AF4DC4ull, 0xB8AE8AD29BD13890ull};
inline constexpr XRInterfaceGUID kXRExampleInterfaceV1GUID = {0x6785E34220AB4457ull, 0x85B31FCE2C992882ull};

// The example kind's interface table (every version has this shape).
struct XRExampleInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterExampleProvider)(XRSubsystem* subsystem, const XRExampleProvider* provider);
    int32_t (*PrintValues)(XRSubsystem* subsystem, const char* tag);
    int32_t (*PrintBool)(XRSubsystem* subsystem, const uint8_t* value);
};
