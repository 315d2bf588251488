#include "translate/key_replacement.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/failure.h"

namespace qs {

namespace {

/// The first occurrence of the lower-case `key` in `text`, in any letter
/// case: the position of the text's lower-cased copy.
std::size_t find_key(std::string_view text, std::string_view key) {
  if (key.empty()) return std::string_view::npos;
  const std::size_t at = find_lower(text, key);
  return at == 0 ? std::string_view::npos : at - 1;
}

/// The storage a finished pass left over, for the next pass to build its
/// text in, so that passes over caption after caption do not allocate.
Text& spare_text() {
  static Text spare;
  return spare;
}

}  // namespace

bool holds_key(std::string_view text, std::string_view key) {
  return find_key(text, key) != std::string_view::npos;
}

KeyReplacement::KeyReplacement(Text& text, const KeyRule& rule)
    : text_(text), rule_(rule), done_(std::move(spare_text())), buffer_(std::move(text)) {
  done_.clear();
}

std::string_view KeyReplacement::rest() const {
  return std::string_view(buffer_).substr(rest_at_);
}

const FoundTag* KeyReplacement::next() {
  const std::string_view text = rest();
  const std::size_t at = find_key(text, rule_.key);
  if (at == std::string_view::npos) return nullptr;

  std::size_t end = 0;
  std::size_t value_end = 0;
  if (rule_.closing != '\0') {
    const std::size_t close = text.find(rule_.closing, at);
    if (close == std::string_view::npos) {
      if (rule_.unclosed_fails) throw Failure{failure::kBadArgument};
      end = value_end = text.size();
    } else {
      end = close + 1;
      value_end = close;
    }
  } else {
    end = std::min(at + rule_.length, text.size());
    value_end = end;
  }
  const std::size_t value_begin = at + rule_.key.size();
  const std::string_view value =
      value_end > value_begin ? text.substr(value_begin, value_end - value_begin) : std::string_view{};

  tag_at_ = at;
  tag_end_ = end;
  found_ = FoundTag{text.substr(at), value};
  return &found_;
}

void KeyReplacement::replace(std::string_view replacement) {
  // A replacement cut from the text itself (a tag's value) is copied first:
  // the text moves below.
  Text copy;
  const char* const begin = buffer_.data();
  const std::less<const char*> before;
  if (!before(replacement.data(), begin) && before(replacement.data(), begin + buffer_.size())) {
    copy = Text(replacement);
    replacement = copy;
  }
  const std::string_view text = rest();
  const std::size_t after = text.size() - tag_end_;
  if (done_.size() + tag_at_ + replacement.size() + after + rule_.appended.size() > kMaxTextLength) {
    throw Failure{failure::kBadArgument};
  }
  done_.append(text.substr(0, tag_at_));
  rest_at_ += tag_end_;
  buffer_.append(rule_.appended);
  put_before_rest(replacement);
  if (rule_.trim) trim();

  // A key that the replacement completes begins at most the key's length
  // less one before it: the next search starts there.
  const std::size_t back = std::min(done_.size(), rule_.key.size() - 1);
  put_before_rest(std::string_view(done_).substr(done_.size() - back));
  done_.resize(done_.size() - back);
}

void KeyReplacement::put_before_rest(std::string_view piece) {
  if (piece.size() <= rest_at_) {
    rest_at_ -= piece.size();
    if (!piece.empty()) std::memcpy(buffer_.data() + rest_at_, piece.data(), piece.size());
    return;
  }
  // Room at least as large as the rest, so that moving the rest is paid
  // for by the pieces that fill the room.
  const std::size_t length = buffer_.size() - rest_at_;
  const std::size_t room = std::max<std::size_t>(length + piece.size(), 64);
  Text grown;
  grown.reserve(room + piece.size() + length);
  grown.append(room, '\0');
  grown.append(piece);
  grown.append(buffer_, rest_at_, length);
  buffer_ = std::move(grown);
  rest_at_ = room;
}

void KeyReplacement::trim() {
  const bool leading = done_.empty() ? rest_at_ < buffer_.size() && buffer_[rest_at_] == ' '
                                     : done_.front() == ' ';
  if (leading) {
    const std::size_t first = done_.find_first_not_of(' ');
    if (first != Text::npos) {
      done_.erase(0, first);
    } else {
      done_.clear();
      while (rest_at_ < buffer_.size() && buffer_[rest_at_] == ' ') ++rest_at_;
    }
  }
  while (rest_at_ < buffer_.size() && buffer_.back() == ' ') buffer_.pop_back();
  if (rest_at_ == buffer_.size()) {
    while (!done_.empty() && done_.back() == ' ') done_.pop_back();
  }
}

void KeyReplacement::finish() {
  if (done_.empty() && rest_at_ == 0) {
    text_ = std::move(buffer_);
    spare_text() = std::move(done_);
    return;
  }
  done_.append(rest());
  text_ = std::move(done_);
  spare_text() = std::move(buffer_);
}

void remove_key(Text& text, const KeyRule& rule) {
  replace_key(text, rule, [](const FoundTag&) { return std::string_view{}; });
}

}  // namespace qs
