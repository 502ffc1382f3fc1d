#pragma once
// Clips fed by a download stream. The kit opens such a clip by name, so a stream is
// registered in a table and the kit is given the stream's handle number as text; the
// kit's file callbacks look the number up again, and an unknown or malformed name is
// refused instead of being taken for an address. The open handle holds a reference on
// its stream until it is closed. Also: the sound type a URL's extension names, and URLs
// written into logs without their user info.

#include <cstdint>
#include <string>

#include "Platform/SoundKit/SoundKit.h"

class IWWWStream;

namespace AudioWebStream
{
// Adds a reference on the stream and answers its name text for the kit ("webstream:N",
// N never reused).
std::string Register(IWWWStream* stream);
// Forgets the name and drops the table's reference; handles already open keep theirs.
void Unregister(const std::string& name);

// The kit's file callbacks for registered streams (called on the kit's decoding threads).
FMOD::RESULT Open(const char* name, unsigned* fileSize, void** handle, void** userData);
FMOD::RESULT Close(void* handle);
FMOD::RESULT Read(void* handle, void* buffer, unsigned byteCount, unsigned* bytesRead);
FMOD::RESULT Seek(void* handle, unsigned position);

// Open waits for the stream's size in 1 ms pauses for at most 5 s of real time. Tests
// replace the clock (seconds) and the pause; null puts back the time manager's real time
// and the thread sleep.
typedef double (*RealtimeHook)();
typedef void (*PauseHook)();
void SetWaitHooks(RealtimeHook realtime, PauseHook pause);
} // namespace AudioWebStream

// The sound types a URL's extension can name.
enum WebSoundType : int
{
    kWebSoundTypeUnknown = 0,
    kWebSoundTypeIT = 10,
    kWebSoundTypeMOD = 12,
    kWebSoundTypeMPEG = 13,
    kWebSoundTypeOGGVorbis = 14,
    kWebSoundTypeRaw = 16,
    kWebSoundTypeS3M = 17,
    kWebSoundTypeWAV = 20,
    kWebSoundTypeXM = 21,
};

// The sound type of the extension of the URL's last path component, in any case:
// ogg 14, mp2/mp3 13, wav 20, it 10, xm 21, s3m 17, mod 12; anything else, no extension
// or a query or fragment after it, 0.
int GetAudioTypeFromURL(const char* url);

// The URL without the user info (name and password) of its authority; the rest, query
// included, as given.
std::string URLWithoutUserInfo(const char* url);

// The sound type a web-stream clip is set up with: the given one, or the URL's when it
// is 0. 0 when it cannot be known or a tracker type is to be streamed; both are logged
// as errors with the clip's instance ID (the URL without its user info).
int ResolveWebStreamSoundType(const char* url, int soundType, bool streamed, int instanceID);
