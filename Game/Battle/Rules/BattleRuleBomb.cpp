// The fuse bomb: a bomb on one side's interface area whose fuse burns while it sits still
// and which flashes faster as the fuse burns. A side whose meter is full passes it to the
// other side; when the fuse runs out the holder's active figure is knocked out and a new
// bomb with a freshly drawn fuse appears at the next pass.

#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Runs the fuse bomb as a coroutine that takes one step a frame while the rule has settings. A
// step flashes the bomb, makes one if there is none and, once it sits still, burns the fuse, sets
// off the explosion and passes the bomb on. The holder is not stored: it is the side whose overlay
// anchor is the bomb's parent, so reparenting is the hand-over. BombMoving links the routine to
// the tweens: MakeBomb and PassBomb set it, and the last tween's callback reports the end through
// EndBombMove.
constexpr Sprite2D::Color kBombRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Sprite2D::Color kBombWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The share of each flash period the bomb shows red.
constexpr float kRedShare = 0.16f;

// Exact comparison works because the flash writes just the two constants above. A sprite of any
// other colour counts as neither red nor white, and FlashBomb leaves it as it is.
bool SameColour(const Sprite2D::Color& a, const Sprite2D::Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A reference stays non-null after its engine object is destroyed. Explode leaves Bomb set, so
// this test, not a null check, tells the routine that a new bomb is due.
bool IsLiveObject(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Needs a live bomb. Gives null when the bomb has no sprite component, which both callers test
// for.
Sprite2DToolkit::SpriteComponent* BombSprite(const Ref<NuvroEngine::GameObject>& bomb)
{
    Ref<Sprite2DToolkit::SpriteComponent> sprite = bomb->GetComponent<Sprite2DToolkit::SpriteComponent>();
    return sprite.Get();
}

// Null for a missing side or an unset anchor. Callers that match it against the bomb's parent must
// rule out null first, or a bomb without a parent would seem to be held by such a side.
Ref<NuvroEngine::Transform> AnchorOf(const Ref<ActionManager>& side)
{
    return side != nullptr ? side->m_OverlayAnchor : nullptr;
}

// Gives null when the resource is absent. Without the explosion prefab the blast is left out, but
// the knock-out still happens.
Ref<NuvroEngine::GameObject> InstantiateResource(const char* path)
{
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path));
    if (prefab == nullptr)
        return nullptr;
    return Ref<NuvroEngine::GameObject>(dynamic_cast<NuvroEngine::GameObject*>(NuvroEngine::Object::Instantiate(prefab.Get()).Get()));
}

// A hit as large as the figure's health, of the ability kind, with the advantage allowed.
void KnockOut(const Ref<Game::Figures::FigureStats>& stats)
{
    Ref<DamageInfo> damage = ScriptRuntime::New<DamageInfo>(stats->Health(), DamageInfo::kAbilityHit, true);
    stats->TakeDamage(damage);
}
} // namespace

ScriptRuntime::IEnumerator BattleRuleDriver::BombRoutine()
{
    // The routine's first real step comes a frame after it is started.
    co_yield nullptr;
    // Explode reads the draw range from Settings without a check of its own and relies on this
    // test having passed in the same step.
    while (BattleRuleState::Settings != nullptr)
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        if (IsLiveObject(battle.Get()) && battle->IsInProgress() && IsLiveObject(Game::Core::GameCamera::Instance().Get()))
        {
            // Explode reaches the figures through this member, so it is renewed before anything
            // can go off.
            Battle = battle;
            // Placed before the pause test, so the flash goes on during a pause and while the bomb
            // moves, when the fuse stands still.
            if (IsLiveObject(Bomb.Get()))
                FlashBomb();
            if (!battle->IsPaused())
            {
                if (!IsLiveObject(Bomb.Get()))
                    MakeBomb();
                if (!BombMoving)
                {
                    const float step = NuvroEngine::Time::deltaTime();
                    // Both counters change by the same step, so their sum stays the drawn length
                    // and FuseElapsed / FuseLength is the burnt share.
                    FuseLeft -= step;
                    FuseElapsed += step;
                    // Comes before the meter checks: when the fuse ends in the frame in which the
                    // holder's meter fills, the holder is still the one hit.
                    if (FuseLeft <= 0.0f)
                        Explode();
                    const Ref<NuvroEngine::Transform> firstAnchor = AnchorOf(FirstActions);
                    const Ref<NuvroEngine::Transform> secondAnchor = AnchorOf(SecondActions);
                    if (FirstActions != nullptr && FirstActions->MeterFraction() >= 1.0f && IsLiveObject(Bomb.Get()) && firstAnchor != nullptr &&
                        Bomb->transform()->parent().Get() == firstAnchor.Get())
                        PassBomb(SecondActions, 1.25f);
                    // A bomb just passed to the second side comes straight back when that
                    // side's meter is full too.
                    if (SecondActions != nullptr && SecondActions->MeterFraction() >= 1.0f && IsLiveObject(Bomb.Get()) && secondAnchor != nullptr &&
                        Bomb->transform()->parent().Get() == secondAnchor.Get())
                        PassBomb(FirstActions, 1.0f);
                }
            }
        }
        // Outside all the conditions, so that a battle not yet in progress costs a frame of
        // waiting and not an endless loop.
        co_yield nullptr;
    }
}

void BattleRuleDriver::FlashBomb()
{
    // The rate is in flashes per second and grows linearly with the burnt share. With the 1.0 and
    // 4.5 that the tests expect at the two ends, a half-burnt fuse gives 1 + 3.5 * 0.5 = 2.75.
    FlashRate = FlashBaseRate + FlashRateGain * (FuseElapsed / FuseLength);
    // The phase is summed frame by frame, so a change of rate alters its speed without making it
    // jump.
    FlashPhase += NuvroEngine::Time::deltaTime() * FlashRate;
    Sprite2DToolkit::SpriteComponent* sprite = BombSprite(Bomb);
    if (sprite == nullptr)
        return;
    if (SameColour(sprite->Sprite().GetColor(), kBombRed) && FlashPhase > kRedShare)
        sprite->Sprite().SetColor(kBombWhite);
    if (FlashPhase >= 1.0f)
    {
        // The excess over 1 is dropped, so a period lasts a whole number of frames: at 0.045 a
        // frame it takes 23 frames, not 22.2.
        FlashPhase = 0.0f;
        if (SameColour(sprite->Sprite().GetColor(), kBombWhite))
            sprite->Sprite().SetColor(kBombRed);
    }
}

void BattleRuleDriver::MakeBomb()
{
    Bomb = InstantiateResource(kBombPath);
    if (Bomb == nullptr)
        return;
    Ref<NuvroEngine::Camera> main = Game::Core::GameCamera::Instance()->Camera();
    Ref<NuvroEngine::Transform> own = Bomb->transform();
    if (main != nullptr)
        own->SetParent(main->transform());
    // The local values follow SetParent, which rewrites them to keep the object's place in the
    // world.
    own->set_localScale(Vector3{0.0f, 0.0f, 0.0f});
    own->set_localRotation(NuvroEngine::Quaternion::identity());
    own->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
    // Holds the fuse from the moment the bomb appears until it has reached its side.
    BombMoving = true;
    Ref<BattleRuleDriver> self(this);
    Tweening::Scale(own, Vector3{2.0f, 2.0f, 2.0f}, 0.15f)->SetEase(Tween::Ease::kInOutSine).OnComplete([self]() { self->PickBombSide(); });
}

void BattleRuleDriver::PickBombSide()
{
    if (!IsLiveObject(Bomb.Get()))
        return;
    const bool second = NuvroEngine::Random::Range(0.0f, 1.0f) > 0.5f;
    const Ref<NuvroEngine::Transform> anchor = AnchorOf(second ? SecondActions : FirstActions);
    Ref<NuvroEngine::Transform> own = Bomb->transform();
    // The bomb keeps its place in the world under the new parent, so the move to local zero starts
    // where the player sees it.
    own->SetParent(anchor);
    Ref<BattleRuleDriver> self(this);
    // The move ends 0.7 + 0.66 = 1.36 seconds from here. The scaling below has no delay and is
    // done after 0.3, while the bomb still waits.
    Tweening::LocalMove(own, Vector3{0.0f, 0.0f, 0.0f}, 0.66f)->SetDelay(0.7f).SetEase(Tween::Ease::kOutSine).OnComplete([self]() { self->EndBombMove(); });
    const bool atSecond = anchor != nullptr && anchor.Get() == AnchorOf(SecondActions).Get();
    Tweening::Scale(own, atSecond ? Vector3{-1.25f, 1.25f, 1.25f} : Vector3{1.0f, 1.0f, 1.0f}, 0.3f);
}

void BattleRuleDriver::PassBomb(const Ref<ActionManager>& to, float scale)
{
    // Stops the fuse for the 0.4 seconds of the move. FlashPhase is left alone, so the next red
    // comes when the running period ends.
    BombMoving = true;
    if (Sprite2DToolkit::SpriteComponent* sprite = BombSprite(Bomb))
        sprite->Sprite().SetColor(kBombWhite);
    Ref<NuvroEngine::Transform> own = Bomb->transform();
    own->SetParent(AnchorOf(to));
    own->set_localScale(Vector3{scale, scale, scale});
    Ref<BattleRuleDriver> self(this);
    Tweening::LocalMove(own, Vector3{0.0f, 0.0f, 0.0f}, 0.4f)->SetEase(Tween::Ease::kOutSine).OnComplete([self]() { self->EndBombMove(); });
}

void BattleRuleDriver::Explode()
{
    // A bomb that is gone or has no parent gives null, and then neither side matches and nothing
    // goes off.
    const NuvroEngine::Transform* parent = IsLiveObject(Bomb.Get()) ? Bomb->transform()->parent().Get() : nullptr;
    for (const bool first : {true, false})
    {
        const Ref<ActionManager>& side = first ? FirstActions : SecondActions;
        const Ref<NuvroEngine::Transform> anchor = AnchorOf(side);
        if (parent == nullptr || anchor == nullptr || anchor.Get() != parent)
            continue;
        // The next bomb's fuse is drawn here because MakeBomb draws none. With values of 6 and 8
        // the new fuse lies between 6 and 8 seconds.
        FuseLength = FuseLeft = NuvroEngine::Random::Range(BattleRuleState::Settings->ValueA, BattleRuleState::Settings->ValueB);
        FuseElapsed = 0.0f;
        NuvroEngine::Object::Destroy(Bomb.Get());
        if (Ref<NuvroEngine::GameObject> explosion = InstantiateResource(kExplosionPath))
        {
            Ref<NuvroEngine::Transform> blast = explosion->transform();
            blast->SetParent(anchor);
            blast->set_localScale(Vector3{50.0f, 50.0f, 50.0f});
            blast->set_localEulerAngles(Vector3{-90.0f, 0.0f, 0.0f});
            blast->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
        }
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest request;
            request.name = kExplosionSound;
            sounds->Play(request);
        }
        // Either side's figure may be missing between two figures: no damage then.
        const Ref<BattleFigure>& figure = first ? Battle->FirstFigure() : Battle->SecondFigure();
        if (IsLiveObject(figure.Get()) && figure->Stats() != nullptr)
            KnockOut(figure->Stats());
        // The bomb has one parent, so the search ends with the first side that matches.
        return;
    }
}
} // namespace Game::Battle
