// The hub lessons' gift of the catalog's figure 0: given at value 1 with its flag in one
// save, given again to a player who owns figure 0 already, never twice under one key (a
// run resumed after an interruption finds the earlier gift), and nothing given when the
// catalog lacks the figure.

#include "Game/Story/Tutorial/TutorialHubProcedures.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Story/Tutorial/TutorialHubTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;

class TutorialHubGiftTest : public TutorialHubTest
{
protected:
    // The stored record's figures of catalog id 0 and whether it holds the key.
    static int32_t SavedGifts(const std::string& key, bool* flagged)
    {
        Ref<Game::Figures::PlayerSaveRecord> record = Game::Figures::SaveSystem::LoadPlayerRecord();
        if (record == nullptr)
            return -1;
        int32_t gifts = 0;
        for (int32_t i = 0; i < record->Figures->Count(); ++i)
            if ((*record->Figures)[i]->DefinitionId == 0)
                ++gifts;
        *flagged = false;
        for (int32_t i = 0; i < record->UnlockedKeys->Count(); ++i)
            *flagged = *flagged || System::String::Utf8Of((*record->UnlockedKeys)[i]) == key;
        return gifts;
    }
};

TEST_F(TutorialHubGiftTest, TheGiftIsSavedWithItsFlagAndAKeyNeverGivesTwice)
{
    Player()->AddFigureAtLevel(Define(0), 7);
    const int32_t owned = Player()->Figures->Count();
    FigureRef gift = TutorialHubProcedures::GiveCatalogFigure(Player(), "lesson");
    ASSERT_EQ(owned + 1, Player()->Figures->Count()) << "an owner of figure 0 gets it all the same";
    EXPECT_EQ(gift.Get(), (*Player()->Figures)[owned].Get());
    EXPECT_EQ(0, gift->Definition->Id);
    EXPECT_EQ(1, gift->ValueA());
    bool flagged = false;
    EXPECT_EQ(2, SavedGifts("lesson_Gift", &flagged)) << "the figure and its flag in one save";
    EXPECT_TRUE(flagged);

    // The run resumed: the flag finds the gift given before.
    EXPECT_EQ(gift.Get(), TutorialHubProcedures::GiveCatalogFigure(Player(), "lesson").Get());
    EXPECT_EQ(owned + 1, Player()->Figures->Count());
    // Another lesson's key gives its own.
    FigureRef other = TutorialHubProcedures::GiveCatalogFigure(Player(), "other");
    EXPECT_NE(gift.Get(), other.Get());
    EXPECT_EQ(owned + 2, Player()->Figures->Count());
}

TEST_F(TutorialHubGiftTest, WithSavingOffTheFlagWaitsForTheSameLaterSaveAsTheFigure)
{
    Player()->set_SaveEnabled(false);
    TutorialHubProcedures::GiveCatalogFigure(Player(), "lesson");
    bool flagged = true;
    EXPECT_EQ(0, SavedGifts("lesson_Gift", &flagged));
    EXPECT_FALSE(flagged);
    Player()->set_SaveEnabled(true);
    Player()->Save();
    EXPECT_EQ(1, SavedGifts("lesson_Gift", &flagged));
    EXPECT_TRUE(flagged);
}

TEST_F(TutorialHubGiftTest, NothingIsGivenWhenTheCatalogLacksTheFigure)
{
    m_Sources.m_Definitions.clear();
    const int32_t owned = Player()->Figures->Count();
    EXPECT_EQ(nullptr, TutorialHubProcedures::GiveCatalogFigure(Player(), "lesson").Get());
    EXPECT_EQ(owned, Player()->Figures->Count());
    EXPECT_FALSE(Player()->IsUnlocked("lesson_Gift"));
}
} // namespace
