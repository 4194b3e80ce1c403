#pragma once

#include <string>
#include <string_view>

#include "rpc/request_frame.h"

namespace qm {

// The bytes of one connection's request as its reads bring them, and what the framing has found
// in them: the only copy of them the program keeps.
class RequestBytes {
 public:
  explicit RequestBytes(bool tolerant) : tolerant_(tolerant) {}

  // The bytes of one read. A read that completes or refuses the request by itself is framed
  // where it lies, not copied: its bytes must stay put until the call record has taken them.
  void Add(std::string_view block);
  // What has come of the request, the last read's bytes at the end.
  std::string_view Bytes() const { return bytes_; }
  const RequestFrame& Frame() const { return frame_; }
  // The call record has taken what it needs of a complete or refused request: its bytes go.
  void Release();

 private:
  bool tolerant_;
  RequestFrame frame_;
  std::string kept_;
  std::string_view bytes_;
};

}  // namespace qm
