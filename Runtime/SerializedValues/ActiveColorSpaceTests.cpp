/*
 * Follows GetActiveColorSpace through the life of a player settings object: before it exists,
 * while its value changes, and after its destruction. A small manager class registered by the
 * fixture plays that part.
 */
#include "Runtime/SerializedValues/ActiveColorSpace.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"

namespace
{
class StandInPlayerSettings : public GlobalGameManager
{
public:
    StandInPlayerSettings(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    int m_ActiveColorSpace = 1;
};

class ActiveColorSpaceTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&StandInPlayerSettings::s_Type, GlobalGameManager::GetTypeStatic(), "StandInPlayerSettings", "", "Core", 100940,
                             sizeof(StandInPlayerSettings), &ProduceObjectOfType<StandInPlayerSettings>});
    }
    void TearDown() override
    {
        // The reader is kept in a static variable that outlives the fixture, so it has to be
        // removed or it would stay installed for later tests.
        SetActiveColorSpaceReader(nullptr);
        ObjectModelTest::TearDown();
    }
};

TEST_F(ActiveColorSpaceTest, IsMinusOneUntilThePlayerSettingsExist)
{
    SetActiveColorSpaceReader([](const Object* settings) { return static_cast<const StandInPlayerSettings*>(settings)->m_ActiveColorSpace; });
    // The reader is already installed, so the -1 comes from the missing settings alone.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    StandInPlayerSettings* settings = NewObject<StandInPlayerSettings>();
    SetManagerInContext(kPlayerSettings, settings);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    settings->m_ActiveColorSpace = 0;
    // The value is fetched on each call, so a change shows at once.
    EXPECT_EQ(GetActiveColorSpace(), 0);
    Object::DestroyPersistentAware(settings);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}
} // namespace
