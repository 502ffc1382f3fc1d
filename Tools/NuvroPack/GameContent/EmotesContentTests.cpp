// The battle emotes' configuration read back from the default bundle: the defaults and
// the three emotes in the manifest's order, one of them without an animator state.

#include <gtest/gtest.h>

#include "Game/Abilities/Emotes/EmoteConfig.h"
#include "Game/App/AssetRegistry.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

class EmotesContentTest : public DefaultBundleTest
{
protected:
    // Drops what the asset registry keeps in its statics, so a test does not work with assets from
    // an earlier bundle.
    void ResetGameStatics() override { Game::Core::AssetRegistry::ResetStatics(); }
};

TEST_F(EmotesContentTest, TheConfigHasTheDefaultsAndThreeEmotes)
{
    Ref<Game::Abilities::EmoteConfig> config = NuvroEngine::Resources::Load<Game::Abilities::EmoteConfig>(System::String::New("Config/Emotes/EmoteConfig"));
    ASSERT_NE(nullptr, config.Get());
    EXPECT_EQ(4, config->MaxSent);
    EXPECT_EQ(5.0f, config->Cooldown);
    ASSERT_NE(nullptr, config->Entries.Get());
    // The loop below indexes entries 0 to 2, so a different count has to end the test here.
    ASSERT_EQ(3, config->Entries->Count());
    // The ids have gaps, so an entry numbered by its position would not match. The empty state is
    // what the writer stores for a "-" in the manifest.
    const struct
    {
        int32_t id;
        const char* sprite;
        const char* state;
    } expected[] = {{1, "EmoteHello", "Wave"}, {3, "EmoteLaugh", "Bounce"}, {8, "EmoteOops", ""}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<Game::Abilities::EmoteDef>& entry = (*config->Entries.Get())[i];
        EXPECT_EQ(expected[i].id, entry->Id) << i;
        EXPECT_EQ(expected[i].sprite, System::String::Utf8Of(entry->SpriteName)) << i;
        EXPECT_EQ(expected[i].state, System::String::Utf8Of(entry->AnimState)) << i;
        EXPECT_FALSE(System::String::Utf8Of(entry->SoundName).empty()) << i;
    }
    // Id 3 sits at index 1, and index 2 exists while id 2 does not, so these two checks show that
    // Find goes by id.
    EXPECT_EQ(3, config->Find(3)->Id);
    EXPECT_EQ(nullptr, config->Find(2).Get());
}
} // namespace
