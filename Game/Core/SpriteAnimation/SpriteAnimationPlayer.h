#pragma once
// The player of a character's named animations: a list of entries (an asset with its
// loop flag, pivot and speed under a name) that it switches the sprite animation
// component of its game object between, a queue of names played one after another as
// non-looping animations complete, and the component's loop re-raised with the entry.
// A stored player (a prefab's, and each copy of it) keeps its entries as stored records
// with their names and takes them when it wakes, the first the default.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/ToolkitSpriteAnimationState.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Core
{
class SpriteAnimationEntry : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        PivotX = 0.5f;
        PivotY = 0.5f;
        Speed = 1.0f;
    }

    int32_t EntryId;
    ScriptRuntime::Ref<SpriteAnimationAsset> Asset;
    std::string Name;
    // The name as stored, taken into Name when the player wakes.
    ScriptRuntime::Ref<System::String> StoredName;
    bool Loop;
    bool OverridePivot;
    float PivotX;
    float PivotY;
    float Speed;
};

class SpriteAnimationPlayer : public NuvroEngine::NovaBehaviour
{
public:
    using EntryRef = ScriptRuntime::Ref<SpriteAnimationEntry>;
    using EntryList = System::Collections::Generic::List<EntryRef>;
    using ChangedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<SpriteAnimationPlayer>)>;
    using LoopedHandler = ScriptRuntime::Delegate<void(EntryRef)>;

    void ctor();
    // Adds the stored entries, indexes the entries by name, follows the component's
    // completion and loops, and shows the default entry (the awake message). A duplicate
    // name raises the runtime's argument error.
    void Awake();

    // An unknown name logs an error; the current entry is not restarted.
    void Play(const std::string& name);
    void Play(const std::string& name, bool clearQueue);
    // Seeks to the frame and plays, also when the entry is already current.
    void Play(const std::string& name, int32_t frame, bool clearQueue);
    // An unknown name is ignored.
    void Enqueue(const std::string& name);
    void ClearQueue() { m_Queue.clear(); }
    void PlayNext();
    void Restart();
    void Stop();
    bool HasAnimation(const std::string& name) const { return m_EntryIndex.count(name) != 0; }
    EntryRef GetEntry(const std::string& name) const;
    // Not indexed until the next awake; the first entry added becomes the default.
    void AddEntry(EntryRef entry);
    void RemoveEntry(SpriteAnimationEntry* entry);
    void RemoveEntry(const std::string& name);
    void SetDefault(SpriteAnimationEntry* entry);
    void RenameEntry(SpriteAnimationEntry* entry, const std::string& newName);
    // Adds an entry for the asset the component shows.
    void AddFromState();

    const std::string& DefaultName() const { return m_DefaultName; }
    EntryRef DefaultEntry();
    EntryRef CurrentEntry() const { return m_CurrentEntry; }
    float Speed() const { return m_Speed; }
    void set_Speed(float speed) { m_Speed = speed; }
    float DefaultPivotX() const { return m_DefaultPivotX; }
    void set_DefaultPivotX(float pivot) { m_DefaultPivotX = pivot; }
    float DefaultPivotY() const { return m_DefaultPivotY; }
    void set_DefaultPivotY(float pivot) { m_DefaultPivotY = pivot; }
    bool UseUnscaledTime() const { return m_State->UseUnscaledTime; }
    void set_UseUnscaledTime(bool unscaled) { m_State->UseUnscaledTime = unscaled; }
    bool FlipX() const { return m_State->FlipX(); }
    // Always applies the pose again, also for an unchanged value.
    void set_FlipX(bool flip);
    // Gives the animation's turn and its parts its flip again (a part made or changed since
    // shows it), then applies the pose.
    void ApplyFacing();
    ScriptRuntime::Ref<SpriteAnimationState> State() const { return m_State; }
    const std::vector<EntryRef>& Entries() const { return m_Entries; }
    const std::vector<EntryRef>& Queue() const { return m_Queue; }

    // The component when it draws through the toolkit, else null.
    ScriptRuntime::Ref<ToolkitSpriteAnimationState> ToolkitState() const;
    const Sprite2D::SpriteCollection* SpriteCollection() const;
    void set_SpriteCollection(const Sprite2D::SpriteCollection* collection);

    void add_Changed(const ChangedHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangedHandler& handler) { m_Changed.Remove(handler); }
    void add_Looped(const LoopedHandler& handler) { m_Looped.Add(handler); }
    void remove_Looped(const LoopedHandler& handler) { m_Looped.Remove(handler); }

    static constexpr const char* kUnknownAnimationError = "Sprite animation not found: ";

    ScriptRuntime::Event<ScriptRuntime::Ref<SpriteAnimationPlayer>> m_Changed;
    ScriptRuntime::Event<EntryRef> m_Looped;
    ScriptRuntime::Ref<SpriteAnimationState> m_State;
    std::vector<EntryRef> m_Entries;
    ScriptRuntime::Ref<EntryList> m_StoredEntries;
    std::map<std::string, EntryRef> m_EntryIndex;
    std::vector<EntryRef> m_Queue;
    int32_t NextEntryId;
    float m_DefaultPivotX;
    float m_DefaultPivotY;
    std::string m_DefaultName;
    EntryRef m_DefaultEntry;
    EntryRef m_CurrentEntry;
    float m_Speed;

private:
    void Apply(SpriteAnimationEntry* entry);
    bool Contains(const SpriteAnimationEntry* entry) const;
    void OnStateCompleted(ScriptRuntime::Ref<SpriteAnimationState> state);
    void OnStateLooped();
};
} // namespace Game::Core
