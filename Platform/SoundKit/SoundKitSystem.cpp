// The system: settings, output start and stop, object creation, update and the mix.

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/SoundKit/SoundKitInternal.h"

namespace FMOD
{
namespace
{
// The hooks set by Memory_Initialize. AllocateBlock and FreeBlock use a hook just for the block
// types whose bits are set in typeFlags; a null hook or an unset bit means malloc and free.
struct MemoryHooks
{
    MEMORY_ALLOCCALLBACK alloc = nullptr;
    MEMORY_REALLOCCALLBACK realloc = nullptr;
    MEMORY_FREECALLBACK free = nullptr;
    unsigned typeFlags = 0;
};

MemoryHooks s_MemoryHooks;
// Counts the live System objects, from constructor to destructor. Memory_Initialize reads it to
// refuse new hooks while a system may still hold blocks from the old ones.
std::atomic<int> s_SystemCount{0};

// Maps a speaker mode to a channel count. Modes without a case of their own, such as 2 and 7,
// which setSpeakerMode also accepts, give stereo. Mode 5 gives 6 channels and mode 6 gives 8.
int SpeakerModeChannels(int speakerMode)
{
    switch (speakerMode)
    {
        case 1: return 1;
        case 3: return 4;
        case 4: return 5;
        case 5: return 6;
        case 6: return 8;
        default: return 2;
    }
}

// Copies a name into a caller's buffer of length bytes, terminator included. A name that does not
// fit is cut: "Speakers" into 8 bytes becomes "Speaker". A null buffer or a length of zero or less
// writes nothing, so callers may leave the name out.
void CopyName(char* destination, int length, const std::string& name)
{
    if (destination == nullptr || length <= 0)
        return;
    std::strncpy(destination, name.c_str(), static_cast<size_t>(length) - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is always set
    // here.
    destination[length - 1] = '\0';
}
} // namespace

// Installs the allocation hooks shared by all systems. It must run before the first System is
// created, because a block has to be freed by the same allocator that made it.
RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOCCALLBACK alloc, MEMORY_REALLOCCALLBACK realloc, MEMORY_FREECALLBACK free,
                         unsigned typeFlags)
{
    if (s_SystemCount.load() > 0)
        return ERR_INITIALIZED;
    if (pool != nullptr || poolLength != 0)
        return ERR_UNSUPPORTED;
    // A block from a custom alloc could not be given to std::free, so alloc and free come as a
    // pair or not at all. Passing both as null goes back to malloc and free.
    if ((alloc == nullptr) != (free == nullptr))
        return ERR_INVALID_PARAM;
    s_MemoryHooks = MemoryHooks{alloc, realloc, free, typeFlags};
    return OK;
}

namespace
{
// Kept in an atomic, so the two functions below need no system and no lock.
std::atomic<unsigned> s_DebugLevel{0};
}

RESULT Debug_GetLevel(unsigned* level)
{
    SOUNDKIT_INJECTED("Debug_GetLevel");
    if (level == nullptr)
        return ERR_INVALID_PARAM;
    *level = s_DebugLevel.load();
    return OK;
}

RESULT Debug_SetLevel(unsigned level)
{
    SOUNDKIT_INJECTED("Debug_SetLevel");
    s_DebugLevel.store(level);
    return OK;
}

// Makes a system that is not yet initialized. Output type, speaker mode, buffer size and software
// format are set between this call and init, since their setters return ERR_INITIALIZED
// afterwards. The caller gives the object back through release.
RESULT System_Create(System** system)
{
    SOUNDKIT_INJECTED("System_Create");
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = new System();
    return OK;
}

System::System()
{
    ++s_SystemCount;
}

System::~System()
{
    --s_SystemCount;
}

// Allocates sample memory through the hook when one is set for this type, and with malloc
// otherwise. The caller must pass the same type to FreeBlock, because the type bit decides which
// allocator gets the block back.
void* System::AllocateBlock(size_t size, unsigned type)
{
    // A request for nothing still gets a real block, so callers can read a null result as out of
    // memory. The container of a sound bank relies on this, as it has no samples.
    if (size == 0)
        size = 1;
    if (s_MemoryHooks.alloc != nullptr && (s_MemoryHooks.typeFlags & type) != 0 && size <= 0xFFFFFFFFu)
        return s_MemoryHooks.alloc(static_cast<unsigned>(size), type);
    return std::malloc(size);
}

void System::FreeBlock(void* block, unsigned type)
{
    if (block == nullptr)
        return;
    if (s_MemoryHooks.free != nullptr && (s_MemoryHooks.typeFlags & type) != 0)
        s_MemoryHooks.free(block, type);
    else
        std::free(block);
}

// Closes the system and then deletes it, so the pointer is dead when this returns. The close has
// to come first, as it joins the mixer thread, which runs on this object.
RESULT System::release()
{
    SOUNDKIT_INJECTED("System::release");
    close();
    delete this;
    return OK;
}

// Gives the channel count of the mix. An explicit count from setSoftwareFormat wins; zero means
// follow the speaker mode, so mode 5 with a count of 0 mixes 6 channels. Both inputs are fixed
// while the system is initialized, so block sizes and the WAV header stay consistent.
int System::OutputChannelsLocked() const
{
    return m_OutputChannels > 0 ? m_OutputChannels : SpeakerModeChannels(m_SpeakerMode);
}

// Creates a unit owned by m_Units and returns a plain pointer to it. The pointer stays valid as
// the vector grows, since the vector holds unique_ptrs, and ends with DestroyUnitLocked or close.
DSP* System::NewUnitLocked(DSP::Kind kind)
{
    m_Units.push_back(std::unique_ptr<DSP>(new DSP(*this, kind)));
    DSP* dsp = m_Units.back().get();
    // Callbacks get only the state record, so it points back to its unit.
    dsp->m_State.instance = dsp;
    return dsp;
}

void System::DestroyUnitLocked(DSP* dsp)
{
    // Connections hold plain pointers to units, so they must be cut before the erase below frees
    // this one.
    dsp->DisconnectAllLocked(true, true);
    m_Units.erase(std::remove_if(m_Units.begin(), m_Units.end(), [dsp](const std::unique_ptr<DSP>& unit) { return unit.get() == dsp; }),
                  m_Units.end());
}

// Frees a group after moving what it held to the master group. Two structures are kept in step
// here: the unit graph, which carries the sound, and the m_Parent and m_Children links. Changing
// one without the other would leave a group that is heard in one place and listed in another.
void System::DestroyGroupLocked(ChannelGroup* group)
{
    // Channels and child groups of a released group go to the master group.
    for (const auto& channel : m_Channels)
        if (channel->m_InUse && channel->m_Group == group)
        {
            channel->ConnectToGroupLocked(m_Master);
            channel->m_Group = m_Master;
        }
    std::vector<ChannelGroup*> children = group->m_Children;
    for (ChannelGroup* child : children)
    {
        DSP* head = child->HeadLocked();
        head->DisconnectAllLocked(false, true);
        child->m_Parent = nullptr;
        // When the master group itself is destroyed there is nowhere to move the children, so they
        // stay without a parent.
        if (m_Master != nullptr && m_Master != group)
        {
            m_Master->m_Fader->ConnectLocked(head);
            child->m_Parent = m_Master;
            m_Master->m_Children.push_back(child);
        }
    }
    group->m_Children.clear();
    if (group->m_Parent != nullptr)
    {
        auto& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    // Units added to the group leave it but live on; the fader dies with it.
    std::vector<DSP*> chain = group->m_Chain;
    for (DSP* dsp : chain)
        dsp->RemoveLocked();
    // The fader goes after the channels and children were moved off it. The erase that follows
    // frees the group, so the pointer must not be used past this point.
    DestroyUnitLocked(group->m_Fader);
    m_Groups.erase(std::remove_if(m_Groups.begin(), m_Groups.end(),
                                  [group](const std::unique_ptr<ChannelGroup>& entry) { return entry.get() == group; }),
                   m_Groups.end());
}

// Frees a sound, its sub-sounds and its data. Channels that play the sound or one of its direct
// sub-sounds are ended first, as they hold plain pointers to it.
void System::DestroySoundLocked(Sound* sound)
{
    for (const auto& channel : m_Channels)
        if (channel->m_InUse && channel->m_Sound != nullptr && (channel->m_Sound == sound || channel->m_Sound->m_Parent == sound))
        {
            channel->EndLocked();
            // Ending the channel here only marks it; the END callback is sent by the next update,
            // and until then PlayLocked does not pick the slot when it searches for a free
            // channel.
            channel->m_EndPending = true;
        }
    for (Sound* sub : sound->m_SubSounds)
    {
        // The parent link is cleared before the recursive call, so the sub-sound is destroyed as a
        // sound of its own. The m_SubSounds list being walked belongs to the parent, which lives
        // until the erase at the end.
        sub->m_Parent = nullptr;
        DestroySoundLocked(sub);
    }
    sound->FreeDataLocked();
    m_Sounds.erase(std::remove_if(m_Sounds.begin(), m_Sounds.end(), [sound](const std::unique_ptr<Sound>& entry) { return entry.get() == sound; }),
                   m_Sounds.end());
}

// Opens the output and builds the fixed part of the graph: the output unit fed by the master
// fader, plus one unconnected unit for each channel. PlayLocked connects a channel's unit when
// something is played on it. After close the system can be initialized again, as close empties the
// lists that are filled here.
RESULT System::init(int maxchannels, unsigned flags, void* extradriverdata)
{
    SOUNDKIT_INJECTED("System::init");
    (void)flags;
    (void)extradriverdata;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    if (maxchannels < 1 || maxchannels > 4095)
        return ERR_INVALID_PARAM;
    // The output is opened before anything is built, so a failure returns with the system still
    // uninitialized and no units or groups made.
    RESULT result = StartOutputLocked();
    if (result != OK)
        return result;
    // The channel list keeps its size from here to close. That is why update can hold channel
    // pointers while the lock is released.
    m_Channels.clear();
    for (int i = 0; i < maxchannels; ++i)
        m_Channels.push_back(std::unique_ptr<Channel>(new Channel(*this, i)));
    m_RanOutChannels.clear();
    // Room for one entry per channel is taken now, so listing the channels that run out needs no
    // allocation during a mix.
    m_RanOutChannels.reserve(static_cast<size_t>(maxchannels));
    m_NextChannel = 0;
    m_OutputUnit = NewUnitLocked(DSP::kOutputUnit);
    std::strcpy(m_OutputUnit->m_Description.name, "Output");
    m_Groups.push_back(std::unique_ptr<ChannelGroup>(new ChannelGroup(*this)));
    m_Master = m_Groups.back().get();
    m_Master->m_Name = "master";
    m_Master->m_IsMaster = true;
    m_Master->m_Fader = NewUnitLocked(DSP::kFader);
    m_Master->m_Fader->m_Group = m_Master;
    std::strcpy(m_Master->m_Fader->m_Description.name, "ChannelGroup");
    m_OutputUnit->ConnectLocked(m_Master->m_Fader);
    for (auto& channel : m_Channels)
    {
        channel->m_Unit = NewUnitLocked(DSP::kChannelUnit);
        channel->m_Unit->m_Channel = channel.get();
        std::strcpy(channel->m_Unit->m_Description.name, "Channel");
    }
    m_DSPClock.store(SoundKit::GetStartClock());
    m_BlockCounter = 0;
    m_DeviceListSerial = SoundKit::GetDeviceListSerial();
    // Set once the graph is complete. The mixer thread starts after that and first waits for
    // m_Lock, which this call still holds, so its first block sees a finished system.
    m_Initialized = true;
    if (SoundKit::IsMixerThreadEnabled())
        StartMixerThread();
    return OK;
}

// Settles which output is used and opens the file if there is one. Autodetect becomes the device
// output. A stored driver index that no longer fits the device list falls back to 0, and a device
// output with an empty list fails with ERR_OUTPUT_INIT.
RESULT System::StartOutputLocked()
{
    m_ActiveOutput = m_OutputType == OUTPUTTYPE_AUTODETECT ? OUTPUTTYPE_DEVICE : m_OutputType;
    if (m_ActiveOutput == OUTPUTTYPE_DEVICE)
    {
        std::vector<SoundKit::Driver> drivers = SoundKit::GetDrivers();
        if (drivers.empty())
            return ERR_OUTPUT_INIT;
        if (m_Driver < 0 || static_cast<size_t>(m_Driver) >= drivers.size())
            m_Driver = 0;
    }
    else
        m_Driver = 0;
    if (m_ActiveOutput == OUTPUTTYPE_WAVWRITER)
    {
        m_WavFile = std::fopen(m_WavPath.c_str(), "wb");
        if (m_WavFile == nullptr)
            return ERR_OUTPUT_INIT;
        uint8_t header[44];
        // The final length is not known yet, so a header for 0 frames holds the place of 44 bytes.
        // StopOutputLocked writes it again with the real count.
        SoundKit::WriteWavFloatHeader(header, 0, OutputChannelsLocked(), m_SampleRate);
        std::fwrite(header, 1, sizeof(header), m_WavFile);
        m_WavFrames = 0;
    }
    return OK;
}

// Completes the WAV file by going back to its start and replacing the header with one that carries
// m_WavFrames. The channel count and rate match the first header because their setters refuse to
// run while the system is initialized. Without an open file this does nothing.
void System::StopOutputLocked()
{
    if (m_WavFile != nullptr)
    {
        uint8_t header[44];
        SoundKit::WriteWavFloatHeader(header, m_WavFrames, OutputChannelsLocked(), m_SampleRate);
        std::fseek(m_WavFile, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof(header), m_WavFile);
        std::fclose(m_WavFile);
        m_WavFile = nullptr;
    }
}

// Tears down everything init and the create calls built, but keeps the settings, so init may
// follow. Closing a system that is not initialized returns OK. Pointers to sounds, channels,
// groups, units, reverbs and outputs of this system are dead afterwards.
RESULT System::close()
{
    SOUNDKIT_INJECTED("System::close");
    // The thread must be joined before m_Lock is taken. It needs that lock for each block, so
    // joining while holding it would wait forever.
    StopMixerThread();
    KitLock lock(m_Lock);
    if (!m_Initialized)
        return OK;
    // Units made by the user get their release callbacks, as a release would.
    std::vector<DSP*> custom;
    for (const auto& unit : m_Units)
        if (unit->m_Kind == DSP::kCustom)
            custom.push_back(unit.get());
    // The callbacks run while the units are still alive and before any sound is destroyed.
    // Built-in effects from createDSPByType are of the custom kind too, so their release callbacks
    // also run here.
    for (DSP* dsp : custom)
        if (dsp->m_Description.release != nullptr)
            dsp->m_Description.release(&dsp->m_State);
    // The list is read afresh on each pass, because destroying a container also removes its
    // sub-sounds from m_Sounds and would break a running iterator.
    while (!m_Sounds.empty())
        DestroySoundLocked(m_Sounds.front().get());
    // All connections are cut while every unit still exists, since a connection points at units on
    // both sides. Only then is the list emptied.
    for (auto& unit : m_Units)
        unit->DisconnectAllLocked(true, true);
    m_Units.clear();
    m_Groups.clear();
    m_Channels.clear();
    m_RanOutChannels.clear();
    m_Reverbs.clear();
    m_Outputs.clear();
    m_Master = nullptr;
    m_OutputUnit = nullptr;
    m_Captured.clear();
    m_SpectrumHistory.clear();
    // A channel count of zero differs from any real one, so the first block after a new init makes
    // KeepSpectrumHistoryLocked allocate and clear the ring again.
    m_SpectrumChannels = 0;
    m_SpectrumWrite = 0;
    StopOutputLocked();
    m_Initialized = false;
    return OK;
}

// Finishes pending opens and sends the callbacks that the mix could only note down. It works in
// three steps: collect under the lock, call with this lock released, then clean up under the lock
// again. A callback can therefore call back into the system without holding up the mixer thread.
RESULT System::update()
{
    SOUNDKIT_INJECTED("System::update");
    std::vector<std::pair<Channel*, CHANNEL_CALLBACK>> ended;
    SYSTEM_CALLBACK systemCallback = nullptr;
    bool devicesChanged = false;
    {
        KitLock lock(m_Lock);
        if (!m_Initialized)
            return ERR_UNINITIALIZED;
        // Opens without waiting finish here, so tests see them loading for one update.
        for (const auto& sound : m_Sounds)
            if (sound->m_OpenState == OPENSTATE_LOADING)
                sound->m_OpenState = OPENSTATE_READY;
        for (const auto& channel : m_Channels)
            if (channel->m_EndPending)
            {
                channel->m_EndPending = false;
                // Marks the channel as being reported until the second locked section below. The
                // callback is copied along with the pointer, so a callback that changes another
                // channel's callback does not affect the calls already collected.
                channel->m_Notifying = true;
                ended.emplace_back(channel.get(), channel->m_Callback);
            }
        uint64_t serial = SoundKit::GetDeviceListSerial();
        // The serial is compared with the last one seen, so several device changes between two
        // updates are reported once.
        if (serial != m_DeviceListSerial)
        {
            m_DeviceListSerial = serial;
            devicesChanged = true;
            systemCallback = m_Callback;
        }
    }
    for (auto& [channel, callback] : ended)
        if (callback != nullptr)
            callback(channel, CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    {
        KitLock lock(m_Lock);
        for (auto& entry : ended)
        {
            entry.first->m_Notifying = false;
            // A callback may have started a new sound on this very slot. The callback pointer is
            // cleared only if the channel is still idle; otherwise it may belong to the new sound.
            if (!entry.first->m_InUse)
                entry.first->m_Callback = nullptr;
        }
    }
    if (devicesChanged && systemCallback != nullptr)
        systemCallback(this, SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    return OK;
}

// Chooses the output type, which is only possible before init. Autodetect is stored as it is and
// resolved when the output starts.
RESULT System::setOutput(OUTPUTTYPE output)
{
    SOUNDKIT_INJECTED("System::setOutput");
    if (output < OUTPUTTYPE_AUTODETECT || output > OUTPUTTYPE_WAVWRITER)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    m_OutputType = output;
    return OK;
}

RESULT System::getOutput(OUTPUTTYPE* output)
{
    SOUNDKIT_INJECTED("System::getOutput");
    if (output == nullptr)
        return ERR_INVALID_PARAM;
    // Before init this reports the requested type, which may be autodetect; after init it reports
    // the type really in use.
    KitLock lock(m_Lock);
    *output = m_Initialized ? m_ActiveOutput : m_OutputType;
    return OK;
}

RESULT System::getNumDrivers(int* count)
{
    SOUNDKIT_INJECTED("System::getNumDrivers");
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    // The device list is read at each call, so the count follows devices that come and go. Output
    // types without devices count as one driver.
    OUTPUTTYPE type = m_Initialized ? m_ActiveOutput : m_OutputType;
    *count = type == OUTPUTTYPE_DEVICE || type == OUTPUTTYPE_AUTODETECT ? static_cast<int>(SoundKit::GetDrivers().size()) : 1;
    return OK;
}

RESULT System::getDriver(int* driver)
{
    SOUNDKIT_INJECTED("System::getDriver");
    if (driver == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    *driver = m_Driver;
    return OK;
}

// Selects a driver by its index in the current list. With an empty device list the count is 0 and
// each index is refused.
RESULT System::setDriver(int driver)
{
    SOUNDKIT_INJECTED("System::setDriver");
    KitLock lock(m_Lock);
    int count = 0;
    // getNumDrivers takes m_Lock again on the same thread, so this lock has to allow nested
    // locking by its owner.
    getNumDrivers(&count);
    if (driver < 0 || driver >= count)
        return ERR_INVALID_PARAM;
    m_Driver = driver;
    return OK;
}

RESULT System::getDriverInfo(int id, char* name, int namelen, GUID* guid)
{
    SOUNDKIT_INJECTED("System::getDriverInfo");
    KitLock lock(m_Lock);
    OUTPUTTYPE type = m_Initialized ? m_ActiveOutput : m_OutputType;
    // Answers for the output types that have no device list; they know only driver 0. For devices
    // this record is replaced by the list entry.
    SoundKit::Driver driver{"SoundKit Silent Output", {}, 48000, 2, 0};
    if (type == OUTPUTTYPE_DEVICE || type == OUTPUTTYPE_AUTODETECT)
    {
        std::vector<SoundKit::Driver> drivers = SoundKit::GetDrivers();
        if (id < 0 || static_cast<size_t>(id) >= drivers.size())
            return ERR_INVALID_PARAM;
        driver = drivers[static_cast<size_t>(id)];
    }
    else if (id != 0)
        return ERR_INVALID_PARAM;
    CopyName(name, namelen, driver.name);
    if (guid != nullptr)
        *guid = driver.guid;
    return OK;
}

RESULT System::getDriverCaps(int id, unsigned* caps, int* controlpaneloutputrate, int* controlpanelspeakermode)
{
    SOUNDKIT_INJECTED("System::getDriverCaps");
    KitLock lock(m_Lock);
    OUTPUTTYPE type = m_Initialized ? m_ActiveOutput : m_OutputType;
    SoundKit::Driver driver{"", {}, 48000, 2, 0};
    // For a device output the id must be an index into the current list. The other output types
    // report the default record above.
    if (type == OUTPUTTYPE_DEVICE || type == OUTPUTTYPE_AUTODETECT)
    {
        std::vector<SoundKit::Driver> drivers = SoundKit::GetDrivers();
        if (id < 0 || static_cast<size_t>(id) >= drivers.size())
            return ERR_INVALID_PARAM;
        driver = drivers[static_cast<size_t>(id)];
    }
    if (caps != nullptr)
        *caps = driver.caps;
    if (controlpaneloutputrate != nullptr)
        *controlpaneloutputrate = driver.rate;
    if (controlpanelspeakermode != nullptr)
        *controlpanelspeakermode = driver.speakerMode;
    return OK;
}

RESULT System::setSpeakerMode(int speakermode)
{
    SOUNDKIT_INJECTED("System::setSpeakerMode");
    if (speakermode < 1 || speakermode > 7)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    // Takes effect in the mix only while m_OutputChannels is 0, as OutputChannelsLocked prefers an
    // explicit count.
    m_SpeakerMode = speakermode;
    return OK;
}

RESULT System::getSpeakerMode(int* speakermode)
{
    return GetLocked(m_Lock, m_SpeakerMode, speakermode);
}

// Sets the block size in frames and the buffer count. The block size is the unit of all mixing:
// each block adds it to the DSP clock, Pump rounds up to it and the mixer thread paces by it. It
// must not change during a session, hence the check for init.
RESULT System::setDSPBufferSize(unsigned bufferlength, int numbuffers)
{
    SOUNDKIT_INJECTED("System::setDSPBufferSize");
    if (bufferlength < 16 || bufferlength > 8192 || numbuffers < 2 || numbuffers > 16)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    m_DSPBufferLength = bufferlength;
    m_DSPBufferCount = numbuffers;
    return OK;
}

RESULT System::getDSPBufferSize(unsigned* bufferlength, int* numbuffers)
{
    SOUNDKIT_INJECTED("System::getDSPBufferSize");
    KitLock lock(m_Lock);
    if (bufferlength != nullptr)
        *bufferlength = m_DSPBufferLength;
    if (numbuffers != nullptr)
        *numbuffers = m_DSPBufferCount;
    return OK;
}

// Sets rate, format and channel counts before init. An output channel count of 0 is allowed and
// means that the speaker mode decides. The values are checked together, so a refused call changes
// none of them.
RESULT System::setSoftwareFormat(int samplerate, SOUND_FORMAT format, int numoutputchannels, int maxinputchannels, int resampler)
{
    SOUNDKIT_INJECTED("System::setSoftwareFormat");
    if (samplerate < 8000 || samplerate > 192000 || numoutputchannels < 0 || numoutputchannels > 8 || maxinputchannels < 1 ||
        maxinputchannels > 16)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    m_SampleRate = samplerate;
    m_Format = format;
    m_OutputChannels = numoutputchannels;
    m_MaxInputChannels = maxinputchannels;
    m_Resampler = resampler;
    return OK;
}

RESULT System::getSoftwareFormat(int* samplerate, SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels, int* resampler,
                                 int* bits)
{
    SOUNDKIT_INJECTED("System::getSoftwareFormat");
    KitLock lock(m_Lock);
    if (samplerate != nullptr)
        *samplerate = m_SampleRate;
    if (format != nullptr)
        *format = m_Format;
    if (numoutputchannels != nullptr)
        *numoutputchannels = m_Initialized ? OutputChannelsLocked() : m_OutputChannels;
    if (maxinputchannels != nullptr)
        *maxinputchannels = m_MaxInputChannels;
    if (resampler != nullptr)
        *resampler = m_Resampler;
    if (bits != nullptr)
        *bits = 32;
    return OK;
}

RESULT System::setSoftwareChannels(int count)
{
    SOUNDKIT_INJECTED("System::setSoftwareChannels");
    if (count < 0 || count > 4095)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    m_SoftwareChannels = count;
    return OK;
}

RESULT System::getSoftwareChannels(int* count)
{
    return GetLocked(m_Lock, m_SoftwareChannels, count);
}

RESULT System::setAdvancedSettings(ADVANCEDSETTINGS* settings)
{
    SOUNDKIT_INJECTED("System::setAdvancedSettings");
    if (settings == nullptr || settings->cbsize != static_cast<int>(sizeof(ADVANCEDSETTINGS)))
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT System::setStreamBufferSize(unsigned size, TIMEUNIT unit)
{
    SOUNDKIT_INJECTED("System::setStreamBufferSize");
    if (size == 0 || (unit != TIMEUNIT_RAWBYTES && unit != TIMEUNIT_MS && unit != TIMEUNIT_PCM && unit != TIMEUNIT_PCMBYTES))
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    m_StreamBufferSize = size;
    return OK;
}

RESULT System::setCallback(SYSTEM_CALLBACK callback)
{
    SOUNDKIT_INJECTED("System::setCallback");
    KitLock lock(m_Lock);
    m_Callback = callback;
    return OK;
}

RESULT System::set3DRolloffCallback(ROLLOFF_CALLBACK callback)
{
    SOUNDKIT_INJECTED("System::set3DRolloffCallback");
    KitLock lock(m_Lock);
    m_Rolloff = callback;
    return OK;
}

RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    SOUNDKIT_INJECTED("System::set3DSettings");
    // One value that is not finite refuses the whole call, so the three settings change together
    // or not at all.
    if (!IsFinite(dopplerscale) || !IsFinite(distancefactor) || !IsFinite(rolloffscale))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_Lock);
    m_DopplerScale = dopplerscale;
    m_DistanceFactor = distancefactor;
    m_RolloffScale = rolloffscale;
    return OK;
}

RESULT System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    KitLock lock(m_Lock);
    if (dopplerscale != nullptr)
        *dopplerscale = m_DopplerScale;
    if (distancefactor != nullptr)
        *distancefactor = m_DistanceFactor;
    if (rolloffscale != nullptr)
        *rolloffscale = m_RolloffScale;
    return OK;
}

RESULT System::set3DListenerAttributes(int listener, const VECTOR* position, const VECTOR* velocity, const VECTOR* forward, const VECTOR* up)
{
    SOUNDKIT_INJECTED("System::set3DListenerAttributes");
    if (listener < 0 || listener > 3)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    const VECTOR* values[4] = {position, velocity, forward, up};
    // A null pointer leaves that vector as it was, so a caller can move the listener without
    // giving its orientation again. The order in the array is also the storage order that
    // get3DListenerAttributes reads.
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            m_Listener[listener][i] = *values[i];
    return OK;
}

RESULT System::get3DListenerAttributes(int listener, VECTOR* position, VECTOR* velocity, VECTOR* forward, VECTOR* up)
{
    if (listener < 0 || listener > 3)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    VECTOR* values[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            *values[i] = m_Listener[listener][i];
    return OK;
}

RESULT System::setFileSystem(FILE_OPENCALLBACK open, FILE_CLOSECALLBACK close, FILE_READCALLBACK read, FILE_SEEKCALLBACK seek, int blockalign)
{
    SOUNDKIT_INJECTED("System::setFileSystem");
    (void)blockalign;
    // Open, read and close must be given together, because ReadFileLocked tests only the open hook
    // before it uses the others. Seek may be missing and is needed just for files read from an
    // offset. Passing null for all goes back to the standard file functions.
    if ((open == nullptr) != (read == nullptr) || (open == nullptr) != (close == nullptr))
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    m_FileOpen = open;
    m_FileClose = close;
    m_FileRead = read;
    m_FileSeek = seek;
    return OK;
}

RESULT System::getVersion(unsigned* version)
{
    SOUNDKIT_INJECTED("System::getVersion");
    if (version == nullptr)
        return ERR_INVALID_PARAM;
    *version = kVersion;
    return OK;
}

RESULT System::getDSPClock(unsigned* high, unsigned* low)
{
    SOUNDKIT_INJECTED("System::getDSPClock");
    // The clock is read once and then split, so both halves belong to the same moment even while
    // the mixer thread advances it. A clock of 4294967301 gives high 1 and low 5.
    uint64_t clock = m_DSPClock.load();
    if (high != nullptr)
        *high = static_cast<unsigned>(clock >> 32);
    if (low != nullptr)
        *low = static_cast<unsigned>(clock);
    return OK;
}

RESULT System::registerOutput(const OUTPUT_DESCRIPTION* description, unsigned* handle)
{
    SOUNDKIT_INJECTED("System::registerOutput");
    if (description == nullptr || handle == nullptr || description->name == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    RegisteredOutput output{*description, description->name, description->driverName != nullptr ? description->driverName : ""};
    // The handle is the position plus one, so the first registration gets 1 and 0 stays free as an
    // invalid handle. close does not empty this list, so handles remain usable after a new init.
    m_RegisteredOutputs.push_back(output);
    *handle = static_cast<unsigned>(m_RegisteredOutputs.size());
    return OK;
}

RESULT System::createOutput(unsigned handle, Output** output)
{
    SOUNDKIT_INJECTED("System::createOutput");
    if (output == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (handle == 0 || handle > m_RegisteredOutputs.size())
        return ERR_INVALID_HANDLE;
    m_Outputs.push_back(std::unique_ptr<Output>(new Output(*this)));
    *output = m_Outputs.back().get();
    return OK;
}

RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    SOUNDKIT_INJECTED("System::getMasterChannelGroup");
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    *group = m_Master;
    return OK;
}

// Makes a group with its own fader and puts it under the master group, both in the unit graph and
// in the tree of groups. A null name is stored as an empty one.
RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    SOUNDKIT_INJECTED("System::createChannelGroup");
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    m_Groups.push_back(std::unique_ptr<ChannelGroup>(new ChannelGroup(*this)));
    ChannelGroup* made = m_Groups.back().get();
    made->m_Name = name != nullptr ? name : "";
    made->m_Fader = NewUnitLocked(DSP::kFader);
    made->m_Fader->m_Group = made;
    std::strcpy(made->m_Fader->m_Description.name, "ChannelGroup");
    // A new group feeds the master group until it is added elsewhere.
    m_Master->m_Fader->ConnectLocked(made->m_Fader);
    made->m_Parent = m_Master;
    m_Master->m_Children.push_back(made);
    *group = made;
    return OK;
}

// Makes a unit that runs the caller's callbacks. The description is copied, but its paramdesc
// still points at the caller's array. When the create callback fails, its error is returned, the
// unit is destroyed and the caller's pointer is left unwritten.
RESULT System::createDSP(const DSP_DESCRIPTION* description, DSP** dsp)
{
    SOUNDKIT_INJECTED("System::createDSP");
    if (description == nullptr || dsp == nullptr || description->numparameters < 0 ||
        (description->numparameters > 0 && description->paramdesc == nullptr))
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    DSP* made = NewUnitLocked(DSP::kCustom);
    made->m_Description = *description;
    // The name comes from the caller and may fill its array, so the last byte is forced to be a
    // terminator.
    made->m_Description.name[sizeof(made->m_Description.name) - 1] = '\0';
    made->m_UserData = description->userdata;
    made->m_Parameters.resize(static_cast<size_t>(description->numparameters));
    // Parameters get their defaults before the create callback runs, so the callback can already
    // rely on them.
    for (int i = 0; i < description->numparameters; ++i)
        made->m_Parameters[static_cast<size_t>(i)] = description->paramdesc[i].defaultval;
    if (description->create != nullptr)
    {
        RESULT result = description->create(&made->m_State);
        if (result != OK)
        {
            DestroyUnitLocked(made);
            return result;
        }
    }
    *dsp = made;
    return OK;
}

// Makes a built-in effect or a plain mixer unit. Effects are of the custom kind with a description
// filled in by DescribeBuiltInEffect, so PullLocked and close treat them like the caller's own
// units. An unknown type gives ERR_UNSUPPORTED.
RESULT System::createDSPByType(DSP_TYPE type, DSP** dsp)
{
    SOUNDKIT_INJECTED("System::createDSPByType");
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (type != DSP_TYPE_MIXER)
    {
        if (!m_Initialized)
            return ERR_UNINITIALIZED;
        DSP_DESCRIPTION description{};
        if (!DescribeBuiltInEffect(type, m_SampleRate, description))
            return ERR_UNSUPPORTED;
        DSP* made = NewUnitLocked(DSP::kCustom);
        made->m_Description = description;
        made->m_Parameters.resize(static_cast<size_t>(description.numparameters));
        for (int i = 0; i < description.numparameters; ++i)
            made->m_Parameters[static_cast<size_t>(i)] = description.paramdesc[i].defaultval;
        // The effect's own data arrives in the userdata field of the description. It moves to
        // plugindata, where the callbacks can reach it through the state, and the description's
        // field is emptied.
        made->m_State.plugindata = description.userdata;
        made->m_Description.userdata = nullptr;
        *dsp = made;
        return OK;
    }
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    DSP* made = NewUnitLocked(DSP::kMixer);
    std::strcpy(made->m_Description.name, "Mixer");
    *dsp = made;
    return OK;
}

RESULT System::createSound(const char* nameOrData, unsigned mode, CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    SOUNDKIT_INJECTED("System::createSound");
    KitLock lock(m_Lock);
    return OpenSoundLocked(nameOrData, mode, exinfo, (mode & MODE_CREATESTREAM) != 0, sound);
}

RESULT System::createStream(const char* nameOrData, unsigned mode, CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    SOUNDKIT_INJECTED("System::createStream");
    KitLock lock(m_Lock);
    return OpenSoundLocked(nameOrData, mode | MODE_CREATESTREAM, exinfo, true, sound);
}

// Reads a file from offset to its end into bytes, through the record's callbacks, the system's
// hooks or the standard file functions, in that order of preference. A file that can be opened is
// closed again on each path, also when reading fails. An offset equal to the size gives an empty
// result and no error.
RESULT System::ReadFileLocked(const char* name, unsigned offset, const CREATESOUNDEXINFO* exinfo, std::vector<uint8_t>& bytes)
{
    // A sound file is read whole; the kit refuses files above 1 GiB.
    constexpr unsigned kMaxFileSize = 1u << 30;
    // The creation record's own file callbacks come before the system's hooks.
    const bool own = exinfo != nullptr && exinfo->useropen != nullptr && exinfo->userclose != nullptr && exinfo->userread != nullptr;
    FILE_OPENCALLBACK fileOpen = own ? exinfo->useropen : m_FileOpen;
    FILE_CLOSECALLBACK fileClose = own ? exinfo->userclose : m_FileClose;
    FILE_READCALLBACK fileRead = own ? exinfo->userread : m_FileRead;
    FILE_SEEKCALLBACK fileSeek = own ? exinfo->userseek : m_FileSeek;
    if (fileOpen != nullptr)
    {
        unsigned size = 0;
        void* handle = nullptr;
        void* userdata = nullptr;
        RESULT result = fileOpen(name, 0, &size, &handle, &userdata);
        if (result != OK)
            return result;
        if (size > kMaxFileSize)
            result = ERR_MEMORY;
        else if (offset > size)
            result = ERR_FILE_BAD;
        else if (offset > 0 && (fileSeek == nullptr || fileSeek(handle, offset, userdata) != OK))
            result = ERR_FILE_BAD;
        if (result == OK)
        {
            bytes.resize(size - offset);
            unsigned read = 0;
            result = bytes.empty() ? OK : fileRead(handle, bytes.data(), static_cast<unsigned>(bytes.size()), &read, userdata);
            // A short read counts as the end of the file and keeps what came. For a size of 1000
            // and an offset of 200 the buffer has 800 bytes; if the hook reads 500, the buffer
            // shrinks to 500 and the result is OK.
            if (result == ERR_FILE_EOF || (result == OK && read < bytes.size()))
            {
                bytes.resize(read);
                result = OK;
            }
        }
        fileClose(handle, userdata);
        return result;
    }
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return ERR_FILE_NOTFOUND;
    RESULT result = OK;
    if (std::fseek(file, 0, SEEK_END) != 0)
        result = ERR_FILE_BAD;
    long size = result == OK ? std::ftell(file) : -1;
    // The size is tested for a negative value first, since the checks below cast it to an unsigned
    // type, where -1 would become a huge number.
    if (size < 0)
        result = ERR_FILE_BAD;
    else if (static_cast<unsigned long>(size) > kMaxFileSize)
        result = ERR_MEMORY;
    else if (offset > static_cast<unsigned long>(size) || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
        result = ERR_FILE_BAD;
    if (result == OK)
    {
        bytes.resize(static_cast<size_t>(size) - offset);
        // fread may return fewer bytes than asked for, so the vector is cut to the number really
        // read.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    return result;
}

// Makes a sound whose samples come from the caller's read callback. A stream only records the
// settings and decodes while playing. Any other sound is decoded in full here, so the callback
// runs during this call with the lock held.
RESULT System::OpenUserSoundLocked(unsigned mode, const CREATESOUNDEXINFO& exinfo, bool stream, Sound** out)
{
    const int bytesPerSample = SoundKit::BytesPerSample(exinfo.format);
    if (exinfo.numchannels < 1 || exinfo.numchannels > 8 || exinfo.defaultfrequency <= 0 || bytesPerSample == 0)
        return ERR_INVALID_PARAM;
    const size_t bytesPerFrame = static_cast<size_t>(bytesPerSample) * static_cast<size_t>(exinfo.numchannels);
    // The length is in bytes and a partial frame at the end is dropped: 10002 bytes of stereo with
    // 2 bytes per sample make 2500 frames.
    const size_t frames = exinfo.length / bytesPerFrame;
    // A sample is read whole at open: its decoded size is bounded like a file's.
    constexpr size_t kMaxSampleBytes = size_t(1) << 30;
    // The limit is on the decoded floats, not on the source bytes, as 8-bit samples grow fourfold.
    // Stereo may have up to 134217728 frames. Streams are exempt because they are not decoded
    // whole.
    if (!stream && frames * static_cast<size_t>(exinfo.numchannels) * sizeof(float) > kMaxSampleBytes)
        return ERR_MEMORY;
    m_Sounds.push_back(std::unique_ptr<Sound>(new Sound(*this)));
    Sound* sound = m_Sounds.back().get();
    sound->m_Type = SOUND_TYPE_RAW;
    sound->m_Format = exinfo.format;
    sound->m_Channels = exinfo.numchannels;
    sound->m_Frequency = static_cast<float>(exinfo.defaultfrequency);
    sound->m_Stream = stream;
    sound->m_Mode = mode;
    sound->m_UserData = exinfo.userdata;
    sound->m_PCMRead = exinfo.pcmreadcallback;
    sound->m_PCMSetPosition = exinfo.pcmsetposcallback;
    sound->m_DecodeBytes = exinfo.decodebuffersize != 0 ? exinfo.decodebuffersize : 16384;
    sound->m_Frames = frames;
    sound->m_LoopStart = 0;
    // The loop end is the last frame inside the loop, so 1000 frames give 999. The test for zero
    // keeps the subtraction from wrapping for an empty sound.
    sound->m_LoopEnd = frames > 0 ? frames - 1 : 0;
    sound->m_OpenState = OPENSTATE_READY;
    if (stream)
    {
        sound->m_UserStream = true;
        *out = sound;
        return OK;
    }
    const size_t samples = frames * static_cast<size_t>(exinfo.numchannels);
    sound->m_Data = static_cast<float*>(AllocateBlock(samples * sizeof(float), MEMORY_SAMPLEDATA));
    if (sound->m_Data == nullptr && samples > 0)
    {
        // No data block exists, so the frame count is set to 0 before the sound is destroyed, to
        // keep the two in agreement.
        sound->m_Frames = 0;
        DestroySoundLocked(sound);
        return ERR_MEMORY;
    }
    std::vector<float> decoded;
    decoded.reserve(samples);
    RESULT result = OK;
    // Each pass asks for the chunk that starts at the frame reached so far. The loop ends when
    // enough samples are there or a chunk fails.
    while (result == OK && decoded.size() < samples)
        result = sound->DecodeUserChunkLocked(decoded.size() / static_cast<size_t>(exinfo.numchannels), decoded);
    if (result != OK)
    {
        DestroySoundLocked(sound);
        return result;
    }
    if (samples > 0)
        std::memcpy(sound->m_Data, decoded.data(), samples * sizeof(float));
    *out = sound;
    return OK;
}

// Opens a sound in three stages: get the bytes from memory or a file, decode them to floats, and
// copy the floats into blocks owned by new Sound objects. The caller's memory is read only during
// this call. The out pointer is written only on success.
RESULT System::OpenSoundLocked(const char* nameOrData, unsigned mode, CREATESOUNDEXINFO* exinfo, bool stream, Sound** out)
{
    if (out == nullptr)
        return ERR_INVALID_PARAM;
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(CREATESOUNDEXINFO)))
        return ERR_INVALID_PARAM;
    // User sounds branch off before the name is checked, because they have no source data and a
    // null name is normal for them.
    if ((mode & MODE_OPENUSER) != 0)
        return exinfo != nullptr ? OpenUserSoundLocked(mode, *exinfo, stream, out) : ERR_INVALID_PARAM;
    if (nameOrData == nullptr)
        return ERR_INVALID_PARAM;
    std::vector<uint8_t> fileBytes;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    unsigned offset = exinfo != nullptr ? exinfo->fileoffset : 0;
    if ((mode & MODE_OPENMEMORY) != 0)
    {
        // Memory carries no length of its own, so the creation record is required. The offset must
        // lie within the length, or the subtraction below would wrap.
        if (exinfo == nullptr || offset > exinfo->length)
            return ERR_INVALID_PARAM;
        bytes = reinterpret_cast<const uint8_t*>(nameOrData) + offset;
        size = exinfo->length - offset;
    }
    else
    {
        RESULT result = ReadFileLocked(nameOrData, offset, exinfo, fileBytes);
        if (result != OK)
            return result;
        bytes = fileBytes.data();
        size = fileBytes.size();
    }
    std::vector<SoundKit::DecodedSound> decoded;
    SOUND_TYPE type = SOUND_TYPE_RAW;
    RESULT result = OK;
    if ((mode & MODE_OPENRAW) != 0)
    {
        if (exinfo == nullptr || exinfo->defaultfrequency <= 0)
            return ERR_INVALID_PARAM;
        decoded.emplace_back();
        result = SoundKit::ReadRawSamples(bytes, size, exinfo->format, exinfo->numchannels, decoded.back());
        // Raw data has no header to tell its rate, so it is taken from the creation record, which
        // was checked to be positive.
        decoded.back().rate = exinfo->defaultfrequency;
    }
    else
    {
        type = SoundKit::DetectSoundType(bytes, size);
        // A suggested type that the data is not gets ERR_FORMAT; the caller may retry
        // without the suggestion.
        if (exinfo != nullptr && exinfo->suggestedsoundtype != SOUND_TYPE_UNKNOWN && exinfo->suggestedsoundtype != type)
            return ERR_FORMAT;
        if (type == SOUND_TYPE_WAV)
        {
            decoded.emplace_back();
            result = SoundKit::ReadWav(bytes, size, decoded.back());
        }
        else if (type == SOUND_TYPE_OGGVORBIS)
        {
            decoded.emplace_back();
            result = SoundKit::ReadVorbis(bytes, size, decoded.back());
        }
        else if (type == SOUND_TYPE_BANK)
            result = SoundKit::ReadSoundBank(bytes, size, decoded);
        else
            return ERR_FORMAT;
    }
    if (result != OK)
        return result;

    // Turns one decoded sound into a Sound in m_Sounds. It is used once for a plain file, and for
    // a bank once for the container and once for each sound in it.
    auto makeSound = [&](SoundKit::DecodedSound& source) -> Sound* {
        m_Sounds.push_back(std::unique_ptr<Sound>(new Sound(*this)));
        Sound* sound = m_Sounds.back().get();
        sound->m_Type = type;
        sound->m_Format = source.format;
        sound->m_Channels = source.channels;
        sound->m_Frequency = static_cast<float>(source.rate);
        sound->m_Stream = stream;
        sound->m_Mode = mode;
        sound->m_Frames = source.Frames();
        size_t bytesNeeded = source.samples.size() * sizeof(float);
        // A null block means out of memory even for an empty sound, because AllocateBlock never
        // asks for zero bytes.
        sound->m_Data = static_cast<float*>(AllocateBlock(bytesNeeded, stream ? MEMORY_STREAM_DECODE : MEMORY_SAMPLEDATA));
        if (sound->m_Data == nullptr)
        {
            sound->m_Frames = 0;
            return nullptr;
        }
        if (bytesNeeded > 0)
            std::memcpy(sound->m_Data, source.samples.data(), bytesNeeded);
        sound->m_LoopStart = 0;
        sound->m_LoopEnd = sound->m_Frames > 0 ? sound->m_Frames - 1 : 0;
        // The data is complete at this point in either mode. With MODE_NONBLOCKING the sound still
        // reports loading until the next update, and playSound refuses it until then unless it is
        // a stream.
        sound->m_OpenState = (mode & MODE_NONBLOCKING) != 0 ? OPENSTATE_LOADING : OPENSTATE_READY;
        if (exinfo != nullptr)
            sound->m_UserData = exinfo->userdata;
        return sound;
    };

    Sound* made = nullptr;
    if (type == SOUND_TYPE_BANK)
    {
        // The container has no samples and only owns the list of sub-sounds; playSound refuses it.
        // It enters m_Sounds ahead of them.
        SoundKit::DecodedSound empty;
        made = makeSound(empty);
        if (made == nullptr)
            return ERR_MEMORY;
        made->m_IsContainer = true;
        for (SoundKit::DecodedSound& source : decoded)
        {
            Sound* sub = makeSound(source);
            if (sub == nullptr)
            {
                DestroySoundLocked(made);
                return ERR_MEMORY;
            }
            // Both directions are linked: the parent's list lets DestroySoundLocked free the
            // sub-sounds with the container, and the parent pointer lets it find channels that
            // play one of them.
            sub->m_Parent = made;
            sub->m_Type = SOUND_TYPE_BANK;
            made->m_SubSounds.push_back(sub);
        }
    }
    else
    {
        made = makeSound(decoded.front());
        if (made == nullptr)
            return ERR_MEMORY;
    }
    *out = made;
    return OK;
}

RESULT System::createReverb(Reverb** reverb)
{
    SOUNDKIT_INJECTED("System::createReverb");
    if (reverb == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    m_Reverbs.push_back(std::unique_ptr<Reverb>(new Reverb(*this)));
    *reverb = m_Reverbs.back().get();
    return OK;
}

// Starts a sound or a unit on a channel; the callers pass one and null for the other. An index of
// zero or more takes exactly that slot and ends what plays there. A negative index searches for a
// free one and gives ERR_CHANNEL_ALLOC when none is left.
RESULT System::PlayLocked(int channelIndex, Sound* sound, DSP* source, bool paused, Channel** out)
{
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    Channel* channel = nullptr;
    int count = static_cast<int>(m_Channels.size());
    if (channelIndex >= 0)
    {
        if (channelIndex >= count)
            return ERR_INVALID_PARAM;
        channel = m_Channels[static_cast<size_t>(channelIndex)].get();
        if (channel->m_InUse)
            channel->EndLocked();
    }
    else
    {
        // Channels are taken round-robin, so a stale channel pointer meets a reused
        // slot as late as possible.
        for (int i = 0; i < count && channel == nullptr; ++i)
        {
            Channel* candidate = m_Channels[static_cast<size_t>((m_NextChannel + i) % count)].get();
            // A channel whose end is not yet reported is passed over, so that update can still
            // send its callback for the right sound.
            if (!candidate->m_InUse && !candidate->m_EndPending)
                channel = candidate;
        }
        if (channel == nullptr)
            return ERR_CHANNEL_ALLOC;
        // With 32 channels and the search starting at 30, a busy slot 30 leads to slot 31, and the
        // next search starts at 0. Playing on a given index does not move this position.
        m_NextChannel = (channel->m_Index + 1) % count;
    }
    // The reset comes before the fields are filled, so nothing set on the last sound carries over.
    // The pending flags are cleared too: an end still waiting when a slot is taken by index must
    // not be reported against the new sound.
    channel->ResetLocked();
    channel->m_InUse = true;
    channel->m_EndPending = false;
    channel->m_RanOut = false;
    channel->m_Sound = sound;
    channel->m_Source = source;
    channel->m_Paused = paused;
    channel->m_Group = m_Master;
    // Old connections are cut first; otherwise a source unit left from the last use would be mixed
    // into the new sound.
    channel->m_Unit->DisconnectAllLocked(true, true);
    m_Master->m_Fader->ConnectLocked(channel->m_Unit);
    if (sound != nullptr)
    {
        // A negative default frequency plays as zero, as a channel's own frequency does.
        channel->m_Frequency = std::max(sound->m_Frequency, 0.0f);
        channel->m_Priority = sound->m_Priority;
        channel->m_Mode = sound->m_Mode;
    }
    if (source != nullptr)
    {
        // A unit can be played by one channel at a time, so its present channel is ended. It is
        // then taken out of where it was connected, so it is heard only through the new channel.
        if (source->m_PlayedBy != nullptr)
            source->m_PlayedBy->EndLocked();
        source->RemoveLocked();
        source->m_PlayedBy = channel;
        channel->m_Unit->ConnectLocked(source);
    }
    *out = channel;
    return OK;
}

RESULT System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    SOUNDKIT_INJECTED("System::playSound");
    if (sound == nullptr || channel == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    // A container has no samples; one of its sub-sounds has to be played instead.
    if (sound->m_IsContainer)
        return ERR_INVALID_PARAM;
    // A stream may start before it is ready and plays silence until then.
    if (sound->m_OpenState != OPENSTATE_READY && !sound->m_Stream)
        return ERR_NOTREADY;
    return PlayLocked(channelIndex, sound, nullptr, paused, channel);
}

RESULT System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    SOUNDKIT_INJECTED("System::playDSP");
    if (dsp == nullptr || channel == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    // Channel units, faders and the output unit are fixed parts of the system's own graph, so they
    // cannot serve as a source.
    if (dsp->m_Kind != DSP::kCustom && dsp->m_Kind != DSP::kMixer)
        return ERR_INVALID_PARAM;
    return PlayLocked(channelIndex, nullptr, dsp, paused, channel);
}

RESULT System::getChannelsPlaying(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    int playing = 0;
    // Paused channels are counted too, since a channel is in use from the moment it is started,
    // paused or not.
    for (const auto& channel : m_Channels)
        if (channel->m_InUse)
            ++playing;
    *count = playing;
    return OK;
}

RESULT System::setUserData(void* userdata)
{
    KitLock lock(m_Lock);
    m_UserData = userdata;
    return OK;
}

RESULT System::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    *userdata = m_UserData;
    return OK;
}

// Renders one block of a unit by pulling its inputs recursively, summing them and applying the
// unit's own step. The result is interleaved and stays in the unit's buffer. The block counter
// makes a unit that feeds several others run once per block, and the later callers get the same
// buffer.
float* System::PullLocked(DSP* dsp)
{
    // Counts floats, not frames: a block of 1024 frames in stereo has 2048.
    size_t samples = static_cast<size_t>(m_DSPBufferLength) * static_cast<size_t>(OutputChannelsLocked());
    if (dsp->m_MixedBlock == m_BlockCounter)
        return dsp->m_Buffer.data();
    // Marked first: a connection cycle reads the unit's block as it stands.
    dsp->m_MixedBlock = m_BlockCounter;
    // A channel unit playing a sound writes every sample of its block; with no inputs to
    // sum, it needs no silence first.
    if (dsp->m_Kind == DSP::kChannelUnit && dsp->m_Inputs.empty() && dsp->m_Channel->m_InUse && dsp->m_Channel->m_Source == nullptr)
        dsp->m_Buffer.resize(samples);
    else
        dsp->m_Buffer.assign(samples, 0.0f);
    // By index: a callback further up may change the graph; a block never allocates.
    for (size_t k = 0; k < dsp->m_Inputs.size(); ++k)
    {
        DSPConnection* connection = dsp->m_Inputs[k];
        // The input and the mix level are read before the pull, because a callback run inside it
        // may remove this connection.
        DSP* input = connection->m_Input;
        float mix = connection->m_Mix;
        const float* in = PullLocked(input);
        float* out = dsp->m_Buffer.data();
        for (size_t i = 0; i < samples; ++i)
            out[i] += in[i] * mix;
    }
    int channels = OutputChannelsLocked();
    uint64_t clock = m_DSPClock.load();
    switch (dsp->m_Kind)
    {
        case DSP::kChannelUnit:
        {
            Channel* channel = dsp->m_Channel;
            if (channel->m_InUse)
                channel->RenderLocked(dsp->m_Buffer.data(), m_DSPBufferLength, channels, clock, channel->m_Source == nullptr);
            else
                std::fill(dsp->m_Buffer.begin(), dsp->m_Buffer.end(), 0.0f);
            break;
        }
        case DSP::kFader:
        {
            ChannelGroup* owner = dsp->m_Group;
            // Muting leaves m_Volume alone, so the old level returns when the mute is lifted. A
            // fader without a group is silent.
            float gain = owner == nullptr || owner->m_Mute ? 0.0f : owner->m_Volume;
            for (float& sample : dsp->m_Buffer)
                sample *= gain;
            break;
        }
        case DSP::kCustom:
            if (!dsp->m_Bypass && dsp->m_Active && dsp->m_Description.read != nullptr)
            {
                // The output starts as a copy of the input: a callback that writes
                // nothing passes the block on unchanged.
                dsp->m_Scratch = dsp->m_Buffer;
                RESULT result = dsp->m_Description.read(&dsp->m_State, dsp->m_Buffer.data(), dsp->m_Scratch.data(), m_DSPBufferLength,
                                                         channels, channels);
                // Both results accept the callback's output. With any other error the buffer keeps
                // the summed input, so a failing unit acts as if bypassed. Swapping the vectors
                // avoids a copy and keeps the memory of both for the next block.
                if (result == OK || result == ERR_INVALID_FLOAT)
                    dsp->m_Buffer.swap(dsp->m_Scratch);
            }
            break;
        // Mixer units and the output unit pass on the plain sum of their inputs.
        default: break;
    }
    return dsp->m_Buffer.data();
}

// Mixes one block from the output unit down and hands it to the capture, the spectrum ring and the
// WAV file. The counter goes up first, because PullLocked returns the old buffer of a unit already
// marked with the current number.
void System::MixBlockLocked()
{
    ++m_BlockCounter;
    const float* mixed = PullLocked(m_OutputUnit);
    // The channels that ran out end in their order, whichever order the mix met them in.
    std::sort(m_RanOutChannels.begin(), m_RanOutChannels.end(), [](const Channel* a, const Channel* b) { return a->m_Index < b->m_Index; });
    for (Channel* channel : m_RanOutChannels)
        if (channel->m_RanOut)
        {
            channel->m_RanOut = false;
            // Channels are ended after the pull, so the graph does not change under the recursion
            // for this reason. EndLocked tells whether the end has to be reported by update.
            if (channel->EndLocked())
                channel->m_EndPending = true;
        }
    m_RanOutChannels.clear();
    int channels = OutputChannelsLocked();
    size_t samples = static_cast<size_t>(m_DSPBufferLength) * static_cast<size_t>(channels);
    if (m_Capture && m_ActiveOutput != OUTPUTTYPE_WAVWRITER)
        m_Captured.insert(m_Captured.end(), mixed, mixed + samples);
    KeepSpectrumHistoryLocked(mixed, static_cast<size_t>(m_DSPBufferLength), channels);
    if (m_WavFile != nullptr)
    {
        std::fwrite(mixed, sizeof(float), samples, m_WavFile);
        m_WavFrames += m_DSPBufferLength;
    }
    // The clock moves last, so all units in a block see the time of its first frame. It is an
    // atomic because getDSPClock and waitForDSPClock read it without m_Lock.
    m_DSPClock.fetch_add(m_DSPBufferLength);
}

// Mixes by hand when there is no mixer thread. Only whole blocks are made, so with 1024 frames per
// block a request for 1000 mixes 1024 and one for 2049 mixes 3072. The real number is returned in
// mixed; a request for 0 mixes nothing.
RESULT System::Pump(unsigned frames, unsigned* mixed)
{
    SOUNDKIT_INJECTED("System::Pump");
    KitLock lock(m_Lock);
    if (!m_Initialized)
        return ERR_UNINITIALIZED;
    if (hasMixerThread())
        return ERR_UNSUPPORTED;
    unsigned done = 0;
    while (done < frames)
    {
        MixBlockLocked();
        done += m_DSPBufferLength;
    }
    if (mixed != nullptr)
        *mixed = done;
    return OK;
}

RESULT System::setOutputCapture(bool capture)
{
    KitLock lock(m_Lock);
    m_Capture = capture;
    // Switching the capture off throws away what has not been taken yet.
    if (!capture)
        m_Captured.clear();
    return OK;
}

RESULT System::takeCapturedOutput(std::vector<float>& frames)
{
    KitLock lock(m_Lock);
    // Hands over the captured floats without copying them. The caller's old contents land in
    // m_Captured and are cleared at once, so the next take starts empty.
    frames.swap(m_Captured);
    m_Captured.clear();
    return OK;
}

RESULT System::setWavWriterPath(const char* path)
{
    if (path == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_Lock);
    if (m_Initialized)
        return ERR_INITIALIZED;
    m_WavPath = path;
    return OK;
}

// Blocks until the mixer thread has brought the clock to the given value. It also returns OK when
// the thread is told to stop, so the caller must read the clock if it needs to know which
// happened. It holds m_ThreadMutex but not m_Lock, so mixing can go on.
RESULT System::waitForDSPClock(uint64_t clock)
{
    std::unique_lock<std::mutex> lock(m_ThreadMutex);
    if (!m_MixerThread.joinable())
        return ERR_UNSUPPORTED;
    m_ThreadCondition.wait(lock, [&] { return m_StopThread || m_DSPClock.load() >= clock; });
    return OK;
}

void System::StartMixerThread()
{
    {
        std::lock_guard<std::mutex> lock(m_ThreadMutex);
        // The flag is still true from an earlier stop when the system is initialized again;
        // without this the new thread would leave after one block.
        m_StopThread = false;
    }
    m_MixerThread = std::thread(&System::MixerThreadMain, this);
}

void System::StopMixerThread()
{
    // No thread was started or it was joined already, so a second close passes through here
    // without effect.
    if (!m_MixerThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_ThreadMutex);
        // Set under the mutex, so a thread between testing the flag and going to sleep cannot miss
        // the change. The thread looks at the flag after a block, so one more block may be mixed
        // before the join returns.
        m_StopThread = true;
    }
    m_ThreadCondition.notify_all();
    m_MixerThread.join();
}

void System::MixerThreadMain()
{
    pthread_setname_np(pthread_self(), "SoundKitMixer");
    bool paced = SoundKit::IsMixerThreadPaced();
    auto next = std::chrono::steady_clock::now();
    for (;;)
    {
        {
            // m_Lock is held for the block alone and released before m_ThreadMutex is taken. Other
            // threads get their turn at the system between blocks, and this thread never holds
            // both locks.
            KitLock lock(m_Lock);
            MixBlockLocked();
        }
        std::unique_lock<std::mutex> lock(m_ThreadMutex);
        // The clock advanced without this mutex, but notifying while holding it closes the gap: a
        // waiter has either seen the new clock or is already asleep and gets woken.
        m_ThreadCondition.notify_all();
        if (m_StopThread)
            return;
        if (paced)
        {
            // Each deadline is built on the last one and not on the present time, so a late block
            // is caught up and delays do not add up. A block of 1024 frames at 48000 Hz lasts
            // 21333 microseconds. The 64-bit product is needed, as 8192 times 1000000 does not fit
            // 32 bits.
            next += std::chrono::microseconds(static_cast<int64_t>(m_DSPBufferLength) * 1000000 / std::max(m_SampleRate, 1));
            // A stop ends this wait early through the predicate, so closing does not have to sit
            // out the rest of a block. Without pacing the loop mixes as fast as it can.
            m_ThreadCondition.wait_until(lock, next, [&] { return m_StopThread; });
            if (m_StopThread)
                return;
        }
    }
}
} // namespace FMOD
