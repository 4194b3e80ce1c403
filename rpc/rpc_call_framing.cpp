// Framing of one request over however many blocks TCP cuts it into: the header up to the
// first empty line, then as many body bytes as Content-Length says. The checks and lines
// apply to the whole header and body once they are complete.
#include <algorithm>

#include "rpc/rpc_call.h"
#include "rpc/rpc_call_text.h"
#include "base/text.h"

namespace qm {

namespace {

constexpr std::string_view kRequestLine = "POST /RPC2 HTTP/1.0";
constexpr std::string_view kRequestLine11 = "POST /RPC2 HTTP/1.1";
constexpr std::string_view kXmlStart = "<?xml version=";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kContentLength = "Content-Length: ";
constexpr std::string_view kContentType = "Content-Type: ";

// Whether the bytes first + second begin with prefix, or could still once more bytes come.
bool CanBegin(std::string_view first, std::string_view second, std::string_view prefix) {
  const std::size_t n1 = std::min(first.size(), prefix.size());
  if (first.substr(0, n1) != prefix.substr(0, n1)) return false;
  const std::string_view more = prefix.substr(n1);
  const std::size_t n2 = std::min(second.size(), more.size());
  return second.substr(0, n2) == more.substr(0, n2);
}

// Position of needle in header + content counted from 1, 0 when absent. Neither needle can
// span the empty line that ends the header.
std::size_t RequestPosition(std::string_view header, std::string_view content, std::string_view needle) {
  const std::size_t inHeader = Position(header, needle);
  if (inHeader != 0) return inHeader;
  const std::size_t inContent = Position(content, needle);
  return inContent == 0 ? 0 : header.size() + inContent;
}

}  // namespace

bool TRPCCall::ReceiveMessage(std::string_view block) {
  switch (phase_) {
    case Phase::kHeader:
      return TakeHeaderBytes(block);
    case Phase::kBody:
      return TakeBodyBytes(block);
    case Phase::kDecoded:
    case Phase::kRefused:
      break;
  }
  return Refuse(block, {});
}

bool TRPCCall::Refuse(std::string_view first, std::string_view second) {
  // Collected bytes that are refused are never kept: nothing more is buffered for this exchange.
  if (log_.DebugOrLog()) {
    std::string bytes(first);
    bytes.append(second);
    log_.LogMsg("Fehler: Receive Message unklar(" + bytes + ")  p1:" + Decimal(Position(bytes, kRequestLine)) +
                "   p2:" + Decimal(Position(bytes, kXmlStart)));
  }
  phase_ = Phase::kRefused;
  std::string().swap(pending_);
  return false;
}

bool TRPCCall::RefuseLength(std::size_t bodyBytes) {
  if (log_.DebugOrLog()) {
    log_.LogMsg("Fehler: Falsche xml-Länge! length: " + Decimal(ContentLength) + "<>" +
                Decimal(static_cast<std::int64_t>(bodyBytes)));
  }
  phase_ = Phase::kRefused;
  std::string().swap(pending_);
  return false;
}

bool TRPCCall::TakeHeaderBytes(std::string_view block) {
  if (pending_.size() < kRequestLine.size() && !CanBegin(pending_, block, kRequestLine) &&
      !(tolerant_ && CanBegin(pending_, block, kRequestLine11))) {
    return Refuse(pending_, block);
  }

  // Search only the new bytes and the three before them, so that many small blocks stay linear.
  std::size_t end = std::string_view::npos;  // end of the empty line in pending_ + block
  const std::size_t overlap = std::min<std::size_t>(pending_.size(), kHeaderEnd.size() - 1);
  if (overlap > 0) {
    std::string joint = pending_.substr(pending_.size() - overlap);
    joint.append(block.substr(0, kHeaderEnd.size() - 1));
    const std::size_t at = joint.find(kHeaderEnd);
    if (at != std::string::npos) end = pending_.size() - overlap + at + kHeaderEnd.size();
  }
  if (end == std::string_view::npos && pending_.size() < kMaxHeader) {
    const std::size_t at = block.substr(0, kMaxHeader - pending_.size()).find(kHeaderEnd);
    if (at != std::string_view::npos) end = pending_.size() + at + kHeaderEnd.size();
  }
  if (end == std::string_view::npos || end > kMaxHeader) {
    if (end == std::string_view::npos && pending_.size() + block.size() <= kMaxHeader) {
      pending_.append(block);
      return true;
    }
    return Refuse(pending_, block);
  }

  const std::size_t fromBlock = end - pending_.size();
  Header = std::move(pending_);
  Header.append(block.substr(0, fromBlock));
  pending_.clear();
  const std::string_view rest = block.substr(fromBlock);
  HeaderReceived = true;
  phase_ = Phase::kBody;
  bodyWithHeader_ = !rest.empty();
  if (tolerant_) {
    ReadHeaderFieldsTolerant();
  } else {
    ReadHeaderFields();
  }
  if (!bodyWithHeader_) {
    log_.DebugLine("... Header wurde empfangen");
    if (ContentLength == 0 && log_.DebugOrLog()) {
      log_.LogMsg("Fehler: \"Content-Length\" " + contentLengthText_ + " unklar");
    }
  }
  if (ContentLength > kMaxContentLength) return RefuseLength(rest.size());
  return rest.empty() || TakeBodyBytes(rest);
}

void TRPCCall::ReadHeaderFields() {
  const std::string_view header(Header);
  const std::size_t length = header.find(kContentLength);
  // The value runs to the end of the header, so any line after it spoils the number.
  contentLengthText_ =
      length == std::string_view::npos ? std::string() : std::string(Trim(header.substr(length + kContentLength.size())));
  ContentLength = ParseInt32(contentLengthText_).value_or(0);

  const std::size_t type = header.find(kContentType);
  const std::size_t typeEnd = type + kContentType.size();
  ContentType = type == std::string_view::npos || length == std::string_view::npos || length < typeEnd
                    ? std::string()
                    : std::string(Trim(header.substr(typeEnd, length - typeEnd)));
}

void TRPCCall::ReadHeaderFieldsTolerant() {
  contentLengthText_.clear();
  ContentType.clear();
  bool haveType = false;
  bool haveLength = false;
  // The header ends with an empty line, so the request line has its line end.
  std::string_view rest(Header);
  rest.remove_prefix(rest.find("\r\n") + 2);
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
      if (haveLength) contentLengthText_ += ", ";
      contentLengthText_ += value;
      haveLength = true;
    } else if (!haveType && EqualsLowered(name, "content-type")) {
      ContentType = value;
      haveType = true;
    }
  }
  ContentLength = ParseInt32(contentLengthText_).value_or(0);
}

bool TRPCCall::TakeBodyBytes(std::string_view block) {
  if (pending_.size() < kXmlStart.size() && !CanBegin(pending_, block, kXmlStart)) {
    return Refuse(pending_, block);
  }
  // Content-Length 0 or below can never match: decode at once what is there.
  const std::size_t expected = ContentLength > 0 ? static_cast<std::size_t>(ContentLength) : 0;
  if (pending_.size() + block.size() < std::max(kXmlStart.size(), expected)) {
    pending_.append(block);
    return true;
  }
  Content = std::move(pending_);
  Content.append(block);
  pending_.clear();
  return DecodeBody();
}

bool TRPCCall::DecodeBody() {
  const bool withHeader = bodyWithHeader_;
  bodyWithHeader_ = false;  // a later body is one that comes after a stored header
  if (withHeader) {
    log_.DebugLine("... Header mit content wurde empfangen ... xmldecode");
    if (ContentLength == 0 && log_.DebugOrLog()) {
      log_.LogMsg("Fehler(2): \"Content-Length\" " + contentLengthText_ + " unklar");
    }
  } else {
    log_.DebugLine("... content wurde empfangen ... xmldecode");
  }

  CallDecoded = xmldecode();
  if (CallDecoded) {
    phase_ = Phase::kDecoded;
    return true;
  }
  if (log_.DebugOrLog()) {
    if (withHeader) {
      log_.LogMsg("Fehler(2): xmldecode(" + Content + ")\r\nVariablen: p1:" +
                  Decimal(RequestPosition(Header, Content, kRequestLine)) + "   p2:" +
                  Decimal(RequestPosition(Header, Content, kXmlStart)));
      log_.LogMsg("Header:\r\n" + Header);
      log_.LogMsg("Content:\r\n" + Content);
    } else {
      log_.LogMsg("Fehler: xmldecode(" + Content + ")  p1:" + Decimal(Position(Content, kRequestLine)) +
                  "   p2:" + Decimal(Position(Content, kXmlStart)));
    }
  }
  return false;  // still awaiting a body: a later one is decoded afresh
}

}  // namespace qm
