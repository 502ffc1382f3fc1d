// The avatar's looks and voice: its kind (saved as the map avatar), the visual of each
// kind, the facing kept across a change, voice lines on request, idle chatter, the line
// at the turn of the day, and the per-frame trigger test.

#include <cctype>
#include <string>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/Objects/MapTrigger.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace Game::Map
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Shared by all avatars: the first EnsureAvatarKindLoaded sets it, and later calls leave
// MapAvatar's current kind alone until ResetLooksStatics clears it.
bool s_AvatarKindLoaded = false;

struct KindLook
{
    int32_t kind;
    const char* name;
    const char* child;
    const char* resource;
};
// Kinds are powers of two but are matched by equality, so 3 has no row. A new kind also needs a
// case in VisualSlot and a place in the kind lists of DestroyAvatarObjects and ShowAvatarVisual;
// otherwise it would share the slot of kind 1.
constexpr KindLook kKindLooks[] = {
    {1, "Runner", "AvatarRunner", "Map/Avatars/AvatarRunner"},   {2, "Painter", "AvatarPainter", "Map/Avatars/AvatarPainter"},
    {4, "Skater", "AvatarSkater", "Map/Avatars/AvatarSkater"},   {8, "Drummer", "AvatarDrummer", "Map/Avatars/AvatarDrummer"},
    {16, "Captain", "AvatarCaptain", "Map/Avatars/AvatarCaptain"},
};

// The result points into the constant table and stays valid for the whole run; null marks a kind
// without a row, which callers must handle.
const KindLook* LookOf(int32_t kind)
{
    for (const KindLook& look : kKindLooks)
        if (look.kind == kind)
            return &look;
    return nullptr;
}

bool SameLetters(const std::string& a, const char* b)
{
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together: "Run" against "Runner" leaves the loop at i = 3 with 'n'
    // still to come, so they differ.
    return i == a.size() && b[i] == '\0';
}

bool TitleTransitionRunning()
{
    Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance();
    return manager != nullptr && manager->IsTransitioning();
}

bool HubBusy()
{
    // Without a hub nothing counts as busy, so a missing hub does not silence the avatar.
    Ref<GameEvents> hub = GameEvents::Current();
    return hub != nullptr && hub->IsScreenBusy();
}

// Plays a voice line: with the game's sound player its source comes back for the scene
// controller to track; another player only takes the request.
Ref<NuvroEngine::AudioSource> PlayVoice(const std::string& name)
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return nullptr;
    if (auto* sounds = dynamic_cast<Game::Core::SoundPlayer*>(player))
        return sounds->Play(name, Game::Core::SoundPlayer::kVoiceGroup, std::string(), false, false, true, 1.0f, 0.0f);
    player->Play(Game::Core::SoundPlayRequest{name, Game::Core::SoundGroup::VoiceGroup, std::string(), false, false, true, 1.0f, 0.0f});
    return nullptr;
}

bool VoiceGroupPlaying()
{
    // The cast gives null for no player and for another kind of player; both count as not playing.
    auto* sounds = dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
    return sounds != nullptr && sounds->IsGroupPlaying(Game::Core::SoundPlayer::kVoiceGroup);
}
} // namespace

Ref<NuvroEngine::AudioSource> MapPathfinder::PlayVoiceSound(const std::string& name)
{
    return PlayVoice(name);
}

int32_t MapPathfinder::AvatarKind()
{
    const int32_t current = MapAvatar::Current();
    return current != 0 ? current : 1;
}

int32_t MapPathfinder::ParseAvatarKind(const std::string& name)
{
    // Letter case is ignored, so "skater" gives 4; an empty or unknown name falls through to kind
    // 1.
    for (const KindLook& look : kKindLooks)
        if (SameLetters(name, look.name))
            return look.kind;
    return 1;
}

std::string MapPathfinder::AvatarKindName(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    return look != nullptr ? look->name : std::string();
}

std::string MapPathfinder::AvatarResourcePath(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    return look != nullptr ? look->resource : std::string();
}

std::string MapPathfinder::AvatarVisualName(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    return look != nullptr ? look->child : std::string();
}

bool MapPathfinder::HasAvatarOverride()
{
    return Game::Figures::SaveSystem::GetIntOrDefault(kAvatarOverrideKey, 0) == 1;
}

int32_t MapPathfinder::GetAvatarCharacterId()
{
    // The override is asked before the kind, so it gives 13 whatever kind is current. Without it,
    // kind 1 and a value without a case, such as 3, both give 0.
    if (HasAvatarOverride())
        return 13;
    switch (AvatarKind())
    {
        case 2:
            return 17;
        case 4:
            return 18;
        case 8:
            return 19;
        case 16:
            return 1;
        default:
            return 0;
    }
}

void MapPathfinder::EnsureAvatarKindLoaded()
{
    if (s_AvatarKindLoaded)
        return;
    // Set before SetCurrent, so that a listener to the change that calls back here returns at
    // once.
    s_AvatarKindLoaded = true;
    const int32_t saved = MapAvatar::ReadSaved();
    MapAvatar::SetCurrent(saved != 0 ? saved : 1);
}

bool MapPathfinder::AvatarKindLoaded()
{
    return s_AvatarKindLoaded;
}

void MapPathfinder::ResetLooksStatics()
{
    s_AvatarKindLoaded = false;
}

void MapPathfinder::SetAvatarKind(int32_t kind)
{
    // Must come before RefreshAvatar, which takes the kind from the save and not from this
    // argument.
    Game::Figures::SaveSystem::SetString(MapAvatar::kSavedKey, std::to_string(kind));
    RefreshAvatar();
}

// Returns a reference so that callers can fill or clear the cached visual. A kind without a case
// gets the slot of kind 1, so check LookOf before writing through it.
Ref<Game::Core::SpriteAnimationPlayer>& MapPathfinder::VisualSlot(int32_t kind)
{
    switch (kind)
    {
        case 2:
            return AvatarVisual2;
        case 4:
            return AvatarVisual4;
        case 8:
            return AvatarVisual8;
        case 16:
            return AvatarVisual16;
        default:
            return AvatarVisual1;
    }
}

// Looks for the visual in three places: the cached slot, a child of the avatar with the kind's
// name, then a new copy of the resource. The result is null when none of them yields an animation
// player.
Ref<Game::Core::SpriteAnimationPlayer> MapPathfinder::VisualOf(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    Ref<Game::Core::SpriteAnimationPlayer>& slot = VisualSlot(kind);
    if (look == nullptr || slot != nullptr)
        return slot;
    // A visual found as a child is cached but not added to AvatarObjects, so DestroyAvatarObjects
    // leaves it alone and a later switch can show it again.
    if (Ref<NuvroEngine::Transform> child = transform()->Find(System::String::New(look->child)); child != nullptr)
        slot = child->gameObject()->GetComponent<Game::Core::SpriteAnimationPlayer>();
    if (slot != nullptr)
        return slot;
    // Runs before the load, so at most one made copy exists at a time, and a kind whose resource
    // is missing leaves none behind.
    DestroyAvatarObjects();
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(look->resource));
    if (prefab == nullptr)
        return slot;
    Ref<NuvroEngine::GameObject> made = NuvroEngine::Object::Instantiate<NuvroEngine::GameObject>(prefab);
    std::string name = made->name()->ToUtf8();
    // Without the suffix the copy bears its template's name, which is what the search among the
    // avatar's children compares.
    if (const size_t at = name.find(kCloneSuffix); at != std::string::npos)
        name.erase(at, std::string(kCloneSuffix).size());
    made->set_name(System::String::New(name));
    // Read before the copy gets its parent and then used as the local position: a template at
    // height 0.5 ends up 0.5 above the avatar's origin, wherever the avatar stands.
    const Vector3 placed = made->transform()->position();
    made->transform()->SetParent(transform(), true);
    made->transform()->set_localPosition(placed);
    made->transform()->set_localEulerAngles(Vector3::zero());
    slot = made->GetComponent<Game::Core::SpriteAnimationPlayer>();
    // Listed even when the copy has no animation player, so that the next DestroyAvatarObjects
    // still removes it.
    AvatarObjects->Add(made);
    return slot;
}

void MapPathfinder::DestroyAvatarObjects()
{
    for (int32_t i = 0; i < AvatarObjects->Count(); ++i)
    {
        Ref<NuvroEngine::GameObject> made = (*AvatarObjects)[i];
        if (made == nullptr)
            continue;
        // A destroyed copy lives on until the frame ends: it leaves the avatar and its
        // kind's cached visual is dropped now, so that a switch back within the frame
        // neither finds it as a child nor keeps it, and makes the visual again.
        for (int32_t kind : {1, 2, 4, 8, 16})
        {
            Ref<Game::Core::SpriteAnimationPlayer>& slot = VisualSlot(kind);
            if (slot != nullptr && slot->gameObject().Get() == made.Get())
                slot = nullptr;
        }
        made->transform()->SetParent(nullptr, true);
        NuvroEngine::Object::Destroy(made.Get());
    }
    AvatarObjects->Clear();
}

void MapPathfinder::ShowAvatarVisual(Ref<Game::Core::SpriteAnimationPlayer> visual)
{
    // The other cached visuals are hidden before the chosen one is shown; a null argument hides
    // every cached visual.
    for (int32_t kind : {1, 2, 4, 8, 16})
    {
        Ref<Game::Core::SpriteAnimationPlayer>& slot = VisualSlot(kind);
        if (slot != nullptr && slot.Get() != visual.Get())
            slot->gameObject()->SetActive(false);
    }
    if (visual != nullptr)
        visual->gameObject()->SetActive(true);
}

// Brings the shown visual in line with the saved kind. Facing and tint are taken from the old
// visual first, because VisualOf may destroy it and AvatarVisual is then overwritten.
void MapPathfinder::RefreshAvatar()
{
    const int32_t saved = MapAvatar::ReadSaved();
    const int32_t kind = saved != 0 ? saved : 1;
    const bool flipped = AvatarVisual != nullptr && AvatarVisual->FlipX();
    // The map's day and night tint follows whichever visual is shown.
    Ref<DayNightSwitcher> tint = DayNightSwitcher::Instance();
    if (tint != nullptr && AvatarVisual != nullptr)
        tint->UnregisterAnimation(AvatarVisual);
    // A kind without a row keeps the visual shown so far, which is registered with the tint again
    // below; the kind still becomes current.
    if (LookOf(kind) != nullptr)
    {
        AvatarVisual = VisualOf(kind);
        ShowAvatarVisual(AvatarVisual);
    }
    if (AvatarVisual != nullptr)
    {
        AvatarVisual->set_FlipX(flipped);
        PlayIdleAnimation();
        if (tint != nullptr)
            tint->RegisterAnimation(AvatarVisual);
    }
    // Comes last, so that listeners to the change find the new visual already in place.
    MapAvatar::SetCurrent(kind);
}

void MapPathfinder::FaceTowards(Ref<NuvroEngine::Transform> target)
{
    Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main();
    if (AvatarVisual == nullptr || camera == nullptr || target == nullptr)
        return;
    // Sides are compared as the camera sees them, not by world x. With the avatar at 0.6 and the
    // target at 0.4 the visual is not flipped; with the target at 0.7, or at the same x, it is.
    const float mine = camera->WorldToViewportPoint(AvatarPosition()).x;
    const float theirs = camera->WorldToViewportPoint(target->position()).x;
    SetFlipped(!(mine > theirs));
}

bool MapPathfinder::VoiceBlocked()
{
    Ref<GameContext> context = get_Context();
    // A missing context blocks the voice, whereas a missing transition manager or hub does not.
    return context == nullptr || context->IsVoicePlaying() || TitleTransitionRunning() || HubBusy();
}

Ref<CharacterSoundEntry> MapPathfinder::VoiceEntry()
{
    // Entries are looked up by kind (1, 2, 4, 8, 16), not by the id from GetAvatarCharacterId.
    return VoiceTable != nullptr ? VoiceTable->Find(AvatarKind()) : nullptr;
}

void MapPathfinder::PlayVoiceFrom(const Ref<RandomTextList>& lines)
{
    if (lines == nullptr)
        return;
    const std::string picked = lines->PickRandom()->ToUtf8();
    if (picked.empty())
        return;
    Ref<NuvroEngine::AudioSource> source = PlayVoice(picked);
    if (Ref<GameContext> context = get_Context(); context != nullptr && source != nullptr)
        context->TrackVoice(source);
}

void MapPathfinder::PlayVoiceLine(int32_t category)
{
    if (Game::Core::ISoundPlayer::Instance() == nullptr || VoiceBlocked())
        return;
    MapTuning* tuning = MapTuning::Installed();
    const float chance = tuning != nullptr ? tuning->VoiceLineChance() : 1.0f;
    // The draw comes first, so it advances the random state even when the voice group is playing.
    // At a chance of 0.5 a draw of 0.3 goes on and one of 0.7 ends the request.
    if (NuvroEngine::Random::value() > chance || VoiceGroupPlaying())
        return;
    Ref<CharacterSoundEntry> entry = VoiceEntry();
    if (entry == nullptr)
        return;
    // Categories other than 1, 3 and 6 stay silent, though their draw has been made.
    switch (category)
    {
        case 1:
            PlayVoiceFrom(entry->ReactionLines);
            break;
        case 3:
            PlayVoiceFrom(entry->ArrivalLines);
            break;
        case 6:
            PlayVoiceFrom(entry->FarewellLines);
            break;
        default:
            break;
    }
}

void MapPathfinder::PlayDayChangeLine()
{
    // The draw is made before VoiceBlocked is asked, so a blocked line still uses up one random
    // value, unlike in PlayVoiceLine.
    if (Game::Core::ISoundPlayer::Instance() == nullptr || NuvroEngine::Random::value() > kDayLineChance || VoiceBlocked())
        return;
    Ref<CharacterSoundEntry> entry = VoiceEntry();
    if (entry != nullptr)
        PlayVoiceFrom(GameEvents::FirstHalfOfDay() ? entry->FirstHalfOfDayLines : entry->SecondHalfOfDayLines);
}

void MapPathfinder::TestTriggers()
{
    const float now = NuvroEngine::Time::time();
    if (!(OverlapInterval < now - LastOverlapTime))
        return;
    // Set to the present time rather than moved on by one interval, so a long frame causes one
    // test and no catching up.
    LastOverlapTime = now;
    const Vector3 centre = AvatarPosition() + Vector3{0.0f, 0.2f, 0.0f};
    // Hits go into the avatar's own buffer, so a test needs no new array; the mask selects a
    // single layer.
    const int32_t found = NuvroEngine::Physics::OverlapBoxNonAlloc(centre, {0.1f, 0.2f, 0.1f}, OverlapBuffer.Get(), NuvroEngine::Quaternion::identity(),
                                                                   1 << kTriggerLayer, NuvroEngine::QueryTriggerInteraction::Collide);
    // Entries from found onwards may be left from an earlier test and must not be read.
    for (int32_t i = 0; i < found && i < static_cast<int32_t>(OverlapBuffer->Length()); ++i)
    {
        Ref<NuvroEngine::Collider> collider = (*OverlapBuffer)[i];
        if (collider == nullptr)
            continue;
        if (Ref<MapTrigger> trigger = collider->GetComponent<MapTrigger>(); trigger != nullptr)
            trigger->Trigger();
    }
}

void MapPathfinder::Chatter()
{
    ChatterTimer -= NuvroEngine::Time::deltaTime();
    if (ChatterTimer > 0.0f)
        return;
    // Restarted before the checks, so a blocked moment loses its turn and the next attempt comes a
    // full interval later.
    ChatterTimer = ChatterInterval;
    if (Game::Core::ISoundPlayer::Instance() == nullptr || VoiceBlocked() || VoiceGroupPlaying())
        return;
    Ref<CharacterSoundEntry> entry = VoiceEntry();
    // The length is checked first because a random pick needs at least one line.
    if (entry != nullptr && entry->IdleLines != nullptr && entry->IdleLines->get_Length() > 0)
        PlayVoiceFrom(entry->IdleLines);
}
} // namespace Game::Map
