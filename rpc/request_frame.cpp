// Framing of one request over however many reads TCP cuts it into: the header up to the first
// empty line, then as many body bytes as Content-Length says.
#include "rpc/request_frame.h"

#include <algorithm>

#include "base/text.h"
#include "rpc/rpc_call_text.h"

namespace qm {

namespace {

constexpr std::string_view kRequestLine11 = "POST /RPC2 HTTP/1.1";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kContentLength = "Content-Length: ";
constexpr std::string_view kContentType = "Content-Type: ";

// Whether bytes begin with prefix, or could still once more bytes come.
bool CanBegin(std::string_view bytes, std::string_view prefix) {
  const std::size_t n = std::min(bytes.size(), prefix.size());
  return bytes.substr(0, n) == prefix.substr(0, n);
}

HeaderFields ReadStrict(std::string_view header) {
  HeaderFields fields;
  const std::size_t length = header.find(kContentLength);
  // The value runs to the end of the header, so any line after it spoils the number.
  if (length != std::string_view::npos)
    fields.contentLengthText = Trim(header.substr(length + kContentLength.size()));
  fields.contentLength = ParseInt32(fields.contentLengthText).value_or(0);

  const std::size_t type = header.find(kContentType);
  const std::size_t typeEnd = type + kContentType.size();
  if (type != std::string_view::npos && length != std::string_view::npos && length >= typeEnd) {
    fields.contentType = Trim(header.substr(typeEnd, length - typeEnd));
  }
  return fields;
}

HeaderFields ReadTolerant(std::string_view header) {
  HeaderFields fields;
  bool haveType = false;
  bool haveLength = false;
  // The header ends with an empty line, so the request line has its line end.
  std::string_view rest = header.substr(header.find("\r\n") + 2);
  while (!rest.empty()) {
    const std::size_t eol = rest.find("\r\n");
    const std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsLowered(name, "content-length")) {
      // Repeated lines are joined as one field value; such a value is no number.
      if (haveLength) fields.contentLengthText += ", ";
      fields.contentLengthText += value;
      haveLength = true;
    } else if (!haveType && EqualsLowered(name, "content-type")) {
      fields.contentType = value;
      haveType = true;
    }
  }
  fields.contentLength = ParseInt32(fields.contentLengthText).value_or(0);
  return fields;
}

void FrameHeader(std::string_view bytes, RequestFrame& frame, bool tolerant) {
  if (!CanBegin(bytes, kRequestLine) && !(tolerant && CanBegin(bytes, kRequestLine11))) {
    frame.status = FrameStatus::kRefused;
    return;
  }
  // The empty line can end only among the new bytes, so the search starts three before them.
  const std::size_t from =
      frame.scanned > kHeaderEnd.size() - 1 ? frame.scanned - (kHeaderEnd.size() - 1) : 0;
  const std::size_t at = bytes.substr(0, kMaxRequestHeader).find(kHeaderEnd, from);
  if (at == std::string_view::npos) {
    if (bytes.size() > kMaxRequestHeader) frame.status = FrameStatus::kRefused;
    frame.scanned = bytes.size();
    return;
  }
  frame.headerComplete = true;
  frame.headerSize = at + kHeaderEnd.size();
  frame.fields = ReadHeaderFields(bytes.substr(0, frame.headerSize), tolerant);
  if (frame.fields.contentLength > kMaxContentLength) frame.status = FrameStatus::kTooLong;
}

void FrameBody(std::string_view body, RequestFrame& frame) {
  if (!CanBegin(body, kXmlStart)) {
    frame.status = FrameStatus::kRefused;
    return;
  }
  // Content-Length 0 or below can never match: the decoding is left to tell.
  const std::size_t expected =
      frame.fields.contentLength > 0 ? static_cast<std::size_t>(frame.fields.contentLength) : 0;
  if (body.size() >= std::max(kXmlStart.size(), expected)) frame.status = FrameStatus::kComplete;
}

}  // namespace

HeaderFields ReadHeaderFields(std::string_view header, bool tolerant) {
  return tolerant ? ReadTolerant(header) : ReadStrict(header);
}

FrameStatus FrameRequest(std::string_view bytes, RequestFrame& frame, bool tolerant) {
  switch (frame.status) {
    case FrameStatus::kRefused:
    case FrameStatus::kTooLong:
      frame.status = FrameStatus::kRefused;
      frame.headerSize = 0;
      return frame.status;
    case FrameStatus::kComplete:
      frame.status = FrameStatus::kIncomplete;
      frame.headerSize = 0;
      break;
    case FrameStatus::kIncomplete:
      break;
  }
  if (!frame.headerComplete) {
    FrameHeader(bytes, frame, tolerant);
    if (frame.status != FrameStatus::kIncomplete || !frame.headerComplete) return frame.status;
  }
  FrameBody(bytes.substr(frame.headerSize), frame);
  return frame.status;
}

}  // namespace qm
