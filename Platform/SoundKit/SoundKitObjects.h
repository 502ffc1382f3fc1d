#pragma once
// The sound kit's objects. Every operation takes the system's mixer lock, so calls from
// the main thread and the mixer thread's block never overlap; the lock is recursive, so
// a DSP callback running inside a block may call the kit again. Callbacks that the kit
// makes into its user from update (channel ends, device-list changes) run without it.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FMOD
{
class DSPConnection
{
public:
    RESULT setMix(float volume);
    RESULT getMix(float* volume);
    RESULT getInput(DSP** input);
    RESULT getOutput(DSP** output);

private:
    friend class DSP;
    friend class System;
    friend class ChannelGroup;
    friend class Channel;
    DSP* m_Input = nullptr;
    DSP* m_Output = nullptr;
    float m_Mix = 1.0f;
};

class DSP
{
public:
    RESULT release();
    RESULT addInput(DSP* input, DSPConnection** connection);
    RESULT disconnectFrom(DSP* other);
    RESULT disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of wherever it sits; what fed it then feeds what it fed.
    RESULT remove();
    RESULT getNumInputs(int* count);
    RESULT getNumOutputs(int* count);
    RESULT getInput(int index, DSP** input, DSPConnection** connection);
    RESULT getOutput(int index, DSP** output, DSPConnection** connection);
    RESULT setActive(bool active);
    RESULT getActive(bool* active);
    RESULT setBypass(bool bypass);
    RESULT getBypass(bool* bypass);
    RESULT reset();
    RESULT setParameter(int index, float value);
    RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    RESULT getNumParameters(int* count);
    RESULT getInfo(char* name, unsigned* version, int* channels, int* configwidth, int* configheight);
    RESULT setUserData(void* userdata);
    RESULT getUserData(void** userdata);
    RESULT getSystemObject(System** system);

private:
    friend class System;
    friend class ChannelGroup;
    friend class Channel;
    friend class DSPConnection;
    enum Kind
    {
        kCustom,
        kMixer,
        kFader,
        kChannelUnit,
        kOutputUnit,
    };
    DSP(System& system, Kind kind) : m_System(&system), m_Kind(kind) {}
    void DisconnectAllLocked(bool inputs, bool outputs);
    void RemoveLocked();
    DSPConnection* ConnectLocked(DSP* input);
    // Takes the place of a chain's head: the unit leaves where it was, feeds what the head
    // fed and is fed by the head; the connection from the head.
    DSPConnection* TakeHeadPlaceLocked(DSP& head);

    System* m_System;
    Kind m_Kind;
    DSP_DESCRIPTION m_Description{};
    DSP_STATE m_State{};
    std::vector<DSPConnection*> m_Inputs;
    std::vector<DSPConnection*> m_Outputs;
    std::vector<float> m_Parameters;
    std::vector<float> m_Buffer;
    std::vector<float> m_Scratch;
    uint64_t m_MixedBlock = 0;
    ChannelGroup* m_Group = nullptr;    // the group whose chain holds the unit, or whose fader it is
    Channel* m_Channel = nullptr;       // the channel of a channel unit
    Channel* m_ChainOf = nullptr;       // the channel whose chain holds the unit
    Channel* m_PlayedBy = nullptr;      // the channel that plays this unit as its sound
    void* m_UserData = nullptr;
    bool m_Bypass = false;
    bool m_Active = true;
};

class ChannelGroup
{
public:
    RESULT release();
    // Moves the child here from its former parent.
    RESULT addGroup(ChannelGroup* child);
    RESULT getParentGroup(ChannelGroup** parent);
    RESULT getNumGroups(int* count);
    RESULT getGroup(int index, ChannelGroup** group);
    // The unit runs after every unit added to the group before it.
    RESULT addDSP(DSP* dsp, DSPConnection** connection);
    // The last unit of the group's chain: the one whose output leaves the group.
    RESULT getDSPHead(DSP** dsp);
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume);
    RESULT setPitch(float pitch);
    RESULT getPitch(float* pitch);
    RESULT setMute(bool mute);
    RESULT getMute(bool* mute);
    RESULT setPaused(bool paused);
    RESULT getPaused(bool* paused);
    RESULT setAudibilityFactor(float factor);
    RESULT getAudibilityFactor(float* factor);
    RESULT getName(char* name, int namelen);
    RESULT getNumChannels(int* count);
    // The index-th channel that plays in the group, in the kit's channel order.
    RESULT getChannel(int index, Channel** channel);
    RESULT stop();
    // The magnitudes of the first numvalues bins of a transform over the last
    // 2 × numvalues frames of one output channel, windowed: a full-scale sine on a bin
    // reads 1, a constant its value in bin 0. Only the master group keeps that history; numvalues is a power of two
    // from 64 to 8192.
    RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, DSP_FFT_WINDOW windowtype);

private:
    friend class System;
    friend class Channel;
    friend class DSP;
    explicit ChannelGroup(System& system) : m_System(&system) {}
    DSP* HeadLocked() const { return m_Chain.empty() ? m_Fader : m_Chain.back(); }
    float EffectivePitchLocked() const;
    bool EffectivePausedLocked() const;

    System* m_System;
    std::string m_Name;
    DSP* m_Fader = nullptr;
    std::vector<DSP*> m_Chain;
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Children;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_Audibility = 1.0f;
    bool m_Mute = false;
    bool m_Paused = false;
    bool m_IsMaster = false;
};

class Sound
{
public:
    RESULT release();
    // state, the percentage buffered and whether the stream starves.
    RESULT getOpenState(OPENSTATE* state, unsigned* percentbuffered, bool* starving);
    RESULT getNumSubSounds(int* count);
    RESULT getSubSound(int index, Sound** subsound);
    RESULT getLength(unsigned* length, TIMEUNIT unit);
    RESULT getFormat(SOUND_TYPE* type, SOUND_FORMAT* format, int* channels, int* bits);
    RESULT getDefaults(float* frequency, int* priority);
    RESULT setDefaults(float frequency, int priority);
    RESULT setLoopPoints(unsigned loopstart, TIMEUNIT startunit, unsigned loopend, TIMEUNIT endunit);
    RESULT getLoopPoints(unsigned* loopstart, TIMEUNIT startunit, unsigned* loopend, TIMEUNIT endunit);
    RESULT setMode(unsigned mode);
    RESULT getMode(unsigned* mode);
    RESULT setUserData(void* userdata);
    RESULT getUserData(void** userdata);
    // Copies decoded frames from the frame offset; the count copied comes back.
    RESULT readFrames(unsigned offset, float* destination, unsigned frames, unsigned* copied);

private:
    friend class System;
    friend class Channel;
    explicit Sound(System& system) : m_System(&system) {}
    void FreeDataLocked();
    // Asks the read callback for the next chunk of a user sound, from frame held on,
    // and appends it decoded.
    RESULT DecodeUserChunkLocked(size_t held, std::vector<float>& into);
    // A user stream: lets go of the frames before first and decodes until the window
    // holds last, as far as the callback delivers; whether it holds first to last.
    bool FillUserStreamLocked(size_t first, size_t last);
    // A user stream starting again at the frame: the window empties and the position
    // callback hears of it.
    void RestartUserStreamLocked(size_t frame);
    const float* FrameLocked(size_t frame) const
    {
        return m_UserStream ? m_Window.data() + (frame - m_WindowStart) * static_cast<size_t>(m_Channels)
                            : m_Data + frame * static_cast<size_t>(m_Channels);
    }

    System* m_System;
    float* m_Data = nullptr;
    size_t m_Frames = 0;
    int m_Channels = 0;
    float m_Frequency = 0;
    int m_Priority = 128;
    SOUND_TYPE m_Type = SOUND_TYPE_UNKNOWN;
    SOUND_FORMAT m_Format = SOUND_FORMAT_NONE;
    OPENSTATE m_OpenState = OPENSTATE_READY;
    bool m_Stream = false;
    bool m_IsContainer = false;
    unsigned m_Mode = 0;
    size_t m_LoopStart = 0;
    size_t m_LoopEnd = 0;  // last frame of the loop
    std::vector<Sound*> m_SubSounds;
    Sound* m_Parent = nullptr;
    void* m_UserData = nullptr;
    // A user stream keeps a window of decoded frames from m_WindowStart on; the frames
    // played are dropped from its front.
    bool m_UserStream = false;
    SOUND_PCMREADCALLBACK m_PCMRead = nullptr;
    SOUND_PCMSETPOSCALLBACK m_PCMSetPosition = nullptr;
    unsigned m_DecodeBytes = 16384;
    std::vector<float> m_Window;
    size_t m_WindowStart = 0;
    std::vector<uint8_t> m_DecodeScratch;
};

class Channel
{
public:
    RESULT stop();
    RESULT isPlaying(bool* playing);
    RESULT isVirtual(bool* isvirtual);
    RESULT setPaused(bool paused);
    RESULT getPaused(bool* paused);
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume);
    RESULT setFrequency(float frequency);
    RESULT getFrequency(float* frequency);
    RESULT setPan(float pan);
    RESULT setMute(bool mute);
    RESULT getMute(bool* mute);
    RESULT setPriority(int priority);
    RESULT getPriority(int* priority);
    RESULT setMode(unsigned mode);
    RESULT setLoopCount(int count);
    RESULT setPosition(unsigned position, TIMEUNIT unit);
    RESULT getPosition(unsigned* position, TIMEUNIT unit);
    // A DSP-clock value as its two words.
    RESULT setDelay(DELAYTYPE type, unsigned clockHigh, unsigned clockLow);
    RESULT getDelay(DELAYTYPE type, unsigned* clockHigh, unsigned* clockLow);
    RESULT setChannelGroup(ChannelGroup* group);
    RESULT getChannelGroup(ChannelGroup** group);
    RESULT setReverbProperties(const REVERB_CHANNELPROPERTIES* properties);
    RESULT getReverbProperties(REVERB_CHANNELPROPERTIES* properties);
    RESULT set3DAttributes(const VECTOR* position, const VECTOR* velocity);
    RESULT set3DMinMaxDistance(float minimum, float maximum);
    RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    RESULT set3DPanLevel(float level);
    RESULT get3DPanLevel(float* level);
    RESULT get3DMinMaxDistance(float* minimum, float* maximum);
    RESULT set3DSpread(float angle);
    // The one callback; its end notice comes from update, and from inside stop.
    RESULT setCallback(CHANNEL_CALLBACK callback);
    RESULT setUserData(void* userdata);
    RESULT getUserData(void** userdata);
    RESULT getCurrentSound(Sound** sound);
    // The unit runs between the channel and its group, after every unit added to the
    // channel before it; it leaves the chain when the channel ends.
    RESULT addDSP(DSP* dsp, DSPConnection** connection);
    // The last unit of the channel's chain: the one whose output feeds the group.
    RESULT getDSPHead(DSP** dsp);
    RESULT getIndex(int* index);

private:
    friend class System;
    friend class DSP;
    friend class ChannelGroup;
    Channel(System& system, int index) : m_System(&system), m_Index(index) {}
    DSP* HeadLocked() const { return m_Chain.empty() ? m_Unit : m_Chain.back(); }
    // Feeds the group from the head of the chain, and only the group.
    void ConnectToGroupLocked(ChannelGroup* group);
    void ResetLocked();
    // Leaves the mix; false when the slot was not playing.
    bool EndLocked();
    void RenderLocked(float* buffer, unsigned frames, int channels, uint64_t clock, bool fromSound);
    // Plays the sound into the frames [begin, stop) of the block at the gain; the frame up
    // to which it played comes back, before stop when it ran out (ended) or a user
    // stream's callback had nothing yet.
    unsigned RenderSoundLocked(Sound& sound, double rate, float* buffer, unsigned begin, unsigned stop, int channels, float gain, bool& ended);
    // A looping position past the loop's end brought back into it.
    static double WrapIntoLoop(double position, double loopStart, double span);

    System* m_System;
    int m_Index;
    bool m_InUse = false;
    bool m_EndPending = false;
    // Reached its end during the block being mixed; ended once the block is done.
    bool m_RanOut = false;
    Sound* m_Sound = nullptr;
    DSP* m_Source = nullptr;  // a unit played as the sound
    ChannelGroup* m_Group = nullptr;
    DSP* m_Unit = nullptr;
    std::vector<DSP*> m_Chain;
    float m_Volume = 1.0f;
    float m_Frequency = 0;
    float m_Pan = 0;
    bool m_Paused = false;
    bool m_Mute = false;
    int m_Priority = 128;
    unsigned m_Mode = 0;
    int m_LoopCount = -1;
    double m_Position = 0;
    uint64_t m_StartClock = 0;
    uint64_t m_EndClock = 0;
    uint64_t m_PauseClock = 0;
    CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
    bool m_Notifying = false;  // inside its end notice: the user data stays readable and writable
    REVERB_CHANNELPROPERTIES m_Reverb{};
    VECTOR m_Position3D{};
    VECTOR m_Velocity3D{};
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    float m_ConeInside = 360.0f;
    float m_ConeOutside = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    float m_PanLevel = 1.0f;
    float m_Spread = 0;
};

// A 3D reverb: its properties and place are kept; it adds nothing to the mix.
class Reverb
{
public:
    RESULT release();
    RESULT setProperties(const REVERB_PROPERTIES* properties);
    RESULT getProperties(REVERB_PROPERTIES* properties);
    RESULT set3DAttributes(const VECTOR* position, float minDistance, float maxDistance);
    RESULT get3DAttributes(VECTOR* position, float* minDistance, float* maxDistance);
    RESULT setActive(bool active);
    RESULT getActive(bool* active);

private:
    friend class System;
    explicit Reverb(System& system) : m_System(&system) {}
    System* m_System;
    REVERB_PROPERTIES m_Properties{};
    VECTOR m_Position{};
    float m_MinDistance = 0;
    float m_MaxDistance = 0;
    bool m_Active = true;
};

// An output made from a registered output plug-in.
class Output
{
public:
    RESULT release();

private:
    friend class System;
    explicit Output(System& system) : m_System(&system) {}
    System* m_System;
    OUTPUT_STATE m_State{};
};

class System
{
public:
    RESULT release();
    RESULT init(int maxchannels, unsigned flags, void* extradriverdata);
    // Stops mixing and frees what the system made; the system can be initialised again.
    RESULT close();
    RESULT update();

    RESULT setOutput(OUTPUTTYPE output);
    RESULT getOutput(OUTPUTTYPE* output);
    RESULT getNumDrivers(int* count);
    RESULT getDriver(int* driver);
    // On a running system the output restarts on the driver (ERR_OUTPUT_INIT keeps none).
    RESULT setDriver(int driver);
    RESULT getDriverInfo(int id, char* name, int namelen, GUID* guid);
    RESULT getDriverCaps(int id, unsigned* caps, int* controlpaneloutputrate, int* controlpanelspeakermode);
    RESULT setSpeakerMode(int speakermode);
    RESULT getSpeakerMode(int* speakermode);
    RESULT setDSPBufferSize(unsigned bufferlength, int numbuffers);
    RESULT getDSPBufferSize(unsigned* bufferlength, int* numbuffers);
    RESULT setSoftwareFormat(int samplerate, SOUND_FORMAT format, int numoutputchannels, int maxinputchannels, int resampler);
    RESULT getSoftwareFormat(int* samplerate, SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels, int* resampler,
                             int* bits);
    RESULT setSoftwareChannels(int count);
    RESULT getSoftwareChannels(int* count);
    RESULT setAdvancedSettings(ADVANCEDSETTINGS* settings);
    RESULT setStreamBufferSize(unsigned size, TIMEUNIT unit);
    RESULT setCallback(SYSTEM_CALLBACK callback);
    RESULT set3DRolloffCallback(ROLLOFF_CALLBACK callback);
    RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    RESULT set3DListenerAttributes(int listener, const VECTOR* position, const VECTOR* velocity, const VECTOR* forward, const VECTOR* up);
    RESULT get3DListenerAttributes(int listener, VECTOR* position, VECTOR* velocity, VECTOR* forward, VECTOR* up);
    RESULT setFileSystem(FILE_OPENCALLBACK open, FILE_CLOSECALLBACK close, FILE_READCALLBACK read, FILE_SEEKCALLBACK seek, int blockalign);
    RESULT getVersion(unsigned* version);
    RESULT getDSPClock(unsigned* high, unsigned* low);
    RESULT registerOutput(const OUTPUT_DESCRIPTION* description, unsigned* handle);
    RESULT createOutput(unsigned handle, Output** output);

    RESULT getMasterChannelGroup(ChannelGroup** group);
    RESULT createChannelGroup(const char* name, ChannelGroup** group);
    RESULT createDSP(const DSP_DESCRIPTION* description, DSP** dsp);
    RESULT createDSPByType(DSP_TYPE type, DSP** dsp);
    // A file name, or the bytes themselves with MODE_OPENMEMORY. With MODE_NONBLOCKING
    // the sound stays loading until the next update.
    RESULT createSound(const char* nameOrData, unsigned mode, CREATESOUNDEXINFO* exinfo, Sound** sound);
    RESULT createStream(const char* nameOrData, unsigned mode, CREATESOUNDEXINFO* exinfo, Sound** sound);
    RESULT createReverb(Reverb** reverb);
    // channelIndex -1 takes a free channel; the channel joins the master group.
    RESULT playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    RESULT playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
    RESULT getChannelsPlaying(int* count);
    RESULT setUserData(void* userdata);
    RESULT getUserData(void** userdata);

    // Mixes whole DSP blocks of at least frames frames, as the mixer thread would; the
    // count mixed comes back. Only without a mixer thread.
    RESULT Pump(unsigned frames, unsigned* mixed = nullptr);
    // Whether the device output keeps the frames it mixes, and taking them (interleaved).
    RESULT setOutputCapture(bool capture);
    RESULT takeCapturedOutput(std::vector<float>& frames);
    RESULT setWavWriterPath(const char* path);
    // Blocks until the DSP clock reaches the value or mixing stops (mixer thread only).
    RESULT waitForDSPClock(uint64_t clock);
    bool hasMixerThread() const { return m_MixerThread.joinable(); }

    ~System();

private:
    friend class DSP;
    friend class ChannelGroup;
    friend class Sound;
    friend class Channel;
    friend class Reverb;
    friend class Output;
    friend class DSPConnection;
    friend RESULT System_Create(System** system);
    System();

    struct RegisteredOutput
    {
        OUTPUT_DESCRIPTION description;
        std::string name;
        std::string driverName;
    };

    int OutputChannelsLocked() const;
    RESULT StartOutputLocked();
    void StopOutputLocked();
    void MixBlockLocked();
    void KeepSpectrumHistoryLocked(const float* mixed, size_t frames, int channels);
    float* PullLocked(DSP* dsp);
    DSP* NewUnitLocked(DSP::Kind kind);
    void DestroyUnitLocked(DSP* dsp);
    void DestroyGroupLocked(ChannelGroup* group);
    void DestroySoundLocked(Sound* sound);
    RESULT OpenSoundLocked(const char* nameOrData, unsigned mode, CREATESOUNDEXINFO* exinfo, bool stream, Sound** out);
    RESULT OpenUserSoundLocked(unsigned mode, const CREATESOUNDEXINFO& exinfo, bool stream, Sound** out);
    RESULT ReadFileLocked(const char* name, unsigned offset, const CREATESOUNDEXINFO* exinfo, std::vector<uint8_t>& bytes);
    RESULT PlayLocked(int channelIndex, Sound* sound, DSP* source, bool paused, Channel** out);
    void StartMixerThread();
    void StopMixerThread();
    void MixerThreadMain();
    void* AllocateBlock(size_t size, unsigned type);
    void FreeBlock(void* block, unsigned type);

    mutable std::recursive_mutex m_Lock;
    bool m_Initialized = false;
    OUTPUTTYPE m_OutputType = OUTPUTTYPE_AUTODETECT;
    OUTPUTTYPE m_ActiveOutput = OUTPUTTYPE_AUTODETECT;
    int m_Driver = 0;
    int m_SpeakerMode = 2;
    unsigned m_DSPBufferLength = 1024;
    int m_DSPBufferCount = 4;
    int m_SampleRate = 48000;
    SOUND_FORMAT m_Format = SOUND_FORMAT_PCMFLOAT;
    int m_OutputChannels = 0;
    int m_MaxInputChannels = 6;
    int m_Resampler = 1;
    int m_SoftwareChannels = 64;
    unsigned m_StreamBufferSize = 16384;
    SYSTEM_CALLBACK m_Callback = nullptr;
    ROLLOFF_CALLBACK m_Rolloff = nullptr;
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    VECTOR m_Listener[4][4] = {};
    FILE_OPENCALLBACK m_FileOpen = nullptr;
    FILE_CLOSECALLBACK m_FileClose = nullptr;
    FILE_READCALLBACK m_FileRead = nullptr;
    FILE_SEEKCALLBACK m_FileSeek = nullptr;
    void* m_UserData = nullptr;

    std::atomic<uint64_t> m_DSPClock{0};
    uint64_t m_BlockCounter = 0;
    ChannelGroup* m_Master = nullptr;
    DSP* m_OutputUnit = nullptr;
    std::vector<std::unique_ptr<ChannelGroup>> m_Groups;
    std::vector<std::unique_ptr<DSP>> m_Units;
    std::vector<std::unique_ptr<Channel>> m_Channels;
    // The channels that reached their end in the block being mixed; room for every
    // channel is kept, so that a block never allocates.
    std::vector<Channel*> m_RanOutChannels;
    int m_NextChannel = 0;
    std::vector<std::unique_ptr<Sound>> m_Sounds;
    std::vector<std::unique_ptr<Reverb>> m_Reverbs;
    std::vector<std::unique_ptr<Output>> m_Outputs;
    std::vector<RegisteredOutput> m_RegisteredOutputs;
    uint64_t m_DeviceListSerial = 0;

    bool m_Capture = false;
    std::vector<float> m_Captured;
    // The newest mixed output frames, a ring of kSpectrumHistoryFrames frames, for the
    // master group's spectrum; m_SpectrumWrite counts the frames written.
    static constexpr size_t kSpectrumHistoryFrames = 16384;
    std::vector<float> m_SpectrumHistory;
    int m_SpectrumChannels = 0;
    uint64_t m_SpectrumWrite = 0;
    std::string m_WavPath = "soundkit-output.wav";
    FILE* m_WavFile = nullptr;
    uint64_t m_WavFrames = 0;

    std::thread m_MixerThread;
    std::mutex m_ThreadMutex;
    std::condition_variable m_ThreadCondition;
    bool m_StopThread = false;
};
} // namespace FMOD
