// The reply bytes are fixed texts the peer's XML-RPC reader receives as they are, blanks included.
#include "base/base64.h"
#include "base/text.h"
#include "base/version.h"
#include "rpc/rpc_call.h"
#include "rpc/rpc_call_text.h"

namespace qm {

// A type name other than the four handled here adds nothing, so the reply then carries an empty
// value element. With "int" and "1" the middle of the text becomes <value><int>1</int></value>.
std::string TRPCCall::BuildResponse(std::string_view typeName, std::string_view value) const {
  std::string body = "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value>";
  if (typeName == "base64") {
    // Base64 output holds no angle bracket or ampersand, so any bytes in the value leave the
    // markup intact.
    body += "<base64>" + StrToBase64(value) + "</base64>";
  } else if (typeName == "boolean" || typeName == "string" || typeName == "int") {
    // Inserted as it is, without escaping.
    body += "<";
    body += typeName;
    body += ">";
    body += value;
    body += "</";
    body += typeName;
    body += ">";
  }
  body += "</value></param> </params> </methodResponse>";
  return body;
}

// The members keep the order of the entries behind the fixed isValid member; without entries that
// one stands alone. Names go in as they are, only the values are encoded.
std::string TRPCCall::BuildAskResponse(const std::vector<AskEntry>& entries) {
  std::string body =
      "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value> <struct>"
      "<member> <name>isValid</name> <value><boolean>1</boolean></value></member> ";
  for (const AskEntry& entry : entries) {
    body += "<member> <name>";
    body += entry.name;
    body += "</name> <value> <base64>";
    body += StrToBase64(entry.value);
    body += "</base64> </value> </member>";
  }
  body += "</struct> </value> </param> </params> </methodResponse>";
  return body;
}

// bodyLength counts the bytes of the body. The empty line at the end closes the header, so the
// body can follow directly.
std::string TRPCCall::BuildHttpHeader(std::int32_t bodyLength) {
  std::string header = "HTTP/1.0 200 OK\r\nServer: Quotamelder ";
  header += ProgVersion;
  header += "\r\nDate: today\r\nContent-Type: text/xml\r\nContent-Length: ";
  header += Decimal(bodyLength);
  header += "\r\n\r\n";
  return header;
}

}  // namespace qm
