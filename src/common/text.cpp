#include "common/text.h"

#include <algorithm>
#include <cstring>

#include "common/failure.h"

namespace qs {

Text lower_case(std::string_view text) {
  Text out;
  lower_case_into(text, out);
  return out;
}

void lower_case_into(std::string_view text, Text& out) {
  out.assign(text);
  for (char& c : out) c = lower_byte(c);
}

Text upper_case(std::string_view text) {
  Text out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::size_t find_text(std::string_view text, std::string_view key, std::size_t start) {
  if (start < 1) start = 1;
  if (start > text.size() + 1) return 0;
  const std::size_t at = text.find(key, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

bool contains(std::string_view text, std::string_view key) {
  return text.find(key) != std::string_view::npos;
}

std::size_t find_lower(std::string_view text, std::string_view key, std::size_t start) {
  if (start < 1) start = 1;
  if (start > text.size() + 1) return 0;
  if (key.empty()) return start;
  const char first = key.front();
  // The lower-cased copy holds no capital, so a key with one is never found.
  if (first >= 'A' && first <= 'Z') return 0;
  if (key.size() > text.size()) return 0;
  const bool letter = first >= 'a' && first <= 'z';
  const char capital = static_cast<char>(first - (letter ? 0x20 : 0));
  const char* const data = text.data();
  const std::size_t last = text.size() - key.size();  // the last place a match can begin
  // Keys are mostly looked for where they stand first (a SYNC tag opens
  // its line), so that place is tried before any search.
  if (start - 1 <= last && starts_with_lower(text.substr(start - 1), key)) return start;
  bool missed = false;  // a place with the first byte did not match
  for (std::size_t i = start - 1; i <= last; ++i) {
    if (letter) {
      while (i <= last && data[i] != first && data[i] != capital) ++i;
      if (i > last) return 0;
    } else {
      // After a miss a few bytes are looked at in place first: where the
      // first byte comes thick and fast ("<<<<"), a library call for each
      // would cost more than the look.
      std::size_t near = i;
      if (missed) {
        near = i + 8 <= last ? i + 8 : last + 1;
        while (i < near && data[i] != first) ++i;
      }
      if (i == near) {
        if (i > last) return 0;
        const void* hit = std::memchr(data + i, first, last - i + 1);
        if (hit == nullptr) return 0;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      }
    }
    std::size_t j = 1;
    while (j < key.size() && lower_byte(data[i + j]) == key[j]) ++j;
    if (j == key.size()) return i + 1;
    missed = true;
  }
  return 0;
}

bool contains_lower(std::string_view text, std::string_view key) {
  return find_lower(text, key) != 0;
}

Text mid_text(std::string_view text, long start, long length) {
  if (start < 1 || length < 0) throw Failure{failure::kBadArgument};
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return Text{};
  return Text(text.substr(from, static_cast<std::size_t>(length)));
}

Text mid_text(std::string_view text, long start) {
  if (start < 1) throw Failure{failure::kBadArgument};
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return Text{};
  return Text(text.substr(from));
}

Text left_text(std::string_view text, long length) {
  if (length < 0) throw Failure{failure::kBadArgument};
  return Text(text.substr(0, static_cast<std::size_t>(length)));
}

Text right_text(std::string_view text, long length) {
  if (length < 0) throw Failure{failure::kBadArgument};
  const auto n = static_cast<std::size_t>(length);
  return n >= text.size() ? Text(text) : Text(text.substr(text.size() - n));
}

void append_text(Text& text, std::string_view piece) {
  if (text.size() + piece.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
  text.append(piece);
}

Text join_text(std::initializer_list<std::string_view> pieces) {
  std::size_t total = 0;
  for (auto p : pieces) total += p.size();
  if (total > kMaxTextLength) throw Failure{failure::kBadArgument};
  Text out;
  out.reserve(total);
  for (auto p : pieces) out.append(p);
  return out;
}

Text blanks(std::size_t count) { return Text(count, ' '); }

Text list_text(std::span<const std::string_view> items, std::string_view last_joint) {
  Text list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && i + 1 == items.size()) {
      list.append(" ").append(last_joint).append(" ");
    } else if (i > 0) {
      list.append(", ");
    }
    list.append(items[i]);
  }
  return list;
}

namespace {

bool is_control_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

/// The C escape of a control byte: a letter where C has one, else three
/// octal digits.
void append_escape(Text& out, char c) {
  out += '\\';
  switch (c) {
    case '\a': out += 'a'; return;
    case '\b': out += 'b'; return;
    case '\t': out += 't'; return;
    case '\n': out += 'n'; return;
    case '\v': out += 'v'; return;
    case '\f': out += 'f'; return;
    case '\r': out += 'r'; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

Text quoted_name(std::string_view name) {
  if (std::find_if(name.begin(), name.end(), is_control_byte) == name.end()) return Text(name);
  Text out = "'";
  bool escaping = false;  // inside a $'...' run
  for (const char c : name) {
    if (is_control_byte(c)) {
      if (!escaping) out += "'$'";
      escaping = true;
      append_escape(out, c);
      continue;
    }
    if (c == '\'') {
      // Ends the quoted part (or the $'...' run) and opens the next.
      out += "'\\''";
    } else {
      if (escaping) out += "''";
      out += c;
    }
    escaping = false;
  }
  out += '\'';
  return out;
}

}  // namespace qs
