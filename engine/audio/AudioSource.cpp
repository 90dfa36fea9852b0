// Audio sources: a mixer voice per playing source, published once per frame by the audio phase.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/NumberText.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"

namespace engine {
namespace {

// Plays a clip through at most one mixer voice at a time and mirrors that voice's state in the
// component. Play and PlayDelayed go through Start, which makes the voice and registers it with
// AudioSystem, while the setters pass changes on to a live voice at once. Publish brings the
// mixer's position back, sends the settings again and lets go of a voice that has ended. A voice_
// of 0 means there is none; startPosition_ then says where the next one begins, while position_
// follows a live voice.
float Clamped(float value, float current, float low, float high) {
    return std::isnan(value) ? current : std::clamp(value, low, high);
}

}  // namespace

void AudioSource::Reflect(Reflector<AudioSource>& v) {
    v.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("bypassEffects", &AudioSource::bypassEffects_)
        .field("bypassListenerEffects", &AudioSource::bypassListenerEffects_)
        .field("bypassReverbZones", &AudioSource::bypassReverbZones_);
}

AudioSource::~AudioSource() {
    ReleaseVoice();
}

void AudioSource::set_clip(Ref<AudioClip> value) {
    // Assigning the same clip leaves it playing. For another clip, Stop runs before the assignment
    // so that the recorded call names the old clip; it also clears a start position set earlier.
    if (value != clip_) {
        Stop();
    }
    clip_ = std::move(value);
}

void AudioSource::set_volume(float value) {
    volume_ = Clamped(value, volume_, 0.0f, 1.0f);
    if (voice_ != 0) {
        AudioSystem::get_mixer().Configure(voice_, volume_, pitch_, loop_, paused_);
    }
}

void AudioSource::set_pitch(float value) {
    pitch_ = Clamped(value, pitch_, 0.0f, 3.0f);
    if (voice_ != 0) {
        AudioSystem::get_mixer().Configure(voice_, volume_, pitch_, loop_, paused_);
    }
}

void AudioSource::set_loop(bool value) {
    loop_ = value;
    if (voice_ != 0) {
        AudioSystem::get_mixer().Configure(voice_, volume_, pitch_, loop_, paused_);
    }
}

float AudioSource::get_time() const noexcept {
    if (voice_ != 0) {
        // Uses the frequency taken when the voice started, and a position as fresh as the last
        // Publish or set_time.
        return frequency_ > 0 ? static_cast<float>(position_ / frequency_) : 0.0f;
    }
    const int32_t frequency = clip_ ? clip_->get_frequency() : 0;
    return frequency > 0 ? static_cast<float>(startPosition_ / frequency) : 0.0f;
}

void AudioSource::set_time(float value) {
    const AudioClip* clip = clip_.Get();
    if (clip == nullptr || clip->get_frequency() <= 0 || std::isnan(value)) {
        return;
    }
    // Seconds become clip frames within the clip: 1.5 s at 48000 Hz is frame 72000, or 48000 if
    // the clip lasts just 1 s.
    const double frame = std::clamp(static_cast<double>(value) * clip->get_frequency(), 0.0,
                                    static_cast<double>(clip->get_samples()));
    if (voice_ != 0) {
        AudioSystem::get_mixer().Seek(voice_, frame);
        // Stored here as well, so get_time gives the new position without waiting for Publish.
        position_ = frame;
    } else {
        startPosition_ = frame;
    }
}

void AudioSource::Play() {
    if (!CanPlay()) {
        return;
    }
    // A paused voice goes on where it was. A voice that is playing is replaced and starts from the
    // beginning, because Start has already cleared startPosition_.
    if (voice_ != 0 && paused_) {
        UnPause();
        return;
    }
    Start(0);
    Record("Play");
}

void AudioSource::PlayDelayed(float delay) {
    if (!CanPlay()) {
        return;
    }
    const double seconds = std::isfinite(delay) && delay > 0.0f ? static_cast<double>(delay) : 0.0;
    // The delay is counted in output frames, whatever the clip's own frequency: 0.5 s is 24000.
    // Unlike Play, this replaces a paused voice instead of resuming it.
    Start(static_cast<int64_t>(std::llround(seconds * AudioMixer::kSampleRate)));
    // Record makes the same test, but checking first avoids building the text when calls are not
    // recorded.
    if (AudioSystem::get_recordingCalls()) {
        Record(("PlayDelayed " + NumberText::FormatG7(static_cast<float>(seconds))).c_str());
    }
}

void AudioSource::Stop() {
    // Recorded before the release, while voice_ still shows that there was something to stop.
    if (voice_ != 0) {
        Record("Stop");
    }
    ReleaseVoice();
    paused_ = false;
    position_ = 0.0;
    startPosition_ = 0.0;
}

void AudioSource::Pause() {
    if (voice_ == 0 || paused_) {
        return;
    }
    paused_ = true;
    AudioSystem::get_mixer().SetPaused(voice_, true);
    // paused_ is already set, so the recorded line leaves out volume and pitch.
    Record("Pause");
}

void AudioSource::UnPause() {
    if (voice_ == 0 || !paused_) {
        return;
    }
    paused_ = false;
    AudioSystem::get_mixer().SetPaused(voice_, false);
    Record("UnPause");
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) {
        Play();
    }
}

void AudioSource::OnDisable() {
    // The voice is dropped, not paused, so enabling the source again starts the clip from its
    // beginning, and only when playOnAwake_ is set.
    Stop();
}

void AudioSource::Start(int64_t delayFrames) {
    // The old voice goes first, since assigning voice_ below would lose its id. This happens even
    // when the clip turns out to have no data.
    ReleaseVoice();
    paused_ = false;
    const AudioClip* clip = clip_.Get();
    if (clip == nullptr || clip->get_data() == nullptr) {
        return;
    }
    AudioMixer::VoiceSettings settings;
    settings.data = clip->get_data();
    settings.gain = volume_;
    settings.pitch = pitch_;
    settings.loop = loop_;
    frequency_ = clip->get_frequency();
    position_ = startPosition_;
    voice_ = AudioSystem::get_mixer().Start(std::move(settings), delayFrames, startPosition_);
    // A start position serves one start: set_time before Play moves that start, and the following
    // one begins at 0.
    startPosition_ = 0.0;
    AudioSystem::Watch(voice_, Ref<AudioSource>(this));
    AudioSystem::Attach();
}

bool AudioSource::CanPlay() {
    if (!get_isActiveAndEnabled()) {
        // The warning comes once per source, however often it is asked to play while inactive. A
        // missing clip gives false without any message.
        if (!warned_) {
            warned_ = true;
            EngineLog(EngineLogKind::Warning, "AudioSource::Play: the source on '" + get_name() +
                                                  "' is disabled or its object inactive; nothing plays");
        }
        return false;
    }
    return static_cast<bool>(clip_);
}

void AudioSource::Publish(AudioMixer::VoiceId voice) {
    // The call concerns an earlier voice, which this source has since replaced or released, so
    // only that watch is dropped and the current state stays untouched.
    if (voice != voice_) {
        AudioSystem::Unwatch(voice);
        return;
    }
    AudioMixer& mixer = AudioSystem::get_mixer();
    const AudioMixer::VoiceProgress progress = mixer.GetProgress(voice);
    if (!progress.exists || progress.ended) {
        ReleaseVoice();
        paused_ = false;
        position_ = 0.0;
        return;
    }
    position_ = progress.position;
    // Fields written by content or animation tracks bypass the setters.
    volume_ = Clamped(volume_, 1.0f, 0.0f, 1.0f);
    // NaN falls back to 1 here, not to the current value as in the setters, because the field
    // itself is what is being checked.
    pitch_ = Clamped(pitch_, 1.0f, 0.0f, 3.0f);
    mixer.Configure(voice_, volume_, pitch_, loop_, paused_);
}

void AudioSource::ReleaseVoice() {
    if (voice_ != 0) {
        AudioSystem::Unwatch(voice_);
        // Cleared after Unwatch, which needs the id. A second call then finds 0 and does nothing.
        voice_ = 0;
    }
}

void AudioSource::Record(const char* method) const {
    if (!AudioSystem::get_recordingCalls()) {
        return;
    }
    // A playing source gives a line such as AudioSource.Play 'step' on 'Door' volume 0.5 pitch 1,
    // with loop added when set. Without a voice, or when paused, the line ends after the object's
    // name.
    std::string line = std::string("AudioSource.") + method + " '" + (clip_ ? clip_->get_name() : "") +
                       "' on '" + get_name() + "'";
    if (voice_ != 0 && !paused_) {
        line += " volume " + NumberText::FormatG7(volume_) + " pitch " + NumberText::FormatG7(pitch_) +
                (loop_ ? " loop" : "");
    }
    AudioSystem::RecordCall(std::move(line));
}

}  // namespace engine
