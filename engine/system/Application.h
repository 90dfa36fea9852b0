// Facts about the running application and the host's requests to it: folders, platform, language,
// focus, frame rate and quitting.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/LogType.h"
#include "engine/system/RuntimePlatform.h"
#include "engine/system/SystemLanguage.h"

namespace engine {

/// Process-wide; main thread only unless a member says otherwise. The host sets what it knows at
/// start-up; tests set what a case needs and the statics reset puts the defaults back.
class Application {
public:
    /// The folder the program writes into (`PersistentDataFolder`; when the host set none, the one
    /// resolved for `productName`), created with its parents on first use. Raises
    /// `InvalidOperationError` without a folder or product name, `IOError` when it cannot be created.
    static std::string get_persistentDataPath();

    /// The read-only folder of the game's own data files: the install tree's content/streaming,
    /// found beside the running program unless the host sets another.
    static std::string get_streamingAssetsPath();
    static void set_streamingAssetsPath(std::string value);

    /// `DesktopPlayer` unless configured; tests choose the phone or download platform.
    static RuntimePlatform get_platform();
    static void set_platform(RuntimePlatform value);

    /// Never the editor.
    static constexpr bool get_isEditor() noexcept { return false; }
    /// Always playing.
    static constexpr bool get_isPlaying() noexcept { return true; }

    /// Whether the window has the input focus (true until the host reports otherwise).
    static bool get_isFocused();
    static void set_isFocused(bool value);

    /// Frames per second the host paces to; -1 (the default) leaves pacing to the host.
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t value);

    /// Whether the game keeps running while unfocused (false by default).
    static bool get_runInBackground();
    static void set_runInBackground(bool value);

    /// The build's version text (host configuration; "1.0" until set).
    static const std::string& get_version();
    static void set_version(std::string value);
    /// The product name (the project's `product`; empty until the host sets it).
    static const std::string& get_productName();
    static void set_productName(std::string value);
    /// The company name (host configuration; empty).
    static const std::string& get_companyName();
    static void set_companyName(std::string value);

    /// The user's language: the configured one, else the language environment's (read once).
    static SystemLanguage get_systemLanguage();
    /// Configures the language, overriding the environment.
    static void set_systemLanguage(SystemLanguage value);

    /// Asks the frame loop to end after the current frame. Any thread.
    static void Quit();
    /// Whether `Quit` was called (the frame loop reads it at the end of each frame). Any thread.
    static bool IsQuitRequested();

    /// Raised with (condition, stackTrace, type) for every log entry, on the thread that wrote it,
    /// so handlers must be thread-safe. Stack texts come with errors, assertions and exceptions when
    /// the log core captures them. An entry a handler writes is not raised again. The log core's
    /// statics reset removes the handlers.
    static Event<const std::string&, const std::string&, LogType>& get_logMessageReceived();

    /// Back to the defaults, nothing configured and no quit requested.
    static void Reset();
};

}  // namespace engine
