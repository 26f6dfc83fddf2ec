#pragma once
// Screen captures: what the renderer has for the screen, as an image file.
//
// Every enabled camera that draws to the screen (no target texture) renders
// once, in depth order, so its pre- and post-render hooks run as in a frame.
// The renderer in use then fills the picture; the null renderer has no
// geometry, so its picture holds what it knows: each camera's viewport on the
// screen cleared to its background colour (solid-colour and skybox cameras;
// depth-only and no-clear cameras leave what lies below), black where no
// camera draws. Files are PNG (8-bit RGB). Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  ///< rows top to bottom, 3 bytes per pixel
};

class ScreenCapture {
public:
    /// The screen now, at the Screen's size.
    static CapturedImage Capture();
    /// Captures the screen into a PNG file (folders made as needed). False, with
    /// `error` set when given, when the file cannot be written.
    static bool CaptureScreenshot(const std::filesystem::path& file, std::string* error = nullptr);
    /// Writes `image` as a PNG file.
    static bool WritePng(const CapturedImage& image, const std::filesystem::path& file, std::string* error = nullptr);
};

}  // namespace Engine
