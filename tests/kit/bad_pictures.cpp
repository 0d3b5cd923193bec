#include "tests/kit/bad_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <gtest/gtest.h>

std::vector<uint8_t> encode_jpeg(int width, int height, Kind kind) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = kind == Kind::gray ? 1 : kind == Kind::cmyk ? 4 : 3;
    c.in_color_space = kind == Kind::gray ? JCS_GRAYSCALE : kind == Kind::cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * c.input_components);
    while (c.next_scanline < c.image_height) {
        int y = int(c.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < c.input_components; ++k)
                row[size_t(x) * c.input_components + k] =
                    uint8_t((x * 255 / width + y * 255 / height) / 2 + 40 * k);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

namespace {

std::vector<uint8_t> cut(std::vector<uint8_t> v, size_t n) {
    v.resize(std::min(n, v.size()));
    return v;
}

// A small picture whose header claims width x height pixels.
std::vector<uint8_t> claiming(int width, int height) {
    std::vector<uint8_t> f = encode_jpeg(16, 16, Kind::rgb);
    for (size_t i = 0; i + 8 < f.size(); ++i)
        if (f[i] == 0xFF && (f[i + 1] == 0xC0 || f[i + 1] == 0xC2)) {  // start of frame
            f[i + 5] = uint8_t(height >> 8);
            f[i + 6] = uint8_t(height & 0xFF);
            f[i + 7] = uint8_t(width >> 8);
            f[i + 8] = uint8_t(width & 0xFF);
            break;
        }
    return f;
}

std::vector<uint8_t> huge_header() { return claiming(60000, 60000); }

// Where the first marker `code` (0xFF code) starts; the encoder's output has
// each of the markers asked for here.
size_t marker_at(const std::vector<uint8_t>& f, uint8_t code) {
    for (size_t i = 2; i + 1 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == code) return i;
    ADD_FAILURE() << "no marker " << int(code);
    return 2;
}

// `count` bytes that belong to no segment, just before the marker at `at`.
std::vector<uint8_t> stray_bytes_at(std::vector<uint8_t> f, size_t at, size_t count = 4) {
    std::vector<uint8_t> stray(count);
    for (size_t i = 0; i < count; ++i) stray[i] = uint8_t(0x12 + 0x22 * i);
    f.insert(f.begin() + long(at), stray.begin(), stray.end());
    return f;
}

// The JFIF version (APP0, right after the start marker) set to 2.01.
std::vector<uint8_t> jfif_version_2(std::vector<uint8_t> f) {
    EXPECT_EQ(marker_at(f, 0xE0), 2u);
    f[11] = 2;
    return f;
}

// The JFIF segment replaced by an Adobe one (APP14) whose colour transform
// code is 7, which no encoder writes: the library has to guess the colour
// space.
std::vector<uint8_t> unknown_adobe_transform(std::vector<uint8_t> f) {
    EXPECT_EQ(marker_at(f, 0xE0), 2u);
    f.erase(f.begin() + 2, f.begin() + 4 + (f[4] << 8 | f[5]));
    const uint8_t app14[] = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 7};
    f.insert(f.begin() + 2, std::begin(app14), std::end(app14));
    return f;
}

// The entropy-coded image data: from after the start-of-scan segment to the
// end marker.
size_t image_data_start(const std::vector<uint8_t>& f) {
    const size_t sos = marker_at(f, 0xDA);
    return sos + 2 + (size_t(f[sos + 2]) << 8 | f[sos + 3]);
}

std::vector<uint8_t> image_data_dropped(std::vector<uint8_t> f) {
    const size_t start = image_data_start(f), end = f.size() - 2;
    f.erase(f.begin() + long(start + (end - start) / 3),
            f.begin() + long(start + (end - start) * 2 / 3));
    return f;
}

std::vector<uint8_t> image_data_overwritten(std::vector<uint8_t> f) {
    const size_t start = image_data_start(f), end = f.size() - 2;
    uint32_t x = 777;
    for (size_t i = start + (end - start) / 3; i < start + (end - start) * 2 / 3; ++i)
        f[i] = uint8_t((x = x * 1103515245u + 12345u) >> 24) & 0x7F;  // no marker bytes
    return f;
}

std::vector<uint8_t> garbage(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (uint8_t& b : v) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    return v;
}

}  // namespace

std::vector<Damage> damages() {
    std::vector<uint8_t> good = encode_jpeg(64, 32, Kind::rgb);
    return {
        {"missing", false, {}, false, "cannot open"},
        {"empty", true, {}, false},
        {"not a JPEG at all", true, garbage(3000), false, "Not a JPEG file"},
        {"cut inside the header", true, cut(good, 200), false, "Premature end of JPEG file"},
        {"cut inside the image data", true, cut(good, good.size() * 2 / 3), false,
         "Premature end of JPEG file"},
        {"cut to 2 bytes", true, cut(good, 2), false},
        {"header claims 60000 x 60000", true, huge_header(), false,
         "60000x60000 is too large a picture"},
        {"header claims 8193 x 16", true, claiming(8193, 16), false, "8193x16 is too large"},
        // Within the limit, so decoded, and the data is short of its rows.
        {"header claims 8192 x 16", true, claiming(8192, 16), false, "Corrupt JPEG data"},
        {"stray bytes before the frame header", true, stray_bytes_at(good, marker_at(good, 0xC0)),
         true, nullptr, true},
        {"stray bytes before the scan header", true, stray_bytes_at(good, marker_at(good, 0xDA)),
         true, nullptr, true},
        {"JFIF version 2.01", true, jfif_version_2(good), true, nullptr, true},
        {"unknown Adobe colour transform", true, unknown_adobe_transform(good), false,
         "Unknown Adobe color transform code 7"},
        // Bytes left over after the image data are how damaged data shows.
        {"bytes left over before the end marker", true, stray_bytes_at(good, good.size() - 2, 64),
         false, "extraneous bytes before marker 0xd9"},
        {"a third of the image data missing", true, image_data_dropped(good), false,
         "Corrupt JPEG data"},
        {"a third of the image data overwritten", true, image_data_overwritten(good), false,
         "Corrupt JPEG data"},
        {"good", true, good, true, nullptr, true},
        {"grayscale", true, encode_jpeg(32, 32, Kind::gray), true},
        {"CMYK", true, encode_jpeg(32, 32, Kind::cmyk), false, "CMYK"},
        {"sides 48 x 40", true, encode_jpeg(48, 40, Kind::rgb), false,
         "not a power-of-two size (48x40)", false, true},
        {"one side 100", true, encode_jpeg(128, 100, Kind::rgb), false,
         "not a power-of-two size (128x100)", false, true},
        {"sides 64 x 1", true, encode_jpeg(64, 1, Kind::rgb), true},
    };
}
