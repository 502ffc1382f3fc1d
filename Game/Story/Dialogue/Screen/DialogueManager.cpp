/*
 * Runs the dialogue screen. An opening call points the anchors at a camera, sets up the two
 * portraits and normally plays an intro, after which a conversation runs or the option bubbles
 * wait for a tap. A tap is dispatched by the kind of the bubble's item to talking, battle, shop,
 * modes or another screen. Closing runs a coroutine that brings the animator to its hidden state
 * and then destroys or deactivates the object. The flags isPlaying and isClosing steer this flow,
 * and the sprite collections used by the portraits are recorded per speaker until the screen is
 * destroyed.
 */
#include "Game/Story/Dialogue/Screen/DialogueManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Missions/MissionRewardPopup.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The screen opened last through OpenForCharacter or Open; ShowWithCamera leaves it alone.
Ref<DialogueManager> s_OpenDialogue;

void SetComponentShown(const Ref<NuvroEngine::Component>& part, bool shown)
{
    if (part != nullptr)
        part->gameObject()->SetActive(shown);
}

void SetObjectShown(const Ref<NuvroEngine::GameObject>& part, bool shown)
{
    if (part != nullptr)
        part->SetActive(shown);
}

// Compares the text of the keys and passes over null entries.
bool VisitedBy(System::Collections::Generic::List<Ref<System::String>>& keys, const std::string& key)
{
    for (int32_t i = 0; i < keys.Count(); ++i)
        if (keys[i].Get() != nullptr && keys[i]->ToUtf8() == key)
            return true;
    return false;
}

// The group and playing queries are made on the concrete player, hence the cast. It gives null
// when there is no player or one of another type, so callers test the result.
Game::Core::SoundPlayer* DialogueSounds()
{
    return dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
}

// Returns a reference, so the default needs an object that outlives the call; the static null Ref
// serves for that. Callers treat it like an empty list.
const Ref<DialogueManager::TextList>& FarewellListOf(const DialogueManager& screen, int32_t definitionId)
{
    static const Ref<DialogueManager::TextList> none;
    switch (definitionId)
    {
    case 1: return screen.farewellVoices1;
    case 17: return screen.farewellVoices17;
    case 18: return screen.farewellVoices18;
    case 19: return screen.farewellVoices19;
    default: return none;
    }
}
} // namespace

Ref<DialogueManager> DialogueManager::Instance()
{
    return s_OpenDialogue;
}

// Drops the reference without closing or destroying the screen it named.
void DialogueManager::ResetStatics()
{
    s_OpenDialogue = nullptr;
}

// Only names listed in kSeenConversations are saved, with the value 1 under the conversation's own
// name; others leave the save untouched.
void DialogueManager::MarkConversationSeen(const std::string& conversationName)
{
    for (const char* name : kSeenConversations)
        if (conversationName == name)
            Game::Figures::SaveSystem::SetInt(conversationName, 1);
}

// Type 0 compares the requirement's text with the character's id text, and type 1 looks for its
// second text among the character's groups. Other types name no character.
bool DialogueManager::RequirementNames(const Game::Missions::MissionCharacterRequirement& requirement, const CharacterDefinition& definition)
{
    if (requirement.type == 0)
        return System::String::Utf8Of(definition.idText) == requirement.text;
    if (requirement.type == 1 && definition.groups.Get() != nullptr)
        for (int32_t i = 0; i < definition.groups->Count(); ++i)
            if ((*definition.groups.Get())[i].Get() != nullptr && (*definition.groups.Get())[i]->ToUtf8() == requirement.secondText)
                return true;
    return false;
}

// The avatar values are single bits, so 4 gives speaker 18 and 16 gives speaker 1. A combination
// such as 3, or any other value, gives -1, for which ShowDefaultSpeaker does nothing.
int32_t DialogueManager::DefaultSpeakerId(int32_t avatar)
{
    switch (avatar)
    {
    case 1: return 0;
    case 2: return 17;
    case 4: return 18;
    case 8: return 19;
    case 16: return 1;
    default: return -1;
    }
}

void DialogueManager::ctor()
{
    maxShownBoxes = 2;
    leftBoxPosition = Vector3{};
    rightBoxPosition = Vector3{};
    spareIndex = -1;
}

// Builds the lists the other methods rely on and hides the template and portraits, so that nothing
// shows before ShowSpeakers has chosen the looks.
void DialogueManager::Awake()
{
    boxPool = ScriptRuntime::New<BoxList>();
    spareList = ScriptRuntime::New<BoxList>();
    shownBoxes = ScriptRuntime::New<BoxList>();
    lineList = ScriptRuntime::New<LineList>();
    SetObjectShown(boxTemplate, false);
    SetComponentShown(leftPortrait, false);
    SetComponentShown(rightPortrait, false);
    cameraAnchors = ScriptRuntime::New<AnchorList>();
    if (Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::CameraAnchorComponent>>> anchors = GetComponentsInChildren<Sprite2DToolkit::CameraAnchorComponent>(true);
        anchors.Get() != nullptr)
        for (int64_t i = 0; i < anchors->Length(); ++i)
            cameraAnchors->Add((*anchors)[i]);
    // These resting positions are what OnDisable puts back, so they have to be taken before an
    // animation or a caller moves the parts.
    if (centrePiece != nullptr)
        centrePiecePosition = centrePiece->localPosition();
    if (leftPortrait != nullptr)
        leftPortraitPosition = leftPortrait->transform()->localPosition();
    if (rightPortrait != nullptr)
        rightPortraitPosition = rightPortrait->transform()->localPosition();
    if (closeButton != nullptr)
        closeButtonPosition = closeButton->transform()->localPosition();
}

// A zero id means not hooked, so enabling twice adds nothing. The bubble handlers read the bubble
// field when the tap comes, not when they are added.
void DialogueManager::OnEnable()
{
    if (firstBubble != nullptr && firstBubble->tapTarget != nullptr && m_FirstClickHandler == 0)
        m_FirstClickHandler = firstBubble->tapTarget->Item().OnClick.Add([this] { OnBubbleTapped(firstBubble); });
    if (secondBubble != nullptr && secondBubble->tapTarget != nullptr && m_SecondClickHandler == 0)
        m_SecondClickHandler = secondBubble->tapTarget->Item().OnClick.Add([this] { OnBubbleTapped(secondBubble); });
    // The three handlers of the close button are added and removed together, so the click id alone
    // guards them. Press and release keep closeButtonHeld true for as long as the button is down.
    if (closeButton != nullptr && m_CloseClickHandler == 0)
    {
        Sprite2D::UIItem& item = closeButton->Item();
        m_CloseClickHandler = item.OnClick.Add([this] { Close(); });
        m_ClosePressHandler = item.OnPress.Add([this] { closeButtonHeld = true; });
        m_CloseReleaseHandler = item.OnRelease.Add([this] { closeButtonHeld = false; });
    }
}

// The handlers are removed while their ids are known, then all ids are zeroed so that OnEnable can
// hook again. Moved parts return to the positions Awake saved, ready for another showing.
void DialogueManager::OnDisable()
{
    if (firstBubble.Get() != nullptr && firstBubble->tapTarget.Get() != nullptr && m_FirstClickHandler != 0)
        firstBubble->tapTarget->Item().OnClick.Remove(m_FirstClickHandler);
    if (secondBubble.Get() != nullptr && secondBubble->tapTarget.Get() != nullptr && m_SecondClickHandler != 0)
        secondBubble->tapTarget->Item().OnClick.Remove(m_SecondClickHandler);
    if (closeButton.Get() != nullptr && m_CloseClickHandler != 0)
    {
        Sprite2D::UIItem& item = closeButton->Item();
        item.OnClick.Remove(m_CloseClickHandler);
        item.OnPress.Remove(m_ClosePressHandler);
        item.OnRelease.Remove(m_CloseReleaseHandler);
    }
    m_FirstClickHandler = m_SecondClickHandler = m_CloseClickHandler = m_ClosePressHandler = m_CloseReleaseHandler = 0;
    if (centrePiece != nullptr)
        centrePiece->set_localPosition(centrePiecePosition);
    if (leftPortrait != nullptr)
        leftPortrait->transform()->set_localPosition(leftPortraitPosition);
    if (rightPortrait != nullptr)
        rightPortrait->transform()->set_localPosition(rightPortraitPosition);
    if (closeButton != nullptr)
        closeButton->transform()->set_localPosition(closeButtonPosition);
}

// Gives back the recorded sprite collections, either through the running map context or directly,
// and then drops what else the screen holds: the listeners, the static reference and the typing
// sound.
void DialogueManager::OnDestroy()
{
    currentConversation = nullptr;
    // The map's controller releases a collection and sweeps the unused assets after the
    // frame; without a running one the textures go at once.
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    const bool mapReleases = NuvroEngine::Object::op_Implicit(context.Get()) && context->isActiveAndEnabled();
    for (const auto& [speakerId, held] : spriteCollections)
    {
        // The collections of the player's own avatars stay loaded for the map.
        if (speakerId == 0 || speakerId == 13 || speakerId == 52 || held.collection == nullptr)
            continue;
        // Only a collection the toolkit still hands out for its path is alive: after the
        // toolkit's reset (the engine's shutdown destroys the screen after it) the path
        // answers none and the held pointer is never read.
        if (Sprite2DToolkit::LoadSpriteCollection(held.path) != held.collection)
            continue;
        // With a running map the context takes over the release by path, and the direct unload
        // below must not happen as well.
        if (mapReleases)
        {
            context->UnloadSpriteCollection(System::String::New(held.path));
            continue;
        }
        // The resource source keeps one collection per path for the run; dropping its
        // textures is the toolkit's unload, and the next use loads them again.
        const_cast<Sprite2D::SpriteCollection*>(held.collection)->UnloadTextures();
    }
    spriteCollections.clear();
    battleRequested.Clear();
    // A newer screen may have opened in the meantime; its registration must survive the end of
    // this one.
    if (s_OpenDialogue.Get() == this)
        s_OpenDialogue = nullptr;
    StopTypingSound();
}

// Does nothing before Awake has made the list, and skips null entries.
void DialogueManager::PointAnchorsAt(const Ref<NuvroEngine::Camera>& camera)
{
    if (cameraAnchors.Get() == nullptr)
        return;
    for (int32_t i = 0; i < cameraAnchors->Count(); ++i)
        if (Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = (*cameraAnchors.Get())[i]; anchor != nullptr)
            anchor->SetAnchorCamera(camera);
}

// Opens the screen with the option bubbles instead of running a given conversation. The intro gets
// mode 0, which lets it play the state's altConversation on arrival, and a negative delay, which
// makes it wait for the animation instead of a fixed time.
void DialogueManager::OpenForCharacter(Ref<NuvroEngine::Camera> camera, Ref<MapCharacter> tapped, Ref<MapCharacterState> state)
{
    character = std::move(tapped);
    characterState = std::move(state);
    s_OpenDialogue = Ref<DialogueManager>(this);
    SetObjectShown(characterRoot, true);
    PointAnchorsAt(camera);
    if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
        context->StopCharacterVoices();
    // The speakers come from the conversation most likely to be heard first: altConversation goes
    // before the ordinary one. With neither, ShowSpeakers gets null and shows the default
    // speakers.
    Ref<Conversation> shown;
    if (characterState != nullptr)
        shown = characterState->altConversation != nullptr ? characterState->altConversation : characterState->conversation;
    ShowSpeakers(shown);
    StartCoroutine(Intro(0, nullptr, -1.0f));
    if (character != nullptr)
    {
        SetupOptionBubbles(character->get_Definition());
        // The special character uses another root object, so the ordinary root that was shown at
        // the top is hidden again.
        if (character->get_Definition() != nullptr && character->get_Definition()->id == kSpecialCharacterId)
        {
            SetObjectShown(characterRoot, false);
            SetObjectShown(specialRoot, true);
        }
    }
}

// The conversation must not be null, since its fields are read at once. The option bubbles are
// hidden because this route just plays the conversation. The returned coroutine lets the caller
// wait until the screen has finished.
Ref<NuvroEngine::Coroutine> DialogueManager::Open(Ref<NuvroEngine::Camera> camera, Ref<Conversation> conversation, Ref<MapCharacter> tapped,
                                                  Ref<MapCharacterState> state, bool showCloseButton, bool skipIntro)
{
    s_OpenDialogue = Ref<DialogueManager>(this);
    PointAnchorsAt(camera);
    // A conversation that settles a mission is seen through to its end.
    if (conversation->offeredMissionId >= 0 || conversation->completedEntryId >= 0)
        showCloseButton = false;
    SetComponentShown(closeButton, showCloseButton);
    SetComponentShown(firstBubble, false);
    SetComponentShown(secondBubble, false);
    SetComponentShown(backPanel, conversation->showBackPanel);
    if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
        context->StopCharacterVoices();
    return StartCoroutine(OpenAndPlay(std::move(conversation), std::move(tapped), std::move(state), skipIntro));
}

// Takes its arguments by value because the coroutine goes on after Open has returned. The order is
// speakers, intro, conversation, a queued conversation if there is one, and then hiding.
ScriptRuntime::IEnumerator DialogueManager::OpenAndPlay(Ref<Conversation> conversation, Ref<MapCharacter> tapped, Ref<MapCharacterState> state, bool skipIntro)
{
    character = std::move(tapped);
    characterState = std::move(state);
    ShowSpeakers(conversation);
    if (!skipIntro)
        co_yield Intro(1, conversation, 1.0f);
    co_yield PlayConversation(conversation);
    isPlaying = false;
    if (queuedConversation != nullptr)
    {
        // The field is emptied before the queued conversation plays, so it is not taken a second
        // time.
        Ref<Conversation> queued = std::move(queuedConversation);
        queuedConversation = nullptr;
        co_yield PlayConversation(queued);
        isPlaying = false;
    }
    // When a close is already under way, its own coroutine destroys the screen, and a second hide
    // would restart the animation.
    if (!isClosing)
        co_yield HideAndDestroy();
}

// Shows the speakers and plays the intro but leaves playing the conversation to the caller. The
// character and its state are cleared first, so that the speakers and the intro do not use those
// of an earlier opening.
ScriptRuntime::IEnumerator DialogueManager::ShowWithCamera(Ref<Conversation> conversation, Ref<NuvroEngine::Camera> camera)
{
    character = nullptr;
    characterState = nullptr;
    SetComponentShown(closeButton, false);
    PointAnchorsAt(camera);
    ShowSpeakers(conversation);
    co_yield Intro(1, conversation, 1.0f);
    isPlaying = false;
}

// Caches by speaker id. An unknown speaker gives null and records nothing; a known one whose
// collection was null is looked up again at the next call, because only a non-null entry counts as
// a hit.
const Sprite2D::SpriteCollection* DialogueManager::GetSpriteCollection(int32_t speakerId)
{
    auto cached = spriteCollections.find(speakerId);
    if (cached != spriteCollections.end() && cached->second.collection != nullptr)
        return cached->second.collection;
    Ref<CharacterDefinition> definition = CharacterCatalog::Find(speakerId);
    if (definition.Get() == nullptr)
        return nullptr;
    const Sprite2D::SpriteCollection* collection = definition->SpriteCollection();
    // An entry whose collection is gone takes the new one, so that destroying the screen
    // releases what it really holds.
    spriteCollections[speakerId] = {collection, definition->SpriteCollectionPath()};
    return collection;
}

// The portrait's speaker id must already be set, since the collection is found through it. Without
// a collection the look stays as it was, and an empty pose keeps the current pose sprite.
void DialogueManager::SetPortraitLook(const Ref<SpeakerPortrait>& portrait, const std::string& pose, const std::string& face)
{
    const Sprite2D::SpriteCollection* collection = GetSpriteCollection(portrait->get_SpeakerId());
    if (collection == nullptr)
        return;
    if (portrait->pose != nullptr && !pose.empty())
        portrait->pose->Sprite().SetSprite(collection, pose);
    if (portrait->face != nullptr)
    {
        // A face that the collection does not have is hidden, so that the face of an earlier line
        // does not stay on the new pose.
        const bool found = !face.empty() && collection->FindId(face) >= 0;
        if (found)
            portrait->face->Sprite().SetSprite(collection, face);
        portrait->face->gameObject()->SetActive(found);
    }
}

// Sets the size outright instead of multiplying, so repeated calls do not add up. A flipped
// portrait with x = -1 becomes (-2, 2, 1) when emphasised and (-1, 1, 1) afterwards. The face
// takes the same scale so that it stays on the pose.
void DialogueManager::ScalePortrait(const Ref<SpeakerPortrait>& portrait, bool emphasised)
{
    if (portrait->pose == nullptr)
        return;
    // A flipped portrait stays flipped.
    const float sign = portrait->pose->Sprite().Scale().x < 0.0f ? -1.0f : 1.0f;
    const float size = emphasised ? 2.0f : 1.0f;
    const Sprite2D::Vector3 scale{sign * size, size, 1.0f};
    portrait->pose->Sprite().SetScale(scale);
    if (portrait->face != nullptr)
        portrait->face->Sprite().SetScale(scale);
}

// Shows the speaker that belongs to the player's current avatar: avatar 2 gives speaker 17. For an
// unknown avatar the portrait is neither shown nor hidden.
void DialogueManager::ShowDefaultSpeaker(const Ref<SpeakerPortrait>& portrait, bool right)
{
    const int32_t id = DefaultSpeakerId(Game::Map::MapAvatar::Current());
    if (id < 0 || portrait == nullptr)
        return;
    SetComponentShown(portrait, true);
    portrait->set_SpeakerId(id);
    Ref<CharacterDefinition> definition = CharacterCatalog::Find(id);
    if (definition.Get() == nullptr)
        return;
    if (right)
        SetPortraitLook(portrait, definition->RightPose(), definition->FirstRightFace());
    else
        SetPortraitLook(portrait, definition->LeftPose(), definition->FirstLeftFace());
}

// Shows the tapped character in its standing look. The portrait is hidden when there is no
// character or no collection for it, so that it does not appear with the sprites of someone else.
void DialogueManager::ShowCharacterOnRight()
{
    if (rightPortrait == nullptr)
        return;
    Ref<CharacterDefinition> definition = character != nullptr ? character->get_Definition() : Ref<CharacterDefinition>();
    if (definition.Get() == nullptr)
    {
        SetComponentShown(rightPortrait, false);
        return;
    }
    rightPortrait->set_SpeakerId(definition->id);
    if (GetSpriteCollection(definition->id) == nullptr)
    {
        SetComponentShown(rightPortrait, false);
        return;
    }
    SetComponentShown(rightPortrait, true);
    SetPortraitLook(rightPortrait, definition->RightPose(), definition->FirstRightFace());
}

// Chooses both portraits in one of three ways: default speakers without a conversation, the
// speakers a conversation fixes, or else those of the first speech line on either side. Both
// portraits must be set when a conversation is given.
void DialogueManager::ShowSpeakers(Ref<Conversation> conversation)
{
    if (conversation == nullptr)
    {
        ShowDefaultSpeaker(leftPortrait, false);
        ShowCharacterOnRight();
        return;
    }
    Ref<ConversationVariant> variant = conversation->useVariants ? conversation->GetVariant(Game::Map::MapAvatar::Current()) : Ref<ConversationVariant>();
    if (conversation->fixedSpeakers)
    {
        // A variant for the current avatar replaces the conversation's own speakers, poses and
        // faces as a set; the two are not mixed.
        const bool fromVariant = variant.Get() != nullptr;
        const int32_t leftId = fromVariant ? variant->leftSpeakerId : conversation->leftSpeakerId;
        const int32_t rightId = fromVariant ? variant->rightSpeakerId : conversation->rightSpeakerId;
        leftPortrait->set_SpeakerId(leftId);
        rightPortrait->set_SpeakerId(rightId);
        // A side given as kNobody is not shown here; it stays as it was, which is hidden since
        // Awake on a new screen.
        if (leftId != kNobody)
        {
            SetComponentShown(leftPortrait, true);
            SetPortraitLook(leftPortrait, System::String::Utf8Of(fromVariant ? variant->leftPose : conversation->leftPose), System::String::Utf8Of(fromVariant ? variant->leftFace : conversation->leftFace));
        }
        if (rightId == kNobody)
            return;
        SetComponentShown(rightPortrait, true);
        SetPortraitLook(rightPortrait, System::String::Utf8Of(fromVariant ? variant->rightPose : conversation->rightPose), System::String::Utf8Of(fromVariant ? variant->rightFace : conversation->rightFace));
        return;
    }

    Ref<LineList> lines = LinesOf(conversation);
    Ref<ConversationLine> leftLine;
    Ref<ConversationLine> rightLine;
    // Finds the first speech line on either side, where side 0 is left and any other value is
    // right. For speech lines on the sides 1, 1, 0 it takes the first for the right and the third
    // for the left.
    for (int32_t i = 0; lines.Get() != nullptr && i < lines->Count(); ++i)
    {
        Ref<ConversationLine> line = (*lines.Get())[i];
        if (line.Get() == nullptr || line->kind != ConversationLine::kSpeech)
            continue;
        if (line->side == 0 && leftLine.Get() == nullptr)
            leftLine = line;
        else if (line->side != 0 && rightLine.Get() == nullptr)
            rightLine = line;
    }
    Ref<CharacterDefinition> definition = character != nullptr ? character->get_Definition() : Ref<CharacterDefinition>();
    leftPortrait->set_SpeakerId(leftLine.Get() != nullptr ? leftLine->speakerId : kNobody);
    int32_t rightId = kNobody;
    // A line marked characterSpeaks stands for the tapped character, whose id replaces the one in
    // the line. Without a character the side counts as nobody.
    if (rightLine.Get() != nullptr)
        rightId = !rightLine->characterSpeaks ? rightLine->speakerId : definition.Get() != nullptr ? definition->id : kNobody;
    // Both ids must be set before the choices below, because either side looks at the id on the
    // other.
    rightPortrait->set_SpeakerId(rightId);

    // The player's avatar stands on the side nobody speaks from, unless it is already the
    // speaker on the other side.
    const int32_t avatarId = DefaultSpeakerId(Game::Map::MapAvatar::Current());
    if (leftLine.Get() != nullptr && !conversation->hideLeftSpeaker)
    {
        SetComponentShown(leftPortrait, true);
        SetPortraitLook(leftPortrait, System::String::Utf8Of(leftLine->pose), System::String::Utf8Of(leftLine->face));
    }
    else if (rightPortrait->get_SpeakerId() != avatarId && !conversation->hideLeftSpeaker)
        ShowDefaultSpeaker(leftPortrait, false);
    else
        SetComponentShown(leftPortrait, false);

    // Relies on the left side being settled. If neither side has a line, the left has just taken
    // the avatar's id, so the right finds it there and is hidden instead of showing the avatar
    // twice.
    if (rightLine.Get() != nullptr && !conversation->hideRightSpeaker)
    {
        if (rightLine->characterSpeaks && rightId == kNobody)
            SetComponentShown(rightPortrait, false);
        else if (rightLine->characterSpeaks)
        {
            SetComponentShown(rightPortrait, true);
            SetPortraitLook(rightPortrait, definition->RightPose(), definition->FirstRightFace());
        }
        else
        {
            SetComponentShown(rightPortrait, true);
            SetPortraitLook(rightPortrait, System::String::Utf8Of(rightLine->pose), System::String::Utf8Of(rightLine->face));
        }
    }
    else if (leftPortrait->get_SpeakerId() != avatarId && !conversation->hideRightSpeaker)
        ShowDefaultSpeaker(rightPortrait, true);
    else
        SetComponentShown(rightPortrait, false);
}

// Turns everything on without asking whether a face sprite was found, so a face that
// SetPortraitLook hid becomes visible again.
void DialogueManager::ShowPortraits()
{
    for (const Ref<SpeakerPortrait>& portrait : {leftPortrait, rightPortrait})
    {
        SetComponentShown(portrait, true);
        if (portrait != nullptr)
            SetComponentShown(portrait->face, true);
    }
    if (centrePiece != nullptr)
        centrePiece->gameObject()->SetActive(true);
}

// Options.

void DialogueManager::SetupOptionBubbles(Ref<CharacterDefinition> definition)
{
    // Up to two options are used: item 0 for the first bubble, and item 1 or an offer from a visit
    // mission for the second. Without options both bubbles are left alone, and with a single
    // option the second is.
    if (definition.Get() == nullptr || definition->options.Get() == nullptr || definition->options->Length() == 0)
        return;
    // The setup stores the item in the bubble and the refresh reads it from there, so they must
    // run in this order.
    SetupOptionBubble(firstBubble, (*definition->options)[0]);
    RefreshOptionBubble(firstBubble);
    if (definition->options->Length() < 2)
        return;
    Ref<DialogueItem> second = (*definition->options)[1];
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<Game::Missions::MissionEntry> visit = player->FindEntryOfMissionType(kVisitMissionType);
    Game::Missions::MissionShape mission;
    // The visit is offered while its entry is open, this character's id text is not yet among the
    // visited keys and the mission is known.
    if (visit != nullptr && !visit->IsCompleted && !VisitedBy(*visit->GetVisitedKeys().Get(), System::String::Utf8Of(definition->idText)) &&
        Game::Missions::MissionServices::Current().FindMission(visit->Id, mission))
    {
        Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
        const int32_t mode = context != nullptr ? context->get_CurrentMode() : 0;
        // A required mode of 3 fits any mode. Other values must equal the current one, which
        // counts as 0 without a map context.
        if (mission.requiredMode == 3 || mission.requiredMode == mode)
        {
            // A new item is made, so the character's own definition is not changed. Kind 7 is the
            // one whose tap runs the item's callback.
            second = DialogueItem::Create(7);
            second->icon = System::String::New(mission.iconName);
            second->caption = ScriptRuntime::New<Game::Core::LocalizedString>();
            second->caption->text = System::String::New(mission.captionText);
            second->caption->key = System::String::New(mission.captionKey);
            second->colour = NuvroEngine::Color{mission.colour[0], mission.colour[1], mission.colour[2], mission.colour[3]};
            const int32_t missionId = visit->Id;
            second->callback.Add(DialogueItem::Callback::Handler(ScriptRuntime::New<VisitDelivery>(Ref<DialogueManager>(this), visit, missionId),
                                                                 &VisitDelivery::Deliver));
        }
    }
    SetupOptionBubble(secondBubble, second);
    RefreshOptionBubble(secondBubble);
}

// Records that this character was visited. A conversation already playing just suppresses the
// visit conversation; the visit still counts.
void DialogueManager::DeliverMission(Ref<Game::Missions::MissionEntry> entry, int32_t missionId)
{
    Game::Missions::MissionShape mission;
    const bool known = Game::Missions::MissionServices::Current().FindMission(missionId, mission);
    if (!isPlaying && known && !mission.visitConversations.empty())
    {
        // The pick serves as an index, so three conversations give 0, 1 or 2.
        const int32_t pick = NuvroEngine::Random::Range(0, static_cast<int32_t>(mission.visitConversations.size()));
        if (Ref<Conversation> visit = NuvroEngine::Resources::Load<Conversation>(System::String::New(mission.visitConversations[static_cast<size_t>(pick)])))
            StartCoroutine(PlayConversation(visit));
    }
    if (character == nullptr || character->get_Definition() == nullptr)
        return;
    // The key must be added before the bubbles are set up again: the setup then finds the
    // character visited and gives the second bubble its ordinary option back.
    entry->GetVisitedKeys()->Add(System::String::New(System::String::Utf8Of(character->get_Definition()->idText)));
    Game::Missions::MissionServices::Current().UpdateMissionScreen(missionId);
    SetupOptionBubbles(character->get_Definition());
}

// Type 4 asks whether the player has an id, with mode 0 wanting it present and mode 1 absent. Type
// 5 and those above 7 are always met. The others count the matching figures and need at least the
// amount, so type 7 with an amount of 2 needs two figures whose ValueB is 1 or more.
bool DialogueManager::FigureRequirementMet(const Game::Missions::MissionFigureRequirement& requirement)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (requirement.type == 4)
    {
        const bool present = player->HasIdB(requirement.amount);
        return requirement.mode == 0 ? present : requirement.mode == 1 ? !present : true;
    }
    if (requirement.type == 5 || requirement.type > 7)
        return true;
    int32_t count = 0;
    for (int32_t i = 0; player->Figures.Get() != nullptr && i < player->Figures->Count(); ++i)
    {
        const Game::Figures::FigureInstance* figure = (*player->Figures.Get())[i].Get();
        if (figure == nullptr)
            continue;
        const Game::Figures::FigureDefinition* definition = figure->Definition.Get();
        bool counts = false;
        switch (requirement.type)
        {
        case 0: counts = definition != nullptr && definition->Id == requirement.operand; break;
        // The result is a flag, so a figure that lists the ability twice still counts once.
        case 1:
            for (int32_t a = 0; definition != nullptr && definition->Abilities.Get() != nullptr && a < definition->Abilities->Count(); ++a)
                if ((*definition->Abilities.Get())[a].Get() != nullptr && (*definition->Abilities.Get())[a]->AbilityId == requirement.abilityId)
                    counts = true;
            break;
        case 2: counts = CompareStoryCount(figure->ValueA(), requirement.comparison, requirement.operand); break;
        case 3: counts = CompareStoryCount(figure->ValueC(), requirement.comparison, requirement.operand); break;
        case 6: counts = definition != nullptr && definition->ValueA() == requirement.operand; break;
        case 7: counts = figure->ValueB() >= 1; break;
        default: break;
        }
        count += counts ? 1 : 0;
    }
    return count >= requirement.amount;
}

// Counts the figures that meet at least one requirement. The counted flags keep a figure from
// being taken twice: one figure that meets both of two requirements gives 1, which Battle finds
// below the 2 it needs.
int32_t DialogueManager::CountBattleOptionFigures(const MapBattleOptions& options)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t figures = player->Figures.Get() != nullptr ? player->Figures->Count() : 0;
    std::vector<bool> counted(static_cast<size_t>(figures), false);
    int32_t total = 0;
    for (int32_t r = 0; options.requirements.Get() != nullptr && r < options.requirements->Count(); ++r)
    {
        const MapBattleRequirement* requirement = (*options.requirements.Get())[r].Get();
        if (requirement == nullptr)
            continue;
        // Type 2 names a figure of the catalogue: a figure meets it when its definition's
        // name is that figure's; none does when the catalogue has no such figure.
        std::string catalogueName;
        // Stays false when the catalogue figure has no name, so that two missing names do not pass
        // as equal.
        bool named = false;
        if (requirement->type == 2)
            if (Ref<Game::Figures::FigureDefinition> catalogued = Game::Figures::PlayerDataSources::Current().GetFigure(requirement->figureId))
            {
                named = catalogued->ObjectA() != nullptr;
                catalogueName = System::String::Utf8Of(catalogued->ObjectA());
            }
        for (int32_t i = 0; i < figures; ++i)
        {
            const Game::Figures::FigureInstance* figure = (*player->Figures.Get())[i].Get();
            if (figure == nullptr || counted[static_cast<size_t>(i)])
                continue;
            bool meets = false;
            switch (requirement->type)
            {
            case 0: meets = figure->ValueA() >= requirement->value; break;
            case 1: meets = figure->ValueC() >= requirement->value; break;
            case 2:
                meets = named && figure->Definition != nullptr && figure->Definition->ObjectA() != nullptr &&
                        System::String::Utf8Of(figure->Definition->ObjectA()) == catalogueName;
                break;
            case 3: meets = figure->Definition != nullptr && figure->Definition->FlagA(); break;
            case 4: meets = figure->Definition != nullptr && figure->Definition->FlagB(); break;
            default: break;
            }
            if (meets)
            {
                counted[static_cast<size_t>(i)] = true;
                ++total;
            }
        }
    }
    return total;
}

// Decides what a tap on the battle option leads to, in this order: the conversation for a beaten
// character, the checks of a mission or of the battle options, a mission conversation, and last
// the battle request itself. The steps that start a conversation return at once, so at most one
// outcome happens per call.
void DialogueManager::Battle()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // A daily mission target can be fought again, so it does not count as beaten. A beaten
    // character without a conversation for that case goes on to the checks below.
    const bool beaten = character != nullptr && player->HasCollectedKey(System::String::Utf8Of(character->get_Key())) && !character->IsDailyMissionTarget();
    if (beaten && characterState != nullptr && characterState->beatenConversation != nullptr)
    {
        StartCoroutine(PlayConversation(characterState->beatenConversation));
        return;
    }

    // The missions this battle serves: the first ordinary and the first special one whose
    // requirement names this character.
    int32_t ordinary = -1;
    int32_t special = -1;
    Game::Missions::MissionShape ordinaryMission;
    Ref<CharacterDefinition> definition = character != nullptr ? character->get_Definition() : nullptr;
    for (const Ref<Game::Missions::MissionEntry>& entry : player->EntriesOfMissionType(kBattleMissionType))
    {
        Game::Missions::MissionShape mission;
        if (entry->IsCompleted || definition == nullptr || !Game::Missions::MissionServices::Current().FindMission(entry->Id, mission))
            continue;
        for (const Game::Missions::MissionCharacterRequirement& requirement : mission.requirements)
        {
            if (!RequirementNames(requirement, *definition.Get()))
                continue;
            // The first match of its sort wins and later entries do not replace it. For an
            // ordinary mission the whole record is kept, because its battle requirements are
            // checked below; for a special one the id is enough.
            if (mission.isSpecial && special < 0)
                special = entry->Id;
            else if (!mission.isSpecial && ordinary < 0)
            {
                ordinary = entry->Id;
                ordinaryMission = mission;
            }
            // One matching requirement is enough for a mission, so the rest of its list is
            // skipped.
            break;
        }
        // With both found, further entries could change nothing.
        if (ordinary >= 0 && special >= 0)
            break;
    }

    if (ordinary >= 0)
    {
        // The first unmet requirement ends the attempt, so one explanation plays even when several
        // fail. If no conversation is named or it does not load, the failure is logged instead.
        for (const Game::Missions::MissionFigureRequirement& requirement : ordinaryMission.battleRequirements)
            if (!FigureRequirementMet(requirement))
            {
                Ref<Conversation> explain = ordinaryMission.failConversation.empty()
                                                ? Ref<Conversation>()
                                                : NuvroEngine::Resources::Load<Conversation>(System::String::New(ordinaryMission.failConversation));
                if (explain != nullptr)
                    StartCoroutine(PlayConversation(explain));
                else
                    NuvroEngine::Debug::LogError(System::String::New(kBattleCheckFailedText));
                return;
            }
    }
    else if (character != nullptr && characterState != nullptr && characterState->battleOptions != nullptr && characterState->battleOptions->enabled &&
             !isPlaying)
    {
        // Reached when no ordinary mission names this character; a special one alone does not
        // prevent it.
        const MapBattleOptions& options = *characterState->battleOptions.Get();
        const int32_t required = options.requirements.Get() != nullptr ? options.requirements->Count() : 0;
        // Without a requirement list both numbers are 0, so the check passes.
        if (CountBattleOptionFigures(options) < required)
        {
            if (options.requirementsNotMet != nullptr)
                StartCoroutine(PlayConversation(options.requirementsNotMet));
            else
                NuvroEngine::Debug::LogError(System::String::New(kBattleCheckFailedText));
            return;
        }
    }

    if (character != nullptr && characterState != nullptr && characterState->missionConversation != nullptr)
    {
        // Boxes of an earlier conversation are removed before the mission conversation begins.
        DestroyShownBoxes();
        // A conversation marked startsBattle is just played. For one without the mark,
        // BattleConversation closes the screen and raises the battle request afterwards.
        if (!characterState->missionConversation->startsBattle)
            StartCoroutine(BattleConversation(characterState->missionConversation));
        else
            StartCoroutine(PlayConversation(characterState->missionConversation));
        return;
    }
    // An id of -1 tells the listeners that no mission of that sort is served by this battle.
    battleRequested.Invoke(character, characterState, ordinary, special);
}

// Plays the conversation, closes the screen and asks for the battle once the hiding animation is
// nearly over. The request carries -1 for both missions. OnDestroy clears the listeners, so the
// request can reach them only while the screen still exists.
ScriptRuntime::IEnumerator DialogueManager::BattleConversation(Ref<Conversation> conversation)
{
    co_yield PlayConversation(conversation);
    Close();
    if (!InHiddenState())
    {
        PlayState(kHiddenState, 0.0f);
        // The frame gives the animator time to enter the hidden state; otherwise the loop could
        // read the progress of the state before it.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        while (screenAnimator != nullptr && screenAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 0.98f)
            co_yield nullptr;
    }
    battleRequested.Invoke(character, characterState, -1, -1);
}

// Stores the item in the bubble in its plain variant, even when the item is null, and then does
// the extra work for kinds 0 and 1. For other kinds the availability comes from
// RefreshOptionBubble.
void DialogueManager::SetupOptionBubble(Ref<OptionBubble> bubble, Ref<DialogueItem> item)
{
    if (bubble == nullptr)
        return;
    bubble->SetEntry(item, OptionBubble::kPlainVariant);
    if (item.Get() == nullptr)
        return;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (item->kind == 0)
    {
        Ref<Conversation> talk = characterState != nullptr ? characterState->conversation : Ref<Conversation>();
        if (talk.Get() == nullptr)
        {
            SetComponentShown(missionMarker, false);
            bubble->MarkUnavailable();
            return;
        }
        bubble->MarkAvailable();
        // The marker shows for an offer the player has not met yet: if either lookup finds the
        // mission, it is hidden. An id of 0 is a real mission, since just negative ids mean no
        // offer.
        if (talk->offeredMissionId >= 0 && player != nullptr)
            SetComponentShown(missionMarker, player->FindEntry(talk->offeredMissionId).Get() == nullptr && player->FindOwned(talk->offeredMissionId).Get() == nullptr);
        return;
    }
    if (item->kind == 1)
    {
        // A battle needs a player with figures, a character state that has a battle, and a
        // character that is not beaten or is today's mission target.
        const bool noFigures = player == nullptr || player->get_CollectionA().Get() == nullptr || player->get_CollectionA()->Count() == 0;
        const bool beaten = character != nullptr && player != nullptr && player->HasCollectedKey(System::String::Utf8Of(character->get_Key())) && !character->IsDailyMissionTarget();
        const bool offered = !noFigures && characterState != nullptr && characterState->get_HasBattle() && !beaten;
        bubble->SetAvailable(offered);
        if (!offered)
            return;
        // Both maxima start at 1, so a figure or opponent with a lower level cannot pull the
        // comparison below that.
        int32_t best = 1;
        for (int32_t i = 0; player->Figures.Get() != nullptr && i < player->Figures->Count(); ++i)
            if (const Game::Figures::FigureInstance* figure = (*player->Figures.Get())[i].Get())
                best = std::max(best, figure->Level);
        int32_t opponents = 1;
        RecordList<MapOpponent>& opponentList = *characterState->battle->opponents.Get();
        for (int32_t i = 0; i < opponentList.Count(); ++i)
            if (opponentList[i].Get() != nullptr)
                opponents = std::max(opponents, opponentList[i]->level);
        // The warning includes the limit itself: were the gap 5, a best own level of 10 would
        // bring it up at 15 but not at 14.
        if (opponents >= best + kWarningLevelGap)
        {
            SetComponentShown(bubble->secondDecoration, true);
            if (bubble->secondaryLabel != nullptr)
                bubble->secondaryLabel->set_text(System::String::New(Game::Core::LocalizationService::GetText(kWarningKey) + kWarningLevelText +
                                                                     std::to_string(opponents) + kWarningEndText));
        }
    }
}

// Works out the availability from the present flags, so it has to be called again after they
// change. Kind 0 depends on isClosing alone; a tap on it during a conversation is ignored by Talk
// instead.
void DialogueManager::RefreshOptionBubble(Ref<OptionBubble> bubble)
{
    if (bubble == nullptr || bubble->get_Entry().Get() == nullptr)
        return;
    switch (bubble->get_Entry()->kind)
    {
    case 0: bubble->SetAvailable(!isClosing); break;
    case 1:
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        const bool beaten = character != nullptr && player != nullptr && player->HasCollectedKey(System::String::Utf8Of(character->get_Key())) && !character->IsDailyMissionTarget();
        bubble->SetAvailable(!isPlaying && characterState != nullptr && characterState->get_HasBattle() && !beaten);
        break;
    }
    default: bubble->SetAvailable(!isPlaying); break;
    }
}

// Passes a tap on by the kind of the item. Kind 4 and unknown kinds do nothing beyond the tap
// sound, which plays before the entry is checked.
void DialogueManager::OnBubbleTapped(Ref<OptionBubble> bubble)
{
    if (Game::Core::ISoundPlayer::Instance() != nullptr)
        Game::Core::PlayOneShotEffect(kOptionTapSound);
    if (bubble == nullptr || bubble->get_Entry().Get() == nullptr)
        return;
    // Holds the item for the whole call, because handling the tap can give the bubble another
    // entry, as setting up the options again after a visit does.
    Ref<DialogueItem> item = bubble->get_Entry();
    switch (item->kind)
    {
    case 0: Talk(); break;
    case 1: Battle(); break;
    case 2: OpenShop(bubble); break;
    case 3: ChooseMode(bubble); break;
    case 5: OpenTarget(bubble); break;
    case 6: RequestFixedScreenA(); break;
    case 7: item->callback.Invoke(); break;
    case 8: RequestFixedScreenB(); break;
    default: break;
    }
}

// Ignored while a conversation is playing, so two cannot run over each other.
void DialogueManager::Talk()
{
    if (characterState != nullptr && !isPlaying)
        StartCoroutine(PlayConversation(characterState->conversation));
}

// The id is read from the entry before closing starts, so it does not depend on what closing does
// to the bubble.
void DialogueManager::OpenShop(Ref<OptionBubble> bubble)
{
    const int32_t shopEntryId = bubble->get_Entry()->shopEntryId;
    Close();
    RequestShop(shopEntryId, 0);
}

// Gives the two modes to offer besides the current one: for mode 1 these are 0 and 2. An unknown
// mode returns false and leaves the outputs as they were.
bool DialogueManager::OtherModes(int32_t mode, int32_t& first, int32_t& second)
{
    switch (mode)
    {
    case 0: first = 1, second = 2; return true;
    case 1: first = 0, second = 2; return true;
    case 2: first = 0, second = 1; return true;
    default: return false;
    }
}

// Works in two taps. In the plain variant the tap turns both bubbles into a choice between the
// other modes; a tap on one of those arrives with the mode as its variant and pays for it.
void DialogueManager::ChooseMode(Ref<OptionBubble> bubble)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t price = OptionPriceSource::Current();
    const int32_t variant = bubble->get_Variant();
    if (variant == OptionBubble::kPlainVariant)
    {
        Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
        int32_t first = 0;
        int32_t second = 0;
        if (!OtherModes(context != nullptr ? context->get_CurrentMode() : 0, first, second))
            return;
        Ref<DialogueItem> item = bubble->get_Entry();
        // Both bubbles take the same item, and the variant alone tells them apart at the next tap.
        firstBubble->SetEntry(item, first);
        secondBubble->SetEntry(item, second);
        const bool affordable = player != nullptr && player->CanAfford(0, price);
        firstBubble->SetAvailable(affordable);
        secondBubble->SetAvailable(affordable);
        PlayState(kChoiceState, 0.0f);
        // Applies the new state at once instead of at the animator's next update, so the old state
        // is not seen with the new entries.
        if (screenAnimator != nullptr)
            screenAnimator->Update(0.0f);
        SetComponentShown(currencyCounter, true);
        return;
    }
    if (variant < 0 || variant > 2 || player == nullptr)
        return;
    // Checked before any payment, so tapping a locked mode costs nothing and plays an explanation
    // if one loads.
    if (!player->IsUnlocked(std::string(kModeUnlockPrefix) + kModeNames[variant]))
    {
        if (Ref<Conversation> locked = LoadConversation(kModeLockedConversation); locked != nullptr)
            StartCoroutine(PlayConversation(locked));
        return;
    }
    // Asked again here because the coins may have changed since the choice was shown.
    if (!player->CanAfford(0, price))
        return;
    player->SpendCoins(price);
    switch (variant)
    {
    case 0: RequestModeScreen0(); break;
    case 1: RequestModeScreen1(); break;
    default: RequestModeScreen2(); break;
    }
}

// The three mode requests differ only in the index into kModeScreens. Unlike the fixed-screen
// requests they do not close the dialogue.
void DialogueManager::RequestModeScreen0()
{
    PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(System::String::New(kModeScreens[0]), System::String::New(kModeScreenArgument), false));
}

void DialogueManager::RequestModeScreen1()
{
    PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(System::String::New(kModeScreens[1]), System::String::New(kModeScreenArgument), false));
}

void DialogueManager::RequestModeScreen2()
{
    PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(System::String::New(kModeScreens[2]), System::String::New(kModeScreenArgument), false));
}

// Does nothing without a target. A player with too few figures gets a conversation instead, and
// the dialogue stays open; otherwise the dialogue closes and the target is published.
void DialogueManager::OpenTarget(Ref<OptionBubble> bubble)
{
    Ref<NuvroEngine::Object> target = bubble->get_Entry()->target;
    if (target == nullptr)
        return;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (player == nullptr || !player->HasMoreThanFiveFigures())
    {
        if (Ref<Conversation> fallback = LoadConversation(kFewFiguresConversation); fallback != nullptr)
            StartCoroutine(PlayConversation(fallback));
        return;
    }
    Close();
    PublishStoryMessage(ScriptRuntime::New<OpenRequest>(target));
}

// Close just starts the hiding coroutine, so the request goes out while this screen is still on
// its way out.
void DialogueManager::RequestFixedScreenA()
{
    Close();
    PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(System::String::New(kFixedScreenA), System::String::New(""), false));
}

void DialogueManager::RequestFixedScreenB()
{
    Close();
    PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(System::String::New(kFixedScreenB), System::String::New(""), false));
}

// Can return null, which both callers test before they start the conversation.
Ref<Conversation> DialogueManager::LoadConversation(const char* name) const
{
    return NuvroEngine::Resources::Load<Conversation>(System::String::New(name));
}

// Intro and closing.

void DialogueManager::SetCloseButtonEnabled(bool enabled)
{
    if (closeButton != nullptr)
        closeButton->set_enabled(enabled);
}

// Without an animator the answer is false. The closing coroutines then call PlayState, which does
// nothing, and their waits on the animator end at once.
bool DialogueManager::InHiddenState()
{
    return screenAnimator != nullptr && screenAnimator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(kHiddenState));
}

// The time is a fraction of the state: 0 plays it from the start and 1 jumps to its end.
void DialogueManager::PlayState(const char* state, float normalizedTime)
{
    if (screenAnimator != nullptr)
        screenAnimator->Play(System::String::New(state), 0, normalizedTime);
}

// Keeps the screen hidden until the scene is ready, runs scripted sequences, then plays the shown
// state. Mode 0 may add an arrival conversation. The delay afterwards is in seconds, or negative
// to wait for the animation. The close button is off throughout, so the player cannot close a
// half-opened screen.
ScriptRuntime::IEnumerator DialogueManager::Intro(int32_t mode, Ref<Conversation> conversation, float delay)
{
    SetCloseButtonEnabled(false);
    // Jumps to the end of the hidden state and applies it at once, so the screen is not seen while
    // the scene loads.
    PlayState(kHiddenState, 1.0f);
    if (screenAnimator != nullptr)
        screenAnimator->Update(0.0f);
    while (Game::FrontEnd::SceneLoader::IsLoading() || !Game::FrontEnd::SceneLoader::SceneReady())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield RunScriptedSequences(conversation);
    PlayState(kShownState, 0.0f);
    if (screenAnimator != nullptr)
        screenAnimator->Update(0.0f);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Ref<Conversation> arrival;
    // An arrival conversation replaces the given delay by one second, so the -1 from
    // OpenForCharacter then no longer means waiting for the animation.
    if (mode == 0 && characterState != nullptr && characterState->altConversation != nullptr)
    {
        arrival = characterState->altConversation;
        delay = 1.0f;
    }
    if (delay >= 0.0f)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    else
        while (screenAnimator != nullptr && screenAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 1.0f)
            co_yield nullptr;
    // Started without waiting for it, so the close button comes back while the arrival
    // conversation plays.
    if (arrival != nullptr)
        StartCoroutine(PlayConversation(arrival));
    SetCloseButtonEnabled(true);
}

// Holds the intro back for conversations picked out by their asset name. Without a conversation it
// still waits one frame; with a name that is not listed it ends at once.
ScriptRuntime::IEnumerator DialogueManager::RunScriptedSequences(Ref<Conversation> conversation)
{
    if (conversation == nullptr)
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        co_return;
    }
    const std::string name = System::String::Utf8Of(conversation->name());
    if (name == kPausedConversation)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.2f);
    // The map's scripted sequences run under the scene context; without one there is
    // nothing to wait for.
    for (const char* sequence : kSequenceConversations)
        if (name == sequence)
            if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
                co_yield context->RunSequence(System::String::New(sequence));
}

// Takes the boxes from the end, so no entries have to move up, and removes a box from the list
// before destroying it, so the list does not hold a destroyed one.
void DialogueManager::DestroyShownBoxes()
{
    if (shownBoxes.Get() == nullptr)
        return;
    while (shownBoxes->Count() > 0)
    {
        Ref<DialogueBox> box = (*shownBoxes.Get())[shownBoxes->Count() - 1];
        shownBoxes->RemoveAt(shownBoxes->Count() - 1);
        if (box != nullptr)
            NuvroEngine::Object::Destroy(box->gameObject().Get());
    }
}

// Stops the sound only if it is playing, and does nothing without a concrete sound player.
void DialogueManager::StopTypingSound()
{
    if (Game::Core::SoundPlayer* sounds = DialogueSounds(); sounds != nullptr && sounds->IsPlaying(DialogueBox::kTypingSoundKey))
        sounds->Stop(DialogueBox::kTypingSoundKey);
}

void DialogueManager::SetBubblesUnavailable()
{
    if (firstBubble != nullptr)
        firstBubble->MarkUnavailable();
    if (secondBubble != nullptr)
        secondBubble->MarkUnavailable();
}

// Ends playing at once and leaves the hiding to a coroutine, so the screen still exists when this
// returns. The coroutine is started by name so that CloseForOffer can stop it by the same name.
void DialogueManager::Close()
{
    isPlaying = false;
    DestroyShownBoxes();
    StopTypingSound();
    SetComponentShown(currencyCounter, false);
    StartCoroutine(System::String::New(kFarewellCloseMethod));
}

void DialogueManager::CloseForOffer()
{
    isPlaying = false;
    DestroyShownBoxes();
    StopTypingSound();
    // A farewell already running would destroy the screen after about a second, possibly before
    // the offered mission has been started, so it is stopped first.
    StopCoroutine(System::String::New(kFarewellCloseMethod));
    StartCoroutine(System::String::New(kAcceptOfferCloseMethod));
}

// Hides the screen, says goodbye with a voice and destroys the object. Setting isClosing first
// keeps OpenAndPlay from hiding the screen a second time and a refresh from offering talk again.
ScriptRuntime::IEnumerator DialogueManager::FarewellClose()
{
    isClosing = true;
    SetBubblesUnavailable();
    if (InHiddenState())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    else
    {
        PlayState(kHiddenState, 0.0f);
        // Waits a fixed second for the hiding instead of watching the animator.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    }
    if (character != nullptr && character->get_Definition() != nullptr)
    {
        const Ref<TextList>& voices = FarewellListOf(*this, character->get_Definition()->id);
        Game::Core::SoundPlayer* sounds = DialogueSounds();
        // The farewell is skipped if the character has no voices or a voice is already speaking,
        // so two voices do not overlap.
        if (voices.Get() != nullptr && voices->Count() > 0 && sounds != nullptr && !sounds->IsGroupPlaying(Game::Core::SoundPlayer::kVoiceGroup))
        {
            const int32_t pick = NuvroEngine::Random::Range(0, voices->Count());
            Ref<NuvroEngine::AudioSource> voice = sounds->Play(std::string(kFarewellVoicePrefix) + System::String::Utf8Of((*voices.Get())[pick]),
                                                               Game::Core::SoundPlayer::kVoiceGroup, "", false, false, true, 1.0f, 0.0f);
            if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr && voice != nullptr)
                context->TrackVoice(voice);
        }
    }
    // A reward pop-up that is showing holds back the destruction until it is gone.
    while (Game::Missions::MissionRewardPopup::Showing())
        co_yield nullptr;
    NuvroEngine::Object::Destroy(gameObject().Get(), 0.01f);
}

// Hides the screen, then runs the end action and starts the offered mission, and last destroys the
// object. The mission begins only after the dialogue is out of sight and no reward pop-up is left.
ScriptRuntime::IEnumerator DialogueManager::AcceptOfferClose()
{
    isClosing = true;
    // Read before the first wait, because the current conversation may change while the coroutine
    // is suspended. The value -1 stands for no offer and starts nothing.
    const int32_t offered = currentConversation != nullptr ? currentConversation->offeredMissionId : -1;
    SetBubblesUnavailable();
    if (!InHiddenState())
    {
        PlayState(kHiddenState, 0.0f);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    while (screenAnimator != nullptr && screenAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 0.98f)
        co_yield nullptr;
    while (Game::Missions::MissionRewardPopup::Showing())
        co_yield nullptr;
    RunEndAction(false);
    if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance(); player != nullptr && offered >= 0)
        player->StartMission(offered, true);
    NuvroEngine::Object::Destroy(gameObject().Get(), 0.01f);
}

// The common first part of the two hiding coroutines below. It waits for the whole animation, not
// just 98 percent as the battle and offer closings do, and one more frame, so the caller acts
// after the final pose.
ScriptRuntime::IEnumerator DialogueManager::PlayHiddenState()
{
    isClosing = true;
    SetBubblesUnavailable();
    if (!InHiddenState())
    {
        PlayState(kHiddenState, 0.0f);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    while (screenAnimator != nullptr && screenAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 1.0f)
        co_yield nullptr;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

ScriptRuntime::IEnumerator DialogueManager::HideAndDestroy()
{
    co_yield PlayHiddenState();
    NuvroEngine::Object::Destroy(gameObject().Get());
}

// Keeps the object for another showing. The closing flag is reset before deactivation, so the next
// showing does not begin as a closing one; OnDisable then puts the parts back in place.
ScriptRuntime::IEnumerator DialogueManager::HideAndDeactivate()
{
    co_yield PlayHiddenState();
    isClosing = false;
    gameObject()->SetActive(false);
}

// The battleRequested event is not registered as a field, so the references it holds are reported
// to the visitor here.
void TraverseDialogueManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<DialogueManager*>(object)->battleRequested.VisitReferences(visitor);
}
} // namespace Game::Story

// SetupOptionBubbles makes one of these for a visit offer. Its fields tie the callback to the
// screen, the entry and the mission id it was made for.
NUVRO_SCRIPT_CLASS(Game::Story::VisitDelivery, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "VisitDelivery")
{
    using Game::Story::VisitDelivery;
    c.Field("screen", &VisitDelivery::screen);
    c.Field("entry", &VisitDelivery::entry);
    c.Field("missionId", &VisitDelivery::missionId);
    c.Method("Deliver", &VisitDelivery::Deliver);
}

// Ties members to the names the script runtime knows. The sprite collections, the battleRequested
// event and the tap handler ids are not registered.
NUVRO_SCRIPT_CLASS(Game::Story::DialogueManager, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "DialogueManager")
{
    using Game::Story::DialogueManager;
    c.Traverse(&Game::Story::TraverseDialogueManager);
    c.Field("screenAnimator", &DialogueManager::screenAnimator);
    c.Field("boxParent", &DialogueManager::boxParent);
    c.Field("maxShownBoxes", &DialogueManager::maxShownBoxes);
    c.Field("leftPortrait", &DialogueManager::leftPortrait);
    c.Field("rightPortrait", &DialogueManager::rightPortrait);
    c.Field("leftBoxPosition", &DialogueManager::leftBoxPosition);
    c.Field("rightBoxPosition", &DialogueManager::rightBoxPosition);
    c.Field("boxTemplate", &DialogueManager::boxTemplate);
    c.Field("boxPool", &DialogueManager::boxPool);
    c.Field("spareList", &DialogueManager::spareList);
    c.Field("currentConversation", &DialogueManager::currentConversation);
    c.Field("lineIndex", &DialogueManager::lineIndex);
    // The flags mark this field as private and not serialized, unlike the others, which are
    // registered without flags.
    c.Field("currentLine", &DialogueManager::currentLine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("shownBoxes", &DialogueManager::shownBoxes);
    c.Field("lineList", &DialogueManager::lineList);
    c.Field("missionMarker", &DialogueManager::missionMarker);
    c.Field("backPanel", &DialogueManager::backPanel);
    c.Field("centrePiece", &DialogueManager::centrePiece);
    c.Field("firstBubble", &DialogueManager::firstBubble);
    c.Field("secondBubble", &DialogueManager::secondBubble);
    c.Field("characterRoot", &DialogueManager::characterRoot);
    c.Field("specialRoot", &DialogueManager::specialRoot);
    c.Field("closeButton", &DialogueManager::closeButton);
    c.Field("currencyCounter", &DialogueManager::currencyCounter);
    c.Field("farewellVoices17", &DialogueManager::farewellVoices17);
    c.Field("farewellVoices18", &DialogueManager::farewellVoices18);
    c.Field("farewellVoices19", &DialogueManager::farewellVoices19);
    c.Field("farewellVoices1", &DialogueManager::farewellVoices1);
    c.Field("cameraAnchors", &DialogueManager::cameraAnchors);
    c.Field("centrePiecePosition", &DialogueManager::centrePiecePosition);
    c.Field("leftPortraitPosition", &DialogueManager::leftPortraitPosition);
    c.Field("rightPortraitPosition", &DialogueManager::rightPortraitPosition);
    c.Field("closeButtonPosition", &DialogueManager::closeButtonPosition);
    c.Field("storyStepHolder", &DialogueManager::storyStepHolder);
    c.Field("character", &DialogueManager::character);
    c.Field("characterState", &DialogueManager::characterState);
    c.Field("isPlaying", &DialogueManager::isPlaying);
    c.Field("isClosing", &DialogueManager::isClosing);
    c.Field("queuedConversation", &DialogueManager::queuedConversation);
    c.Field("spareIndex", &DialogueManager::spareIndex);
    c.Field("closeButtonHeld", &DialogueManager::closeButtonHeld);
    c.Method("Awake", &DialogueManager::Awake);
    c.Method("OnEnable", &DialogueManager::OnEnable);
    c.Method("OnDisable", &DialogueManager::OnDisable);
    c.Method("OnDestroy", &DialogueManager::OnDestroy);
    c.Method("get_IsPlaying", &DialogueManager::get_IsPlaying);
    c.Method("get_CurrentConversation", &DialogueManager::get_CurrentConversation);
    c.Method("OpenForCharacter", &DialogueManager::OpenForCharacter);
    c.Method("Open", &DialogueManager::Open);
    c.Method("ShowWithCamera", &DialogueManager::ShowWithCamera);
    c.Method("ShowSpeakers", &DialogueManager::ShowSpeakers);
    c.Method("ShowPortraits", &DialogueManager::ShowPortraits);
    c.Method("PlayConversation", &DialogueManager::PlayConversation);
    c.Method("Close", &DialogueManager::Close);
    c.Method("CloseForOffer", &DialogueManager::CloseForOffer);
    // Close and CloseForOffer start their coroutines by name, so the names they use have to match
    // methods registered here.
    c.Method("FarewellClose", &DialogueManager::FarewellClose);
    c.Method("AcceptOfferClose", &DialogueManager::AcceptOfferClose);
    c.Method("HideAndDestroy", &DialogueManager::HideAndDestroy);
    c.Method("HideAndDeactivate", &DialogueManager::HideAndDeactivate);
    c.Method("Talk", &DialogueManager::Talk);
    c.Method("Battle", &DialogueManager::Battle);
    c.Method("BattleConversation", &DialogueManager::BattleConversation);
    c.Method("HandleOffer", &DialogueManager::HandleOffer);
    c.Method("PlayOfferLine", &DialogueManager::PlayOfferLine);
    c.Method("CompleteConversationMissions", &DialogueManager::CompleteConversationMissions);
}
