/*
 * Maps names to entries and pushes the chosen entry's asset, pivot, loop flag and speed into one
 * SpriteAnimationState. Awake moves the stored records into m_Entries, builds m_EntryIndex from
 * that list and subscribes to the component, so m_State must be set before it runs. Lookup goes by
 * the index while membership goes by the list: Play finds an entry in the first and Apply checks
 * it against the second. Completion comes back through OnStateCompleted, which feeds the next
 * queued name into Play. The registrations at the end bind the stored fields and expose references
 * held in C++ containers to the runtime.
 */
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
constexpr const char* kAddedEntryNameFormat = "Animation {0}";
}

void SpriteAnimationPlayer::ctor()
{
    // AddFromState increments before it reads, so starting at -1 gives the first added entry id 0.
    NextEntryId = -1;
    m_DefaultPivotX = 0.5f;
    m_DefaultPivotY = 0.5f;
    m_Speed = 1.0f;
}

void SpriteAnimationPlayer::Awake()
{
    if (m_StoredEntries.Get() != nullptr)
        for (const EntryRef& entry : *m_StoredEntries.Get())
        {
            // The null test comes first because the lines below dereference the entry. Contains
            // compares pointers, so a record listed twice is taken once, while two records sharing
            // a name both pass and meet the duplicate check below.
            if (entry.Get() == nullptr || Contains(entry.Get()))
                continue;
            // Must precede AddEntry, which copies Name into m_DefaultName for the first entry.
            entry->Name = System::String::Utf8Of(entry->StoredName);
            AddEntry(entry);
        }
    m_EntryIndex.clear();
    m_Queue.clear();
    for (const EntryRef& entry : m_Entries)
    {
        // emplace leaves the first entry in place and reports false for a repeated key, so "idle"
        // followed by another "idle" raises here, before the component is subscribed to or any
        // entry is applied.
        if (!m_EntryIndex.emplace(entry->Name, entry).second)
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "An item with the same key has already been added. Key: " + entry->Name);
    }
    m_State->add_Completed(SpriteAnimationState::CompletedHandler(this, &SpriteAnimationPlayer::OnStateCompleted));
    m_State->add_Looped(SpriteAnimationState::LoopedHandler(this, &SpriteAnimationPlayer::OnStateLooped));
    // With no entries the lookup gives null and Apply returns at once, yet Changed is still raised
    // below.
    Apply(DefaultEntry().Get());
    if (!m_Changed.IsEmpty())
        m_Changed.Invoke(Ref<SpriteAnimationPlayer>(this));
}

void SpriteAnimationPlayer::OnStateCompleted(Ref<SpriteAnimationState>)
{
    PlayNext();
}

void SpriteAnimationPlayer::OnStateLooped()
{
    if (!m_Looped.IsEmpty())
        m_Looped.Invoke(m_CurrentEntry);
}

// Compares identity, not names, with a linear walk of the list.
bool SpriteAnimationPlayer::Contains(const SpriteAnimationEntry* entry) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(), [entry](const EntryRef& candidate) { return candidate.Get() == entry; });
}

void SpriteAnimationPlayer::Apply(SpriteAnimationEntry* entry)
{
    // Skipping the current entry keeps its animation from being handed over again. The list check
    // turns away an entry that was removed but is still found through the index.
    if (entry == nullptr || !Contains(entry) || entry == m_CurrentEntry.Get())
        return;
    m_CurrentEntry = EntryRef(entry);
    // Both coordinates follow the one override flag; an entry can't override X alone.
    const float pivotX = entry->OverridePivot ? entry->PivotX : m_DefaultPivotX;
    const float pivotY = entry->OverridePivot ? entry->PivotY : m_DefaultPivotY;
    m_State->SetAnimation(entry->Asset, pivotX, pivotY);
    m_State->Loop = entry->Loop;
    // The product is taken at the moment of the switch: player speed 2 and entry speed 0.5 give 1.
    // A later set_Speed just stores its value, which reaches the component when another entry is
    // applied.
    m_State->set_Speed(m_Speed * entry->Speed);
}

void SpriteAnimationPlayer::Play(const std::string& name)
{
    auto found = m_EntryIndex.find(name);
    if (found == m_EntryIndex.end())
    {
        NuvroEngine::Debug::LogError(System::String::New(kUnknownAnimationError + name));
        return;
    }
    // Returns before the seek and the event, so naming the current entry neither rewinds it nor
    // raises Changed.
    if (found->second.Get() == m_CurrentEntry.Get())
        return;
    Apply(found->second.Get());
    m_State->SetFrame(0);
    m_State->Play();
    if (!m_Changed.IsEmpty())
        m_Changed.Invoke(Ref<SpriteAnimationPlayer>(this));
}

void SpriteAnimationPlayer::Play(const std::string& name, bool clearQueue)
{
    if (clearQueue)
        ClearQueue();
    Play(name);
}

void SpriteAnimationPlayer::Play(const std::string& name, int32_t frame, bool clearQueue)
{
    if (clearQueue)
        ClearQueue();
    // May return early, for the current entry or an unknown name. The seek below runs in either
    // case, so an unknown name moves whatever the component is showing.
    Play(name);
    m_State->SetFrame(frame);
    m_State->Play();
}

void SpriteAnimationPlayer::Enqueue(const std::string& name)
{
    auto found = m_EntryIndex.find(name);
    if (found != m_EntryIndex.end())
        m_Queue.push_back(found->second);
}

void SpriteAnimationPlayer::PlayNext()
{
    if (m_Queue.empty())
        return;
    // Copied before the erase, which destroys the queue's reference and shifts the rest down. One
    // call takes one item, and Play looks the name up again in the index.
    const std::string name = m_Queue.front()->Name;
    m_Queue.erase(m_Queue.begin());
    Play(name);
}

void SpriteAnimationPlayer::Restart()
{
    if (m_CurrentEntry.Get() == nullptr)
        return;
    m_State->SetFrame(0);
    m_State->Play();
}

// Pauses the component and leaves the current entry and the queue as they are.
void SpriteAnimationPlayer::Stop()
{
    m_State->Pause();
}

SpriteAnimationPlayer::EntryRef SpriteAnimationPlayer::GetEntry(const std::string& name) const
{
    auto found = m_EntryIndex.find(name);
    return found != m_EntryIndex.end() ? found->second : nullptr;
}

SpriteAnimationPlayer::EntryRef SpriteAnimationPlayer::DefaultEntry()
{
    // Looked up on first use and kept in m_DefaultEntry; a null result is not remembered in
    // effect, since the next call tries again.
    if (m_DefaultEntry.Get() == nullptr)
        m_DefaultEntry = GetEntry(m_DefaultName);
    return m_DefaultEntry;
}

void SpriteAnimationPlayer::AddEntry(EntryRef entry)
{
    m_Entries.push_back(entry);
    // An empty default name marks a player without a default, so the first entry supplies both the
    // name and the asset the component shows.
    if (m_DefaultName.empty())
    {
        m_DefaultName = entry->Name;
        m_State->set_Asset(entry->Asset);
    }
}

void SpriteAnimationPlayer::RemoveEntry(SpriteAnimationEntry* entry)
{
    if (entry == nullptr || !Contains(entry))
        return;
    // Held until the end: the name is read after the entry leaves the list.
    EntryRef removed(entry);
    // The Contains check above guarantees a match; erasing at end() would be undefined behaviour.
    m_Entries.erase(std::find_if(m_Entries.begin(), m_Entries.end(), [entry](const EntryRef& candidate) { return candidate.Get() == entry; }));
    if (removed->Name == m_DefaultName && !m_Entries.empty())
    {
        SetDefault(m_Entries.front().Get());
        return;
    }
    // Reached with entries left when the removed one was not the default, and then nothing more
    // changes. After the last one goes, the cleared name lets the next AddEntry choose a default
    // again.
    if (m_Entries.empty())
    {
        m_DefaultName.clear();
        m_State->Rebuild();
    }
}

void SpriteAnimationPlayer::RemoveEntry(const std::string& name)
{
    // The temporary reference from GetEntry lives until this call ends. An unknown name gives
    // null, which the other overload ignores.
    RemoveEntry(GetEntry(name).Get());
}

void SpriteAnimationPlayer::SetDefault(SpriteAnimationEntry* entry)
{
    if (entry != nullptr && Contains(entry))
        m_DefaultName = entry->Name;
}

void SpriteAnimationPlayer::RenameEntry(SpriteAnimationEntry* entry, const std::string& newName)
{
    if (entry == nullptr || !Contains(entry))
        return;
    // Compared before Name is overwritten, since the default is tracked by name: renaming default
    // "walk" to "stroll" moves m_DefaultName along.
    if (entry->Name == m_DefaultName)
        m_DefaultName = newName;
    entry->Name = newName;
}

void SpriteAnimationPlayer::AddFromState()
{
    // Assigned before the checks, so m_State is replaced even when no entry gets added.
    m_State = GetComponent<SpriteAnimationState>();
    if (m_State.Get() == nullptr || m_State->Asset().Get() == nullptr)
        return;
    EntryRef entry = ScriptRuntime::New<SpriteAnimationEntry>();
    entry->EntryId = ++NextEntryId;
    entry->Asset = m_State->Asset();
    std::string name = kAddedEntryNameFormat;
    // Replaces the three characters of the placeholder, so id 0 becomes "Animation 0". The name
    // must be complete before AddEntry may take it as the default.
    name.replace(name.find("{0}"), 3, std::to_string(entry->EntryId));
    entry->Name = name;
    AddEntry(entry);
}

void SpriteAnimationPlayer::set_FlipX(bool flip)
{
    if (flip != m_State->FlipX())
        m_State->set_FlipX(flip);
    m_State->ApplyPose();
}

void SpriteAnimationPlayer::ApplyFacing()
{
    m_State->UpdateFlip();
    m_State->ApplyPose();
}

Ref<ToolkitSpriteAnimationState> SpriteAnimationPlayer::ToolkitState() const
{
    // The cast yields null for another kind of component and for a null m_State alike, and both
    // SpriteCollection accessors rely on that.
    auto* toolkit = dynamic_cast<ToolkitSpriteAnimationState*>(m_State.Get());
    return Ref<ToolkitSpriteAnimationState>(toolkit);
}

const Sprite2D::SpriteCollection* SpriteAnimationPlayer::SpriteCollection() const
{
    Ref<ToolkitSpriteAnimationState> toolkit = ToolkitState();
    return toolkit.Get() != nullptr ? toolkit->SpriteCollection() : nullptr;
}

void SpriteAnimationPlayer::set_SpriteCollection(const Sprite2D::SpriteCollection* collection)
{
    Ref<ToolkitSpriteAnimationState> toolkit = ToolkitState();
    if (toolkit.Get() != nullptr)
        toolkit->set_SpriteCollection(collection);
}
} // namespace Game::Core

namespace
{
// Visits the references inside the delegates, vectors and map, which the field registration below
// doesn't list. Each slot is passed by address as an object pointer, which relies on Ref having
// that layout. A new container of references needs a loop here too.
void TraverseSpriteAnimationPlayer(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* player = static_cast<Game::Core::SpriteAnimationPlayer*>(object);
    player->m_Changed.VisitReferences(visitor);
    player->m_Looped.VisitReferences(visitor);
    for (auto& entry : player->m_Entries)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry));
    for (auto& [name, entry] : player->m_EntryIndex)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry));
    for (auto& entry : player->m_Queue)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SpriteAnimationEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("EntryId", &Game::Core::SpriteAnimationEntry::EntryId);
    c.Field("Asset", &Game::Core::SpriteAnimationEntry::Asset);
    // The stored "Name" binds to the runtime string StoredName; the std::string Name is not
    // registered and is filled in Awake.
    c.Field("Name", &Game::Core::SpriteAnimationEntry::StoredName);
    c.Field("Loop", &Game::Core::SpriteAnimationEntry::Loop);
    c.Field("OverridePivot", &Game::Core::SpriteAnimationEntry::OverridePivot);
    c.Field("PivotX", &Game::Core::SpriteAnimationEntry::PivotX);
    c.Field("PivotY", &Game::Core::SpriteAnimationEntry::PivotY);
    c.Field("Speed", &Game::Core::SpriteAnimationEntry::Speed);
    c.Method("ctor", &Game::Core::SpriteAnimationEntry::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationPlayer, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteAnimationPlayer")
{
    c.Traverse(&TraverseSpriteAnimationPlayer);
    c.Field("State", &Game::Core::SpriteAnimationPlayer::m_State);
    // Binds the runtime list, not m_Entries, which Awake fills from it.
    c.Field("Entries", &Game::Core::SpriteAnimationPlayer::m_StoredEntries);
    c.Field("NextEntryId", &Game::Core::SpriteAnimationPlayer::NextEntryId);
    c.Field("DefaultPivotX", &Game::Core::SpriteAnimationPlayer::m_DefaultPivotX);
    c.Field("DefaultPivotY", &Game::Core::SpriteAnimationPlayer::m_DefaultPivotY);
    c.Field("DefaultEntry", &Game::Core::SpriteAnimationPlayer::m_DefaultEntry);
    c.Field("CurrentEntry", &Game::Core::SpriteAnimationPlayer::m_CurrentEntry);
    c.Field("Speed", &Game::Core::SpriteAnimationPlayer::m_Speed);
    c.Method("ctor", &Game::Core::SpriteAnimationPlayer::ctor);
    c.Method("Awake", &Game::Core::SpriteAnimationPlayer::Awake);
}
