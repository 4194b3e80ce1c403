#pragma once

#include <string>
#include <string_view>

#include "rpc/request_frame.h"

namespace qm {

// The bytes of one connection's request as its reads bring them, and what the framing has found
// in them: the only copy of them the program keeps, and only of what a later look still needs.
class RequestBytes {
 public:
  explicit RequestBytes(bool tolerant) : tolerant_(tolerant) {}

  // The bytes of one read, framed with what came before. The read's own bytes are framed where
  // they lie, not copied: they must stay put until the call record has taken what it needs.
  void Add(std::string_view block);
  // What the call record has not taken yet, the last read's bytes at the end: from the start of
  // the request, or from its body once the record has the header.
  [[nodiscard]] std::string_view Bytes() const { return bytes_; }
  [[nodiscard]] const RequestFrame& Frame() const { return frame_; }
  // The call record has taken what it needs of a complete or refused request: its bytes go.
  void Release();
  // The read has been handed on while the request is incomplete: no view into its bytes stays,
  // for the next read of any connection may overwrite them; what a later look needs is kept.
  void ReadHandedOn();

 private:
  bool tolerant_;
  RequestFrame frame_;
  std::string kept_;
  std::string_view bytes_;
  // bytes_ is kept_, a header among them included.
  bool bytesKept_ = false;
};

}  // namespace qm
