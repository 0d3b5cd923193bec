// A frame drawn at a scale of the picture's box and stretched over it, in
// OpenGL 1.1: the frame goes into the box's bottom-left corner of the back
// buffer, is copied into a texture and drawn back over the whole box with
// linear filtering. At full size nothing of this happens and the frame is
// exactly what it is without it. Free of SDL, so that the tests run it as
// the window does.
#pragma once

#include "demo/demo.h"

// Before the frame: viewport and scissor on the scaled part of `box`, line
// widths in proportion to it. At scale 1 the viewport is the whole box and
// the scissor is left to the caller.
void demo_scaled_begin(const DemoBox& box, float scale);

// After the frame, before the swap: the scaled part stretched over the whole
// box. Every GL state the frame left behind is as it was afterwards (the
// next frame builds on it), the texture binding included. Nothing at scale 1.
void demo_scaled_end(const DemoBox& box, float scale);
