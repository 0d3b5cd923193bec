// The Windows audio engine's device period (output_latency_windows.cpp).
#pragma once

#include <cstdint>

// The default output device's engine period in microseconds as WASAPI
// reports it, or -1 when there is none to ask (no device, no WASAPI).
// Main thread.
int64_t snd_windows_engine_period_us();
