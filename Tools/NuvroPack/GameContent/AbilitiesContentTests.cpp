// The ability slots' sprite collection read back from the default bundle through the
// toolkit's source of the player's resources: every frame and badge name the slots switch
// to is in it; the area refuses a collection line of the wrong shape.

#include <gtest/gtest.h>

#include <string>

#include "Game/Abilities/AbilityBar.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// Checks the ability slots' sprites from both ends: one test loads the collection from the default
// bundle and compares it with the names AbilityBar lists, the other feeds bad manifest lines to
// WriteAbilitiesContent and reads the failures a recording writer collected. The first sets the
// toolkit's shared collection source before it loads and unsets it at the end; the second starts
// and shuts down its own script domain.
void WriteAbilitiesContent(GameContentWriter& writer);

namespace
{
class AbilitiesContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override { Game::Core::AssetRegistry::ResetStatics(); }
};

TEST_F(AbilitiesContentTest, TheSlotCollectionHoldsEveryFrameAndBadgeTheSlotsShow)
{
    Sprite2DToolkit::SetSpriteCollectionSource(&Sprite2DToolkit::PlayerSpriteCollections());
    const Sprite2D::SpriteCollection* collection = Sprite2DToolkit::LoadSpriteCollection("SpriteCollections/AbilitySlots");
    ASSERT_NE(nullptr, collection);
    const std::vector<std::string> names = Game::Abilities::AbilityBar::LookSpriteNames();
    // With the loop below, equal counts mean the collection holds no sprite beyond the listed
    // names, given that the list repeats none.
    EXPECT_EQ(static_cast<int>(names.size()), collection->Count());
    for (const std::string& name : names)
    {
        const int id = collection->FindId(name);
        ASSERT_GE(id, 0) << name;
        EXPECT_EQ(64.0f, collection->Definition(id)->pixelSize.x) << name;
    }
    // Spelled out here because the loop above would still pass if a name were gone from both the
    // list and the collection.
    for (const char* unlocked : {"SlotFrameTimed_Lit", "SlotBadgeStaged_LitStaged", "SlotBadgePlain_Gold"})
        EXPECT_GE(collection->FindId(unlocked), 0) << unlocked;
    Sprite2DToolkit::SetSpriteCollectionSource(nullptr);
    Sprite2DToolkit::PlayerSpriteCollections().Clear();
}

TEST(AbilitiesContent, ASlotCollectionLineOfTheWrongShapeFails)
{
    ScriptRuntime::InitializeDomain("Abilities content tests");
    // In turn: no number at the end, a zero for it, and a word too many after it.
    for (const char* line : {"abilities.slot-collection = Slots tex\n", "abilities.slot-collection = Slots tex 0\n", "abilities.slot-collection = Slots tex 64 more\n"})
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(line, error)) << error;
        WriteAbilitiesContent(writer);
        ASSERT_EQ(1u, writer.m_Failures.size()) << line;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find("abilities.slot-collection")) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace
