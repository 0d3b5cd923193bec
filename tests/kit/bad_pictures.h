// Damaged and unusual JPEG files, one row per kind of damage, with what the
// picture loader must make of each: a refusal (with part of its one-line
// reason where it matters) or a usable picture. The one bad-picture table of
// the test kit (library zk_test_bad_pictures), for the decoder, every picture
// slot and the font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class Kind { rgb, gray, cmyk };

// A width x height picture: a diagonal colour ramp (gray or CMYK values of
// the same ramp for the other kinds).
std::vector<uint8_t> encode_jpeg(int width, int height, Kind kind);

struct Damage {
    const char* name;
    bool present;  // false: the file is removed
    std::vector<uint8_t> bytes;
    bool usable;
    const char* reason = nullptr;  // part of the refusal's line, where it matters
    bool same_rows = false;        // decodes to the same rows as the 64 x 32 good picture
    bool decodes = false;  // refused by the loaders but decoded whole (sides not powers of two)
};

// Every row; "good" is encode_jpeg(64, 32, Kind::rgb) itself.
std::vector<Damage> damages();
