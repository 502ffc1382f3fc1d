/*
 * Draws one figure's card in a battle roster and keeps it current. SetFigure ties the card to a
 * figure's record and to the action manager of its side; their events all end in Refresh, which
 * redraws health, shade, lock and skin badge from the record. SetAlpha and ScaleTo serve the
 * roster's layout and return early when nothing changes. The subscriptions last until another
 * record is set or the card is destroyed. The script registration closes the file.
 */
#include "Game/Battle/RosterCard.h"

#include <algorithm>
#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Battle
{
using NuvroEngine::Color;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Any part of a card may be absent, so a null sprite is passed over.
void SetSpriteAlpha(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, float alpha)
{
    if (sprite != nullptr)
        sprite->Sprite().SetAlpha(alpha);
}
} // namespace

// The alpha starts at 1, so a first SetAlpha(1) returns at once and leaves the sprites as they
// are.
void RosterCard::ctor()
{
    m_Alpha = 1.0f;
    m_Tint = Color{1.0f, 1.0f, 1.0f, 1.0f};
    m_OwnScaleKnown = false;
}

// Both events hold handlers bound to this card, so they must go before it does. The handler passed
// here is a new one; it matches the added one by its object and method.
void RosterCard::OnDestroy()
{
    if (m_Stats != nullptr)
        m_Stats->remove_Changed(Game::Figures::FigureStats::ChangedHandler(this, &RosterCard::Refresh));
    FollowSide(false);
}

void RosterCard::FollowSide(bool follow)
{
    // The side's manager may be destroyed before the card, which leaves a reference to an engine
    // object that is gone; then there is nothing to unsubscribe from.
    if (m_SideActions == nullptr || !NuvroEngine::Object::op_Implicit(m_SideActions.Get()))
        return;
    const ActionManager::StatusEvent::Handler handler(this, &RosterCard::OnStatusChanged);
    if (follow)
    {
        m_SideActions->add_StatusAdded(handler);
        m_SideActions->add_StatusRemoved(handler);
    }
    else
    {
        m_SideActions->remove_StatusAdded(handler);
        m_SideActions->remove_StatusRemoved(handler);
    }
}

// One handler serves both added and removed statuses. Which status it was does not matter, since
// Refresh asks the side afresh whether its roster is blocked.
void RosterCard::OnStatusChanged(Ref<Game::Abilities::StatusEffect>)
{
    Refresh();
}

void RosterCard::SetFigure(Ref<Game::Figures::FigureStats> record)
{
    // Setting the same record again must not subscribe a second time.
    if (record.Get() == m_Stats.Get())
        return;
    if (m_Stats != nullptr)
        m_Stats->remove_Changed(Game::Figures::FigureStats::ChangedHandler(this, &RosterCard::Refresh));
    // Has to run while m_SideActions still names the old side, so it comes before the reference is
    // cleared.
    FollowSide(false);
    m_SideActions = nullptr;
    m_Stats = std::move(record);
    // A null record leaves the card unsubscribed and its parts as last drawn.
    if (m_Stats == nullptr)
        return;
    if (Ref<BattleManager> battle = BattleManager::Instance())
    {
        const BattleManager::TeamList& first = battle->FirstTeam();
        // A record not found in the first team counts as the second side's. With no battle
        // running, the side stays null and the card follows its record alone.
        m_SideActions = first != nullptr && first->Contains(m_Stats) ? battle->FirstSideActions() : battle->SecondSideActions();
        FollowSide(true);
    }
    m_Stats->add_Changed(Game::Figures::FigureStats::ChangedHandler(this, &RosterCard::Refresh));
    Refresh();
}

// Full health has a colour of its own. Below it the colour runs in a straight line from the
// no-health to the low-health one: at 0.5 it is halfway between them, and at 0.99 almost the
// low-health colour, so it jumps on reaching full.
Color RosterCard::HealthColour(float fraction)
{
    if (fraction >= 1.0f)
        return kFullHealthColour;
    return Color{kNoHealthColour.r + (kLowHealthColour.r - kNoHealthColour.r) * fraction,
                 kNoHealthColour.g + (kLowHealthColour.g - kNoHealthColour.g) * fraction,
                 kNoHealthColour.b + (kLowHealthColour.b - kNoHealthColour.b) * fraction, 1.0f};
}

void RosterCard::Refresh()
{
    if (m_Stats == nullptr)
        return;
    const int32_t maximum = m_Stats->MaxHealth();
    // The casts keep the division from being a whole-number one: 50 of 200 gives 0.25, not 0. A
    // maximum of 0 counts as no health.
    const float fraction = maximum > 0 ? static_cast<float>(m_Stats->Health()) / static_cast<float>(maximum) : 0.0f;
    if (m_HealthLabel != nullptr)
    {
        m_HealthLabel->set_text(System::String::New(std::to_string(m_Stats->Health())));
        Color colour = HealthColour(fraction);
        // Only the colour follows health; the alpha belongs to SetAlpha and must survive a refresh
        // during a fade.
        colour.a = m_HealthLabel->color().a;
        m_HealthLabel->set_color(colour);
    }
    // Only the red of the tint is used, for all three channels, so any tint shows as a grey.
    const float grey = m_Tint.r * (m_Stats->IsDefeated() ? kDefeatedShade : 1.0f);
    if (m_Portrait != nullptr)
    {
        const float alpha = m_Portrait->Sprite().Alpha();
        m_Portrait->Sprite().SetColor(Sprite2D::Color{grey, grey, grey, alpha});
    }
    if (m_LockIndicator != nullptr)
        m_LockIndicator->gameObject()->SetActive(ShowsLock());
    RefreshSkinBadge(grey);
}

// Needs a record, which Refresh has checked. The lock shows for the figure's own swap lock or, for
// a figure off the field, when a status of its side blocks the roster.
bool RosterCard::ShowsLock() const
{
    const bool locked = SwapLock::IsLocked(m_Stats);
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return locked;
    // An empty place on the field gives null, which cannot equal this card's record.
    auto activeRecord = [](const Ref<BattleFigure>& figure) { return figure != nullptr ? figure->Stats().Get() : nullptr; };
    const bool activeFirst = activeRecord(battle->FirstFigure()) == m_Stats.Get();
    const bool activeSecond = activeRecord(battle->SecondFigure()) == m_Stats.Get();
    // Tower entries of one kind keep everyone off the field locked.
    if (Game::Tower::TowerBattleContext::IsRunning() && Game::Tower::TowerBattleContext::CurrentEntryKind() == kBenchLockedTowerKind)
        return activeFirst || activeSecond ? locked : true;
    const bool onFirstSide = battle->FirstTeam() != nullptr && battle->FirstTeam()->Contains(m_Stats);
    // Only the figure active on the card's own side is exempt from the side's block.
    const bool active = onFirstSide ? activeFirst : activeSecond;
    return locked || (!active && m_SideActions != nullptr && m_SideActions->HasRosterBlockingStatus());
}

void RosterCard::RefreshSkinBadge(float grey)
{
    Ref<Game::Figures::FigurePaint> entry;
    // No definition or no skins means no entry, and the badge and its frame are hidden below.
    if (m_Stats->Definition != nullptr && m_Stats->Definition->Skins != nullptr)
        entry = m_Stats->Definition->FindPaint(m_Stats->ValueB());
    if (m_SkinBadge != nullptr)
    {
        if (entry != nullptr)
        {
            if (entry->IconSpriteName != nullptr)
                m_SkinBadge->Sprite().SetSprite(entry->IconSpriteName->ToUtf8());
            // The badge takes the portrait's alpha so that both fade alike.
            const float alpha = m_Portrait != nullptr ? m_Portrait->Sprite().Alpha() : m_Alpha;
            m_SkinBadge->Sprite().SetColor(Sprite2D::Color{grey, grey, grey, alpha});
        }
        m_SkinBadge->gameObject()->SetActive(entry != nullptr);
    }
    if (m_SkinBadgeFrame != nullptr)
        m_SkinBadgeFrame->gameObject()->SetActive(entry != nullptr);
}

// Without a figure the tint is only stored, and it shows once one is set.
void RosterCard::SetTint(Color tint)
{
    m_Tint = tint;
    Refresh();
}

void RosterCard::SetAlpha(float value)
{
    // Compared once clamped: a card faded past the strip's edge is asked for an alpha
    // below 0 in every layout and already shows 0.
    const float alpha = std::clamp(value, 0.0f, 1.0f);
    if (alpha == m_Alpha)
        return;
    m_Alpha = alpha;
    for (const Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&m_Portrait, &m_LockIndicator, &m_TypeBadge, &m_SkinBadge, &m_SkinBadgeFrame})
        SetSpriteAlpha(*sprite, m_Alpha);
    if (m_HealthLabel != nullptr)
    {
        Color colour = m_HealthLabel->color();
        colour.a = m_Alpha;
        m_HealthLabel->set_color(colour);
    }
    NuvroEngine::GameObject& own = OwnObject();
    // A fully faded card is switched off whole. Its scale root goes back to 1, so it does not come
    // back at whatever size it had when it vanished.
    if (m_Alpha == 0.0f)
    {
        if (own.activeSelf())
        {
            own.SetActive(false);
            if (m_ScaleRoot != nullptr)
                m_ScaleRoot->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
        }
    }
    else if (!own.activeSelf())
        own.SetActive(true);
}

// Looked up once and kept, as the layout asks for it often; OwnTransform does the same.
NuvroEngine::GameObject& RosterCard::OwnObject()
{
    if (m_OwnObject == nullptr)
        m_OwnObject = gameObject();
    return *m_OwnObject.Get();
}

NuvroEngine::Transform& RosterCard::OwnTransform()
{
    if (m_OwnTransform == nullptr)
        m_OwnTransform = transform();
    return *m_OwnTransform.Get();
}

void RosterCard::ScaleTo(float s)
{
    NuvroEngine::Transform& own = OwnTransform();
    // The scale is read from the transform on the first call only. Later calls compare with the
    // remembered one, so a card's scale must be changed only through here, or the early return
    // works from an outdated value.
    if (!m_OwnScaleKnown)
    {
        m_OwnScale = own.localScale();
        m_OwnScaleKnown = true;
    }
    if (m_OwnScale.x == s && m_OwnScale.y == s)
        return;
    m_OwnScale = Vector3{s, s, m_OwnScale.z};
    own.set_localScale(m_OwnScale);
}

// Takes a point of the card to world space and then into its parent's, so the result includes the
// card's position and scale. Without a parent it stays in world space.
Vector3 RosterCard::CornerInRoster(Vector3 corner)
{
    const Vector3 world = transform()->TransformPoint(corner);
    Ref<NuvroEngine::Transform> parent = transform()->parent();
    return parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

Vector3 RosterCard::CornerMin()
{
    return CornerInRoster(kCornerMin);
}

Vector3 RosterCard::CornerMax()
{
    return CornerInRoster(kCornerMax);
}

// The types form a ring, and a badge shows only when the opposing type is a neighbour of the
// figure's. For type 0, an opposing 1 gives the next-type badge and kTypeCount - 1 the
// previous-type one; adding kTypeCount before subtracting keeps the remainder from going negative
// there.
void RosterCard::ShowTypeBadge(int32_t opposingType)
{
    if (m_TypeBadge == nullptr)
        return;
    const char* badge = nullptr;
    if (m_Stats != nullptr && m_Stats->Definition != nullptr)
    {
        const int32_t type = m_Stats->Definition->Element;
        if (type >= 0 && type < kTypeCount)
        {
            if ((type + 1) % kTypeCount == opposingType)
                badge = kNextTypeBadgeSprite;
            else if ((type + kTypeCount - 1) % kTypeCount == opposingType)
                badge = kPreviousTypeBadgeSprite;
        }
    }
    if (badge != nullptr)
        m_TypeBadge->Sprite().SetSprite(badge);
    m_TypeBadge->gameObject()->SetActive(badge != nullptr);
}
} // namespace Game::Battle

// Scripts and stored data know the members by these names, so renaming a C++ member must leave its
// string alone.
NUVRO_SCRIPT_CLASS(Game::Battle::RosterCard, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "RosterCard")
{
    using Game::Battle::RosterCard;
    c.Field("scaleRoot", &RosterCard::m_ScaleRoot);
    c.Field("portrait", &RosterCard::m_Portrait);
    c.Field("healthLabel", &RosterCard::m_HealthLabel);
    c.Field("typeBadge", &RosterCard::m_TypeBadge);
    c.Field("lockIndicator", &RosterCard::m_LockIndicator);
    c.Field("touchItem", &RosterCard::m_TouchItem);
    c.Field("touchBehaviour", &RosterCard::m_TouchBehaviour);
    c.Field("skinBadge", &RosterCard::m_SkinBadge);
    c.Field("skinBadgeFrame", &RosterCard::m_SkinBadgeFrame);
    c.Field("sideActions", &RosterCard::m_SideActions);
    c.Field("alpha", &RosterCard::m_Alpha);
    c.Field("layoutPosition", &RosterCard::m_LayoutPosition);
    c.Field("stats", &RosterCard::m_Stats);
    c.Field("tint", &RosterCard::m_Tint);
    // The two cached references are left out of stored data, since they are looked up again on
    // first use.
    c.Field("ownTransform", &RosterCard::m_OwnTransform, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("ownObject", &RosterCard::m_OwnObject, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &RosterCard::ctor);
    c.Method("OnDestroy", &RosterCard::OnDestroy);
    c.Method("get_Stats", &RosterCard::Stats);
    c.Method("set_Stats", &RosterCard::set_Stats);
    c.Method("get_Figure", &RosterCard::Figure);
    c.Method("SetFigure", &RosterCard::SetFigure);
    c.Method("Refresh", &RosterCard::Refresh);
    c.Method("get_Tint", &RosterCard::Tint);
    c.Method("SetTint", &RosterCard::SetTint);
    c.Method("get_Alpha", &RosterCard::Alpha);
    c.Method("SetAlpha", &RosterCard::SetAlpha);
    c.Method("get_LayoutPosition", &RosterCard::LayoutPosition);
    c.Method("set_LayoutPosition", &RosterCard::set_LayoutPosition);
    c.Method("get_CornerMin", &RosterCard::CornerMin);
    c.Method("get_CornerMax", &RosterCard::CornerMax);
    c.Method("ShowTypeBadge", &RosterCard::ShowTypeBadge);
    c.Method("OnStatusChanged", &RosterCard::OnStatusChanged);
}

// Has no fields or methods to register; the entry makes the component known by name.
NUVRO_SCRIPT_CLASS(Game::Battle::HealItemDropTarget, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "HealItemDropTarget") {}
