// The mixer: voices copied under the lock, mixed outside it, their progress written back.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// Mixes voices of clip data into stereo output while another thread may be changing them. Control
// calls edit a map of voices under one lock; a mixing pass advances copies of those voices and
// stores only their progress back. Each voice carries a revision number, renewed when it is moved
// or ended by hand, so that a pass can tell its own result is out of date and drop it. Voices that
// have ended stay in the map until they are removed. Gains and pitches that are negative or not
// finite are stored as 0.
float CleanGain(float value) noexcept {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

}  // namespace

AudioMixer::VoiceId AudioMixer::Start(VoiceSettings settings, int64_t delayFrames, double position) {
    settings.gain = CleanGain(settings.gain);
    settings.pitch = CleanGain(settings.pitch);
    std::lock_guard<Mutex> lock(mutex_);
    // Ids start at 1, which leaves 0 free to mean no voice, as AudioSource uses it.
    const VoiceId id = nextId_++;
    Voice& voice = voices_[id];
    voice.progress.ended = settings.data == nullptr;
    voice.progress.delayLeft = std::max<int64_t>(delayFrames, 0);
    if (settings.data != nullptr) {
        // NaN would pass through std::clamp unchanged, so a position that is not finite is first
        // replaced by 0. Infinity therefore means the start, not the end.
        voice.progress.position = std::clamp(std::isfinite(position) ? position : 0.0, 0.0,
                                             static_cast<double>(settings.data->frames));
    }
    // Moved last, because the lines above still read settings.data.
    voice.settings = std::move(settings);
    voice.revision = nextRevision_++;
    return id;
}

void AudioMixer::Configure(VoiceId id, float gain, float pitch, bool loop, bool paused) {
    std::lock_guard<Mutex> lock(mutex_);
    const auto found = voices_.find(id);
    if (found == voices_.end()) {
        return;
    }
    VoiceSettings& settings = found->second.settings;
    // The revision stays as it is: a pass under way still stores its progress, and the new
    // settings count from the next pass.
    settings.gain = CleanGain(gain);
    settings.pitch = CleanGain(pitch);
    settings.loop = loop;
    settings.paused = paused;
}

void AudioMixer::SetGain(VoiceId id, float gain) {
    std::lock_guard<Mutex> lock(mutex_);
    const auto found = voices_.find(id);
    if (found != voices_.end()) {
        found->second.settings.gain = CleanGain(gain);
    }
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
    std::lock_guard<Mutex> lock(mutex_);
    const auto found = voices_.find(id);
    if (found != voices_.end()) {
        found->second.settings.paused = paused;
    }
}

void AudioMixer::Seek(VoiceId id, double position) {
    std::lock_guard<Mutex> lock(mutex_);
    const auto found = voices_.find(id);
    if (found == voices_.end() || found->second.settings.data == nullptr) {
        return;
    }
    Voice& voice = found->second;
    const double length = static_cast<double>(voice.settings.data->frames);
    voice.progress.position = std::clamp(std::isfinite(position) ? position : 0.0, 0.0, length);
    voice.progress.delayLeft = 0;
    // Lets a voice that ran off the end of its clip play again from the new position.
    voice.progress.ended = false;
    // A pass mixing the voice right now must not write its old position back.
    voice.revision = nextRevision_++;
}

void AudioMixer::FadeOut(VoiceId id, int64_t frames) {
    std::lock_guard<Mutex> lock(mutex_);
    const auto found = voices_.find(id);
    if (found == voices_.end()) {
        return;
    }
    Voice& voice = found->second;
    if (frames <= 0) {
        voice.progress.ended = true;
        // Without a new revision, a pass under way would write its copy back and set ended to
        // false again.
        voice.revision = nextRevision_++;
    } else if (voice.fadeRequest == 0) {
        // Kept outside progress, because a pass under way replaces progress as a whole and would
        // wipe out a fade begun there. Advance picks the request up in the next pass.
        voice.fadeRequest = frames;
    }
}

void AudioMixer::Remove(VoiceId id) {
    std::lock_guard<Mutex> lock(mutex_);
    voices_.erase(id);
}

void AudioMixer::Clear() {
    std::lock_guard<Mutex> lock(mutex_);
    voices_.clear();
}

AudioMixer::VoiceProgress AudioMixer::GetProgress(VoiceId id) const {
    std::lock_guard<Mutex> lock(mutex_);
    VoiceProgress progress;
    const auto found = voices_.find(id);
    if (found == voices_.end()) {
        return progress;
    }
    const Progress& state = found->second.progress;
    progress.exists = true;
    progress.ended = state.ended;
    progress.position = state.position;
    progress.delayLeft = state.delayLeft;
    return progress;
}

int32_t AudioMixer::get_voiceCount() const {
    std::lock_guard<Mutex> lock(mutex_);
    return static_cast<int32_t>(voices_.size());
}

int64_t AudioMixer::get_frameCount() const {
    std::lock_guard<Mutex> lock(mutex_);
    return frameCount_;
}

float AudioMixer::get_masterGain() const {
    std::lock_guard<Mutex> lock(mutex_);
    return masterGain_;
}

void AudioMixer::set_masterGain(float value) {
    std::lock_guard<Mutex> lock(mutex_);
    masterGain_ = CleanGain(value);
}

void AudioMixer::Render(float* out, int32_t frames) noexcept {
    if (out == nullptr || frames <= 0) {
        return;
    }
    // Advance adds each voice to what is already in the buffer, so the sum has to start from zero.
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    Process(out, frames);
    // Clamping waits until the voices are summed: two samples of 0.75 give 1.5 and come out as 1.
    // NaN is tested separately because std::clamp would let it through.
    for (int32_t i = 0; i < frames * kChannels; ++i) {
        const float sample = out[i];
        out[i] = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    }
}

void AudioMixer::Skip(int32_t frames) noexcept {
    if (frames > 0) {
        Process(nullptr, frames);
    }
}

void AudioMixer::Process(float* out, int32_t frames) noexcept {
    // Held for the whole pass, since work_ is used outside mutex_. It is taken before mutex_, and
    // control calls take mutex_ alone, so they wait only for the copy or the write-back.
    std::lock_guard<Mutex> pass(renderMutex_);
    float master = 1.0f;
    {
        std::lock_guard<Mutex> lock(mutex_);
        master = masterGain_;
        work_.clear();
        for (const auto& [id, voice] : voices_) {
            // Copying the settings also takes a share of the sample data, so Remove or Clear
            // during the pass cannot free samples being mixed.
            work_.push_back(Work{id, voice.revision, voice.settings, voice.fadeRequest, voice.progress});
        }
    }
    for (Work& work : work_) {
        Advance(work, out, frames, master);
    }
    std::lock_guard<Mutex> lock(mutex_);
    for (Work& work : work_) {
        // A voice removed during the pass is not found, and one moved by Seek or ended by FadeOut
        // has another revision; both keep what the control call left.
        const auto found = voices_.find(work.id);
        if (found != voices_.end() && found->second.revision == work.revision) {
            found->second.progress = work.progress;
        }
        // Otherwise the work list would keep the samples of a removed voice alive until the next
        // pass.
        work.settings.data.reset();
    }
    frameCount_ += frames;
}

void AudioMixer::Advance(Work& work, float* out, int32_t frames, float master) noexcept {
    Progress& p = work.progress;
    const AudioClipData* data = work.settings.data.get();
    if (p.ended || data == nullptr || data->frames <= 0) {
        p.ended = true;
        return;
    }
    // Begins the fade once; fadeTotal then stays set and later passes go on counting in fadeDone.
    // A paused voice registers its fade here but does not advance it.
    if (work.fadeRequest > 0 && p.fadeTotal == 0) {
        p.fadeTotal = work.fadeRequest;
    }
    if (work.settings.paused) {
        return;
    }
    const bool loop = work.settings.loop;
    const double length = static_cast<double>(data->frames);
    // Clip frames to move per output frame: a 24000 Hz clip moves 0.5 at pitch 1 and 1 at pitch 2.
    const double step =
        static_cast<double>(data->frequency) / kSampleRate * static_cast<double>(work.settings.pitch);
    const float gain = work.settings.gain * master;
    const bool stereo = data->channels == 2;
    const float* samples = data->samples.data();
    int32_t f = 0;
    if (p.delayLeft > 0) {
        // A delay can end inside a pass: with 100 frames left of 480, mixing begins at output
        // frame 100. A longer delay uses up the whole pass and the loop below does not run.
        const int64_t waited = std::min<int64_t>(p.delayLeft, frames);
        p.delayLeft -= waited;
        f = static_cast<int32_t>(waited);
    }
    // A loop moved to its very end (a seek or start at the length) goes on from its start.
    if (loop && p.position >= length) {
        p.position = std::fmod(p.position, length);
    }
    const auto finished = [&] {
        return (p.fadeTotal > 0 && p.fadeDone >= p.fadeTotal) || (!loop && p.position >= length);
    };
    for (; f < frames; ++f) {
        if (finished()) {
            p.ended = true;
            return;
        }
        if (out != nullptr) {
            const int64_t i0 = static_cast<int64_t>(p.position);
            int64_t i1 = i0 + 1;
            // After the last clip frame a loop blends towards frame 0, which joins the seam;
            // otherwise the last frame is held, so nothing is read past the end.
            if (i1 >= data->frames) {
                i1 = loop ? 0 : i0;
            }
            // Weight of the second frame: position 2.25 gives three quarters of frame 2 and one
            // quarter of frame 3.
            const float t = static_cast<float>(p.position - static_cast<double>(i0));
            float level = gain;
            if (p.fadeTotal > 0) {
                // A fade over 4 frames scales them by 1, 0.75, 0.5 and 0.25, and the voice ends
                // before a fifth.
                level *= static_cast<float>(1.0 - static_cast<double>(p.fadeDone) /
                                                      static_cast<double>(p.fadeTotal));
            }
            float left = 0.0f;
            float right = 0.0f;
            if (stereo) {
                const float l0 = samples[i0 * 2];
                const float r0 = samples[i0 * 2 + 1];
                left = l0 + (samples[i1 * 2] - l0) * t;
                right = r0 + (samples[i1 * 2 + 1] - r0) * t;
            } else {
                const float s0 = samples[i0];
                left = s0 + (samples[i1] - s0) * t;
                right = left;
            }
            out[f * 2] += left * level;
            out[f * 2 + 1] += right * level;
        }
        p.position += step;
        if (loop && p.position >= length) {
            // One step may exceed the length of a short clip, so a single subtraction would not
            // do: position 7 in a clip of 2 frames becomes 1.
            p.position = std::fmod(p.position, length);
        }
        if (p.fadeTotal > 0) {
            // Counts output frames, so pitch does not change how long a fade lasts.
            ++p.fadeDone;
        }
    }
    // A voice whose last frame also fills the buffer is marked ended in this pass instead of the
    // next.
    if (finished()) {
        p.ended = true;
    }
}

}  // namespace engine
