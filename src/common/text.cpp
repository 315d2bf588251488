#include "common/text.h"

#include "common/failure.h"

namespace qs {

Text lower_case(std::string_view text) {
  Text out(text);
  // Branch-free, so that the compiler can do many bytes at a time.
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(byte | (static_cast<unsigned char>(byte - 'A') < 26 ? 0x20 : 0));
  }
  return out;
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

}  // namespace qs
