// The drops' content in the default bundle the build writes, read back as the player reads
// it: the game settings' drop block with the manifest's numbers, level table and weights
// (two drop types besides the batteries can come up), and the capsule's and the token's
// prefabs, whose fields name their own parts and whose animators hold the states they play.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

class DropsContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
    }
};

TEST_F(DropsContentTest, TheSettingsCarryTheDropBlockWithTwoTypesToDrawAtLeast)
{
    Ref<Game::Core::GameSettings> settings = Game::Core::AssetRegistry::Instance()->GameSettings();
    ASSERT_NE(nullptr, settings.Get());
    Ref<Game::Battle::DropSettings> drops = settings->DropSettings();
    ASSERT_NE(nullptr, drops.Get());
    EXPECT_EQ(30, drops->minimumAmount);
    EXPECT_FLOAT_EQ(0.1f, drops->healFraction);
    EXPECT_EQ(3, drops->batteryCount);
    EXPECT_EQ(2, drops->typeNineCount);
    EXPECT_EQ(2, drops->LookupByLevel(12).value);
    ASSERT_NE(nullptr, drops->weights.Get());
    std::set<int32_t> drawable;
    for (const Ref<Game::Battle::DropWeight>& weight : *drops->weights.Get())
        if (weight->weight > 0 && weight->type != Game::Battle::DropDraw::kBatteryType)
            drawable.insert(weight->type);
    EXPECT_GE(drawable.size(), 2u);
}

TEST_F(DropsContentTest, TheCapsuleAndTheTokenLoadWithTheirPartsAndAnimators)
{
    Ref<NuvroEngine::GameObject> capsuleObject = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(Game::Battle::DropCapsule::kPrefabPath));
    ASSERT_NE(nullptr, capsuleObject.Get());
    Ref<Game::Battle::DropCapsule> capsule = capsuleObject->GetComponent<Game::Battle::DropCapsule>();
    ASSERT_NE(nullptr, capsule.Get());
    // The collider the tap's ray hits is on a part of the capsule.
    Ref<NuvroEngine::BoxCollider> collider = capsuleObject->GetComponentInChildren<NuvroEngine::BoxCollider>();
    ASSERT_NE(nullptr, collider.Get());
    EXPECT_TRUE(collider->transform()->IsChildOf(capsuleObject->transform()));
    ASSERT_NE(nullptr, capsule->animator.Get());
    EXPECT_EQ(capsuleObject.Get(), capsule->animator->gameObject().Get());
    EXPECT_NE(nullptr, capsule->animator->runtimeAnimatorController().Get());
    ASSERT_NE(nullptr, capsule->typeIcon.Get());
    EXPECT_EQ(capsuleObject->transform().Get(), capsule->typeIcon->transform()->parent().Get());

    Ref<NuvroEngine::GameObject> tokenObject = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New("Drops/DropToken"));
    ASSERT_NE(nullptr, tokenObject.Get());
    Ref<Game::Battle::DropToken> token = tokenObject->GetComponent<Game::Battle::DropToken>();
    ASSERT_NE(nullptr, token.Get());
    ASSERT_NE(nullptr, token->animator.Get());
    EXPECT_NE(nullptr, token->animator->runtimeAnimatorController().Get());
    ASSERT_NE(nullptr, token->touchBehaviour.Get());
    EXPECT_EQ(tokenObject.Get(), token->touchBehaviour->gameObject().Get());
}
} // namespace
