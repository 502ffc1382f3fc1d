#pragma once
// The game's saved values as its callers reach them: static accessors over the one
// installed save store. The store owns the records, the files and when they are
// written; callers only read and write keys. While no store is installed every read
// gives its default and every write is dropped.

#include <cstdint>
#include <string>

namespace Game::Figures
{
class SaveSystem
{
public:
    virtual ~SaveSystem() = default;

    static int32_t GetIntOrDefault(const std::string& key, int32_t defaultValue);
    static void SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // The flag is handed to the store unchanged; callers that change a choice of the
    // player pass true.
    static void SetString(const std::string& key, const std::string& value, bool flag);
    // Asks the store to write what it holds.
    static void Save();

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
};
} // namespace Game::Figures
