// The game executable boots the shipped content headless, and refuses broken content with the loader's
// message and a failing exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/base/File.h"
#include "engine/render/PngCodec.h"
#include "engine/render/RenderSurface.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 when there is no exit status to report: the pipe could not be opened, or the
// shell behind it did not exit normally. The output holds standard output and standard error
// together, in the order they reached the pipe.
struct Outcome {
    int code = -1;
    std::string output;
};

/// Runs the game with `arguments`, `environment` ("NAME=value ...") set for it. A run that blocks or
/// never ends is cut off after two minutes (exit 124), failing its test instead of hanging it.
Outcome RunGame(const std::string& arguments, const std::string& environment = "") {
    // The shell parses this line, so callers quote the paths inside `arguments` themselves. The
    // environment assignments stand before timeout, which passes them on to the game. With -k 5 a
    // game that survives the first signal is killed five seconds later.
    const std::string command =
        environment + " timeout -k 5 120 '" + GAME_BINARY + "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return outcome;
    }
    char buffer[4096];
    size_t read = 0;
    // The pipe is read to its end before pclose. A game with much output would otherwise block on
    // a full pipe or lose its reader. Appending by length keeps zero bytes in the output.
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        outcome.output.append(buffer, read);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code, and WEXITSTATUS only has a meaning after
    // WIFEXITED.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

/// The output without its information lines (the game root reports its start-up): what is left is a
/// warning or worse.
std::string WithoutInformation(const std::string& output) {
    std::istringstream lines(output);
    std::string rest;
    // getline strips the line break and the loop puts one back, so a last line without a break
    // gains one. Empty output stays empty, while a blank line remains as a line break and counts
    // as something left over.
    for (std::string line; std::getline(lines, line);) {
        // Only the start of a line is tested. A second line of a multi-line information message
        // lacks the prefix and is kept.
        if (!line.starts_with("Log: ")) {
            rest += line + "\n";
        }
    }
    return rest;
}

// A scratch folder with a copy of the shipped content, removed at the end.
class GameBinaryTest : public ::testing::Test {
protected:
    // The process id and the test name keep test processes running side by side out of each
    // other's folders. A folder left behind under the same name is deleted first. Creating the
    // data folder also creates the scratch folder itself, which has to exist before the copy
    // because fs::copy does not create missing parents.
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("game_binary_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data");
        fs::copy(CONTENT_DIR, folder_ / "content", fs::copy_options::recursive);
    }
    // This also runs after a failed ASSERT. remove_all deletes a symbolic link itself and does not
    // follow it, so the device link planted by one of the tests does no harm here.
    void TearDown() override { fs::remove_all(folder_); }

    // The paths are in single quotes for the shell. No frame count is included, so a test that
    // expects the game to run adds --frames to make it end.
    std::string Options() const {
        return "--headless --content-dir '" + (folder_ / "content").string() + "' --data-dir '" +
               (folder_ / "data").string() + "'";
    }
    // The stream is a temporary that closes at the end of the statement, so the new text is on
    // disk before the game starts. `file` is relative to the copied content, and the shipped
    // folder is not touched.
    void Replace(const std::string& file, const std::string& text) const {
        std::ofstream(folder_ / "content" / file, std::ios::trunc) << text;
    }
    // The stream buffer iterators copy every character, white space included, so Replace can put
    // the same text back. A file that cannot be opened gives an empty string.
    std::string Read(const std::string& file) const {
        std::ifstream in(folder_ / "content" / file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder_;
};

TEST_F(GameBinaryTest, TheShippedContentBootsAndRunsTenFrames) {
    const Outcome outcome = RunGame(Options() + " --frames 10");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // Exit code 0 is not enough: a single warning line in the output fails the test too.
    EXPECT_EQ(WithoutInformation(outcome.output), "");
}

TEST_F(GameBinaryTest, ACaptureIsAScreenSizedPngOfTheRequestedFrame) {
    const std::string shot = (folder_ / "shot.png").string();
    const Outcome outcome = RunGame(Options() + " --frames 10 --capture '5:" + shot + "'");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    engine::RenderSurface decoded;
    // The test stops here if the picture does not decode, since the size of an undecoded surface
    // proves nothing about the capture.
    ASSERT_TRUE(engine::PngCodec::Decode(engine::File::ReadAllBytes(shot), decoded));
    EXPECT_EQ(decoded.get_width(), 1280);
    EXPECT_EQ(decoded.get_height(), 720);
}

TEST_F(GameBinaryTest, CaptureOptionsAreChecked) {
    // One example for each way the option can be malformed: frame 0, no colon and path, a frame
    // that is not a number, and an empty path. Exit code 2 stands for a refused option, exit code
    // 1 for a run that failed.
    for (const char* bad : {"--capture 0:x.png", "--capture 3", "--capture a:x.png", "--capture 2:"}) {
        const Outcome outcome = RunGame(Options() + " " + bad);
        EXPECT_EQ(outcome.code, 2) << bad;
        EXPECT_NE(outcome.output.find("--capture"), std::string::npos) << outcome.output;
    }
    // Both numbers are well formed here, but frame 4 does not come in a run of 3 frames, so the
    // combination is refused like a malformed option.
    const Outcome late =
        RunGame(Options() + " --frames 3 --capture '4:" + (folder_ / "late.png").string() + "'");
    EXPECT_EQ(late.code, 2);
    EXPECT_NE(late.output.find("after the last frame 3"), std::string::npos) << late.output;
    // The folder 'none' does not exist. The option itself is valid, so this ends with 1 and not
    // with 2.
    const Outcome unwritable =
        RunGame(Options() + " --frames 2 --capture '1:" + (folder_ / "none/x.png").string() + "'");
    EXPECT_EQ(unwritable.code, 1);
}

TEST_F(GameBinaryTest, ABrokenSceneFailsWithTheLoadersMessage) {
    // The expected position 2:57 counts from 1: in the second line of this text the opening quote
    // of "NoSuchThing" is character 57. Changing the spacing or the name "A" moves it.
    Replace("scenes/main.scene.json",
            "{ \"format\": \"scene/1\",\n"
            "  \"objects\": [ { \"name\": \"A\", \"components\": [ { \"type\": \"NoSuchThing\" } ] } ] }\n");
    const Outcome outcome = RunGame(Options() + " --frames 10");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.output.find("game: scenes/main.scene.json:2:57: /objects/0/components/0/type: unknown "
                                  "component type 'NoSuchThing'\n"),
              std::string::npos)
        << outcome.output;
}

TEST_F(GameBinaryTest, ABrokenProjectFailsWithTheReadersMessage) {
    // Column 61 is the second of the two commas. The text is not valid JSON, so there is no
    // element to point at and the pointer between the last two colons is empty.
    Replace("project.json", "{ \"format\": \"project/1\", \"product\": \"P\", \"scenes\": [\"main\"],, }\n");
    const Outcome outcome = RunGame(Options());
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.output.find("game: project.json:1:61: : "), std::string::npos) << outcome.output;
}

TEST_F(GameBinaryTest, ContentFilesThatAreNotRegularFilesAreRefusedAtOnceWithOneLocatedMessage) {
    // Each entry would trouble a reader that simply opens the path: the device has no end, a pipe
    // without a writer blocks on opening, and a folder opens but cannot be read as a file. The
    // lambdas capture nothing, so they convert to the plain function pointer.
    const struct {
        const char* name;
        bool (*make)(const fs::path& path);
    } kinds[] = {
        {"a link to an endless device",
         [](const fs::path& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
        {"a named pipe", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"a folder", [](const fs::path& path) { return fs::create_directory(path); }},
    };
    for (const char* file : {"project.json", "scenes/main.scene.json"}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(file) + " as " + kind.name);
            const fs::path path = folder_ / "content" / file;
            const std::string saved = Read(file);
            // The regular file has to go first, because symlink, mkfifo and create_directory all
            // fail to make something at a path that is taken. Its text was saved just above.
            fs::remove(path);
            ASSERT_TRUE(kind.make(path));
            const Outcome outcome = RunGame(Options() + " --frames 3");
            // A game that hung on the file would be cut off by the time limit and return another
            // code than 1.
            EXPECT_EQ(outcome.code, 1) << outcome.output;
            // One "game:" line naming the file (a failed scene load also leaves its error in the log).
            int located = 0;
            std::istringstream lines(outcome.output);
            for (std::string line; std::getline(lines, line);) {
                located += line.rfind("game: ", 0) == 0 ? 1 : 0;
                // Every line of the output has to name the file, so an unrelated warning or
                // information line fails the test as well.
                EXPECT_NE(line.find(file), std::string::npos) << line;
            }
            EXPECT_EQ(located, 1) << outcome.output;
            // A sanitizer report can also end a process with code 1, so its text is ruled out
            // separately.
            EXPECT_EQ(outcome.output.find("Sanitizer"), std::string::npos) << outcome.output;
            // The planted entry is removed before the text is written back. Writing first would go
            // through the link into the device, or block on the pipe.
            fs::remove(path);
            Replace(file, saved);
        }
    }
}

TEST_F(GameBinaryTest, AnInputScriptPlaysAndABrokenOneIsRefusedWithItsMessage) {
    const fs::path script = folder_ / "script.json";
    // The stream closes at the end of the statement, before the game reads the script. The key
    // goes down in frame 2 and up in frame 3, and five frames leave room for both.
    std::ofstream(script)
        << R"({"format": "inputscript/1", "frames": [)"
        << R"({"frame": 2, "events": [{"key": "Escape", "down": true}, {"text": "x"}]},)"
        << R"({"frame": 3, "events": [{"attach": 1, "name": "Pad"}, {"key": "Escape", "down": false}]}]})";
    Outcome outcome = RunGame(Options() + " --frames 5 --input '" + script.string() + "'");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(WithoutInformation(outcome.output), "");

    // The same path is overwritten with a single wrong value: the key code is "Escape", as used
    // above, and "Esc" is refused.
    std::ofstream(script, std::ios::trunc)
        << R"({"format": "inputscript/1", "frames": [{"frame": 1, "events": [{"key": "Esc", "down": true}]}]})";
    outcome = RunGame(Options() + " --frames 5 --input '" + script.string() + "'");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.output.find("game: --input: " + script.string() +
                                  ": /frames/0/events/0/key: 'Esc' is not a keyboard key code\n"),
              std::string::npos)
        << outcome.output;
    // A script that does not exist fails before any frame, so no frame count is given. Only the
    // start of the message is checked.
    outcome = RunGame(Options() + " --input '" + (folder_ / "none.json").string() + "'");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.output.find("game: --input: "), std::string::npos) << outcome.output;
}

TEST_F(GameBinaryTest, TheWindowHostOpensPresentsAndClosesOnAVirtualDisplay) {
    // command -v fails when the tool is not on the path, and the test is then skipped instead of
    // failing.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // The display libraries keep connection state to the end of the process; leak checks (sanitizer
    // builds) would count it, so they are off for this run.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a '" + std::string(GAME_BINARY) +
                                "' --frames 5 --dt 0.02 --content-dir '" + (folder_ / "content").string() +
                                "' --data-dir '" + (folder_ / "data").string() + "' 2>&1";
    // The output goes to the test's own log instead of being captured, so only the exit status can
    // be checked. The command has no --headless, which is what makes the game open its window.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

TEST_F(GameBinaryTest, AWindowThatCannotOpenFallsBackToHeadless) {
    // The display library refuses windows wider than 16384 pixels; its dummy driver needs no display.
    // Its start-up keeps bus connection state to the end of the process, which leak checks would count.
    std::string project = Read("project.json");
    const size_t width = project.find("\"width\": 1280");
    // Without this stop a changed project file would make replace throw on the position npos.
    ASSERT_NE(width, std::string::npos);
    // 13 is the length of the text being replaced: 7 characters for the quoted key, the colon, the
    // space and 4 digits. A width of 20000 lies above the limit.
    project.replace(width, 13, "\"width\": 20000");
    Replace("project.json", project);
    // Options() is not used because it contains --headless. The game has to try the window first
    // and fall back by itself.
    const Outcome outcome = RunGame("--frames 3 --content-dir '" + (folder_ / "content").string() +
                                        "' --data-dir '" + (folder_ / "data").string() + "'",
                                    "ASAN_OPTIONS=detect_leaks=0 DISPLAY=:0 SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("running headless"), std::string::npos) << outcome.output;
}

TEST_F(GameBinaryTest, ABadOptionIsRefusedWithTheUsage) {
    // No folders are passed: "ten" is no number, and the command line is refused for that with the
    // usage text.
    const Outcome outcome = RunGame("--frames ten");
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.output.find("usage: game"), std::string::npos) << outcome.output;
}

}  // namespace
