#pragma once
// The sound kit: a software mixer of interleaved float blocks. A system owns channel
// groups (a tree under the master group), channels that play sounds or DSP units, and
// DSP units joined by connections. Every block is pulled from the output unit: each
// unit first mixes its inputs (each scaled by its connection's mix level), then runs
// its own processing unless it is bypassed or inactive. A group's fader unit applies
// the group's volume; units added to a group run after the units added before them.
//
// Nothing reaches a sound card: the device output is pulled by Pump (tests) or by the
// mixer thread (the player) and can keep what it mixed for the caller to read; the WAV
// writer output writes the mix to a file. Every call returns a result code, 0 for
// success; ResultText gives its text.

#include <cstdint>
#include <vector>

namespace FMOD
{
enum RESULT : int
{
    OK = 0,
    ERR_CHANNEL_ALLOC = 10,
    ERR_FILE_BAD = 19,
    ERR_FILE_COULDNOTSEEK = 20,
    ERR_FILE_EOF = 22,
    ERR_FILE_NOTFOUND = 23,
    ERR_FORMAT = 25,
    ERR_HTTP_TIMEOUT = 30,
    ERR_INITIALIZED = 31,
    ERR_INVALID_PARAM = 33,
    ERR_INVALID_FLOAT = 35,
    ERR_INVALID_HANDLE = 36,
    ERR_INVALID_POSITION = 37,
    ERR_MEMORY = 43,
    ERR_NOTREADY = 54,
    ERR_OUTPUT_INIT = 60,
    ERR_UNINITIALIZED = 77,
    ERR_UNSUPPORTED = 80,
};
inline constexpr int kResultCodeCount = 96;

// The text of a result code; codes above the table read "Unknown error.".
const char* ResultText(RESULT result);

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;
class Output;

enum OUTPUTTYPE : int
{
    OUTPUTTYPE_AUTODETECT = 0,
    OUTPUTTYPE_DEVICE = 1,     // the imitated sound device, with the driver list
    OUTPUTTYPE_NOSOUND = 2,    // a single silent driver
    OUTPUTTYPE_WAVWRITER = 3,  // writes the mix to the file set with setWavWriterPath
};

enum SOUND_FORMAT : int
{
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
    SOUND_FORMAT_VORBIS = 6,
};

enum SOUND_TYPE : int
{
    SOUND_TYPE_UNKNOWN = 0,
    SOUND_TYPE_WAV = 1,
    SOUND_TYPE_BANK = 2,
    SOUND_TYPE_OGGVORBIS = 3,
    SOUND_TYPE_RAW = 4,
};

enum OPENSTATE : int
{
    OPENSTATE_READY = 0,
    OPENSTATE_LOADING = 1,
    OPENSTATE_ERROR = 2,
};

enum DELAYTYPE : int
{
    DELAYTYPE_DSPCLOCK_END = 0,
    DELAYTYPE_DSPCLOCK_START = 1,
    DELAYTYPE_DSPCLOCK_PAUSE = 2,
};

enum CHANNEL_CALLBACKTYPE : int
{
    CHANNEL_CALLBACKTYPE_END = 0,
};

enum SYSTEM_CALLBACKTYPE : int
{
    SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

enum DSP_TYPE : int
{
    DSP_TYPE_UNKNOWN = 0,
    DSP_TYPE_MIXER = 1,       // passes its mixed inputs on
    DSP_TYPE_LOWPASS = 3,     // "FMOD Lowpass": cutoff Hz, resonance Q
    DSP_TYPE_HIGHPASS = 5,    // "FMOD Highpass": cutoff Hz, resonance Q
    DSP_TYPE_ECHO = 6,        // "FMOD Echo": delay ms, decay, max channels, dry, wet
    DSP_TYPE_DISTORTION = 8,  // "FMOD Distortion": level (passes its input on)
    DSP_TYPE_CHORUS = 12,     // "FMOD Chorus": dry, three wet taps, delay, rate, depth, feedback (passes on)
    DSP_TYPE_SFXREVERB = 17,  // "SFX Reverb": the 14 reverb values (passes on)
};

// Windows of the spectrum analysis.
enum DSP_FFT_WINDOW : int
{
    DSP_FFT_WINDOW_RECT = 0,
    DSP_FFT_WINDOW_TRIANGLE = 1,
    DSP_FFT_WINDOW_HAMMING = 2,
    DSP_FFT_WINDOW_HANNING = 3,
    DSP_FFT_WINDOW_BLACKMAN = 4,
    DSP_FFT_WINDOW_BLACKMANHARRIS = 5,
};

enum TIMEUNIT : unsigned
{
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,
    TIMEUNIT_PCMBYTES = 4,
    TIMEUNIT_RAWBYTES = 8,
};

// Sound open modes (bits).
inline constexpr unsigned MODE_DEFAULT = 0;
inline constexpr unsigned MODE_LOOP_OFF = 0x1;
inline constexpr unsigned MODE_LOOP_NORMAL = 0x2;
inline constexpr unsigned MODE_3D = 0x10;        // kept; positioning is left out
inline constexpr unsigned MODE_HARDWARE = 0x20;  // kept; every voice is mixed in software
inline constexpr unsigned MODE_SOFTWARE = 0x40;
inline constexpr unsigned MODE_CREATESTREAM = 0x80;
inline constexpr unsigned MODE_CREATESAMPLE = 0x100;
inline constexpr unsigned MODE_CREATECOMPRESSEDSAMPLE = 0x200;  // decoded at open like a sample
inline constexpr unsigned MODE_OPENUSER = 0x400;  // no data: the exinfo's read callback gives the samples
inline constexpr unsigned MODE_OPENMEMORY = 0x800;
inline constexpr unsigned MODE_OPENRAW = 0x1000;  // the bytes are samples in the exinfo's format
inline constexpr unsigned MODE_ACCURATETIME = 0x4000;
inline constexpr unsigned MODE_NONBLOCKING = 0x10000;
inline constexpr unsigned MODE_IGNORETAGS = 0x2000000;  // kept; the kit reads no tags

struct GUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

struct VECTOR
{
    float x, y, z;
};

typedef RESULT (*FILE_OPENCALLBACK)(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
typedef RESULT (*FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef RESULT (*FILE_READCALLBACK)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
typedef RESULT (*FILE_SEEKCALLBACK)(void* handle, unsigned pos, void* userdata);
typedef RESULT (*SOUND_PCMREADCALLBACK)(Sound* sound, void* data, unsigned datalen);
typedef RESULT (*SOUND_PCMSETPOSCALLBACK)(Sound* sound, int subsound, unsigned position, TIMEUNIT postype);

struct CREATESOUNDEXINFO
{
    int cbsize;
    unsigned length;      // bytes of memory data (MODE_OPENMEMORY)
    unsigned fileoffset;  // where the sound starts inside the file or memory
    int numchannels;      // raw data only
    int defaultfrequency; // raw data only
    SOUND_FORMAT format;  // raw data only
    SOUND_TYPE suggestedsoundtype;
    void* userdata;
    // MODE_OPENUSER: the length is in bytes of the format (a stream may give every bit
    // set for an open end); the read callback is asked for decodebuffersize bytes at a
    // time (16384 when 0), a sample's whole length at open, a stream's as it plays. The
    // position callback hears where a looping stream starts again.
    unsigned decodebuffersize;
    SOUND_PCMREADCALLBACK pcmreadcallback;
    SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    // When useropen is set the sound's file is read through these four in place of the
    // system's file hooks.
    FILE_OPENCALLBACK useropen;
    FILE_CLOSECALLBACK userclose;
    FILE_READCALLBACK userread;
    FILE_SEEKCALLBACK userseek;
};

struct ADVANCEDSETTINGS
{
    int cbsize;
    unsigned streamThreadStackSize;
    unsigned mixerThreadStackSize;
    uint8_t reserved[116];
};

struct REVERB_PROPERTIES
{
    int instance;
    int environment;
    float environmentSize;
    float diffusion;
    int room;
    int roomHF;
    int roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay;
    float hfReference;
    float lfReference;
    float roomRolloffFactor;
    float diffusionPercent;
    float densityPercent;
    unsigned flags;
};

struct REVERB_CHANNELPROPERTIES
{
    int direct;
    int room;
    unsigned flags;
    DSP* connectionPoint;
};

// What a DSP unit's callbacks receive: the unit and the data its create callback kept.
struct DSP_STATE
{
    DSP* instance;
    void* plugindata;
};

struct DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

typedef RESULT (*DSP_CREATECALLBACK)(DSP_STATE* state);
typedef RESULT (*DSP_RELEASECALLBACK)(DSP_STATE* state);
typedef RESULT (*DSP_RESETCALLBACK)(DSP_STATE* state);
// Runs on the mixer's thread: length frames of inchannels interleaved floats in, of
// outchannels out.
typedef RESULT (*DSP_READCALLBACK)(DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned length, int inchannels, int outchannels);
typedef RESULT (*DSP_SETPOSITIONCALLBACK)(DSP_STATE* state, unsigned position);
typedef RESULT (*DSP_SETPARAMCALLBACK)(DSP_STATE* state, int index, float value);
typedef RESULT (*DSP_GETPARAMCALLBACK)(DSP_STATE* state, int index, float* value, char* valuestr);

struct DSP_DESCRIPTION
{
    char name[32];
    unsigned version;
    int channels;
    DSP_CREATECALLBACK create;
    DSP_RELEASECALLBACK release;
    DSP_RESETCALLBACK reset;
    DSP_READCALLBACK read;
    DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    DSP_PARAMETERDESC* paramdesc;
    DSP_SETPARAMCALLBACK setparameter;
    DSP_GETPARAMCALLBACK getparameter;
    void* userdata;  // becomes the unit's user data
};

// An output plug-in: its drivers and an init callback told the mix's state.
struct OUTPUT_STATE
{
    void* plugindata;
};
typedef RESULT (*OUTPUT_INITCALLBACK)(OUTPUT_STATE* state, int driver, int rate, int channels, SOUND_FORMAT* format);

struct OUTPUT_DESCRIPTION
{
    const char* name;
    unsigned version;
    int polling;
    int numDrivers;
    const char* driverName;
    OUTPUT_INITCALLBACK init;
};

typedef RESULT (*SYSTEM_CALLBACK)(System* system, SYSTEM_CALLBACKTYPE type, void* data1, void* data2);
typedef RESULT (*CHANNEL_CALLBACK)(Channel* channel, CHANNEL_CALLBACKTYPE type, void* data1, void* data2);
typedef float (*ROLLOFF_CALLBACK)(Channel* channel, float distance);


// Memory type bits handed to the memory hooks.
inline constexpr unsigned MEMORY_NORMAL = 0x0;
inline constexpr unsigned MEMORY_STREAM_FILE = 0x1;
inline constexpr unsigned MEMORY_STREAM_DECODE = 0x2;
inline constexpr unsigned MEMORY_SAMPLEDATA = 0x4;
inline constexpr unsigned MEMORY_DSP_BUFFER = 0x8;
inline constexpr unsigned MEMORY_ALL = 0xFFFFFFFF;

typedef void* (*MEMORY_ALLOCCALLBACK)(unsigned size, unsigned type);
typedef void* (*MEMORY_REALLOCCALLBACK)(void* block, unsigned size, unsigned type);
typedef void (*MEMORY_FREECALLBACK)(void* block, unsigned type);

// Sample and buffer memory of every system goes through the hooks; null restores the
// heap. Refused (ERR_INITIALIZED) while a system exists, and with a pool (unsupported).
RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOCCALLBACK alloc, MEMORY_REALLOCCALLBACK realloc, MEMORY_FREECALLBACK free,
                         unsigned typeFlags);
// The debug level is kept; the kit writes no debug output whatever its value.
RESULT Debug_GetLevel(unsigned* level);
RESULT Debug_SetLevel(unsigned level);

RESULT System_Create(System** system);

inline constexpr unsigned kVersion = 0x00010000;
} // namespace FMOD

#include "Platform/SoundKit/SoundKitObjects.h"
