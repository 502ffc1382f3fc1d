// The preparation screen's versus header: filled at the opening by the battle's kind (the
// player on the left and, online, the opponent's published profile on the right; a local
// lobby battle hides the opponent's online-only parts), then sent away after the stay: the
// glows and accents fade, the divider collapses, the names slide out and the portraits move
// to the panel's anchors, and last the player's portrait slides off.

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Online/OnlinePlayerSync.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using Game::Battle::BattleSetup;
using ScriptRuntime::Ref;

namespace
{
// Fills and then dismantles the versus header at the top of the battle screen. FillHeader copies
// the local session, the opponent's sync and the set-up into labels and sprites;
// PlayHeaderDeparture later starts the leaving tweens all at once, and SendLeftPortraitAway runs
// last, on the portrait that the departure has already moved. None of them waits for its tweens,
// so the caller has to space the calls by the tween lengths. The small helpers check each part
// first, so a screen with parts left unset still works with the rest.
bool IsPart(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Deactivates the whole object, so its children vanish with it. HideRendererOf is the milder form,
// which stops only the drawing and leaves the object active.
void HidePart(NuvroEngine::Component* part)
{
    if (IsPart(part))
        part->gameObject()->SetActive(false);
}

// The renderer that draws the part, switched off.
void HideRendererOf(NuvroEngine::Component* part)
{
    if (!IsPart(part))
        return;
    if (Ref<NuvroEngine::Renderer> renderer = part->GetComponent<NuvroEngine::Renderer>(); IsPart(renderer.Get()))
        renderer->set_enabled(false);
}

void SetText(const Ref<RichText::RichTextBase>& label, const std::string& text)
{
    if (IsPart(label.Get()))
        label->set_text(System::String::New(text));
}

void SetText(const Ref<Sprite2DToolkit::TextMeshComponent>& label, const std::string& text)
{
    if (IsPart(label.Get()))
        label->Text().SetText(text);
}

// An empty name leaves the sprite as it is, so a profile without a portrait keeps the picture
// already set on the part.
void ShowSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& name)
{
    if (IsPart(sprite.Get()) && !name.empty())
        sprite->Sprite().SetSprite(name);
}

// Ends at alpha 0 but does not deactivate the object.
void FadeSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, float seconds)
{
    if (IsPart(sprite.Get()))
        Tweening::Fade(sprite->Sprite(), 0.0f, seconds);
}

void FadeRenderer(const Ref<NuvroEngine::Renderer>& renderer, float seconds)
{
    if (IsPart(renderer.Get()))
        Tweening::Fade(renderer->material(), 0.0f, seconds);
}

// The tween drives all three coordinates, with y and z taken at the moment of the call. Anything
// else that moves the part vertically during these seconds would therefore be overridden.
void MoveLocalX(NuvroEngine::Component* part, float x, float seconds, int ease)
{
    if (!IsPart(part))
        return;
    Ref<NuvroEngine::Transform> placed = part->transform();
    const NuvroEngine::Vector3 at = placed->localPosition();
    if (Tweening::Vector3Tween move = Tweening::LocalMove(placed, NuvroEngine::Vector3{x, at.y, at.z}, seconds))
        move->SetEase(ease);
}

// Null becomes an empty string, which the callers treat in two ways: ShowSprite then changes
// nothing, while SetText blanks the label.
std::string Utf8(const Ref<System::String>& text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}

// Penner's order: 3 sine out, 26 back in.
constexpr int kSineOut = 3;
constexpr int kBackIn = 26;
} // namespace

// Runs once per opening, before the header's stay. Kinds 3 and 5 count as online and 4 as local.
// With kind 4, for example, the two opponent groups are hidden, the left side is filled from the
// session, and the right side keeps only its portrait and name. A kind outside these three gets
// the groups hidden and the right name set, nothing more.
void PvpBattleScreen::FillHeader(const BattleSetup& setup)
{
    const bool online = setup.m_Kind == 3 || setup.m_Kind == 5;
    const bool local = setup.m_Kind == 4;
    if (!online)
    {
        HidePart(OpponentRatingGroup.Get());
        HidePart(OpponentExtraGroup.Get());
    }
    if (IsPart(Header.Get()) && (online || local))
    {
        // Without a current session the left side keeps what the scene put there.
        if (MatchSession* session = MatchSession::Current())
        {
            ShowSprite(Header->LeftPortrait, Utf8(session->get_Portrait()));
            SetText(Header->LeftName, Utf8(session->get_DisplayName()));
            SetText(Header->LeftLevelLabel, std::to_string(session->Level));
            SetText(Header->LeftRatingLabel, std::to_string(session->Rating));
        }
    }
    // The indicator starts hidden, because waiting begins only once the player has locked in a
    // team.
    if (IsPart(TeamPanel.Get()) && (online || local) && IsPart(TeamPanel->WaitingIndicator.Get()))
        TeamPanel->WaitingIndicator->SetActive(false);
    if (local)
    {
        if (IsPart(Header.Get()))
        {
            HidePart(Header->RightExtra.Get());
            HidePart(Header->RightTierIcon.Get());
            HidePart(Header->RightTierFrame.Get());
            // The labels lose only their renderer here, while the extra and tier parts above are
            // deactivated as whole objects.
            HideRendererOf(Header->RightRatingLabel.Get());
            HideRendererOf(Header->RightLevelLabel.Get());
        }
        HideRendererOf(OpponentNameLabel.Get());
        HideRendererOf(OpponentRatingLabel.Get());
    }
    if (online)
    {
        OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
        // With no manager, or no opponent registered yet, the right portrait, rating and level
        // stay untouched. The name below does not depend on this, since it comes from the set-up.
        if (OnlinePlayerSync* opponent = manager != nullptr ? manager->GetOpponentState() : nullptr)
        {
            if (IsPart(Header.Get()))
            {
                ShowSprite(Header->RightPortrait, opponent->get_PortraitName());
                SetText(Header->RightRatingLabel, std::to_string(opponent->get_Rating()));
                SetText(Header->RightLevelLabel, std::to_string(opponent->get_Level()));
            }
            SetText(OpponentRatingLabel, std::to_string(opponent->get_Rating()));
            if (IsPart(TeamPanel.Get()))
                SetText(TeamPanel->OpponentLabel, Game::Core::LocalizationService::GetText(kOpponentCaptionKey) + opponent->get_OwnerNickname());
        }
    }
    // Done for each battle kind, and last. A null opponent name blanks the label instead of
    // leaving the scene's placeholder text.
    if (IsPart(Header.Get()))
        SetText(Header->RightName, Utf8(setup.m_OpponentName));
}

// Starts the tweens and returns at once. Glows, accents, divider and portraits take
// kHeaderLeaveSeconds, the names kPortraitLeaveSeconds. The online flag has to match the kind that
// FillHeader saw, since it picks the right portrait's resting place and whether the right extra
// part fades.
void PvpBattleScreen::PlayHeaderDeparture(bool online)
{
    if (!IsPart(Header.Get()))
        return;
    VersusHeader& header = *Header.Get();
    if (IsPart(header.Root.Get()))
        header.Root->set_enabled(false);
    FadeRenderer(header.GlowA, kHeaderLeaveSeconds);
    FadeRenderer(header.GlowB, kHeaderLeaveSeconds);
    FadeSprite(header.AccentA, kHeaderLeaveSeconds);
    FadeSprite(header.AccentB, kHeaderLeaveSeconds);
    // Shrinks x and y to 0 and keeps z at 1, so the divider closes towards its own pivot.
    if (IsPart(header.Divider.Get()))
        if (Tweening::Vector3Tween collapse = Tweening::Scale(header.Divider->transform(), NuvroEngine::Vector3{0, 0, 1}, kHeaderLeaveSeconds))
            collapse->SetEase(kBackIn);
    const Ref<NuvroEngine::Transform> root = IsPart(header.Root.Get()) ? header.Root->transform() : nullptr;
    // The signs send the names apart: the left one goes by minus the distance, the right one by
    // plus the distance.
    for (const auto& [name, distance] : {std::pair{header.LeftName.Get(), -kNameSlideDistance}, std::pair{header.RightName.Get(), kNameSlideDistance}})
    {
        if (!IsPart(name))
            continue;
        // The parent changes before the position is read, because the slide is in local
        // coordinates. Reading x first would mix a value from the old parent with a move under the
        // new one.
        if (root != nullptr)
            name->transform()->SetParent(root);
        // The distance is added to the present x, so a name at 2 with a distance of 10 to the
        // right would end at 12.
        MoveLocalX(name, name->transform()->localPosition().x + distance, kPortraitLeaveSeconds, kBackIn);
    }
    const bool anchored = IsPart(TeamPanel.Get());
    if (IsPart(header.LeftPortrait.Get()))
    {
        // Under the anchor, the target below is measured from the panel's anchor. Without a panel
        // or anchor the portrait stays with its old parent and the same numbers apply there.
        if (anchored && IsPart(TeamPanel->LeftPortraitAnchor.Get()))
            header.LeftPortrait->transform()->SetParent(TeamPanel->LeftPortraitAnchor);
        Ref<NuvroEngine::Transform> placed = header.LeftPortrait->transform();
        if (Tweening::Vector3Tween move = Tweening::LocalMove(placed, NuvroEngine::Vector3{-kPortraitAnchorX, 0, placed->localPosition().z}, kHeaderLeaveSeconds))
            move->SetEase(kSineOut);
    }
    if (IsPart(header.RightPortrait.Get()))
    {
        if (anchored && IsPart(TeamPanel->RightPortraitAnchor.Get()))
            header.RightPortrait->transform()->SetParent(TeamPanel->RightPortraitAnchor);
        Ref<NuvroEngine::Transform> placed = header.RightPortrait->transform();
        // Only the right side has a separate online position; the left portrait goes to minus
        // kPortraitAnchorX in both cases.
        const float x = online ? kOnlinePortraitAnchorX : kPortraitAnchorX;
        if (Tweening::Vector3Tween move = Tweening::LocalMove(placed, NuvroEngine::Vector3{x, 0, placed->localPosition().z}, kHeaderLeaveSeconds))
            move->SetEase(kSineOut);
    }
    // For a local battle FillHeader has already deactivated this part, so there is nothing to
    // fade.
    if (online)
        FadeSprite(header.RightExtra, kOnlineDetailFadeSeconds);
}

// Has to come after the departure's portrait tween has ended, as both move the same transform. The
// target is a fixed local x of minus kNameSlideDistance, not an offset from where the portrait
// stands, unlike the names' slide.
void PvpBattleScreen::SendLeftPortraitAway()
{
    if (!IsPart(Header.Get()))
        return;
    MoveLocalX(Header->LeftPortrait.Get(), -kNameSlideDistance, kPortraitLeaveSeconds, kSineOut);
    // Switches off the header component and not its object.
    Header->set_enabled(false);
}
} // namespace Game::Online

// Registers the class under its assembly, namespace and class names and ties each field name to a
// member. The compiler checks the member pointer but not the text, so a misspelt string would
// still build.
NUVRO_SCRIPT_CLASS(Game::Online::VersusHeader, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "VersusHeader")
{
    using Game::Online::VersusHeader;
    c.Field("Root", &VersusHeader::Root);
    c.Field("GlowA", &VersusHeader::GlowA);
    c.Field("GlowB", &VersusHeader::GlowB);
    c.Field("AccentA", &VersusHeader::AccentA);
    c.Field("AccentB", &VersusHeader::AccentB);
    c.Field("LeftPortrait", &VersusHeader::LeftPortrait);
    c.Field("LeftName", &VersusHeader::LeftName);
    c.Field("RightPortrait", &VersusHeader::RightPortrait);
    c.Field("RightName", &VersusHeader::RightName);
    c.Field("Divider", &VersusHeader::Divider);
    c.Field("LeftRatingLabel", &VersusHeader::LeftRatingLabel);
    c.Field("LeftLevelLabel", &VersusHeader::LeftLevelLabel);
    c.Field("LeftTierIcon", &VersusHeader::LeftTierIcon);
    c.Field("LeftTierFrame", &VersusHeader::LeftTierFrame);
    c.Field("RightExtra", &VersusHeader::RightExtra);
    c.Field("RightRatingLabel", &VersusHeader::RightRatingLabel);
    c.Field("RightLevelLabel", &VersusHeader::RightLevelLabel);
    c.Field("RightTierIcon", &VersusHeader::RightTierIcon);
    c.Field("RightTierFrame", &VersusHeader::RightTierFrame);
}
