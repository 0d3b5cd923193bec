// Text drawn letter by letter from the font texture's 6 x 6 glyph grid:
//   a b c d e f / g h i j k l / m n o p q r / s t u v w x / y z 0 1 2 3 / 4 5 6 7 8 9
// Bytes other than digits and lower-case letters take n = c - 97 on purpose
// (a negative or out-of-grid cell shows whatever the wrapped texture holds);
// the production's texts use only letters, digits and spaces.
#include "gfx/gfx.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "gfx/vertex_batch.h"

namespace {

constexpr double kCellSize = 0.16666666666666666;
// Every cell is sampled 1% of the texture lower than its grid place: the
// glyphs sit clear of their cells' top edges, and the bottom row wraps.
constexpr double kCellShiftDown = 0.01;
constexpr double kLetterAdvance = 0.4;

// Each cell's ink as gfx_load_font found it; until then, or where a byte
// falls outside the grid, a letter's quad is drawn whole.
GfxGlyphInk kept_ink[36];
bool ink_kept = false;

// Texel index k wrapped into 0..size-1, as GL_REPEAT reads it.
int wrapped(int k, int size) { return ((k % size) + size) % size; }

int glyph_cell(signed char c) {
    if (c >= '0' && c <= '9') return c - 22;
    return c - 97;
}

// The state every glyph is drawn in; gfx_draw_text sets it once per line.
void begin_glyphs() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
#ifndef __EMSCRIPTEN__
    // Most of a glyph's square is the font's transparent black, which the
    // blend would read and write back unchanged: those fragments are
    // dropped before it, a good share of the text's cost to llvmpipe. The
    // browser's GL emulation makes the alpha test far dearer than the blend.
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
#endif
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, gfx_font_texture);
}

void end_glyphs() {
#ifndef __EMSCRIPTEN__
    glDisable(GL_ALPHA_TEST);
#endif
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void glyph_quad(signed char byte) {
    const int n = glyph_cell(byte);
    const int column = n % 6;  // truncating, so negative cells stay negative
    const int row = n / 6;
    const float left = float(column * kCellSize);
    const float right = float(double(left) + kCellSize);
    const float top = float(row * kCellSize + kCellShiftDown);
    const float bottom = float(double(top) + kCellSize);
#ifdef __EMSCRIPTEN__
    // The quad over the ink alone, its corners where the whole quad carries
    // those texture coordinates. The desktop keeps the whole quad: there the
    // alpha test drops the clear fragments, and its pictures stay bit for bit.
    if (ink_kept && n >= 0 && n < 36) {
        const GfxGlyphInk& ink = kept_ink[n];
        if (ink.empty) return;
        const float x0 = float(-0.5 + (double(ink.left) - left) / kCellSize);
        const float x1 = float(-0.5 + (double(ink.right) - left) / kCellSize);
        const float y0 = float(0.5 - (double(ink.bottom) - top) / kCellSize);
        const float y1 = float(0.5 - (double(ink.top) - top) / kCellSize);
        gfx_batch_begin(GL_QUADS);
        gfx_batch_texcoord(ink.left, ink.bottom);
        gfx_batch_vertex(x0, y0, 0);
        gfx_batch_texcoord(ink.right, ink.bottom);
        gfx_batch_vertex(x1, y0, 0);
        gfx_batch_texcoord(ink.right, ink.top);
        gfx_batch_vertex(x1, y1, 0);
        gfx_batch_texcoord(ink.left, ink.top);
        gfx_batch_vertex(x0, y1, 0);
        gfx_batch_end();
        return;
    }
#endif

    gfx_batch_begin(GL_QUADS);
    gfx_batch_texcoord(left, bottom);
    gfx_batch_vertex(-0.5f, -0.5f, 0);
    gfx_batch_texcoord(right, bottom);
    gfx_batch_vertex(0.5f, -0.5f, 0);
    gfx_batch_texcoord(right, top);
    gfx_batch_vertex(0.5f, 0.5f, 0);
    gfx_batch_texcoord(left, top);
    gfx_batch_vertex(-0.5f, 0.5f, 0);
    gfx_batch_end();
}

}  // namespace

GfxGlyphInk gfx_glyph_ink(const uint8_t* rgba, int width, int height, int cell) {
    GfxGlyphInk ink{0, 0, 0, 0, 1};
    if (!rgba || width <= 0 || height <= 0 || cell < 0 || cell >= 36) return ink;
    // The cell's window in texels, as glyph_quad samples it.
    const double left = (cell % 6) * kCellSize * width, right = left + kCellSize * width;
    const double top = ((cell / 6) * kCellSize + kCellShiftDown) * height;
    const double bottom = top + kCellSize * height;
    // Linear filtering lets texel k colour the samples between k - 0.5 and
    // k + 1.5: every texel that can reach the window is read.
    int k_min = INT_MAX, k_max = INT_MIN, j_min = INT_MAX, j_max = INT_MIN;
    for (int j = int(std::floor(top)) - 1; j <= int(std::ceil(bottom)); ++j) {
        const uint8_t* line = rgba + size_t(wrapped(j, height)) * size_t(width) * 4;
        for (int k = int(std::floor(left)) - 1; k <= int(std::ceil(right)); ++k) {
            if (line[size_t(wrapped(k, width)) * 4 + 3] == 0) continue;
            k_min = std::min(k_min, k);
            k_max = std::max(k_max, k);
            j_min = std::min(j_min, j);
            j_max = std::max(j_max, j);
        }
    }
    if (k_max < k_min) return ink;
    // Half a texel more on every side than the filter reaches, kept inside
    // the window so that nothing is sampled that the whole quad would not.
    const double l = std::max(left, k_min - 1.0), r = std::min(right, k_max + 2.0);
    const double t = std::max(top, j_min - 1.0), b = std::min(bottom, j_max + 2.0);
    ink.left = float(l / width);
    ink.right = float(r / width);
    ink.top = float(t / height);
    ink.bottom = float(b / height);
    ink.empty = 0;
    return ink;
}

void gfx_keep_glyph_ink(const uint8_t* rgba, int width, int height) {
    for (int cell = 0; cell < 36; ++cell) kept_ink[cell] = gfx_glyph_ink(rgba, width, height, cell);
    ink_kept = true;
}

void gfx_draw_glyph(char c) {
    const signed char byte = static_cast<signed char>(c);
    if (byte == ' ') return;
    begin_glyphs();
    glyph_quad(byte);
    gfx_batch_draw();
    end_glyphs();
}

void gfx_draw_text(const char* text, float t) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const size_t length = text ? std::strlen(text) : 0;
    // Centres the line: letter i lands at 0.4 i - 0.2 (length - 1).
    glTranslatef(float((1.0 - double(length)) * 0.2), 0, 0);
    bool drawing = false;
    for (size_t i = 0; i < length; ++i) {
        const signed char byte = static_cast<signed char>(text[i]);
        if (byte != ' ') {
            if (!drawing) begin_glyphs();
            drawing = true;
            glPushMatrix();
            glRotatef(float(5.0 * std::sin(2.0 * double(t) + 10.0 * double(i))), 0, 0, 1);
            glyph_quad(byte);
            if (!gfx_batch_spans_matrices) gfx_batch_draw();
            glPopMatrix();
        }
        glTranslatef(float(kLetterAdvance), 0, 0);
    }
    if (drawing) {
        gfx_batch_draw();
        end_glyphs();
    }
    glPopMatrix();
}
