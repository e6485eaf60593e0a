#pragma once
// Encodes a short test video with FFmpeg's own encoders (MPEG-4 video, AAC audio in MP4).
// Frame i is a flat grey of luma 16 + 20 * i, so a test can tell the frames apart.

#include <filesystem>

namespace vesk::engine::test {

struct TestVideoOptions {
    int frames = 10;
    int fps = 10;
    int width = 64, height = 48;
    bool audio = true;
};

void writeTestVideo(const std::filesystem::path& path, const TestVideoOptions& options = {});

// A tone of `ms` milliseconds in an "mp3" (MP3) or "ogg" (Vorbis) file.
void writeTestAudio(const std::filesystem::path& path, const char* container, int ms);

// The grey level (in BGRA) that frame i shows after decoding, within the codec's error.
int testVideoGrey(int frame);

} // namespace vesk::engine::test
