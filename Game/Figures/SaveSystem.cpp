/*
 * Routes static save operations to one active store: the installed one if there is any, else a
 * file store that keeps a typed record in memory and persists it to a main file and a backup. That
 * store's key reads and writes reach the record through get_Data, whose first call may load the
 * main file; Load turns to the backup, or to files directly under the persistent path, before it
 * settles for a new record. Saving encodes the record first, turns a readable main file into the
 * backup and only then replaces the main file. All of this shares one SaveFilesState, which
 * ResetStatics drops so that the next call starts afresh.
 */
#include "Game/Figures/SaveSystem.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Game/Core/Services/SaveFile.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystemComponent.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::Figures
{
using Game::Core::SaveData;
using ScriptRuntime::Ref;

// The save files' state for one run of the script runtime: the current record, whether
// this start has read the main file, the re-entrancy guard of SaveAll, the cached paths,
// and the handlers told of an unreadable player record.
class SaveFilesState : public ScriptRuntime::Object
{
public:
    // MainReadable starts at -1 because 0 already means a main file found unreadable; with 0 here,
    // the first SaveTo would leave the backup alone without ever looking at the file.
    void ctor()
    {
        Current = ScriptRuntime::New<SaveData>();
        MainReadable = -1;
    }

    Ref<SaveData> Current;
    bool Loaded;
    bool IsSaving;
    // Each path stays empty until it can be worked out, and an empty one is tried again on the
    // next call.
    std::string PersistentPath;
    std::string MainPath;
    std::string BackupPath;
    ScriptRuntime::Event<> PlayerRecordUnreadable;
    // Set while SaveAll runs once it has read the main file: whether that file is a
    // readable save (1) or not (0), so that the save it makes need not read it again; -1
    // when not known.
    int32_t MainReadable;
};

namespace
{
namespace fs = std::filesystem;

ScriptRuntime::RunObject<SaveFilesState> s_SaveFiles;
// A plain pointer without ownership; null makes Active answer with the file store.
SaveSystem* s_InstalledSaveSystem = nullptr;

// 64 << 20 is 67,108,864 bytes. A file of exactly that size is still read, one byte more is
// refused.
constexpr uintmax_t kLargestSaveFile = SaveSystem::kLargestSaveBytes;

// Makes the state on first use, and again after ResetStatics has cleared it. The returned
// reference adds no ownership, so a method that must outlast a reset in the middle of its work
// holds a Ref as well.
SaveFilesState& Files()
{
    return *s_SaveFiles.GetOrMake([] { return ScriptRuntime::New<SaveFilesState>(); }).Get();
}

void LogSave(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New("Save system: " + text));
}

void LogSaveError(const std::string& text)
{
    NuvroEngine::Debug::LogError(System::String::New("Save system: " + text));
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// The error_code overload turns a file system error into false instead of an exception. An empty
// path and a directory also count as no file.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// The file's bytes; false with the reason when it cannot be read whole.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& failure)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error)
    {
        failure = "cannot read " + path + ": " + error.message();
        return false;
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kLargestSaveFile)
    {
        failure = path + " is " + std::to_string(size) + " bytes, more than a save file can be";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(size_t(size), 0);
    // An empty file skips the read and succeeds with no bytes, leaving the decoder to judge it. A
    // file that shrank after its size was taken fails here, because the read comes up short.
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) || in.gcount() != std::streamsize(size))
    {
        failure = "cannot read " + path;
        return false;
    }
    return true;
}

// The object the file holds, or null with the reason.
Ref<ScriptRuntime::Object> DecodeFile(const std::string& path, std::string& failure)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, failure))
        return nullptr;
    std::string error;
    // The failure text is filled only when nothing decodes. An object of an unexpected class comes
    // back without one, so callers word that case themselves.
    Ref<ScriptRuntime::Object> read = DecodeSaveObject(bytes, &error);
    if (read.Get() == nullptr)
        failure = path + " does not decode: " + (error.empty() ? "it holds no object" : error);
    return read;
}

// Asks for exactly the SaveData class; unlike IsOfClass, it refuses a derived one.
bool IsSaveData(const ScriptRuntime::Object* object)
{
    return object != nullptr && ScriptRuntime::GetObjectClass(object) == ScriptRuntime::ClassOf<SaveData>();
}

bool WriteFile(const std::string& path, std::span<const uint8_t> bytes)
{
    std::string error;
    if (Game::Core::WriteSaveFile(path, bytes, &error))
        return true;
    LogSaveError("the save was not written: " + error);
    return false;
}

// The file at the path becomes the backup, the path keeping its file: a second name for the
// same bytes (taken whole by a rename), else a copy written whole through a temporary file.
bool KeepAsBackup(const std::string& path, const std::string& backup)
{
    const std::string temporary = Game::Core::SaveFileTemporaryPath(backup);
    std::error_code error;
    // A temporary file left from an earlier attempt would make the hard link fail, since a link
    // cannot be created over an existing name.
    fs::remove(temporary, error);
    // The link copies no bytes: for a moment the main path and the backup name one file. The new
    // main file must therefore arrive as a replacement, as writing into the old one in place would
    // change the backup too.
    fs::create_hard_link(path, temporary, error);
    if (!error)
    {
        fs::rename(temporary, backup, error);
        if (!error)
            return true;
        fs::remove(temporary, error);
    }
    // Reached when the file system refuses the link or the rename; the bytes are then read and
    // written out as a separate file.
    std::vector<uint8_t> previousBytes;
    std::string failure;
    if (!ReadFileBytes(path, previousBytes, failure))
    {
        LogSaveError("the previous main file could not be kept as the backup: " + failure);
        return false;
    }
    return WriteFile(backup, previousBytes);
}

// A rename replaces an existing target file, which is how Load puts the backup over an unreadable
// main file. A failure is logged and the source stays where it was.
bool MoveFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error)
        LogSaveError("cannot move " + from + " to " + to + ": " + error.message());
    return !error;
}

// Player preferences reach the engine; where it has none (a bare test), nothing happens.
template<typename Call>
void WithPreferences(const char* what, Call&& call)
{
    // Only script exceptions are swallowed. Variables the call was to fill keep what they held
    // before the throw, so callers initialise them first.
    try
    {
        call();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        LogSave(std::string("the player preferences could not be reached to ") + what);
    }
}

// The argument named where only words the log lines. Text that is not Base64 and bytes that hold
// no object both end as null, each with its own message.
Ref<ScriptRuntime::Object> DecodeText(const std::string& text, const std::string& where)
{
    std::optional<std::vector<uint8_t>> bytes = ScriptRuntime::DecodeBase64(text);
    if (!bytes)
    {
        LogSaveError("the text under " + where + " is not Base64");
        return nullptr;
    }
    std::string error;
    Ref<ScriptRuntime::Object> read = DecodeSaveObject(*bytes, &error);
    if (read.Get() == nullptr)
        LogSaveError("the object under " + where + " does not decode: " + (error.empty() ? "it holds no object" : error));
    return read;
}

// Walks from the object's class up through its parents, so an object of a derived class passes. A
// null object never does.
bool IsOfClass(const ScriptRuntime::Object* object, const ScriptRuntime::Class* klass)
{
    for (const ScriptRuntime::Class* each = object != nullptr ? ScriptRuntime::GetObjectClass(object) : nullptr; each != nullptr; each = each->parent)
        if (each == klass)
            return true;
    return false;
}

// The store over the current record of the save files.
class FileSaveStore final : public SaveSystem
{
protected:
    int32_t ReadInt(const std::string& key, int32_t defaultValue) const override { return get_Data()->GetInt(Text(key).Get(), defaultValue); }
    void WriteInt(const std::string& key, int32_t value) override { get_Data()->SetInt(Text(key), value); }
    bool ContainsKey(const std::string& key) const override { return get_Data()->HasKey(Text(key).Get()); }
    bool ContainsString(const std::string& key) const override { return HasObjectEntry(key); }
    std::string ReadString(const std::string& key, const std::string& defaultValue) const override
    {
        Ref<System::String> value = get_Data()->GetString(Text(key).Get(), Text(defaultValue));
        return System::String::Utf8Of(value);
    }
    // The flag has no effect in this store; the text is kept as an object entry, which is where
    // HasObjectEntry looks for it.
    void WriteString(const std::string& key, const std::string& value, bool) override { get_Data()->SetObject(Text(key), Ref<ScriptRuntime::Object>(Text(value).Get())); }
    void WriteAll() override;
    void RemoveKey(const std::string& key) override { get_Data()->DeleteKey(Text(key).Get()); }

private:
    // Scans the object entries one by one and skips null entries and null keys. GetString needs
    // this answer to tell a stored empty string from a missing key, which ReadString with a
    // default cannot do.
    static bool HasObjectEntry(const std::string& key)
    {
        Ref<SaveData> data = get_Data();
        const Ref<System::String> wanted = Text(key);
        for (Ref<Game::Core::SaveObjectEntry>& entry : *data->ObjectEntries.Get())
            if (entry.Get() != nullptr && entry->key.Get() != nullptr && entry->key->View() == wanted->View())
                return true;
        return false;
    }
};

// Holds no data of its own; everything it reads or writes lives in the state behind Files(), so
// one instance serves across resets.
FileSaveStore s_FileStore;

// Clears the flag on every way out of the scope, exceptions included; a flag left set would turn
// each later WriteAll into a no-op.
struct SavingGuard
{
    explicit SavingGuard(SaveFilesState& files) : m_Files(files) { m_Files.IsSaving = true; }
    ~SavingGuard() { m_Files.IsSaving = false; }
    SaveFilesState& m_Files;
};

// Flushes the player preferences, then writes the record, through the component's coroutine when
// an upload is wanted and directly otherwise. A call made while another is running returns at
// once.
void FileSaveStore::WriteAll()
{
    SaveFilesState& files = Files();
    if (files.IsSaving)
    {
        LogSave("a save is already under way");
        return;
    }
    // Declared before the guard and so destroyed after it: the guard's destructor still finds the
    // state alive even if ResetStatics cleared it during the save.
    Ref<SaveFilesState> keep(&files);
    SavingGuard guard(files);
    LogSave("saving everything");
    WithPreferences("save them", [] { NuvroEngine::PlayerPrefs::Save(); });
    Ref<SaveSystemComponent> component;
    try
    {
        component = Instance();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        LogSave("the save component could not be made; the save goes on without it");
    }
    // A missing main file counts as unreadable too, so a first save goes straight to Save(false)
    // without an upload. With a readable main file, the component decides the path: present, it
    // saves and uploads; absent, the save is local only.
    const bool unreadable = IsMainFileUnreadable();
    files.MainReadable = unreadable ? 0 : 1;
    if (unreadable)
    {
        LogSave("no readable main file yet; it is written here and not uploaded");
        Save(false);
    }
    else if (component != nullptr)
        component->StartCoroutine(component->SaveAndUpload());
    else
        Save(false);
    // The answer held for this save alone. Kept longer, it would vouch for a main file that may
    // have been replaced since, and SaveTo would trust it instead of decoding the file.
    files.MainReadable = -1;
    LogSave("saved everything");
}
} // namespace

SaveSystem& SaveSystem::Active()
{
    return s_InstalledSaveSystem != nullptr ? *s_InstalledSaveSystem : static_cast<SaveSystem&>(s_FileStore);
}

int32_t SaveSystem::GetInt(const std::string& key)
{
    return Active().ReadInt(key, 0);
}

int32_t SaveSystem::GetIntOrDefault(const std::string& key, int32_t defaultValue)
{
    return Active().ReadInt(key, defaultValue);
}

void SaveSystem::SetInt(const std::string& key, int32_t value)
{
    Active().WriteInt(key, value);
}

bool SaveSystem::HasKey(const std::string& key)
{
    return Active().ContainsKey(key);
}

void SaveSystem::DeleteKey(const std::string& key)
{
    Active().RemoveKey(key);
}

// Asks for the key first, so a stored empty string comes back as an empty value and a missing key
// as nullopt.
std::optional<std::string> SaveSystem::GetString(const std::string& key)
{
    SaveSystem& store = Active();
    if (!store.ContainsString(key))
        return std::nullopt;
    return store.ReadString(key, std::string());
}

std::string SaveSystem::GetString(const std::string& key, const std::string& defaultValue)
{
    return Active().ReadString(key, defaultValue);
}

void SaveSystem::SetString(const std::string& key, const std::string& value, bool flag)
{
    Active().WriteString(key, value, flag);
}

void SaveSystem::Save()
{
    Active().WriteAll();
}

void SaveSystem::SaveAll()
{
    Active().WriteAll();
}

void SaveSystem::StoreObject(const std::string& key, ScriptRuntime::Object* object)
{
    if (object == nullptr)
        return;
    std::string error;
    const std::vector<uint8_t> bytes = EncodeSaveObject(object, &error);
    // Empty bytes are the encoder's sign of failure. Returning here leaves the text already stored
    // under the key untouched.
    if (bytes.empty())
    {
        LogSaveError("the object for " + key + " was not stored: " + error);
        return;
    }
    SetString(key, ScriptRuntime::EncodeBase64(bytes));
}

Ref<ScriptRuntime::Object> SaveSystem::LoadObject(const std::string& key, ScriptRuntime::Class* klass)
{
    const std::optional<std::string> text = GetString(key);
    if (!text || text->empty())
        return nullptr;
    Ref<ScriptRuntime::Object> read = DecodeText(*text, "the key " + key);
    if (read.Get() == nullptr)
        return nullptr;
    // The class is checked before the caller sees the object, which is what lets LoadPlayerRecord
    // use an unchecked static cast.
    if (!IsOfClass(read.Get(), klass))
    {
        LogSaveError("the object under the key " + key + " is a " + ScriptRuntime::GetObjectClass(read.Get())->FullName() + ", not a " + klass->FullName());
        return nullptr;
    }
    return read;
}

bool SaveSystem::HasPlayerRecord()
{
    const std::optional<std::string> text = GetString(kPlayerRecordKey);
    return text && !text->empty();
}

// With saveNow set, the save runs even when the record was null or could not be encoded; the key
// then still holds its earlier text.
void SaveSystem::StorePlayerRecord(PlayerSaveRecord* record, bool saveNow)
{
    StoreObject(kPlayerRecordKey, record);
    if (saveNow)
        SaveAll();
}

Ref<PlayerSaveRecord> SaveSystem::LoadPlayerRecord()
{
    return ScriptRuntime::StaticRefCast<PlayerSaveRecord>(LoadObject(kPlayerRecordKey, ScriptRuntime::ClassOf<PlayerSaveRecord>()));
}

// Reads from the given record rather than the active store. No data, or no text under the key,
// returns null quietly; only text that is present but does not yield exactly a PlayerSaveRecord
// raises the event.
Ref<PlayerSaveRecord> SaveSystem::DecodePlayerRecord(const SaveData* data)
{
    if (data == nullptr)
        return nullptr;
    Ref<System::String> text = data->GetString(Text(kPlayerRecordKey).Get(), nullptr);
    if (text.Get() == nullptr || text->Length() == 0)
        return nullptr;
    Ref<ScriptRuntime::Object> read = DecodeText(text->ToUtf8(), std::string("the key ") + kPlayerRecordKey + " of a given save");
    if (read.Get() != nullptr && ScriptRuntime::GetObjectClass(read.Get()) == ScriptRuntime::ClassOf<PlayerSaveRecord>())
        return ScriptRuntime::StaticRefCast<PlayerSaveRecord>(read);
    if (read.Get() != nullptr)
        LogSaveError("the player record of a given save is a " + ScriptRuntime::GetObjectClass(read.Get())->FullName());
    // The Ref keeps the event alive while its handlers run, even if one of them calls
    // ResetStatics.
    Ref<SaveFilesState> keep(&Files());
    keep->PlayerRecordUnreadable.Invoke();
    return nullptr;
}

// Writes the stored Base64 text as it stands, without decoding it, to PlayerRecord.unreadable in
// the save folder. Does nothing when no text is stored or there is no persistent path.
void SaveSystem::KeepUnreadablePlayerRecord()
{
    const std::optional<std::string> text = GetString(kPlayerRecordKey);
    const std::string folder = SaveDirectory();
    if (!text || text->empty() || folder.empty())
        return;
    EnsureSaveDirectory();
    const std::string path = folder + "/" + kPlayerRecordKey + kUnreadableSuffix;
    if (WriteFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text->data()), text->size())))
        LogSave("the unreadable player record is kept in " + path);
}

void SaveSystem::add_PlayerRecordUnreadable(const UnreadableHandler& handler)
{
    Files().PlayerRecordUnreadable.Add(handler);
}

void SaveSystem::remove_PlayerRecordUnreadable(const UnreadableHandler& handler)
{
    Files().PlayerRecordUnreadable.Remove(handler);
}

Ref<SaveData> SaveSystem::get_Data()
{
    SaveFilesState& files = Files();
    // Read once per start: a record that stays unversioned (a first start, a failed
    // recovery, a preset's copy) counts as read, so later changes in memory are kept.
    if (!files.Loaded && files.Current->LoadedVersion == -1)
        Load();
    return Files().Current;
}

void SaveSystem::Load()
{
    Ref<SaveFilesState> files(&Files());
    // Set before any work, so every early return below counts as loaded and a failed read is not
    // repeated on each key access.
    files->Loaded = true;
    const std::string mainPath = MainPath();
    const std::string backupPath = BackupPath();
    if (mainPath.empty())
    {
        LogSave("there is no persistent data path; the save stays in memory");
        return;
    }
    if (!FileExists(mainPath))
    {
        LogSave("there is no main file at " + mainPath);
        if (FileExists(backupPath))
        {
            // A main file lost while its backup is there: the backup is the save.
            LogSave("the backup " + backupPath + " takes the main file's place");
            // The result can be ignored: if the move fails, the read of the main path below fails
            // as well, and the recovery branch then decodes the backup from where it still lies.
            MoveFile(backupPath, mainPath);
        }
        else if (!MigrateLegacyFiles())
        {
            // Neither a main file, a backup nor movable files under the persistent path exist, so
            // the current record is written at once. There is no earlier main file to keep, hence
            // true for skipping the backup.
            Save(true);
            return;
        }
    }
    LogSave("reading " + mainPath);
    std::string failure;
    Ref<ScriptRuntime::Object> read = DecodeFile(mainPath, failure);
    if (IsSaveData(read.Get()))
    {
        files->Current = ScriptRuntime::StaticRefCast<SaveData>(read);
        return;
    }
    LogSaveError(read.Get() != nullptr ? mainPath + " holds a " + ScriptRuntime::GetObjectClass(read.Get())->FullName() + ", not a save" : failure);
    if (!FileExists(backupPath))
    {
        LogSave("there is no backup; the game goes on with a new save");
        files->Current = ScriptRuntime::New<SaveData>();
        return;
    }
    // The backup is read before it replaces the bad main file, so that a bad backup
    // destroys nothing either.
    std::string backupFailure;
    Ref<ScriptRuntime::Object> backup = DecodeFile(backupPath, backupFailure);
    if (!IsSaveData(backup.Get()))
    {
        LogSaveError(backup.Get() != nullptr ? backupPath + " holds no save" : backupFailure);
        LogSave("the game goes on with a new save");
        files->Current = ScriptRuntime::New<SaveData>();
        return;
    }
    LogSave("the backup " + backupPath + " replaces the unreadable main file");
    // The record was decoded before the move, so the game continues from the backup's data even
    // when the rename fails.
    MoveFile(backupPath, mainPath);
    files->Current = ScriptRuntime::StaticRefCast<SaveData>(backup);
}

// An installed store takes over the whole save and never sees skipBackup. Otherwise the record is
// taken straight from the state, not through get_Data, so saving starts no load; Load itself calls
// this method.
void SaveSystem::Save(bool skipBackup)
{
    if (s_InstalledSaveSystem != nullptr)
    {
        s_InstalledSaveSystem->WriteAll();
        return;
    }
    Ref<SaveData> record = Files().Current;
    SaveTo(record.Get(), MainPath(), skipBackup);
}

void SaveSystem::SaveTo(SaveData* record, const std::string& path, bool skipBackup)
{
    if (record == nullptr || path.empty())
    {
        LogSave("nothing to save, or nowhere to save it");
        return;
    }
    LogSave("saving to " + path);
    std::string error;
    // Encoding comes before any file is touched, so a record that cannot be encoded leaves both
    // the main file and the backup as they were.
    const std::vector<uint8_t> bytes = EncodeSaveObject(record, &error);
    if (bytes.empty())
    {
        LogSaveError("the save could not be encoded: " + error);
        return;
    }
    EnsureSaveDirectory();
    SaveFilesState& files = Files();
    // The cached answer applies only to the main path and only while WriteAll has set it; any
    // other save decodes the existing file. Example: WriteAll finds a damaged main file and sets
    // 0, so known is true, readable is false, and the good backup is not overwritten by the
    // damaged file.
    const bool known = path == MainPath() && files.MainReadable >= 0;
    if (!skipBackup && FileExists(path))
    {
        std::string failure;
        const bool readable = known ? files.MainReadable == 1 : IsSaveData(DecodeFile(path, failure).Get());
        // The previous main file's bytes become the backup before the new main file
        // replaces the old, each whole at every instant.
        if (!readable)
            LogSave("the file at " + path + " is unreadable; the backup is kept as it is");
        else if (KeepAsBackup(path, BackupPath()))
            LogSave("the previous main file is the backup now");
    }
    // The file the answer described is about to be replaced. Resetting it before the write also
    // covers a write that fails.
    if (path == MainPath())
        files.MainReadable = -1;
    if (WriteFile(path, bytes))
        LogSave("saved " + std::to_string(bytes.size()) + " bytes to " + path);
}

// The kept preference must be read before DeleteAll wipes it. With a stored count of 7, kept
// becomes 7, DeleteAll removes it and the last step sets 7 again; when there was none, hadKept
// stays false and no entry is created.
void SaveSystem::ResetAll()
{
    int32_t kept = 0;
    bool hadKept = false;
    const Ref<System::String> keptKey = Text(kKeptPreferenceKey);
    WithPreferences("read the kept one", [&] {
        hadKept = NuvroEngine::PlayerPrefs::HasKey(keptKey);
        kept = NuvroEngine::PlayerPrefs::GetInt(keptKey, 0);
    });
    Ref<SaveFilesState> files(&Files());
    files->Current = ScriptRuntime::New<SaveData>();
    // Marks the new record as loaded; otherwise the next get_Data could read the old main file
    // back over it.
    files->Loaded = true;
    WithPreferences("delete them", [] { NuvroEngine::PlayerPrefs::DeleteAll(); });
    SaveAll();
    if (hadKept)
        WithPreferences("write the kept one back", [&] { NuvroEngine::PlayerPrefs::SetInt(keptKey, kept); });
}

// Swaps the record in memory only; the files change with the next save. Loaded is set because a
// copy whose LoadedVersion is -1 would otherwise be overwritten by a load on the next access.
void SaveSystem::ReplaceData(const SaveData* record)
{
    if (record == nullptr)
        return;
    Ref<SaveFilesState> files(&Files());
    files->Current = record->Copy();
    files->Loaded = true;
}

// A missing file gives null without a log line, while a file that exists but does not decode is
// logged. The object's class is left to the caller.
Ref<ScriptRuntime::Object> SaveSystem::ReadSaveObject(const std::string& path)
{
    if (!FileExists(path))
        return nullptr;
    std::string failure;
    Ref<ScriptRuntime::Object> read = DecodeFile(path, failure);
    if (read.Get() == nullptr)
        LogSaveError(failure);
    return read;
}

Ref<SaveData> SaveSystem::ReadSaveFile(const std::string& path)
{
    Ref<ScriptRuntime::Object> read = ReadSaveObject(path);
    if (read.Get() != nullptr && !IsSaveData(read.Get()))
    {
        LogSaveError(path + " holds a " + ScriptRuntime::GetObjectClass(read.Get())->FullName() + ", not a save");
        return nullptr;
    }
    return ScriptRuntime::StaticRefCast<SaveData>(read);
}

// Decodes the whole file to find out, so it costs as much as a load; WriteAll stores the answer in
// MainReadable to spare SaveTo a second decode.
bool SaveSystem::IsMainFileUnreadable()
{
    const std::string path = MainPath();
    if (!FileExists(path))
        return true;
    std::string failure;
    return !IsSaveData(DecodeFile(path, failure).Get());
}

// Moves save.dat, and save.bak if present, from the persistent path into its Saves folder. The
// result speaks for the main file alone: a backup that cannot be moved is logged and the answer is
// still true.
bool SaveSystem::MigrateLegacyFiles()
{
    const std::string root = PersistentPath();
    if (root.empty())
        return false;
    const std::string legacyMain = root + "/" + kMainFileName;
    const std::string legacyBackup = root + "/" + kBackupFileName;
    // A rename does not create the target's folder, so it has to exist before the moves.
    EnsureSaveDirectory();
    if (!FileExists(legacyMain))
        return false;
    LogSave("moving the save files from " + root + " into " + SaveDirectory());
    if (!MoveFile(legacyMain, MainPath()))
        return false;
    if (FileExists(legacyBackup))
        MoveFile(legacyBackup, BackupPath());
    return true;
}

// Creates missing parent folders too. A failure is only logged here; callers go on, and their own
// write or move then reports that it failed.
void SaveSystem::EnsureSaveDirectory()
{
    const std::string folder = SaveDirectory();
    std::error_code error;
    if (folder.empty() || fs::is_directory(folder, error))
        return;
    LogSave("creating " + folder);
    fs::create_directories(folder, error);
    if (error)
        LogSaveError("cannot create " + folder + ": " + error.message());
}

void SaveSystem::LoadStreamingAsset(const std::string& assetName, const std::string& targetName)
{
    const std::string folder = SaveDirectory();
    if (folder.empty())
    {
        LogSave("there is no save folder to install " + assetName + " into");
        return;
    }
    // An empty target name installs the asset under its own name.
    const std::string destination = folder + "/" + (targetName.empty() ? assetName : targetName);
    std::string root;
    try
    {
        Ref<System::String> path = NuvroEngine::Application::streamingAssetsPath();
        root = System::String::Utf8Of(path);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
    const std::string source = root + "/" + assetName;
    std::vector<uint8_t> bytes;
    std::string failure;
    bool found = false;
    // Where the streaming assets path is a URL, the file system cannot open it, so the bytes come
    // through the component's download. Both branches fill the same buffer and failure text.
    if (source.find(kUrlMarker) != std::string::npos)
        found = SaveSystemComponent::Download(source, bytes, failure);
    else if (FileExists(source))
    {
        LogSave("installing " + source);
        found = ReadFileBytes(source, bytes, failure);
    }
    if (!found)
    {
        LogSave("the streaming asset " + assetName + " was not found" + (failure.empty() ? "" : ": " + failure));
        return;
    }
    // Only a save that decodes is installed, and it replaces the destination whole.
    std::string error;
    Ref<ScriptRuntime::Object> read = DecodeSaveObject(bytes, &error);
    if (read.Get() == nullptr)
    {
        LogSaveError("the streaming asset " + assetName + " does not decode: " + (error.empty() ? "it holds no object" : error));
        return;
    }
    EnsureSaveDirectory();
    if (FileExists(destination))
        LogSave("replacing " + destination);
    // Only the file changes. A record already in memory stays current until Load runs or the state
    // is reset.
    WriteFile(destination, bytes);
}

// Asks the engine once and caches the answer. On an exception the cache stays empty, so a later
// call asks again, and until then the paths built on it are empty and saves go nowhere.
std::string SaveSystem::PersistentPath()
{
    SaveFilesState& files = Files();
    if (files.PersistentPath.empty())
    {
        try
        {
            Ref<System::String> path = NuvroEngine::Application::persistentDataPath();
            files.PersistentPath = System::String::Utf8Of(path);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            LogSave("the persistent data path could not be read: " + ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
            files.PersistentPath.clear();
        }
    }
    return files.PersistentPath;
}

std::string SaveSystem::SaveDirectory()
{
    const std::string root = PersistentPath();
    return root.empty() ? std::string() : root + "/" + kSaveFolderName;
}

// Cached only once the save folder is known, so an early call without a persistent path does not
// fix an empty result for the rest of the run.
std::string SaveSystem::MainPath()
{
    SaveFilesState& files = Files();
    if (files.MainPath.empty() && !SaveDirectory().empty())
        files.MainPath = SaveDirectory() + "/" + kMainFileName;
    return files.MainPath;
}

std::string SaveSystem::BackupPath()
{
    SaveFilesState& files = Files();
    if (files.BackupPath.empty() && !SaveDirectory().empty())
        files.BackupPath = SaveDirectory() + "/" + kBackupFileName;
    return files.BackupPath;
}

// Checks for the file first to give a missing one its own reason; the size limit and the check for
// a short read come from ReadFileBytes.
bool SaveSystem::ReadFileWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& failure)
{
    if (!FileExists(path))
    {
        failure = "there is no file at " + path;
        return false;
    }
    return ReadFileBytes(path, bytes, failure);
}

Ref<SaveSystemComponent> SaveSystem::Instance()
{
    return SaveSystemComponent::Instance();
}

// The next call to Files() builds a new state with no cached paths or handlers. The installed
// store is not touched and stays active.
void SaveSystem::ResetStatics()
{
    s_SaveFiles.Clear();
    SaveSystemComponent::ResetStatics();
}

SaveSystem* SaveSystem::Installed()
{
    return s_InstalledSaveSystem;
}

// The pointer is used as it is on each later operation, so the store must stay alive until another
// one, or null, is installed.
void SaveSystem::Install(SaveSystem* store)
{
    s_InstalledSaveSystem = store;
}
} // namespace Game::Figures

namespace
{
// The event is not among the fields registered below, so its handlers' references are reported to
// the visitor by hand.
void TraverseSaveFilesState(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Figures::SaveFilesState*>(object)->PlayerRecordUnreadable.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Figures::SaveFilesState, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "SaveFilesState")
{
    c.Traverse(&TraverseSaveFilesState);
    c.Field("Current", &Game::Figures::SaveFilesState::Current);
    c.Field("Loaded", &Game::Figures::SaveFilesState::Loaded);
    c.Field("IsSaving", &Game::Figures::SaveFilesState::IsSaving);
}
