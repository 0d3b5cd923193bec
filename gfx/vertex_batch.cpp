// The vertex batch: immediate mode's primitives recorded into one
// interleaved array and drawn with glDrawArrays (see vertex_batch.h).
#include "gfx/vertex_batch.h"

#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};

struct Primitive {
    GLenum mode;
    int first, count;
    // A colour given inside the primitive travels with its vertices; one
    // given only before it is the current colour, constant over the
    // primitive, as immediate mode has it (llvmpipe interpolates a colour
    // array even where all its vertices agree, and rounds 0.5 x 255 the
    // other way).
    bool coloured, constant_colour, textured;
    float r, g, b;
};

// Main thread only, like all drawing.
std::vector<Vertex> vertices;
std::vector<Primitive> primitives;
Vertex current{};
bool colour_given = false, texcoord_given = false;
bool inside_primitive = false;

void point_arrays_at(const Vertex* base) {
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &base->x);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), &base->r);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &base->s);
}

void enable_arrays(bool coloured, bool textured) {
    if (coloured)
        glEnableClientState(GL_COLOR_ARRAY);
    else
        glDisableClientState(GL_COLOR_ARRAY);
    if (textured)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

#ifdef __EMSCRIPTEN__

std::vector<Vertex> merged;

bool is_line(GLenum mode) { return mode == GL_LINES || mode == GL_LINE_STRIP; }

// Appends one primitive as separate triangles or segments, in the order and
// with the windings OpenGL gives them.
void append_separate(const Primitive& p) {
    const Vertex* v = &vertices[size_t(p.first)];
    const int n = p.count;
    switch (p.mode) {
        case GL_TRIANGLES:
        case GL_LINES: merged.insert(merged.end(), v, v + n); break;
        case GL_TRIANGLE_STRIP:
            for (int i = 0; i + 2 < n; ++i) {
                const bool odd = (i & 1) != 0;
                merged.push_back(v[odd ? i + 1 : i]);
                merged.push_back(v[odd ? i : i + 1]);
                merged.push_back(v[i + 2]);
            }
            break;
        case GL_QUADS:
            for (int i = 0; i + 3 < n; i += 4) {
                merged.insert(merged.end(), {v[i], v[i + 1], v[i + 2], v[i], v[i + 2], v[i + 3]});
            }
            break;
        case GL_LINE_STRIP:
            for (int i = 0; i + 1 < n; ++i) merged.insert(merged.end(), {v[i], v[i + 1]});
            break;
    }
}

bool carries_colour(const Primitive& p) { return p.coloured || p.constant_colour; }

void draw_all() {
    size_t i = 0;
    while (i < primitives.size()) {
        const Primitive& head = primitives[i];
        merged.clear();
        size_t j = i;
        for (; j < primitives.size(); ++j) {
            const Primitive& p = primitives[j];
            if (is_line(p.mode) != is_line(head.mode) ||
                carries_colour(p) != carries_colour(head) || p.textured != head.textured)
                break;
            append_separate(p);
        }
        if (!merged.empty()) {
            point_arrays_at(merged.data());
            enable_arrays(carries_colour(head), head.textured);
            glDrawArrays(is_line(head.mode) ? GL_LINES : GL_TRIANGLES, 0, GLsizei(merged.size()));
        }
        i = j;
    }
}

#else

void draw_all() {
    point_arrays_at(vertices.data());
    for (const Primitive& p : primitives) {
        if (!p.coloured && p.constant_colour) glColor3f(p.r, p.g, p.b);
        enable_arrays(p.coloured, p.textured);
        glDrawArrays(p.mode, p.first, p.count);
    }
}

#endif

}  // namespace

void gfx_batch_reset() {
    vertices.clear();
    primitives.clear();
    colour_given = texcoord_given = false;
    inside_primitive = false;
}

void gfx_batch_begin(GLenum mode) {
    primitives.push_back({mode, int(vertices.size()), 0, false, colour_given, texcoord_given,
                          current.r, current.g, current.b});
    inside_primitive = true;
}

void gfx_batch_colour(float r, float g, float b) {
    current.r = r;
    current.g = g;
    current.b = b;
    current.a = 1;
    colour_given = true;
    if (inside_primitive) primitives.back().coloured = true;
}

void gfx_batch_texcoord(float s, float t) {
    current.s = s;
    current.t = t;
    texcoord_given = true;
    if (inside_primitive) primitives.back().textured = true;
}

void gfx_batch_vertex(float x, float y, float z) {
    current.x = x;
    current.y = y;
    current.z = z;
    vertices.push_back(current);
}

void gfx_batch_end() {
    Primitive& p = primitives.back();
    p.count = int(vertices.size()) - p.first;
    inside_primitive = false;
#ifdef __EMSCRIPTEN__
    // Into eye space under the model-view matrix of the moment, so that
    // primitives recorded under different matrices can share a draw.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = p.first; i < p.first + p.count; ++i) {
        Vertex& v = vertices[size_t(i)];
        const float x = v.x, y = v.y, z = v.z;
        v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
#endif
}

void gfx_batch_draw() {
    if (!primitives.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
#ifdef __EMSCRIPTEN__
        GLint matrix_mode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        draw_all();
        glPopMatrix();
        glMatrixMode(GLenum(matrix_mode));
#else
        draw_all();
#endif
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // Immediate mode would have left the last colour given as the current one.
        if (colour_given) glColor3f(current.r, current.g, current.b);
    }
    gfx_batch_reset();
}
