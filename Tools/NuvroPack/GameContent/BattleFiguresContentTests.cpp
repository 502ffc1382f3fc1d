// The battle's swap figures, roster and battery in the default bundle the build writes,
// read back as the battle reads them: each figure's prefab for each side by the path the
// battle takes and the pool name it spawns by, its leaving, entering and knock-out states
// with the cues a swap waits for, its voice lines as clips the sound player loads; the
// special figure's four skins; the roster's twelve cards, a team bound to a clone, the skin
// badge of a painted figure; and the battery the token spawner takes from the pool.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteBattleFiguresContent(GameContentWriter& writer);

namespace
{
using Game::Battle::BattleManager;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureStats;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

class BattleFiguresBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::ObjectPool::ResetStatics();
        Game::Battle::TokenSpawner::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Tweening::TweenHost::Reset();
    }

    static Ref<FigureStats> RecordOf(const char* path)
    {
        Ref<FigureDefinition> definition = NuvroEngine::Resources::Load<FigureDefinition>(System::String::New(path));
        return definition != nullptr ? ScriptRuntime::New<FigureStats>(1, definition) : nullptr;
    }
    static Ref<GameObject> LoadPrefab(const std::string& path) { return NuvroEngine::Resources::Load<GameObject>(System::String::New(path)); }
    static bool HasState(const Ref<NuvroEngine::Animator>& animator, const char* state)
    {
        return animator->HasState(0, NuvroEngine::Animator::StringToHash(
                                         System::String::New(std::string(Game::Core::AnimatorHelper::kLayerPathPrefix) + state)));
    }
    // The texts of the clip's events that the animator helper relays, "<time> <text>".
    static std::vector<std::string> RelayedCues(const char* path)
    {
        Ref<NuvroEngine::AnimationClip> loaded = NuvroEngine::Resources::Load<NuvroEngine::AnimationClip>(System::String::New(path));
        std::vector<std::string> cues;
        if (loaded == nullptr)
            return cues;
        const AnimationClip& clip = *static_cast<AnimationClip*>(static_cast<Object*>(loaded->GetCachedPointer()));
        for (const auto& event : clip.m_Events)
            if (event.functionName == "ForwardEvent")
                cues.push_back(std::to_string(event.time).substr(0, 4) + " " + event.data.c_str());
        return cues;
    }
    static std::vector<std::string> Lines(const FigureStats& record, Game::Battle::VoiceSetGetter set)
    {
        std::vector<std::string> names;
        Ref<Game::Battle::FigureVoiceTable> voices = Game::Battle::FigurePresentation::Current().Voices(const_cast<FigureStats&>(record));
        if (voices == nullptr || ((*voices.Get()).*set)() == nullptr)
            return names;
        for (const Ref<System::String>& name : *((*voices.Get()).*set)()->SoundNames().Get())
            names.push_back(name->ToUtf8());
        return names;
    }
};

// Each figure spawns, for each side, the figure prefab whose name is the pool name the
// battle spawns it by; its animator holds the states a swap and a knock-out play, and its
// voice lines load as clips of their names.
TEST_F(BattleFiguresBundleTest, EachFigureLoadsWithItsSidesPrefabsStatesAndVoiceLines)
{
    using Game::Battle::FigureVoiceTable;
    const struct
    {
        const char* path;
        int32_t type;
        const char* firstPrefab;
        const char* secondPrefab;
        std::vector<std::string> entering;
        std::vector<std::string> leaving;
        int32_t abilities;
    } figures[] = {
        {"Figures/Swap/Spark", 0, "Battle/Figures/Spark", "Battle/Figures/Spark", {"Voices/Spark/Enter"}, {"Voices/Spark/Leave"}, 3},
        {"Figures/Swap/Drift", 1, "Battle/Figures/Drift", "Battle/Figures/DriftFar", {"Voices/Drift/Enter"}, {"Voices/Drift/Leave"}, 2},
        {"Figures/Swap/Moss", 2, "Battle/Figures/Moss", "Battle/Figures/Moss", {"Voices/Moss/Enter"}, {"Voices/Moss/Leave"}, 2},
        {"Figures/Swap/Solo", 5, "Battle/Figures/Solo", "Battle/Figures/Solo", {"Voices/Solo/Enter", "Voices/Solo/EnterAgain"}, {"Voices/Solo/Leave"}, 2},
    };
    for (const auto& figure : figures)
    {
        Ref<FigureStats> record = RecordOf(figure.path);
        ASSERT_NE(nullptr, record) << figure.path;
        EXPECT_EQ(figure.type, record->Definition->Element) << figure.path;
        EXPECT_GT(record->MaxHealth(), 0) << figure.path;
        EXPECT_EQ(figure.abilities, record->Definition->Abilities->Count()) << figure.path;
        for (const bool firstSide : {true, false})
        {
            const std::string path = System::String::Utf8Of(BattleManager::FigurePrefabPath(record, firstSide));
            EXPECT_EQ(firstSide ? figure.firstPrefab : figure.secondPrefab, path);
            Ref<GameObject> prefab = LoadPrefab(path);
            ASSERT_NE(nullptr, prefab) << path;
            EXPECT_EQ(BattleManager::PoolNameOfPath(System::String::New(path)), prefab->name()->ToUtf8());
            Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
            Ref<Game::Battle::BattleFigure> battleFigure = clone->GetComponent<Game::Battle::BattleFigure>();
            ASSERT_NE(nullptr, battleFigure) << path;
            ASSERT_NE(nullptr, battleFigure->m_Animator) << path;
            ASSERT_NE(nullptr, battleFigure->m_AnimatorHelper) << path;
            EXPECT_EQ(battleFigure->m_Animator->gameObject().Get(), battleFigure->m_AnimatorHelper->gameObject().Get())
                << path << ": the helper hears the animator's cues";
            for (const char* state : {BattleManager::kLeavingState, BattleManager::kEnteringState, Game::Battle::VisualTexts::kKnockoutState})
                EXPECT_TRUE(HasState(battleFigure->m_Animator, state)) << path << ": " << state;
            NuvroEngine::Object::DestroyImmediate(clone.Get());
        }
        EXPECT_EQ(figure.entering, Lines(*record.Get(), &FigureVoiceTable::enteringVoices)) << figure.path;
        EXPECT_EQ(figure.leaving, Lines(*record.Get(), &FigureVoiceTable::leavingVoices)) << figure.path;
        EXPECT_EQ(1u, Lines(*record.Get(), &FigureVoiceTable::hurtVoices).size()) << figure.path;
        std::vector<std::string> heard = figure.entering;
        heard.insert(heard.end(), figure.leaving.begin(), figure.leaving.end());
        for (const std::string& line : heard)
        {
            Ref<NuvroEngine::AudioClip> clip = NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(line));
            ASSERT_NE(nullptr, clip) << line;
            EXPECT_EQ(line.substr(line.rfind('/') + 1), clip->name()->ToUtf8());
        }
    }
}

// A swap waits for the end of the leaving and entering moves, and a knocked-out figure's
// removal for its vanish: each a cue its state's clip hands the animator helper.
TEST_F(BattleFiguresBundleTest, TheLeavingEnteringAndKnockoutClipsFireTheCuesASwapWaitsFor)
{
    const std::string moveDone = std::string("0.45 ") + BattleManager::kEndOfMoveCue;
    EXPECT_EQ(std::vector<std::string>{moveDone}, RelayedCues("Battle/Controllers/Figure/Leave"));
    EXPECT_EQ(std::vector<std::string>{moveDone}, RelayedCues("Battle/Controllers/Figure/Enter"));
    EXPECT_EQ(std::vector<std::string>{std::string("1.20 ") + Game::Battle::VisualTexts::kVanishCue}, RelayedCues("Battle/Controllers/Figure/Knockout"));
}

std::vector<std::string> s_HeardCues;
void HearCue(Ref<NuvroEngine::AnimationEvent> cue)
{
    s_HeardCues.push_back(cue != nullptr ? System::String::Utf8Of(cue->stringParameter()) : std::string());
}

// On the engine's animator in the player loop, a figure of the bundle that leaves, enters
// and is knocked out hands its helper's listeners the end of each move and the vanish, as a
// swap waits for them, each within its state's seconds; at the vanish the figure hides its
// parts and plays the vanish sound.
TEST_F(BattleFiguresBundleTest, ABundledFiguresHelperHearsTheEndOfEachMoveAndTheVanishInThePlayerLoop)
{
    PlayerLoopCallbackSlots engineSlots = GetPlayerLoopCallbackSlots();
    PlayerLoopDriver loop;
    loop.Start();
    {
        Game::Core::RecordingSoundPlayer sounds;
        Ref<GameObject> clone = NuvroEngine::Object::Instantiate(LoadPrefab("Battle/Figures/Spark"));
        ASSERT_NE(nullptr, clone);
        Ref<Game::Battle::BattleFigure> figure = clone->GetComponent<Game::Battle::BattleFigure>();
        ASSERT_NE(nullptr, figure);
        const Game::Core::AnimatorHelper::SoundEventHandler hear(&HearCue);
        figure->m_AnimatorHelper->add_SoundEvent(hear);
        s_HeardCues.clear();
        const struct
        {
            const char* state;
            const char* cue;
            int frames;
        } moves[] = {
            {BattleManager::kLeavingState, BattleManager::kEndOfMoveCue, 20},
            {BattleManager::kEnteringState, BattleManager::kEndOfMoveCue, 20},
            {Game::Battle::VisualTexts::kKnockoutState, Game::Battle::VisualTexts::kVanishCue, 45},
        };
        for (const auto& move : moves)
        {
            s_HeardCues.clear();
            ASSERT_TRUE(figure->PlayState(System::String::New(move.state), false, 0.0f)) << move.state;
            EXPECT_TRUE(loop.FramesUntil([] { return !s_HeardCues.empty(); }, move.frames, 1.0 / 30.0)) << move.state;
            EXPECT_EQ(std::vector<std::string>{move.cue}, s_HeardCues) << move.state;
        }
        EXPECT_FALSE(figure->m_Animator->gameObject()->activeSelf()) << "the vanished figure's parts are hidden";
        ASSERT_EQ(1u, sounds.m_Requests.size());
        EXPECT_EQ(Game::Battle::VisualTexts::kVanishSound, sounds.m_Requests[0].name);
        figure->m_AnimatorHelper->remove_SoundEvent(hear);
        NuvroEngine::Object::DestroyImmediate(clone.Get());
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
    }
    loop.Stop();
    RestorePlayerLoopCallbackSlots(engineSlots);
}

// A writer over the default bundle: its assets are made for real, the prefabs and assets of
// the areas before are the bundle's.
class BundleBackedWriter : public RecordingContentWriter
{
public:
    ScriptRuntime::Object* NewAssetOfClass(ScriptRuntime::Class* klass, const std::string& path) override
    {
        RecordingContentWriter::NewAssetOfClass(klass, path);
        Ref<System::Type> type(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(klass)));
        m_Made.push_back(NuvroEngine::ScriptableObject::CreateInstance(type));
        return m_Made.back().Get();
    }
    Ref<GameObject> PrefabAt(const std::string& path) override { return NuvroEngine::Resources::Load<GameObject>(System::String::New(path)); }
    ScriptRuntime::Object* AssetObjectAt(const std::string& path) override
    {
        m_Loaded.push_back(NuvroEngine::Resources::Load(System::String::New(path)));
        return m_Loaded.back().Get();
    }

    std::vector<Ref<NuvroEngine::ScriptableObject>> m_Made;
    std::vector<Ref<NuvroEngine::Object>> m_Loaded;
};

// The area refuses figures a swap could not present: the special figure without one of the
// battle's four skins, a figure without a line for leaving, a prefab that is no figure, an
// occasion no voice table has, and a roster that cannot show each figure twice.
TEST_F(BattleFiguresBundleTest, TheAreaRefusesFiguresASwapCannotPresent)
{
    const std::string figure = "battle-figures.definition = F/Solo 1 1 5 100 10 5 Battle/Figures/Solo - Solo\n";
    const std::string ability = "battle-figures.ability = F/Solo 60 20\n";
    const std::string entering = "battle-figures.voice = F/Solo entering V/Enter\n";
    const std::string leaving = "battle-figures.voice = F/Solo leaving V/Leave\n";
    const std::string paint = "battle-figures.paint = F/Solo 1 2 Badge\n";
    std::string skins;
    for (const char* skin : BattleManager::kSpecialFigureSkins)
        skins += std::string("battle-figures.variant = F/Solo ") + skin + " Battle/Figures/" + skin + "\n";
    const std::string roster = "battle-figures.roster-prefab = R/Roster\nbattle-figures.roster-collection = C/Badges badges 32\n";
    const std::string cards = "battle-figures.roster-cards = 12\n";
    const std::string framing = "battle-figures.framing = first idle 1 2 -5 10 -8 0\nbattle-figures.framing = first action 1 2 -4 8 -10 0\n"
                                "battle-figures.framing = second idle -1 2 5 10 172 0\n";
    const std::string framings = framing + "battle-figures.framing = second action -1 2 4 8 170 0\n";
    const struct
    {
        const char* what;
        std::string manifest;
        const char* failure; // empty: none
        bool ownFraming = false;
    } cases[] = {
        {"a figure a swap can present", figure + ability + entering + leaving + paint + skins + roster + cards, ""},
        {"the special figure without a skin", figure + ability + entering + leaving + paint + skins.substr(0, skins.rfind("battle-figures.variant")) + roster + cards,
         "the special figure F/Solo lacks the skin SoloStone, which the battle draws among its variants"},
        {"no line for leaving", figure + ability + entering + "battle-figures.voice = F/Solo hurt V/Hurt\n" + paint + skins + roster + cards,
         "the figure F/Solo has no entering or no leaving voice line, which a swap plays"},
        {"a prefab that is no figure", "battle-figures.definition = F/Solo 1 1 5 100 10 5 Pickups/BatteryPickup - Solo\n" + ability + entering + leaving + paint + skins + roster + cards,
         "the figure Solo names the prefab Pickups/BatteryPickup, which no battle-visuals.figure-model writes"},
        {"an occasion of no voice table", figure + ability + entering + leaving + "battle-figures.voice = F/Solo cheer V/Cheer\n" + paint + skins + roster + cards,
         "\"F/Solo cheer V/Cheer\" is not \"<path> <occasion> <clip path>\""},
        {"a type outside the cycle", "battle-figures.definition = F/Solo 1 1 6 100 10 5 Battle/Figures/Solo - Solo\n" + ability + entering + leaving + paint + skins + roster + cards,
         "is not \"<path> <id> <sprite id> <type 0-5>"},
        {"an odd count of cards", figure + ability + entering + leaving + paint + skins + roster + "battle-figures.roster-cards = 5\n",
         "the manifest's battle-figures.roster-cards \"5\" is no even count above 0"},
        {"a framing missing", figure + ability + entering + leaving + paint + skins + roster + cards + framing,
         "the manifest's battle-figures.framing lines must give the first and second sides' idle and action framing, one line each", true},
        {"a framing twice", figure + ability + entering + leaving + paint + skins + roster + cards + framing + "battle-figures.framing = second idle 0 0 0 0 0 0\n",
         "\"second idle 0 0 0 0 0 0\" is not \"<first|second> <idle|action> <x> <y> <z>", true},
        {"a framing of no side", figure + ability + entering + leaving + paint + skins + roster + cards + framing + "battle-figures.framing = third action 0 0 0 0 0 0\n",
         "\"third action 0 0 0 0 0 0\" is not", true},
    };
    for (const auto& c : cases)
    {
        BundleBackedWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(c.ownFraming ? c.manifest : c.manifest + framings, error)) << error;
        WriteBattleFiguresContent(writer);
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            EXPECT_EQ((std::vector<std::string>{"V/Enter", "V/Leave"}), writer.m_AudioClipPaths) << c.what;
            EXPECT_EQ(std::vector<std::string>{"R/Roster"}, writer.m_PrefabPaths) << c.what;
            continue;
        }
        // A refused figure also refuses the lines that name it; the first failure is the fault.
        ASSERT_FALSE(writer.m_Failures.empty()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
}

// Side two's special figure is the one of the special key; each of the four skins the
// battle draws is a variant whose model is a figure prefab for either side.
TEST_F(BattleFiguresBundleTest, TheSpecialFigureWearsEachOfItsFourSkinsOnAFigurePrefab)
{
    Ref<FigureStats> record = RecordOf("Figures/Swap/Solo");
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(BattleManager::IsSpecialFigure(record));
    EXPECT_FALSE(BattleManager::IsSpecialFigure(RecordOf("Figures/Swap/Spark")));
    EXPECT_EQ(4, record->Definition->Variants->Count());
    for (const char* skin : BattleManager::kSpecialFigureSkins)
    {
        LogCapture log;
        record->SetVariant(System::String::New(skin));
        ASSERT_NE(nullptr, record->Variant()) << skin;
        EXPECT_EQ(0, log.Count(Game::Figures::FigureInstance::kShortVariantError)) << skin << " lists the figure's abilities";
        for (const bool firstSide : {true, false})
        {
            const std::string path = System::String::Utf8Of(BattleManager::FigurePrefabPath(record, firstSide));
            EXPECT_EQ(std::string("Battle/Figures/") + skin, path);
            Ref<GameObject> prefab = LoadPrefab(path);
            ASSERT_NE(nullptr, prefab) << path;
            EXPECT_NE(nullptr, prefab->GetComponent<Game::Battle::BattleFigure>()) << path;
        }
    }
}

// The roster brings twelve cards, each with its own parts; a clone hands a team of three
// two cards each, and the painted figure's cards show its skin badge.
TEST_F(BattleFiguresBundleTest, TheRosterBindsATeamToItsCardsAndShowsAPaintedFiguresSkinBadge)
{
    using Game::Battle::RosterCard;
    using Game::Battle::TeamRoster;
    Ref<GameObject> prefab = LoadPrefab("Battle/TeamRoster");
    ASSERT_NE(nullptr, prefab);
    Ref<TeamRoster> stored = prefab->GetComponent<TeamRoster>();
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(nullptr, stored->m_Cards);
    ASSERT_EQ(12, stored->m_Cards->Count());
    for (int32_t i = 0; i < stored->m_Cards->Count(); ++i)
    {
        Ref<RosterCard> card = (*stored->m_Cards.Get())[i];
        ASSERT_NE(nullptr, card) << i;
        EXPECT_EQ(prefab->transform().Get(), card->transform()->parent().Get()) << i;
        for (const bool part : {card->m_ScaleRoot != nullptr, card->m_Portrait != nullptr, card->m_HealthLabel != nullptr, card->m_TypeBadge != nullptr,
                                card->m_LockIndicator != nullptr, card->m_SkinBadge != nullptr, card->m_SkinBadgeFrame != nullptr,
                                card->m_TouchItem != nullptr})
            EXPECT_TRUE(part) << i;
    }
    EXPECT_EQ(TeamRoster::kCollapsedOffset.y, stored->ItemOffset().y);

    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    Ref<TeamRoster> roster = clone->GetComponent<TeamRoster>();
    ASSERT_NE(nullptr, roster);
    EXPECT_EQ(0, roster->CardCount()) << "the cards wait in the roster's pool until a team comes";
    Ref<TeamRoster::TeamList> team = ScriptRuntime::New<TeamRoster::TeamList>();
    for (const char* path : {"Figures/Swap/Spark", "Figures/Swap/Moss", "Figures/Swap/Drift"})
        team->Add(RecordOf(path));
    Ref<FigureStats> moss = (*team.Get())[1];
    const Ref<Game::Figures::FigurePaint>& paint = (*moss->Definition->Skins.Get())[0];
    ASSERT_NE(nullptr, paint);
    moss->SetPaintId(paint->PaintId);
    // The badge's sprites are the game's collection; the content names the badge.
    Sprite2D::SpriteCollection badges("badges", {"atlas"});
    badges.Add(Sprite2D::SpriteDefinition{paint->IconSpriteName->ToUtf8(), 0, {}, {10, 10}});
    for (const Ref<RosterCard>& card : *roster->m_CardPool.Get())
        card->m_SkinBadge->Sprite().SetSprite(&badges, 0);
    roster->SetTeam(team);
    ASSERT_EQ(6, roster->CardCount());
    for (int32_t i = 0; i < roster->CardCount(); ++i)
    {
        Ref<RosterCard> card = roster->CardAt(i);
        EXPECT_EQ((*team.Get())[i % 3].Get(), card->Figure().Get()) << i;
        EXPECT_EQ(clone->transform().Get(), card->transform()->parent().Get()) << i << ": the clone's own card";
        EXPECT_EQ(System::String::Utf8Of(card->m_HealthLabel->text()), std::to_string(card->Figure()->Health())) << i;
        EXPECT_EQ(i % 3 == 1, card->m_SkinBadge->gameObject()->activeSelf()) << i;
        EXPECT_EQ(i % 3 == 1, card->m_SkinBadgeFrame->gameObject()->activeSelf()) << i;
    }
    roster->SetTeam(nullptr);
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

// The token spawner takes the battery by its pool name and launches its pickup.
TEST_F(BattleFiguresBundleTest, TheSpawnerTakesTheBatteryFromThePoolAndLaunchesIt)
{
    Ref<GameObject> prefab = LoadPrefab("Pickups/BatteryPickup");
    ASSERT_NE(nullptr, prefab);
    Ref<Game::Battle::BatteryPickup> stored = prefab->GetComponent<Game::Battle::BatteryPickup>();
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(nullptr, stored->Animator);
    ASSERT_NE(nullptr, stored->Tap);
    Ref<GameObject> probe = NuvroEngine::Object::Instantiate(prefab);
    EXPECT_TRUE(HasState(probe->GetComponent<Game::Battle::BatteryPickup>()->Animator, Game::Battle::BattlePickup::kCollectState));
    NuvroEngine::Object::DestroyImmediate(probe.Get());

    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    Ref<GameObject> battery = Game::Battle::TokenSpawner::Instance()->SpawnBatteryPickup(true, NuvroEngine::Vector3{0.0f, 0.0f, -600.0f});
    ASSERT_NE(nullptr, battery);
    Ref<Game::Battle::BatteryPickup> pickup = battery->GetComponent<Game::Battle::BatteryPickup>();
    ASSERT_NE(nullptr, pickup);
    EXPECT_TRUE(pickup->IsFirstSide());
    EXPECT_TRUE(battery->activeSelf());
    EXPECT_NE(prefab.Get(), battery.Get());
    for (const Ref<GameObject>& owner : {Game::Core::ObjectPool::Instance()->gameObject(), Game::Battle::TokenSpawner::Instance()->gameObject()})
        NuvroEngine::Object::DestroyImmediate(owner.Get());
}
} // namespace
