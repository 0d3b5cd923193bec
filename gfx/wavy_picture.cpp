// A picture as a waving sheet behind the scenes: a 16 x 16 grid of quads
// whose columns wave in x and rows in y, larger than the view at its depth
// (4.5 x 3.5 against about 3.55 x 2.67) so that its edges never show.
#include "gfx/gfx.h"

#include <GL/gl.h>

#include <cmath>

#include "gfx/vertex_batch.h"

namespace {

constexpr int kGridCells = 16;
constexpr double kColumnWidth = 0.28125;  // 4.5 / 16
constexpr double kRowHeight = 0.21875;    // 3.5 / 16
constexpr double kWaveSize = 0.1;

struct SheetPoint {
    float x, y;
};

// Each grid point is shared by up to four quads; it is worked out once.
SheetPoint sheet_point(int r, int c, float A, float B) {
    const double swirl = kWaveSize * double(B);
    const double x = kColumnWidth * c + kWaveSize * std::sin(c + double(A)) +
                     swirl * std::sin(r + c + double(B));
    const double y =
        -kRowHeight * r + kWaveSize * std::cos(r + double(A)) + swirl * std::cos(r + c + double(B));
    return {float(x), float(y)};
}

void sheet_vertex(const SheetPoint (&grid)[kGridCells + 1][kGridCells + 1], int r, int c) {
    // Texture t = 0 is the picture's top edge, and row 0 is the sheet's top.
    gfx_batch_texcoord(float(c) / kGridCells, float(r) / kGridCells);
    gfx_batch_vertex(grid[r][c].x, grid[r][c].y, 0);
}

}  // namespace

void gfx_wavy_picture(float a, int picture, float b) {
    if (picture < 0 || picture >= 12) return;
    const float A = 3 * a;
    const float B = 5 * b;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(-2.25f, 1.75f, -1);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gfx_picture_textures[picture]);
    // Tested against depth but leaving none, so it never hides what follows.
    glDepthMask(GL_FALSE);
    glColor3f(1, 1, 1);

    SheetPoint grid[kGridCells + 1][kGridCells + 1];
    for (int r = 0; r <= kGridCells; ++r)
        for (int c = 0; c <= kGridCells; ++c) grid[r][c] = sheet_point(r, c, A, B);

    gfx_batch_begin(GL_QUADS);
    for (int r = 0; r < kGridCells; ++r) {
        for (int c = 0; c < kGridCells; ++c) {
            sheet_vertex(grid, r, c);
            sheet_vertex(grid, r, c + 1);
            sheet_vertex(grid, r + 1, c + 1);
            sheet_vertex(grid, r + 1, c);
        }
    }
    gfx_batch_end();
    gfx_batch_draw();

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glPopMatrix();
    glColor3f(1, 1, 1);
}
