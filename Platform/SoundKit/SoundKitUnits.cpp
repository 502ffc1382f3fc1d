// DSP units, their connections and channel groups.

#include <algorithm>
#include <cstring>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace FMOD
{
RESULT DSPConnection::setMix(float volume)
{
    if (!IsFinite(volume))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_Output->m_System->m_Lock);
    m_Mix = volume;
    return OK;
}

RESULT DSPConnection::getMix(float* volume)
{
    return GetLocked(m_Output->m_System->m_Lock, m_Mix, volume);
}

RESULT DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return ERR_INVALID_PARAM;
    *input = m_Input;
    return OK;
}

RESULT DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return ERR_INVALID_PARAM;
    *output = m_Output;
    return OK;
}

DSPConnection* DSP::ConnectLocked(DSP* input)
{
    DSPConnection* connection = new DSPConnection();
    connection->m_Input = input;
    connection->m_Output = this;
    m_Inputs.push_back(connection);
    input->m_Outputs.push_back(connection);
    return connection;
}

void DSP::DisconnectAllLocked(bool inputs, bool outputs)
{
    if (inputs)
    {
        for (DSPConnection* connection : m_Inputs)
        {
            auto& list = connection->m_Input->m_Outputs;
            list.erase(std::remove(list.begin(), list.end(), connection), list.end());
            delete connection;
        }
        m_Inputs.clear();
    }
    if (outputs)
    {
        for (DSPConnection* connection : m_Outputs)
        {
            auto& list = connection->m_Output->m_Inputs;
            list.erase(std::remove(list.begin(), list.end(), connection), list.end());
            delete connection;
        }
        m_Outputs.clear();
    }
}

DSPConnection* DSP::TakeHeadPlaceLocked(DSP& head)
{
    RemoveLocked();
    for (DSPConnection* out : head.m_Outputs)
        out->m_Output->ConnectLocked(this)->m_Mix = out->m_Mix;
    head.DisconnectAllLocked(false, true);
    return ConnectLocked(&head);
}

void DSP::RemoveLocked()
{
    // What fed the unit feeds what the unit fed, at the same mix levels.
    for (DSPConnection* out : m_Outputs)
        for (DSPConnection* in : m_Inputs)
            out->m_Output->ConnectLocked(in->m_Input)->m_Mix = in->m_Mix;
    DisconnectAllLocked(true, true);
    if (m_Group != nullptr && m_Kind != kFader)
    {
        auto& chain = m_Group->m_Chain;
        chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
        m_Group = nullptr;
    }
    if (m_ChainOf != nullptr)
    {
        auto& chain = m_ChainOf->m_Chain;
        chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
        m_ChainOf = nullptr;
    }
}

RESULT DSP::release()
{
    SOUNDKIT_INJECTED("DSP::release");
    System* system = m_System;
    KitLock lock(system->m_Lock);
    if (m_Kind != kCustom && m_Kind != kMixer)
        return ERR_INVALID_HANDLE;
    if (m_PlayedBy != nullptr)
        m_PlayedBy->EndLocked();
    RemoveLocked();
    if (m_Description.release != nullptr)
        m_Description.release(&m_State);
    system->DestroyUnitLocked(this);
    return OK;
}

RESULT DSP::addInput(DSP* input, DSPConnection** connection)
{
    SOUNDKIT_INJECTED("DSP::addInput");
    if (input == nullptr || input == this)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    DSPConnection* made = ConnectLocked(input);
    if (connection != nullptr)
        *connection = made;
    return OK;
}

RESULT DSP::disconnectFrom(DSP* other)
{
    KitLock lock(m_System->m_Lock);
    for (size_t i = 0; i < m_Inputs.size();)
    {
        DSPConnection* connection = m_Inputs[i];
        if (other == nullptr || connection->m_Input == other)
        {
            auto& list = connection->m_Input->m_Outputs;
            list.erase(std::remove(list.begin(), list.end(), connection), list.end());
            m_Inputs.erase(m_Inputs.begin() + static_cast<ptrdiff_t>(i));
            delete connection;
        }
        else
            ++i;
    }
    for (size_t i = 0; i < m_Outputs.size();)
    {
        DSPConnection* connection = m_Outputs[i];
        if (other == nullptr || connection->m_Output == other)
        {
            auto& list = connection->m_Output->m_Inputs;
            list.erase(std::remove(list.begin(), list.end(), connection), list.end());
            m_Outputs.erase(m_Outputs.begin() + static_cast<ptrdiff_t>(i));
            delete connection;
        }
        else
            ++i;
    }
    return OK;
}

RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    SOUNDKIT_INJECTED("DSP::disconnectAll");
    KitLock lock(m_System->m_Lock);
    DisconnectAllLocked(inputs, outputs);
    return OK;
}

RESULT DSP::remove()
{
    SOUNDKIT_INJECTED("DSP::remove");
    KitLock lock(m_System->m_Lock);
    if (m_Kind != kCustom && m_Kind != kMixer)
        return ERR_INVALID_HANDLE;
    RemoveLocked();
    return OK;
}

RESULT DSP::getNumInputs(int* count)
{
    SOUNDKIT_INJECTED("DSP::getNumInputs");
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *count = static_cast<int>(m_Inputs.size());
    return OK;
}

RESULT DSP::getNumOutputs(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *count = static_cast<int>(m_Outputs.size());
    return OK;
}

RESULT DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
    SOUNDKIT_INJECTED("DSP::getInput");
    KitLock lock(m_System->m_Lock);
    if (index < 0 || static_cast<size_t>(index) >= m_Inputs.size())
        return ERR_INVALID_PARAM;
    if (input != nullptr)
        *input = m_Inputs[static_cast<size_t>(index)]->m_Input;
    if (connection != nullptr)
        *connection = m_Inputs[static_cast<size_t>(index)];
    return OK;
}

RESULT DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
    SOUNDKIT_INJECTED("DSP::getOutput");
    KitLock lock(m_System->m_Lock);
    if (index < 0 || static_cast<size_t>(index) >= m_Outputs.size())
        return ERR_INVALID_PARAM;
    if (output != nullptr)
        *output = m_Outputs[static_cast<size_t>(index)]->m_Output;
    if (connection != nullptr)
        *connection = m_Outputs[static_cast<size_t>(index)];
    return OK;
}

RESULT DSP::setActive(bool active)
{
    return SetLocked(m_System->m_Lock, m_Active, active);
}

RESULT DSP::getActive(bool* active)
{
    return GetLocked(m_System->m_Lock, m_Active, active);
}

RESULT DSP::setBypass(bool bypass)
{
    SOUNDKIT_INJECTED("DSP::setBypass");
    KitLock lock(m_System->m_Lock);
    m_Bypass = bypass;
    return OK;
}

RESULT DSP::getBypass(bool* bypass)
{
    SOUNDKIT_INJECTED("DSP::getBypass");
    if (bypass == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *bypass = m_Bypass;
    return OK;
}

RESULT DSP::reset()
{
    KitLock lock(m_System->m_Lock);
    if (m_Description.reset != nullptr)
        return m_Description.reset(&m_State);
    return OK;
}

RESULT DSP::setParameter(int index, float value)
{
    if (!IsFinite(value))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_System->m_Lock);
    if (index < 0 || index >= m_Description.numparameters)
        return ERR_INVALID_PARAM;
    const DSP_PARAMETERDESC& description = m_Description.paramdesc[index];
    value = std::clamp(value, description.min, description.max);
    m_Parameters[static_cast<size_t>(index)] = value;
    if (m_Description.setparameter != nullptr)
        return m_Description.setparameter(&m_State, index, value);
    return OK;
}

RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    KitLock lock(m_System->m_Lock);
    if (index < 0 || index >= m_Description.numparameters)
        return ERR_INVALID_PARAM;
    float stored = m_Parameters[static_cast<size_t>(index)];
    char text[32] = {};
    if (m_Description.getparameter != nullptr)
    {
        RESULT result = m_Description.getparameter(&m_State, index, &stored, text);
        if (result != OK)
            return result;
    }
    if (value != nullptr)
        *value = stored;
    if (valuestr != nullptr && valuestrlen > 0)
    {
        std::strncpy(valuestr, text, static_cast<size_t>(valuestrlen) - 1);
        valuestr[valuestrlen - 1] = '\0';
    }
    return OK;
}

RESULT DSP::getNumParameters(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *count = m_Description.numparameters;
    return OK;
}

RESULT DSP::getInfo(char* name, unsigned* version, int* channels, int* configwidth, int* configheight)
{
    SOUNDKIT_INJECTED("DSP::getInfo");
    KitLock lock(m_System->m_Lock);
    if (name != nullptr)
    {
        std::memcpy(name, m_Description.name, sizeof(m_Description.name));
        name[sizeof(m_Description.name) - 1] = '\0';
    }
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    if (configwidth != nullptr)
        *configwidth = 0;
    if (configheight != nullptr)
        *configheight = 0;
    return OK;
}

RESULT DSP::setUserData(void* userdata)
{
    SOUNDKIT_INJECTED("DSP::setUserData");
    KitLock lock(m_System->m_Lock);
    m_UserData = userdata;
    return OK;
}

RESULT DSP::getUserData(void** userdata)
{
    SOUNDKIT_INJECTED("DSP::getUserData");
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *userdata = m_UserData;
    return OK;
}

RESULT DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = m_System;
    return OK;
}

float ChannelGroup::EffectivePitchLocked() const
{
    float pitch = 1.0f;
    for (const ChannelGroup* group = this; group != nullptr; group = group->m_Parent)
        pitch *= group->m_Pitch;
    return pitch;
}

bool ChannelGroup::EffectivePausedLocked() const
{
    for (const ChannelGroup* group = this; group != nullptr; group = group->m_Parent)
        if (group->m_Paused)
            return true;
    return false;
}

RESULT ChannelGroup::release()
{
    SOUNDKIT_INJECTED("ChannelGroup::release");
    KitLock lock(m_System->m_Lock);
    if (m_IsMaster)
        return ERR_INVALID_HANDLE;
    m_System->DestroyGroupLocked(this);
    return OK;
}

RESULT ChannelGroup::addGroup(ChannelGroup* child)
{
    SOUNDKIT_INJECTED("ChannelGroup::addGroup");
    if (child == nullptr || child == this || child->m_IsMaster)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Parent)
        if (up == child)
            return ERR_INVALID_PARAM;
    DSP* childHead = child->HeadLocked();
    if (child->m_Parent != nullptr)
    {
        auto& siblings = child->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    childHead->DisconnectAllLocked(false, true);
    m_Fader->ConnectLocked(childHead);
    child->m_Parent = this;
    m_Children.push_back(child);
    return OK;
}

RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    if (parent == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *parent = m_Parent;
    return OK;
}

RESULT ChannelGroup::getNumGroups(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *count = static_cast<int>(m_Children.size());
    return OK;
}

RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    KitLock lock(m_System->m_Lock);
    if (group == nullptr || index < 0 || static_cast<size_t>(index) >= m_Children.size())
        return ERR_INVALID_PARAM;
    *group = m_Children[static_cast<size_t>(index)];
    return OK;
}

RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    SOUNDKIT_INJECTED("ChannelGroup::addDSP");
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    if (dsp->m_Kind != DSP::kCustom && dsp->m_Kind != DSP::kMixer)
        return ERR_INVALID_PARAM;
    DSPConnection* made = dsp->TakeHeadPlaceLocked(*HeadLocked());
    m_Chain.push_back(dsp);
    dsp->m_Group = this;
    if (connection != nullptr)
        *connection = made;
    return OK;
}

RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    SOUNDKIT_INJECTED("ChannelGroup::getDSPHead");
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *dsp = HeadLocked();
    return OK;
}

RESULT ChannelGroup::setVolume(float volume)
{
    SOUNDKIT_INJECTED("ChannelGroup::setVolume");
    if (!IsFinite(volume))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_System->m_Lock);
    m_Volume = volume;
    return OK;
}

RESULT ChannelGroup::getVolume(float* volume)
{
    return GetLocked(m_System->m_Lock, m_Volume, volume);
}

RESULT ChannelGroup::setPitch(float pitch)
{
    if (!IsFinite(pitch) || pitch < 0)
        return ERR_INVALID_FLOAT;
    KitLock lock(m_System->m_Lock);
    m_Pitch = pitch;
    return OK;
}

RESULT ChannelGroup::getPitch(float* pitch)
{
    return GetLocked(m_System->m_Lock, m_Pitch, pitch);
}

RESULT ChannelGroup::setMute(bool mute)
{
    return SetLocked(m_System->m_Lock, m_Mute, mute);
}

RESULT ChannelGroup::getMute(bool* mute)
{
    return GetLocked(m_System->m_Lock, m_Mute, mute);
}

RESULT ChannelGroup::setPaused(bool paused)
{
    return SetLocked(m_System->m_Lock, m_Paused, paused);
}

RESULT ChannelGroup::getPaused(bool* paused)
{
    return GetLocked(m_System->m_Lock, m_Paused, paused);
}

RESULT ChannelGroup::setAudibilityFactor(float factor)
{
    if (!IsFinite(factor))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_System->m_Lock);
    m_Audibility = factor;
    return OK;
}

RESULT ChannelGroup::getAudibilityFactor(float* factor)
{
    return GetLocked(m_System->m_Lock, m_Audibility, factor);
}

RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    std::strncpy(name, m_Name.c_str(), static_cast<size_t>(namelen) - 1);
    name[namelen - 1] = '\0';
    return OK;
}

RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr)
        return ERR_INVALID_PARAM;
    *channel = nullptr;
    KitLock lock(m_System->m_Lock);
    int seen = 0;
    for (const auto& candidate : m_System->m_Channels)
        if (candidate->m_InUse && candidate->m_Group == this && seen++ == index)
        {
            *channel = candidate.get();
            return OK;
        }
    return ERR_INVALID_PARAM;
}

RESULT ChannelGroup::getNumChannels(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    int playing = 0;
    for (const auto& channel : m_System->m_Channels)
        if (channel->m_InUse && channel->m_Group == this)
            ++playing;
    *count = playing;
    return OK;
}

RESULT ChannelGroup::stop()
{
    std::vector<Channel*> stopping;
    {
        KitLock lock(m_System->m_Lock);
        for (const auto& channel : m_System->m_Channels)
            if (channel->m_InUse && channel->m_Group == this)
                stopping.push_back(channel.get());
    }
    for (Channel* channel : stopping)
        channel->stop();
    return OK;
}
} // namespace FMOD
