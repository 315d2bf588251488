// A whole conversion, for every output, of a script in a directory of its
// own. The input's lines before a line "==" are answers to the prompts
// (after the menu's, which names the output, for the four it offers; the
// others are named as the option form names them); the rest is the script. With
// no such line the whole input is the script and every prompt sees the end
// of its input.
//
// Checked on every run: the status is 0 or 1, the script is never changed,
// and nothing is left but files beside it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/conversion_state.h"
#include "driver/driver.h"
#include "fuzz_support.h"

using namespace qs;

namespace {

std::string g_directory;
int g_start_directory = -1;  // where the fuzzer reads and writes its files

void remove_directory() {
  if (g_directory.empty()) return;
  if (DIR* dir = opendir(g_directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((g_directory + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(g_directory.c_str());
}

std::string read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const char* path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fuzzing::require(out.good(), "the script is written");
}

/// Removes everything but the script, checking that only plain files were
/// made.
void clear_outputs() {
  DIR* dir = opendir(".");
  fuzzing::require(dir != nullptr, "the directory can be listed");
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "in.smi") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    struct stat st{};
    fuzzing::require(lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode),
                     "outputs are plain files");
    unlink(name.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/quillshift-fuzz-XXXXXX";
  fuzzing::require(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  g_directory = pattern;
  std::atexit(remove_directory);
  g_start_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fuzzing::require(g_start_directory >= 0, "the start directory opens");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::as_text(data, size);
  std::vector<std::string> answers;
  std::string_view script = bytes;
  std::size_t split = bytes.substr(0, 3) == "==\n" ? 0 : bytes.find("\n==\n");
  if (split != std::string_view::npos) {
    const std::string_view head = bytes.substr(0, split);
    script = bytes.substr(split == 0 ? 3 : split + 4);
    std::size_t from = 0;
    while (split != 0 && from <= head.size()) {
      const std::size_t end = std::min(head.find('\n', from), head.size());
      answers.emplace_back(head.substr(from, end - from));
      from = end + 1;
    }
  }
  // The conversion runs inside the directory, with the name typed bare.
  fuzzing::require(chdir(g_directory.c_str()) == 0, "chdir");
  write_all("in.smi", script);

  // The menu's four outputs, then those that the option form names alone.
  constexpr FormatCode kNamed[] = {FormatCode::kSrt, FormatCode::kWebVtt};
  for (int output = 1; output <= 6; ++output) {
    const bool on_menu = output <= 4;
    std::vector<std::string> dialogue;
    if (on_menu) dialogue.push_back(std::to_string(output));
    dialogue.insert(dialogue.end(), answers.begin(), answers.end());
    int status;
    {
      fuzzing::QuietConsole console(std::move(dialogue));
      Files files;
      ConversionState state(console, files);
      if (!on_menu) state.chosen_output = kNamed[output - 5];
      status = run_conversion(state, "in");
    }
    fuzzing::require(status == 0 || status == 1, "the status is 0 or 1");
    fuzzing::require(read_all("in.smi") == script, "the script is never changed");
    clear_outputs();
  }
  fuzzing::require(fchdir(g_start_directory) == 0, "fchdir");
  return 0;
}
