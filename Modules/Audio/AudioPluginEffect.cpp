/*
 * Adapts effect definitions supplied by plugins to the kit's DSP interface. An AudioPluginEffect
 * holds a copy of one definition and the kit description built from it, and each DSP made from it
 * gets its own AudioEffectState, attached as the DSP's user data. The kit calls the static
 * bridges, which fetch that state, call the plugin's function if there is one and translate its
 * result. Adapters are reference counted: the manager's list gives up one reference when it drops
 * an adapter, and each DSP holds another until its release bridge runs. Asking for the list also
 * brings it in line with the plugins' current definitions.
 */
#include "Modules/Audio/AudioPluginEffect.h"

#include <cstdlib>
#include <cstring>

#include "Modules/Audio/AudioManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/RenderingPlugins.h"

namespace
{
// Plugins report success as 0. Any other value becomes the same kit error, so the plugin's own
// code does not get through.
FMOD::RESULT PluginResult(int result)
{
    return result == 0 ? FMOD::OK : FMOD::ERR_UNSUPPORTED;
}

// Copies the manager's clock into the state as atomic loads, one field at a time. Only the low two
// flag bits come from the clock and the rest stay: state flags 6 with clock flags 1 give 5. A
// state made without a manager has no clock and keeps its values.
void RefreshFromClock(AudioEffectState& state)
{
    AudioDSPClock* clock = state.dspClock;
    if (clock == nullptr)
        return;
    state.samplerate = clock->sampleRate.load();
    state.currdsptick = clock->dspClock.load();
    state.dspbuffersize = clock->dspBufferLength.load();
    state.flags = (state.flags & ~3u) | (clock->flags.load() & 3u);
}

// Every bridge first finds its state through the DSP's user data.
FMOD::RESULT GetState(FMOD::DSP_STATE* dspState, AudioEffectState** out)
{
    void* userData = nullptr;
    FMOD::RESULT result = dspState->instance->getUserData(&userData);
    if (result != FMOD::OK)
        return result;
    // Release clears the user data first, so a bridge called after that ends here instead of using
    // a freed state.
    if (userData == nullptr)
        return FMOD::ERR_INVALID_HANDLE;
    *out = static_cast<AudioEffectState*>(userData);
    return FMOD::OK;
}
} // namespace

struct AudioPluginEffectBridges
{
    // Runs inside createDSP, while CreateDSP has the new state in the description's user data. The
    // clock fields and a spatializer's own data block are filled in before the plugin's create
    // function, so that function can already read them.
    static FMOD::RESULT Create(FMOD::DSP_STATE* dspState)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        RefreshFromClock(*state);
        const AudioEffectDefinition& definition = state->adapter->m_Definition;
        if ((definition.flags & kAudioEffectDefinitionFlagSpatializer) != 0)
        {
            AudioSpatializerData* data = static_cast<AudioSpatializerData*>(AllocateLabeled(sizeof(AudioSpatializerData), kMemAudio, 16, __FILE__, __LINE__));
            InitializeSpatializerData(*data);
            state->spatializerdata = data;
        }
        int created = definition.create != nullptr ? definition.create(state) : 0;
        // Set after the plugin's create function has run, and set even when that function reports
        // an error.
        dspState->plugindata = state;
        return PluginResult(created);
    }

    // Undoes Create and CreateDSP for one DSP. The order matters: the plugin's release function
    // still needs the state, the state is freed next, and the adapter's reference goes last
    // because dropping it may delete the adapter and the definition used here.
    static FMOD::RESULT Release(FMOD::DSP_STATE* dspState)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        dspState->instance->setUserData(nullptr);
        AudioPluginEffect* adapter = state->adapter;
        const AudioEffectDefinition& definition = adapter->m_Definition;
        int released = definition.release != nullptr ? definition.release(state) : 0;
        // Only a block allocated in Create is freed. The manager's shared block can also sit in
        // this field, so the address is compared first; with no manager there is no shared block
        // to compare with.
        if ((definition.flags & kAudioEffectDefinitionFlagSpatializer) != 0 && state->spatializerdata != nullptr &&
            (GetAudioManagerPtr() == nullptr || state->spatializerdata != &GetAudioManager().GetSpatializerData()))
            FreeLabeled(state->spatializerdata, kMemAudio);
        FreeLabeled(state, kMemAudio);
        adapter->Release();
        return PluginResult(released);
    }

    static FMOD::RESULT Reset(FMOD::DSP_STATE* dspState)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        const AudioEffectDefinition& definition = state->adapter->m_Definition;
        // A callback the plugin left null counts as success, here and in the other bridges.
        return PluginResult(definition.reset != nullptr ? definition.reset(state) : 0);
    }

    static FMOD::RESULT SetPosition(FMOD::DSP_STATE* dspState, unsigned position)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        const AudioEffectDefinition& definition = state->adapter->m_Definition;
        return PluginResult(definition.setposition != nullptr ? definition.setposition(state, position) : 0);
    }

    static FMOD::RESULT SetParameter(FMOD::DSP_STATE* dspState, int index, float value)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        const AudioEffectDefinition& definition = state->adapter->m_Definition;
        return PluginResult(definition.setfloatparameter != nullptr ? definition.setfloatparameter(state, index, value) : 0);
    }

    static FMOD::RESULT GetParameter(FMOD::DSP_STATE* dspState, int index, float* value, char* valuestr)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        const AudioEffectDefinition& definition = state->adapter->m_Definition;
        return PluginResult(definition.getfloatparameter != nullptr ? definition.getfloatparameter(state, index, value, valuestr) : 0);
    }

    // Processes one block: refresh the clock, settle the side-chain buffer, call the plugin, then
    // record the tick. Without a process function nothing is written to the output here, and the
    // result is still success.
    static FMOD::RESULT Read(FMOD::DSP_STATE* dspState, float* in, float* out, unsigned length, int inchannels, int outchannels)
    {
        AudioEffectState* state = nullptr;
        FMOD::RESULT result = GetState(dspState, &state);
        if (result != FMOD::OK)
            return result;
        RefreshFromClock(*state);
        bool clearAfter = false;
        if ((state->flags & kAudioEffectStateFlagSideChainTarget) != 0 && state->sidechainbuffer != nullptr)
        {
            size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inchannels);
            // After a gap the senders' last block is stale: the target starts from silence.
            if (state->currdsptick - state->prevdsptick > length)
                std::memset(state->sidechainbuffer, 0, samples * sizeof(float));
            else
                clearAfter = true;
        }
        const AudioEffectDefinition& definition = state->adapter->m_Definition;
        int processed = definition.process != nullptr ? definition.process(state, in, out, length, inchannels, outchannels) : 0;
        // Updated only after the plugin has run, so the plugin can compare both ticks itself.
        state->prevdsptick = state->currdsptick;
        if (clearAfter)
            std::memset(state->sidechainbuffer, 0, static_cast<size_t>(length) * static_cast<size_t>(inchannels) * sizeof(float));
        return PluginResult(processed);
    }
};

// Copies the definition and its parameter table, then points the copy at the adapter's own table,
// so the plugin's array is not needed for later lookups. A null table counts as no parameters,
// whatever number the definition gives.
AudioPluginEffect* AudioPluginEffect::Create(const AudioEffectDefinition& definition)
{
    AudioPluginEffect* effect = NuvroNew<AudioPluginEffect>(kMemAudio);
    effect->m_Definition = definition;
    uint32_t count = definition.paramdefs != nullptr ? definition.numparameters : 0;
    effect->m_Definition.numparameters = count;
    // Both arrays start uninitialised, so the loop has to write every element: the first by
    // assignment, the second by clearing it before the fields are filled.
    effect->m_Parameters.resize_uninitialized(count);
    effect->m_KitParameters.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioEffectParameterDefinition& source = definition.paramdefs[i];
        effect->m_Parameters[i] = source;
        FMOD::DSP_PARAMETERDESC& kit = effect->m_KitParameters[i];
        std::memset(&kit, 0, sizeof(kit));
        kit.min = source.min;
        kit.max = source.max;
        kit.defaultval = source.defaultval;
        // One byte less than the field is copied, so the zero from the memset ends the text even
        // when the source fills its whole field.
        std::memcpy(kit.name, source.name, sizeof(kit.name) - 1);
        std::memcpy(kit.label, source.unit, sizeof(kit.label) - 1);
        if (source.description != nullptr)
        {
            size_t length = std::strlen(source.description);
            // The kit description gets its own copy of the text, which m_Texts keeps so that
            // Release can free it.
            char* text = static_cast<char*>(std::malloc(length + 1));
            std::memcpy(text, source.description, length + 1);
            effect->m_Texts.push_back(text);
            kit.description = text;
        }
    }
    effect->m_Definition.paramdefs = count > 0 ? effect->m_Parameters.data() : nullptr;
    FMOD::DSP_DESCRIPTION& description = effect->m_Description;
    std::memcpy(description.name, definition.name, sizeof(description.name));
    description.name[sizeof(description.name) - 1] = '\0';
    description.numparameters = static_cast<int>(count);
    description.paramdesc = count > 0 ? effect->m_KitParameters.data() : nullptr;
    description.create = &AudioPluginEffectBridges::Create;
    description.release = &AudioPluginEffectBridges::Release;
    description.reset = &AudioPluginEffectBridges::Reset;
    description.read = &AudioPluginEffectBridges::Read;
    description.setposition = &AudioPluginEffectBridges::SetPosition;
    description.setparameter = &AudioPluginEffectBridges::SetParameter;
    description.getparameter = &AudioPluginEffectBridges::GetParameter;
    return effect;
}

// Drops one reference and deletes the adapter with the last one, so the pointer must not be used
// after this call unless the caller holds another reference.
void AudioPluginEffect::Release()
{
    if (--m_References > 0)
        return;
    for (char* text : m_Texts)
        std::free(text);
    NuvroDelete(this, kMemAudio);
}

// Makes one DSP with its own state; the adapter and its description are shared by all DSPs made
// from it. A null system returns null before anything is allocated.
FMOD::DSP* AudioPluginEffect::CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer, void* ambisonicData,
                                        AudioSpatializerData** spatializerData)
{
    if (system == nullptr)
        return nullptr;
    AudioEffectState* state = static_cast<AudioEffectState*>(AllocateLabeled(sizeof(AudioEffectState), kMemAudio, 16, __FILE__, __LINE__));
    std::memset(state, 0, sizeof(*state));
    state->structsize = 80;
    state->effectdata = effectData;
    state->sidechainbuffer = sideChainBuffer;
    state->ambisonicdata = ambisonicData;
    AudioManager* manager = GetAudioManagerPtr();
    state->dspClock = manager != nullptr ? &manager->GetDSPClockRecord() : nullptr;
    state->hostapiversion = kAudioEffectStateVersion;
    state->adapter = this;
    // This reference belongs to the DSP and keeps the adapter and its callbacks alive even if the
    // list drops the effect meanwhile. The release bridge gives it back.
    AddReference();
    if ((m_Definition.flags & kAudioEffectDefinitionFlagSideChainTarget) != 0)
        state->flags |= kAudioEffectStateFlagSideChainTarget;
    // The description is shared, so the state is placed in it only for the length of the call,
    // where the create bridge finds it, and is removed before another DSP can pick it up.
    m_Description.userdata = state;
    FMOD::RESULT result = system->createDSP(&m_Description, &state->dsp);
    m_Description.userdata = nullptr;
    if (result != FMOD::OK || state->dsp == nullptr)
    {
        Release();
        FreeLabeled(state, kMemAudio);
        return nullptr;
    }
    // Only a block allocated by the create bridge is reported to the caller. The shared block is
    // attached afterwards, so the output pointer is left unwritten for it, and the plugin's create
    // function has not seen it either.
    if (spatializerData != nullptr && state->spatializerdata != nullptr)
        *spatializerData = state->spatializerdata;
    if (state->spatializerdata == nullptr && (m_Definition.flags & kAudioEffectDefinitionFlagSharedSpatializerData) != 0 && manager != nullptr)
        state->spatializerdata = &manager->GetSpatializerData();
    return state->dsp;
}

// Brings the manager's list in line with the loaded plugins by mark and sweep, then returns the
// list's own storage. A later call may grow or reorder that storage, so the pointer should not be
// kept. Null with a count of 0 means that audio is disabled, there is no system or manager, or no
// effects exist.
AudioPluginEffect** GetAudioPluginEffects(int& count)
{
    count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->m_DisableAudio || manager->GetFMODSystem() == nullptr)
        return nullptr;
    dynamic_array<AudioPluginEffect*>& effects = manager->GetPluginEffects();
    for (AudioPluginEffect* effect : effects)
        effect->m_Keep = false;
    size_t plugins = GetPluginCount();
    for (size_t plugin = 0; plugin < plugins; ++plugin)
    {
        void** definitions = nullptr;
        int found = GetPluginAudioEffectDefinitions(plugin, &definitions);
        for (int i = 0; i < found && definitions != nullptr; ++i)
        {
            const AudioEffectDefinition* definition = static_cast<const AudioEffectDefinition*>(definitions[i]);
            if (definition == nullptr)
                continue;
            // The extra byte ends the name even when all 32 characters are used.
            char name[33] = {};
            std::memcpy(name, definition->name, 32);
            AudioPluginEffect* match = nullptr;
            // Effects are matched by name alone. One that is already listed keeps the definition
            // it copied earlier, and two definitions with the same name share one adapter, since
            // the first is in the list by the time the second is looked up.
            for (AudioPluginEffect* effect : effects)
                if (std::strncmp(effect->GetDefinition().name, name, 32) == 0)
                    match = effect;
            if (match != nullptr)
                match->m_Keep = true;
            else
                effects.push_back(AudioPluginEffect::Create(*definition));
        }
    }
    for (size_t i = 0; i < effects.size();)
    {
        if (effects[i]->m_Keep)
        {
            ++i;
            continue;
        }
        effects[i]->Release();
        // The last entry fills the gap and the index stays put, so that entry is checked next.
        // Dropping A from A, B, C leaves C, B; the order of the list is not kept.
        effects[i] = effects.back();
        effects.pop_back();
    }
    count = static_cast<int>(effects.size());
    return effects.empty() ? nullptr : effects.data();
}

// Appends to the target without clearing it. One shared bit is enough: mask 6 accepts flags 2 or
// 4, while mask 0 accepts nothing. No references are taken, so the pointers last only as long as
// something else holds the effects.
void GetAudioPluginEffectsWithFlags(dynamic_array<AudioPluginEffect*>& target, uint64_t mask)
{
    int count = 0;
    AudioPluginEffect** effects = GetAudioPluginEffects(count);
    for (int i = 0; i < count; ++i)
        if ((effects[i]->GetDefinition().flags & mask) != 0)
            target.push_back(effects[i]);
}
