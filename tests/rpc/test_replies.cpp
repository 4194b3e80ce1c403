#include <gtest/gtest.h>

#include <string>

#include "base/version.h"
#include "rpc/rpc_call.h"
#include "rpc_test_support.h"

namespace qm {
namespace {

const std::string kHeaderStart = "HTTP/1.0 200 OK\r\nServer: Quotamelder " + std::string(ProgVersion) +
                                 "\r\nDate: today\r\nContent-Type: text/xml\r\n";

struct ResponseCase {
  const char* name;
  std::string type;
  std::string value;
  std::string body;
};

class ValueResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ValueResponse, IsByteForByte) {
  test::LogCapture capture;
  const TRPCCall call(capture.log);
  const ResponseCase& c = GetParam();
  const std::string body = call.BuildResponse(c.type, c.value);
  EXPECT_EQ(body, c.body);
}

// Type names are matched exactly: "Boolean" with a capital is no known type and leaves the value
// element empty, where "boolean" gives the inner element with its content.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueResponse,
    ::testing::Values(
        ResponseCase{"Ok", "base64", "OK",
                     "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                     "<value><base64>T0s=</base64></value></param> </params> </methodResponse>"},
        ResponseCase{"Cancel", "base64", "CANCEL",
                     "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                     "<value><base64>Q0FOQ0VM</base64></value></param> </params> </methodResponse>"},
        ResponseCase{"BooleanOne", "boolean", "1",
                     "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                     "<value><boolean>1</boolean></value></param> </params> </methodResponse>"},
        ResponseCase{"StringUnescaped", "string", "a<b&c",
                     "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                     "<value><string>a<b&c</string></value></param> </params> </methodResponse>"},
        ResponseCase{"Int", "int", "42",
                     "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                     "<value><int>42</int></value></param> </params> </methodResponse>"},
        ResponseCase{"UnknownTypeEmpty", "Boolean", "1",
                     "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                     "<value></value></param> </params> </methodResponse>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixed part is 106 bytes, which the unknown type shows by itself. "boolean" adds 9 + 1 + 10 =
// 20 for 126; "base64" adds 17 for its tags and 4 for T0s= or 8 for Q0FOQ0VM, which gives 127 and
// 131.
TEST(ValueResponseLengths, MatchTheServersExpectations) {
  test::LogCapture capture;
  const TRPCCall call(capture.log);
  EXPECT_EQ(call.BuildResponse("base64", "OK").size(), 127u);
  EXPECT_EQ(call.BuildResponse("base64", "CANCEL").size(), 131u);
  EXPECT_EQ(call.BuildResponse("boolean", "1").size(), 126u);
  EXPECT_EQ(call.BuildResponse("other", "1").size(), 106u);
}

// isValid is written even when there is nothing to return, so the struct still has one member.
TEST(AskResponse, WithoutEntriesHoldsOnlyIsValid) {
  const std::string body = TRPCCall::BuildAskResponse({});
  EXPECT_EQ(body,
            "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value> <struct>"
            "<member> <name>isValid</name> <value><boolean>1</boolean></value></member> "
            "</struct> </value> </param> </params> </methodResponse>");
  EXPECT_EQ(body.size(), 201u);
}

TEST(AskResponse, CarriesEntriesInIndexOrderAsBase64) {
  // Bytes above 127 and '<' go through Base64 unchanged.
  const std::vector<AskEntry> entries{{"Benutzer", "username", "jdoe", false},
                                      {"Kennwort", "password", "<\xE4>", true}};
  // Only name and value go back, not the label or the masked flag. The three bytes 3C E4 3E become
  // POQ+, so neither the raw '<' nor the byte above 127 stands in the XML itself.
  EXPECT_EQ(TRPCCall::BuildAskResponse(entries),
            "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value> <struct>"
            "<member> <name>isValid</name> <value><boolean>1</boolean></value></member> "
            "<member> <name>username</name> <value> <base64>amRvZQ==</base64> </value> </member>"
            "<member> <name>password</name> <value> <base64>POQ+</base64> </value> </member>"
            "</struct> </value> </param> </params> </methodResponse>");
}

TEST(HttpHeader, IsTheSixLines) {
  EXPECT_EQ(TRPCCall::BuildHttpHeader(126), kHeaderStart + "Content-Length: 126\r\n\r\n");
  EXPECT_EQ(TRPCCall::BuildHttpHeader(0), kHeaderStart + "Content-Length: 0\r\n\r\n");
}

TEST(FullReply, AnswersACapturedNop) {
  test::LogCapture capture;
  TRPCCall call(capture.log);
  ASSERT_TRUE(test::ReceiveWhole(call, test::ReadFixture("nop.http")));
  ASSERT_TRUE(call.CallDecoded);
  const std::string body = call.BuildResponse("boolean", "1");
  EXPECT_EQ(TRPCCall::BuildHttpHeader(static_cast<std::int32_t>(body.size())) + body,
            kHeaderStart +
                "Content-Length: 126\r\n\r\n"
                "<?xml version=\"1.0\"?> <methodResponse><params> <param> "
                "<value><boolean>1</boolean></value></param> </params> </methodResponse>");
}

}  // namespace
}  // namespace qm
