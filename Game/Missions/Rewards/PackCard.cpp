/*
 * Turns a dealt reward into something visible and back again. Reveal picks a content prefab by
 * name through ContentName, spawns it from the pool, gives it the reward and then raises the
 * event; Release undoes this so that card and content can be used again. Pooled contents get no
 * fresh construction between uses, so whatever they show or keep has to be reset by Clear and
 * OnDisable. The registrations at the end make the classes known to the script runtime.
 */
#include "Game/Missions/Rewards/PackCard.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::PendingReward;
using ScriptRuntime::Ref;

void CurrencyRewardContent::Setup(RewardRef reward)
{
    RewardContent::Setup(reward);
    // Without a reward the label keeps its previous text.
    if (amountLabel != nullptr && reward.Get() != nullptr)
        amountLabel->Text().SetText(std::to_string(reward->Amount));
}

void CurrencyRewardContent::OnEnable()
{
    // Started on each enabling, so a content that comes back from the pool goes through the delay
    // again.
    StartCoroutine(ShowLabelLater());
}

ScriptRuntime::IEnumerator CurrencyRewardContent::ShowLabelLater()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kLabelDelay);
    // Checked after the wait, as the label may have been destroyed in the meantime.
    if (amountLabel != nullptr)
        amountLabel->gameObject()->SetActive(true);
}

// Hides the label again, so that the next use of this pooled content does not show it before the
// delay is over.
void CurrencyRewardContent::OnDisable()
{
    if (amountLabel != nullptr)
        amountLabel->gameObject()->SetActive(false);
}

std::string PackCard::ContentName(const PendingReward* reward)
{
    if (reward == nullptr)
        return std::string();
    switch (reward->Kind)
    {
        case PendingReward::kFigureItemKind: return kVariantContent;
        case PendingReward::kFigureKind: return kFigureContent;
        case PendingReward::kCurrencyKind:
            // A type other than 0 has two sizes: 4 is small, 5 is large. Type 0 has four steps:
            // 999 gives the first name, 1000 the second, 2999 the third and 3000 the fourth.
            if (reward->CurrencyType != 0)
                return reward->Amount > 4 ? kSecondCurrencyLarge : kSecondCurrencySmall;
            if (reward->Amount < 1000)
                return kMainCurrencyNames[0];
            if (reward->Amount < 2000)
                return kMainCurrencyNames[1];
            if (reward->Amount < 3000)
                return kMainCurrencyNames[2];
            return kMainCurrencyNames[3];
        // An unknown kind has no content; the card still turns over, but empty.
        default: return std::string();
    }
}

void PackCard::Reveal()
{
    if (m_Reward.Get() == nullptr || m_IsRevealed)
        return;
    SpawnContent();
    if (animator != nullptr)
    {
        animator->Play(System::String::New(kOpenState), 0, 0.0f);
        // Applies the open state at once, so the card is not drawn in its old pose for a frame.
        animator->Update(0.0f);
    }
    // Set before the event is raised, so a handler sees the card as turned, and a handler that
    // calls Reveal again returns at once.
    m_IsRevealed = true;
    m_Revealed.Invoke();
}

void PackCard::SpawnContent()
{
    const std::string name = ContentName(m_Reward.Get());
    if (name.empty())
        return;
    content = Game::Core::ObjectPool::Spawn<RewardContent>(System::String::New(kContentPathPrefix + name), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    // The card stays turned without content when the pool has nothing to give.
    if (content == nullptr)
        return;
    content->Setup(m_Reward);
    Ref<NuvroEngine::Transform> placed = content->transform();
    if (contentAnchor != nullptr)
        placed->SetParent(contentAnchor, true);
    // Reset after the parenting, so the values are relative to the anchor and replace the world
    // placement that SetParent kept.
    placed->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    placed->set_localRotation(NuvroEngine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    placed->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    if (content->sound.Get() != nullptr && content->sound->Length() > 0)
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest request;
            request.name = content->sound->ToUtf8();
            request.volume = content->volume;
            request.ignoreInterval = true;
            sounds->Play(request);
        }
}

// Handlers of Revealed stay subscribed, so whoever deals the card again must not add the same
// handler twice. Calling this on an empty card only hides it.
void PackCard::Release()
{
    m_Reward = nullptr;
    if (content != nullptr)
    {
        // Cleared before it goes back, so the pooled content does not keep the reward alive.
        // Dropping the reference afterwards keeps a second Release from returning it twice.
        content->Clear();
        Game::Core::ObjectPool::Release(content->gameObject());
        content = nullptr;
    }
    m_IsRevealed = false;
    gameObject()->SetActive(false);
}

void PackCard::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The event is not registered as a field, so its handlers have to be reported here for the
    // collector to see them.
    static_cast<PackCard*>(object)->m_Revealed.VisitReferences(visitor);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::RewardContent, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "RewardContent")
{
    using Game::Missions::RewardContent;
    c.Field("sound", &RewardContent::sound);
    c.Field("volume", &RewardContent::volume);
    // Run-time state: the reward is set by Setup and is not saved with the prefab.
    c.Field("item", &RewardContent::m_Item, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &RewardContent::ctor);
    c.Method("Setup", &RewardContent::Setup).Virtual();
    c.Method("Clear", &RewardContent::Clear).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Missions::CurrencyRewardContent, Game::Missions::RewardContent, "Game.Missions.dll", "Game.Missions", "CurrencyRewardContent")
{
    using Game::Missions::CurrencyRewardContent;
    c.Field("amountLabel", &CurrencyRewardContent::amountLabel);
    c.Method("Setup", &CurrencyRewardContent::Setup).Virtual();
    c.Method("OnEnable", &CurrencyRewardContent::OnEnable);
    c.Method("OnDisable", &CurrencyRewardContent::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Missions::PackCard, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "PackCard")
{
    using Game::Missions::PackCard;
    c.Traverse(&PackCard::Traverse);
    c.Field("animator", &PackCard::animator);
    c.Field("button", &PackCard::button);
    c.Field("contentAnchor", &PackCard::contentAnchor);
    // Content, reward and the turned flag belong to one deal of the card and are not serialized
    // either.
    c.Field("content", &PackCard::content, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("reward", &PackCard::m_Reward, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("isRevealed", &PackCard::m_IsRevealed, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Reveal", &PackCard::Reveal);
    c.Method("Release", &PackCard::Release);
    c.Method("SpawnContent", &PackCard::SpawnContent);
}
