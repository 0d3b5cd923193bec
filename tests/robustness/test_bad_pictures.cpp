// Bad picture and font files, one row per kind of damage. Each must end in a
// refusal with a one-line reason naming the file (which start-up turns into
// its one line and exit status 1), or in a usable image: never a crash, a
// library message on stderr, or a texture of garbage. The table and its
// fixtures come from the test kit; they are written into a temporary data/
// folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"
#include "tests/kit/bad_pictures.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool one_line_naming(const char* text, const std::string& file) {
    return text && *text && !std::strchr(text, '\n') && std::strstr(text, file.c_str());
}

// One line that names the file and gives the row's reason.
void expect_refusal(const std::string& file, const Damage& d) {
    EXPECT_TRUE(one_line_naming(gfx_error(), file)) << gfx_error();
    if (d.reason) { EXPECT_NE(std::strstr(gfx_error(), d.reason), nullptr) << gfx_error(); }
}

// A temporary working directory with a data/ folder, removed afterwards.
class TempDataDir {
public:
    TempDataDir() {
        char tmpl[] = "/tmp/zk_pictures_XXXXXX";
        root_ = mkdtemp(tmpl);
        fs::create_directory(root_ / "data");
        old_ = fs::current_path();
        fs::current_path(root_);
    }
    ~TempDataDir() {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        write_file(root_ / name, bytes);
    }
    void remove(const std::string& name) { fs::remove(root_ / name); }
    // All twelve pictures and the font, good and small.
    void put_all_good() {
        for (const char* f : gfx_picture_files) put(picture(f), encode_jpeg(32, 16, Kind::rgb));
        put(kFont, encode_jpeg(64, 64, Kind::rgb));
    }
    static constexpr const char* kFont = "data/fontsor2smuut.jpg";
    // A picture's path as the loaders, reading data/ by default, name it.
    static std::string picture(const char* name) { return std::string("data/") + name; }

private:
    fs::path root_, old_;
};

std::vector<uint8_t> decoded_good_rows() {
    TempDataDir dir;
    dir.put("data/good.jpg", encode_jpeg(64, 32, Kind::rgb));
    int w = 0, h = 0;
    uint8_t* rgb = gfx_load_jpeg("data/good.jpg", &w, &h);
    EXPECT_NE(rgb, nullptr) << gfx_error();
    std::vector<uint8_t> rows;
    if (rgb) rows.assign(rgb, rgb + size_t(w) * h * 3);
    std::free(rgb);
    return rows;
}

class BadPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl_ok_ = gfx_offscreen_open(64, 64) == 1; }
    static void TearDownTestSuite() { gfx_offscreen_close(); }
    void SetUp() override {
        if (!gl_ok_) GTEST_SKIP() << "no headless GL context: " << gfx_offscreen_error();
    }
    static bool gl_ok_;
};
bool BadPictures::gl_ok_ = false;

}  // namespace

// The decoder alone: every damaged file gives null with a one-line reason
// naming it, or a whole RGB image of the size its header gives. Warnings
// about the header alone keep the picture, and its rows are untouched; a
// warning about the image data refuses it.
TEST(BadJpeg, DecoderRefusesOrDecodes) {
    const std::vector<uint8_t> good_rows = decoded_good_rows();
    TempDataDir dir;
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        const std::string path = "data/probe.jpg";
        if (d.present) {
            dir.put(path, d.bytes);
        } else {
            dir.remove(path);
        }
        int w = -1, h = -1;
        uint8_t* rgb = gfx_load_jpeg(path.c_str(), &w, &h);
        if (d.usable || d.decodes) {
            ASSERT_NE(rgb, nullptr) << gfx_error();
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            if (std::string(d.name) == "grayscale")
                for (int i = 0; i < w * h; ++i) {
                    ASSERT_EQ(rgb[3 * i], rgb[3 * i + 1]);
                    ASSERT_EQ(rgb[3 * i], rgb[3 * i + 2]);
                }
            if (d.same_rows) {
                ASSERT_EQ(size_t(w) * h * 3, good_rows.size());
                EXPECT_EQ(std::memcmp(rgb, good_rows.data(), good_rows.size()), 0);
            }
        } else {
            EXPECT_EQ(rgb, nullptr);
            expect_refusal(path, d);
        }
        std::free(rgb);
    }
}

TEST_F(BadPictures, EveryPictureSlotRefusesOrLoads) {
    for (const Damage& d : damages()) {
        for (int slot : {0, 11}) {
            SCOPED_TRACE(std::string(d.name) + " as picture " + std::to_string(slot));
            TempDataDir dir;
            dir.put_all_good();
            if (d.present) {
                dir.put(TempDataDir::picture(gfx_picture_files[slot]), d.bytes);
            } else {
                dir.remove(TempDataDir::picture(gfx_picture_files[slot]));
            }
            int ok = gfx_load_pictures();
            EXPECT_EQ(ok, d.usable ? 1 : 0) << gfx_error();
            if (!ok) expect_refusal(TempDataDir::picture(gfx_picture_files[slot]).c_str(), d);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(BadPictures, FontRefusesOrLoads) {
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        TempDataDir dir;
        dir.put_all_good();
        if (d.present) {
            dir.put(TempDataDir::kFont, d.bytes);
        } else {
            dir.remove(TempDataDir::kFont);
        }
        int ok = gfx_load_font();
        EXPECT_EQ(ok, d.usable ? 1 : 0) << gfx_error();
        if (!ok) expect_refusal(TempDataDir::kFont, d);
    }
}
