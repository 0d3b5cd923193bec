// Star rings and the star grid: five-pointed star bands inside one another,
// far in front of the viewer, drawn with the five passes of the banded
// solids (top face at z = 6, walls down to z = 0, two black outlines that
// show through).
#include "gfx/gfx.h"

#include <GL/gl.h>

#include <cmath>

#include "gfx/vertex_batch.h"

namespace {

constexpr double kTenthTurn = 0.6283184;
constexpr double kInversePi = 0.3183099524062959;
constexpr double kTopZ = 6;
constexpr double kBottomZ = 0;

struct Colour {
    float r, g, b;
};

// A vertex with its colour, or with the current colour if there is none.
void vertex(const Colour* colour, double x, double y, double z) {
    if (colour) gfx_batch_colour(colour->r, colour->g, colour->b);
    gfx_batch_vertex(float(x), float(y), float(z));
}

void star_ring(int pass, double R, double t) {
    gfx_batch_begin(pass < 3 ? GL_TRIANGLE_STRIP : GL_LINE_STRIP);
    // Angles from 36 to 396 degrees, measured from +y towards +x: odd steps
    // are the tips (one straight up), even ones the notches, and the strip
    // ends where it began.
    int m = 0;
    for (double theta = kTenthTurn; theta <= 7.068582; theta += kTenthTurn, ++m) {
        const bool tip = (m & 1) != 0;
        const double ri = tip ? R : 0.5 * R;
        const double ro = ri + (tip ? 0.5 * R + 2 : 0.25 * R + 1);
        Colour colour{0, 0, 0};
        if (pass == 0)
            colour = {float(0.3 * (std::sin(R) + 1)), float(0.5 * (std::sin(t) + 1)),
                      float(std::sin(t + theta) + 0.7)};
        else if (pass < 3)
            colour = {0.6f, float(0.2 * (std::sin(theta * kInversePi) + 1)),
                      float(1 - std::sin(t + theta * kInversePi))};
        const Colour* paint = pass < 3 ? &colour : nullptr;
        const double s = std::sin(theta), c = std::cos(theta);
        const double xi = ri * s, yi = ri * c, xo = ro * s, yo = ro * c;
        // clang-format off
        switch (pass) {
            case 0: vertex(paint, xi, yi, kTopZ); vertex(paint, xo, yo, kTopZ); break;
            case 1: vertex(paint, xi, yi, kBottomZ); vertex(paint, xi, yi, kTopZ); break;
            case 2: vertex(paint, xo, yo, kBottomZ); vertex(paint, xo, yo, kTopZ); break;
            case 3: vertex(paint, xo, yo, kTopZ); break;
            case 4: vertex(paint, xi, yi, kTopZ); break;
        }
        // clang-format on
    }
    gfx_batch_end();
}

// The state a pass draws in: faces tested against depth, outlines over
// everything.
void begin_pass(int pass) {
    if (pass == 0) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
    } else if (pass == 3) {
        glDisable(GL_DEPTH_TEST);
        gfx_line_width(2);
        glColor3f(0, 0, 0);
    }
}

// One pass of one figure of star rings, under the current matrix.
void figure_pass(int pass, double td, int rings, int swing) {
    glPushMatrix();
    glTranslatef(0, 0, -26);
    if (swing) {
        glRotatef(float(80 * td), 0, 0, 1);
        glRotatef(float(10 * std::sin(2 * td)), 0, 1, 0);
    }
    // Base radii 0.7, 5.05, 11.575, 21.3625, ...
    double R = 0.7;
    for (int k = 1; k <= rings; ++k) {
        glPushMatrix();
        if (swing) glRotatef(float(17 * std::sin(k - 5 * td)), 0, 1, 0);
        star_ring(pass, R, td);
        if (!gfx_batch_spans_matrices) gfx_batch_draw();
        glPopMatrix();
        R = 1.5 * R + 4;
    }
    glPopMatrix();
}

void end_figures() {
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
    glColor3f(1, 1, 1);
}

// The grid's cells, the same walk for every pass: the cell's phase and its
// matrix for each.
template <typename Cell>
void walk_grid(int count, float t, Cell cell) {
    glPushMatrix();
    // Cells 7 wide and 6 high, rows running upwards, centred on the origin.
    glTranslatef(float(3.5 - 3.5 * count), float(3.0 - 3.0 * count), 0);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // The phase steps diagonally, so the swing runs across the grid.
            cell(float(double(t) + 0.1 * (i + j)));
            glTranslatef(7, 0, 0);
        }
        glTranslatef(float(-7.0 * count), 6, 0);
    }
    glPopMatrix();
}

}  // namespace

void gfx_star_rings(float t, int rings, int swing) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int pass = 0; pass < 5; ++pass) {
        begin_pass(pass);
        figure_pass(pass, t, rings, swing);
        gfx_batch_draw();
    }
    end_figures();
}

void gfx_star_grid(float t, int count, int rings) {
    glMatrixMode(GL_MODELVIEW);
    if (!gfx_batch_spans_matrices || count <= 0) {
        walk_grid(count, t, [rings](float phase) { gfx_star_rings(phase, rings, 1); });
        return;
    }
    // The browser draws each pass of the whole grid at once (five draws
    // instead of five per figure): a figure's outlines no longer show
    // through the faces of the figures after it, where the grid's
    // neighbours overlap.
    glPushMatrix();
    for (int pass = 0; pass < 5; ++pass) {
        begin_pass(pass);
        walk_grid(count, t, [pass, rings](float phase) { figure_pass(pass, phase, rings, 1); });
        gfx_batch_draw();
    }
    end_figures();
}
