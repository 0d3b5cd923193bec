// Line widths: the drawing code states its widths in pixels of the
// production's 640 x 480 window, and a picture drawn larger keeps their
// proportions through one scale that its caller sets.
#include <GL/gl.h>

#include "gfx/gfx.h"

namespace {

float line_scale = 1.0f;  // main thread, like all drawing

}  // namespace

void gfx_set_line_scale(float scale) { line_scale = scale; }

float gfx_line_scale() { return line_scale; }

void gfx_line_width(float width) { glLineWidth(width * line_scale); }
