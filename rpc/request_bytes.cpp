#include "rpc/request_bytes.h"

namespace qm {

void RequestBytes::Add(std::string_view block) {
  // The bytes of a complete or refused request are done with: what follows is framed on its own.
  if (frame_.status != FrameStatus::kIncomplete) Release();
  if (kept_.empty()) {
    bytes_ = block;
  } else {
    kept_.append(block);
    bytes_ = kept_;
  }
  // Most requests come in one read: only one still waiting for more is copied.
  if (FrameRequest(bytes_, frame_, tolerant_) == FrameStatus::kIncomplete && kept_.empty()) {
    kept_.assign(block);
    bytes_ = kept_;
  }
}

void RequestBytes::Release() {
  std::string().swap(kept_);
  bytes_ = {};
}

}  // namespace qm
