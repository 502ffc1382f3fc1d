/*
 * Runs the module's callbacks by hand with a recording mirror, to check what releasing the
 * run-time data does before and after the module's clean-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/XR/RecordingXRScriptMirror.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

TEST(XRRegistration, ReleasingRuntimeDataRemakesTheSubsystemsScriptSideWhileTheManagerLives)
{
    InitializeObjectModel();
    ResetClassRegistration();
    ModuleCallbackRegistry registry;
    ASSERT_TRUE(RegisterAllClassesOnce(registry));
    registry.moduleInitialize.Invoke();
    ASSERT_NE(GetXRSubsystemManagerPtr(), nullptr);

    RecordingXRScriptMirror mirror;
    SetXRScriptMirror(&mirror);
    GetGlobalCallbacks().releaseRuntimeData.Invoke();
    // Nothing here reads manifests, so no descriptor is creatable and the only mirror calls are
    // the two clears.
    EXPECT_EQ(mirror.calls, (std::vector<std::string>{"clear instances", "clear descriptors"})) << "subsystems go, descriptors are made anew";

    // After the module's clean-up the event makes no manager again.
    registry.moduleCleanup.Invoke();
    ASSERT_EQ(GetXRSubsystemManagerPtr(), nullptr);
    // The manager's destruction has also called the mirror, so the record starts empty again.
    mirror.calls.clear();
    GetGlobalCallbacks().releaseRuntimeData.Invoke();
    EXPECT_EQ(GetXRSubsystemManagerPtr(), nullptr);
    EXPECT_TRUE(mirror.calls.empty());
    // The mirror is a local of this test, so its pointer must not stay installed.
    SetXRScriptMirror(nullptr);

    ResetClassRegistration();
    CleanupObjectModel();
}
