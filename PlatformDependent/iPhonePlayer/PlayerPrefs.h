#pragma once
// Player preferences: the engine's small persistent key/value store over the standard
// user defaults. Keys have every "@" replaced by "_". Ints are stored as integer
// numbers, floats as float numbers, strings as strings; a read of another kind than
// the one stored gives the caller's default. Writes reach the disk at Sync.

#include <string>

#include "Runtime/Utilities/CoreString.h"

namespace PlayerPrefs
{
std::string MakeKey(const core::string& key);

bool SetInt(const core::string& key, int value);
bool SetFloat(const core::string& key, float value);
bool SetString(const core::string& key, const core::string& value);

// An integer number of any width reads truncated to 32 bits.
int GetInt(const core::string& key, int defaultValue = 0);
float GetFloat(const core::string& key, float defaultValue = 0.0f);
// A new string: the stored text or a copy of the default.
core::string GetString(const core::string& key, const core::string& defaultValue = core::string());

// True when anything is stored under the key, whatever its kind.
bool HasKey(const core::string& key);
void DeleteKey(const core::string& key);
// Asks for the removal of every key of the defaults; the caller syncs afterwards.
void DeleteAll();
// Writes the store to disk; a failure is logged.
void Sync();
} // namespace PlayerPrefs
