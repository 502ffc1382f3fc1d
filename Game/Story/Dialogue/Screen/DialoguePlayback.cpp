/*
 * Plays a conversation line by line through nested coroutines. PlayConversation keeps yielding
 * PlayLine while currentLine is set, and PlayLine picks the coroutine for the line's kind. A line
 * that has played hands over to FinishLine, which either moves lineIndex and currentLine to the
 * next line or, on a line that ends the conversation, clears currentLine and settles missions, the
 * offered mission and the end action. Speech boxes on screen are kept in shownBoxes with the
 * newest at index 0, so older boxes must be pushed before a new one is inserted.
 */
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Online/OnlineSession.h"
#include "Game/FrontEnd/Popups/OverlayPanel.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Missions/MissionRewardPopup.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The cast gives null both when there is no sound service and when the service is of another type,
// so callers test the result before playing anything.
Game::Core::SoundPlayer* PlaybackSounds()
{
    return dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
}

// A pop-up text: the plain text without a key, else the key's text from the dialogue table.
std::string OfferText(const Ref<Game::Core::TextKeyPair>& text)
{
    if (text.Get() == nullptr)
        return std::string();
    if (text->Key.Get() != nullptr && text->Key->Length() > 0)
        return Game::Core::LocalizationService::GetText(text->Key->ToUtf8(), DialogueManager::kDialogueTable);
    return System::String::Utf8Of(text->Text);
}

// Every '<' of the name is shown as itself, so that a name cannot open a rich-text tag.
std::string EscapeRichText(const std::string& name)
{
    std::string escaped;
    for (char c : name)
    {
        if (c == '<')
            escaped += "<noparse><</noparse>";
        else
            escaped += c;
    }
    return escaped;
}

// The composite format of the text: "{n}" takes argument n (none past the list gives the
// placeholder as written), "{{" and "}}" give braces.
std::string ComposeFormat(const std::string& format, const std::vector<std::string>& arguments)
{
    // With the single argument "P1", the format "Hi {0}, {{1}} {7}" gives "Hi P1, {1} {7}": index
    // 0 is in the list, the doubled braces shrink to plain ones, and index 7 is past the end.
    // Inserted arguments are not scanned again, so braces inside a name stay as they are.
    std::string result;
    for (size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        // Doubled braces are tested before placeholders; the other way round, "{{0}}" could be
        // read as an argument instead of as the literal "{0}".
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c)
        {
            result += c;
            ++i;
            continue;
        }
        if (c == '{')
        {
            const size_t close = format.find('}', i);
            if (close != std::string::npos)
            {
                const std::string digits = format.substr(i + 1, close - i - 1);
                // The limit of five digits keeps std::stoi within the range of int, so a long run
                // of digits cannot make it throw. Anything else between the braces, such as
                // "{0:00}" or "{}", is copied character by character.
                if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 6)
                {
                    const size_t index = static_cast<size_t>(std::stoi(digits));
                    if (index < arguments.size())
                    {
                        result += arguments[index];
                        i = close;
                        continue;
                    }
                }
            }
        }
        result += c;
    }
    return result;
}

void SetComponentShownForPlayback(const Ref<Sprite2DToolkit::SpriteComponent>& part, bool shown)
{
    if (part != nullptr)
        part->gameObject()->SetActive(shown);
}

// Starts the slide and returns at once. A caller that needs the portrait in place has to wait
// kSwapSeconds itself, the same time the tween takes.
void MovePortraitX(const Ref<SpeakerPortrait>& portrait, float x, Tween::Ease ease)
{
    Tweening::MoveAxis(portrait->transform(), Tweening::Axis::kX, x, DialogueManager::kSwapSeconds, true)->SetEase(ease);
}
} // namespace

// Gives null for a missing conversation or for an avatar without a variant; the latter is also
// logged. Both callers treat null like an empty list, so the conversation then simply ends.
Ref<DialogueManager::LineList> DialogueManager::LinesOf(const Ref<Conversation>& conversation) const
{
    if (conversation.Get() == nullptr)
        return nullptr;
    if (!conversation->useVariants)
        return conversation->lines;
    const int32_t avatar = Game::Map::MapAvatar::Current();
    Ref<ConversationVariant> variant = conversation->GetVariant(avatar);
    if (variant.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kUnknownAvatarText + std::to_string(avatar) + ": " + System::String::Utf8Of(conversation->name())));
        return nullptr;
    }
    return variant->lines;
}

// The plain text decides whether the line says anything: when it is empty the result is empty,
// even if a key is set. Otherwise a key replaces it with the localized text, and the arguments are
// filled in last so that they apply to the translation.
std::string DialogueManager::SpokenText(const ConversationLine& line) const
{
    std::string text = System::String::Utf8Of(line.text);
    if (text.empty())
        return text;
    if (const std::string key = System::String::Utf8Of(line.textKey); !key.empty())
        text = Game::Core::LocalizationService::GetText(key, kDialogueTable);
    // Without arguments the text skips ComposeFormat, so doubled braces in it stay doubled.
    if (line.formatArguments.Get() != nullptr && line.formatArguments->Length() > 0)
    {
        std::vector<std::string> arguments;
        for (int64_t i = 0; i < line.formatArguments->Length(); ++i)
        {
            std::string argument;
            if (System::String::Utf8Of((*line.formatArguments)[i]) == kPlayerNameToken)
                if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance(); player != nullptr && player->get_Session() != nullptr)
                    argument = EscapeRichText(System::String::Utf8Of(player->get_Session()->DisplayName));
            // An argument is added even when it stayed empty, because the placeholders count by
            // position. With the player name token as second argument, "{1}" must still find the
            // name at index 1.
            arguments.push_back(std::move(argument));
        }
        text = ComposeFormat(text, arguments);
    }
    return text;
}

// Runs one conversation from the first line to the clean-up. A conversation without lines skips
// the loop but still goes through everything after it, including the seen mark on the player and
// the achievement progress.
ScriptRuntime::IEnumerator DialogueManager::PlayConversation(Ref<Conversation> conversation)
{
    if (conversation == nullptr)
        co_return;
    const std::string name = System::String::Utf8Of(conversation->name());
    // This mark is set before the first line plays, while the one on the player data follows only
    // after the loop has ended.
    MarkConversationSeen(name);
    currentConversation = conversation;
    isPlaying = true;
    isClosing = false;
    SetBubblesUnavailable();
    lineIndex = 0;
    Ref<LineList> lines = LinesOf(conversation);
    // FinishLine replaces currentLine while PlayLine is being waited for, and a null there is what
    // ends the loop below.
    currentLine = lines.Get() != nullptr && lines->Count() > 0 ? (*lines.Get())[0] : Ref<ConversationLine>();
    while (currentLine != nullptr)
        co_yield PlayLine(currentLine);
    if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance(); player != nullptr)
        player->MarkConversationSeen(conversation);
    RemoveAllShownBoxes();
    if (const std::string achievement = System::String::Utf8Of(conversation->achievementId); !achievement.empty())
        Game::Missions::MissionServices::Current().AddAchievementProgress(achievement, 1);
    shownBoxes->Clear();
    lineList->Clear();
    isPlaying = false;
    RefreshOptionBubble(firstBubble);
    RefreshOptionBubble(secondBubble);
}

// Yielding the inner coroutine makes PlayConversation wait until the line and its FinishLine are
// done, so currentLine has already moved on when the loop tests it again.
ScriptRuntime::IEnumerator DialogueManager::PlayLine(Ref<ConversationLine> line)
{
    switch (line->kind)
    {
    case ConversationLine::kSpeech: co_yield PlaySpeechLine(line); break;
    case ConversationLine::kRewards: co_yield PlayRewardLine(line); break;
    case ConversationLine::kOffer: co_yield PlayOfferLine(line); break;
    case ConversationLine::kAction: co_yield PlayActionLine(line); break;
    default:
        // A line the screen cannot play would hold the conversation for ever; it is
        // reported and passed over as a plain line.
        NuvroEngine::Debug::LogError(System::String::New(kUnplayableLineText + std::to_string(line->kind)));
        co_yield FinishLine(line, false);
        break;
    }
}

// RemoveBox does not touch the list, so the entry is taken out here. Working from the end avoids
// shifting the remaining entries, and the shrinking count ends the loop.
void DialogueManager::RemoveAllShownBoxes()
{
    while (shownBoxes->Count() > 0)
    {
        const int32_t last = shownBoxes->Count() - 1;
        StartCoroutine(RemoveBox((*shownBoxes.Get())[last]));
        shownBoxes->RemoveAt(last);
    }
}

// Updates the portrait, shows and types the text box, then waits for a tap. A line whose
// characterSpeaks is set leaves the portrait's speaker, pose and face as they are and takes the
// box style from the speaker already there.
ScriptRuntime::IEnumerator DialogueManager::PlaySpeechLine(Ref<ConversationLine> line)
{
    if (!isPlaying)
        co_return;
    const bool left = line->side == 0;
    Ref<SpeakerPortrait> portrait = left ? leftPortrait : rightPortrait;
    Ref<SpeakerPortrait> listener = left ? rightPortrait : leftPortrait;
    const Vector3 boxPosition = left ? leftBoxPosition : rightBoxPosition;
    // The listener's face can react from the second line on, and only when the other side has a
    // speaker. If that speaker has no sprite collection, the old face stays.
    if (lineIndex > 0 && !System::String::Utf8Of(line->listenerFace).empty() && listener->get_SpeakerId() != kNobody && listener->face != nullptr)
        if (const Sprite2D::SpriteCollection* collection = GetSpriteCollection(listener->get_SpeakerId()))
            listener->face->Sprite().SetSprite(collection, System::String::Utf8Of(line->listenerFace));

    bool speakerChanged = false;
    // A right portrait whose id is 0 counts as unchanged, so its first speaker appears without a
    // swap. For example, going from 0 to 5 gives false on the right but true on the left.
    if (!line->characterSpeaks)
        speakerChanged = portrait->get_SpeakerId() != line->speakerId && !(!left && portrait->get_SpeakerId() == 0);
    // Read before the portrait takes the new id, because SwapSpeaker runs afterwards and could no
    // longer find the old one on the portrait.
    const int32_t previousId = portrait->get_SpeakerId();
    if (!line->characterSpeaks)
        portrait->set_SpeakerId(line->speakerId);

    const std::string text = SpokenText(*line.Get());
    Ref<DialogueBox> box;
    if (!System::String::Utf8Of(line->text).empty())
    {
        box = TakeBox();
        box->transform()->set_localPosition(boxPosition);
        box->set_StyleId(line->characterSpeaks ? portrait->get_SpeakerId() : line->speakerId);
        if (!left && box->tail != nullptr)
            box->tail->transform()->set_localEulerAngles(Vector3{0.0f, 180.0f, 0.0f});
        // The text must be set before the background is measured, since its height plus kBoxGap is
        // how far the older boxes move up. The new box is not in shownBoxes yet, so it does not
        // push itself, and it stays hidden until the portrait is ready.
        box->SetText(System::String::New(text));
        PushShownBoxes(box->BackgroundSize().y + kBoxGap);
        box->gameObject()->SetActive(false);
    }

    if (portrait->gameObject()->activeSelf())
    {
        if (speakerChanged)
            co_yield SwapSpeaker(portrait, line, previousId);
        else
        {
            if (!line->characterSpeaks)
                SetPortraitLook(portrait, System::String::Utf8Of(line->pose), System::String::Utf8Of(line->face));
            ScalePortrait(portrait, line->emphasised);
        }
    }
    else
    {
        if (!line->characterSpeaks)
            SetPortraitLook(portrait, System::String::Utf8Of(line->pose), System::String::Utf8Of(line->face));
        ScalePortrait(portrait, false);
        // A hidden side gets its look but stays inactive; the line's text box is still shown.
        if (!(left ? currentConversation->hideLeftSpeaker : currentConversation->hideRightSpeaker))
            portrait->gameObject()->SetActive(true);
    }

    // A line without text only changes the portraits and goes on without waiting for a tap.
    if (text.empty() || box.Get() == nullptr)
    {
        co_yield FinishLine(line, true);
        co_return;
    }
    // After a changed speaker the short wait is left out, as the slides of SwapSpeaker normally
    // take that time.
    if (!speakerChanged)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kBoxWait);
    box->gameObject()->SetActive(true);
    if (box->get_IsLeft() != left)
        box->set_IsLeft(left);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (box->animator != nullptr && Game::Core::AnimatorHelper::IsPlaying(box->animator))
        co_yield nullptr;
    if (box->animator != nullptr)
        box->animator->set_enabled(false);
    if (line->voiceClip != nullptr)
        if (Game::Core::SoundPlayer* sounds = PlaybackSounds())
            sounds->PlayClip(line->voiceClip, false, Game::Core::SoundPlayer::kDefaultPriority, Game::Core::SoundPlayer::kVoiceGroup, false, 1.0f, 0.0f);
    co_yield box->TypeText();
    // Inserted at the front only after typing has finished, which makes this box index 0, the one
    // the next PushShownBoxes treats as the newest.
    shownBoxes->Insert(0, box);

    for (;;)
    {
        // The press is polled once per frame. A press while the close button is held or an overlay
        // panel is open does not advance the conversation.
        if (NuvroEngine::Input::GetMouseButtonDown(0) && !closeButtonHeld && !Game::FrontEnd::OverlayPanel::IsOpen())
        {
            if (Game::Core::ISoundPlayer::Instance() != nullptr)
                Game::Core::PlayOneShotEffect(left ? kLeftTapSound : kRightTapSound);
            break;
        }
        co_yield nullptr;
    }
    co_yield FinishLine(line, true);
}

// Slides the portrait out, changes its look while it is away, and slides it back. The screen
// animator is off from the first step to the last, so a new early exit must switch it on again.
ScriptRuntime::IEnumerator DialogueManager::SwapSpeaker(Ref<SpeakerPortrait> portrait, Ref<ConversationLine> line, int32_t previousId)
{
    if (screenAnimator != nullptr)
        screenAnimator->set_enabled(false);
    const bool sameSpeaker = previousId == line->speakerId;
    // The left portrait leaves towards negative x and the right one towards positive x; the same
    // sign is used for the way back.
    const float direction = portrait.Get() == leftPortrait.Get() ? -1.0f : 1.0f;
    if (!sameSpeaker)
    {
        MovePortraitX(portrait, kPortraitOut * direction, Tween::Ease::kOutSine);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kSwapSeconds);
    }
    // For kNobody the pose and face are hidden and the empty portrait still slides in. The other
    // branch shows the pose again, as an earlier swap may have hidden it.
    if (line->speakerId == kNobody)
    {
        SetComponentShownForPlayback(portrait->pose, false);
        SetComponentShownForPlayback(portrait->face, false);
    }
    else
    {
        SetComponentShownForPlayback(portrait->pose, true);
        SetPortraitLook(portrait, System::String::Utf8Of(line->pose), System::String::Utf8Of(line->face));
        ScalePortrait(portrait, false);
    }
    if (!sameSpeaker)
    {
        MovePortraitX(portrait, kPortraitIn * direction, Tween::Ease::kOutSine);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kSwapSeconds);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (screenAnimator != nullptr)
        screenAnimator->set_enabled(true);
}

// Takes the last box of the pool, or clones the template when the pool is empty. The template is
// active only while it is being cloned, so that the copy starts active.
Ref<DialogueBox> DialogueManager::TakeBox()
{
    if (boxPool->Count() > 0)
    {
        Ref<DialogueBox> pooled = (*boxPool.Get())[boxPool->Count() - 1];
        boxPool->RemoveAt(boxPool->Count() - 1);
        return pooled;
    }
    boxTemplate->SetActive(true);
    Ref<NuvroEngine::GameObject> clone = NuvroEngine::CastTo<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(boxTemplate.Get()).Get());
    Ref<DialogueBox> box = clone->GetComponent<DialogueBox>();
    clone->transform()->SetParent(boxParent, false);
    boxTemplate->SetActive(false);
    return box;
}

void DialogueManager::PushShownBoxes(float height)
{
    // Going from the oldest to the newest lets RemoveAt drop an entry without skipping one. With
    // maxShownBoxes at 3 and three boxes shown, index 2 is removed and 1 and 0 move up, leaving
    // room for the new box.
    for (int32_t i = shownBoxes->Count() - 1; i >= 0; --i)
    {
        Ref<DialogueBox> box = (*shownBoxes.Get())[i];
        if (i == maxShownBoxes - 1)
        {
            StartCoroutine(RemoveBox(box));
            shownBoxes->RemoveAt(i);
            continue;
        }
        Ref<NuvroEngine::Transform> boxTransform = box->transform();
        Tweening::TweenHost::KillTarget(boxTransform, false);
        Vector3 target = boxTransform->localPosition();
        target.y += height;
        // Only the newest box moves sideways, away from the centre on its own side. At the next
        // push it has index 1 and just rises.
        if (i == 0)
            target.x += target.x < 0.0f ? -kNewestPushOut : kNewestPushOut;
        Tweening::LocalMove(boxTransform, target, kPushSeconds)->SetEase(Tween::Ease::kInOutBack);
        Tweening::Scale(boxTransform, Vector3{kPushedScale, kPushedScale, 1.0f}, kPushSeconds)->SetEase(Tween::Ease::kInOutBack);
        if (i == 0)
            box->StartCoroutine(box->PlayPushed());
    }
}

ScriptRuntime::IEnumerator DialogueManager::RemoveBox(Ref<DialogueBox> box)
{
    if (box == nullptr)
        co_return;
    box->gameObject()->SetActive(false);
    NuvroEngine::Object::Destroy(box->gameObject().Get());
}

// Ends the current line. A line that ends the conversation triggers the missions, offer and end
// action; running past the last line without that mark leaves currentLine null and triggers none
// of them. With three lines, lineIndex goes from 2 to 3, which is no longer below the count.
ScriptRuntime::IEnumerator DialogueManager::FinishLine(Ref<ConversationLine> line, bool afterSpeech)
{
    if (!line->endsConversation)
    {
        ++lineIndex;
        Ref<LineList> lines = LinesOf(currentConversation);
        currentLine = lines.Get() != nullptr && lineIndex < lines->Count() ? (*lines.Get())[lineIndex] : Ref<ConversationLine>();
        co_return;
    }
    currentLine = nullptr;
    CompleteConversationMissions();
    const bool handled = HandleOffer();
    // Completing a mission may have opened the reward pop-up, so the end action waits until it has
    // gone.
    while (Game::Missions::MissionRewardPopup::Showing())
        co_yield nullptr;
    if (!handled)
        RunEndAction(afterSpeech);
}

// Carries out at most one action, in the order battle, target, request. A battle needs both
// character and characterState; without them the later choices are still tried.
void DialogueManager::RunEndAction(bool checkFigures)
{
    if (currentConversation == nullptr)
        return;
    const Conversation& conversation = *currentConversation.Get();
    if (conversation.startsBattle && character != nullptr && characterState != nullptr)
    {
        if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
            context->StartBattle(character, characterState);
        return;
    }
    if (conversation.opensTarget && conversation.target != nullptr)
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        // The figure check applies only after a speech line. If it fails, or there is no player,
        // another conversation is queued instead of opening the target.
        if (checkFigures && (player == nullptr || !player->HasMoreThanFiveFigures()))
            queuedConversation = NuvroEngine::Resources::Load<Conversation>(System::String::New(kFewFiguresConversation));
        else
            PublishStoryMessage(ScriptRuntime::New<OpenRequest>(conversation.target));
        return;
    }
    if (conversation.sendsRequest && !System::String::Utf8Of(conversation.requestName).empty())
        PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(conversation.requestName, conversation.requestArgument, false));
}

ScriptRuntime::IEnumerator DialogueManager::PlayRewardLine(Ref<ConversationLine> line)
{
    const int64_t count = line->rewards.Get() != nullptr ? line->rewards->Length() : 0;
    if (count > 0)
    {
        // The earlier state is remembered and put back, so a close button that was already
        // disabled does not become enabled by the rewards.
        const bool closeWasEnabled = closeButton != nullptr && closeButton->enabled();
        if (closeButton != nullptr)
            closeButton->set_enabled(false);
        if (screenAnimator != nullptr)
            screenAnimator->set_enabled(false);
        RemoveAllShownBoxes();
        if (leftPortrait->gameObject()->activeSelf())
            MovePortraitX(leftPortrait, -kPortraitOut, Tween::Ease::kInSine);
        if (rightPortrait->gameObject()->activeSelf())
            MovePortraitX(rightPortrait, kPortraitOut, Tween::Ease::kInSine);
        for (int64_t i = 0; i < count; ++i)
        {
            const ConversationReward* reward = (*line->rewards)[i].Get();
            Game::Missions::MissionRewardPopup* popup = Game::Missions::MissionRewardPopup::Instance();
            if (reward == nullptr || popup == nullptr)
                continue;
            popup->ShowReward(reward->kind, reward->id, reward->count, reward->amount);
            // Rewards are shown one at a time; the next begins once the pop-up has closed.
            while (popup->IsShowing())
                co_yield nullptr;
        }
        if (leftPortrait->gameObject()->activeSelf())
            MovePortraitX(leftPortrait, -kPortraitIn, Tween::Ease::kOutSine);
        if (rightPortrait->gameObject()->activeSelf())
            MovePortraitX(rightPortrait, kPortraitIn, Tween::Ease::kOutSine);
        // The animator comes back only after the portraits have had time to slide in.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kSwapSeconds);
        if (closeButton != nullptr)
            closeButton->set_enabled(closeWasEnabled);
        if (screenAnimator != nullptr)
            screenAnimator->set_enabled(true);
    }
    co_yield FinishLine(line, false);
}

// Shows a purchase pop-up and waits for the answer. If the pop-up cannot be spawned or the player
// declines, nothing is spent and the conversation goes on.
ScriptRuntime::IEnumerator DialogueManager::PlayOfferLine(Ref<ConversationLine> line)
{
    Ref<Game::FrontEnd::PopupWidget> popup = Game::Core::ObjectPool::Spawn<Game::FrontEnd::PopupWidget>(System::String::New(kOfferPopupPath), Vector3{}, false);
    if (popup != nullptr)
    {
        Ref<NuvroEngine::Transform> placed = popup->transform();
        placed->SetParent(transform()->parent(), true);
        placed->set_localPosition(kOfferPopupPosition);
        popup->SetTitle(OfferText(line->offerTitle));
        popup->SetMessage(OfferText(line->offerBody));
        popup->SetPrice(line->priceCurrency, line->price);
        popup->gameObject()->SetActive(true);
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        if (player->CanAfford(line->priceCurrency, line->price))
            popup->EnableConfirm();
        else
            popup->DisableConfirm();
        // The pop-up deactivates itself once the player has answered.
        while (NuvroEngine::Object::op_Implicit(popup.Get()) && popup->gameObject()->activeSelf())
            co_yield nullptr;
        // The pop-up may have been destroyed during the wait, so it is tested again before its
        // result is read or it is released.
        if (NuvroEngine::Object::op_Implicit(popup.Get()))
        {
            if (popup->Result())
            {
                player->SpendCurrencyOfType(line->priceCurrency, line->price);
                if (line->missionId >= 0)
                {
                    Game::Missions::MissionShape mission;
                    // A mission that is not found counts as flag 0 here, so its entry is set as
                    // not completed and no reward is shown. A negative missionId means that the
                    // offer has no mission.
                    const int32_t flag = Game::Missions::MissionServices::Current().FindMission(line->missionId, mission) ? mission.completionFlag : 0;
                    player->SetEntryCompleted(line->missionId, flag != 0);
                    if (flag != 0 && line->endsConversation)
                    {
                        if (Game::Missions::MissionRewardPopup* rewards = Game::Missions::MissionRewardPopup::Instance())
                            rewards->ShowMission(line->missionId);
                        Close();
                    }
                }
            }
            Game::Core::ObjectPool::Release(popup->gameObject());
        }
    }
    co_yield FinishLine(line, false);
}

// Starts the action and moves on without waiting for its outcome. A missing action or an unlisted
// type does nothing, and the line still finishes.
ScriptRuntime::IEnumerator DialogueManager::PlayActionLine(Ref<ConversationLine> line)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (const ConversationAction* action = line->action.Get())
    {
        switch (action->type)
        {
        case 1: RequestShop(action->configEntryId, 0); break;
        case 2: PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(action->requestName, action->requestArgument, false)); break;
        case 3:
            // An entry that already exists is left untouched, so playing the conversation again
            // does not create it anew.
            if (player != nullptr && player->FindEntry(action->entryId).Get() == nullptr)
                player->GetOrCreateEntry(action->entryId, 0);
            break;
        case 4: Game::Missions::MissionServices::Current().ReportProgress(System::String::Utf8Of(action->missionKey), 1); break;
        case 5:
            if (player != nullptr)
                player->AddUnlock(System::String::Utf8Of(action->unlockKey));
            break;
        case 6:
            if (player != nullptr)
                player->Save();
            break;
        case 7:
            if (Game::Core::SoundPlayer* sounds = PlaybackSounds())
            {
                // The group is used only if the stored object really is a string; null or another
                // type falls back to the effects group.
                const auto* named = dynamic_cast<const System::String*>(action->soundGroup.Get());
                const std::string group = named != nullptr ? named->ToUtf8() : std::string(Game::Core::SoundPlayer::kEffectsGroup);
                sounds->Play(System::String::Utf8Of(action->soundName), group, "", action->loop, false, true, action->volume, 0.0f);
            }
            break;
        default: break;
        }
    }
    co_yield FinishLine(line, false);
}

void DialogueManager::CompleteConversationMissions()
{
    if (currentConversation == nullptr || currentConversation->completedEntryId < 0)
        return;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t entryId = currentConversation->completedEntryId;
    // Only an entry the player already has can be completed; the conversation does not create one.
    if (player == nullptr || player->FindEntry(entryId).Get() == nullptr)
        return;
    Game::Missions::MissionShape mission;
    // Completion is the default. A known mission with a nonzero category uses its own flag
    // instead: with category 2 and flag 0 the entry is set as not completed, and neither pop-up
    // nor close follows.
    int32_t value = 1;
    if (Game::Missions::MissionServices::Current().FindMission(entryId, mission) && mission.category != 0)
        value = mission.completionFlag;
    player->SetEntryCompleted(entryId, value != 0);
    if (value != 0)
    {
        if (Game::Missions::MissionRewardPopup* popup = Game::Missions::MissionRewardPopup::Instance())
            popup->ShowMission(entryId);
        Close();
    }
}

// Returns true when the screen was closed for the offered mission, which makes FinishLine skip the
// end action. A mission the player already has as an entry or owns is not offered again, so the
// end action runs.
bool DialogueManager::HandleOffer()
{
    if (currentConversation == nullptr || currentConversation->offeredMissionId < 0)
        return false;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t offered = currentConversation->offeredMissionId;
    if (player != nullptr && (player->FindEntry(offered).Get() != nullptr || player->FindOwned(offered).Get() != nullptr))
        return false;
    CloseForOffer();
    return true;
}
} // namespace Game::Story
