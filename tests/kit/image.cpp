/*
 * Reads and writes RGBA PNG files through libpng's simplified png_image interface, shrinks a
 * picture by box averaging, and measures how far two pictures differ. Both file functions use
 * PNG_FORMAT_RGBA with the default row stride, so Image::rgba is packed 4 bytes a pixel, top row
 * first, exactly as halve and compare index it.
 */
#include "tests/kit/image.h"

#include <png.h>

#include <cstdlib>

bool read_png(const std::string& path, Image* image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    // The header read fills width and height, and the format is set after it so that
    // PNG_IMAGE_SIZE sizes the buffer for RGBA; when the header fails, image is left as it was.
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image->width = int(png.width);
    image->height = int(png.height);
    image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
    const bool ok = png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

bool write_png(const std::string& path, const Image& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

Image halve(const Image& full) {
    Image half;
    half.width = full.width / 2;
    half.height = full.height / 2;
    half.rgba.resize(size_t(half.width) * half.height * 4);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = full.at(2 * x, 2 * y)[c] + full.at(2 * x + 1, 2 * y)[c] +
                                full.at(2 * x, 2 * y + 1)[c] + full.at(2 * x + 1, 2 * y + 1)[c];
                // (sum + 2) / 4 rounds to nearest with halves going up: 1, 1, 2 and 2 sum to 6,
                // giving 8 / 4 = 2. For a 5 x 3 picture only columns 0 to 3 and rows 0 to 1 are
                // read.
                half.rgba[(size_t(y) * half.width + x) * 4 + c] = uint8_t((sum + 2) / 4);
            }
    return half;
}

Difference compare(const Image& a, const Image& b, int levels) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return d;
    d.image = a;
    const size_t pixels = size_t(a.width) * a.height;
    size_t off = 0;
    double total = 0.0;
    for (size_t i = 0; i < pixels; ++i) {
        bool pixel_off = false;
        for (int c = 0; c < 3; ++c) {
            // Only the three colour channels count toward share_off and mean. In the difference
            // image a gap of 10 shows as 40, and any gap of 64 or more shows as 255.
            const int diff = std::abs(int(a.rgba[4 * i + c]) - int(b.rgba[4 * i + c]));
            total += diff;
            pixel_off |= diff > levels;
            d.image.rgba[4 * i + c] = uint8_t(diff * 4 > 255 ? 255 : diff * 4);
        }
        d.image.rgba[4 * i + 3] = 255;
        off += pixel_off ? 1 : 0;
    }
    d.share_off = pixels ? double(off) / double(pixels) : 0.0;
    d.mean = pixels ? total / double(pixels * 3) : 0.0;
    return d;
}
