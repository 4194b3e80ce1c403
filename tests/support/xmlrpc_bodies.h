#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::test {

// Method calls in the exact form of the print server's XML-RPC client: single-quoted XML
// declaration, one element per line, Base64 texts on their own lines, 76 characters a line.
std::string NopBody();
std::string QuitApplicationBody();
std::string ShowDialogBody(std::string_view text, bool confirm);
// One entry per label; names[i] is paired with labels[i] and its prefilled values[i].
std::string AskDatasBody(const std::vector<std::string>& labels, const std::vector<std::string>& names,
                         const std::vector<std::string>& values);

// The request header of such a call, as it goes out before the body.
std::string RequestHeader(std::string_view host, int port, std::size_t bodyLength);

// The workstation's replies, byte for byte: a value's method response, and the whole HTTP
// reply around a body (its Server line names this build's version).
std::string ValueResponse(const std::string& value);
std::string HttpReply(const std::string& body);
// The reply to "nop" (and to "quitApplication").
std::string NopReply();

// Base64 of the standard alphabet, without line breaks.
std::string Base64(std::string_view data);

}  // namespace qm::test
