// The scaled frame's copy and stretch (see picture_scale.h).
#include "demo/picture_scale.h"

#include <GL/gl.h>

#include "demo/resolution_scale.h"
#include "gfx/gfx.h"

namespace {

GLuint stretch_texture = 0;
int texture_width = 0, texture_height = 0;  // powers of two: OpenGL 1.1 wants no other

int power_of_two_above(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

void demo_scaled_begin(const DemoBox& box, float scale) {
    int width = box.width, height = box.height;
    if (scale < 1.0f) {
        demo_scaled_size(box.width, box.height, scale, &width, &height);
        glScissor(box.x, box.y, width, height);
        glEnable(GL_SCISSOR_TEST);
    }
    glViewport(box.x, box.y, width, height);
    // Outline widths are given in pixels of the 640 x 480 window.
    gfx_set_line_scale(demo_line_scale(DemoBox{box.x, box.y, width, height}));
}

void demo_scaled_end(const DemoBox& box, float scale) {
    if (scale >= 1.0f || box.width < 1 || box.height < 1) return;
    int width = 0, height = 0;
    demo_scaled_size(box.width, box.height, scale, &width, &height);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (stretch_texture == 0) glGenTextures(1, &stretch_texture);
    glBindTexture(GL_TEXTURE_2D, stretch_texture);
    // One texel more than the frame on the right and at the top: linear
    // filtering at the stretched picture's far edges reads it.
    if (texture_width < width + 1 || texture_height < height + 1) {
        texture_width = power_of_two_above(width + 1);
        texture_height = power_of_two_above(height + 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, texture_width, texture_height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, box.x, box.y, width, height);
    // The frame's last column and row once more beside it, so that those
    // reads repeat the edge instead of what an earlier, larger frame left.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, width, 0, box.x + width - 1, box.y, 1, height);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, height, box.x, box.y + height - 1, width, 1);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, width, height, box.x + width - 1, box.y + height - 1,
                        1, 1);

    glViewport(box.x, box.y, box.width, box.height);
    glScissor(box.x, box.y, box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float s = float(width) / float(texture_width), t = float(height) / float(texture_height);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(s, 0);
    glVertex2f(1, -1);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glTexCoord2f(0, t);
    glVertex2f(-1, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();  // the matrix mode, the binding and every switch as the frame left them
}
