// The picker's binding to the player whose battle team it edits: the cards show the
// player's team and follow the battle team's changes, the team value shows the battle
// team's average, the cards switch and tint together, and a model in the hand wears the
// skin the player chose for its figure.

#include <cmath>

#include "Game/Online/Screen/PvpTeamPicker.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Online
{
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Engine objects such as cards, sprites and the stage go through the engine's own conversion to
// bool, while plain script objects such as Owner, Setup and a figure are compared with nullptr.
bool IsBound(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

constexpr Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The engine's grey.
constexpr Sprite2D::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
// RefreshCards tints a card's picture and frame; SetInteractable all six of its parts.
constexpr int32_t kFigurePartCount = 2;
constexpr int32_t kInteractablePartCount = 6;

// Adding and removing both build their handler here, from the same picker and method, so the
// removal in Bind and Unbind matches the handler added earlier without the picker storing it.
PlayerData::BattleTeamChangedHandler RefreshHandlerOf(PvpTeamPicker* picker)
{
    return PlayerData::BattleTeamChangedHandler(picker, &PvpTeamPicker::RefreshCards);
}
} // namespace

void PvpFigureCard::ctor()
{
    Parts = ScriptRuntime::New<SpriteList>();
}

void PvpFigureCard::TintParts(const Sprite2D::Color& colour, int32_t count)
{
    // Both limits apply: a card with fewer parts than count tints what it has, and a missing
    // sprite is passed over but still uses up its index. With six parts and a count of 2, only
    // indices 0 and 1 change.
    if (Parts == nullptr)
        return;
    for (int32_t i = 0; i < Parts->Count() && i < count; ++i)
        if (const Ref<Sprite2DToolkit::SpriteComponent>& part = (*Parts)[i]; IsBound(part.Get()))
            part->Sprite().SetColor(colour);
}

void PvpTeamPicker::Bind(Ref<PlayerData> owner, Ref<Game::Battle::BattleSetup> setup)
{
    // The same owner leaves at once, so the handler is never added twice; a different set-up
    // passed along with that owner is not taken over either.
    if (owner == Owner)
        return;
    // The old owner must be left before Owner is overwritten below, since its handler can only be
    // removed through that reference.
    if (Owner != nullptr && m_FollowsOwner)
        Owner->remove_BattleTeamChanged(RefreshHandlerOf(this));
    m_FollowsOwner = false;
    Owner = std::move(owner);
    // Set before RefreshCards runs, because IsFigureAllowed reads the set-up to choose each card's
    // tint.
    Setup = std::move(setup);
    if (Owner != nullptr)
    {
        Owner->add_BattleTeamChanged(RefreshHandlerOf(this));
        m_FollowsOwner = true;
        RefreshCards();
    }
    // Without a set-up the cards keep the tower style they had.
    if (Setup != nullptr)
        for (int32_t i = 0; i < Cards->Count(); ++i)
            if (const Ref<PvpFigureCard>& card = (*Cards)[i]; IsBound(card.Get()))
                card->SetTowerStyle(Setup->m_Kind == 1);
}

void PvpTeamPicker::Unbind()
{
    // Only the following ends here: the cards keep their figures and tints, and Setup stays for a
    // later one-argument Bind.
    if (Owner != nullptr && m_FollowsOwner)
        Owner->remove_BattleTeamChanged(RefreshHandlerOf(this));
    m_FollowsOwner = false;
    Owner = nullptr;
}

void PvpTeamPicker::RefreshCards()
{
    // Without an owner the count is 0, so each card takes the empty branch below and Owner is not
    // dereferenced in the loop.
    PlayerData::FigureList* team = Owner != nullptr ? Owner->get_CollectionA().Get() : nullptr;
    const int32_t teamCount = team != nullptr ? team->Count() : 0;
    for (int32_t i = 0; i < Cards->Count(); ++i)
    {
        const Ref<PvpFigureCard>& card = (*Cards)[i];
        if (!IsBound(card.Get()))
            continue;
        Sprite2D::Color colour = kWhite;
        if (i < teamCount)
        {
            Ref<FigureInstance> figure = (*team)[i];
            card->SetFigure(figure);
            // IsFigureAllowed depends on the size of the battle team, so one figure joining can
            // turn other cards grey as well.
            if (!IsFigureAllowed(figure) || Owner->IsInBattleTeam(figure))
                colour = kGrey;
        }
        else
        {
            card->SetFigure(nullptr);
        }
        card->TintParts(colour, kFigurePartCount);
    }
    if (IsBound(Stage.Get()))
        Stage->SetIdleVisible(true);
}

int32_t PvpTeamPicker::TeamValueOf(PlayerData::FigureList* battleTeam)
{
    // Also keeps the division below from dividing by zero.
    if (battleTeam == nullptr || battleTeam->Count() == 0)
        return -1;
    double sum = 0;
    // A figure without a definition adds nothing to the sum but still counts in the divisor.
    // Values 10 and 11 give 21 / 2 = 10.5, shown as 11.
    for (int32_t i = 0; i < battleTeam->Count(); ++i)
        if (const Ref<FigureInstance>& figure = (*battleTeam)[i]; figure != nullptr && figure->Definition != nullptr)
            sum += figure->Definition->get_TeamValue();
    // Halves round away from zero, as the player sees a rounded average.
    return static_cast<int32_t>(std::lround(sum / battleTeam->Count()));
}

void PvpTeamPicker::RefreshTeamValue()
{
    if (!IsBound(TeamValueLabel.Get()))
        return;
    TeamValueLabel->SetValue(TeamValueOf(Owner != nullptr ? Owner->get_BattleTeam().Get() : nullptr));
}

void PvpTeamPicker::SetInteractable(bool interactable)
{
    SetFigureButtonsEnabled(interactable);
    const Sprite2D::Color colour = interactable ? kWhite : kGrey;
    // White here also covers a grey that RefreshCards gave a refused figure's picture and frame,
    // until the next RefreshCards.
    for (int32_t i = 0; i < Cards->Count(); ++i)
        if (const Ref<PvpFigureCard>& card = (*Cards)[i]; IsBound(card.Get()))
            card->TintParts(colour, kInteractablePartCount);
    if (IsBound(TintTarget.Get()))
        TintTarget->Sprite().SetColor(colour);
}

void PvpTeamPicker::TintCardSprites(const Sprite2D::Color& colour)
{
    for (int32_t i = 0; i < Cards->Count(); ++i)
        if (const Ref<PvpFigureCard>& card = (*Cards)[i]; IsBound(card.Get()))
            card->TintParts(colour, kFigurePartCount);
}

void PvpTeamPicker::ApplySkin(Ref<Game::Figures::FigureModel> model)
{
    if (!IsBound(model.Get()) || model->get_Figure() == nullptr || model->get_Figure()->Definition == nullptr)
        return;
    const Ref<FigureInstance>& figure = model->get_Figure();
    Ref<PlayerData> player = PlayerData::Instance();
    // An id of 0 or less, or no player, means no chosen skin, and the model keeps the texture it
    // has.
    const int32_t skinId = player != nullptr ? player->GetSelectedSkin(figure->Uid) : 0;
    if (skinId <= 0)
        return;
    Ref<Game::Figures::FigurePaint> skin = figure->Definition->FindAbilityByIndex(skinId);
    if (skin == nullptr)
        return;
    Ref<NuvroEngine::Texture> texture = NuvroEngine::Resources::Load<NuvroEngine::Texture>(skin->TextureResourceName());
    // A texture that fails to load leaves the model's present one in place.
    if (IsBound(texture.Get()))
        model->SetTexture(texture);
}
} // namespace Game::Online
