// Installing: cmake --install puts the program and its manual page under the
// prefix, the manual renders without a warning and documents every option,
// and the set-up script explains itself where it cannot install.
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/testing.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_command;
using testing::TempDir;
using testing::write_file;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Install, PutsTheProgramAndItsManualUnderThePrefix) {
  TempDir prefix;
  int status = -1;
  const std::string log = run_command(quoted(QS_CMAKE) + " --install " + quoted(QS_BUILD_DIR) +
                                          " --prefix " + quoted(prefix.path()) + " 2>&1",
                                      &status);
  ASSERT_EQ(0, status) << log;

  const fs::path binary = prefix.path() / "bin/quillshift";
  const fs::path manual = prefix.path() / "share/man/man1/quillshift.1";
  ASSERT_TRUE(fs::exists(binary));
  EXPECT_NE(fs::perms::none, fs::status(binary).permissions() & fs::perms::owner_exec);
  EXPECT_EQ("quillshift 1.30\n", run_command(quoted(binary) + " --version", &status));
  EXPECT_EQ(0, status);
  ASSERT_TRUE(fs::exists(manual));
  EXPECT_EQ(read_file(fs::path(QS_SOURCE_DIR) / "man/quillshift.1"), read_file(manual));

  // Both manual checkers of Debian find nothing to warn about.
  EXPECT_EQ("", run_command("mandoc -T lint -W warning " + quoted(manual) + " 2>&1", &status));
  EXPECT_EQ(0, status);
  const std::string page =
      run_command("MANWIDTH=80 man --warnings -E UTF-8 -l " + quoted(manual) + " 2>" +
                      quoted(prefix / "warnings"),
                  &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("", read_file(prefix / "warnings"));
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FORMATS", "FILES",
                              "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(std::string::npos, page.find("\n" + std::string(section) + "\n")) << section;
  }

  // Every long option of the help is in the manual.
  const std::string help = run_command(quoted(binary) + " --help", &status);
  std::set<std::string> options;
  const std::regex long_option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), long_option);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  EXPECT_GE(options.size(), 12u);
  for (const std::string& option : options) {
    EXPECT_NE(std::string::npos, page.find(option)) << option;
  }
}

TEST(Install, SetUpWithoutRootOrSudoPrintsTheCommand) {
  // A PATH where nothing is installed, the user is not root, and there is no
  // sudo; apt-get leaves a mark if it is run at all.
  TempDir bin;
  write_file(bin / "id", "#!/bin/sh\necho 1000\n");
  write_file(bin / "dpkg-query", "#!/bin/sh\nexit 1\n");
  write_file(bin / "apt-get", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
  for (const char* tool : {"id", "dpkg-query", "apt-get"}) chmod((bin / tool).c_str(), 0755);
  for (const std::string tool : {"bash", "grep", "dirname", "touch"}) {
    std::string real = run_command("command -v " + tool);
    real.erase(real.find('\n'));
    fs::create_symlink(real, bin.path() / tool);
  }
  int status = -1;
  const std::string err =
      run_command("PATH=" + quoted(bin.path()) + " /usr/bin/env bash " +
                      quoted(fs::path(QS_SOURCE_DIR) / "scripts/install-deps.sh") + " --tests 2>&1",
                  &status);
  EXPECT_EQ(3, status) << err;
  // Every package is missing here: the list names them all, the build's
  // first, and the command installs exactly that list.
  const std::vector<std::string> lines = lines_of(err);
  ASSERT_EQ(3u, lines.size()) << err;
  const std::string listed = "install-deps.sh: missing packages: ";
  ASSERT_EQ(0u, lines[0].rfind(listed, 0)) << err;
  const std::string packages = lines[0].substr(listed.size());
  EXPECT_EQ(0u, packages.rfind("cmake g++ make pkg-config libgtest-dev ", 0)) << err;
  EXPECT_EQ("install-deps.sh: not root and no sudo; as root, run:", lines[1]);
  EXPECT_EQ("  apt-get update && apt-get install -y --no-install-recommends " + packages, lines[2]);
  EXPECT_FALSE(fs::exists(bin.path() / "ran"));
}

}  // namespace
}  // namespace qs
