/*
 * Gives the tests that drive the real program under Xvfb their steps. They copy the built program,
 * read files, and count colours in a screenshot crop with ImageMagick's convert. They run vesk
 * check through a shell pipe and open a stored site, either by a click at a fixed window position
 * or through the accessibility tree. A login is detected by polling the pyftpdlib server's log for
 * its "logged in" line. A failing step reports with ADD_FAILURE and returns empty or false, so the
 * caller can stop.
 */
#include "tests/pages/site_on_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace pagetest {

using mainwindow::testing::FirstLine;

std::string CopyProgramInto(const std::string& folder, const std::string& appDir) {
    const std::string program = folder + "zantrope";
    // With default options copy_file raises an error when `program` already exists, so each test
    // needs a fresh folder.
    std::filesystem::copy_file(appDir + "/zantrope", program);
    return program;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // When the file could not be opened, nothing is inserted and the result stays "".
    text << in.rdbuf();
    return text.str();
}

int Colours(const std::string& png, const std::string& crop) {
    // '%k' prints the number of distinct colours; +repage drops the crop's page offset. Empty
    // output gives -1, and any other non-numeric text makes stoi throw.
    const std::string text =
        FirstLine("convert '" + png + "' -crop " + crop + " +repage -format '%k' info:");
    return text.empty() ? -1 : std::stoi(text);
}

std::string VeskCheck(const std::string& path) {
    const std::string command =
        mainwindow::testing::ShellQuoted(std::string(ZANTROPE_BIN_DIR) + "/vesk") + " check " +
        mainwindow::testing::ShellQuoted(path) + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "vesk check could not be started";
    char buffer[4096];
    // Reads the pipe to its end in 4096-byte pieces.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A failed run that printed something returns its output; only a silent failure gets the
    // status message.
    if (status != 0 && output.empty())
        return "vesk check ended with status " + std::to_string(status);
    return output;
}

bool WaitForLogin(const ftptest::PyftpdlibServer& server, const std::string& user,
                  std::chrono::seconds limit) {
    const std::string line = "USER '" + user + "' logged in.";
    return mainwindow::testing::WaitFor(
        [&] { return ReadText(server.LogPath()).find(line) != std::string::npos; }, limit);
}

std::string OpenStoredSite(const mainwindow::testing::ProgramOnXvfb& x,
                           const ftptest::PyftpdlibServer& server, const std::string& user) {
    const std::string id =
        x.FindWindow("Zantrope FREE Edition", mainwindow::testing::kProgramStartLimit);
    if (id.empty()) {
        ADD_FAILURE() << "no window appeared; " << x.ProgramOutput();
        return {};
    }
    // The pauses pace the window's painting and listing; nothing is timed.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The stored site is the site list's second icon, after "NewFTPSite".
    if (!x.Run("mousemove --window " + id + " 481 123 click --repeat 2 --delay 80 1")) {
        ADD_FAILURE() << "the double click on the site failed";
        return {};
    }
    if (!WaitForLogin(server, user)) {
        ADD_FAILURE() << "the page did not log in";
        return {};
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the listing follows the login
    return id;
}

bool OpenListedSite(const mainwindow::testing::ProgramOnXvfb& x,
                    const ftptest::PyftpdlibServer& server, const std::string& site,
                    const std::string& user) {
    if (!DoubleClickListedSite(x, site))
        return false;
    if (!WaitForLogin(server, user)) {
        ADD_FAILURE() << "the page did not log in";
        return false;
    }
    return true;
}

bool DoubleClickListedSite(const mainwindow::testing::ProgramOnXvfb& x, const std::string& site) {
    using mainwindow::testing::Control;
    if (x.FindWindow("Zantrope FREE Edition", mainwindow::testing::kProgramStartLimit).empty()) {
        ADD_FAILURE() << "no window appeared; " << x.ProgramOutput();
        return false;
    }
    const Control item = Control::Of("list item", site);
    // Clicks again on each poll until the item's states report "selected", for up to 30 s.
    const bool selected = mainwindow::testing::WaitFor(
        [&] {
            x.Click(item);
            return x.States(item).find("selected") != std::string::npos;
        },
        std::chrono::seconds(30));
    if (!selected) {
        ADD_FAILURE() << "the site could not be selected\n" << x.Dump();
        return false;
    }
    if (!x.Click(item, std::chrono::seconds(60), 1, 2)) {
        ADD_FAILURE() << "the double click on the site failed";
        return false;
    }
    return true;
}

}  // namespace pagetest
