#pragma once
// The process arguments, kept for the whole run. Options are written with one dash and
// match ASCII case-insensitively ("-batchmode", "-BATCHMODE"); the values of an option
// are the arguments after it up to the next option, where a dash followed by a digit
// (a negative number) or a dash alone is a value.

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

// Keeps argc and argv (the array must live as long as the process, as main's does),
// sets the global switches and the log's stack-trace overrides.
void ParseCommandLine(int argc, const char* const* argv);
// Forgets the arguments and clears the switches (tests).
void ResetCommandLine();

int GetCommandLineArgumentCount();
const char* const* GetCommandLineArguments();

// True when "-name" is among the arguments (the program path at index 0 included).
bool HasArgument(const char* name);
// The values after the first occurrence of "-name"; empty when absent or without value.
dynamic_array<core::string> GetValuesForArgument(const char* name);
core::string GetFirstValueForArgument(const char* name);
// The first value as it stands in the argument array, or null. Allocates nothing, for
// callers that run while the memory manager is being set up ("debugallocator").
const char* FindFirstValueForArgument(const char* name);

namespace command_line_detail
{
// "-batchmode", read in place: several callbacks of every frame ask for it.
inline constinit bool s_Batchmode = false;
}
inline bool IsBatchmode() { return command_line_detail::s_Batchmode; }
inline void SetBatchmode(bool batchmode) { command_line_detail::s_Batchmode = batchmode; }
// "-headless", or both "-batchmode" and "-nographics", or the boot key "headless".
bool IsHeadless();
bool IsNoGraphics();
bool IsRunningTests();
bool IsAutomated();
// False in batch mode, automated runs and test runs.
bool IsHumanControllingUs();

// Two questions that always answer false here, so their callers take the normal path:
// whether to skip creating the built-in default textures and device states, and
// whether the audio output should use its alternative mode.
bool ShouldSkipDefaultResourceCreation();
bool ShouldUseAlternativeAudioOutput();
