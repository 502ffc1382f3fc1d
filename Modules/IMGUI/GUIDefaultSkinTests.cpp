// The default skin among the built-in resources: found once and remembered, and the fatal
// error while the resources do not hold it.

#include "Modules/IMGUI/GUIDefaultSkin.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"

namespace GUIDefaultSkinTestClasses
{
// Skins are script assets, objects of the script behaviour class (persistent ID 114).
class SkinAsset : public NamedObject
{
public:
    SkinAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
} // namespace GUIDefaultSkinTestClasses

namespace
{
using GUIDefaultSkinTestClasses::SkinAsset;

int s_SkinDebugBreaks = 0;
void CountSkinDebugBreak() { ++s_SkinDebugBreaks; }

class GUIDefaultSkinTest : public imgui_test::LegacyGUITest
{
protected:
    void RegisterTestClasses() override
    {
        LegacyGUITest::RegisterTestClasses();
        // The persistent ID must be 114, because GetDefaultGUISkin finds the type by that number
        // before it asks the resources for the skin.
        RegisterObjectClass({&SkinAsset::s_Type, NamedObject::GetTypeStatic(), "SkinAsset", "", "Core", 114, sizeof(SkinAsset), &ProduceObjectOfType<SkinAsset>});
    }
    void TearDown() override
    {
        // The remembered ID and the hook outlive the fixture, so both are cleared here to keep
        // them out of the next test.
        ResetDefaultGUISkin();
        SetDebugBreakHook(nullptr);
        LegacyGUITest::TearDown();
    }
};

TEST_F(GUIDefaultSkinTest, TheBuiltInSkinIsFoundOnceAndAMissingOneIsFatal)
{
    // The ID comes first and the object is then produced under it, so that resolving the ID gives
    // this skin.
    const int32_t instanceID = GetBuiltinResourceRegistry().GetResourceInstanceID(SkinAsset::GetTypeStatic(), core::string("GameSkin/GameSkin.guiskin"));
    ASSERT_NE(0, instanceID);
    Object* skin = Object::Produce(SkinAsset::GetTypeStatic(), SkinAsset::GetTypeStatic(), instanceID, kMemBaseObject, kCreateObjectDefault);
    m_Objects.push_back(skin);
    m_ObjectIDs.push_back(instanceID);
    EXPECT_EQ(skin, GetDefaultGUISkin());
    // The second request takes the other path: it resolves the remembered ID without asking the
    // resources.
    EXPECT_EQ(skin, GetDefaultGUISkin());

    // Without this the remembered ID could still resolve to the skin, and the missing case would
    // not be reached.
    ResetDefaultGUISkin();
    ResetBuiltinResourceRegistryForTests();
    s_SkinDebugBreaks = 0;
    SetDebugBreakHook(&CountSkinDebugBreak);
    LogCapture log;
    EXPECT_EQ(nullptr, GetDefaultGUISkin());
    EXPECT_EQ(1, log.Count("Failed to find default skin in editor resources!"));
    // The log count matches only the message text; the break count is what shows the severity.
    EXPECT_EQ(1, s_SkinDebugBreaks) << "logged as fatal";
}
} // namespace
