#pragma once
// WebVTT files as a real browser reads them: Debian's headless chromium
// loads each as the default subtitle track of a <video> and hands back the
// cues of the track.
#include <filesystem>
#include <string>
#include <vector>

namespace qs::testing {

/// A cue of a text track, as the browser's TextTrackCue gives it.
struct BrowserCue {
  long start_ms;         // startTime, rounded to the millisecond
  long end_ms;           // endTime, so rounded
  std::string id;        // the cue's identifier, "" without one
  std::string text;      // the `text` property: the cue's text as written, tags and references kept
  std::string shown;     // the text of getCueAsHTML(): tags gone, references decoded
  std::string settings;  // the settings that differ from the defaults, such as "line:0 align:start"
};

/// A track: whether it loaded (its `load` event fired) and its cues in the
/// browser's order (by start time).
struct BrowserTrack {
  bool loaded = false;
  std::vector<BrowserCue> cues;
};

/// Loads every file of `files` (WebVTT, read as UTF-8) in one run of
/// chromium, each as the track of a <video> of one page, and gives its track,
/// in the order of `files`. A track that fails to load, and a browser run
/// that fails or has not ended after `timeout_seconds` (then killed), add a
/// test failure naming the file or showing chromium's messages; such tracks
/// come back not loaded, without cues.
std::vector<BrowserTrack> browser_tracks(const std::vector<std::filesystem::path>& files,
                                         int timeout_seconds = 60);

}  // namespace qs::testing
