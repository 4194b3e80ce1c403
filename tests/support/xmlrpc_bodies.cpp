/*
 * Builds XML-RPC requests and replies by joining strings, so that their bytes, line ends included,
 * are fixed. The request bodies go through Call, which puts the method name and the finished
 * parameters into the common frame. Texts pass through BinaryValue and Base64, names through
 * Escaped. RequestHeader gives a header alone, HttpReply a header and body together; both state
 * the body's length in bytes.
 */
#include "tests/support/xmlrpc_bodies.h"

#include <charconv>
#include <cstddef>
#include <string>

#include "base/version.h"

namespace qm::test {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One pass over the input, so the ampersand of an inserted entity is not escaped again. Quotes
// stay as they are, which suits element text but not attribute values.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The client's Binary value: the encoded text broken after every 76 characters, each line ended.
std::string BinaryValue(std::string_view data) {
  const std::string encoded = Base64(data);
  std::string lines;
  // 60 bytes of data encode to 80 characters, so one line of 76 and one of 4. Empty data gives no
  // line.
  for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\n";
  return "<value><base64>\n" + lines + "</base64></value>\n";
}

std::string Decimal(std::size_t n) {
  // A 64-bit number has at most 20 digits, so to_chars cannot run out of room. It writes no
  // terminator, hence the end pointer.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  return std::string(digits, end);
}

std::string Param(const std::string& value) { return "<param>\n" + value + "</param>\n"; }

std::string Call(std::string_view method, const std::string& params) {
  return "<?xml version='1.0'?>\n<methodCall>\n<methodName>" + std::string(method) +
         "</methodName>\n<params>\n" + params + "</params>\n</methodCall>\n";
}

}  // namespace

std::string Base64(std::string_view data) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes form a 24-bit number, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19,
    // 22, 5 and 46, so "TWFu". The casts keep bytes from 0x80 up from being sign-extended over
    // their neighbours.
    const unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                       (static_cast<unsigned char>(data[i + 1]) << 8) |
                       static_cast<unsigned char>(data[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  // One byte left gives two characters and two pad signs, two bytes give three and one: "M"
  // becomes "TQ==", "Ma" becomes "TWE=".
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string NopBody() { return Call("nop", ""); }

std::string QuitApplicationBody() { return Call("quitApplication", ""); }

std::string ShowDialogBody(std::string_view text, bool confirm) {
  return Call("showDialog", Param(BinaryValue(text)) + Param(std::string("<value><boolean>") +
                                                             (confirm ? "1" : "0") + "</boolean></value>\n"));
}

std::string AskDatasBody(const std::vector<std::string>& labels, const std::vector<std::string>& names,
                         const std::vector<std::string>& values) {
  std::string labelArray = "<value><array><data>\n";
  for (const std::string& label : labels) labelArray += BinaryValue(label);
  labelArray += "</data></array></value>\n";
  std::string nameArray = "<value><array><data>\n";
  for (const std::string& name : names)
    nameArray += "<value><string>" + Escaped(name) + "</string></value>\n";
  nameArray += "</data></array></value>\n";
  std::string members = "<value><struct>\n";
  // The names decide how many members there are. A name without a value gets an empty text, and
  // surplus values are ignored.
  for (std::size_t i = 0; i < names.size(); ++i) {
    members += "<member>\n<name>" + Escaped(names[i]) + "</name>\n" +
               BinaryValue(i < values.size() ? values[i] : std::string()) + "</member>\n";
  }
  members += "</struct></value>\n";
  return Call("askDatas", Param(labelArray) + Param(nameArray) + Param(members));
}

std::string RequestHeader(std::string_view host, int port, std::size_t bodyLength) {
  // port must not be negative, as the cast would make it a huge number. bodyLength is written as
  // given.
  return "POST /RPC2 HTTP/1.0\r\nHost: " + std::string(host) + ":" + Decimal(static_cast<std::size_t>(port)) +
         "\r\nUser-Agent: xmlrpclib.py/1.0.1 (by www.pythonware.com)\r\nContent-Type: "
         "text/xml\r\nContent-Length: " +
         Decimal(bodyLength) + "\r\n\r\n";
}

std::string ValueResponse(const std::string& value) {
  // value goes in unescaped, so that it can be a ready element, as in NopReply.
  return "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value>" + value +
         "</value></param> </params> </methodResponse>";
}

std::string HttpReply(const std::string& body) {
  // Date holds a fixed word, so equal bodies give equal replies within a build.
  return "HTTP/1.0 200 OK\r\nServer: Quotamelder " + std::string(ProgVersion) +
         "\r\nDate: today\r\nContent-Type: text/xml\r\nContent-Length: " + Decimal(body.size()) + "\r\n\r\n" +
         body;
}

std::string NopReply() { return HttpReply(ValueResponse("<boolean>1</boolean>")); }

}  // namespace qm::test
