// The Windows audio engine's share of the output's latency: its device
// period, the time the engine takes to mix one block for the default output
// device, as WASAPI reports it. SDL 1.2 plays through DirectSound or the
// waveOut calls, both of which Windows runs on that engine (shared mode),
// so a buffer handed over is heard about one device buffer plus one engine
// period later. The stream's own latency (IAudioClient::GetStreamLatency)
// would need a stream of our own opened on the device; SDL's is out of
// reach, so only the period, which any client may ask for, is used.
//
// Main thread, once at start-up; nothing here runs on the audio thread.
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include "audio/output_latency_windows.h"

int64_t snd_windows_engine_period_us() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int64_t period_us = -1;
    IMMDeviceEnumerator* devices = nullptr;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                   __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&devices))) &&
        SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
        SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                   reinterpret_cast<void**>(&client)))) {
        REFERENCE_TIME shared = 0, exclusive = 0;  // in units of 100 ns
        if (SUCCEEDED(client->GetDevicePeriod(&shared, &exclusive)) && shared > 0)
            period_us = int64_t(shared) / 10;
    }
    if (client != nullptr) client->Release();
    if (device != nullptr) device->Release();
    if (devices != nullptr) devices->Release();
    // COM initialised here is closed here; one SDL opened stays as it was.
    if (SUCCEEDED(com)) CoUninitialize();
    return period_us;
}
