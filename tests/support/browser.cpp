// WebVTT files as headless chromium reads them (browser.h).
//
// The files are copied, as t0.vtt, t1.vtt, ..., into a fresh directory
// beside a page with a <video> per file, each with its file as the default
// (so showing) subtitle track; a <video> without a source still loads a
// showing track. The page's script waits for every track's load or error
// event and writes one line per track and per cue into a <pre>, each text
// percent-encoded (encodeURIComponent), so that the dumped DOM carries it
// in plain ASCII. chromium runs once, with `--dump-dom`: it prints the page
// when the virtual time budget is spent, the page's own time-out (which
// settles the tracks still waiting) falling within it. A file:// page loads
// its tracks only with --allow-file-access-from-files; --no-sandbox lets it
// run as root, as CI does.
#include "support/browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "support/testing.h"

namespace qs::testing {
namespace {

// Virtual milliseconds: the page settles every track after kPageTimeoutMs,
// and chromium dumps the page after kVirtualBudgetMs. Virtual time runs on
// while the page is idle, so a run takes what loading takes, not these.
constexpr int kPageTimeoutMs = 20000;
constexpr int kVirtualBudgetMs = 30000;

std::string page(std::size_t tracks) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>tracks</title></head><body>\n";
  for (std::size_t i = 0; i < tracks; ++i) {
    html += "<video><track default kind=\"subtitles\" srclang=\"en\" src=\"t" + std::to_string(i) +
            ".vtt\"></video>\n";
  }
  html += "<pre id=\"cues\"></pre>\n<script>\n";
  html += R"js(const tracks = Array.from(document.querySelectorAll('track'));
const lines = [];
const settled = tracks.map(() => false);
let waiting = tracks.length;
const encoded = (text) => encodeURIComponent(String(text).toWellFormed());
const settings = (cue) => {
  const parts = [];
  if (cue.vertical !== '') parts.push('vertical:' + cue.vertical);
  if (cue.line !== 'auto') parts.push('line:' + cue.line + (cue.snapToLines ? '' : '%'));
  if (cue.position !== 'auto') parts.push('position:' + cue.position + '%');
  if (cue.size !== 100) parts.push('size:' + cue.size + '%');
  if (cue.align !== 'center') parts.push('align:' + cue.align);
  return parts.join(' ');
};
const settle = (i, state) => {
  if (settled[i]) return;
  settled[i] = true;
  lines.push(['track', i, state].join('\t'));
  if (state === 'loaded') {
    for (const cue of Array.from(tracks[i].track.cues)) {
      lines.push(['cue', i, Math.round(cue.startTime * 1000), Math.round(cue.endTime * 1000),
                  encoded(cue.id), encoded(cue.text), encoded(cue.getCueAsHTML().textContent),
                  encoded(settings(cue))].join('\t'));
    }
  }
  if (--waiting === 0) {
    lines.push('end');
    document.getElementById('cues').textContent = lines.join('\n');
  }
};
tracks.forEach((track, i) => {
  track.addEventListener('load', () => settle(i, 'loaded'));
  track.addEventListener('error', () => settle(i, 'error'));
  if (track.readyState === HTMLTrackElement.LOADED) settle(i, 'loaded');
  if (track.readyState === HTMLTrackElement.ERROR) settle(i, 'error');
});
)js";
  html += "setTimeout(() => tracks.forEach((track, i) => settle(i, 'timeout')), " +
          std::to_string(kPageTimeoutMs) + ");\n</script>\n</body></html>\n";
  return html;
}

std::string percent_decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

struct Run {
  bool timed_out = false;
  int status = -1;  // the exit status, or 128 + the signal
};

// Runs `args` in its own process group, standard output to `out` and
// standard error to `err`, HOME set to `home`; kills the group when it has
// not ended after `timeout_seconds`.
Run run_with_timeout(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                     const std::string& home, int timeout_seconds) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int in_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    setenv("HOME", home.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Run run;
  if (pid < 0) return run;
  setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int raw = 0;
  while (waitpid(pid, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      run.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &raw, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return run;
}

// The last lines of chromium's messages, for a failure.
std::string tail(const std::string& text) {
  std::size_t from = text.size();
  for (int lines = 0; lines < 15 && from > 0; ++lines) {
    from = text.rfind('\n', from - 1);
    if (from == std::string::npos) {
      from = 0;
      break;
    }
  }
  return text.substr(from);
}

}  // namespace

std::vector<BrowserTrack> browser_tracks(const std::vector<std::filesystem::path>& files,
                                         int timeout_seconds) {
  std::vector<BrowserTrack> tracks(files.size());
  if (files.empty()) return tracks;
  TempDir dir;
  for (std::size_t i = 0; i < files.size(); ++i) {
    write_file(dir / ("t" + std::to_string(i) + ".vtt"), read_file(files[i]));
  }
  write_file(dir / "page.html", page(files.size()));
  const std::vector<std::string> args = {
      "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
      "--allow-file-access-from-files", "--no-first-run", "--mute-audio",
      "--user-data-dir=" + (dir / "profile"),
      "--virtual-time-budget=" + std::to_string(kVirtualBudgetMs), "--dump-dom",
      "file://" + (dir / "page.html")};
  const Run run = run_with_timeout(args, dir / "dom", dir / "messages", dir.path().string(), timeout_seconds);
  const std::string dom = read_file(dir / "dom");
  const std::string messages = read_file(dir / "messages");
  if (run.timed_out) {
    ADD_FAILURE() << "chromium had not read the tracks after " << timeout_seconds
                  << " s and was stopped; its last messages:\n"
                  << tail(messages);
    return tracks;
  }
  const std::string open = "<pre id=\"cues\">";
  const std::size_t begin = dom.find(open);
  const std::size_t end = begin == std::string::npos ? begin : dom.find("</pre>", begin);
  if (run.status != 0 || end == std::string::npos) {
    ADD_FAILURE() << "chromium (status " << run.status << ") gave no page of tracks; its last messages:\n"
                  << tail(messages);
    return tracks;
  }
  std::vector<std::string> states(files.size(), "missing from the page");
  bool complete = false;
  std::istringstream in(dom.substr(begin + open.size(), end - begin - open.size()));
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> field = fields(line);
    if (field.size() == 1 && field[0] == "end") complete = true;
    if (field.size() < 3) continue;
    const std::size_t index = std::stoul(field[1]);
    if (index >= files.size()) continue;
    if (field[0] == "track") {
      states[index] = field[2];
      tracks[index].loaded = field[2] == "loaded";
    } else if (field[0] == "cue" && field.size() == 8) {
      tracks[index].cues.push_back({std::stol(field[2]), std::stol(field[3]), percent_decoded(field[4]),
                                    percent_decoded(field[5]), percent_decoded(field[6]),
                                    percent_decoded(field[7])});
    }
  }
  if (!complete) ADD_FAILURE() << "chromium's page of tracks is incomplete:\n" << dom.substr(begin, 2000);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (tracks[i].loaded) continue;
    ADD_FAILURE() << "chromium did not load " << files[i].string() << " as a WebVTT track ("
                  << (states[i] == "error" ? "error event: not WebVTT, or unreadable" : states[i]) << ")";
  }
  return tracks;
}

}  // namespace qs::testing
