/*
 * Plays the first VP8 video track of a WebM movie and decodes its Vorbis tracks along the way.
 * OpenRange indexes the movie, checks its tracks and fills the attributes; after that m_NextFrame
 * is the one position in the index that reading, seeking and rewinding all move.
 * ReadNextVideoFrame fetches compressed video and passes the audio blocks it meets to their
 * decoders, which ReadAudio empties later. DecodeBuffers turns the fetched bytes into pictures,
 * and the two DecodeFrame methods copy or convert them. m_CurrentTime holds the time at which the
 * next frame is expected after a decoded frame.
 */
#include "Modules/Video/VP8VideoMedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include "Modules/Video/VideoFrameConversion.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VorbisTrackDecoder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The colour and alpha decoders with the pictures they decoded last. The image pointers lead into
// memory owned by the contexts, so they end with the next decode or with Destroy.
struct VP8Decoders
{
    vpx_codec_ctx_t colour = {};
    vpx_codec_ctx_t alpha = {};
    bool hasColour = false;
    bool hasAlpha = false;
    const vpx_image_t* colourImage = nullptr;
    const vpx_image_t* alphaImage = nullptr;

    ~VP8Decoders() { Destroy(); }
    // Only contexts marked as initialised are destroyed, and the marks are cleared, so a second
    // call, such as the destructor's after Close, does nothing.
    void Destroy()
    {
        if (hasColour)
            vpx_codec_destroy(&colour);
        if (hasAlpha)
            vpx_codec_destroy(&alpha);
        hasColour = false;
        hasAlpha = false;
        colourImage = nullptr;
        alphaImage = nullptr;
    }
};

namespace
{
std::atomic<int> s_LiveVP8Media{0};

constexpr double kNanoseconds = 1e9;
// A frame rate the movie gives is taken when it lies in (0, kMaxGivenFrameRate].
constexpr double kMaxGivenFrameRate = 120.0;
constexpr int kMaxMeasuredFrames = 50;
constexpr double kFallbackFrameRate = 30.0;

// Gives null for empty data, which is how a frame without alpha arrives here, and for data the
// decoder refuses. The picture stays owned by the context.
const vpx_image_t* DecodeOne(vpx_codec_ctx_t& context, const std::vector<uint8_t>& data)
{
    if (data.empty() || data.size() > UINT32_MAX)
        return nullptr;
    if (vpx_codec_decode(&context, data.data(), static_cast<unsigned>(data.size()), nullptr, 0) != VPX_CODEC_OK)
        return nullptr;
    vpx_codec_iter_t iter = nullptr;
    vpx_image_t* image = vpx_codec_get_frame(&context, &iter);
    // Flipping moves the plane pointers to the last row and negates the strides; no pixels are
    // copied. Users of the picture therefore read it bottom row first and must treat strides as
    // signed.
    if (image != nullptr)
        vpx_img_flip(image);
    return image;
}

// Copies a plane of `width` x `height` samples into the image at column `x`, clipped to the
// image so that a stream whose pictures outgrow its track's size cannot write past it.
void CopyPlane(const uint8_t* source, int stride, int width, int height, ImageReference& image, int x)
{
    // An image 32 wide with x at 16 takes at most 16 columns. When x lies at or past the right
    // edge, the result is zero or less and nothing is copied.
    const int columns = std::min(width, image.GetWidth() - x);
    const int rows = std::min(height, image.GetHeight());
    if (columns <= 0 || rows <= 0 || image.GetImageData() == nullptr)
        return;
    // The row offset is computed in a signed type because the stride is negative for flipped
    // pictures.
    for (int row = 0; row < rows; ++row)
        std::memcpy(image.GetRowPtr(row) + x, source + static_cast<intptr_t>(row) * stride, static_cast<size_t>(columns));
}

// The picture size a VP8 key frame starts with (its first ten bytes); 0 x 0 when the frame
// is no readable key frame.
void PeekVP8FrameSize(NuvroVP8Reader& reader, const WebmFrame& frame, uint32_t& width, uint32_t& height)
{
    // Set first so that each early return below reports 0 x 0.
    width = 0;
    height = 0;
    uint8_t start[10] = {};
    if (frame.size < sizeof(start) || reader.Read(static_cast<int64_t>(frame.position), static_cast<int64_t>(sizeof(start)), start) != 0)
        return;
    vpx_codec_stream_info_t info = {};
    // The library checks this size to know which layout of the struct the caller uses, so it must
    // be set before the call.
    info.sz = sizeof(info);
    if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), start, sizeof(start), &info) != VPX_CODEC_OK || !info.is_kf)
        return;
    width = info.w;
    height = info.h;
}

// Euclid's algorithm: 1920 and 1080 give 120. When one number is 0 the other is returned, so the
// result is 0 only if both are.
uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b)
{
    while (b != 0)
    {
        const uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}
} // namespace

VP8VideoMedia::VP8VideoMedia() : m_Path(kMemVideo), m_Decoders(new VP8Decoders())
{
    s_LiveVP8Media.fetch_add(1, std::memory_order_relaxed);
}

VP8VideoMedia::~VP8VideoMedia()
{
    // Close acts only on a movie that was opened completely; ResetDemuxer then also releases a
    // reader or index left without one.
    Close();
    ResetDemuxer();
    s_LiveVP8Media.fetch_sub(1, std::memory_order_relaxed);
}

int VP8VideoMedia::GetLiveCount()
{
    return s_LiveVP8Media.load(std::memory_order_relaxed);
}

VideoClipMedia* CreateVP8VideoMedia(int32_t kind)
{
    // A kind other than WebM gives null, which callers must check. The object belongs to the
    // caller, who returns it through DestroyVP8VideoMedia.
    return kind == kVideoMediaKindWebM ? new VP8VideoMedia() : nullptr;
}

void DestroyVP8VideoMedia(VideoClipMedia* media)
{
    delete media;
}

namespace
{
// Kind and mode are template arguments so that each combination is a plain function that fits the
// table. The caller gets an opened medium or null: one that fails to open is destroyed here.
template<int32_t kKind, bool kWriting>
VideoClipMedia* OpenThroughTable(const char* path, const MediaAttributes& request)
{
    VideoClipMedia* media = CreateVP8VideoMedia(kKind);
    if (media != nullptr && !media->Open(path, kWriting ? "w" : "r", request))
    {
        DestroyVP8VideoMedia(media);
        media = nullptr;
    }
    return media;
}
} // namespace

const std::vector<VideoMediaFactoryEntry>& GetVideoMediaFactoryTable()
{
    static const std::vector<VideoMediaFactoryEntry> kTable = {
        {0, "r", &OpenThroughTable<0, false>}, {0, "w", &OpenThroughTable<0, true>},
        {3, "r", &OpenThroughTable<3, false>}, {3, "w", &OpenThroughTable<3, true>},
        {kVideoMediaKindWebM, "r", &OpenThroughTable<kVideoMediaKindWebM, false>}, {kVideoMediaKindWebM, "w", &OpenThroughTable<kVideoMediaKindWebM, true>},
    };
    return kTable;
}

// Returns the reading side to its state before a movie. The VP8 contexts and the attributes are
// not touched, so a caller that has already created a context must destroy it itself.
void VP8VideoMedia::ResetDemuxer()
{
    m_AudioDecoders.clear();
    m_Reader.reset();
    m_Index = WebmMovieIndex();
    m_NextFrame = 0;
    m_LastBlockTimeNs = 0;
    m_HasVideoTrack = false;
}

// Accepts only mode "r". The checks run from cheap to costly, and m_Opened is set at the very end,
// so until then each failure path has to undo its own work.
bool VP8VideoMedia::OpenRange(const char* path, uint64_t offset, uint64_t size, const char* mode, const MediaAttributes& request)
{
    if (path == nullptr || mode == nullptr || std::strcmp(mode, "r") != 0)
        return false;
    Close();
    m_Path = path;
    m_Reader.reset(new NuvroVP8Reader());
    m_Reader->Open(path, offset, size);

    const core::string shownPath = VideoPathForLog(path);
    // Used only before a VP8 context exists, so resetting the demuxer is enough. The message is
    // formatted before the call, while the index that the track pointers lead into still exists.
    auto fail = [&](const core::string& message) {
        ErrorString(message.c_str());
        ResetDemuxer();
        return false;
    };
    switch (m_Index.Build(*m_Reader))
    {
        case WebmMovieIndex::kNoHeader:
            return fail(FormatString("Error: Unable to read movie header for %s\n\nmkvparser::EBMLHeader::Parse() failed", shownPath.c_str()));
        case WebmMovieIndex::kNoSegment:
            return fail(FormatString("Error: Unable to read movie header for %s\n\nmkvparser::Segment::CreateInstance() failed", shownPath.c_str()));
        case WebmMovieIndex::kSegmentNotLoaded:
            return fail(FormatString("Error: Unable to read movie header for %s\n\nmkvparser::Segment::Load() failed", shownPath.c_str()));
        case WebmMovieIndex::kIndexed:
            break;
    }

    const WebmTrack* video = nullptr;
    std::vector<const WebmTrack*> audio;
    // The first video track is used and later ones are ignored. Audio tracks keep their order, and
    // their place in this list is the track number that EnableAudioTrack and ReadAudio take.
    for (const WebmTrack& track : m_Index.GetTracks())
    {
        if (track.type == WebmTrack::kVideo && video == nullptr)
            video = &track;
        else if (track.type == WebmTrack::kAudio)
            audio.push_back(&track);
    }
    if (video == nullptr)
        return fail(FormatString("Error: No video tracks were found in %s", shownPath.c_str()));
    m_VideoTrack = video->number;
    m_HasVideoTrack = true;
    m_FrameRate = video->frameRate;
    // Without a given rate, the frame duration supplies it: 40000000 ns make 25 frames per second.
    // If both are absent the rate stays 0 and is measured below.
    if (m_FrameRate == 0.0 && video->defaultDuration > 0)
        m_FrameRate = kNanoseconds / static_cast<double>(video->defaultDuration);
    // Only the first five characters count, so a longer id that begins the same way passes too.
    // The message drops the "V_" prefix: V_VP9 is reported as VP9.
    if (video->codecId.compare(0, 5, "V_VP8") != 0)
    {
        const std::string& codec = video->codecId;
        const std::string name = codec.size() > 2 && codec.compare(0, 2, "V_") == 0 ? codec.substr(2) : codec;
        return fail(FormatString("Error: Unsupported video codec '%s' found in %s", name.c_str(), shownPath.c_str()));
    }

    // The track's size is outside input that sizes every frame buffer of the playback: one
    // that no texture of the device holds, or that the stream's first picture does not have,
    // is refused before any buffer is made.
    const int32_t maxTextureSize = GetGraphicsCaps().maxTextureSize;
    const unsigned long long claimedWidth = video->width, claimedHeight = video->height;
    // A device limit of 0 or less is tested first, since a negative value converted to unsigned
    // would allow nearly any size. Passing this check also makes the casts to int32_t below exact.
    if (maxTextureSize <= 0 || video->width > uint64_t(maxTextureSize) || video->height > uint64_t(maxTextureSize))
        return fail(FormatString("Error: Video size %llu x %llu of %s is larger than the largest texture size %d", claimedWidth, claimedHeight,
                                 shownPath.c_str(), maxTextureSize));
    const std::vector<WebmFrame>& indexedFrames = m_Index.GetFrames();
    // A movie whose index has no frame of this track skips the size comparison and can still be
    // opened.
    const auto firstFrame = std::find_if(indexedFrames.begin(), indexedFrames.end(), [&](const WebmFrame& frame) { return frame.track == video->number; });
    if (firstFrame != indexedFrames.end())
    {
        uint32_t frameWidth = 0, frameHeight = 0;
        // A first frame that is too short, unreadable or no key frame reports 0 x 0, which then
        // fails the comparison with any real track size.
        PeekVP8FrameSize(*m_Reader, *firstFrame, frameWidth, frameHeight);
        if (frameWidth != video->width || frameHeight != video->height)
            return fail(FormatString("Error: Video size %llu x %llu of %s differs from its first frame's size %u x %u", claimedWidth, claimedHeight,
                                     shownPath.c_str(), frameWidth, frameHeight));
    }

    // The first letter sits in the lowest byte, which gives 0x30385056.
    m_FourCC = 'V' | ('P' << 8) | ('8' << 16) | ('0' << 24);
    m_Width = static_cast<int32_t>(video->width);
    m_Height = static_cast<int32_t>(video->height);
    // Limited while still 64 bits wide, so a huge claimed size cannot turn negative in the cast.
    m_DisplayWidth = static_cast<int32_t>(std::min<uint64_t>(video->displayWidth, 16384));
    m_DisplayHeight = static_cast<int32_t>(std::min<uint64_t>(video->displayHeight, 16384));
    m_HasAlphaTrack = video->alphaMode != 0;
    // An entry is added for each audio track even when its decoder is null, so the indices stay
    // aligned with the tracks; users of the list check for null.
    for (size_t index = 0; index < audio.size(); ++index)
        m_AudioDecoders.push_back(VorbisTrackDecoder::Create(*audio[index], static_cast<int>(index), shownPath.c_str()));
    m_NextFrame = 0;

    // Written as a negated range so that a NaN rate is measured as well. A claimed rate of 200 is
    // outside the range and is replaced by a measured one.
    if (!(m_FrameRate > 0.0 && m_FrameRate <= kMaxGivenFrameRate))
        MeasureFrameRate();

    vpx_codec_dec_cfg_t config = {};
    config.threads = 1;
    config.w = static_cast<unsigned>(m_Width);
    config.h = static_cast<unsigned>(m_Height);
    if (vpx_codec_dec_init(&m_Decoders->colour, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
    {
        Close();
        ResetDemuxer();
        return false;
    }
    m_Decoders->hasColour = true;
    if (m_HasAlphaTrack)
    {
        if (vpx_codec_dec_init(&m_Decoders->alpha, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
        {
            // The colour context already exists, and Close would skip it because m_Opened is still
            // false, so it is destroyed here directly.
            m_Decoders->Destroy();
            ResetDemuxer();
            return false;
        }
        m_Decoders->hasAlpha = true;
    }

    const int32_t requestedMode = request.GetOutputMode();
    m_SplitAlpha = (requestedMode == kVideoOutputWithAlpha || requestedMode == kVideoOutputSplitAlpha) && request.GetSplitAlpha() == 1;
    m_OutputWidth = static_cast<uint32_t>(m_Width);
    m_OutputHeight = static_cast<uint32_t>(m_Height);
    uint32_t attributeWidth = m_OutputWidth;
    // Without an alpha track, colour and alpha have to share each picture, so the output is half
    // as wide: 1920 becomes 960. DecodeFrameRGBA halves the decoded width in the same case.
    if (m_SplitAlpha && !m_HasAlphaTrack)
    {
        m_OutputWidth /= 2;
        attributeWidth = m_OutputWidth;
    }

    const double durationNs = static_cast<double>(m_Index.GetDurationNs());
    // Half a frame is added so that a duration slightly off still rounds to the right count: at 25
    // frames per second, 399 ms plus 20 ms gives 10.475 and thus 10 frames.
    const double halfFrame = m_FrameRate > 0.0 ? std::floor(5e8 / m_FrameRate) : 0.0;
    const double frames = std::floor(m_FrameRate * (durationNs + halfFrame) / kNanoseconds);
    // NaN, negative and oversized values become 0 here, because casting them to an integer would
    // be undefined.
    const int64_t frameCount = frames > 0.0 && frames < 9.2e18 ? static_cast<int64_t>(frames) : 0;
    m_FrameCount.store(frameCount, std::memory_order_relaxed);

    m_Attributes.SetSize(attributeWidth, m_OutputHeight);
    m_Attributes.SetFrameRate(static_cast<float>(m_FrameRate));
    uint32_t aspectNumerator = 1;
    uint32_t aspectDenominator = 1;
    // Pixel aspect is the display shape divided by the picture shape. 1440 x 1080 shown at 1920 x
    // 1080 gives 2073600 / 1555200, reduced to 4 / 3. With a size of 0 the ratio stays 1 / 1,
    // which also keeps the divisor from being 0.
    if (m_Width != 0 && m_Height != 0 && m_DisplayWidth != 0 && m_DisplayHeight != 0)
    {
        const uint64_t numerator = uint64_t(m_Height) * uint64_t(m_DisplayWidth);
        const uint64_t denominator = uint64_t(m_Width) * uint64_t(m_DisplayHeight);
        const uint64_t divisor = GreatestCommonDivisor(numerator, denominator);
        aspectNumerator = static_cast<uint32_t>(numerator / divisor);
        aspectDenominator = static_cast<uint32_t>(denominator / divisor);
    }
    m_Attributes.SetPixelAspectRatio(aspectNumerator, aspectDenominator);
    m_Attributes.SetFrameCount(static_cast<uint64_t>(frameCount));
    m_Attributes.SetOutputMode(m_SplitAlpha ? requestedMode : m_HasAlphaTrack ? kVideoOutputWithAlpha : kVideoOutputPlain);
    m_Attributes.SetAudioTrackCount(static_cast<uint16_t>(std::min<size_t>(m_AudioDecoders.size(), UINT16_MAX)));
    for (uint16_t track = 0; track < m_Attributes.GetAudioTrackCount(); ++track)
    {
        // A track without a decoder is still listed, with 0 channels, rate 0 and an empty
        // language.
        const VorbisTrackDecoder* decoder = m_AudioDecoders[track].get();
        m_Attributes.SetAudioChannelCount(track, decoder != nullptr ? decoder->GetChannelCount() : 0);
        m_Attributes.SetAudioSampleRate(track, decoder != nullptr ? decoder->GetSampleRate() : 0);
        m_Attributes.SetAudioLanguage(track, decoder != nullptr ? core::string(decoder->GetLanguage().c_str()) : core::string());
    }
    m_Mode = 'r';
    // From here on Close is responsible for releasing the decoders, the reader and the index.
    m_Opened = true;
    m_CurrentTime = 0.0;
    return true;
}

// Reads compressed frames without decoding them until one second or kMaxMeasuredFrames is reached,
// then divides the intervals by the time they span. Audio is switched off so that this pass leaves
// no samples behind.
void VP8VideoMedia::MeasureFrameRate()
{
    DisableAudioDecoding();
    int frames = 0;
    int firstTimedFrame = -1;
    int64_t firstTime = 0;
    m_LastBlockTimeNs = 0;
    while (m_LastBlockTimeNs < static_cast<int64_t>(kNanoseconds) && frames < kMaxMeasuredFrames)
    {
        if (ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer) != kReadFrame)
            break;
        // Counting starts at the first frame with a nonzero time. With frames every 40 ms, that is
        // frame 1 at 40 ms; reading stops after frame 25 at 1000 ms, and 24 intervals over 960 ms
        // give 25.
        if (firstTimedFrame < 0 && m_LastBlockTimeNs != 0)
        {
            firstTimedFrame = frames;
            firstTime = m_LastBlockTimeNs;
        }
        ++frames;
    }
    // Fewer than two timed frames give no span to measure over.
    const int intervals = firstTimedFrame < 0 ? 0 : frames - firstTimedFrame - 1;
    const int64_t span = m_LastBlockTimeNs - firstTime;
    m_FrameRate = intervals > 0 && span > 0 ? double(intervals) * kNanoseconds / double(span) : kFallbackFrameRate;
    // Back to the start, so that the first decode after opening gets the first frame and not the
    // one after the measured stretch.
    m_NextFrame = 0;
    m_LastBlockTimeNs = 0;
    RestoreAudioDecoding();
}

// Fetches one video frame and also consumes the audio blocks behind it, stopping at the next video
// frame. A picture's audio is therefore decoded together with it. The last frame still returns
// kReadFrame; kReadEnd comes from the call after it.
int VP8VideoMedia::ReadNextVideoFrame(std::vector<uint8_t>& frame, std::vector<uint8_t>& alpha)
{
    frame.clear();
    alpha.clear();
    if (m_Reader == nullptr)
        return kReadError;
    const std::vector<WebmFrame>& frames = m_Index.GetFrames();
    bool read = false;
    while (m_NextFrame < frames.size())
    {
        const WebmFrame& entry = frames[m_NextFrame];
        if (entry.track != m_VideoTrack)
        {
            DecodeAudioFrame(entry);
            ++m_NextFrame;
            continue;
        }
        // This is the next video frame. It is left in place for the following call.
        if (read)
            return kReadFrame;
        // The index keeps only frames that lie inside the movie, so the size is bounded.
        frame.resize(static_cast<size_t>(entry.size));
        m_LastBlockTimeNs = entry.timeNs;
        // On a failed read m_NextFrame is not advanced, so another call tries the same frame
        // again.
        if (m_Reader->Read(static_cast<int64_t>(entry.position), static_cast<int64_t>(entry.size), frame.data()) != 0)
            return kReadError;
        // A negative addition means that the frame has no alpha data; the buffer stays empty and
        // DecodeOne then gives no alpha picture.
        if (entry.addition >= 0)
            alpha = m_Index.GetAddition(entry.addition);
        read = true;
        ++m_NextFrame;
    }
    return read ? kReadFrame : kReadEnd;
}

// Blocks of unknown or disabled tracks are dropped before their bytes are read. A block that
// cannot be read is skipped, and video reading goes on.
void VP8VideoMedia::DecodeAudioFrame(const WebmFrame& frame)
{
    for (auto& decoder : m_AudioDecoders)
    {
        if (decoder == nullptr || decoder->GetTrackNumber() != frame.track)
            continue;
        if (!decoder->m_Enabled)
            return;
        std::vector<uint8_t> bytes(static_cast<size_t>(frame.size));
        if (m_Reader->Read(static_cast<int64_t>(frame.position), static_cast<int64_t>(frame.size), bytes.data()) == 0)
            decoder->DecodeFrame(bytes.data(), bytes.size());
        return;
    }
}

// Success depends on the colour picture alone. The alpha pointer is cleared first, so a frame
// without usable alpha does not show the alpha of the frame before it.
bool VP8VideoMedia::DecodeBuffers(bool withAlpha)
{
    m_Decoders->colourImage = DecodeOne(m_Decoders->colour, m_FrameBuffer);
    m_Decoders->alphaImage = nullptr;
    if (m_Decoders->colourImage == nullptr)
        return false;
    if (withAlpha && m_Decoders->hasAlpha)
        m_Decoders->alphaImage = DecodeOne(m_Decoders->alpha, m_AlphaBuffer);
    return true;
}

// The count set on opening is an estimate from the duration; here the last block read corrects it.
// If that block is frame 9, the count becomes 10.
void VP8VideoMedia::NoteEndOfStream(VideoFrameInfo& info)
{
    const double time = static_cast<double>(m_LastBlockTimeNs) / kNanoseconds;
    const int64_t index = TimeToFrame(time);
    m_FrameCount.store(index + 1, std::memory_order_relaxed);
    info.index = index;
    info.time = time;
}

// Reports the time of the frame just decoded, then moves m_CurrentTime on to the expected next
// one: at 25 frames per second a frame at 0.08 leaves 0.12. The frame rate is positive here,
// because OpenRange measures any rate that is not.
void VP8VideoMedia::FinishFrame(VideoFrameInfo& info)
{
    m_CurrentTime = static_cast<double>(m_LastBlockTimeNs) / kNanoseconds;
    info.index = TimeToFrame(m_CurrentTime);
    info.time = m_CurrentTime;
    m_CurrentTime += 1.0 / m_FrameRate;
}

bool VP8VideoMedia::DecodeFrameYUV(ImageReference* y, ImageReference* u, ImageReference* v, VideoFrameInfo& info)
{
    if (!IsOpenForReading())
        return false;
    const int result = ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer);
    if (result == kReadEnd)
        NoteEndOfStream(info);
    // At the end of the stream info has been filled with the last frame, yet the result is false
    // because no new picture exists.
    if (result != kReadFrame || !DecodeBuffers(true))
        return false;
    const vpx_image_t* image = m_Decoders->colourImage;
    // With a plane missing nothing is copied, but the frame is still decoded and the position
    // still advances.
    if (y != nullptr && u != nullptr && v != nullptr)
    {
        const int width = static_cast<int>(image->d_w);
        const int height = static_cast<int>(image->d_h);
        CopyPlane(image->planes[0], image->stride[0], width, height, *y, 0);
        // The alpha picture's luma goes to the right of the colour luma, so y needs twice the
        // width to hold both; CopyPlane cuts off what does not fit.
        if (const vpx_image_t* alpha = m_Decoders->alphaImage)
            CopyPlane(alpha->planes[0], alpha->stride[0], static_cast<int>(alpha->d_w), static_cast<int>(alpha->d_h), *y, width);
        // Rounds up for odd sizes: a width of 17 with a shift of 1 has 9 chroma columns.
        const int chromaWidth = static_cast<int>((image->d_w + image->x_chroma_shift) >> image->x_chroma_shift);
        const int chromaHeight = static_cast<int>((image->d_h + image->y_chroma_shift) >> image->y_chroma_shift);
        CopyPlane(image->planes[1], image->stride[1], chromaWidth, chromaHeight, *u, 0);
        CopyPlane(image->planes[2], image->stride[2], chromaWidth, chromaHeight, *v, 0);
    }
    FinishFrame(info);
    return true;
}

bool VP8VideoMedia::DecodeFrameRGBA(ImageReference& target, VideoFrameInfo& info)
{
    // A target without storage is refused before anything is read, so the frame is not lost.
    if (!IsOpenForReading() || target.GetImageData() == nullptr)
        return false;
    const int result = ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer);
    if (result == kReadEnd)
        NoteEndOfStream(info);
    if (result != kReadFrame || !DecodeBuffers(true))
        return false;
    const vpx_image_t* image = m_Decoders->colourImage;
    const int32_t outputMode = m_Attributes.GetOutputMode();
    YCbCrFrameSource source;
    source.y = image->planes[0];
    source.u = image->planes[1];
    source.v = image->planes[2];
    source.strideY = image->stride[0];
    source.strideU = image->stride[1];
    source.strideV = image->stride[2];
    source.hasAlpha = outputMode == kVideoOutputWithAlpha || outputMode == kVideoOutputSplitAlpha;
    // Depends on the movie having an alpha decoder, not on this frame having alpha data.
    source.alphaFromPlane = m_Decoders->hasAlpha;
    // The conversion reads every plane over the target's size: the target is clipped to
    // what the decoded pictures hold, so a stream that changes size cannot be read past.
    int width = std::min<int>(target.GetWidth(), static_cast<int>(image->d_w));
    int height = std::min<int>(target.GetHeight(), static_cast<int>(image->d_h));
    // The other half of the picture holds the alpha, so only half the decoded width is available
    // as output.
    if (source.hasAlpha && !source.alphaFromPlane)
        width = std::min<int>(width, static_cast<int>(image->d_w / 2));
    if (source.hasAlpha && source.alphaFromPlane)
    {
        if (const vpx_image_t* alpha = m_Decoders->alphaImage)
        {
            source.a = alpha->planes[0];
            source.strideA = alpha->stride[0];
            width = std::min<int>(width, static_cast<int>(alpha->d_w));
            height = std::min<int>(height, static_cast<int>(alpha->d_h));
        }
    }
    RGBAFrameTarget frameTarget{width, height, target.GetRowBytes(), target.GetImageData()};
    ConvertYCbCrToRGBA(source, frameTarget);
    FinishFrame(info);
    return true;
}

// Moves to the last key frame at or before the time, or stays where it is when that is closer, and
// decodes up to just before the target. The next DecodeFrame call then delivers the wanted frame.
// Refusals leave the position unchanged.
bool VP8VideoMedia::Seek(double time, double tolerance)
{
    const int64_t target = TimeToFrame(time);
    if (!IsOpenForReading() || target < 0 || target >= GetFrameCount())
        return false;
    const int64_t current = TimeToFrame(m_CurrentTime);
    if (target == current)
        return true;
    const std::vector<WebmCuePoint>& cues = m_Index.GetCuePoints();
    if (cues.empty() || !m_HasVideoTrack)
        return false;
    const int64_t timeNs = static_cast<int64_t>(time * kNanoseconds);
    // The last cue of the video track at or before the time, else its first one.
    const WebmCuePoint* cue = nullptr;
    // Relies on the cues being in time order, as it stops at the first later one. With cues at 0,
    // 160 and 320 ms, a time of 200 ms picks 160.
    for (const WebmCuePoint& point : cues)
    {
        if (point.track != m_VideoTrack)
            continue;
        if (cue == nullptr || point.timeNs <= timeNs)
            cue = &point;
        if (point.timeNs > timeNs)
            break;
    }
    if (cue == nullptr)
        return false;
    const std::vector<WebmFrame>& frames = m_Index.GetFrames();
    // The cue's block: the first video frame of its cluster at or after the cue's time.
    size_t keyFrame = m_Index.FindFirstFrameOfCluster(cue->clusterPosition);
    const uint32_t cluster = keyFrame < frames.size() ? frames[keyFrame].cluster : 0;
    while (keyFrame < frames.size() && frames[keyFrame].cluster == cluster && (frames[keyFrame].track != m_VideoTrack || frames[keyFrame].timeNs < cue->timeNs))
        ++keyFrame;
    // The cue names a cluster without a matching video frame. Nothing has been moved yet, so the
    // position survives.
    if (keyFrame >= frames.size() || frames[keyFrame].cluster != cluster)
        return false;
    const int64_t keyTimeNs = frames[keyFrame].timeNs;
    const int64_t reached = TimeToFrame(static_cast<double>(keyTimeNs) / kNanoseconds + tolerance);
    const int64_t currentNs = static_cast<int64_t>(m_CurrentTime * kNanoseconds);
    // Going back always needs the jump. Going forward, it is taken when the key frame lies past
    // the current position or is already close enough to the target. From 200 ms towards 280 ms, a
    // key frame at 160 is ignored and one at 240 is used.
    const bool jump = target < current || timeNs - keyTimeNs < timeNs - currentNs || reached >= target;
    if (jump)
    {
        m_NextFrame = keyFrame;
        m_LastBlockTimeNs = keyTimeNs;
        m_CurrentTime = static_cast<double>(keyTimeNs) / kNanoseconds;
    }
    DisableAudioDecoding();
    if (reached >= target)
        m_CurrentTime = static_cast<double>(m_LastBlockTimeNs) / kNanoseconds;
    else
    {
        // The frames up to the target are decoded for their references, not output.
        while (m_CurrentTime + 2.0 / m_FrameRate <= time - tolerance)
        {
            // At 25 frames per second, with the key frame at 0, time 0.21 and no tolerance, frames
            // 0 to 4 are decoded here and the next read gives the one at 0.2.
            if (ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer) != kReadFrame)
                break;
            DecodeBuffers(true);
            m_CurrentTime = static_cast<double>(m_LastBlockTimeNs) / kNanoseconds;
        }
    }
    RestoreAudioDecoding();
    return true;
}

// Skipped frames are decoded too, since later ones refer to them. Reaching the end still counts as
// success; only a read error gives false.
bool VP8VideoMedia::SkipFrames(int64_t count)
{
    if (count == 0)
        return true;
    DisableAudioDecoding();
    bool ok = true;
    for (int64_t i = 0; i < count; ++i)
    {
        const int result = ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer);
        if (result == kReadError)
        {
            ok = false;
            break;
        }
        if (result == kReadFrame)
            DecodeBuffers(true);
        // Points at the frame after the skipped ones: three frames from the start at 25 per second
        // end with a block at 0.08 and leave 0.12.
        m_CurrentTime = static_cast<double>(m_LastBlockTimeNs) / kNanoseconds + 1.0 / m_FrameRate;
    }
    RestoreAudioDecoding();
    return ok;
}

size_t VP8VideoMedia::FirstVideoFrame() const
{
    const std::vector<WebmFrame>& frames = m_Index.GetFrames();
    for (size_t index = 0; index < frames.size(); ++index)
        if (frames[index].track == m_VideoTrack)
            return index;
    return frames.size();
}

bool VP8VideoMedia::Rewind()
{
    if (!IsOpenForReading() || !m_HasVideoTrack)
        return false;
    // Audio blocks stored before the first video frame are passed over. The VP8 contexts are kept,
    // so decoding picks up cleanly only because a key frame depends on no earlier picture.
    m_NextFrame = FirstVideoFrame();
    m_LastBlockTimeNs = 0;
    m_CurrentTime = 0.0;
    for (auto& decoder : m_AudioDecoders)
        if (decoder != nullptr)
            decoder->Restart();
    return true;
}

// Does nothing unless OpenRange ran to its end, and always returns true. The frame count of -1
// marks that no movie is open, which also makes Seek refuse any target.
bool VP8VideoMedia::Close()
{
    if (m_Opened)
    {
        if (m_Mode == 'r')
        {
            m_Decoders->Destroy();
            ResetDemuxer();
        }
        m_Attributes = VP8MediaAttributes();
        m_CurrentTime = 0.0;
        m_FrameCount.store(-1, std::memory_order_relaxed);
        m_Opened = false;
        m_Mode = 0;
    }
    return true;
}

void VP8VideoMedia::EnableAudioTrack(uint16_t track, bool enabled)
{
    if (track < m_AudioDecoders.size() && m_AudioDecoders[track] != nullptr)
        m_AudioDecoders[track]->m_Enabled = enabled;
}

// Takes what reading video frames has left in the track's decoder; it reads nothing from the movie
// itself. True means that the track exists, not that samples were waiting.
bool VP8VideoMedia::ReadAudio(uint16_t track, dynamic_array<float>& samples)
{
    if (!m_Opened || track >= m_AudioDecoders.size() || m_AudioDecoders[track] == nullptr)
        return false;
    m_AudioDecoders[track]->TakeSamples(samples);
    return true;
}

// There is one saved list, so calls must not nest: a second one before RestoreAudioDecoding would
// save every track as disabled.
void VP8VideoMedia::DisableAudioDecoding()
{
    m_SavedAudioEnabled.assign(m_AudioDecoders.size(), false);
    for (size_t track = 0; track < m_AudioDecoders.size(); ++track)
    {
        if (m_AudioDecoders[track] == nullptr)
            continue;
        m_SavedAudioEnabled[track] = m_AudioDecoders[track]->m_Enabled;
        m_AudioDecoders[track]->m_Enabled = false;
    }
}

void VP8VideoMedia::RestoreAudioDecoding()
{
    for (size_t track = 0; track < m_AudioDecoders.size() && track < m_SavedAudioEnabled.size(); ++track)
    {
        VorbisTrackDecoder* decoder = m_AudioDecoders[track].get();
        if (decoder == nullptr)
            continue;
        decoder->m_Enabled = m_SavedAudioEnabled[track];
        // The position in the movie has moved while the decoder was off, so it must not continue
        // from the blocks it saw before. Tracks that were disabled stay untouched.
        if (decoder->m_Enabled)
            decoder->Restart();
    }
}
