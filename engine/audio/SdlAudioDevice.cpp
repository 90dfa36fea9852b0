// The SDL2 device: the callback only renders the mixer, which never throws and calls no game code.
#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

namespace engine {
namespace {

// Connects SDL's pull-style audio to the mixer. Open starts the subsystem, opens a device with the
// mixer as callback data and unpauses it; from then on SDL calls FillBuffer on its own thread,
// which zeroes the buffer and renders whole frames into it. Close undoes both steps in reverse
// order and serves failed opens, reopening and destruction alike.
void SDLCALL FillBuffer(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(user);
    const int frames = length / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    std::memset(stream, 0, static_cast<size_t>(length));
    mixer->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::Open(AudioMixer& mixer) {
    Close();
    error_.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    subsystemStarted_ = true;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = &FillBuffer;
    want.userdata = &mixer;
    SDL_AudioSpec have;
    // Allowing no changes (the last 0) means the callback gets exactly the requested format, so
    // FillBuffer need not look at what was obtained.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        // Copied before Close, whose SDL calls could replace the message.
        error_ = SDL_GetError();
        Close();
        return false;
    }
    // SDL opens devices paused; no callback runs until this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ != 0) {
        // Returns only after a running callback has finished, so the mixer is not used afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    // Tracked apart from the device so that each successful init is matched by one quit, even when
    // no device opened.
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

std::string SdlAudioDevice::get_driverName() const {
    const char* name = device_ != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace engine
