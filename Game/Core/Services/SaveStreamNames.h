#pragma once
// The names the save record and its entries carry in the binary object-graph stream of
// the save files. They are part of the file format: changing one makes older saves
// unreadable.

namespace Game::Core::SaveStreamNames
{
inline constexpr const char* kLibrary = "Game.Core";
inline constexpr const char* kRecordClass = "Game.Core.SaveData";
inline constexpr const char* kObjectEntryClass = "Game.Core.SaveObjectEntry";
inline constexpr const char* kIntEntryClass = "Game.Core.SaveIntEntry";

// The record's four members, in the order they are written.
inline constexpr const char* kVersion = "version";
inline constexpr const char* kRevision = "revision";
inline constexpr const char* kObjectEntries = "objectEntries";
inline constexpr const char* kIntEntries = "intEntries";

// The members of both entry classes.
inline constexpr const char* kEntryKey = "key";
inline constexpr const char* kEntryValue = "value";
} // namespace Game::Core::SaveStreamNames
