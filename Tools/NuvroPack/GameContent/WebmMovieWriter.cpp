/*
 * Makes a silent WebM movie in memory from pictures the caller draws, and returns its bytes. The
 * pictures are first all encoded as VP8 through libvpx, one packet for each, and then packed into
 * clusters that start at the forced key frames. The container is built from the inside out: an
 * element's content is finished in a buffer of its own before its parent takes it in. Settings out
 * of range, an encoder failure or a missing frame give an empty result, never a partial movie.
 */
#include "Tools/NuvroPack/GameContent/WebmMovieWriter.h"

#include <cstdint>
#include <cstring>

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include "Modules/Video/WebmWriting/WebmElementWriter.h"

namespace
{
// Matroska element ids.
constexpr uint32_t kEbml = 0x1A45DFA3;
constexpr uint32_t kEbmlVersion = 0x4286;
constexpr uint32_t kEbmlReadVersion = 0x42F7;
constexpr uint32_t kEbmlMaxIdLength = 0x42F2;
constexpr uint32_t kEbmlMaxSizeLength = 0x42F3;
constexpr uint32_t kDocType = 0x4282;
constexpr uint32_t kDocTypeVersion = 0x4287;
constexpr uint32_t kDocTypeReadVersion = 0x4285;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimecodeScale = 0x2AD7B1;
constexpr uint32_t kDuration = 0x4489;
constexpr uint32_t kMuxingApp = 0x4D80;
constexpr uint32_t kWritingApp = 0x5741;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kTrackUid = 0x73C5;
constexpr uint32_t kTrackType = 0x83;
constexpr uint32_t kCodecId = 0x86;
constexpr uint32_t kDefaultDuration = 0x23E383;
constexpr uint32_t kVideo = 0xE0;
constexpr uint32_t kPixelWidth = 0xB0;
constexpr uint32_t kPixelHeight = 0xBA;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kTimecode = 0xE7;
constexpr uint32_t kSimpleBlock = 0xA3;
constexpr uint32_t kCues = 0x1C53BB6B;
constexpr uint32_t kCuePoint = 0xBB;
constexpr uint32_t kCueTime = 0xB3;
constexpr uint32_t kCueTrackPositions = 0xB7;
constexpr uint32_t kCueTrack = 0xF7;
constexpr uint32_t kCueClusterPosition = 0xF1;

// Track entry, cues and blocks must all carry this same number, or the blocks belong to no
// declared track.
constexpr uint64_t kVideoTrack = 1;
constexpr uint64_t kVideoTrackType = 1;
// Makes a tick one millisecond. The frame times, the duration and the 16-bit limit on a cluster's
// length are all reckoned in milliseconds, so this cannot change alone.
constexpr uint64_t kNanosecondsPerTick = 1000000;
constexpr uint8_t kKeyFrameFlag = 0x80;
constexpr int kLargestSide = 4096;
constexpr const char* kAppName = "nuvro-pack";

using Bytes = std::vector<uint8_t>;

using WebmElementWriter::BlockBody;
using WebmElementWriter::PutElement;
using WebmElementWriter::PutFloat;
using WebmElementWriter::PutString;
using WebmElementWriter::PutUnsigned;

struct EncodedFrame
{
    Bytes bytes;
    // Taken from the encoder's packet, not worked out from keyEvery; it becomes the key flag of
    // the frame's block.
    bool key = false;
};

// The frames as libvpx encodes them, one packet a picture (no look-ahead), a key frame
// forced every keyEvery pictures; empty when the encoder fails or drops a picture.
std::vector<EncodedFrame> EncodeFrames(const WebmMovieSettings& settings)
{
    std::vector<EncodedFrame> frames;
    vpx_codec_enc_cfg_t config;
    // Fills the whole configuration, so it must come before the fields set below.
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return frames;
    config.g_w = static_cast<unsigned>(settings.width);
    config.g_h = static_cast<unsigned>(settings.height);
    // One tick of the encoder's clock is one picture, which is why the encode call can pass the
    // index as time and 1 as duration.
    config.g_timebase.num = 1;
    config.g_timebase.den = settings.framesPerSecond;
    // In kilobits per second.
    config.rc_target_bitrate = 1000;
    // One thread and no look-ahead: the same pictures give the same bytes on every machine.
    config.g_threads = 1;
    config.g_lag_in_frames = 0;
    // Zero turns frame dropping off; a dropped picture would give no packet and fail the movie.
    config.rc_dropframe_thresh = 0;
    // The encoder places no key frames at intervals of its own; the flag passed with a picture
    // asks for them.
    config.kf_mode = VPX_KF_DISABLED;
    vpx_codec_ctx_t encoder;
    if (vpx_codec_enc_init(&encoder, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return frames;
    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, config.g_w, config.g_h, 1);
    // Colour planes have half the size each way, rounded up: a width of 5 needs 3 samples.
    const int chromaWidth = (settings.width + 1) / 2;
    const int chromaHeight = (settings.height + 1) / 2;
    WebmMoviePicture picture;
    bool failed = false;
    for (int index = 0; index < settings.frames && !failed; ++index)
    {
        // Every picture starts as video black, luma 16 and both colours 128, so nothing of the
        // previous one remains where draw paints nothing.
        picture.luma.assign(static_cast<size_t>(settings.width) * settings.height, 16);
        picture.blue.assign(static_cast<size_t>(chromaWidth) * chromaHeight, 128);
        picture.red.assign(picture.blue.size(), 128);
        settings.draw(index, picture);
        // The draw function may have resized the planes; the copies below read fixed amounts and
        // would run past a shorter one.
        if (picture.luma.size() != static_cast<size_t>(settings.width) * settings.height ||
            picture.blue.size() != static_cast<size_t>(chromaWidth) * chromaHeight || picture.red.size() != picture.blue.size())
        {
            failed = true;
            break;
        }
        // Copied row by row, since a row of the image may take more bytes than the picture is
        // wide.
        for (int row = 0; row < settings.height; ++row)
            std::memcpy(image.planes[0] + row * image.stride[0], picture.luma.data() + static_cast<size_t>(row) * settings.width, settings.width);
        for (int row = 0; row < chromaHeight; ++row)
        {
            std::memcpy(image.planes[1] + row * image.stride[1], picture.blue.data() + static_cast<size_t>(row) * chromaWidth, chromaWidth);
            std::memcpy(image.planes[2] + row * image.stride[2], picture.red.data() + static_cast<size_t>(row) * chromaWidth, chromaWidth);
        }
        // With keyEvery 30, pictures 0, 30 and 60 are forced to be key frames, the same indexes at
        // which WriteWebmMovie opens its clusters.
        const vpx_enc_frame_flags_t flags = index % settings.keyEvery == 0 ? VPX_EFLAG_FORCE_KF : 0;
        if (vpx_codec_encode(&encoder, &image, index, 1, flags, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
            failed = true;
        size_t packets = 0;
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder, &iter))
        {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            const uint8_t* data = static_cast<const uint8_t*>(packet->data.frame.buf);
            // The bytes are copied because the packet's buffer belongs to the encoder and does not
            // outlast its next call.
            frames.push_back({Bytes(data, data + packet->data.frame.sz), (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
            ++packets;
        }
        // Exactly one packet a picture keeps frames[index] the frame of picture index, which the
        // block times rely on.
        if (packets != 1)
            failed = true;
    }
    // A failure inside the loop ends here too, so image and encoder are released either way.
    vpx_img_free(&image);
    vpx_codec_destroy(&encoder);
    if (failed)
        frames.clear();
    return frames;
}
} // namespace

std::vector<uint8_t> WriteWebmMovie(const WebmMovieSettings& settings)
{
    // Also keeps zero out of the divisions by framesPerSecond and the remainder by keyEvery.
    if (settings.frames <= 0 || settings.width < 1 || settings.width > kLargestSide || settings.height < 1 || settings.height > kLargestSide ||
        settings.framesPerSecond <= 0 || settings.keyEvery <= 0 || !settings.draw)
        return {};
    // A block's time is kept from its cluster's in 16 signed bits of milliseconds.
    if (static_cast<int64_t>(settings.keyEvery - 1) * 1000 / settings.framesPerSecond > INT16_MAX)
        return {};
    const std::vector<EncodedFrame> frames = EncodeFrames(settings);
    if (frames.size() != static_cast<size_t>(settings.frames))
        return {};
    // Frame times in ticks of the timecode scale (milliseconds), rounded down.
    auto frameTime = [&](int index) { return static_cast<uint64_t>(index) * 1000 / static_cast<uint64_t>(settings.framesPerSecond); };

    Bytes header;
    PutUnsigned(header, kEbmlVersion, 1);
    PutUnsigned(header, kEbmlReadVersion, 1);
    PutUnsigned(header, kEbmlMaxIdLength, 4);
    PutUnsigned(header, kEbmlMaxSizeLength, 8);
    PutString(header, kDocType, "webm");
    PutUnsigned(header, kDocTypeVersion, 2);
    PutUnsigned(header, kDocTypeReadVersion, 2);

    Bytes info;
    PutUnsigned(info, kTimecodeScale, kNanosecondsPerTick);
    // Not rounded, unlike the frame times: 50 frames at 30 a second last 1666.67 ms.
    PutFloat(info, kDuration, static_cast<double>(settings.frames) * 1000.0 / settings.framesPerSecond);
    PutString(info, kMuxingApp, kAppName);
    PutString(info, kWritingApp, kAppName);

    Bytes video;
    PutUnsigned(video, kPixelWidth, static_cast<uint64_t>(settings.width));
    PutUnsigned(video, kPixelHeight, static_cast<uint64_t>(settings.height));
    Bytes track;
    PutUnsigned(track, kTrackNumber, kVideoTrack);
    PutUnsigned(track, kTrackUid, kVideoTrack);
    PutUnsigned(track, kTrackType, kVideoTrackType);
    PutString(track, kCodecId, "V_VP8");
    // Nanoseconds a frame, rounded down: 33333333 at 30 a second.
    PutUnsigned(track, kDefaultDuration, 1000000000ull / static_cast<uint64_t>(settings.framesPerSecond));
    PutElement(track, kVideo, video);
    Bytes tracks;
    PutElement(tracks, kTrackEntry, track);

    Bytes body;
    PutElement(body, kInfo, info);
    PutElement(body, kTracks, tracks);
    Bytes cues;
    // One cluster and one cue for each run of keyEvery frames; the last may be shorter, as 70
    // frames with keyEvery 30 give 30, 30 and 10.
    for (int first = 0; first < settings.frames; first += settings.keyEvery)
    {
        const uint64_t clusterTime = frameTime(first);
        Bytes positions;
        PutUnsigned(positions, kCueTrack, kVideoTrack);
        // The cluster's offset from the start of the segment's content. It must be read before the
        // cluster is appended, and nothing may later be put in front of it in body.
        PutUnsigned(positions, kCueClusterPosition, body.size());
        Bytes cue;
        PutUnsigned(cue, kCueTime, clusterTime);
        PutElement(cue, kCueTrackPositions, positions);
        PutElement(cues, kCuePoint, cue);

        Bytes cluster;
        PutUnsigned(cluster, kTimecode, clusterTime);
        for (int index = first; index < settings.frames && index < first + settings.keyEvery; ++index)
        {
            // Relative to the cluster: at 30 a second with keyEvery 30, frame 59 is at 1966, its
            // cluster at 1000, so the block holds 966.
            const auto timecode = static_cast<int16_t>(frameTime(index) - clusterTime);
            PutElement(cluster, kSimpleBlock, BlockBody(kVideoTrack, timecode, frames[index].key ? kKeyFrameFlag : 0, frames[index].bytes));
        }
        PutElement(body, kCluster, cluster);
    }
    // The cues follow the clusters, as their positions are known once those are laid down.
    PutElement(body, kCues, cues);

    Bytes movie;
    PutElement(movie, kEbml, header);
    PutElement(movie, kSegment, body);
    return movie;
}
