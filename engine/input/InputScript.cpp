// Input scripts: the frame table and its JSON file form, read strictly.
#include "engine/input/InputScript.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/NumberText.h"
#include "engine/object/JsonFieldReader.h"
#include "engine/object/JsonFieldWriter.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Scripts nest five deep; anything far deeper is not a script.
constexpr int kMaxDepth = 32;

// Checked reads of one script document, each fault naming the file and the value's pointer.
class ScriptReader {
public:
    // Copies the name, so messages don't depend on the caller's view staying alive.
    explicit ScriptReader(std::string_view file) : file_(file) {}

    // An empty pointer means the whole document and is shown as "/". Since this never returns, the
    // readers below need no fallback value after calling it.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& message) const {
        throw FormatError(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
    }

    void RequireObject(const Json& value, const std::string& pointer, std::string_view what) const {
        if (!value.is_object()) {
            Fail(pointer, "expected " + std::string(what) + ", found " + DescribeJson(value));
        }
    }

    // Refuses members outside the allowed list, so a misspelled name is an error instead of being
    // ignored. It says nothing about members that are absent; `Member` finds those. The callers
    // have already made sure the value is an object.
    void CheckKeys(const Json& value, const std::string& pointer,
                   std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, item] : value.items()) {
            bool known = false;
            for (std::string_view name : allowed) {
                known = known || key == name;
            }
            if (!known) {
                Fail(JsonPointerChild(pointer, key), "unknown member '" + key + "'");
            }
        }
    }

    // The check has to come first, because indexing a const JSON object with an absent key is
    // undefined in nlohmann. The result refers into `value`, so it lasts only as long as the
    // document does.
    const Json& Member(const Json& value, const std::string& pointer, const char* key) const {
        if (!value.contains(key)) {
            Fail(pointer, std::string("missing member '") + key + "'");
        }
        return value[key];
    }

    // Reads a whole number within min to max, both included. `max` must not be negative, since it
    // is also compared as an unsigned number.
    int64_t ReadInteger(const Json& value, const std::string& pointer, int64_t min, int64_t max) const {
        const auto outOfRange = [&] {
            Fail(pointer, "expected an integer from " + NumberText::Format(min) + " to " +
                              NumberText::Format(max) + ", found " + value.dump());
        };
        // Goes by how the number is written: 3 is an integer, but 3.0 is a floating-point number
        // and is refused.
        if (!value.is_number_integer()) {
            Fail(pointer, "expected an integer, found " + DescribeJson(value));
        }
        // The parser stores non-negative integers as unsigned, so large ones are compared before
        // the conversion to signed. Without this, 18446744073709551615 would turn into -1 and
        // could pass as a small number or be reported wrongly.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max)) {
            outOfRange();
        }
        const int64_t number =
            value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : value.get<int64_t>();
        if (number < min || number > max) {
            outOfRange();
        }
        return number;
    }

    bool ReadBool(const Json& value, const std::string& pointer) const {
        if (!value.is_boolean()) {
            Fail(pointer, "expected true or false, found " + DescribeJson(value));
        }
        return value.get<bool>();
    }

    std::string ReadString(const Json& value, const std::string& pointer) const {
        if (!value.is_string()) {
            Fail(pointer, "expected a string, found " + DescribeJson(value));
        }
        return value.get<std::string>();
    }

    // A finite number that fits a float, optionally within [min, max].
    float ReadFloat(const Json& value, const std::string& pointer, double min = -3.4e38,
                    double max = 3.4e38) const {
        // Integers are accepted too, so an axis value may be written 1 as well as 1.0.
        if (!value.is_number()) {
            Fail(pointer, "expected a number, found " + DescribeJson(value));
        }
        const double number = value.get<double>();
        // The limits are tested on the double, before it is narrowed. The default limits lie just
        // inside the range of a float, so the cast below can't overflow to infinity. NaN would
        // slip through both comparisons, which is why `isfinite` is asked as well.
        if (!std::isfinite(number) || number < min || number > max) {
            Fail(pointer, "expected a number from " + NumberText::FormatG15(min) + " to " +
                              NumberText::FormatG15(max) + ", found " + value.dump());
        }
        return static_cast<float>(number);
    }

    // The length must match exactly, which lets the callers index the result without checking.
    // Each number is read with its own index in the pointer, so a bad second coordinate is
    // reported at element 1 and not at the array.
    std::vector<float> ReadFloats(const Json& value, const std::string& pointer, size_t count) const {
        if (!value.is_array() || value.size() != count) {
            Fail(pointer, "expected an array of " + NumberText::Format(static_cast<int64_t>(count)) +
                              " numbers, found " + DescribeJson(value));
        }
        std::vector<float> numbers;
        for (size_t i = 0; i < count; ++i) {
            numbers.push_back(ReadFloat(value[i], JsonPointerChild(pointer, i)));
        }
        return numbers;
    }

    Vector2 ReadVector2(const Json& value, const std::string& pointer) const {
        const std::vector<float> v = ReadFloats(value, pointer, 2);
        return Vector2(v[0], v[1]);
    }

    Vector3 ReadVector3(const Json& value, const std::string& pointer) const {
        const std::vector<float> v = ReadFloats(value, pointer, 3);
        return Vector3(v[0], v[1], v[2]);
    }

    // Turns one object into one event. The first naming member found, in the order tested here,
    // decides the kind, and `CheckKeys` then refuses whatever that kind doesn't use. An object
    // with both "key" and "mouse" is therefore taken as a key event and fails on "mouse"; neither
    // is dropped silently.
    InputEvent ReadEvent(const Json& value, const std::string& at) const {
        RequireObject(value, at, "an event object");
        const auto member = [&](const char* key) { return JsonPointerChild(at, key); };
        if (value.contains("key")) {
            CheckKeys(value, at, {"key", "down"});
            const std::string name = ReadString(value["key"], member("key"));
            KeyCode key = KeyCode::None;
            // None is a valid name in the table but no key, so it is refused separately. Codes
            // from `kFirstMouseKey` up are refused because mouse and joystick buttons have event
            // kinds of their own.
            if (!EnumTryParseName(name, key) || key == KeyCode::None ||
                static_cast<int32_t>(key) >= kFirstMouseKey) {
                Fail(member("key"), "'" + name + "' is not a keyboard key code");
            }
            return InputEvent::Key(key, ReadBool(Member(value, at, "down"), member("down")));
        }
        if (value.contains("mouse")) {
            CheckKeys(value, at, {"mouse"});
            return InputEvent::MouseMove(ReadVector2(value["mouse"], member("mouse")));
        }
        if (value.contains("mouseButton")) {
            CheckKeys(value, at, {"mouseButton", "down"});
            // The range is checked on 64 bits first, so the cast to 32 bits loses nothing. The
            // same holds for the ids and indices below.
            const auto button = static_cast<int32_t>(
                ReadInteger(value["mouseButton"], member("mouseButton"), 0, kMouseButtonCount - 1));
            return InputEvent::MouseButton(button, ReadBool(Member(value, at, "down"), member("down")));
        }
        if (value.contains("touch")) {
            CheckKeys(value, at, {"touch", "phase", "position"});
            const auto finger =
                static_cast<int32_t>(ReadInteger(value["touch"], member("touch"), 0, INT32_MAX));
            const std::string phaseName = ReadString(Member(value, at, "phase"), member("phase"));
            TouchPhase phase = TouchPhase::Began;
            // An event reports a change, and a stationary touch has none, so that phase is refused
            // although its name parses.
            if (!EnumTryParseName(phaseName, phase) || phase == TouchPhase::Stationary) {
                Fail(member("phase"), "'" + phaseName + "' is not Began, Moved, Ended or Canceled");
            }
            return InputEvent::TouchAt(finger, phase,
                                       ReadVector2(Member(value, at, "position"), member("position")));
        }
        if (value.contains("text")) {
            CheckKeys(value, at, {"text"});
            return InputEvent::Text(ReadString(value["text"], member("text")));
        }
        if (value.contains("attach")) {
            CheckKeys(value, at, {"attach", "name"});
            const auto id =
                static_cast<int32_t>(ReadInteger(value["attach"], member("attach"), 0, INT32_MAX));
            return InputEvent::JoystickAttach(id, ReadString(Member(value, at, "name"), member("name")));
        }
        if (value.contains("detach")) {
            CheckKeys(value, at, {"detach"});
            return InputEvent::JoystickDetach(
                static_cast<int32_t>(ReadInteger(value["detach"], member("detach"), 0, INT32_MAX)));
        }
        if (value.contains("joystick")) {
            const auto id =
                static_cast<int32_t>(ReadInteger(value["joystick"], member("joystick"), 0, INT32_MAX));
            // Two kinds share "joystick", and the presence of "button" tells them apart. Anything
            // else is read as an axis event, so an object with "joystick" alone fails with the
            // missing member 'axis', and one with both "button" and "axis" fails on "axis" as
            // unknown.
            if (value.contains("button")) {
                CheckKeys(value, at, {"joystick", "button", "down"});
                const auto button = static_cast<int32_t>(
                    ReadInteger(value["button"], member("button"), 0, kJoystickButtonCount - 1));
                return InputEvent::JoystickButton(id, button,
                                                  ReadBool(Member(value, at, "down"), member("down")));
            }
            CheckKeys(value, at, {"joystick", "axis", "value"});
            const auto axis = static_cast<int32_t>(
                ReadInteger(Member(value, at, "axis"), member("axis"), 0, kJoystickAxisCount - 1));
            // A value outside -1 to 1 stops the read; it is not clamped.
            return InputEvent::JoystickAxis(
                id, axis, ReadFloat(Member(value, at, "value"), member("value"), -1.0, 1.0));
        }
        if (value.contains("gyro")) {
            CheckKeys(value, at, {"gyro"});
            const Json& gyro = value["gyro"];
            const std::string g = member("gyro");
            RequireObject(gyro, g, "a gyroscope reading");
            CheckKeys(gyro, g, {"userAcceleration", "gravity", "attitude"});
            // Four numbers in the order `EventJson` writes them: x, y, z, w. Their length isn't
            // checked or normalised.
            const std::vector<float> q =
                ReadFloats(Member(gyro, g, "attitude"), JsonPointerChild(g, "attitude"), 4);
            // C++ leaves the order of these arguments open, so when both vectors are bad, either
            // one may be the one reported.
            return InputEvent::GyroscopeReading(
                ReadVector3(Member(gyro, g, "userAcceleration"), JsonPointerChild(g, "userAcceleration")),
                ReadVector3(Member(gyro, g, "gravity"), JsonPointerChild(g, "gravity")),
                Quaternion(q[0], q[1], q[2], q[3]));
        }
        // An empty object ends up here too.
        Fail(at,
             "not an input event (expected key, mouse, mouseButton, touch, text, attach, detach, joystick "
             "or gyro)");
    }

private:
    std::string file_;
};

// A float pushed as it is would be widened to double, and 0.1f would print as 0.10000000149011612;
// hence the conversion.
Json Floats(std::initializer_list<float> values) {
    Json list = Json::array();
    for (float v : values) {
        list.push_back(ShortestJsonFloat(v));
    }
    return list;
}

// The reverse of `ReadEvent`: member names and the order of array elements must stay the same in
// both, or written scripts no longer parse. Values are written unchecked, so an event has to be
// within the ranges `ReadEvent` accepts for its text to be read back. The ordered JSON type keeps
// members in the order they are set here.
Json EventJson(const InputEvent& event) {
    Json json = Json::object();
    switch (event.type) {
        case InputEventType::Key:
            json["key"] = EnumName(event.key);
            json["down"] = event.down;
            break;
        case InputEventType::MouseMove:
            json["mouse"] = Floats({event.position.x, event.position.y});
            break;
        case InputEventType::MouseButton:
            json["mouseButton"] = event.index;
            json["down"] = event.down;
            break;
        case InputEventType::Touch:
            json["touch"] = event.index;
            json["phase"] = EnumName(event.phase);
            json["position"] = Floats({event.position.x, event.position.y});
            break;
        case InputEventType::Text:
            json["text"] = event.text;
            break;
        case InputEventType::JoystickAttach:
            json["attach"] = event.joystick;
            json["name"] = event.text;
            break;
        case InputEventType::JoystickDetach:
            json["detach"] = event.joystick;
            break;
        case InputEventType::JoystickButton:
            json["joystick"] = event.joystick;
            json["button"] = event.index;
            json["down"] = event.down;
            break;
        case InputEventType::JoystickAxis:
            json["joystick"] = event.joystick;
            json["axis"] = event.index;
            json["value"] = ShortestJsonFloat(event.value);
            break;
        case InputEventType::Gyroscope: {
            Json gyro = Json::object();
            gyro["userAcceleration"] =
                Floats({event.userAcceleration.x, event.userAcceleration.y, event.userAcceleration.z});
            gyro["gravity"] = Floats({event.gravity.x, event.gravity.y, event.gravity.z});
            gyro["attitude"] =
                Floats({event.attitude.x, event.attitude.y, event.attitude.z, event.attitude.w});
            json["gyro"] = std::move(gyro);
            break;
        }
    }
    // A type outside the table leaves the object empty, which `ReadEvent` refuses.
    return json;
}

}  // namespace

// Frames count from 1; 0 is kept free to mean "no frame yet" in `get_lastFrame` and `Parse`.
// Frames may be added in any order.
void InputScript::Add(int64_t frame, InputEvent event) {
    if (frame < 1) {
        throw ArgumentOutOfRangeError("InputScript::Add: frame '" + NumberText::Format(frame) +
                                      "' is before the first frame (1)");
    }
    // Indexing creates the list at a frame's first event. Later events go to the end, so those of
    // one frame keep the order in which they were added.
    frames_[frame].push_back(std::move(event));
}

// A frame without events yields one shared empty list, so the caller gets a valid reference either
// way and the lookup adds no entry. Adding to the same frame later changes the list the caller
// holds.
const std::vector<InputEvent>& InputScript::EventsOf(int64_t frame) const {
    static const std::vector<InputEvent> none;
    const auto found = frames_.find(frame);
    return found == frames_.end() ? none : found->second;
}

// The frames are kept sorted, so the last entry has the highest number. An empty script gives 0,
// which is before any frame that can be added.
int64_t InputScript::get_lastFrame() const noexcept {
    return frames_.empty() ? 0 : frames_.rbegin()->first;
}

// The outer object is put together by hand so that each frame takes exactly one line, while the
// JSON library writes the frame itself. Frames come out in ascending order, as `Parse` demands.
std::string InputScript::ToText() const {
    std::string text = "{\"format\": \"" + std::string(kFormatKind) + "/" +
                       NumberText::Format(kFormatVersion) + "\", \"frames\": [";
    bool first = true;
    for (const auto& [frame, events] : frames_) {
        Json entry = Json::object();
        entry["frame"] = frame;
        entry["events"] = Json::array();
        for (const InputEvent& event : events) {
            entry["events"].push_back(EventJson(event));
        }
        // The comma goes before each entry but the first, since JSON allows none after the last.
        text += first ? "\n  " : ",\n  ";
        // An indent of -1 keeps the entry on one line. With the replace handler, invalid UTF-8 in
        // typed text or a joystick name becomes the replacement character; the default handler
        // would throw. Such text reads back changed.
        text += entry.dump(-1, ' ', false, Json::error_handler_t::replace);
        first = false;
    }
    text += "\n]}\n";
    return text;
}

// Works in two passes: the JSON is parsed whole, with depth and repeated members checked on the
// way, and then the tree is walked into a script. The first fault throws, so a caller gets the
// complete script or none. `file` serves only to name the source in messages.
InputScript InputScript::Parse(std::string_view text, std::string_view file) {
    const ScriptReader reader(file);
    Json root;
    // The members seen so far in each open object (the parser alone would keep the last of two alike).
    std::vector<std::set<std::string>> members;
    try {
        // A fault raised in this callback is a `FormatError`, not a JSON exception, so it passes
        // the catch below with its own message.
        root = Json::parse(text.begin(), text.end(), [&](int depth, Json::parse_event_t event, Json& parsed) {
            if (depth > kMaxDepth) {
                reader.Fail("", "nested deeper than " + NumberText::Format(kMaxDepth));
            }
            // `members` works as a stack, with one set for each object still open. A key is
            // checked against the innermost set, so {"frame": 1, "frame": 2} fails, while two
            // neighbouring frame objects may each have a "frame".
            if (event == Json::parse_event_t::object_start) {
                members.emplace_back();
            } else if (event == Json::parse_event_t::object_end) {
                members.pop_back();
            } else if (event == Json::parse_event_t::key &&
                       !members.back().insert(parsed.get<std::string>()).second) {
                reader.Fail("", "member '" + parsed.get<std::string>() + "' appears twice in one object");
            }
            // Returning false would make the parser drop the value from the document.
            return true;
        });
    } catch (const Json::exception& error) {
        // Syntax errors are rethrown as the same kind of error as the other faults, with the file
        // named.
        reader.Fail("", std::string("not JSON: ") + error.what());
    }
    reader.RequireObject(root, "", "an input script object");
    reader.CheckKeys(root, "", {"format", "frames"});
    const std::string format = reader.ReadString(reader.Member(root, "", "format"), "/format");
    const std::string expected = std::string(kFormatKind) + "/" + NumberText::Format(kFormatVersion);
    // The whole text must match, kind and version together. It is tested before the frames, so a
    // script of another version is refused for its format and not for some detail inside a frame.
    if (format != expected) {
        reader.Fail("/format", "expected '" + expected + "', found '" + format + "'");
    }
    const Json& frames = reader.Member(root, "", "frames");
    if (!frames.is_array()) {
        reader.Fail("/frames", "expected an array of frames, found " + DescribeJson(frames));
    }
    InputScript script;
    // Starting from 0 lets the first entry be any frame from 1 up.
    int64_t previous = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string at = JsonPointerChild("/frames", i);
        const Json& entry = frames[i];
        reader.RequireObject(entry, at, "a frame object");
        reader.CheckKeys(entry, at, {"frame", "events"});
        const int64_t frame = reader.ReadInteger(reader.Member(entry, at, "frame"),
                                                 JsonPointerChild(at, "frame"), 1, INT64_MAX);
        // Frame numbers must rise strictly, though gaps are fine: 1, 3, 7 passes, and 1, 3, 3
        // fails at the second 3. Without this check `Add` would quietly merge the two lists.
        if (frame <= previous) {
            reader.Fail(JsonPointerChild(at, "frame"), "frame " + NumberText::Format(frame) +
                                                           " does not come after frame " +
                                                           NumberText::Format(previous));
        }
        previous = frame;
        const Json& events = reader.Member(entry, at, "events");
        const std::string eventsAt = JsonPointerChild(at, "events");
        if (!events.is_array()) {
            reader.Fail(eventsAt, "expected an array of events, found " + DescribeJson(events));
        }
        // A frame with an empty list is accepted but leaves no trace in the script. With an event
        // in frame 1 and none in frame 5, `get_lastFrame` gives 1, and `ToText` writes frame 1
        // alone.
        for (size_t k = 0; k < events.size(); ++k) {
            // The frame is already known to be at least 1, so the range check in `Add` can't fail
            // here.
            script.Add(frame, reader.ReadEvent(events[k], JsonPointerChild(eventsAt, k)));
        }
    }
    return script;
}

// `bytes` has to outlive the call to `Parse`, which sees it through a view. The script keeps its
// own strings, so nothing refers to the buffer afterwards. The path doubles as the name shown in
// faults.
InputScript InputScript::Read(const std::string& path) {
    const std::vector<uint8_t> bytes = File::ReadAllBytes(path, kMaxFileBytes);
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

// The text is complete before the file is touched, so a failure while building it leaves an
// existing file as it was.
void InputScript::Write(const std::string& path) const {
    File::WriteAllText(path, ToText());
}

}  // namespace engine
