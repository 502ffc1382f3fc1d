// Channels and what they render, sounds, reverbs and outputs.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/SoundKit/SoundKitInternal.h"

namespace FMOD
{
// Renders a channel's share of a mix block and carries the calls that steer channels, sounds,
// reverbs and outputs. RenderLocked works out gain, playback rate and the part of the block that
// start, end and pause delays leave open, then scales a played DSP's output or has
// RenderSoundLocked resample frames from the sound. A user stream's frames come from a sliding
// window that is filled through its read callback on demand. The setters change the state the
// renderer reads, under the system's lock, and the methods ending in Locked rely on their caller
// holding it. A channel that runs out is queued on the system, since its connections are still in
// use during the mix.
void Channel::ResetLocked()
{
    m_Sound = nullptr;
    m_Source = nullptr;
    m_Volume = 1.0f;
    m_Frequency = 0;
    m_Pan = 0;
    m_Paused = false;
    m_Mute = false;
    m_Priority = 128;
    m_Mode = 0;
    // -1 repeats a looping sound without end; see the countdown in RenderSoundLocked.
    m_LoopCount = -1;
    m_Position = 0;
    m_StartClock = 0;
    m_EndClock = 0;
    m_PauseClock = 0;
    m_Callback = nullptr;
    m_UserData = nullptr;
    m_Reverb = REVERB_CHANNELPROPERTIES{};
    m_Position3D = VECTOR{};
    m_Velocity3D = VECTOR{};
    m_MinDistance = 1.0f;
    m_MaxDistance = 10000.0f;
    m_ConeInside = 360.0f;
    m_ConeOutside = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_PanLevel = 1.0f;
    m_Spread = 0;
}

// Drops the head unit's old connections before making the new one, so the channel does not feed
// two groups at once. It leaves m_Group alone; setChannelGroup updates that itself.
void Channel::ConnectToGroupLocked(ChannelGroup* group)
{
    DSP* head = HeadLocked();
    head->DisconnectAllLocked(false, true);
    group->m_Fader->ConnectLocked(head);
}

// Takes the channel out of use and out of the DSP graph. A second call finds m_InUse false and
// changes nothing. The callback and user data are left in place on purpose: stop() still needs
// both for the end notice.
bool Channel::EndLocked()
{
    if (!m_InUse)
        return false;
    m_InUse = false;
    // Units added to the channel leave it but live on; their owner releases them.
    for (DSP* dsp : m_Chain)
    {
        dsp->DisconnectAllLocked(true, true);
        dsp->m_ChainOf = nullptr;
    }
    m_Chain.clear();
    if (m_Unit != nullptr)
        m_Unit->DisconnectAllLocked(true, true);
    // Frees the played DSP for other uses; addDSP refuses a unit whose m_PlayedBy is still set.
    if (m_Source != nullptr)
        m_Source->m_PlayedBy = nullptr;
    m_Source = nullptr;
    m_Sound = nullptr;
    m_Group = nullptr;
    return true;
}

namespace
{
// The first frame of the block at or past a DSP-clock value, or the block's length when
// the value is unset (0) or lies past the block.
unsigned FrameOfClock(uint64_t at, uint64_t clock, unsigned begin, unsigned frames)
{
    if (at == 0)
        return frames;
    // A time that passed earlier, or that falls inside the start delay, takes effect at the first
    // frame that may play.
    if (at <= clock + begin)
        return begin;
    // The check above keeps the subtraction from wrapping. With clock 1000 and 512 frames, a value
    // of 1100 gives frame 100 and one of 2000 gives 512, meaning not in this block.
    return static_cast<unsigned>(std::min<uint64_t>(at - clock, frames));
}

// One output sample between two source samples: the difference taken in float and the
// step in double, as every path of the mix computes it.
inline float Interpolate(float a, float b, double fraction)
{
    return static_cast<float>(a + (b - a) * fraction);
}

// Frames at the mix's own rate from a whole source frame: each one's neighbour is the
// next frame of the source, and the step between them is zero.
void PlayWholeFrames(const float* source, int sourceChannels, float* out, int channels, int covered, size_t frames, float gain)
{
    // The zero step still goes through Interpolate so that the output equals the general path bit
    // for bit: a sample of -0.0 followed by 0.5 comes out as +0.0, which a plain copy would not
    // give.
    const double fraction = 0.0;
    const float silence = 0.0f * gain;
    const size_t outStride = static_cast<size_t>(channels);
    // Both branches read one source frame past the run, source[frames] for mono, so the caller has
    // to stop a run short of the last playable frame.
    if (sourceChannels == 1)
    {
        // A mono sample is computed once and fed to every output channel.
        if (channels == 2)
            for (size_t j = 0; j < frames; ++j)
            {
                float sample = Interpolate(source[j], source[j + 1], fraction) * gain;
                out[j * 2] = sample;
                out[j * 2 + 1] = sample;
            }
        else
            for (size_t j = 0; j < frames; ++j)
                std::fill_n(out + j * outStride, outStride, Interpolate(source[j], source[j + 1], fraction) * gain);
        return;
    }
    const size_t stride = static_cast<size_t>(sourceChannels);
    for (size_t j = 0; j < frames; ++j)
    {
        const float* a = source + j * stride;
        const float* b = a + stride;
        float* frame = out + j * outStride;
        for (int c = 0; c < covered; ++c)
            frame[c] = Interpolate(a[c], b[c], fraction) * gain;
        for (int c = covered; c < channels; ++c)
            frame[c] = silence;
    }
}
} // namespace

// Fills buffer frames from begin towards stop and returns the frame it reached. That is less than
// stop when the sound ended, which sets ended, or when a user stream had no data, which does not.
// It advances m_Position and counts down m_LoopCount; ended must be false on entry.
unsigned Channel::RenderSoundLocked(Sound& sound, double rate, float* buffer, unsigned begin, unsigned stop, int channels, float gain,
                                    bool& ended)
{
    const size_t outStride = static_cast<size_t>(channels);
    const float silence = 0.0f * gain;
    // An empty sound plays silence and does not end the channel. It has to leave here, because
    // m_Frames - 1 below would wrap around.
    if (sound.m_Frames == 0)
    {
        std::fill(buffer + begin * outStride, buffer + stop * outStride, silence);
        return stop;
    }
    const int sourceChannels = sound.m_Channels;
    // Output channels past a multi-channel sound's own stay silent; a mono sound feeds all.
    const int covered = sourceChannels == 1 ? channels : std::min(channels, sourceChannels);
    // The channel's own mode decides whether it loops, while the loop points are the sound's.
    const bool loop = (m_Mode & MODE_LOOP_NORMAL) != 0;
    // The loop end is inclusive. It is capped at the last frame because setLoopPoints accepts any
    // end while the sound has no frames yet.
    auto lastFrame = [&] { return loop ? std::min(sound.m_LoopEnd, sound.m_Frames - 1) : sound.m_Frames - 1; };
    size_t last = lastFrame();
    double position = m_Position;
    unsigned i = begin;
    while (i < stop && !ended)
    {
        // A user stream's callbacks may have moved its loop points.
        if (sound.m_UserStream)
            last = lastFrame();
        size_t index = static_cast<size_t>(position);
        double fraction = position - static_cast<double>(index);
        float* out = buffer + i * outStride;
        // The fast path needs a whole position, a step of exactly one frame and a following frame
        // to look at. User streams stay out of it, as their frames must be fetched and their
        // callbacks may move the position between frames.
        if (rate == 1.0 && fraction == 0.0 && index < last && !sound.m_UserStream)
        {
            // Up to the last frame every frame's neighbour is the next one and the
            // position stays whole, so the frames play as a run.
            size_t run = std::min<size_t>(stop - i, last - index);
            PlayWholeFrames(sound.FrameLocked(index), sourceChannels, out, channels, covered, run, gain);
            position += static_cast<double>(run);
            i += static_cast<unsigned>(run);
            continue;
        }
        // The neighbour of the last frame is the loop start, so the seam is interpolated too: in a
        // loop of 100 to 999, frame 999 blends towards frame 100. Without a loop the last frame is
        // its own neighbour and holds its level.
        size_t next = index + 1 <= last ? index + 1 : (loop ? sound.m_LoopStart : index);
        if (sound.m_UserStream)
        {
            // A stream keeps no frames from before a loop's end: across it there is no
            // look-ahead.
            if (next < index)
                next = index;
            // The read callback may ask for the channel's position, or set it.
            m_Position = position;
            bool filled = sound.FillUserStreamLocked(index, next);
            // Read back before the failure check, so that a position set by the callback survives
            // even when no data came.
            position = m_Position;
            if (!filled)
                break;
        }
        // The pointers are taken after the fill, which may erase from the window or grow it and so
        // move its storage.
        const float* a = sound.FrameLocked(index);
        const float* b = sound.FrameLocked(next);
        for (int c = 0; c < covered; ++c)
        {
            int s = sourceChannels == 1 ? 0 : c;
            out[c] = Interpolate(a[s], b[s], fraction) * gain;
        }
        for (int c = covered; c < channels; ++c)
            out[c] = silence;
        ++i;
        position += rate;
        // Since last is inclusive, the loop wraps once the position reaches last + 1: for 100 to
        // 999 the span is 900 and position 1000.5 becomes 100.5.
        if (loop && position >= static_cast<double>(last + 1))
        {
            double span = static_cast<double>(last + 1 - sound.m_LoopStart);
            // The count is of repeats, not of plays: with 2 the loop section plays three times,
            // and the third pass ends here at 0. A span of zero ends the channel as well, as there
            // is nothing to wrap into.
            if (m_LoopCount == 0 || span <= 0)
                ended = true;
            else
            {
                position = WrapIntoLoop(position, static_cast<double>(sound.m_LoopStart), span);
                // A negative count is left as it is, so -1 never reaches 0. One wrap costs one
                // count, even when a large step crossed several spans.
                if (m_LoopCount > 0)
                    --m_LoopCount;
                if (sound.m_UserStream)
                {
                    // Stored before the restart and read back after it, as with the fill, because
                    // the callback may query or change the position. The stream seeks to the whole
                    // frame while m_Position keeps the fraction.
                    m_Position = position;
                    sound.RestartUserStreamLocked(static_cast<size_t>(position));
                    position = m_Position;
                }
            }
        }
        else if (!loop && position >= static_cast<double>(sound.m_Frames))
            ended = true;
    }
    // The loop works on a local copy, so the final position has to be stored whichever way the
    // loop was left.
    m_Position = position;
    return i;
}

// Brings a position that passed the loop's end back into the range from loopStart up to, but not
// including, loopStart + span. The span must be above zero, which the caller checks. With start
// 100 and span 900, position 1900.5 takes two steps, over 1000.5, to 100.5.
double Channel::WrapIntoLoop(double position, double loopStart, double span)
{
    const double end = loopStart + span;
    // A step of a few spans wraps span by span; a far greater one (a frequency many times
    // the loop's length a frame) in one remainder, since stepping back a span at a time
    // would take longer than the mix has, or forever once the span is below the
    // position's precision. An infinite step restarts the loop.
    if (position - loopStart < span * 65536.0)
    {
        while (position >= end)
            position -= span;
        return position;
    }
    position = loopStart + std::fmod(position - loopStart, span);
    // The comparison is also false for NaN, which fmod returns for an infinite step, so that case
    // lands on loopStart together with a sum that rounded up to the end.
    return position < end ? position : loopStart;
}

// Renders one block whose first frame has DSP-clock value clock. Frames before the start delay,
// after an end or pause, or past the sound's end are overwritten with silence, so the whole buffer
// is defined on return. A paused channel keeps its position and its delays.
void Channel::RenderLocked(float* buffer, unsigned frames, int channels, uint64_t clock, bool fromSound)
{
    // buffer holds what the channel unit's inputs mixed: a played DSP's output, or
    // nothing for a sound, which writes every sample of it.
    const size_t outStride = static_cast<size_t>(channels);
    const float gain = m_Mute ? 0.0f : m_Volume;
    // A frame the channel leaves silent reads silence at its gain (a negative zero at a
    // negative volume).
    const float silence = 0.0f * gain;
    // Either the channel's own flag or a pause of its group silences it; getPaused reports just
    // the former.
    bool paused = m_Paused || (m_Group != nullptr && m_Group->EffectivePausedLocked());
    Sound* sound = fromSound ? m_Sound : nullptr;
    // A sound that is not ready is treated like none: the block is silent and the position stays.
    if (sound != nullptr && sound->m_OpenState != OPENSTATE_READY)
        sound = nullptr;
    double rate = 0;
    if (sound != nullptr && m_System->m_SampleRate > 0)
    {
        float pitch = m_Group != nullptr ? m_Group->EffectivePitchLocked() : 1.0f;
        // Source frames to advance per output frame: a 22050 Hz sound in a 44100 Hz mix steps by
        // 0.5, and by 1.0 at a pitch of 2. Without a valid mix rate the step stays 0 and the
        // current frame is held.
        rate = static_cast<double>(m_Frequency) / m_System->m_SampleRate * pitch;
        // Group pitches whose product overflowed, at a frequency of zero: the channel
        // stands where it is.
        if (std::isnan(rate))
            rate = 0;
    }
    // The frames [begin, stop) play: before begin the start delay holds the channel back,
    // at stop its end or pause delay falls due.
    unsigned begin = frames;
    unsigned stop = frames;
    if (!paused)
    {
        // With the start at 1100, the clock at 1000 and 512 frames, begin is 100. The minimum is
        // taken in 64 bits, so a start far ahead cannot be cut down to a small number.
        begin = m_StartClock > clock ? static_cast<unsigned>(std::min<uint64_t>(m_StartClock - clock, frames)) : 0;
        if (begin < frames)
        {
            // The start delay is spent once it falls inside a block. When begin equals frames it
            // stays set, and the next block measures it again.
            m_StartClock = 0;
            // Whichever of the end and pause delays falls due first bounds the playing part.
            stop = std::min(FrameOfClock(m_EndClock, clock, begin, frames), FrameOfClock(m_PauseClock, clock, begin, frames));
        }
    }
    // The frame up to which the channel played: before stop when its sound ran out, or a
    // user stream's callback had nothing yet (it plays silence for the rest of the block
    // and stays where it is).
    unsigned played = stop;
    bool ended = false;
    if (!fromSound)
    {
        // The DSP's output is already in the buffer and just needs the gain. Its frames outside
        // the playing part are replaced by the fills below.
        for (size_t k = begin * outStride; k < stop * outStride; ++k)
            buffer[k] *= gain;
    }
    else if (sound != nullptr)
        played = RenderSoundLocked(*sound, rate, buffer, begin, stop, channels, gain, ended);
    else
        std::fill(buffer + begin * outStride, buffer + stop * outStride, silence);
    std::fill(buffer, buffer + begin * outStride, silence);
    std::fill(buffer + played * outStride, buffer + static_cast<size_t>(frames) * outStride, silence);
    // A delay counts only if playback really got to it. If a stream ran dry before that frame, the
    // delay stays set, and the next unpaused block finds it overdue and applies it at its first
    // playable frame.
    if (played == stop && !ended && stop < frames)
    {
        // The end delay is checked before the pause delay of the same frame.
        if (FrameOfClock(m_EndClock, clock, begin, frames) == stop)
            ended = true;
        else
        {
            // Cleared so that resuming works: a pause clock left in the past would pause the
            // channel again in the next block.
            m_PauseClock = 0;
            m_Paused = true;
        }
    }
    // The channel lets go of its unit after the block: its connections are still being
    // walked by the mix.
    if (ended && !m_RanOut)
    {
        m_RanOut = true;
        m_System->m_RanOutChannels.push_back(this);
    }
}

// Declares the lock as a local, so it is held until the end of the enclosing scope, and returns
// from the method if the channel has ended. It expands to several statements and must not be the
// body of an unbraced if.
#define SOUNDKIT_CHANNEL_LIVE()       \
    KitLock lock(m_System->m_Lock); \
    if (!m_InUse)                    \
    return ERR_INVALID_HANDLE

// Works in three steps: end the channel under the lock, call the end notice with the lock
// released, then take the lock again to clean up. The inner braces are what releases the lock
// before the callback runs.
RESULT Channel::stop()
{
    SOUNDKIT_INJECTED("Channel::stop");
    CHANNEL_CALLBACK callback = nullptr;
    {
        SOUNDKIT_CHANNEL_LIVE();
        EndLocked();
        callback = m_Callback;
        // Keeps getUserData and setUserData working inside the callback, although the channel is
        // no longer in use.
        m_Notifying = callback != nullptr;
    }
    // The end notice of a stopped channel comes at once, from inside the stop.
    if (callback != nullptr)
        callback(this, CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    KitLock lock(m_System->m_Lock);
    m_Notifying = false;
    // The channel may have been started again while the lock was free; its callback then belongs
    // to the new playback and must stay.
    if (!m_InUse)
        m_Callback = nullptr;
    return OK;
}

// A channel in use counts as playing, even when paused. For an ended one the answer is
// ERR_INVALID_HANDLE and *playing is not written, so callers must look at the result.
RESULT Channel::isPlaying(bool* playing)
{
    SOUNDKIT_INJECTED("Channel::isPlaying");
    if (playing == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *playing = true;
    return OK;
}

RESULT Channel::isVirtual(bool* isvirtual)
{
    if (isvirtual == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_INJECTED("Channel::isVirtual");
    SOUNDKIT_CHANNEL_LIVE();
    *isvirtual = false;
    return OK;
}

RESULT Channel::setPaused(bool paused)
{
    SOUNDKIT_INJECTED("Channel::setPaused");
    SOUNDKIT_CHANNEL_LIVE();
    m_Paused = paused;
    return OK;
}

RESULT Channel::getPaused(bool* paused)
{
    if (paused == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *paused = m_Paused;
    return OK;
}

// Any finite volume is accepted, including a negative one, which inverts the signal. NaN and
// infinity are refused because the gain multiplies every sample the channel plays.
RESULT Channel::setVolume(float volume)
{
    SOUNDKIT_INJECTED("Channel::setVolume");
    if (!IsFinite(volume))
        return ERR_INVALID_FLOAT;
    SOUNDKIT_CHANNEL_LIVE();
    m_Volume = volume;
    return OK;
}

RESULT Channel::getVolume(float* volume)
{
    if (volume == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *volume = m_Volume;
    return OK;
}

RESULT Channel::setFrequency(float frequency)
{
    SOUNDKIT_INJECTED("Channel::setFrequency");
    if (!IsFinite(frequency))
        return ERR_INVALID_FLOAT;
    SOUNDKIT_CHANNEL_LIVE();
    // Negative values become 0, so a sound holds its current frame rather than playing backwards.
    m_Frequency = std::max(frequency, 0.0f);
    return OK;
}

RESULT Channel::getFrequency(float* frequency)
{
    if (frequency == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *frequency = m_Frequency;
    return OK;
}

RESULT Channel::setPan(float pan)
{
    if (!IsFinite(pan))
        return ERR_INVALID_FLOAT;
    SOUNDKIT_CHANNEL_LIVE();
    // Values out of range are pulled in, so -3 is stored as -1, unlike setPriority, which refuses
    // them.
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return OK;
}

RESULT Channel::setMute(bool mute)
{
    SOUNDKIT_CHANNEL_LIVE();
    m_Mute = mute;
    return OK;
}

RESULT Channel::getMute(bool* mute)
{
    if (mute == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *mute = m_Mute;
    return OK;
}

RESULT Channel::setPriority(int priority)
{
    // Both ends are allowed, which makes 257 valid values; ResetLocked starts at 128.
    if (priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    m_Priority = priority;
    return OK;
}

RESULT Channel::getPriority(int* priority)
{
    if (priority == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *priority = m_Priority;
    return OK;
}

RESULT Channel::setMode(unsigned mode)
{
    SOUNDKIT_CHANNEL_LIVE();
    // Replaces the whole mask, whereas Sound::setMode merges just the loop bits. It takes effect
    // from the next render call.
    m_Mode = mode;
    return OK;
}

RESULT Channel::setLoopCount(int count)
{
    // -1 stands for endless, 0 for no repeat, and positive values count repeats.
    if (count < -1)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    m_LoopCount = count;
    return OK;
}

// Moves to a position given in PCM frames or milliseconds. At or past the end it fails and leaves
// the position alone, so a sound without frames refuses even 0.
RESULT Channel::setPosition(unsigned position, TIMEUNIT unit)
{
    SOUNDKIT_INJECTED("Channel::setPosition");
    SOUNDKIT_CHANNEL_LIVE();
    if (m_Sound == nullptr)
        return ERR_INVALID_PARAM;
    if (m_Sound->m_OpenState != OPENSTATE_READY)
        return ERR_NOTREADY;
    double frames = position;
    // The conversion uses the sound's default frequency, not the channel's current one, and keeps
    // fractions: 1500 ms at 44100 Hz is frame 66150, 1 ms is frame 44.1.
    if (unit == TIMEUNIT_MS)
        frames = position * static_cast<double>(m_Sound->m_Frequency) / 1000.0;
    else if (unit != TIMEUNIT_PCM)
        return ERR_INVALID_PARAM;
    if (frames >= static_cast<double>(m_Sound->m_Frames))
        return ERR_INVALID_POSITION;
    // Stored before the stream restarts, so a seek callback that asks for the position sees the
    // new one.
    m_Position = frames;
    if (m_Sound->m_UserStream)
        m_Sound->RestartUserStreamLocked(static_cast<size_t>(frames));
    return OK;
}

RESULT Channel::getPosition(unsigned* position, TIMEUNIT unit)
{
    if (position == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    // Milliseconds need a sound with a positive frequency; otherwise the position is given in
    // frames. Fractions are cut off, not rounded.
    if (unit == TIMEUNIT_MS && m_Sound != nullptr && m_Sound->m_Frequency > 0)
        *position = static_cast<unsigned>(m_Position * 1000.0 / m_Sound->m_Frequency);
    else
        *position = static_cast<unsigned>(m_Position);
    return OK;
}

RESULT Channel::setDelay(DELAYTYPE type, unsigned clockHigh, unsigned clockLow)
{
    SOUNDKIT_INJECTED("Channel::setDelay");
    SOUNDKIT_CHANNEL_LIVE();
    // Joins the two halves into one 64-bit clock: high 1 and low 5 make 4294967301. A value of 0
    // counts as unset, so passing 0 for both removes a delay.
    uint64_t clock = (static_cast<uint64_t>(clockHigh) << 32) | clockLow;
    switch (type)
    {
        case DELAYTYPE_DSPCLOCK_START: m_StartClock = clock; return OK;
        case DELAYTYPE_DSPCLOCK_END: m_EndClock = clock; return OK;
        case DELAYTYPE_DSPCLOCK_PAUSE: m_PauseClock = clock; return OK;
    }
    return ERR_INVALID_PARAM;
}

// Reads back what is still pending: a start or pause delay that has taken effect reads 0. Either
// output pointer may be null.
RESULT Channel::getDelay(DELAYTYPE type, unsigned* clockHigh, unsigned* clockLow)
{
    SOUNDKIT_CHANNEL_LIVE();
    uint64_t clock = type == DELAYTYPE_DSPCLOCK_START ? m_StartClock : type == DELAYTYPE_DSPCLOCK_END ? m_EndClock : m_PauseClock;
    if (clockHigh != nullptr)
        *clockHigh = static_cast<unsigned>(clock >> 32);
    if (clockLow != nullptr)
        *clockLow = static_cast<unsigned>(clock);
    return OK;
}

RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    SOUNDKIT_INJECTED("Channel::setChannelGroup");
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    // The connection and m_Group change under one lock, so a block is not mixed into one group
    // with the pitch and pause state of another.
    ConnectToGroupLocked(group);
    m_Group = group;
    return OK;
}

RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *group = m_Group;
    return OK;
}

RESULT Channel::setReverbProperties(const REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    m_Reverb = *properties;
    return OK;
}

RESULT Channel::getReverbProperties(REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *properties = m_Reverb;
    return OK;
}

// A null pointer leaves that vector unchanged, so position and velocity can be set separately.
RESULT Channel::set3DAttributes(const VECTOR* position, const VECTOR* velocity)
{
    SOUNDKIT_CHANNEL_LIVE();
    if (position != nullptr)
        m_Position3D = *position;
    if (velocity != nullptr)
        m_Velocity3D = *velocity;
    return OK;
}

RESULT Channel::set3DMinMaxDistance(float minimum, float maximum)
{
    if (!IsFinite(minimum) || !IsFinite(maximum))
        return ERR_INVALID_FLOAT;
    // Equal distances are allowed. The pair is checked before either value is stored, so a refused
    // call changes nothing.
    if (minimum < 0 || maximum < minimum)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    m_MinDistance = minimum;
    m_MaxDistance = maximum;
    return OK;
}

// Checks that the numbers are finite but neither their range nor that the inside angle is the
// smaller one.
RESULT Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    if (!IsFinite(insideAngle) || !IsFinite(outsideAngle) || !IsFinite(outsideVolume))
        return ERR_INVALID_FLOAT;
    SOUNDKIT_CHANNEL_LIVE();
    m_ConeInside = insideAngle;
    m_ConeOutside = outsideAngle;
    m_ConeOutsideVolume = outsideVolume;
    return OK;
}

RESULT Channel::get3DPanLevel(float* level)
{
    if (level == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *level = m_PanLevel;
    return OK;
}

RESULT Channel::get3DMinMaxDistance(float* minimum, float* maximum)
{
    SOUNDKIT_CHANNEL_LIVE();
    if (minimum != nullptr)
        *minimum = m_MinDistance;
    if (maximum != nullptr)
        *maximum = m_MaxDistance;
    return OK;
}

RESULT Channel::set3DPanLevel(float level)
{
    if (!IsFinite(level))
        return ERR_INVALID_FLOAT;
    SOUNDKIT_CHANNEL_LIVE();
    m_PanLevel = level;
    return OK;
}

RESULT Channel::set3DSpread(float angle)
{
    if (!IsFinite(angle))
        return ERR_INVALID_FLOAT;
    SOUNDKIT_CHANNEL_LIVE();
    m_Spread = angle;
    return OK;
}

RESULT Channel::setCallback(CHANNEL_CALLBACK callback)
{
    SOUNDKIT_CHANNEL_LIVE();
    // Null turns the end notice off, and stop() then skips the call.
    m_Callback = callback;
    return OK;
}

RESULT Channel::setUserData(void* userdata)
{
    KitLock lock(m_System->m_Lock);
    // Checks by hand instead of using the macro, because user data may also be set from inside the
    // end callback, when m_InUse is already false.
    if (!m_InUse && !m_Notifying)
        return ERR_INVALID_HANDLE;
    m_UserData = userdata;
    return OK;
}

RESULT Channel::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    // An ended channel still answers its user data until its end notice is delivered.
    if (!m_InUse && !m_EndPending && !m_Notifying)
        return ERR_INVALID_HANDLE;
    *userdata = m_UserData;
    return OK;
}

RESULT Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *sound = m_Sound;
    return OK;
}

// Puts a unit at the head of the channel's chain and hands back the connection this made, if the
// caller wants it.
RESULT Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    SOUNDKIT_INJECTED("Channel::addDSP");
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    // Refuses the other kinds of unit, and below a unit that a channel is already playing, since
    // one unit cannot be both a source and part of a chain.
    if (dsp->m_Kind != DSP::kCustom && dsp->m_Kind != DSP::kMixer)
        return ERR_INVALID_PARAM;
    if (dsp->m_PlayedBy != nullptr)
        return ERR_INVALID_PARAM;
    DSPConnection* made = dsp->TakeHeadPlaceLocked(*HeadLocked());
    // m_Chain and m_ChainOf mirror each other: EndLocked walks the list to disconnect the units
    // and clears their back pointers, so both must be set together.
    m_Chain.push_back(dsp);
    dsp->m_ChainOf = this;
    if (connection != nullptr)
        *connection = made;
    return OK;
}

RESULT Channel::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    SOUNDKIT_CHANNEL_LIVE();
    *dsp = HeadLocked();
    return OK;
}

// Takes no lock and does not check m_InUse, so the index can be read from an ended channel too.
RESULT Channel::getIndex(int* index)
{
    if (index == nullptr)
        return ERR_INVALID_PARAM;
    *index = m_Index;
    return OK;
}

#undef SOUNDKIT_CHANNEL_LIVE

// Asks the read callback for one chunk and appends it to into as interleaved floats. held is the
// frame of the sound at which the chunk starts. On failure nothing is appended, as decoding goes
// through a temporary first.
RESULT Sound::DecodeUserChunkLocked(size_t held, std::vector<float>& into)
{
    const size_t channels = static_cast<size_t>(m_Channels);
    const size_t bytesPerFrame = static_cast<size_t>(SoundKit::BytesPerSample(m_Format)) * channels;
    if (held >= m_Frames || bytesPerFrame == 0)
        return ERR_FILE_EOF;
    // With 4096 decode bytes and stereo PCM16 at 4 bytes a frame, a chunk is 1024 frames, or 100
    // if just 100 remain. The minimum of one frame guarantees progress when a frame is larger than
    // the decode buffer.
    const size_t chunkFrames = std::min(std::max<size_t>(1, m_DecodeBytes / bytesPerFrame), m_Frames - held);
    // Without a read callback the sound is silent.
    m_DecodeScratch.assign(chunkFrames * bytesPerFrame, m_Format == SOUND_FORMAT_PCM8 ? 128 : 0);
    // The buffer is filled with silence beforehand, 128 being the midpoint of unsigned 8-bit
    // samples, so bytes the callback leaves unwritten are silent.
    RESULT result = m_PCMRead != nullptr ? m_PCMRead(this, m_DecodeScratch.data(), static_cast<unsigned>(m_DecodeScratch.size())) : OK;
    if (result != OK)
        return result;
    SoundKit::DecodedSound decoded;
    result = SoundKit::ReadRawSamples(m_DecodeScratch.data(), m_DecodeScratch.size(), m_Format, m_Channels, decoded);
    if (result == OK)
        into.insert(into.end(), decoded.samples.begin(), decoded.samples.end());
    return result;
}

// Makes frames first to last available in m_Window, whose first entry is frame m_WindowStart.
// False means that the range is invalid, the callback failed or the sound has no more frames.
bool Sound::FillUserStreamLocked(size_t first, size_t last)
{
    const size_t channels = static_cast<size_t>(m_Channels);
    // The window moves forward only; frames before it are gone, and going back takes
    // RestartUserStreamLocked.
    if (first < m_WindowStart || last < first)
        return false;
    // The frames before the first one needed are played: dropped once there are enough
    // of them to be worth moving the rest.
    const size_t played = first - m_WindowStart;
    // Erasing shifts all the remaining samples, so it waits for at least 4096 played frames. From
    // a window start of 0, a first frame of 5000 drops 5000 frames and moves the start to 5000.
    if (played >= 4096 && played * channels <= m_Window.size())
    {
        m_Window.erase(m_Window.begin(), m_Window.begin() + static_cast<ptrdiff_t>(played * channels));
        m_WindowStart = first;
    }
    // The window's end is worked out again each time, because a chunk may be shorter than the gap:
    // holding 1024 frames from 0, a request for frame 1024 decodes on from there.
    while (last >= m_WindowStart + m_Window.size() / channels)
        if (DecodeUserChunkLocked(m_WindowStart + m_Window.size() / channels, m_Window) != OK)
            return false;
    return true;
}

// Empties the window and tells the stream's owner to seek. No data is read here; the next fill
// asks for it, starting at frame.
void Sound::RestartUserStreamLocked(size_t frame)
{
    m_Window.clear();
    m_WindowStart = frame;
    if (m_PCMSetPosition != nullptr)
        m_PCMSetPosition(this, 0, static_cast<unsigned>(frame), TIMEUNIT_PCM);
}

// The frame count goes to 0 along with the data, so rendering plays silence and readFrames copies
// nothing instead of reading through a null pointer.
void Sound::FreeDataLocked()
{
    if (m_Data != nullptr)
        m_System->FreeBlock(m_Data, m_Stream ? MEMORY_STREAM_DECODE : MEMORY_SAMPLEDATA);
    m_Data = nullptr;
    m_Frames = 0;
}

RESULT Sound::release()
{
    SOUNDKIT_INJECTED("Sound::release");
    KitLock lock(m_System->m_Lock);
    // A sub-sound cannot be released by itself; it goes with its parent.
    if (m_Parent != nullptr)
        return ERR_INVALID_PARAM;
    m_System->DestroySoundLocked(this);
    return OK;
}

// Buffering is reported as 0 or 100 percent with no steps between. Null pointers are skipped.
RESULT Sound::getOpenState(OPENSTATE* state, unsigned* percentbuffered, bool* starving)
{
    SOUNDKIT_INJECTED("Sound::getOpenState");
    KitLock lock(m_System->m_Lock);
    if (state != nullptr)
        *state = m_OpenState;
    if (percentbuffered != nullptr)
        *percentbuffered = m_OpenState == OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    return OK;
}

RESULT Sound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *count = static_cast<int>(m_SubSounds.size());
    return OK;
}

RESULT Sound::getSubSound(int index, Sound** subsound)
{
    SOUNDKIT_INJECTED("Sound::getSubSound");
    KitLock lock(m_System->m_Lock);
    if (subsound == nullptr || index < 0 || static_cast<size_t>(index) >= m_SubSounds.size())
        return ERR_INVALID_PARAM;
    // The index is checked first, so a sound that has no sub-sounds yet answers ERR_INVALID_PARAM
    // rather than ERR_NOTREADY.
    if (m_OpenState != OPENSTATE_READY)
        return ERR_NOTREADY;
    *subsound = m_SubSounds[static_cast<size_t>(index)];
    return OK;
}

RESULT Sound::getLength(unsigned* length, TIMEUNIT unit)
{
    if (length == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    // 66150 frames at 44100 Hz give 1500 ms. The byte length counts 4 bytes a sample whatever
    // m_Format says, as samples are held as floats: 1000 stereo frames are 8000 bytes.
    if (unit == TIMEUNIT_MS)
        *length = m_Frequency > 0 ? static_cast<unsigned>(static_cast<double>(m_Frames) * 1000.0 / m_Frequency) : 0;
    else if (unit == TIMEUNIT_PCM)
        *length = static_cast<unsigned>(m_Frames);
    else if (unit == TIMEUNIT_PCMBYTES)
        *length = static_cast<unsigned>(m_Frames * static_cast<size_t>(m_Channels) * 4);
    else
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT Sound::getFormat(SOUND_TYPE* type, SOUND_FORMAT* format, int* channels, int* bits)
{
    KitLock lock(m_System->m_Lock);
    if (type != nullptr)
        *type = m_Type;
    if (format != nullptr)
        *format = m_Format;
    if (channels != nullptr)
        *channels = m_Channels;
    // Formats other than the three integer ones listed answer 32.
    if (bits != nullptr)
        *bits = m_Format == SOUND_FORMAT_PCM8 ? 8 : m_Format == SOUND_FORMAT_PCM16 ? 16 : m_Format == SOUND_FORMAT_PCM24 ? 24 : 32;
    return OK;
}

RESULT Sound::getDefaults(float* frequency, int* priority)
{
    KitLock lock(m_System->m_Lock);
    if (frequency != nullptr)
        *frequency = m_Frequency;
    if (priority != nullptr)
        *priority = m_Priority;
    return OK;
}

RESULT Sound::setDefaults(float frequency, int priority)
{
    if (!IsFinite(frequency))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_System->m_Lock);
    // This frequency is also the basis for converting between frames and milliseconds, so changing
    // it changes what getLength and the channels' position calls report.
    m_Frequency = frequency;
    m_Priority = priority;
    return OK;
}

RESULT Sound::setLoopPoints(unsigned loopstart, TIMEUNIT startunit, unsigned loopend, TIMEUNIT endunit)
{
    if (startunit != TIMEUNIT_PCM || endunit != TIMEUNIT_PCM)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    // Both points are inclusive, so equal ones make a loop of one frame, and 999 is the highest
    // end for 1000 frames. With no frames yet the end goes unchecked and the renderer caps it.
    if (loopstart > loopend || (m_Frames > 0 && loopend >= m_Frames))
        return ERR_INVALID_PARAM;
    m_LoopStart = loopstart;
    m_LoopEnd = loopend;
    return OK;
}

RESULT Sound::getLoopPoints(unsigned* loopstart, TIMEUNIT startunit, unsigned* loopend, TIMEUNIT endunit)
{
    if (startunit != TIMEUNIT_PCM || endunit != TIMEUNIT_PCM)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    if (loopstart != nullptr)
        *loopstart = static_cast<unsigned>(m_LoopStart);
    if (loopend != nullptr)
        *loopend = static_cast<unsigned>(m_LoopEnd);
    return OK;
}

RESULT Sound::setMode(unsigned mode)
{
    KitLock lock(m_System->m_Lock);
    // Replaces the two loop bits and keeps the rest of the mode. A channel already playing goes by
    // its own m_Mode and does not notice.
    m_Mode = (m_Mode & ~(MODE_LOOP_OFF | MODE_LOOP_NORMAL)) | (mode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL));
    return OK;
}

RESULT Sound::getMode(unsigned* mode)
{
    return GetLocked(m_System->m_Lock, m_Mode, mode);
}

RESULT Sound::setUserData(void* userdata)
{
    KitLock lock(m_System->m_Lock);
    m_UserData = userdata;
    return OK;
}

RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    *userdata = m_UserData;
    return OK;
}

// Copies interleaved float frames out of a fully decoded sound. A null destination is accepted
// when no frames are asked for.
RESULT Sound::readFrames(unsigned offset, float* destination, unsigned frames, unsigned* copied)
{
    if (destination == nullptr && frames > 0)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    if (m_OpenState != OPENSTATE_READY)
        return ERR_NOTREADY;
    // A user stream holds just its current window, not the whole sound, so arbitrary offsets
    // cannot be served.
    if (m_UserStream)
        return ERR_UNSUPPORTED;
    // Reading past the end is no error, just a shorter copy: 20 frames from offset 990 of 1000
    // give 10, and an offset of 1000 or more gives 0. Callers should go by *copied.
    size_t available = offset < m_Frames ? m_Frames - offset : 0;
    size_t count = std::min<size_t>(available, frames);
    if (count > 0)
        std::memcpy(destination, m_Data + static_cast<size_t>(offset) * static_cast<size_t>(m_Channels),
                    count * static_cast<size_t>(m_Channels) * sizeof(float));
    if (copied != nullptr)
        *copied = static_cast<unsigned>(count);
    return OK;
}

// The system's list owns the reverb, so erasing its entry destroys this object. No member may be
// used after the erase; the lock belongs to the system and outlives it.
RESULT Reverb::release()
{
    KitLock lock(m_System->m_Lock);
    auto& list = m_System->m_Reverbs;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const std::unique_ptr<Reverb>& reverb) { return reverb.get() == this; }),
               list.end());
    return OK;
}

RESULT Reverb::setProperties(const REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    m_Properties = *properties;
    return OK;
}

RESULT Reverb::getProperties(REVERB_PROPERTIES* properties)
{
    return GetLocked(m_System->m_Lock, m_Properties, properties);
}

// The distances must be finite but, unlike a channel's, are not checked for order or sign. A null
// position keeps the old one.
RESULT Reverb::set3DAttributes(const VECTOR* position, float minDistance, float maxDistance)
{
    if (!IsFinite(minDistance) || !IsFinite(maxDistance))
        return ERR_INVALID_FLOAT;
    KitLock lock(m_System->m_Lock);
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return OK;
}

RESULT Reverb::get3DAttributes(VECTOR* position, float* minDistance, float* maxDistance)
{
    KitLock lock(m_System->m_Lock);
    if (position != nullptr)
        *position = m_Position;
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return OK;
}

RESULT Reverb::setActive(bool active)
{
    return SetLocked(m_System->m_Lock, m_Active, active);
}

RESULT Reverb::getActive(bool* active)
{
    return GetLocked(m_System->m_Lock, m_Active, active);
}

// As with Reverb::release, erasing the list entry destroys this object, so nothing of it may be
// touched afterwards.
RESULT Output::release()
{
    SOUNDKIT_INJECTED("Output::release");
    KitLock lock(m_System->m_Lock);
    auto& list = m_System->m_Outputs;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const std::unique_ptr<Output>& output) { return output.get() == this; }),
               list.end());
    return OK;
}
} // namespace FMOD
