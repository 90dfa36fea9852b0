// InputScript: input events frame by frame, in memory and as a JSON file ("inputscript/1").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

/// Frames count from 1 (the first frame a source is asked for). The file form:
///
///     {"format": "inputscript/1", "frames": [{"frame": 1, "events": [{"key": "Space", "down": true}]}]}
///
/// with frames in ascending order and events as `{"key": name, "down": b}`, `{"mouse": [x, y]}`,
/// `{"mouseButton": 0-6, "down": b}`, `{"touch": id, "phase": "Began"|"Moved"|"Ended"|"Canceled",
/// "position": [x, y]}`, `{"text": "..."}`, `{"attach": id, "name": "..."}`, `{"detach": id}`,
/// `{"joystick": id, "button": 0-19, "down": b}`, `{"joystick": id, "axis": 0-5, "value": -1..1}` and
/// `{"gyro": {"userAcceleration": [x, y, z], "gravity": [x, y, z], "attitude": [x, y, z, w]}}`.
class InputScript {
public:
    static constexpr const char* kFormatKind = "inputscript";
    static constexpr int32_t kFormatVersion = 1;
    /// Files above this size are refused.
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;

    /// Appends `event` to frame `frame` (1 or later; an earlier frame raises `ArgumentOutOfRangeError`).
    void Add(int64_t frame, InputEvent event);
    /// The events of `frame` (none when it has none).
    const std::vector<InputEvent>& EventsOf(int64_t frame) const;
    /// The last frame with events (0 when there is none).
    int64_t get_lastFrame() const noexcept;
    /// Frames with events, ascending.
    const std::map<int64_t, std::vector<InputEvent>>& get_frames() const noexcept { return frames_; }

    /// The file text (one frame a line).
    std::string ToText() const;
    /// Reads a file text; `file` names it in errors. Any fault raises `FormatError`
    /// ("<file>: <json pointer>: <message>"): bad JSON, a member twice in one object, a wrong format,
    /// unknown members, names that are not keyboard key codes, numbers out of range, frames out of order.
    static InputScript Parse(std::string_view text, std::string_view file);
    /// Reads the file at `path`: `FileNotFoundError`, `IOError` (unreadable, not a regular file or too
    /// large), `FormatError`.
    static InputScript Read(const std::string& path);
    /// Writes the file text to `path` (atomically).
    void Write(const std::string& path) const;

    friend bool operator==(const InputScript&, const InputScript&) = default;

private:
    std::map<int64_t, std::vector<InputEvent>> frames_;
};

}  // namespace engine
