// The JPEG decoder and the thirteen textures: what a picture looks like once
// decoded and uploaded, and how every kind of bad file is refused.
#include "gfx/gfx.h"
#include "tests/gfx/harness.h"

#include <GL/gl.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Owns the buffer gfx_load_jpeg returns and releases it with std::free when the test ends; a
// failed decode leaves pixels null, which std::free ignores. Width and height start at -1 so a
// decoder that never writes them fails the size checks.
struct Decoded {
    uint8_t* pixels = nullptr;
    int width = -1, height = -1;
    ~Decoded() { std::free(pixels); }
    // Rows are packed three bytes per pixel with no padding, so pixel (x, y) starts at (y * width
    // + x) * 3; for example, (4, 4) in a 64-wide image starts at byte 780.
    const uint8_t* at(int x, int y) const { return pixels + (size_t(y) * width + x) * 3; }
};

// Checks each of the three channels on its own and labels a failure with its channel, so one bad
// channel does not hide the others.
void expect_near_rgb(const uint8_t* got, const uint8_t* want, int tolerance) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

// Prefixes the file name with the running test's name, so two tests writing "rgb.jpg" to the same
// output folder do not overwrite each other.
std::string temp_path(const std::string& name) {
    return output_folder() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "-" + name;
}

}  // namespace

// --- decoding ---------------------------------------------------------------

TEST(Jpeg, DecodesRgbTopRowFirst) {
    const std::vector<uint8_t> picture = fixture_picture(3, 64);
    const std::string file = temp_path("rgb.jpg");
    // The picture goes through a real encode and decode, so the colour checks below allow a few
    // levels of compression loss instead of demanding exact values.
    ASSERT_TRUE(write_jpeg(file, 64, 64, picture.data()));
    Decoded d;
    d.pixels = gfx_load_jpeg(file.c_str(), &d.width, &d.height);
    ASSERT_NE(d.pixels, nullptr) << gfx_error();
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 64);
    // One spare row past the image.
    EXPECT_GE(malloc_usable_size(d.pixels), size_t(65 * 64 * 3));
    // Flat areas of every quadrant, well away from the grid lines.
    expect_near_rgb(d.at(4, 4), quadrant_colours[0], 4);
    // The order of rows is checked by the y values: y = 4 must give quadrants 0 and 1 and y = 60
    // must give 2 and 3. A decoder that returned the bottom row first would swap these pairs.
    expect_near_rgb(d.at(60, 4), quadrant_colours[1], 4);
    expect_near_rgb(d.at(4, 60), quadrant_colours[2], 4);
    expect_near_rgb(d.at(60, 60), quadrant_colours[3], 4);
}

TEST(Jpeg, GrayscaleComesBackAsRgb) {
    // A single-channel 32 by 16 image: rows 0 to 7 are 40 and rows 8 to 15 are 200.
    std::vector<uint8_t> gray(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) gray[size_t(y) * 32 + x] = y < 8 ? 40 : 200;
    const std::string file = temp_path("gray.jpg");
    ASSERT_TRUE(write_jpeg(file, 32, 16, gray.data(), JpegKind::grayscale));
    Decoded d;
    // The result is still read through at(), which steps three bytes per pixel, so the one gray
    // channel must come back copied into red, green and blue.
    d.pixels = gfx_load_jpeg(file.c_str(), &d.width, &d.height);
    ASSERT_NE(d.pixels, nullptr) << gfx_error();
    EXPECT_EQ(d.width, 32);
    const uint8_t dark[3] = {40, 40, 40}, light[3] = {200, 200, 200};
    // Rows 2 and 13 lie well inside their halves, away from the step at row 8.
    expect_near_rgb(d.at(16, 2), dark, 3);
    expect_near_rgb(d.at(16, 13), light, 3);
}

// Damaged and unusual files are the bad-picture table's (tests/kit), run by
// the robustness tests through the decoder, every picture slot and the font.
TEST(Jpeg, NoFileNameIsRefused) {
    Decoded none;
    // Only the file name is null here; the out-parameters are valid, so the refusal must come from
    // the missing name itself.
    EXPECT_EQ(gfx_load_jpeg(nullptr, &none.width, &none.height), nullptr);
}

// --- font alpha -----------------------------------------------------------------

TEST(FontAlpha, FollowsTheCubicUpTo180ThenStaysAt240) {
    struct Case {
        int sum, alpha;
    };
    // The sums run from 0 to 765, which is 3 * 255, the brightest pixel possible. Alpha stays 0 up
    // to 28, first reaches 1 at 29, hits 240 at 180 and holds 240 from there on.
    const Case cases[] = {
        {0, 0},     {28, 0},    {29, 1},    {60, 8},    {90, 30},   {120, 71},
        {150, 138}, {179, 236}, {180, 240}, {181, 240}, {500, 240}, {765, 240},
    };
    for (const Case& c : cases) EXPECT_EQ(gfx_font_alpha(c.sum), c.alpha) << "s = " << c.sum;
}

// --- textures -------------------------------------------------------------------

class Textures : public GlTest {};

TEST_F(Textures, TwelvePicturesUploadAsTheyAre) {
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // After loading, the binding left behind is the twelfth texture, not 0 or a restored earlier
    // value.
    EXPECT_EQ(uint32_t(bound), gfx_picture_textures[11]);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        glBindTexture(GL_TEXTURE_2D, gfx_picture_textures[i]);
        GLint width = 0, height = 0, wrap_s = 0, wrap_t = 0, mag = 0, min = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        EXPECT_EQ(width, 128);
        EXPECT_EQ(height, 128);
        // Drivers may report the internal format as the legacy component count 3, as GL_RGB, or as
        // the sized GL_RGB8; all three mean three 8-bit channels.
        EXPECT_TRUE(format == 3 || format == GL_RGB || format == GL_RGB8) << format;
        EXPECT_EQ(wrap_s, GL_REPEAT);
        EXPECT_EQ(wrap_t, GL_REPEAT);
        EXPECT_EQ(mag, GL_LINEAR);
        EXPECT_EQ(min, GL_LINEAR);
        // Each texture holds its own picture: the centre square's gray.
        std::vector<uint8_t> texels(128 * 128 * 3);
        // Pack alignment 1 matches the tightly packed vector. It is set back to 4, GL's default,
        // so later reads in the same context see the state they expect.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Picture i has a centre gray of 10 + 20i, so texture 0 holds 10 and texture 11 holds 230.
        // Because neighbouring pictures differ by 20 and the tolerance is 4, a texture holding
        // another slot's picture fails.
        EXPECT_NEAR(texels[(64 * 128 + 60) * 3], 10 + 20 * i, 4);
    }
}

TEST_F(Textures, NarrowPicturesUploadRowForRow) {
    // Every power-of-two width, the narrow ones above all: rows of 3 or 6
    // bytes are not a multiple of GL's default unpack alignment.
    for (int width : {1, 2, 4, 8}) {
        SCOPED_TRACE(width);
        const int height = 16;
        std::vector<uint8_t> pixels(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
                // Red rises 15 per row, green falls 15 per row and blue rises 40 per column; for
                // example, row 3, column 1 is (45, 210, 140).
                p[0] = uint8_t(15 * y);
                p[1] = uint8_t(255 - 15 * y);
                p[2] = uint8_t(100 + 40 * x);
            }
        FixtureData data;
        // The replaced file is the one compared against texture 0 below.
        data.replace("data/lionzor.jpg", width, height, pixels.data());
        ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
        GLint unpack = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        // A width-1 row is 3 bytes. At alignment 4, GL would read it as if padded to 4 bytes. The
        // loader must upload these rows correctly and still leave the unpack alignment at 4
        // afterwards.
        EXPECT_EQ(unpack, 4) << "left as it was";
        Decoded d;
        // Decoding the same file again gives the exact bytes that were uploaded, so compression
        // loss cancels out and memcmp can demand equality.
        d.pixels = gfx_load_jpeg("data/lionzor.jpg", &d.width, &d.height);
        ASSERT_NE(d.pixels, nullptr) << gfx_error();
        std::vector<uint8_t> texels(size_t(width) * height * 3);
        glBindTexture(GL_TEXTURE_2D, gfx_picture_textures[0]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_EQ(std::memcmp(texels.data(), d.pixels, texels.size()), 0);
        // The upload of odd-sized rows must raise no GL error either.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(Textures, TextureOriginSamplesThePicturesTopLeft) {
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    ASSERT_EQ(gfx_load_font(), 1) << gfx_error();
    // The whole texture over the whole frame, s to the right and t downwards.
    auto show = [](uint32_t texture) {
        begin_ortho_probe(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        // t = 0 goes on the top edge, so texture row 0 appears at the top of the frame and s = 0
        // at the left. A picture stored top row first then shows quadrant 0 in the frame's
        // top-left corner.
        glTexCoord2f(0, 0);
        glVertex2f(-1, 1);
        glTexCoord2f(1, 0);
        glVertex2f(1, 1);
        glTexCoord2f(1, 1);
        glVertex2f(1, -1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, -1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        return read_frame();
    };
    // Four of the twelve slots, spread over the range, are sampled.
    for (int i : {0, 4, 9, 11}) {
        SCOPED_TRACE(i);
        const Image frame = show(gfx_picture_textures[i]);
        // Texels about 4 in from the corners, clear of the grid lines and of
        // the very edges, which blend with the wrapped opposite side.
        expect_near_rgb(frame.at(22, 18), quadrant_colours[0], 6);
        expect_near_rgb(frame.at(602, 18), quadrant_colours[1], 6);
        expect_near_rgb(frame.at(22, 452), quadrant_colours[2], 6);
        expect_near_rgb(frame.at(602, 452), quadrant_colours[3], 6);
    }
    // The font's first cell ('a') is at the top-left: its bar, red 100 green 100.
    const Image font = show(gfx_font_texture);
    const uint8_t* a_bar = font.at(kFrameWidth / 12, kFrameHeight / 24);
    EXPECT_NEAR(a_bar[0], 100, 8);
    EXPECT_NEAR(a_bar[1], 100, 8);
}

TEST_F(Textures, FontAlphaComesFromEachPixelsBrightness) {
    FixtureData data;
    ASSERT_EQ(gfx_load_font(), 1) << gfx_error();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The font texture stays bound after loading, so the read below needs no bind of its own.
    EXPECT_EQ(uint32_t(bound), gfx_font_texture);
    std::vector<uint8_t> texels(256 * 256 * 4);
    // RGBA rows of 256 texels are 1024 bytes, a multiple of the default pack alignment of 4, so no
    // alignment change is needed here.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    Decoded d;
    d.pixels = gfx_load_jpeg("data/fontsor2smuut.jpg", &d.width, &d.height);
    ASSERT_NE(d.pixels, nullptr);
    int transparent = 0, opaque = 0;
    for (int i = 0; i < 256 * 256; ++i) {
        const uint8_t* rgb = d.pixels + i * 3;
        const uint8_t* rgba = &texels[size_t(i) * 4];
        // The colour channels must be the decoded pixel unchanged; only alpha is added.
        ASSERT_EQ(std::memcmp(rgb, rgba, 3), 0) << "pixel " << i;
        // Alpha is recomputed here from the pixel's own channel sum, so the texture must follow
        // gfx_font_alpha exactly, pixel by pixel.
        ASSERT_EQ(rgba[3], gfx_font_alpha(rgb[0] + rgb[1] + rgb[2])) << "pixel " << i;
        transparent += rgba[3] == 0;
        opaque += rgba[3] == 240;
    }
    // Both ends of the rule occur: black ground and bright bars.
    EXPECT_GT(transparent, 256 * 256 / 2);
    // More than 5 percent of the pixels, 3276 of 65536, must reach full font alpha 240.
    EXPECT_GT(opaque, 256 * 256 / 20);
}
