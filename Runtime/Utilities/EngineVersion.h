#pragma once
// Engine version numbers of the form major.minor.patch, a release-type letter and a
// release number ("2017.1.0f3"), and the build's own identity texts.

#include <cstdint>

enum EngineReleaseType : int32_t
{
    kEngineReleaseAlpha = 0,         // "a"
    kEngineReleaseBeta = 1,          // "b"
    kEngineReleaseFinal = 2,         // "f", or no letter
    kEngineReleasePatch = 3,         // "p"
    kEngineReleaseExperimental = 4,  // "x"
};

struct EngineVersion
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;

    bool operator==(const EngineVersion& other) const = default;
};

// Field by field, the first field that differs decides.
bool operator<(const EngineVersion& a, const EngineVersion& b);

// Clears the record and fills it from the text. A malformed text logs one error and
// leaves the components read so far. Returns the position where parsing stopped.
const char* ParseEngineVersion(EngineVersion& version, const char* text);

const char* GetBuildBranchName();
// The engine version, a blank and the source revision in parentheses.
const char* GetEngineVersionWithRevision();
// The engine version and the source revision joined by an underscore.
const char* GetEngineVersionAndRevision();
