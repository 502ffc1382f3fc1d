// The accessories' area refuses a bundle whose use clip lacks a cue the visuals wait for;
// the default bundle holds the accessory record in the item catalogue, found by its id,
// and its two visuals with their parts.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/AccessoryDefinition.h"
#include "Game/Battle/AccessoryVisual.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Items/BatteryItem.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteAccessoriesContent(GameContentWriter& writer);

namespace
{
using ScriptRuntime::Ref;

// Runs the whole area against a recording writer once for each cue list, with the rest of the
// manifest held the same, so the cues alone decide the outcome.
TEST(AccessoriesContent, TheUseClipMustFireEveryCueTheVisualsWaitFor)
{
    ScriptRuntime::InitializeDomain("Accessories content tests");
    const std::string base = "accessory.item = 40 Lantern lantern 100 150 2 5 0.5 10\n"
                             "accessory.offsets = 1 0 0 -1 0 0 0 0 1 0 0 2\n"
                             "accessory.visual-prefab = A/Lantern\naccessory.particle-prefab = A/Sparks\n"
                             "accessory.controller = C/Use\naccessory.state = Use 2.5\n"
                             "accessory.cut-in-controller = C/CutIn\naccessory.cut-in-state = CutIn 0.8\n"
                             "battery.item = 41 Battery\nbattery.effect = 1 0 0.25 -1 0\n";
    // The cues are split at the commas into one accessory.cue line each. The last case has no
    // number where the time belongs: "CutInA" does not read as seconds, so the failure is about
    // the line's shape and not about a missing cue.
    const struct
    {
        const char* what;
        const char* cues;
        const char* failure; // empty: none
    } cases[] = {
        {"every cue", "Use 0.3 CutInA,Use 0.4 CutInParticles,Use 1.2 CutInEnd,Use 2.4 Release", ""},
        {"no release", "Use 0.3 CutInA,Use 0.4 CutInParticles,Use 1.2 CutInEnd", "Release"},
        {"no particle show", "Use 0.3 CutInA,Use 1.2 CutInEnd,Use 2.4 Release", "CutInParticles"},
        {"a cue without its time", "Use CutInA", "accessory.cue"},
    };
    for (const auto& c : cases)
    {
        std::string text = base;
        std::string cues = c.cues;
        // The loop ends at the break: the last piece has no comma after it, so find gives npos and
        // substr takes the rest. "Use CutInA" thus adds one line, a list of three cues adds three.
        for (size_t start = 0; start <= cues.size();)
        {
            const size_t end = cues.find(',', start);
            text += "accessory.cue = " + cues.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteAccessoriesContent(writer);
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        if (std::string(c.failure).empty())
        {
            // The recording writer holds no item catalogue (for the accessory and the
            // battery) and makes no clip.
            ASSERT_EQ(2u, writer.m_Failures.size()) << c.what;
            EXPECT_NE(std::string::npos, writer.m_Failures[0].find("item catalogue")) << writer.m_Failures[0];
            // Use is the only state, so one clip is asked for. The null that comes back for it
            // ends the controller without a failure of its own, which leaves the two catalogue
            // failures alone and no prefab begun.
            ASSERT_EQ(1u, writer.m_Clips.size()) << c.what;
            // All four cues name the state Use, so they all become events of its clip.
            EXPECT_EQ(4u, writer.m_Clips[0].events.size()) << c.what;
            continue;
        }
        // The count is left open because the accessory and battery records still fail after the
        // controller does, for want of a catalogue. The cue's failure is the first since the area
        // writes the controller before the records.
        ASSERT_FALSE(writer.m_Failures.empty()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}

class AccessoriesBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
        Game::Figures::PlayerData::ResetStatics();
    }
    // Gives the component on the prefab's root, or null both when the path loads nothing and when
    // the root lacks a T, so one null check at the caller covers either.
    template<typename T>
    static Ref<T> Loaded(const std::string& path)
    {
        Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path));
        return prefab == nullptr ? nullptr : prefab->GetComponent<T>();
    }
};

TEST_F(AccessoriesBundleTest, TheRecordIsInTheCatalogueAndItsVisualsLoadWithTheirParts)
{
    Ref<Game::Core::ItemCatalog> items = Game::Core::AssetRegistry::Instance()->ItemCatalog();
    ASSERT_NE(nullptr, items.Get());
    Ref<Game::Items::ItemDefinition> entry = items->GetItem(40);
    ASSERT_NE(nullptr, entry.Get());
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::CastTo<Game::Core::AccessoryItem>(entry.Get());
    EXPECT_EQ("Lantern", item->Name->ToUtf8());
    EXPECT_EQ(100, item->MaxCharge());
    EXPECT_EQ(150, item->ChargeCap());
    // This is the last of the nine fields of accessory.item, and the next check reads the last of
    // the twelve numbers of accessory.offsets, so a field skipped on the way would shift them.
    EXPECT_EQ(10.0f, item->DrainPercent());
    EXPECT_EQ(-0.5f, item->DisplayOffsetB().z);
    // The path comes from the record itself, so the load below also proves that the record points
    // at the prefab that was written.
    const std::string path = System::String::Utf8Of(item->VisualResourcePath());

    Ref<Game::Battle::ModelCutInVisual> visual = Loaded<Game::Battle::ModelCutInVisual>(path);
    ASSERT_NE(nullptr, visual) << path;
    ASSERT_NE(nullptr, visual->m_ModelAnimator);
    EXPECT_NE(nullptr, visual->m_ModelAnimator->runtimeAnimatorController());
    EXPECT_NE(nullptr, visual->m_AnimationEvents);
    ASSERT_NE(nullptr, visual->m_CutInModel);
    EXPECT_EQ(1, visual->m_CutInModel->transform()->childCount());
    ASSERT_NE(nullptr, visual->m_CutInAnimator);
    EXPECT_NE(nullptr, visual->m_CutInAnimator->runtimeAnimatorController());
    EXPECT_NE(nullptr, visual->m_Anchor);

    // Its effects: every type once, every trigger, one override.
    Ref<Game::Battle::AccessoryDefinition> accessory = NuvroEngine::CastTo<Game::Battle::AccessoryDefinition>(entry.Get());
    ASSERT_NE(nullptr, accessory.Get());
    std::set<int32_t> types;
    std::set<int32_t> triggers;
    int32_t overrides = 0;
    for (const Ref<Game::Battle::AccessoryEffect>& effect : *accessory->Effects.Get())
    {
        types.insert(effect->Type);
        triggers.insert(effect->Trigger);
        overrides += effect->Overrides->Count();
    }
    // Seventeen different integers with 0 the lowest and 16 the highest leave no gap, so each type
    // from 0 to 16 occurs.
    EXPECT_EQ(17u, types.size());
    EXPECT_EQ(0, *types.begin());
    EXPECT_EQ(16, *types.rbegin());
    EXPECT_EQ((std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}), triggers);
    EXPECT_EQ(1, overrides);

    Ref<Game::Items::BatteryItem> battery = NuvroEngine::CastTo<Game::Items::BatteryItem>(items->GetItem(41).Get());
    ASSERT_NE(nullptr, battery.Get());
    // A vector and not a set, so the order of the manifest's battery.effect lines counts and a
    // repeated type would show.
    std::vector<int32_t> batteryTypes;
    for (const Ref<Game::Items::BatteryEffect>& effect : *battery->Effects.Get())
        batteryTypes.push_back(effect->Type);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 17}), batteryTypes);

    // The accessory's record is given the path of the model visual alone, so the particle prefab's
    // path is written out here.
    Ref<Game::Battle::ParticleCutInVisual> particles = Loaded<Game::Battle::ParticleCutInVisual>("Battle/Accessories/LanternSparks");
    ASSERT_NE(nullptr, particles);
    EXPECT_NE(nullptr, particles->m_CutInParticles);
    EXPECT_NE(nullptr, particles->m_AnimationEvents);
}
} // namespace
