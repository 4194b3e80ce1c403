#include "rpc/rpc_call_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace qm {

CutScanner::CutScanner(std::string_view text, std::string_view open, std::string_view close)
    : text_(text), open_(open), close_(close), keep_(std::max(open.size(), close.size()) - 1) {}

std::size_t CutScanner::Find(std::string_view needle) const {
  if (!carry_.empty()) {
    // Only an occurrence that starts in the carried bytes needs the joined view.
    std::string joint = carry_;
    joint.append(text_.substr(pos_, needle.size() - 1));
    const std::size_t at = joint.find(needle);
    if (at < carry_.size()) return at;
  }
  const std::size_t at = text_.find(needle, pos_);
  return at == std::string_view::npos ? at : carry_.size() + (at - pos_);
}

std::optional<std::string_view> CutScanner::Next() {
  if (done_) return std::nullopt;
  const std::size_t b = Find(open_);
  const std::size_t c = b == std::string_view::npos ? b : Find(close_);
  if (c == std::string_view::npos || c <= b) {
    done_ = true;
    return std::nullopt;
  }
  // Neither marker lies wholly in the carried bytes (each was searched first), so the bytes
  // between them and the cut's end lie in text_.
  const std::size_t carried = carry_.size();
  const std::size_t from = b + open_.size();
  const std::string_view between =
      c < from ? std::string_view() : text_.substr(pos_ + (from - carried), c - from);

  // The kept bytes are the working copy before b; carry their tail.
  if (b <= carried) {
    carry_.resize(b);
  } else if (b - carried >= keep_) {
    carry_.assign(text_.substr(pos_ + (b - carried) - keep_, keep_));
  } else {
    carry_.append(text_.substr(pos_, b - carried));
  }
  if (carry_.size() > keep_) carry_.erase(0, carry_.size() - keep_);
  pos_ += c + close_.size() - carried;
  return between;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  // from_chars takes a minus but no plus; a plus must be followed by a digit.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::size_t Position(std::string_view text, std::string_view needle) {
  const std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace qm
