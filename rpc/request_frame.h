#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

constexpr std::string_view kRequestLine = "POST /RPC2 HTTP/1.0";
constexpr std::string_view kXmlStart = "<?xml version=";

// Caps of one request: beyond them it is refused, and nothing more of it is kept.
constexpr std::size_t kMaxRequestHeader = std::size_t{64} * 1024;
constexpr std::int32_t kMaxContentLength = 1024 * 1024;

// The header fields the framing and the call record go by.
struct HeaderFields {
  // The Content-Length value as the log lines quote it.
  std::string contentLengthText;
  // 0 when the text is no number.
  std::int32_t contentLength = 0;
  std::string contentType;
};

// The fields of a complete header. Strict: the print server's form, Content-Type right before
// Content-Length as the last line, names byte for byte. Tolerant: names in any case and order,
// any blank after the colon.
HeaderFields ReadHeaderFields(std::string_view header, bool tolerant);

enum class FrameStatus {
  kIncomplete,
  // The header and at least Content-Length bytes of body; the body runs to the end of the bytes.
  kComplete,
  // No request: a wrong first line, no empty line within the header cap, a body not XML.
  kRefused,
  // Content-Length beyond the cap.
  kTooLong,
};

// Where the request of one connection stands in the bytes received on it. The connection keeps
// it beside the bytes; FrameRequest keeps nothing of its own.
struct RequestFrame {
  FrameStatus status = FrameStatus::kIncomplete;
  // The header has come, among these bytes or before them.
  bool headerComplete = false;
  // The header's size through its empty line when it is among these bytes: the body begins there.
  std::size_t headerSize = 0;
  HeaderFields fields;
  // How many of the bytes have been searched for the empty line.
  std::size_t scanned = 0;
};

// One look at the bytes received so far, after more have come: only the new ones are searched
// again. Once the frame is complete or refused its bytes are done with, and the bytes given next
// are the ones that came after them: after a refusal they are refused too, after a complete
// request they are framed as another body in its place (whether one is taken is the call
// record's matter). Returns frame.status.
FrameStatus FrameRequest(std::string_view bytes, RequestFrame& frame, bool tolerant);

}  // namespace qm
