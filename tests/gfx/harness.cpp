/*
 * Test support for the graphics code. It opens one offscreen GL context at the fixed frame size
 * and resets fixed-function state before each test. `capture` runs a draw callback in feedback
 * mode and decodes the buffer into primitives, which `expect_strips` checks against strips placed
 * by a `Transform` under `begin_ortho_probe`'s projection. `snapshot`, `dirty_state` and
 * `expect_same_state` check that drawing code puts back the state it changes, while `read_frame`
 * and `expect_matches_reference` compare rendered pixels with stored PNGs. `FixtureData` writes
 * JPEG pictures and a font into a per-test folder and makes it the working directory while it
 * lives.
 */
#include "tests/gfx/harness.h"

#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"

#include <GL/gl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

// --- context and camera -------------------------------------------------------

void GlTest::SetUpTestSuite() {
    // The context outlives each suite, so a later suite that finds it already open at
    // `kFrameWidth` by `kFrameHeight` reuses it. A failed open stops the suite with the offscreen
    // layer's error text.
    if (gfx_offscreen_width() == kFrameWidth && gfx_offscreen_height() == kFrameHeight) return;
    ASSERT_EQ(gfx_offscreen_open(kFrameWidth, kFrameHeight), 1) << gfx_offscreen_error();
}

// Every test starts from `reset_state`, so state left set by an earlier test cannot change its
// result.
void GlTest::SetUp() { reset_state(); }

// Puts back GL's initial values for everything `dirty_state` changes, plus polygon offset, bound
// texture and the three matrices.
void reset_state() {
    for (GLenum capability :
         {GL_DEPTH_TEST, GL_BLEND, GL_TEXTURE_2D, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL})
        glDisable(capability);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glPolygonOffset(0, 0);
    glLineWidth(1);
    glColor4f(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Modelview comes last, so it is the current matrix mode when the test body starts, as in a
    // fresh context.
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
}

// Perspective view with a 4:3 frustum and near plane 3. The modelview moves the origin 3 units
// back, so model z = 0 lies on the near plane, where the view spans x −1.33..1.33 and y −1..1.
void begin_frame(float red, float green, float blue) {
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.33, 1.33, -1, 1, 3, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -3);
}

// Orthographic view of ±`extent` on both axes and depth −1000..1000. Window positions then map
// linearly back to model units through `probe_x` and `probe_y`, whatever the frame's aspect ratio.
void begin_ortho_probe(double extent) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Inverts `begin_ortho_probe` for x: the frame centre gives 0 and the edges ±`extent`. A window x
// at three quarters of the width gives `extent`/2.
double probe_x(float window_x, double extent) {
    return (double(window_x) - kFrameWidth / 2.0) * extent / (kFrameWidth / 2.0);
}
double probe_y(float window_y, double extent) {
    return (double(window_y) - kFrameHeight / 2.0) * extent / (kFrameHeight / 2.0);
}

// --- captured geometry --------------------------------------------------------

std::vector<FbPrimitive> capture(const std::function<void()>& draw) {
    // Static, so the 4,194,304-float (16 MiB) buffer is allocated once and reused by every
    // capture. GL needs the buffer set before feedback mode is entered.
    static std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Returning to render mode yields the number of floats written, or a negative count on
    // overflow. In that case the parse loop below runs zero times and only the expectation fails.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflowed";

    // GL_3D_COLOR_TEXTURE writes 3 + 4 + 4 floats per vertex. `vertex_at` keeps the first nine
    // (position, colour, s and t) and drops texture r and q.
    constexpr int kVertexFloats = 11;  // x y z, r g b a, s t r q
    auto vertex_at = [&](GLint i) {
        const GLfloat* v = &buffer[size_t(i)];
        return FbVertex{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    };
    std::vector<FbPrimitive> primitives;
    for (GLint i = 0; i < used;) {
        const int token = int(buffer[size_t(i++)]);
        FbPrimitive primitive{};
        int vertices = 0;
        // Point, bitmap and pixel tokens each carry one vertex, and line tokens two.
        if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
            token == GL_COPY_PIXEL_TOKEN) {
            primitive.kind = FbPrimitive::point, vertices = 1;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            primitive.kind = FbPrimitive::line, vertices = 2;
        } else if (token == GL_POLYGON_TOKEN) {
            // A polygon token is followed by its vertex count, stored as a float.
            primitive.kind = FbPrimitive::polygon, vertices = int(buffer[size_t(i++)]);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through token carries one value, skipped here, and adds no primitive.
            ++i;
            continue;
        } else {
            // The stride of an unknown token cannot be known, so parsing stops rather than
            // misreading the rest.
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
        // Steps `i` by 11 per vertex, leaving it on the next token.
        for (int k = 0; k < vertices; ++k, i += kVertexFloats)
            primitive.vertices.push_back(vertex_at(i));
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

size_t count_kind(const std::vector<FbPrimitive>& primitives, FbPrimitive::Kind kind) {
    return size_t(std::count_if(primitives.begin(), primitives.end(),
                                [&](const FbPrimitive& p) { return p.kind == kind; }));
}

std::vector<FbPrimitive> lines_of(const std::vector<FbPrimitive>& primitives) {
    std::vector<FbPrimitive> lines;
    for (const FbPrimitive& p : primitives)
        if (p.kind == FbPrimitive::line) lines.push_back(p);
    return lines;
}

// --- expected figures -----------------------------------------------------------

namespace {
// Post-multiplies, t = t·b, so a later call acts on points before the earlier ones, as GL's matrix
// calls do. For example, `translate(1,0,0).scale(2,2,2)` maps (1,0,0) to (2,0,0) and then to
// (3,0,0).
Transform& multiply(Transform& t, const double b[4][4]) {
    double r[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += t.m[i][k] * b[k][j];
    // The product is built in `r` because `t.m` is read throughout it.
    std::memcpy(t.m, r, sizeof r);
    return t;
}
}  // namespace

Transform& Transform::translate(double x, double y, double z) {
    const double b[4][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}};
    return multiply(*this, b);
}

// Normalises the axis first, then builds the right-handed rotation by `degrees` about it.
Transform& Transform::rotate(double degrees, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), C = 1 - c;
    const double b[4][4] = {{x * x * C + c, x * y * C - z * s, x * z * C + y * s, 0},
                            {y * x * C + z * s, y * y * C + c, y * z * C - x * s, 0},
                            {x * z * C - y * s, y * z * C + x * s, z * z * C + c, 0},
                            {0, 0, 0, 1}};
    return multiply(*this, b);
}

Transform& Transform::scale(double x, double y, double z) {
    const double b[4][4] = {{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}};
    return multiply(*this, b);
}

// Treats `p` as a point with w = 1, so translation applies; the bottom row is never used.
Xyz Transform::apply(const Xyz& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Matches expected strips against `drawn` in order, with `next` indexing `drawn` across all
// strips. Every drawn primitive must be consumed, and the check stops at the first vertex that is
// wrong.
void expect_strips(const std::vector<FbPrimitive>& drawn, const std::vector<ExpectedStrip>& strips,
                   double extent, double tolerance) {
    size_t next = 0;
    auto check = [&](const FbVertex& got, const ExpectedStrip& strip, const ExpectedVertex& want,
                     const std::string& where) {
        const Xyz eye = strip.transform.apply(want.at);
        // Maps window depth back to eye z for an ortho depth range of −1000..1000. Depth 0 is z =
        // 1000, depth 0.5 is z = 0, and depth 0.25 gives −(0.5 − 1)·1000 = 500.
        const double z = -(2.0 * got.z - 1.0) * 1000.0;  // begin_ortho_probe's depth range
        // x and y are always checked, depth only when the strip asks. The depth tolerance is at
        // least 1e-3, so a tolerance of 0 still allows depth rounding. Colour is compared to 1e-4
        // without alpha.
        const bool place = std::fabs(probe_x(got.x, extent) - eye.x) <= tolerance &&
                           std::fabs(probe_y(got.y, extent) - eye.y) <= tolerance &&
                           (!strip.depth || std::fabs(z - eye.z) <= std::max(tolerance, 1e-3));
        const bool colour = std::fabs(got.r - want.r) <= 1e-4f &&
                            std::fabs(got.g - want.g) <= 1e-4f &&
                            std::fabs(got.b - want.b) <= 1e-4f;
        EXPECT_TRUE(place) << where << ": drawn at (" << probe_x(got.x, extent) << ", "
                           << probe_y(got.y, extent) << ", " << z << "), expected (" << eye.x
                           << ", " << eye.y << ", " << eye.z << ")";
        EXPECT_TRUE(colour) << where << ": colour (" << got.r << ", " << got.g << ", " << got.b
                            << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
        return place && colour;
    };
    for (size_t s = 0; s < strips.size(); ++s) {
        const ExpectedStrip& strip = strips[s];
        const std::vector<ExpectedVertex>& v = strip.vertices;
        // A line strip of n vertices yields n − 1 lines, and a triangle strip n − 2 triangles.
        // With 5 vertices that is 4 lines or 3 triangles, and too few vertices yield none.
        const size_t pieces =
            v.size() < (strip.lines ? 2u : 3u) ? 0 : v.size() - (strip.lines ? 1 : 2);
        for (size_t i = 0; i < pieces; ++i, ++next) {
            const std::string where = "strip " + std::to_string(s) + " piece " + std::to_string(i);
            // ASSERT returns from the whole function, so one missing piece ends the comparison.
            ASSERT_LT(next, drawn.size()) << where << ": not drawn";
            const FbPrimitive& got = drawn[next];
            if (strip.lines) {
                ASSERT_EQ(got.kind, FbPrimitive::line) << where;
                if (!check(got.vertices[0], strip, v[i], where + " start")) return;
                if (!check(got.vertices[1], strip, v[i + 1], where + " end")) return;
            } else {
                ASSERT_EQ(got.kind, FbPrimitive::polygon) << where;
                ASSERT_EQ(got.vertices.size(), 3u) << where;
                // For odd pieces the first two vertices are swapped, matching the alternating
                // winding of a triangle strip. Piece 1 expects v[2], v[1], v[3].
                const size_t order[3] = {i % 2 ? i + 1 : i, i % 2 ? i : i + 1, i + 2};
                for (int k = 0; k < 3; ++k)
                    if (!check(got.vertices[size_t(k)], strip, v[order[k]],
                               where + " vertex " + std::to_string(k)))
                        return;
            }
        }
    }
    // Primitives left over after every strip is matched count as a failure.
    EXPECT_EQ(next, drawn.size()) << "more drawn than expected";
}

// --- state left behind --------------------------------------------------------

GlState snapshot() {
    GlState s{};
    s.depth_test = glIsEnabled(GL_DEPTH_TEST);
    s.blend = glIsEnabled(GL_BLEND);
    s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
    s.cull_face = glIsEnabled(GL_CULL_FACE);
    s.polygon_offset_fill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depth_mask = mask;
    glGetFloatv(GL_LINE_WIDTH, &s.line_width);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
    glGetIntegerv(GL_SHADE_MODEL, &s.shade_model);
    glGetIntegerv(GL_BLEND_SRC, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST, &s.blend_dst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound_texture);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    return s;
}

// Moves most of what `snapshot` reads away from `reset_state`'s values. The last matrix-mode call
// leaves GL_TEXTURE current, and the bound texture and modelview matrix are untouched.
void dirty_state() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_FALSE);
    glLineWidth(5);
    glColor3f(0.25f, 0.5f, 0.75f);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
    glMatrixMode(GL_TEXTURE);
}

// Each field is compared separately, so every difference is reported. Modelview entries are
// compared within a few float ulps, and everything else exactly.
void expect_same_state(const GlState& a, const GlState& b) {
    EXPECT_EQ(a.depth_test, b.depth_test);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.texture_2d, b.texture_2d);
    EXPECT_EQ(a.cull_face, b.cull_face);
    EXPECT_EQ(a.polygon_offset_fill, b.polygon_offset_fill);
    EXPECT_EQ(a.depth_mask, b.depth_mask);
    EXPECT_EQ(a.line_width, b.line_width);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.colour[i], b.colour[i]) << "colour " << i;
    EXPECT_EQ(a.matrix_mode, b.matrix_mode);
    EXPECT_EQ(a.shade_model, b.shade_model);
    EXPECT_EQ(a.blend_src, b.blend_src);
    EXPECT_EQ(a.blend_dst, b.blend_dst);
    EXPECT_EQ(a.bound_texture, b.bound_texture);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.modelview[i], b.modelview[i]) << "matrix " << i;
}

// Checks only red, green and blue of the current colour; alpha is ignored.
void expect_colour(const GlState& state, float r, float g, float b) {
    EXPECT_FLOAT_EQ(state.colour[0], r);
    EXPECT_FLOAT_EQ(state.colour[1], g);
    EXPECT_FLOAT_EQ(state.colour[2], b);
}

// --- frames -------------------------------------------------------------------

Image read_frame() {
    Image image;
    image.width = kFrameWidth;
    image.height = kFrameHeight;
    // Sized to four bytes per pixel before `gfx_offscreen_read_rgba` writes into it.
    image.rgba.resize(size_t(kFrameWidth) * kFrameHeight * 4);
    gfx_offscreen_read_rgba(image.rgba.data());
    return image;
}

std::string output_folder() {
    const std::string folder = ZK_GFX_TEST_OUTPUT;
    // Creating an existing folder is not an error, so this runs on every call.
    fs::create_directories(folder);
    return folder;
}

// Compares a half-size copy of the frame. With ZK_GFX_UPDATE_REFERENCES set to exactly "1", the
// copy becomes the reference and the test passes.
void expect_matches_reference(const std::string& name, const Image& frame) {
    const Image small = halve(frame);
    const std::string reference_path = std::string(ZK_GFX_REFERENCE_DIR) + "/" + name + ".png";
    const char* update = std::getenv("ZK_GFX_UPDATE_REFERENCES");
    if (update && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(write_png(reference_path, small)) << "cannot write " << reference_path;
        return;
    }
    Image reference;
    const std::string frame_path = output_folder() + "/" + name + ".png";
    // A missing reference saves the new frame for inspection, and FAIL returns from the function.
    if (!read_png(reference_path, &reference)) {
        write_png(frame_path, small);
        FAIL() << "no reference " << reference_path << "; new frame written to " << frame_path;
    }
    ASSERT_EQ(reference.width, small.width);
    ASSERT_EQ(reference.height, small.height);

    // Most pixels within a few levels; a sliver of edge pixels may differ more.
    const Difference d = compare(small, reference, 24);
    // Fails when more than 1% of pixels are counted off by `compare` at 24, or the mean differs by
    // more than 2 levels. On a 10,000-pixel image, 101 off pixels fail.
    if (d.share_off > 0.01 || d.mean > 2.0) {
        write_png(frame_path, small);
        write_png(output_folder() + "/" + name + "_diff.png", d.image);
        ADD_FAILURE() << name << ": " << d.share_off * 100 << "% of pixels far off, mean " << d.mean
                      << " levels; see " << frame_path << " and its _diff.png";
    }
}

// --- fixtures -----------------------------------------------------------------

const uint8_t quadrant_colours[4][3] = {
    {220, 40, 40},   // top-left: red
    {40, 200, 60},   // top-right: green
    {40, 60, 220},   // bottom-left: blue
    {230, 220, 50},  // bottom-right: yellow
};

bool write_jpeg(const std::string& path, int width, int height, const uint8_t* pixels,
                JpegKind kind) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    // `kind` picks 3 RGB, 1 grayscale or 4 CMYK components. `pixels` must hold tightly packed rows
    // of `width` × components bytes.
    const int components = kind == JpegKind::rgb ? 3 : kind == JpegKind::grayscale ? 1 : 4;
    encoder.input_components = components;
    encoder.in_color_space = kind == JpegKind::rgb         ? JCS_RGB
                             : kind == JpegKind::grayscale ? JCS_GRAYSCALE
                                                           : JCS_CMYK;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 100, TRUE);
    // Overrides the subsampling that `jpeg_set_defaults` chooses, so every component keeps full
    // resolution and quadrant edges stay sharp.
    for (int c = 0; c < encoder.num_components; ++c)
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height) {
        // `JSAMPROW` is non-const, hence the cast; the encoder only reads the row.
        JSAMPROW row =
            const_cast<uint8_t*>(pixels) + size_t(encoder.next_scanline) * width * components;
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::fclose(file);
    return true;
}

// Draws four coloured quadrants and a dark 2-pixel grid line every 16 pixels. A centre square half
// the picture wide is written last, over the grid. Its grey 10 + 20 × `index` (10 for index 0, 230
// for index 11) tells the twelve pictures apart.
std::vector<uint8_t> fixture_picture(int index, int size) {
    std::vector<uint8_t> rgb(size_t(size) * size * 3);
    const int half = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size + x) * 3];
            const uint8_t* q = quadrant_colours[(y >= half ? 2 : 0) + (x >= half ? 1 : 0)];
            std::memcpy(p, q, 3);
            if (x % 16 >= 14 || y % 16 >= 14) p[0] = p[1] = p[2] = 20;
            if (std::abs(x - half) < size / 4 && std::abs(y - half) < size / 4)
                p[0] = p[1] = p[2] = uint8_t(10 + 20 * index);
        }
    return rgb;
}

// Divides the picture into a 6 × 6 grid of cells, each with a centred vertical bar. Red encodes
// the column (100..225) and green the row, and blue is 60 in the bar's top half and 220 in its
// bottom half. The cell in column 2, row 3 is therefore (150, 175, 60 or 220).
std::vector<uint8_t> fixture_font(int size) {
    std::vector<uint8_t> rgb(size_t(size) * size * 3, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int column = x * 6 / size, row = y * 6 / size;
            const double cx = (x + 0.5) * 6.0 / size - column;  // 0..1 within the cell
            const double cy = (y + 0.5) * 6.0 / size - row;
            if (std::fabs(cx - 0.5) > 0.15 || cy < 0.15 || cy > 0.85) continue;
            uint8_t* p = &rgb[(size_t(y) * size + x) * 3];
            p[0] = uint8_t(100 + 25 * column);
            p[1] = uint8_t(100 + 25 * row);
            p[2] = cy < 0.5 ? 60 : 220;
        }
    return rgb;
}

// Needs a running test, since the folder name takes the current test's name; the process id
// separates concurrent runs.
FixtureData::FixtureData() {
    previous_ = fs::current_path().string();
    root_ = output_folder() + "/fixture-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears anything left from an earlier run with the same process id and test name.
    fs::remove_all(root_);
    fs::create_directories(root_ + "/data");
    for (int i = 0; i < 12; ++i) {
        const std::vector<uint8_t> picture = fixture_picture(i);
        write_jpeg(path(std::string("data/") + gfx_picture_files[i]), 128, 128, picture.data());
    }
    const std::vector<uint8_t> font = fixture_font();
    write_jpeg(path("data/fontsor2smuut.jpg"), 256, 256, font.data());
    // Changes the working directory only after every file is written by full path, so relative
    // "data/…" loads find the fixtures.
    fs::current_path(root_);
}

// Returns to the previous directory before deleting the fixture folder, so the process is not left
// inside a removed directory.
FixtureData::~FixtureData() {
    fs::current_path(previous_);
    fs::remove_all(root_);
}

std::string FixtureData::path(const std::string& name) const { return root_ + "/" + name; }

// Removing a file that is already gone does nothing.
void FixtureData::remove(const std::string& name) const { fs::remove(path(name)); }

// Overwrites a fixture with the given pixels in the given `kind`; a failure to open the file goes
// unreported.
void FixtureData::replace(const std::string& name, int width, int height, const uint8_t* pixels,
                          JpegKind kind) const {
    write_jpeg(path(name), width, height, pixels, kind);
}
