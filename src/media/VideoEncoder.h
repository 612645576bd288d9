#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QByteArray>

#include "base/Result.h"

class QImage;
struct AVCodecContext;
struct AVIOContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace rigwell {

struct VideoEncoderSettings {
    int width = 1920;
    int height = 1080;
    // The size of the frames handed in, scaled to width x height; 0: the same.
    int sourceWidth = 0;
    int sourceHeight = 0;
    int fps = 24;
    std::int64_t bitRate = 5'000'000;
    // libvpx's speed step for real-time encoding (0 slowest .. 16 fastest).
    int cpuUsed = 8;
    // Encoder threads; 0 picks by the number of processors.
    int threads = 0;
    // Blocks that change less than this between frames are kept as they were
    // (libvpx's static threshold; 0 encodes every block).
    int staticThreshold = 0;
    // The coarsest quantizer libvpx may use (0 .. 63); 63 leaves the whole
    // range to its rate control.
    int maxQuantizer = 63;
    // Carries the frames' alpha channel (VP8 with alpha, which WebM stores
    // beside the colour).
    bool alpha = false;
};

// One frame in the encoder's own layout (YUV 4:2:0, with alpha when the video
// has it), filled from a drawn image.
// Filling may run on another thread than the encoding, one picture per thread.
class VideoPicture {
public:
    VideoPicture(const VideoPicture&) = delete;
    VideoPicture& operator=(const VideoPicture&) = delete;
    ~VideoPicture();

    // `image` must be RGB32 or ARGB32 and of the picture's size.
    Result<void> fill(const QImage& image);

private:
    friend class VideoEncoder;
    VideoPicture() = default;

    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
};

// VP8 in WebM, written to memory, frame k at time k / fps. Errors carry
// FFmpeg's own text.
class VideoEncoder {
public:
    static Result<std::unique_ptr<VideoEncoder>> open(const VideoEncoderSettings& settings);
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder();

    Result<std::unique_ptr<VideoPicture>> makePicture() const;

    // Frames must come with ascending indices.
    Result<void> encode(VideoPicture& picture, std::int64_t frameIndex);

    // Flushes the encoder, closes the file and hands back its bytes.
    Result<QByteArray> finish();

private:
    explicit VideoEncoder(const VideoEncoderSettings& settings) : settings_(settings) {}
    Result<void> start();
    Result<void> drain();
    friend struct VideoOutput;

    VideoEncoderSettings settings_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVIOContext* output_ = nullptr;
    // The file as written so far; the muxer seeks back to fill in the
    // duration and the cues, so this is a seekable buffer, not a stream.
    QByteArray bytes_;
    std::int64_t position_ = 0;
    bool headerWritten_ = false;
    bool finished_ = false;
};

// The encoder threads used when the settings leave them open.
int defaultVideoEncoderThreads();

// FFmpeg's text for an error code.
std::string ffmpegErrorText(int code);

}  // namespace rigwell
