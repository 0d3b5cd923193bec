// Vertices gathered on the CPU and handed to OpenGL as client arrays, the
// drawing code's replacement for glBegin/glEnd. Internal to gfx/.
//
// A batch records primitives as glBegin/glEnd would send them (the current
// colour and texture coordinate carried to each vertex) and draws them all
// in one gfx_batch_draw, in the order recorded. On the desktop each
// primitive becomes one glDrawArrays, so the rasteriser sees exactly what
// immediate mode gave it. The browser's GL emulation pays for every draw
// call far more than for its vertices, so there neighbouring primitives of
// one kind go out as one draw: strips as separate triangles and segments,
// the same ones in the same order.
//
// The caller draws the batch before it changes any GL state that the
// recorded primitives must be drawn under, and before it changes the
// model-view matrix unless gfx_batch_spans_matrices: the browser's batch
// takes each primitive into eye space when it ends, so that a line of
// letters or a grid of figures, each under its own matrix, is one draw. Main thread only, like all
// drawing; the arrays keep their capacity, so frames allocate nothing once
// the largest batch has been seen.
#pragma once

#include <GL/gl.h>

#ifdef __EMSCRIPTEN__
constexpr bool gfx_batch_spans_matrices = true;
#else
constexpr bool gfx_batch_spans_matrices = false;
#endif

// Empties the batch. Colour and texture coordinate go back to "not given":
// primitives recorded without them use OpenGL's current ones.
void gfx_batch_reset();

// glBegin/glColor3f/glTexCoord2f/glVertex3f/glEnd counterparts. Modes:
// GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_QUAD_STRIP (desktop only),
// GL_LINES, GL_LINE_STRIP. A colour or texture coordinate given once stays
// for the following vertices, also in later primitives of the batch.
void gfx_batch_begin(GLenum mode);
void gfx_batch_colour(float r, float g, float b);
void gfx_batch_texcoord(float s, float t);
void gfx_batch_vertex(float x, float y, float z);
void gfx_batch_end();

// Draws everything recorded since the last reset, then resets. Leaves the
// client arrays disabled and, where the batch gave colours, OpenGL's current
// colour at the last one given (as glColor3f inside glBegin/glEnd would).
void gfx_batch_draw();
