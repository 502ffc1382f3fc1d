/*
 * Calls the quality settings functions by script name, first with no managers present and then
 * with one installed. The fixture registers the native class, starts the script domain and
 * registers the calls. The test itself puts the settings object into the global manager context
 * and must take it out again.
 */
#include "Runtime/Graphics/Bindings/QualitySettingsBindings.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
template<typename F>
F* QualityCall(const char* name)
{
    return ScriptRuntime::FindInternalCall<F>(name);
}

class QualitySettingsBindingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterQualitySettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Quality Settings Binding Tests");
        RegisterQualitySettingsInternalCalls();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the runtime stops while its hooks are still installed.
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ObjectModelTest::TearDown();
    }
};
} // namespace

TEST_F(QualitySettingsBindingsTest, ScriptsSetTheCurrentLevelsShadowDistanceAndReadTheColorSpace)
{
    auto* setShadowDistance = QualityCall<void(float)>("NuvroEngine.QualitySettings::set_shadowDistance");
    auto* activeColorSpace = QualityCall<int32_t()>("NuvroEngine.QualitySettings::get_activeColorSpace");
    ASSERT_NE(setShadowDistance, nullptr);
    ASSERT_NE(activeColorSpace, nullptr);
    setShadowDistance(10.0f);  // no quality settings yet: nothing to change
    EXPECT_EQ(activeColorSpace(), 0);  // no player settings: gamma

    QualitySettings* quality = NewObject<QualitySettings>();
    quality->ResetToDefaults();
    // From here the script call finds this object as the current settings.
    SetManagerInContext(kQualitySettings, quality);
    setShadowDistance(42.5f);
    EXPECT_EQ(quality->GetShadowDistance(), 42.5f);
    // A negative distance is stored as 0, not kept or refused.
    setShadowDistance(-3.0f);
    EXPECT_EQ(quality->GetShadowDistance(), 0.0f);
    // Taken out of the context before it is destroyed, so the context holds no dead pointer.
    SetManagerInContext(kQualitySettings, nullptr);
    Object::DestroyPersistentAware(quality);
}
