// The mixer's cases against a mixer compiled for fused multiply-adds. Exit
// status 77 (skipped) on a processor without them, before any of that code
// runs.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        std::printf("skipped: this processor has no AVX2 and FMA\n");
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
