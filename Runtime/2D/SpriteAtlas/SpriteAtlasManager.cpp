/*
 * Matches sprites to atlases by tag and asks script for the atlases that are not there yet.
 * FindAtlasForSprite answers from the registered atlases or files the sprite as a waiter under its
 * tags; Update later sends those tags to script, and Register binds the waiters when an atlas of
 * their tag arrives. Atlases and sprites are held as instance IDs and resolved at each use, so a
 * destroyed one shows up as null. Lookups only flag dead atlases, and the next Update removes
 * them.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include <algorithm>

#include "Runtime/2D/SpriteAtlas/AtlasSprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
// Either callback may be null; both are tested before use.
SpriteAtlasScriptCalls s_ScriptCalls;
SpriteAtlasManager* s_Manager = nullptr;

// Gives null for ID 0, for an object that no longer exists and for one that is not a SpriteAtlas;
// the type test is what makes the static_cast valid.
SpriteAtlas* ResolveAtlas(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(SpriteAtlas::GetTypeStatic()) ? static_cast<SpriteAtlas*>(object) : nullptr;
}

void SortUnique(std::vector<int32_t>& ids)
{
    // std::unique removes only neighbouring repeats, so the sort must come first: {7, 3, 7}
    // becomes {3, 7}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

std::string TagOf(const core::string& tag)
{
    return std::string(tag.c_str(), tag.size());
}
} // namespace

void SetSpriteAtlasScriptCalls(const SpriteAtlasScriptCalls& calls)
{
    s_ScriptCalls = calls;
}

SpriteAtlas* SpriteAtlasManager::FindAtlasForSprite(Object& spriteObject)
{
    AtlasSprite* sprite = AsAtlasSprite(&spriteObject);
    if (sprite == nullptr)
        return nullptr;
    std::vector<int32_t> matches;
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        auto found = m_AtlasesByTag.find(TagOf(tag));
        if (found == m_AtlasesByTag.end())
            continue;
        for (int32_t atlas : found->second)
        {
            if (ResolveAtlas(atlas) != nullptr)
                matches.push_back(atlas);
            else
                m_NeedsCleanup = true;
        }
    }
    // Sorting makes the default the atlas with the lowest instance ID, whatever the order of the
    // sprite's tags: {40, 12, 40} becomes {12, 40} and 12 is used. Dropping repeats keeps a sprite
    // that lists one tag twice from causing the warning below.
    SortUnique(matches);
    if (matches.empty())
    {
        // The caller gets null now; the sprite is bound later through SetSpriteAtlas, when
        // Register receives an atlas with one of its tags.
        RequestAtlasForSprite(spriteObject);
        return nullptr;
    }
    if (matches.size() > 1)
    {
        std::string tags;
        for (int32_t atlas : matches)
            tags += TagOf(ResolveAtlas(atlas)->GetTag()) + ",";
        const std::string message = std::string("Sprite ") + sprite->GetSpriteName() + " matches more than one atlases (" + tags + "). Default to first atlas.";
        DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLogModeScriptingWarning);
    }
    return ResolveAtlas(matches.front());
}

void SpriteAtlasManager::RequestAtlasForSprite(Object& spriteObject)
{
    AtlasSprite* sprite = AsAtlasSprite(&spriteObject);
    if (sprite == nullptr)
        return;
    for (const core::string& atlasTag : sprite->GetAtlasTags())
    {
        const std::string tag = TagOf(atlasTag);
        auto pending = m_PendingSpritesByTag.find(tag);
        if (pending != m_PendingSpritesByTag.end())
        {
            // A request for the tag is already on its way.
            pending->second.push_back(spriteObject.GetInstanceID());
            continue;
        }
        // Creating this entry marks the tag as asked for. Later sprites with the tag only join the
        // list, until Register erases it.
        m_PendingSpritesByTag[tag].push_back(spriteObject.GetInstanceID());
        // The tag can still be listed although no sprite was waiting, since Register removes the
        // waiters but leaves m_RequestedTags alone.
        if (std::find(m_RequestedTags.begin(), m_RequestedTags.end(), tag) == m_RequestedTags.end())
            m_RequestedTags.push_back(tag);
        m_HasPendingRequests = true;
    }
}

void SpriteAtlasManager::Register(int32_t atlasInstanceID)
{
    SpriteAtlas* atlas = ResolveAtlas(atlasInstanceID);
    if (atlas == nullptr)
        return;
    const std::string tag = TagOf(atlas->GetTag());
    std::vector<int32_t>& atlases = m_AtlasesByTag[tag];
    atlases.push_back(atlasInstanceID);
    // Registering an atlas again under the same tag leaves a single entry.
    SortUnique(atlases);

    auto pending = m_PendingSpritesByTag.find(tag);
    if (pending != m_PendingSpritesByTag.end())
    {
        // Binding tells the sprite's users, which may ask for atlases again: the waiters
        // are taken out first.
        const std::vector<int32_t> waiters = std::move(pending->second);
        m_PendingSpritesByTag.erase(pending);
        for (int32_t spriteID : waiters)
            if (AtlasSprite* sprite = AsAtlasSprite(Object::IDToPointer(spriteID)))
                sprite->SetSpriteAtlas(atlas);
    }
    // Script hears of the atlas only after the waiting sprites have been bound to it.
    if (s_ScriptCalls.postRegisteredAtlas != nullptr)
        s_ScriptCalls.postRegisteredAtlas(*atlas);
}

bool SpriteAtlasManager::CanBindTo(int32_t atlasInstanceID, int32_t spriteInstanceID)
{
    const SpriteAtlas* atlas = ResolveAtlas(atlasInstanceID);
    const AtlasSprite* sprite = spriteInstanceID != 0 ? AsAtlasSprite(Object::IDToPointer(spriteInstanceID)) : nullptr;
    // Only the render-data key decides; the tags of sprite and atlas play no part.
    return atlas != nullptr && sprite != nullptr && atlas->CanBindTo(sprite->GetRenderDataKey());
}

void SpriteAtlasManager::Update()
{
    if (m_NeedsCleanup)
    {
        CleanupAtlases();
        m_NeedsCleanup = false;
    }
    if (m_HasPendingRequests)
        SendAtlasRequests();
}

std::vector<int32_t> SpriteAtlasManager::GetAtlasesOfTag(const std::string& tag) const
{
    auto found = m_AtlasesByTag.find(tag);
    // Returns a copy, so the caller's list is unaffected by later registrations or clean-ups.
    return found != m_AtlasesByTag.end() ? found->second : std::vector<int32_t>();
}

void SpriteAtlasManager::CleanupAtlases()
{
    for (auto entry = m_AtlasesByTag.begin(); entry != m_AtlasesByTag.end();)
    {
        std::vector<int32_t>& atlases = entry->second;
        atlases.erase(std::remove_if(atlases.begin(), atlases.end(), [](int32_t atlas) { return ResolveAtlas(atlas) == nullptr; }), atlases.end());
        // Erasing invalidates the current iterator, so the loop continues from the one erase
        // returns. Tags left without atlases disappear from the map.
        entry = atlases.empty() ? m_AtlasesByTag.erase(entry) : std::next(entry);
    }
}

void SpriteAtlasManager::SendAtlasRequests()
{
    if (m_RequestedTags.empty())
        return;
    // std::string orders by unsigned bytes, a prefix first.
    std::stable_sort(m_RequestedTags.begin(), m_RequestedTags.end());
    m_RequestedTags.erase(std::unique(m_RequestedTags.begin(), m_RequestedTags.end()), m_RequestedTags.end());
    // Reset before script is called, so that a request made by a listener can set it again.
    m_HasPendingRequests = false;
    // A listener may register atlases (and so make new requests) while the list is sent.
    const std::vector<std::string> tags = m_RequestedTags;
    for (const std::string& tag : tags)
    {
        // Without a callback the request counts as not listened to and ends in the warning below.
        const SpriteAtlasScriptCalls::RequestResult result =
            s_ScriptCalls.requestAtlas != nullptr ? s_ScriptCalls.requestAtlas(tag.c_str()) : SpriteAtlasScriptCalls::kRequestNotListened;
        // Returning early skips the clear at the end, so the tags stay listed and go out again in
        // the next round, which a new request starts.
        if (result == SpriteAtlasScriptCalls::kRequestThrew)
            return;
        if (result == SpriteAtlasScriptCalls::kRequestNotListened)
        {
            const std::string message = "SpriteAtlasManager.atlasRequested wasn't listened to while " + tag + " requested.";
            DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLogModeScriptingWarning);
            return;
        }
    }
    m_RequestedTags.clear();
}

void CreateSpriteAtlasManager()
{
    // A repeated call keeps the existing manager and its state, and only installs it again.
    if (s_Manager == nullptr)
        s_Manager = new SpriteAtlasManager();
    SetSpriteAtlasManager(s_Manager);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateSpriteAtlasManagerUpdate, &SpriteAtlasManagerUpdate);
}

void DestroySpriteAtlasManager()
{
    // The callback goes first, so that the player loop cannot call into the manager while it is
    // being destroyed.
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateSpriteAtlasManagerUpdate, nullptr);
    // Another manager may have been installed in the meantime; that one is left in place.
    if (GetSpriteAtlasManager() == s_Manager)
        SetSpriteAtlasManager(nullptr);
    delete s_Manager;
    s_Manager = nullptr;
}

SpriteAtlasManager* GetSpriteAtlasManagerInstance()
{
    return s_Manager;
}

void SpriteAtlasManagerUpdate()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
