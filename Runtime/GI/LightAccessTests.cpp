// The light setters shared by scripts and animated properties: limits, clamping and its
// warning, and the copy-on-write of shared settings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GI/TestLight.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Registers the test light's class through the fixture's hook, so that the tests can create lights
// with NewObject.
class LightAccessTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterTestLightClass(); }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(LightAccessTest, SpotAngleRangeAndCookieSizeKeepTheirLimits)
{
    TestLight* light = NewObject<TestLight>();
    // Each row pairs a setter with a pointer to the field it writes, so one loop covers all three
    // setters. The rows run in order on the same light, and each expected value depends on its own
    // row alone.
    const struct
    {
        void (*set)(LightAccess&, float);
        float value;
        float LightSettings::*field;
        float expected;
    } cases[] = {
        {&SetLightSpotAngle, 200.0f, &LightSettings::spotAngle, 179.0f},
        {&SetLightSpotAngle, 0.5f, &LightSettings::spotAngle, 1.0f},
        {&SetLightSpotAngle, 30.0f, &LightSettings::spotAngle, 30.0f},
        {&SetLightSpotAngle, kNaN, &LightSettings::spotAngle, kNaN},
        {&SetLightCookieSize, -2.0f, &LightSettings::cookieSize, 0.0f},
        {&SetLightCookieSize, 4.0f, &LightSettings::cookieSize, 4.0f},
        {&SetLightRange, -1.0f, &LightSettings::range, 0.0f},
        {&SetLightRange, kNaN, &LightSettings::range, 0.0f},
        {&SetLightRange, 25.0f, &LightSettings::range, 25.0f},
    };
    for (const auto& entry : cases)
    {
        // Taken before the call, so the check below counts this write's reports: exactly one, also
        // when a limit altered the value.
        const int reports = light->m_ChangeReports;
        entry.set(*light, entry.value);
        const float stored = light->GetSettings().*entry.field;
        // NaN never equals itself, so EXPECT_EQ would fail even when NaN was kept as expected.
        if (std::isnan(entry.expected))
            EXPECT_TRUE(std::isnan(stored));
        else
            EXPECT_EQ(entry.expected, stored) << entry.value;
        EXPECT_EQ(reports + 1, light->m_ChangeReports) << "each write is reported";
    }
    Object::DestroyPersistentAware(light);
}

TEST_F(LightAccessTest, ShadowStrengthIsClampedWithAWarningAndSharedSettingsAreCopiedFirst)
{
    TestLight* light = NewObject<TestLight>();
    TestLight* copy = NewObject<TestLight>();
    // Done before any write, so the first setter call finds the record still shared.
    copy->ShareSettingsOf(*light);
    // A null warning means that nothing at all may be logged: 0.5 lies within the limits and comes
    // back unchanged. NaN is stored as 1 and still warns.
    const struct
    {
        float value;
        float stored;
        const char* warning;
    } cases[] = {
        {1.5f, 1.0f, "Shadow strength 1.500000 was clamped to 0..1 range."},
        {0.5f, 0.5f, nullptr},
        {-0.25f, 0.0f, "Shadow strength -0.250000 was clamped to 0..1 range."},
        {kNaN, 1.0f, "Shadow strength nan was clamped to 0..1 range."},
    };
    for (const auto& entry : cases)
    {
        // One capture per value, so that record 0 is this call's message.
        LogCapture log;
        SetLightShadowStrength(*light, entry.value);
        EXPECT_EQ(entry.stored, light->GetSettings().shadowStrength) << entry.value;
        if (entry.warning == nullptr)
            EXPECT_TRUE(log.Records().empty()) << entry.value;
        else
        {
            // An assertion rather than an expectation, because record 0 is read next and must
            // exist.
            ASSERT_EQ(1u, log.Records().size()) << entry.value;
            EXPECT_EQ(entry.warning, log.Records()[0].message);
            EXPECT_EQ(kLogTypeWarning, log.Records()[0].type);
            EXPECT_EQ(light->GetInstanceID(), log.Records()[0].instanceID);
        }
    }
    EXPECT_EQ(1.0f, copy->GetSettings().shadowStrength) << "the copy keeps the settings it shared";
    Object::DestroyPersistentAware(copy);
    Object::DestroyPersistentAware(light);
}
} // namespace
