#pragma once
// The session XR kind: while running, the plug-in hears the early update, the frame start
// and the application's pauses and resumes; at each frame start its tracking state is
// read, and a change is stored with the frame count and told to the script object.

#include <cstdint>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

typedef int32_t (*XRSessionTrackingStateFunction)(XRSubsystem* subsystem, void* userData);
typedef void (*XRSessionEventFunction)(XRSubsystem* subsystem, void* userData);

// Plug-in record, 48 bytes: user data, then the tracking state, early update, frame
// started, application paused and application resumed functions, all required.
struct XRSessionProvider
{
    void* userData;
    XRSessionTrackingStateFunction getTrackingState;
    XRSessionEventFunction earlyUpdate;
    XRSessionEventFunction frameStarted;
    XRSessionEventFunction applicationPaused;
    XRSessionEventFunction applicationResumed;
};
static_assert(sizeof(XRSessionProvider) == 48, "the plug-in's session provider");

class XRSessionSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRSessionSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "sessions"; }
};

class XRSessionSubsystem final : public XRSubsystem
{
public:
    XRSessionSubsystem();
    ~XRSessionSubsystem() override;
    const char* GetManagedClass() const override { return "XRSessionSubsystem"; }
    int32_t Start() override;
    void Stop() override;

    static int32_t RegisterSessionProvider(XRSubsystem* subsystem, const XRSessionProvider* provider);

    // The three frame steps (registered while running).
    void EarlyUpdate();
    void FrameStarted();
    void PauseChanged(bool paused);

    int32_t GetTrackingState() const { return m_TrackingState; }
    uint32_t GetTrackingStateFrame() const { return m_TrackingStateFrame; }

private:
    void Unregister();

    XRSessionProvider m_Provider;
    int32_t m_TrackingState = 0;
    uint32_t m_TrackingStateFrame = 0;
};

inline constexpr XRInterfaceGUID kXRSessionInterfaceGUID = {0xEEE08C99940E493Aull, 0x88DE7AF342E14469ull};

struct XRSessionInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterSessionProvider)(XRSubsystem* subsystem, const XRSessionProvider* provider);
};
