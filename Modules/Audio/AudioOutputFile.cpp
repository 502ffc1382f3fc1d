// The kit's file output: where the mix goes in place of the device, and the mixing that a
// device's pace would otherwise drive.

#include <algorithm>
#include <cmath>

#include "Modules/Audio/AudioManager.h"

namespace
{
core::string& OutputFilePath()
{
    static core::string path;
    return path;
}
} // namespace

void AudioManager::SetOutputFile(const core::string& path)
{
    OutputFilePath() = path;
}

const core::string& AudioManager::GetOutputFile()
{
    return OutputFilePath();
}

void AudioManager::MixOutputFile(double seconds)
{
    if (m_FMODSystem == nullptr || m_FMODSystem->hasMixerThread() || !(seconds > 0.0))
        return;
    FMOD::OUTPUTTYPE output = FMOD::OUTPUTTYPE_AUTODETECT;
    if (m_FMODSystem->getOutput(&output) != FMOD::OK || output != FMOD::OUTPUTTYPE_WAVWRITER)
        return;
    const int rate = GetOutputSampleRate();
    if (rate <= 0)
        return;
    const double wanted = std::floor(seconds * rate + 0.5);
    if (wanted <= double(m_OutputFileFrames))
        return;
    unsigned mixed = 0;
    if (FMOD_CHECKED(m_FMODSystem->Pump(unsigned(std::min(wanted - double(m_OutputFileFrames), 1e9)), &mixed)))
        m_OutputFileFrames += mixed;
}
