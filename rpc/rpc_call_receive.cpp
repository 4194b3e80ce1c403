// The received request into the record: the header once the framing has found it, then the
// body once it is complete, with the lines that tell how the request came.
#include "base/log.h"
#include "base/text.h"
#include "rpc/rpc_call.h"
#include "rpc/rpc_call_text.h"

namespace qm {

namespace {

// Position of needle in header + content counted from 1, 0 when absent. Neither needle can
// span the empty line that ends the header.
std::size_t RequestPosition(std::string_view header, std::string_view content, std::string_view needle) {
  const std::size_t inHeader = Position(header, needle);
  if (inHeader != 0) return inHeader;
  const std::size_t inContent = Position(content, needle);
  return inContent == 0 ? 0 : header.size() + inContent;
}

}  // namespace

bool TRPCCall::ReceiveMessage(std::string_view bytes, const RequestFrame& frame) {
  // One call per connection: whatever follows a decoded one is refused.
  if (CallDecoded) return Refuse(bytes);
  if (frame.headerComplete && !HeaderReceived) TakeHeader(bytes, frame);
  switch (frame.status) {
    case FrameStatus::kIncomplete:
      return true;
    case FrameStatus::kRefused:
      return Refuse(bytes.substr(frame.headerSize));
    case FrameStatus::kTooLong:
      return RefuseLength(bytes.size() - frame.headerSize);
    case FrameStatus::kComplete:
      Content.assign(bytes.substr(frame.headerSize));
      return DecodeBody();
  }
  return false;
}

bool TRPCCall::Refuse(std::string_view bytes) {
  if (log_.DebugOrLog()) {
    std::string line = "Fehler: Receive Message unklar(";
    line.append(bytes);
    line +=
        ")  p1:" + Decimal(Position(bytes, kRequestLine)) + "   p2:" + Decimal(Position(bytes, kXmlStart));
    log_.LogMsg(line);
  }
  return false;
}

bool TRPCCall::RefuseLength(std::size_t bodyBytes) {
  if (log_.DebugOrLog()) {
    log_.LogMsg("Fehler: Falsche xml-Länge! length: " + Decimal(ContentLength) + "<>" + Decimal(bodyBytes));
  }
  return false;
}

void TRPCCall::TakeHeader(std::string_view bytes, const RequestFrame& frame) {
  Header.assign(bytes.substr(0, frame.headerSize));
  HeaderReceived = true;
  ContentLength = frame.fields.contentLength;
  ContentType = frame.fields.contentType;
  contentLengthText_ = frame.fields.contentLengthText;
  // Whether body bytes came with the header decides the lines of the decode.
  bodyWithHeader_ = bytes.size() > frame.headerSize;
  if (bodyWithHeader_) return;
  log_.DebugLine("... Header wurde empfangen");
  if (ContentLength == 0 && log_.DebugOrLog()) {
    log_.LogMsg("Fehler: \"Content-Length\" " + contentLengthText_ + " unklar");
  }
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
  if (CallDecoded) return true;
  if (log_.DebugOrLog()) {
    if (withHeader) {
      log_.LogMsg("Fehler(2): xmldecode(" + Content +
                  ")\r\nVariablen: p1:" + Decimal(RequestPosition(Header, Content, kRequestLine)) +
                  "   p2:" + Decimal(RequestPosition(Header, Content, kXmlStart)));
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
