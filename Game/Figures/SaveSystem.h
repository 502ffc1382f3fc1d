#pragma once
// The game's saved values as its callers reach them: static operations over one save
// store. The store is the one installed (a test store), else the save files: one typed
// key/value save record (SaveData) in memory, read lazily from a main file in a save
// folder under the persistent data path on the first access of a start, and written to
// that main file with the previous main file kept as a backup; a full save also uploads
// the main file to the cloud through the save component. Objects are kept as the
// Base64 text of their binary stream under a key; the player's save record is one of
// them. Key operations change memory only; Save, SaveAll and ResetAll write the file.
//
// Every failure is logged and swallowed: reads give nothing or the key's default.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Core/Services/SaveData.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Figures
{
class PlayerSaveRecord;
class SaveSystemComponent;

class SaveSystem
{
public:
    using UnreadableHandler = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kMainFileName = "save.dat";
    static constexpr const char* kBackupFileName = "save.bak";
    static constexpr const char* kCloudDocumentName = "save.dat";
    static constexpr const char* kSaveFolderName = "Saves";
    static constexpr const char* kPlayerRecordKey = "PlayerRecord";
    // The player preference a reset of the save keeps.
    static constexpr const char* kKeptPreferenceKey = "LaunchCount";
    // A streaming asset whose path holds this is fetched as a URL.
    static constexpr const char* kUrlMarker = "://";
    static constexpr const char* kComponentObjectName = "SaveSystem";
    // Beside the save folder's files, the text of a stored player record that could not be
    // read is kept under the key's name with this suffix.
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    virtual ~SaveSystem() = default;

    // Keys. Ints and strings are separate key spaces.
    static int32_t GetInt(const std::string& key);
    static int32_t GetIntOrDefault(const std::string& key, int32_t defaultValue);
    static void SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static std::optional<std::string> GetString(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static std::string GetStringOrDefault(const std::string& key, const std::string& defaultValue) { return GetString(key, defaultValue); }
    static void SetString(const std::string& key, const std::string& value) { SetString(key, value, false); }
    // The flag is handed to the store unchanged; callers that change a choice of the
    // player pass true.
    static void SetString(const std::string& key, const std::string& value, bool flag);
    // Asks the store to write what it holds (for the save files: SaveAll).
    static void Save();

    // Objects as Base64 text under a key. Storing no object leaves the key as it is; a
    // missing, empty or undecodable text, or an object of another class, loads as null.
    static void StoreObject(const std::string& key, ScriptRuntime::Object* object);
    static ScriptRuntime::Ref<ScriptRuntime::Object> LoadObject(const std::string& key, ScriptRuntime::Class* klass);
    static bool HasPlayerRecord();
    static void StorePlayerRecord(PlayerSaveRecord* record, bool saveNow);
    static ScriptRuntime::Ref<PlayerSaveRecord> LoadPlayerRecord();
    // The player record a given save record holds; a failure is logged and raises
    // PlayerRecordUnreadable.
    static ScriptRuntime::Ref<PlayerSaveRecord> DecodePlayerRecord(const Game::Core::SaveData* data);
    // Keeps the text of the stored player record beside the save, as the key's name with
    // the unreadable suffix, so that a later save over the key destroys nothing.
    static void KeepUnreadablePlayerRecord();
    static void add_PlayerRecordUnreadable(const UnreadableHandler& handler);
    static void remove_PlayerRecordUnreadable(const UnreadableHandler& handler);

    // The save files.
    // The current record; the first access of a start reads the main file.
    static ScriptRuntime::Ref<Game::Core::SaveData> get_Data();
    static void Load();
    static void Save(bool skipBackup);
    static void SaveTo(Game::Core::SaveData* record, const std::string& path, bool skipBackup = true);
    static void SaveAll();
    static void ResetAll();
    static void ReplaceData(const Game::Core::SaveData* record);
    static ScriptRuntime::Ref<ScriptRuntime::Object> ReadSaveObject(const std::string& path);
    static ScriptRuntime::Ref<Game::Core::SaveData> ReadSaveFile(const std::string& path);
    static bool IsMainFileUnreadable();
    static bool MigrateLegacyFiles();
    static void EnsureSaveDirectory();
    static void LoadStreamingAsset(const std::string& assetName, const std::string& targetName);
    static void EmptyHook() {}

    static std::string PersistentPath();
    static std::string SaveDirectory();
    static std::string MainPath();
    static std::string BackupPath();

    // A save file larger than this is refused unread: no save of this game comes near it.
    static constexpr uint64_t kLargestSaveBytes = uint64_t(64) << 20;
    // The file's bytes, at most kLargestSaveBytes; false with the reason.
    static bool ReadFileWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& failure);
    // How far the player of a save has come: -1 for none, 0 without a readable player
    // record, else 1 per figure, 100 per completed mission of kind 1 and 1000 per one of
    // kind 0; -1 with an error when a completed mission is unknown to the mission list.
    static int32_t ProgressScore(const Game::Core::SaveData* record);
    // The score of an encoded save; -1 for no bytes or bytes that do not decode or score.
    static float ProgressScoreOfBytes(const std::vector<uint8_t>* bytes);
    // The save component, made on a game object of its own when there is none.
    static ScriptRuntime::Ref<SaveSystemComponent> Instance();

    // Forgets the save files' state (the record, the cached paths, the hook and the
    // handlers) as at a new start.
    static void ResetStatics();

    // The installed store, or null.
    static SaveSystem* Installed();
    // Installs the store (null removes it); the caller keeps ownership.
    static void Install(SaveSystem* store);

protected:
    virtual int32_t ReadInt(const std::string& key, int32_t defaultValue) const = 0;
    virtual void WriteInt(const std::string& key, int32_t value) = 0;
    virtual bool ContainsKey(const std::string& key) const = 0;
    virtual std::string ReadString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual void WriteString(const std::string& key, const std::string& value, bool flag) = 0;
    virtual void WriteAll() = 0;
    // Whether a string entry has the key (a store without one answers ContainsKey).
    virtual bool ContainsString(const std::string& key) const { return ContainsKey(key); }
    virtual void RemoveKey(const std::string&) {}

private:
    static SaveSystem& Active();
};
} // namespace Game::Figures
