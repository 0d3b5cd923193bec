// PNG pictures for the frame tests: reading, writing, halving, and the
// comparison with a tolerance for small rasteriser differences. The one
// image comparer of the test kit (library zk_test_image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first, 4 bytes a pixel
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

bool read_png(const std::string& path, Image* image);
bool write_png(const std::string& path, const Image& image);

// Each 2 x 2 block averaged into one pixel (odd edges dropped).
Image halve(const Image& image);

struct Difference {
    double share_off = 1.0;  // share of pixels with a colour channel more than `levels` off
    double mean = 255.0;     // mean absolute difference over the colour channels
    Image image;             // |a - b| per channel, scaled up 4 times to be seen
};
// a and b must have one size (otherwise everything counts as off).
Difference compare(const Image& a, const Image& b, int levels);
