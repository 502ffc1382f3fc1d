/*
 * Starts, configures and closes the kit's system to match the stored audio settings. OnLoaded
 * brings it up through InitFMOD, which tries SetupOutput with different outputs and rates before
 * it builds the master DSP, the channel groups and the sound manager. Both record the settings in
 * use, and a later OnLoaded compares these with the stored ones to decide on a reset. CloseFMOD
 * makes sources, listeners, filters, zones and mixers let go of their kit objects before it closes
 * the system, and CleanupBeforeDestroy relies on that before it releases the system itself.
 */
#include "Modules/Audio/AudioManager.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioPlayableOutput.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/AudioReverbZone.h"
#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Audio/SoundManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/Word.h"

// Filled in by RegisterAudioManagerClass.
TypeRecord AudioManager::s_Type;

namespace
{
constexpr unsigned kConfiguredDebugLevel = 0x09000000;
constexpr size_t kPluginEffectReserve = 1024;

// The kit's memory type picks the label the block is booked under; blocks are aligned to 16 bytes.
void* FMODAllocate(unsigned size, unsigned type)
{
    return AllocateLabeled(size, GetFMODMemoryLabel(type), 16, __FILE__, __LINE__);
}

// Must keep the alignment and the type-to-label mapping of FMODAllocate. Note that the label and
// the alignment trade places in this call.
void* FMODReallocate(void* block, unsigned size, unsigned type)
{
    return ReallocateLabeled(block, size, 16, GetFMODMemoryLabel(type), 0, __FILE__, __LINE__);
}

// The label is worked out from the type again, so the mapping has to give the same answer here as
// when the block was allocated.
void FMODFree(void* block, unsigned type)
{
    FreeLabeled(block, GetFMODMemoryLabel(type));
}

// The kit's streams and sounds read through the engine's file system.
FMOD::RESULT FMODFileOpen(const char* name, int, unsigned* filesize, void** handle, void**)
{
    // The accessor itself becomes the kit's file handle. On success the kit holds it until
    // FMODFileClose deletes it.
    FileAccessor* file = NuvroNew<FileAccessor>(kMemAudio);
    if (file == nullptr)
        return FMOD::ERR_MEMORY;
    // A stored clip names its resource file relative to the data folder, the file
    // system's current folder in the player, not the process's working folder.
    const core::string path = GetFileSystemPointer() != nullptr ? GetFileSystem().ToAbsolutePath(name) : core::string(name);
    if (!file->Open(path.c_str(), kFileOpenRead))
    {
        // The kit gets no handle for a failed open and so never closes it; the accessor has to be
        // deleted here.
        NuvroDelete(file, kMemAudio);
        return FMOD::ERR_FILE_NOTFOUND;
    }
    // The kit takes a 32-bit size, so a larger file is reported as 4294967295 bytes instead of a
    // wrapped, much smaller number.
    uint64_t size = file->Size();
    *filesize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(size);
    *handle = file;
    return FMOD::OK;
}

FMOD::RESULT FMODFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD::ERR_FILE_BAD;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The accessor is deleted whether or not closing succeeds, so the handle is dead after this
    // call even when an error is returned.
    bool closed = file->Close();
    NuvroDelete(file, kMemAudio);
    return closed ? FMOD::OK : FMOD::ERR_FILE_BAD;
}

FMOD::RESULT FMODFileRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void*)
{
    if (handle == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(sizebytes, buffer, &read))
        return FMOD::ERR_FILE_BAD;
    *bytesread = static_cast<unsigned>(read);
    // A short read is reported as the end of the file, with the count already stored: asking for
    // 4096 bytes with 1000 left gives bytesread = 1000 and ERR_FILE_EOF.
    return read < sizebytes ? FMOD::ERR_FILE_EOF : FMOD::OK;
}

FMOD::RESULT FMODFileSeek(void* handle, unsigned pos, void*)
{
    if (handle == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    // The position counts from the start of the file, not from the current place.
    return static_cast<FileAccessor*>(handle)->Seek(pos, kFileOriginBegin) ? FMOD::OK : FMOD::ERR_FILE_BAD;
}

// Answers full level at any distance, so the kit adds no attenuation of its own to what the engine
// computes.
float FMODRolloff(FMOD::Channel*, float)
{
    return 1.0f;
}

// Tells the kit that this output takes floating-point samples; there is no device to open.
FMOD::RESULT RecorderOutputInit(FMOD::OUTPUT_STATE*, int, int, int, FMOD::SOUND_FORMAT* format)
{
    *format = FMOD::SOUND_FORMAT_PCMFLOAT;
    return FMOD::OK;
}

// The master DSP counts the frames the kit mixes and passes the block on unchanged.
int MasterDSPProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int)
{
    // The kit mixes on its own thread, so the clock is advanced by an atomic add that other
    // threads can read at any time.
    if (state->dspClock != nullptr)
        state->dspClock->dspClock.fetch_add(length);
    // The size follows the input channels: 1024 frames of two channels are 1024 * 2 * 4 = 8192
    // bytes. The output block must have room for as many.
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inchannels));
    return 0;
}

// Any one of these arguments is enough. InitFMOD uses the answer to choose how it reports a
// fallback to silent output.
bool CommandLineIsAutomated()
{
    return HasArgument("batchmode") || HasArgument("runTests") || HasArgument("runEditorTests") || HasArgument("automated");
}

// Hooks left null are skipped by the callers below.
AudioSettingsScriptHooks s_ScriptHooks;
} // namespace

// Replaces the whole set, so a hook that is null in the argument is switched off.
void SetAudioSettingsScriptHooks(const AudioSettingsScriptHooks& hooks)
{
    s_ScriptHooks = hooks;
}

MemLabelId GetFMODMemoryLabel(unsigned memoryType)
{
    // Only the low 16 bits select the label; higher bits are ignored, so 0x10004 is treated like
    // 4. Types without a case share the general label.
    switch (memoryType & 0xFFFF)
    {
        case 1:
        case 2: return kMemFMODStream;
        case 4: return kMemFMODSample;
        case 8: return kMemFMODExtraDSP;
        default: return kMemFMOD;
    }
}

// Backs the FMOD_CHECKED calls: a failure is logged with the place and text of the call, and the
// caller decides whether to go on. Unlike CheckFMODResult it leaves the last error untouched.
bool CheckFMODCall(FMOD::RESULT result, const char* file, int line, const char* callText)
{
    if (result == FMOD::OK)
        return true;
    DebugStringToFile(FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, FMOD::ResultText(result)).c_str(), file, line,
                      kLogModeError);
    return false;
}

void InitializeSpatializerData(AudioSpatializerData& data)
{
    std::memset(&data, 0, sizeof(data));
    for (int i = 0; i < 4; ++i)
    {
        // Stepping by 5 hits elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix. Together with
        // the zeroed rest this makes both matrices identities.
        data.listenermatrix[i * 5] = 1.0f;
        data.sourcematrix[i * 5] = 1.0f;
    }
}

AudioAmbisonicData::AudioAmbisonicData() : parameters(kMemDynamicArray)
{
    for (int i = 0; i < 16; ++i)
    {
        // Writes all sixteen elements, since nothing clears the arrays beforehand; those divisible
        // by 5 form the diagonal.
        listenermatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
        sourcematrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
}

AudioManager::AudioManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode)
{
    ResetToDefaults();
    InitializeSpatializerData(m_SpatializerData);
    // The callback list holds a bare pointer to this manager, so the registration must be undone
    // before the manager goes. The flag below records that it is owed.
    GetGlobalCallbacks().didLoadScripts.Register(&AudioManager::RefreshScriptFilterBuffersOf, this);
    m_RefreshRegistered = true;
}

AudioManager::~AudioManager()
{
    UnregisterRefresh();
}

// Runs from both CleanupBeforeDestroy and the destructor; the flag makes the second call do
// nothing.
void AudioManager::UnregisterRefresh()
{
    if (m_RefreshRegistered)
        GetGlobalCallbacks().didLoadScripts.Unregister(&AudioManager::RefreshScriptFilterBuffersOf, this);
    m_RefreshRegistered = false;
}

void AudioManager::ResetToDefaults()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    // Zero leaves the choice to the kit: SetupOutput then keeps the kit's own rate, and a zero
    // buffer request takes the kit's default length.
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_RequestedDSPBufferSize = 0;
}

// SetupOutput calls this before it passes anything to the kit, so stored values outside the ranges
// are pulled in: a volume of 1.5 becomes 1, a rate of 192000 becomes 96000. Zero stays allowed for
// the rate and the buffer sizes, where it means no preference.
void AudioManager::CheckConsistency()
{
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
    m_RequestedDSPBufferSize = std::clamp(m_RequestedDSPBufferSize, 0, 8192);
}

// The names, with their uneven spelling, and the order of the calls describe the stored form.
// Changing either would break the reading of existing data.
template<typename Fields>
void AudioManager::TransferFields(Fields& fields)
{
    fields.Version(2);
    fields.Basic("m_Volume", m_Volume);
    fields.Basic("Rolloff Scale", m_RolloffScale);
    fields.Basic("Doppler Factor", m_DopplerFactor);
    fields.Basic("Default Speaker Mode", m_DefaultSpeakerMode);
    fields.Basic("m_SampleRate", m_SampleRate);
    fields.Basic("m_DSPBufferSize", m_DSPBufferSize);
    fields.Basic("m_VirtualVoiceCount", m_VirtualVoiceCount);
    fields.Basic("m_RealVoiceCount", m_RealVoiceCount);
    fields.String("m_SpatializerPlugin", m_SpatializerPlugin);
    // A string can end at any byte, so the stream is aligned before the next field.
    fields.Align();
    fields.String("m_AmbisonicDecoderPlugin", m_AmbisonicDecoderPlugin);
    fields.Align();
    fields.Basic("m_DisableAudio", m_DisableAudio);
    fields.Basic("m_VirtualizeEffects", m_VirtualizeEffects);
    // The two flags before this take less than an aligned unit; the integer that follows must
    // start on a boundary.
    fields.Align();
    fields.Basic("m_RequestedDSPBufferSize", m_RequestedDSPBufferSize);
    // Only transfers marked as checked give access to the stored version, so the block is compiled
    // for those alone.
    if constexpr (Fields::kChecked)
    {
        // Data of version 1 or older hands its buffer size over as the request, because
        // SetupOutput goes by the request: a stored 512 then asks for 512.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            m_RequestedDSPBufferSize = m_DSPBufferSize;
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioManager)

void AudioManager::RecordLastError(FMOD::RESULT result)
{
    // Code and text are set together so that they describe the same failure.
    m_LastErrorCode = result;
    m_LastErrorString = FMOD::ResultText(result);
}

// Used where a failure should be remembered: it records the result, logs it under the given
// message and returns false, so callers can leave at once or chain calls with &&.
bool AudioManager::CheckFMODResult(FMOD::RESULT result, const char* message)
{
    if (result == FMOD::OK)
        return true;
    RecordLastError(result);
    ErrorString(FormatString("%s: \"%s\" (%d)", message, m_LastErrorString.c_str(), static_cast<int>(result)).c_str());
    return false;
}

void AudioManager::OnLoaded(int loadMode)
{
    (void)loadMode;
    if (m_DisableAudio)
        return;
    // A system that already runs is kept; only a fresh start clears the listener pause.
    if (m_FMODSystem == nullptr)
    {
        InitFMOD(0);
        m_ListenerPause = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    // Compares the stored settings with those the system was started with. Any difference means a
    // full reset, since these values are fixed when the kit initializes and cannot be changed on a
    // running system.
    if (m_ActiveSampleRate != m_SampleRate || m_ActiveDSPBufferSize != m_DSPBufferSize || m_ActiveSpeakerMode != m_DefaultSpeakerMode ||
        m_ActiveVirtualVoiceCount != m_VirtualVoiceCount || m_ActiveRealVoiceCount != m_RealVoiceCount ||
        m_RequestedDSPBufferSize != m_ActiveRequestedDSPBufferSize)
    {
        ResetSoundSystem();
        if (m_FMODSystem == nullptr)
            return;
    }
    m_AppliedVolume = m_Volume;
    // The groups are null when the start ended before they were made. Volume goes to the two
    // UseVol groups only, so sounds placed directly in their IgnoreVol parents keep their level.
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        FMOD_CHECKED(m_ChannelGroup_FX_UseVolume->setVolume(m_AppliedVolume));
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        FMOD_CHECKED(m_ChannelGroup_NoFX_UseVolume->setVolume(m_AppliedVolume));
    // The engine computes Doppler pitch and distance attenuation itself.
    FMOD_CHECKED(m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale));
}

// Makes the system if needed, opens an output and builds everything the engine hangs on the master
// group. The order matters: settings go in before the kit's init, which SetupOutput performs, and
// groups and DSPs are made after it.
bool AudioManager::InitFMOD(int outputType)
{
    if (m_DisableAudio)
        return false;
    unsigned level = 0;
    FMOD::RESULT debugResult = FMOD::Debug_GetLevel(&level);
    if (debugResult == FMOD::OK)
    {
        // The level is written only when it differs from the wanted one.
        if (level != kConfiguredDebugLevel)
            FMOD::Debug_SetLevel(kConfiguredDebugLevel);
    }
    else if (debugResult == FMOD::ERR_UNSUPPORTED)
        ErrorString("This version of FMOD does not support debug output. Please rebuild Nuvro with the Debug (-D postfixed) version of the FMOD "
                    "libraries, or turn off the FMOD logging switches.");

    // CloseFMOD closes the system but keeps the object, so a later start can use it again; only a
    // missing one is made here.
    if (m_FMODSystem == nullptr)
    {
        // The allocators have to be installed before the first system is created, because the kit
        // does not accept them once it has allocated.
        FMOD::Memory_Initialize(nullptr, 0, &FMODAllocate, &FMODReallocate, &FMODFree, FMOD::MEMORY_ALL);
        if (!CheckFMODResult(FMOD::System_Create(&m_FMODSystem), "FMOD failed to create System object ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        // The file callbacks are set once per system object, right after it is made.
        FMOD_CHECKED(m_FMODSystem->setFileSystem(&FMODFileOpen, &FMODFileClose, &FMODFileRead, &FMODFileSeek, -1));
    }
    unsigned version = 0;
    FMOD_CHECKED(m_FMODSystem->getVersion(&version));

    FMOD::OUTPUT_DESCRIPTION recorder{};
    recorder.name = "NuvroAudioRenderer";
    recorder.version = 0x10000;
    recorder.polling = 0;
    recorder.numDrivers = 1;
    recorder.driverName = "NuvroAudioRenderer";
    recorder.init = &RecorderOutputInit;
    if (!CheckFMODResult(m_FMODSystem->registerOutput(&recorder, &m_RecorderOutputHandle), "FMOD failed to register internal output recorder ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->createOutput(m_RecorderOutputHandle, &m_RecorderOutput), "FMOD failed to create internal output recorder ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD::TIMEUNIT_RAWBYTES), "FMOD failed to set stream buffer size ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setCallback(&AudioManager::FMODSystemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->set3DRolloffCallback(&FMODRolloff), "FMOD failed to setup 3D rolloffs ... "))
        return false;

    // The file output stands in for the device the settings would pick.
    m_OutputFileFrames = 0;
    // The file is used only when the caller left the output type open. If the kit rejects the
    // path, the type stays as it was and a device is tried as usual.
    if (outputType == FMOD::OUTPUTTYPE_AUTODETECT && !GetOutputFile().empty() &&
        CheckFMODResult(m_FMODSystem->setWavWriterPath(GetOutputFile().c_str()), "FMOD failed to set the output file ... "))
        outputType = FMOD::OUTPUTTYPE_WAVWRITER;
    // First the configured sample rate is tried, then the driver's own rate. Because of the &&,
    // the second attempt runs only when the first has failed.
    if (!SetupOutput(false, outputType) && !SetupOutput(true, outputType))
    {
        // The last resort is an output without sound, which keeps the rest of the engine's audio
        // code working on a live system.
        if (!SetupOutput(false, FMOD::OUTPUTTYPE_NOSOUND))
        {
            ErrorString("Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers and/or hardware for "
                        "malfunction");
            // Must come before the release, since CloseFMOD does nothing once the pointer is null
            // and the components would keep their kit objects.
            CloseFMOD();
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            // From here on OnLoaded and InitFMOD return at once and IsAudioDisabled answers true.
            m_DisableAudio = true;
            return false;
        }
        // Automated runs expect to have no device, so they get a plain note and are not marked as
        // emulated.
        if (!CommandLineIsAutomated())
        {
            PrintConsole("FMOD failed to initialize any audio devices, running on emulated software output with no sound. Please check your "
                         "audio drivers and/or hardware for malfunction.\n");
            m_EmulatedOutput = true;
        }
        else
            PrintConsole("FMOD initialized on nosound output\n");
    }

    // The master group belongs to the system. It is looked up here, and CloseFMOD forgets it
    // without releasing it.
    if (!CheckFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup master channel groups ... "))
        return false;

    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    unsigned length = 0;
    m_FMODSystem->getDSPBufferSize(&length, nullptr);
    unsigned high = 0, low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    // Rate and block length are read back from the kit, as it may have settled on values other
    // than those requested.
    m_DSPClock.sampleRate.store(static_cast<uint32_t>(rate));
    m_DSPClock.dspBufferLength.store(length);
    // The kit splits its clock into two 32-bit halves: high 1 and low 5 give 4294967296 + 5 =
    // 4294967301. The master DSP counts on from this start.
    m_DSPClock.dspClock.store((static_cast<uint64_t>(high) << 32) | low);

    AudioEffectDefinition master{};
    master.structsize = 136;
    master.paramstructsize = 64;
    std::strcpy(master.name, "MasterDSP");
    master.process = &MasterDSPProcess;
    AudioPluginEffect* adapter = AudioPluginEffect::Create(master);
    m_MasterDSP = adapter->CreateDSP(m_FMODSystem, nullptr, nullptr, nullptr, nullptr);
    adapter->Release();
    // The DSP goes on the master group, so it sees the mix of all the groups joined below. Its
    // creation may fail, and the start goes on without it.
    if (m_MasterDSP != nullptr)
        FMOD_CHECKED(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL));

    // Builds two branches under the master, one with listener effects and one without. In each,
    // the UseVol group sits inside the IgnoreVol group, so a filter on FX_IgnoreVol also affects
    // the sounds in FX_UseVol. The chain stops at the first failure, so no group is joined before
    // all four exist.
    bool groupsMade = CheckFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), "FMOD failed to setup channel groups ... ") &&
                      CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), "FMOD failed to setup channel groups ... ");
    if (!groupsMade)
        return false;

    // Needs the master group with its inputs in place, so it follows the groups.
    RerouteReverbUnits();

    // Owned by the manager and also published globally; CloseFMOD takes back both.
    m_SoundManager = new SoundManager(m_FMODSystem);
    SetSoundManager(m_SoundManager);

    // Records the settings as stored, not as the driver allowed. With a setting of 6 on a driver
    // offering 2, SetupOutput gives the kit 2, yet 6 is noted here; otherwise each later OnLoaded
    // would see a difference and reset the system again.
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = static_cast<int32_t>(length);
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    return true;
}

// Makes one complete attempt to open an output and returns false at the first step that cannot be
// worked around, so InitFMOD can call it again with other arguments. Everything that shapes the
// mixer is set before init at the end.
bool AudioManager::SetupOutput(bool useDriverRate, int outputType)
{
    CheckConsistency();
    FMOD::OUTPUTTYPE type = m_DisableAudio ? FMOD::OUTPUTTYPE_NOSOUND : static_cast<FMOD::OUTPUTTYPE>(outputType);
    if (m_FMODSystem->setOutput(type) != FMOD::OK)
    {
        ErrorString(FormatString("FMOD was unable to select requested output: %d", static_cast<int>(type)).c_str());
        return false;
    }
    int drivers = 0;
    // No drivers at all is a failure too, though without a message of its own.
    if (!CheckFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... ") || drivers < 1)
        return false;
    int driver = 0;
    if (!CheckFMODResult(m_FMODSystem->getDriver(&driver), "FMOD failed to get driver the current driver ... "))
        return false;
    int driverRate = 0;
    if (!CheckFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, &driverRate, &m_DriverSpeakerMode), "FMOD failed to get driver capabilities ... "))
        return false;

    m_ActiveSampleRate = m_SampleRate;
    // Starts from the request on each attempt, because m_DSPBufferSize is overwritten further down
    // with the length the kit really uses.
    m_DSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveRequestedDSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveDSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    // A driver with a lower mode caps the setting, for example 6 becomes 2; a setting of 7 is
    // passed on regardless of the driver.
    if (m_DriverSpeakerMode < m_ActiveSpeakerMode && m_DefaultSpeakerMode != 7)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;

    // A refused mode does not end the attempt: mode 2 is tried in its place, and only its failure
    // does.
    if (m_FMODSystem->setSpeakerMode(m_ActiveSpeakerMode) != FMOD::OK)
    {
        WarningString(FormatString("FMOD could not set speaker mode to the one specified in the project settings (%d). Falling back to stereo.",
                                   m_DefaultSpeakerMode)
                          .c_str());
        if (!CheckFMODResult(m_FMODSystem->setSpeakerMode(2), "FMOD failed to set speaker mode ... "))
            return false;
    }
    unsigned length = 0;
    int count = 0;
    if (!CheckFMODResult(m_FMODSystem->getDSPBufferSize(&length, &count), "FMOD failed to get number of DSP buffers"))
        return false;
    // The kit's own length is remembered the first time only. After a custom size has been set,
    // the kit would report that one, and a later request of 0 could no longer return to the
    // default.
    if (m_DefaultDSPBufferLength == 0)
        m_DefaultDSPBufferLength = length;
    // With no request the remembered default is used; a request of 512 gives 512. The number of
    // buffers stays as the kit reported it.
    unsigned wanted = m_RequestedDSPBufferSize != 0 ? static_cast<unsigned>(m_DSPBufferSize) : m_DefaultDSPBufferLength;
    if (!CheckFMODResult(m_FMODSystem->setDSPBufferSize(wanted, count), "FMOD failed to set DSP Buffer size ... "))
        return false;
    int kitRate = 0;
    FMOD::SOUND_FORMAT format = FMOD::SOUND_FORMAT_NONE;
    int resampler = 0;
    // The kit's current rate, format and resampler are read first, so the calls below change the
    // rate alone and can fall back to the old one.
    if (!CheckFMODResult(m_FMODSystem->getSoftwareFormat(&kitRate, &format, nullptr, nullptr, &resampler, nullptr), "FMOD failed to get software format ... "))
        return false;

    bool formatSet = false;
    // Rates are tried in order: the configured one if it is not 0, then the kit's current one,
    // then the driver's. A call with useDriverRate set goes straight to the last.
    if (!useDriverRate)
    {
        if (m_ActiveSampleRate != 0)
        {
            formatSet = m_FMODSystem->setSoftwareFormat(m_ActiveSampleRate, format, 0, 8, resampler) == FMOD::OK;
            if (!formatSet)
                WarningString(FormatString("FMOD failed to set the software format to the custom sample rate %d, trying software fallback rate %d",
                                           m_ActiveSampleRate, kitRate)
                                  .c_str());
        }
        if (!formatSet)
        {
            formatSet = m_FMODSystem->setSoftwareFormat(kitRate, format, 0, 8, resampler) == FMOD::OK;
            if (!formatSet)
                WarningString(FormatString("FMOD failed to set the software format to the previously acquired software sample rate %d, trying device "
                                           "driver's system output rate %d",
                                           kitRate, driverRate)
                                  .c_str());
        }
    }
    // Reached when both earlier rates were refused or when the caller asked for the driver's rate;
    // the warning names the rate that was passed over.
    if (!formatSet)
    {
        WarningString(FormatString("Forced to initialize FMOD to to the device driver's system output rate %d, this may impact performance and/or "
                                   "give inconsistent experiences compared to selected sample rate %d",
                                   driverRate, m_ActiveSampleRate != 0 ? m_ActiveSampleRate : kitRate)
                          .c_str());
        if (m_FMODSystem->setSoftwareFormat(driverRate, format, 0, 8, resampler) != FMOD::OK)
        {
            ErrorString("FMOD failed to set the software format to the device driver's system output rate");
            return false;
        }
    }
    // Two limits apply: the real voice count sets how many voices are mixed at once, and the
    // virtual voice count given to init below sets how many channels can exist.
    if (!CheckFMODResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;
    FMOD::ADVANCEDSETTINGS advanced{};
    advanced.cbsize = sizeof(advanced);
    advanced.streamThreadStackSize = 0x20000;
    advanced.mixerThreadStackSize = 0x100000;
    // A refusal is only noted, since the kit can start with its own stack sizes.
    if (m_FMODSystem->setAdvancedSettings(&advanced) != FMOD::OK)
        PrintConsole("Audio: Failed to set FMOD advanced settings.\n");
    // The platform's extra data (its audio-session category) means nothing to this kit.
    if (m_FMODSystem->init(m_VirtualVoiceCount, 0, nullptr) != FMOD::OK)
    {
        ErrorString("FMOD failed to initialize the output device.");
        return false;
    }
    // Stores the length actually in use. The request is kept in its own field, so the next start
    // still knows what was asked for.
    if (m_FMODSystem->getDSPBufferSize(&length, nullptr) == FMOD::OK)
        m_DSPBufferSize = static_cast<int32_t>(length);
    return true;
}

void AudioManager::ReleaseKitGroups()
{
    // Going through the fields' addresses lets the loop clear each one after its release. Null
    // groups are skipped, so a start that ended halfway can be closed too.
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                     &m_ChannelGroup_NoFX_UseVolume};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            FMOD_CHECKED((*group)->release());
        *group = nullptr;
    }
}

// Closes the system but does not release it, so the pointer stays valid for a restart. Everything
// made from the system has to be given up first, as the close frees it.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    if (m_RecorderOutput != nullptr)
        m_RecorderOutput->release();
    m_RecorderOutput = nullptr;
    // Taken before the sources and listeners release their filters, while the states can still be
    // read.
    SaveScriptFilterBypassStates();
    // The next node is read after the call, so a component must not take itself off the list while
    // it releases its kit objects.
    for (ListNode<AudioSourceEntry>* node = m_Sources.first(); node != nullptr && node != m_Sources.end(); node = node->GetNext())
        node->GetData()->ReleaseKitObjects();
    for (ListNode<AudioListenerEntry>* node = m_Listeners.first(); node != nullptr && node != m_Listeners.end(); node = node->GetNext())
        node->GetData()->ReleaseFilters();
    // Every live built-in filter, also one beside neither a source nor a listener: the
    // kit's close frees its effect, which the filter would otherwise still name.
    dynamic_array<Object*> filters;
    Object::FindAllDerivedObjects(AudioFilter::GetTypeStatic(), filters, false);
    for (Object* filter : filters)
        static_cast<AudioFilter*>(filter)->ReleaseDSP();
    // Every live zone, listed or not: a disabled zone keeps its kit reverb, which the
    // kit's close frees.
    dynamic_array<Object*> zones;
    Object::FindAllDerivedObjects(AudioReverbZone::GetTypeStatic(), zones, false);
    for (Object* zone : zones)
        static_cast<AudioReverbZone*>(zone)->ReleaseReverb();
    // Mixers follow the sources and listeners and still precede the release of the channel groups.
    for (ListNode<AudioMixerEntry>* node = m_Mixers.first(); node != nullptr && node != m_Mixers.end(); node = node->GetNext())
        node->GetData()->ReleaseRuntime();
    for (AudioPlayableOutput* output : m_PlayableOutputs)
        output->ReleaseGraphResources();
    AudioSampleProviderChannel::ReleaseAllKitObjects();
    ReleaseKitGroups();
    if (m_MasterDSP != nullptr)
        FMOD_CHECKED(m_MasterDSP->release());
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
    delete m_SoundManager;
    if (GetSoundManager() == m_SoundManager)
        SetSoundManager(nullptr);
    m_SoundManager = nullptr;
    // Comes last, once nothing above still refers to an object of the system.
    FMOD_CHECKED(m_FMODSystem->close());
}

void AudioManager::CleanupBeforeDestroy()
{
    // Has to run before the lists are cleared, because it finds the components through them.
    CloseFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    m_ReverbZones.clear();
    m_Sources.clear();
    m_Listeners.clear();
    m_ScheduledSources.clear();
    m_Mixers.clear();
    m_PlayableOutputs.clear();
    // The script buffers and plugin effects live on through a restart of the kit and are given up
    // only here.
    if (m_ScriptFilterBuffers != nullptr)
        NuvroDelete(m_ScriptFilterBuffers, kMemAudio);
    m_ScriptFilterBuffers = nullptr;
    for (AudioPluginEffect* effect : m_PluginEffects)
        effect->Release();
    m_PluginEffects.clear();
    // Unregistering now keeps a script load from reaching a manager that has already been cleaned
    // up and making new buffers for it.
    UnregisterRefresh();
    Super::CleanupBeforeDestroy();
}

// Moves the kit's reverb units from the output's inputs to a unit below the master group's head,
// so their sound passes through the master's chain. If any expected unit is missing, the graph is
// left as it stands at that point.
void AudioManager::RerouteReverbUnits()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    m_FMODSystem->update();
    FMOD::DSP* dspMaster = nullptr;
    if (!FMOD_CHECKED(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)) || dspMaster == nullptr)
        return;
    FMOD::DSP* dspMasterParent = nullptr;
    if (!FMOD_CHECKED(dspMaster->getOutput(0, &dspMasterParent, NULL)) || dspMasterParent == nullptr)
        return;
    FMOD::DSP* dspTarget = nullptr;
    // Two steps along the first inputs lead from the master's head to the unit that will take the
    // reverbs.
    if (!FMOD_CHECKED(dspMaster->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    if (!FMOD_CHECKED(dspTarget->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    int numInputs = 0;
    if (!FMOD_CHECKED(dspMasterParent->getNumInputs(&numInputs)))
        return;
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (!FMOD_CHECKED(dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) || dspToBeRerouted == nullptr)
            return;
        char namebuf[32] = {};
        if (!FMOD_CHECKED(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)))
            return;
        // Units are recognized by the kit's name for them; other inputs of the output stay where
        // they are.
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Only the outputs are cut, so whatever feeds the reverb stays connected. It has no
        // destination until the next line gives it one.
        FMOD_CHECKED(dspToBeRerouted->disconnectAll(false, true));
        FMOD_CHECKED(dspTarget->addInput(dspToBeRerouted, NULL));
        // The unit left the output's inputs: the same index now names the next one.
        --n;
        // With three inputs and a reverb at index 1, n falls to 0 and the count to 2; the loop's
        // increment then returns n to 1, where the former third input now sits.
        --numInputs;
    }
}

dynamic_array<AudioPluginEffect*>& AudioManager::GetPluginEffects()
{
    // Reserving in advance lets up to 1024 effects be added through the returned reference without
    // the storage moving.
    if (m_PluginEffects.capacity() < kPluginEffectReserve)
        m_PluginEffects.reserve(kPluginEffectReserve);
    return m_PluginEffects;
}

ScriptFilterBuffers* AudioManager::GetScriptFilterBuffers()
{
    // Made on first use, so a project without script filters that never loads scripts pays nothing
    // for it.
    if (m_ScriptFilterBuffers == nullptr)
        m_ScriptFilterBuffers = NuvroNew<ScriptFilterBuffers>(kMemAudio);
    return m_ScriptFilterBuffers;
}

void AudioManager::RefreshScriptFilterBuffersOf(const void* userData)
{
    // Static because the callback takes a plain function; the registered user data is the manager.
    // The const is cast away since the buffers are changed.
    AudioManager* manager = static_cast<AudioManager*>(const_cast<void*>(userData));
    if (manager->m_ScriptFilterBuffers == nullptr)
        manager->m_ScriptFilterBuffers = NuvroNew<ScriptFilterBuffers>(kMemAudio);
    else
        manager->m_ScriptFilterBuffers->Allocate();
}

core::string AudioManager::GetSpatializerPluginName()
{
    // Once a name has been found, it is returned without another search until the setting changes.
    // An unknown plugin is not cached, so one that is registered later can still be found.
    if (!m_SpatializerPlugin.empty() && m_SpatializerPlugin == m_SpatializerNameCache)
        return m_SpatializerPlugin;
    AudioPluginEffect* effect = FindSpatializerPlugin();
    if (effect == nullptr)
        return core::string();
    m_SpatializerNameCache = m_SpatializerPlugin;
    // The same text as the setting, since the search matches names exactly.
    return core::string(effect->GetDefinition().name);
}

core::string AudioManager::GetAmbisonicDecoderPluginName(uint32_t flags)
{
    if (!m_AmbisonicDecoderPlugin.empty() && m_AmbisonicDecoderPlugin == m_AmbisonicNameCache)
        return m_AmbisonicDecoderPlugin;
    AudioPluginEffect* effect = FindAmbisonicDecoderPlugin(flags);
    // An empty answer covers both no setting and a setting that names no known plugin.
    if (effect == nullptr)
        return core::string();
    m_AmbisonicNameCache = m_AmbisonicDecoderPlugin;
    return core::string(effect->GetDefinition().name);
}

namespace
{
AudioPluginEffect* FindPluginByNameAndFlags(const core::string& name, uint32_t flags)
{
    // An empty setting means no plugin was chosen, so the list is not even fetched.
    if (name.empty())
        return nullptr;
    dynamic_array<AudioPluginEffect*> effects;
    GetAudioPluginEffectsWithFlags(effects, flags);
    for (AudioPluginEffect* effect : effects)
        if (name == effect->GetDefinition().name)
            return effect;
    return nullptr;
}
} // namespace

AudioPluginEffect* AudioManager::FindSpatializerPlugin()
{
    return FindPluginByNameAndFlags(m_SpatializerPlugin, kAudioEffectDefinitionFlagSpatializer);
}

AudioPluginEffect* AudioManager::FindAmbisonicDecoderPlugin(uint32_t flags)
{
    return FindPluginByNameAndFlags(m_AmbisonicDecoderPlugin, flags);
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(kAudioManager));
}

AudioManager& GetAudioManager()
{
    // For callers that know the manager exists; there is no null test, so others should use
    // GetAudioManagerPtr.
    return *GetAudioManagerPtr();
}

FMOD::System* GetFMODSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Null both without a manager and while no system has been made, so callers have a single case
    // to test.
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

bool IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    // A missing manager counts as disabled, which lets callers skip audio work without a test of
    // their own.
    return manager == nullptr || manager->m_DisableAudio;
}

void InvokeOnAudioSourcePlay(int sourceInstanceID)
{
    // The native hook runs before the script method, and the script method is called whether or
    // not a hook is set.
    if (s_ScriptHooks.sourcePlay != nullptr)
        s_ScriptHooks.sourcePlay(sourceInstanceID);
    CallAudioSettingsScriptMethodWithObject("InvokeOnAudioSourcePlay", sourceInstanceID);
}

void AudioManager::CallScriptSettingsMethod(const char* name, bool withArgument, bool argument)
{
    // The hook is chosen by withArgument alone; the name reaches only the script call. Any call
    // without an argument therefore runs the managerUpdate hook.
    if (withArgument && s_ScriptHooks.configurationChanged != nullptr)
        s_ScriptHooks.configurationChanged(argument);
    if (!withArgument && s_ScriptHooks.managerUpdate != nullptr)
        s_ScriptHooks.managerUpdate();
    CallAudioSettingsScriptMethod(name, withArgument, argument);
}

void RegisterAudioManagerClass()
{
    RegisterObjectClass({&AudioManager::s_Type, GlobalGameManager::GetTypeStatic(), "AudioManager", "", "Audio", 11, sizeof(AudioManager),
                         &ProduceObjectOfType<AudioManager>});
}
