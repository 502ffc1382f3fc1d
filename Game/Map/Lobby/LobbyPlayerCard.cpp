/*
 * Runs one card in a list of lobby players: it shows name, badge, score and availability, and
 * slides sideways to uncover a remove button. SetPlayer follows an entry's change events and
 * redraws through Refresh, while Bind shows only a name; each lets go of what the other had set.
 * Press, touch updates and release share pressed, dragging, lastTouch and dragFactor and end in
 * SlideTo, as swipes do. The sliding code measures from a rest position stored by the first
 * SetPlayer with an entry. Input handlers last from enable to disable, the entry's until it is
 * replaced or the card destroyed.
 */
#include "Game/Map/Lobby/LobbyPlayerCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/Map/MapTuning.h"
#include "Game/Online/FriendCode.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/RichText/RichTextPlainText.h"

namespace Game::Map
{
using NuvroEngine::Color;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Color kFaded{1.0f, 1.0f, 1.0f, 0.4f};
constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.3f};

Sprite2D::Color ToolkitColour(Color colour)
{
    return Sprite2D::Color{colour.r, colour.g, colour.b, colour.a};
}

void SetSpriteColour(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, Color colour)
{
    sprite->Sprite().SetColor(ToolkitColour(colour));
}

void Show(const Ref<NuvroEngine::Component>& part, bool shown)
{
    part->gameObject()->SetActive(shown);
}

float Distance(Vector3 a, Vector3 b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// A peer's name as the card shows it: at most kNameLength UTF-16 units (a pair is never
// split), as plain text whatever tags it holds.
Ref<System::String> ShownName(const Ref<System::String>& name)
{
    std::u16string_view text = name->View();
    if (text.size() > static_cast<size_t>(LobbyPlayerCard::kNameLength))
    {
        size_t length = static_cast<size_t>(LobbyPlayerCard::kNameLength);
        // The last unit kept may be the first half of a surrogate pair whose second half is cut
        // off. With a limit of ten, an emoji starting at index 9 would be halved, so nine units
        // are kept.
        if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            --length;
        text = text.substr(0, length);
    }
    // Wrapping comes after the cut, so what it adds is neither counted against the limit nor cut
    // off.
    return RichText::RichTextPlainText::Wrap(System::String::NewUtf16(text));
}

Ref<System::String> Number(int32_t value)
{
    return System::String::New(std::to_string(value));
}
} // namespace

void LobbyPlayerCard::ctor()
{
    // The threshold is compared with the horizontal share of a direction of length one, so it is a
    // cosine: 0.866 allows about 30 degrees off the horizontal. A move of 20 across and 10 up
    // gives 0.894 and passes; 10 and 10 gives 0.707 and does not.
    swipeDirectionThreshold = 0.866f;
    // Measured in world units, between two touch points projected into the card's plane.
    dragStartDistance = 4.5f;
    slideSpeed = 10.0f;
    removalSpeed = 360.0f;
    dragFactor = 1.0f;
}

void LobbyPlayerCard::OnEnable()
{
    // The handles are kept because Remove needs them to find these lambdas again in OnDisable.
    m_ActionHandler = actionButton->Item().OnClick.Add([this] { OnActionClicked(); });
    m_PressHandler = cardItem->Item().OnPress.Add([this] { OnPressed(); });
    m_ReleaseHandler = cardItem->Item().OnRelease.Add([this] { OnReleased(); });
    m_RemoveHandler = removeButton->Item().OnClick.Add([this] { OnRemoveClicked(); });
    // This handler is made from the object and the method, so an equal one can be built for
    // removal and no handle is stored.
    Game::FrontEnd::SwipeDetector::Instance()->add_Swiped(Game::FrontEnd::SwipeDetector::SwipeHandler(this, &LobbyPlayerCard::OnSwiped));
    m_SwipeSubscribed = true;
}

void LobbyPlayerCard::OnDisable()
{
    // Each part is tested on its own, so one that is gone skips its own removal and the others are
    // still unsubscribed.
    if (NuvroEngine::Object::op_Implicit(actionButton.Get()))
        actionButton->Item().OnClick.Remove(m_ActionHandler);
    if (NuvroEngine::Object::op_Implicit(cardItem.Get()))
    {
        cardItem->Item().OnPress.Remove(m_PressHandler);
        cardItem->Item().OnRelease.Remove(m_ReleaseHandler);
    }
    if (NuvroEngine::Object::op_Implicit(removeButton.Get()))
        removeButton->Item().OnClick.Remove(m_RemoveHandler);
    m_ActionHandler = m_PressHandler = m_ReleaseHandler = m_RemoveHandler = 0;
    Ref<Game::FrontEnd::SwipeDetector> detector = Game::FrontEnd::SwipeDetector::Instance();
    if (m_SwipeSubscribed && NuvroEngine::Object::op_Implicit(detector.Get()))
        detector->remove_Swiped(Game::FrontEnd::SwipeDetector::SwipeHandler(this, &LobbyPlayerCard::OnSwiped));
    m_SwipeSubscribed = false;
    // A card disabled during a press gets no release any more, as that handler was removed above,
    // so the touch handler on the shared UI host has to be taken off here.
    if (pressed)
    {
        Sprite2DToolkit::Sprite2DHost::UI().OnTouchesUpdated.Remove(m_TouchHandler);
        m_TouchHandler = 0;
        pressed = false;
    }
    PutContentAtRest();
}

// A disabled card goes on following its entry, so this is where the last entry's handlers are
// finally removed.
void LobbyPlayerCard::OnDestroy()
{
    if (entry != nullptr)
        ListenToEntry(false);
}

// Works on the current entry, which must not be null; callers therefore unsubscribe before they
// replace it. The handlers are built the same way for both directions so that removal matches what
// was added.
void LobbyPlayerCard::ListenToEntry(bool listen)
{
    const Entry::ChangedHandler changed(this, &LobbyPlayerCard::OnEntryChanged);
    const Entry::PlainHandler changedB(this, &LobbyPlayerCard::OnEntryChangedB);
    const Entry::PlainHandler changedC(this, &LobbyPlayerCard::OnEntryChangedC);
    if (listen)
    {
        entry->add_Changed(changed);
        entry->add_ChangedB(changedB);
        entry->add_ChangedC(changedC);
    }
    else
    {
        entry->remove_Changed(changed);
        entry->remove_ChangedB(changedB);
        entry->remove_ChangedC(changedC);
    }
}

void LobbyPlayerCard::PutContentAtRest()
{
    // Before the first binding there is no rest position to go back to.
    if (restStored && NuvroEngine::Object::op_Implicit(content.Get()))
        content->set_localPosition(restPosition);
}

// Only x differs from where the content is now, so y and z never count in the distance to the open
// position.
Vector3 LobbyPlayerCard::OpenPosition()
{
    const Vector3 local = content->localPosition();
    return Vector3{openX, local.y, local.z};
}

// Tells which end the content is closer to, and a tie counts as rest. With rest at 0 and openX at
// -100, an x of -60 is 40 from open and 60 from rest, so it is nearer open; -50 is not.
bool LobbyPlayerCard::NearerOpen()
{
    const Vector3 local = content->localPosition();
    return Distance(local, OpenPosition()) < Distance(local, restPosition);
}

void LobbyPlayerCard::SetPlayer(EntryRef newEntry, bool newReadOnly)
{
    player = nullptr;
    if (entry != nullptr)
    {
        // This must run while entry still holds the old object, since ListenToEntry works on that
        // field.
        ListenToEntry(false);
        // Setting the same entry again leaves the content where it is, so a card that was slid
        // open stays open; a different entry starts from rest.
        if (entry.Get() != newEntry.Get())
            PutContentAtRest();
    }
    entry = std::move(newEntry);
    readOnly = newReadOnly;
    // Refresh returns at once without an entry, so the card's texts and sprites stay as they were.
    if (entry == nullptr)
    {
        Refresh();
        return;
    }
    ListenToEntry(true);
    // The rest position is taken once, before any drag can have moved the content, and has to be
    // known before NearerOpen is asked below.
    if (!restStored)
    {
        restPosition = content->localPosition();
        restStored = true;
    }
    dragFactor = 1.0f;
    // The button follows the content's actual place, so a card kept open keeps a working remove
    // button.
    SetRemoveButtonState(NearerOpen());
    Refresh();
}

// Both colours are opaque, so this also brings back a button and label that a removal had faded
// out.
void LobbyPlayerCard::SetRemoveButtonState(bool enabled)
{
    removeButton->Item().SetEnabled(enabled);
    const Color colour = enabled ? kWhite : kGrey;
    SetSpriteColour(removeSprite, colour);
    removeLabel->set_color(colour);
}

void LobbyPlayerCard::ShowStatusIcon(const Ref<System::String>& iconName)
{
    // The name comes from another player: only an icon the atlas holds is shown.
    const Sprite2D::SpriteCollection* atlas = statusIcon->Sprite().Collection();
    const std::string name = System::String::Utf8Of(iconName);
    // The tests run in this order so that FindId is asked only with an atlas and a name; a
    // negative id means the atlas lacks the icon.
    const bool known = atlas != nullptr && !name.empty() && atlas->FindId(name) >= 0;
    if (known)
        statusIcon->Sprite().SetSprite(name);
    // An unknown name hides the icon, so one shown for an earlier player does not remain.
    Show(statusIcon, known);
}

// Fills the parts shared by read-only cards and listed entries. The listed and unlisted groups are
// switched together so that just one of them shows.
void LobbyPlayerCard::ShowListedDetails()
{
    ShowStatusIcon(entry->statusIconName);
    Show(badgeFrame, true);
    scoreText->set_text(Number(entry->score));
    unlistedGroup->SetActive(false);
    listedGroup->SetActive(true);
    secondNumberText->set_text(Number(entry->secondNumber));
}

// Sets the whole look of the name, tag and action button in one go, so nothing from the previous
// state is left when a card changes from one to another.
void LobbyPlayerCard::SetLabelState(bool tagShown, Color nameColour, bool buttonEnabled, Color background, float fontMinimum, Color labelColour,
                                    const Ref<NuvroEngine::Material>& material, const char* key)
{
    Show(tagText, tagShown);
    if (tagShown)
        tagText->set_text(System::String::New(kTagText));
    nameText->set_color(nameColour);
    actionButton->Item().SetEnabled(buttonEnabled);
    buttonCollider->set_enabled(buttonEnabled);
    SetSpriteColour(buttonBackground, background);
    buttonLabel->set_fontSizeMin(fontMinimum);
    buttonLabel->set_color(labelColour);
    buttonLabel->set_fontSharedMaterial(material);
    buttonLabel->set_text(System::String::New(Game::Core::LocalizationService::GetText(key)));
}

void LobbyPlayerCard::Refresh()
{
    if (entry == nullptr)
        return;
    // The unlisted case below may have left the badge dark, so the tint is reset before the cases
    // are told apart.
    SetSpriteColour(badgeSprite, kWhite);
    MapTuning* tuning = MapTuning::Installed();
    Ref<Game::Core::RandomChoiceAsset> tiers = tuning != nullptr ? tuning->ScoreTiers() : nullptr;
    // Without tuning or score tiers the badge and its frame keep their sprites, and the rest of
    // the card is still filled in.
    if (tiers != nullptr)
    {
        badgeSprite->Sprite().SetSprite(System::String::Utf8Of(tiers->TitleFor(entry->score)));
        badgeFrame->Sprite().SetSprite(System::String::Utf8Of(tiers->TitleTagFor(entry->score)));
    }
    const bool named = entry->name != nullptr && entry->name->Length() > 0;
    // A missing code becomes an empty string, so Format is not handed null. The formatted code is
    // shown only when the entry has no name.
    Ref<System::String> code = entry->playerCode != nullptr ? entry->playerCode : System::String::Empty();
    nameText->set_text(ShownName(named ? entry->name : Game::Online::FriendCode::Format(code)));

    // A read-only card looks available whatever the entry's listed, available and busy flags say.
    if (readOnly)
    {
        ShowListedDetails();
        SetLabelState(true, kWhite, true, kWhite, kNormalFontMinimum, kWhite, normalLabelMaterial, kAvailableKey);
        return;
    }
    if (entry->listed)
    {
        ShowListedDetails();
    }
    else
    {
        // Without a status icon an unlisted player gets a darkened badge with no frame, and the
        // score text is left alone; with one, the icon, frame and score are shown as for a listed
        // player.
        if (System::String::Utf8Of(entry->statusIconName).empty())
        {
            Show(statusIcon, false);
            Show(badgeFrame, false);
            SetSpriteColour(badgeSprite, kShadow);
        }
        else
        {
            ShowStatusIcon(entry->statusIconName);
            Show(badgeFrame, true);
            scoreText->set_text(Number(entry->score));
        }
        listedGroup->SetActive(false);
        unlistedGroup->SetActive(true);
    }
    // Three outcomes: listed, available and not busy turns the button on; listed, available and
    // busy keeps the tag but fades the button and turns it off; anything else is unavailable. A
    // listed entry that is busy but not available therefore shows as unavailable, not busy.
    if (entry->listed && entry->available && !entry->busy)
        SetLabelState(true, kWhite, true, kWhite, kNormalFontMinimum, kWhite, normalLabelMaterial, kAvailableKey);
    else if (entry->listed && entry->available)
        SetLabelState(true, kWhite, false, kFaded, kBusyFontMinimum, kFaded, normalLabelMaterial, kBusyKey);
    else
        SetLabelState(false, kGrey, false, kShadow, kNormalFontMinimum, kWhite, disabledLabelMaterial, kUnavailableKey);
}

// Of the entry's three events only this one is passed on to the card's own listeners, after the
// redraw, so they find the card up to date.
void LobbyPlayerCard::OnEntryChanged(EntryRef)
{
    Refresh();
    m_Refreshed.Invoke();
}

void LobbyPlayerCard::OnEntryChangedB()
{
    Refresh();
}

void LobbyPlayerCard::OnEntryChangedC()
{
    Refresh();
}

void LobbyPlayerCard::Bind(InfoRef bound, bool nearbyMode)
{
    // The entry is dropped first so that its later changes cannot overwrite the bound name.
    // SetPlayer also clears player, so it has to run before the new one is stored.
    if (entry != nullptr)
        SetPlayer(nullptr, nearbyMode);
    player = std::move(bound);
    // Set here as well because SetPlayer is skipped when the card had no entry.
    readOnly = nearbyMode;
    if (player.Get() == nullptr || nameText == nullptr)
        return;
    const bool named = player->displayName != nullptr && player->displayName->Length() > 0;
    const Ref<System::String> id = player->id != nullptr ? player->id : System::String::Empty();
    nameText->set_text(ShownName(named ? player->displayName : Game::Online::FriendCode::Format(id)));
}

// A player is present only after Bind, so it decides which event is raised; a card filled by
// SetPlayer reports its entry instead.
void LobbyPlayerCard::OnActionClicked()
{
    if (player.Get() != nullptr)
        m_Chosen.Invoke(player);
    else
        m_Clicked.Invoke(entry);
}

void LobbyPlayerCard::OnPressed()
{
    if (readOnly)
        return;
    // A second press without a release between them must not add another handler: only one handle
    // is kept, and the earlier one could no longer be removed.
    if (!pressed)
        m_TouchHandler = Sprite2DToolkit::Sprite2DHost::UI().OnTouchesUpdated.Add([this] { OnTouchesUpdated(); });
    pressed = true;
    // A slide still under way would pull the content against the finger.
    Tweening::TweenHost::KillTarget(content, false);
    const Sprite2D::Vector2 touch = cardItem->Item().CurrentTouch().position;
    lastTouch = Vector2{touch.x, touch.y};
    // The remove button stays off for the length of the touch and comes back only when a slide to
    // the open position has finished.
    SetRemoveButtonState(false);
}

void LobbyPlayerCard::OnTouchesUpdated()
{
    // The game camera's behaviour sits on the camera's own object.
    Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance();
    Ref<NuvroEngine::Camera> camera = gameCamera->Camera();
    const Vector3 contentWorld = content->position();
    // ScreenToWorldPoint needs the distance from the camera, taken here along z, to give points at
    // the content's depth.
    const float depth = contentWorld.z - gameCamera->transform()->position().z;
    const Sprite2D::Vector2 touch = cardItem->Item().CurrentTouch().position;
    const Vector2 current{touch.x, touch.y};
    Vector3 lastWorld = camera->ScreenToWorldPoint(Vector3{lastTouch.x, lastTouch.y, depth});
    Vector3 currentWorld = camera->ScreenToWorldPoint(Vector3{current.x, current.y, depth});
    // Both points get the content's own z, so the movement between them has no depth and the
    // content stays in its plane.
    lastWorld.z = contentWorld.z;
    currentWorld.z = contentWorld.z;
    const Vector3 startLocal = content->localPosition();

    if (!dragging)
    {
        const float dx = current.x - lastTouch.x, dy = current.y - lastTouch.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        float horizontal = length > 0.0f ? dx / length : 0.0f;
        // A closed card accepts a move to either side as the start of a drag, an open one only a
        // move to the right. A straight move to the left gives -1, which becomes 1 when closed but
        // stays under the threshold when open.
        if (!NearerOpen())
            horizontal = std::fabs(horizontal);
        if (horizontal < swipeDirectionThreshold || !(Distance(lastWorld, currentWorld) > dragStartDistance))
        {
            // The last touch moves on even when no drag starts, so the distance is measured
            // between two updates and not from the press. With a start distance of 4.5, two
            // updates of 3 units each do not begin a drag.
            lastTouch = current;
            return;
        }
        NuvroEngine::Debug::Log(System::String::New(kDragText));
        dragging = true;
        m_DragStarted.Invoke();
    }

    const Vector3 delta{currentWorld.x - lastWorld.x, currentWorld.y - lastWorld.y, currentWorld.z - lastWorld.z};
    content->set_position(Vector3{contentWorld.x + delta.x * dragFactor, contentWorld.y + delta.y * dragFactor, contentWorld.z + delta.z * dragFactor});
    float x = content->localPosition().x;
    // The content has already moved by now, so the changed factor takes effect with the next
    // update. Past openX to the left it becomes kOpenDragFactor, and minimumX is the furthest the
    // content can go.
    if (delta.x < 0.0f && x < openX)
    {
        dragFactor = kOpenDragFactor;
        x = std::max(x, minimumX);
    }
    else if (delta.x > 0.0f)
    {
        // Moving back to the right restores the full factor as soon as the content is short of
        // maximumX, which also limits it on this side.
        if (x < maximumX)
            dragFactor = 1.0f;
        x = std::min(x, maximumX);
    }
    else
    {
        // Reached when the touch did not move sideways, or moved left without yet passing openX.
        dragFactor = 1.0f;
    }
    // Taking y and z from before the move throws away the vertical part, so the card slides only
    // sideways.
    content->set_localPosition(Vector3{x, startLocal.y, startLocal.z});
    lastTouch = current;
}

void LobbyPlayerCard::SlideTo(Vector3 target, bool enableRemoveAfter)
{
    auto slide = Tweening::LocalMove(content, target, slideSpeed);
    // Makes slideSpeed a speed instead of a duration, so a short way takes less time: 20 units at
    // the default of 10 take two seconds.
    slide->SetSpeedBased();
    slide->SetEase(Tween::Ease::kOutQuart);
    if (enableRemoveAfter)
    {
        // The callback holds a reference to the card for as long as the tween keeps the callback.
        // The button is enabled only on arrival, whereas a slide to rest turns it off at once.
        Ref<LobbyPlayerCard> self(this);
        slide->OnComplete([self] { self->SetRemoveButtonState(true); });
    }
    else
    {
        SetRemoveButtonState(false);
    }
}

void LobbyPlayerCard::OnReleased()
{
    if (readOnly)
        return;
    // The touch handler is there only after a press that has not been undone by OnDisable, so a
    // release without one has nothing to remove.
    if (pressed)
    {
        Sprite2DToolkit::Sprite2DHost::UI().OnTouchesUpdated.Remove(m_TouchHandler);
        m_TouchHandler = 0;
    }
    if (dragging)
    {
        dragging = false;
        m_DragEnded.Invoke();
    }
    pressed = false;
    // The next drag starts at the full factor even if this one ended beyond the open position.
    dragFactor = 1.0f;
    // This runs after a plain tap too: the press stopped any slide, so the content may lie between
    // the two ends and has to be sent to one of them.
    if (NearerOpen())
        SlideTo(OpenPosition(), true);
    else
        SlideTo(restPosition, false);
}

void LobbyPlayerCard::OnSwiped(Game::FrontEnd::SwipeData swipe)
{
    if (readOnly)
        return;
    // The detector is shared and its swipes are not tied to this card, so only one that began over
    // the card's collider is followed.
    const Vector3 world = Game::Core::GameCamera::Instance()->Camera()->ScreenToWorldPoint(swipe.startScreen);
    if (!cardCollider->OverlapPoint(Vector2{world.x, world.y}))
        return;
    StartCoroutine(SwipeSequence(swipe));
}

ScriptRuntime::IEnumerator LobbyPlayerCard::SwipeSequence(Game::FrontEnd::SwipeData swipe)
{
    // By the end of the frame the handlers that ran earlier in it, such as OnReleased, have
    // started their slide, and the one chosen here can replace it.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    const float dx = swipe.direction.x, dy = swipe.direction.y, dz = swipe.direction.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A swipe without length counts as 0, which avoids a division by zero and meets neither
    // condition below.
    const float horizontal = length > 0.0f ? dx / length : 0.0f;
    const bool open = NearerOpen();
    // A swipe acts only towards the other end: right closes an open card and left opens a closed
    // one. At -0.9 a closed card opens, while an open one stays as it is.
    if (open && horizontal >= swipeDirectionThreshold)
    {
        Tweening::TweenHost::KillTarget(content, false);
        SlideTo(restPosition, false);
    }
    else if (!open && horizontal <= -swipeDirectionThreshold)
    {
        Tweening::TweenHost::KillTarget(content, false);
        SlideTo(OpenPosition(), true);
    }
}

void LobbyPlayerCard::OnRemoveClicked()
{
    Game::Online::BattleLobby* lobby = Game::Online::BattleLobby::Instance();
    // The click is dropped while the lobby's player list is busy; having no lobby at all does not
    // block it.
    if (lobby != nullptr && lobby->PlayerListBusy())
        return;
    // Removal is announced twice: the request goes out now, and m_Removed follows when the card
    // has slid away.
    m_RemoveRequested.Invoke(entry);
    // The target is counted from the rest position, so the card ends at the same place however far
    // it was open.
    auto slide = Tweening::LocalMove(content, Vector3{restPosition.x + kRemoveOffset, restPosition.y, restPosition.z}, removalSpeed);
    slide->SetSpeedBased();
    slide->SetEase(Tween::Ease::kOutQuart);
    Ref<LobbyPlayerCard> self(this);
    // The entry is copied because the card may be given another one before the slide ends, and the
    // event must still name the one removed.
    EntryRef removed = entry;
    slide->OnComplete([self, removed] { self->m_Removed.Invoke(removed, self); });
    // This stops a second request from the same card. It also sets opaque colours, so it has to
    // come before the fades start.
    SetRemoveButtonState(false);
    Tweening::Fade(removeSprite->Sprite(), 0.0f, kRemoveFadeSeconds)->SetEase(Tween::Ease::kLinear);
    Tweening::Fade(Ref<NuvroEngine::UI::Graphic>(removeLabel.Get()), 0.0f, kRemoveFadeSeconds)->SetEase(Tween::Ease::kLinear);
}

// Reports the references held by the event members, which are not among the fields registered
// below. A new event needs its line here too, or the visitor will not see its handlers.
void LobbyPlayerCard::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* card = static_cast<LobbyPlayerCard*>(object);
    card->m_Clicked.VisitReferences(visitor);
    card->m_RemoveRequested.VisitReferences(visitor);
    card->m_Removed.VisitReferences(visitor);
    card->m_DragStarted.VisitReferences(visitor);
    card->m_DragEnded.VisitReferences(visitor);
    card->m_Refreshed.VisitReferences(visitor);
    card->m_Chosen.VisitReferences(visitor);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::LobbyPlayerCard, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "LobbyPlayerCard")
{
    using Game::Map::LobbyPlayerCard;
    c.Field("badgeSprite", &LobbyPlayerCard::badgeSprite);
    c.Field("statusIcon", &LobbyPlayerCard::statusIcon);
    c.Field("badgeFrame", &LobbyPlayerCard::badgeFrame);
    c.Field("scoreText", &LobbyPlayerCard::scoreText);
    c.Field("nameText", &LobbyPlayerCard::nameText);
    c.Field("secondNumberText", &LobbyPlayerCard::secondNumberText);
    c.Field("tagText", &LobbyPlayerCard::tagText);
    c.Field("buttonBackground", &LobbyPlayerCard::buttonBackground);
    c.Field("actionButton", &LobbyPlayerCard::actionButton);
    c.Field("buttonLabel", &LobbyPlayerCard::buttonLabel);
    c.Field("buttonCollider", &LobbyPlayerCard::buttonCollider);
    c.Field("unlistedGroup", &LobbyPlayerCard::unlistedGroup);
    c.Field("normalLabelMaterial", &LobbyPlayerCard::normalLabelMaterial);
    c.Field("disabledLabelMaterial", &LobbyPlayerCard::disabledLabelMaterial);
    c.Field("listedGroup", &LobbyPlayerCard::listedGroup);
    c.Field("content", &LobbyPlayerCard::content);
    c.Field("cardItem", &LobbyPlayerCard::cardItem);
    c.Field("cardCollider", &LobbyPlayerCard::cardCollider);
    c.Field("removeButton", &LobbyPlayerCard::removeButton);
    c.Field("removeSprite", &LobbyPlayerCard::removeSprite);
    c.Field("removeLabel", &LobbyPlayerCard::removeLabel);
    c.Field("openX", &LobbyPlayerCard::openX);
    c.Field("spareFloat", &LobbyPlayerCard::spareFloat);
    c.Field("minimumX", &LobbyPlayerCard::minimumX);
    c.Field("maximumX", &LobbyPlayerCard::maximumX);
    c.Field("swipeDirectionThreshold", &LobbyPlayerCard::swipeDirectionThreshold);
    c.Field("dragStartDistance", &LobbyPlayerCard::dragStartDistance);
    c.Field("slideSpeed", &LobbyPlayerCard::slideSpeed);
    c.Field("removalSpeed", &LobbyPlayerCard::removalSpeed);
    // The fields marked like this hold running state, such as the current entry and the drag, and
    // are kept out of serialization, unlike the parts and tuning values above.
    c.Field("entry", &LobbyPlayerCard::entry, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("readOnly", &LobbyPlayerCard::readOnly, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("player", &LobbyPlayerCard::player, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Bind", &LobbyPlayerCard::Bind);
    c.Field("dragFactor", &LobbyPlayerCard::dragFactor, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("restPosition", &LobbyPlayerCard::restPosition, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("restStored", &LobbyPlayerCard::restStored, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("pressed", &LobbyPlayerCard::pressed, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("lastTouch", &LobbyPlayerCard::lastTouch, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("dragging", &LobbyPlayerCard::dragging, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &LobbyPlayerCard::ctor);
    c.Method("OnEnable", &LobbyPlayerCard::OnEnable);
    c.Method("OnDisable", &LobbyPlayerCard::OnDisable);
    c.Method("OnDestroy", &LobbyPlayerCard::OnDestroy);
    c.Method("SetPlayer", &LobbyPlayerCard::SetPlayer);
    c.Method("get_IsDragging", &LobbyPlayerCard::get_IsDragging);
    c.Method("add_Clicked", &LobbyPlayerCard::add_Clicked);
    c.Method("remove_Clicked", &LobbyPlayerCard::remove_Clicked);
    c.Method("add_RemoveRequested", &LobbyPlayerCard::add_RemoveRequested);
    c.Method("remove_RemoveRequested", &LobbyPlayerCard::remove_RemoveRequested);
    c.Method("add_Removed", &LobbyPlayerCard::add_Removed);
    c.Method("remove_Removed", &LobbyPlayerCard::remove_Removed);
    c.Method("add_DragStarted", &LobbyPlayerCard::add_DragStarted);
    c.Method("remove_DragStarted", &LobbyPlayerCard::remove_DragStarted);
    c.Method("add_DragEnded", &LobbyPlayerCard::add_DragEnded);
    c.Method("remove_DragEnded", &LobbyPlayerCard::remove_DragEnded);
    c.Method("add_Refreshed", &LobbyPlayerCard::add_Refreshed);
    c.Method("remove_Refreshed", &LobbyPlayerCard::remove_Refreshed);
    c.Method("OnEntryChanged", &LobbyPlayerCard::OnEntryChanged);
    c.Method("OnEntryChangedB", &LobbyPlayerCard::OnEntryChangedB);
    c.Method("OnEntryChangedC", &LobbyPlayerCard::OnEntryChangedC);
    // Adds the handlers held by the events to the references known from the registered fields.
    c.Traverse(&LobbyPlayerCard::Traverse);
}
