#include "rpc/request_bytes.h"

namespace qm {

void RequestBytes::Add(std::string_view block) {
  if (frame_.status != FrameStatus::kIncomplete) {
    // A complete or refused request is done with: what follows is framed on its own.
    Release();
  } else if (frame_.headerSize > 0) {
    // The call record took the header at the last look: only the body goes on.
    if (bytesKept_) kept_.erase(0, frame_.headerSize);
    frame_.headerSize = 0;
  }
  bytesKept_ = !kept_.empty();
  if (bytesKept_) {
    kept_.append(block);
    bytes_ = kept_;
  } else {
    bytes_ = block;
  }
  if (FrameRequest(bytes_, frame_, tolerant_) != FrameStatus::kIncomplete || bytesKept_) return;
  // Most requests come in one read, most others as the header and then the body: only what a
  // later look needs is copied, and a complete header is not.
  kept_.assign(bytes_.substr(frame_.headerSize));
}

void RequestBytes::ReadHandedOn() {
  if (!bytesKept_) bytes_ = {};
}

void RequestBytes::Release() {
  std::string().swap(kept_);
  bytes_ = {};
  bytesKept_ = false;
}

}  // namespace qm
