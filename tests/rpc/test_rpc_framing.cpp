// Framing cases, each fed whole, as header then body, and byte by byte, strict and tolerant.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "rpc/rpc_call.h"
#include "rpc_test_support.h"

namespace qm {
namespace {

using test::Frame;
using test::HeaderOf;
using test::LogCapture;
using test::MethodCall;
using test::Receiver;
using test::Request;

enum class Feed { kWhole, kHeaderThenBody, kBytewise };

// An empty firstError skips the check on the error line. wholeLines is compared only for
// Feed::kWhole, so an outcome meant for bytewise alone can leave it empty.
struct Outcome {
  bool decoded = false;
  bool refused = false;                 // some block was refused or failed to decode
  std::string firstError;               // a text in the first error line, in every feed
  std::vector<std::string> wholeLines;  // every line, exactly, when each send comes whole
};

// The test picks bytewise first if the feed is bytewise and it is set, then tolerant, then strict.
// Cases() fills the fields by position, so their order here matters.
struct FrameCase {
  std::string name;
  std::vector<std::string> sends;  // the requests of one connection, one after the other
  Outcome strict;
  std::optional<Outcome> tolerant = std::nullopt;  // when it differs from strict
  // Byte by byte, a body with bytes beyond Content-Length decodes at its length; the rest is refused.
  std::optional<Outcome> bytewise = std::nullopt;
};

// Each of these constants uses the ones above it. Within one file they are initialised in the
// order of definition, so that order must stay.
const std::string kNopBody = MethodCall("nop", "");
const std::string kNop = Request(kNopBody);
const std::string kNopLength = std::to_string(kNopBody.size());
const std::string kHeaderDebug = "... Header mit content wurde empfangen ... xmldecode";

// p1 and p2 are the positions of the request line and of the XML start, counted from 1, with 0 for
// not found. A complete nop request gives p1:1 and p2 one more than the header's size.
std::string Unklar(const std::string& bytes, std::size_t p1, std::size_t p2) {
  return "Fehler: Receive Message unklar(" + bytes + ")  p1:" + std::to_string(p1) +
         "   p2:" + std::to_string(p2);
}

// The three lines of a header-with-body request that failed to decode.
std::vector<std::string> FailedWithHeader(const std::string& request) {
  // The header includes its closing blank line, so the rest is exactly the body and the XML starts
  // at header.size() + 1. p1 is fixed at 1, so this fits only requests that begin with the request
  // line.
  const std::string header = HeaderOf(request);
  const std::string body = request.substr(header.size());
  return {"Fehler(2): xmldecode(" + body + ")\r\nVariablen: p1:1   p2:" + std::to_string(header.size() + 1),
          "Header:\r\n" + header, "Content:\r\n" + body};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Outcome Decoded(const std::string& method = "nop") {
  return {true, false, "", {kHeaderDebug, "Befehl erkannt: " + method}};
}

// One line and no kHeaderDebug before it: the block is turned down before its header is accepted.
// firstError stops at the bracket because the refused bytes depend on how the request was cut.
Outcome RefusedAtOnce(const std::string& request) {
  return {false,
          true,
          "Fehler: Receive Message unklar(",
          {Unklar(request, test::Position(request, "POST /RPC2 HTTP/1.0"),
                  test::Position(request, "<?xml version="))}};
}

// A nop request whose Content-Length line carries the given text.
std::string WithLength(const std::string& lengthText) {
  // The text goes in verbatim, so it may contain CR LF and bring further header lines with it, as
  // the two-length case does.
  return Frame("Content-Type: text/xml\r\nContent-Length: " + lengthText + "\r\n", kNopBody);
}

// Content-Length read as 0: the "unklar" line, then the length check fails.
Outcome LengthUnclear(const std::string& request, const std::string& lengthText) {
  // firstError leaves out the "Fehler(2): " prefix, because a header that arrives alone reports
  // the same text after a plain "Fehler: ". The request must carry the nop body, whose size stands
  // on the right of "0<>".
  return {false, true, "\"Content-Length\" " + lengthText + " unklar",
          Join({kHeaderDebug, "Fehler(2): \"Content-Length\" " + lengthText + " unklar",
                "Fehler: Falsche xml-Länge! length: 0<>" + kNopLength},
               FailedWithHeader(request))};
}

// The lines in before are expected between the debug line and the type error. A wrong type ends
// the checks, so no "Falsche xml-Länge" line follows, even where the length was unclear as well.
Outcome WrongType(const std::string& request, const std::vector<std::string>& before = {}) {
  std::vector<std::string> lines{kHeaderDebug};
  lines.insert(lines.end(), before.begin(), before.end());
  lines.push_back("Fehler: Falscher Content Type!");
  // An unclear Content-Length is reported before the type.
  return {false, true, before.empty() ? "Fehler: Falscher Content Type!" : "\"Content-Length\"",
          Join(lines, FailedWithHeader(request))};
}

// The names become parts of test names, so each must be unique and made of letters and digits. A
// case without a tolerant outcome claims that both modes behave alike.
std::vector<FrameCase> Cases() {
  std::vector<FrameCase> cases;
  cases.push_back({"HeaderAndBodyDecode", {kNop}, Decoded()});
  const std::string show = Request(MethodCall(
      "showDialog", test::Param("<base64>\nSGFsbG8=\n</base64>") + test::Param("<boolean>0</boolean>")));
  cases.push_back({"ShowDialogDecodes", {show}, Decoded("showDialog")});
  // Neither decoded nor refused: a complete header without a body is a valid state that waits for
  // more. Blocks() sends it in one piece for the header-then-body feed too.
  cases.push_back({"HeaderAloneWaits", {HeaderOf(kNop)}, {false, false, "", {"... Header wurde empfangen"}}});

  const std::string http11 = Frame("Content-Type: text/xml\r\nContent-Length: " + kNopLength + "\r\n",
                                   kNopBody, "POST /RPC2 HTTP/1.1");
  // Strict framing insists on HTTP/1.0 in the request line; tolerant framing takes 1.1 as well.
  cases.push_back({"Http11RequestLine", {http11}, RefusedAtOnce(http11), Decoded()});
  for (const auto& [name, line] :
       std::vector<std::pair<std::string, std::string>>{{"OtherPath", "POST /RPC3 HTTP/1.0"},
                                                        {"OtherMethod", "GET /RPC2 HTTP/1.0"},
                                                        {"LeadingBlank", " POST /RPC2 HTTP/1.0"},
                                                        {"LowerCaseMethod", "post /RPC2 HTTP/1.0"}}) {
    const std::string request =
        Frame("Content-Type: text/xml\r\nContent-Length: " + kNopLength + "\r\n", kNopBody, line);
    // With no tolerant outcome given, path, method, letter case and a leading blank are held to
    // the exact form in tolerant mode too.
    cases.push_back({name + "Refused", {request}, RefusedAtOnce(request)});
  }
  // Has a blank line and the start of an XML declaration but no request line, which shows that
  // those two alone do not make a request.
  const std::string garbage = "\x16\x03\x01 hello\r\n\r\n<?xml version=";
  cases.push_back({"GarbageRefused", {garbage}, RefusedAtOnce(garbage)});

  const std::string lineAfter =
      Frame("Content-Type: text/xml\r\nContent-Length: " + kNopLength + "\r\nX-Extra: 1\r\n", kNopBody);
  // Strict framing reads the length from its name to the end of the header, so a line after it
  // becomes part of the number's text and makes it unreadable.
  cases.push_back({"LineAfterContentLength",
                   {lineAfter},
                   LengthUnclear(lineAfter, kNopLength + "\r\nX-Extra: 1"),
                   Decoded()});
  const std::string lineBetween =
      Frame("Content-Type: text/xml\r\nX-Extra: 1\r\nContent-Length: " + kNopLength + "\r\n", kNopBody);
  // Here the length is still last and reads well. The extra line counts against the type instead,
  // which strict framing expects directly before Content-Length.
  cases.push_back({"LineBetweenTypeAndLength", {lineBetween}, WrongType(lineBetween), Decoded()});
  const std::string noType = Frame("Content-Length: " + kNopLength + "\r\n", kNopBody);
  cases.push_back({"MissingContentType", {noType}, WrongType(noType)});

  Outcome second = Decoded();
  // The first call stays decoded while the second request is refused, although it is well formed:
  // without a Clear() in between, a connection takes one request.
  second.refused = true;
  second.firstError = "Fehler: Receive Message unklar(";
  second.wholeLines.push_back(Unklar(kNop, 1, HeaderOf(kNop).size() + 1));
  cases.push_back({"SecondRequestRefused", {kNop, kNop}, second});

  // Content-Length: an optional sign, decimal digits, the signed 32-bit range, nothing else.
  cases.push_back({"LengthWithPlusTaken", {WithLength("+" + kNopLength)}, Decoded()});
  cases.push_back({"LengthWithLeadingZerosTaken", {WithLength("000" + kNopLength)}, Decoded()});
  // "0" is reported like unreadable text, since 0 also stands for a failed reading. 2147483648 is
  // one more than the largest signed 32-bit value, 2147483647.
  for (const auto& [name, text] :
       std::vector<std::pair<std::string, std::string>>{{"Zero", "0"},
                                                        {"Hex", "0x10"},
                                                        {"TwoNumbers", "4 2"},
                                                        {"Empty", ""},
                                                        {"TwentyOneDigits", "123456789012345678901"},
                                                        {"JustAbove32Bit", "2147483648"},
                                                        {"SignOnly", "+"},
                                                        {"DoubleSign", "+-5"}}) {
    cases.push_back({"Length" + name + "Unclear", {WithLength(text)}, LengthUnclear(WithLength(text), text)});
  }
  // -1 is a readable number in range, so there is no "unklar" line. It fails only when compared
  // with the size of the body.
  const std::string minusOne = WithLength("-1");
  cases.push_back({"LengthMinusOneFails",
                   {minusOne},
                   {false, true, "Fehler: Falsche xml-L",
                    Join({kHeaderDebug, "Fehler: Falsche xml-Länge! length: -1<>" + kNopLength},
                         FailedWithHeader(minusOne))}});
  // Two equal lengths are still refused in both modes, but the texts differ: strict keeps the
  // second line as part of the value, tolerant joins the two values with a comma.
  const std::string twoLengths = WithLength(kNopLength + "\r\nContent-Length: " + kNopLength);
  Outcome twoTolerant = LengthUnclear(twoLengths, kNopLength + ", " + kNopLength);
  cases.push_back({"TwoLengthLinesUnclear",
                   {twoLengths},
                   LengthUnclear(twoLengths, kNopLength + "\r\nContent-Length: " + kNopLength),
                   twoTolerant});

  const std::string bodyTooLong = kNop + "X";
  // The nullopt only fills the tolerant place so that the bytewise outcome can follow. Byte by
  // byte the call is decoded once the declared length is reached, and the late X is refused by
  // itself.
  cases.push_back({"BodyLongerThanLengthFails",
                   {bodyTooLong},
                   {false, true, "Fehler: Falsche xml-L",
                    Join({kHeaderDebug, "Fehler: Falsche xml-Länge! length: " + kNopLength + "<>" +
                                            std::to_string(kNopBody.size() + 1)},
                         FailedWithHeader(bodyTooLong))},
                   std::nullopt,
                   Outcome{true, true, "Fehler: Receive Message unklar(X)", {}}});
  const std::string notXml = Frame("Content-Type: text/xml\r\nContent-Length: 5\r\n", "hello");
  // The length of 5 is right; what fails is the missing XML start. Only the body is logged, so the
  // request line is not found in it either and both positions are 0.
  cases.push_back({"BodyNotXmlRefused",
                   {notXml},
                   {false, true, "Fehler: Receive Message unklar(", {Unklar("hello", 0, 0)}}});

  // Limits: nothing beyond them is buffered.
  const std::string longHeader =
      "POST /RPC2 HTTP/1.0\r\nX-Long: " + std::string(kMaxRequestHeader, 'a') + "\r\n\r\n";
  // The 'a' run alone is as long as the limit, so the request line and the name push the header
  // over it. firstError names just the first few bytes, as the amount received by then depends on
  // the feed.
  cases.push_back({"HeaderOverLimitRefused",
                   {longHeader},
                   {false,
                    true,
                    "Fehler: Receive Message unklar(POST /RPC2 HTTP/1.0\r\nX-Long: aaa",
                    {Unklar(longHeader, 1, 0)}}});
  const std::string hugeLength = WithLength(std::to_string(kMaxContentLength + 1));
  // The literal 1048577 is kMaxContentLength + 1, so it must change along with that constant. The
  // single line shows that the request is dropped without an attempt to decode it.
  cases.push_back({"ContentLengthOverLimitRefused",
                   {hugeLength},
                   {false,
                    true,
                    "Fehler: Falsche xml-Länge! length: 1048577<>",
                    {"Fehler: Falsche xml-Länge! length: 1048577<>" + kNopLength}}});

  // Only the tolerant framing takes these.
  const std::string charset =
      Frame("Content-Type: text/xml; charset=utf-8\r\nContent-Length: " + kNopLength + "\r\n", kNopBody);
  // Strict framing compares the whole type value, so a parameter after it counts as another type.
  cases.push_back({"TypeWithParameters", {charset}, WrongType(charset), Decoded()});
  const std::string lower =
      Frame("content-type: text/xml\r\ncontent-length: " + kNopLength + "\r\n", kNopBody);
  // The strict search is case-sensitive and finds neither name. The length text is then empty,
  // which leaves two blanks before "unklar".
  cases.push_back(
      {"LowerCaseNames", {lower}, WrongType(lower, {"Fehler(2): \"Content-Length\"  unklar"}), Decoded()});
  const std::string anyOrder =
      Frame("Content-Length: " + kNopLength + "\r\nX-Extra: 1\r\nContent-Type: text/xml\r\n", kNopBody);
  // The strict length text swallows the lines after it, the type line included, so both the length
  // and the type are reported.
  cases.push_back({"AnyOrder",
                   {anyOrder},
                   WrongType(anyOrder, {"Fehler(2): \"Content-Length\" " + kNopLength +
                                        "\r\nX-Extra: 1\r\nContent-Type: text/xml unklar"}),
                   Decoded()});
  const std::string blanks =
      Frame("Content-Type:\t text/xml\r\nContent-Length:   " + kNopLength + "\r\n", kNopBody);
  // The strict search still finds "Content-Length: " and trims the rest; only the type is missed.
  cases.push_back({"MoreBlankAfterColon", {blanks}, WrongType(blanks), Decoded()});
  return cases;
}

// The blocks of one send in the given feed.
std::vector<std::string> Blocks(const std::string& send, Feed feed) {
  switch (feed) {
    case Feed::kWhole:
      return {send};
    case Feed::kHeaderThenBody: {
      const std::size_t end = send.find("\r\n\r\n");
      // Without a blank line, or with nothing after it, the send stays whole, so no empty block is
      // handed to the receiver.
      if (end == std::string::npos || end + 4 == send.size()) return {send};
      return {send.substr(0, end + 4), send.substr(end + 4)};
    }
    case Feed::kBytewise:
      break;
  }
  std::vector<std::string> bytes;
  // The arguments (1, ch) build a string of one character; in braces they would make a string of
  // two.
  for (const char ch : send) bytes.emplace_back(1, ch);
  return bytes;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

using FrameParam = std::tuple<FrameCase, Feed, bool>;

class Framing : public ::testing::TestWithParam<FrameParam> {};

TEST_P(Framing, GivesTheSameOutcomeHoweverTcpCutsTheRequest) {
  const auto& [c, feed, tolerant] = GetParam();
  const Outcome& expected = feed == Feed::kBytewise && c.bytewise ? *c.bytewise
                            : tolerant && c.tolerant              ? *c.tolerant
                                                                  : c.strict;
  LogCapture capture;
  TRPCCall call(capture.log, tolerant);
  call.Clear();
  Receiver connection(call, tolerant);
  bool refused = false;
  for (const std::string& send : c.sends) {
    // |= evaluates its right side even when refused is already true, so the remaining blocks are
    // still fed and may not turn a refused request into a decoded one.
    for (const std::string& block : Blocks(send, feed)) refused |= !connection.Receive(block);
  }
  EXPECT_EQ(call.CallDecoded, expected.decoded);
  EXPECT_EQ(refused, expected.refused);
  if (expected.decoded) {
    EXPECT_TRUE(call.HeaderReceived);
  }
  if (!expected.firstError.empty()) {
    std::string firstError;
    for (const std::string& line : capture.lines) {
      // rfind with position 0 is a test for the prefix, which covers both "Fehler: " and
      // "Fehler(2): ". If no line matches, firstError stays empty and the expectation below fails.
      if (line.rfind("Fehler", 0) == 0) {
        firstError = line;
        break;
      }
    }
    EXPECT_NE(firstError.find(expected.firstError), std::string::npos) << firstError;
  }
  // The exact lines depend on where the request is cut, so they are compared only for the uncut
  // feed.
  if (feed == Feed::kWhole) {
    EXPECT_EQ(capture.lines, expected.wholeLines);
  }
}

std::string FeedName(Feed feed) {
  switch (feed) {
    case Feed::kWhole:
      return "Whole";
    case Feed::kHeaderThenBody:
      return "HeaderThenBody";
    case Feed::kBytewise:
      break;
  }
  return "Bytewise";
}

// Each case runs six times, three feeds by two modes, under names such as
// HeaderAndBodyDecode_Whole_Strict.
INSTANTIATE_TEST_SUITE_P(Table, Framing,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Feed::kWhole, Feed::kHeaderThenBody,
                                                              Feed::kBytewise),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<FrameParam>& info) {
                           return std::get<0>(info.param).name + "_" + FeedName(std::get<1>(info.param)) +
                                  "_" + (std::get<2>(info.param) ? "Tolerant" : "Strict");
                         });

TEST(FramingLines, HeaderThenBodyUsesTheOneLineForms) {
  LogCapture capture;
  TRPCCall call(capture.log);
  Receiver connection(call);
  // The X makes the body one byte longer than the length that the header declares, so the header
  // passes and the body fails.
  const std::string body = MethodCall("nop", "") + "X";
  const std::string header =
      HeaderOf(Frame("Content-Type: text/xml\r\nContent-Length: " + kNopLength + "\r\n", ""));
  EXPECT_TRUE(connection.Receive(header));
  EXPECT_FALSE(call.CallDecoded);
  EXPECT_FALSE(connection.Receive(body));
  const std::vector<std::string> failed{
      "... Header wurde empfangen", "... content wurde empfangen ... xmldecode",
      "Fehler: Falsche xml-Länge! length: " + kNopLength + "<>" + std::to_string(body.size()),
      "Fehler: xmldecode(" + body + ")  p1:0   p2:1"};
  EXPECT_EQ(capture.lines, failed);

  // After a failed body the next one is decoded afresh.
  capture.lines.clear();
  // The body comes without a new header: the one received before the failure still holds, and its
  // length fits this body.
  EXPECT_TRUE(connection.Receive(kNopBody));
  EXPECT_TRUE(call.CallDecoded);
  EXPECT_EQ(capture.lines,
            (std::vector<std::string>{"... content wurde empfangen ... xmldecode", "Befehl erkannt: nop"}));
}

TEST(FramingLines, HeaderAloneWithUnclearLengthUsesThePlainForm) {
  LogCapture capture;
  TRPCCall call(capture.log);
  Receiver connection(call);
  // An unreadable length does not refuse a header that comes alone. It is logged and the length
  // becomes 0.
  EXPECT_TRUE(connection.Receive(HeaderOf(WithLength("abc"))));
  EXPECT_EQ(capture.lines, (std::vector<std::string>{"... Header wurde empfangen",
                                                     "Fehler: \"Content-Length\" abc unklar"}));
  EXPECT_EQ(call.ContentLength, 0);
  EXPECT_EQ(call.ContentType, "text/xml");
}

TEST(FramingLines, NothingIsBuiltOrWrittenWithDebugAndLogOff) {
  LogCapture capture(false);
  TRPCCall call(capture.log);
  Receiver connection(call);
  // This request lacks its type and the next one follows a failure, so both take paths that would
  // log errors if logging were on.
  EXPECT_FALSE(connection.Receive(Frame("Content-Length: 5\r\n", "hello")));
  EXPECT_FALSE(connection.Receive(kNop));
  EXPECT_TRUE(capture.lines.empty());
}

TEST(FramingLimits, RefusedConnectionBuffersNothingMore) {
  LogCapture capture(false);
  TRPCCall call(capture.log);
  Receiver connection(call);
  EXPECT_TRUE(connection.Receive("POST /RPC2 HTTP/1.0\r\n"));
  const std::string chunk(4096, 'a');
  bool refused = false;
  // No blank line ever comes, so the header just grows. The bound of 64 chunks, 262144 bytes, ends
  // the loop even if nothing is refused.
  for (int i = 0; i < 64 && !refused; ++i) refused = !connection.Receive(chunk);
  EXPECT_TRUE(refused);
  // Even a well-formed request is refused from now on.
  EXPECT_FALSE(connection.Receive(kNop));
  EXPECT_FALSE(call.CallDecoded);
  EXPECT_TRUE(call.Header.empty());
}

TEST(FramingLimits, ContentLengthAtTheLimitIsTaken) {
  LogCapture capture(false);
  TRPCCall call(capture.log);
  Receiver connection(call);
  std::string body = MethodCall("nop", "");
  // Blanks after the root element are legal XML, so the padding brings the body to exactly the
  // limit and it still decodes.
  body.append(kMaxContentLength - body.size(), ' ');
  const std::string request = Request(body);
  for (std::size_t at = 0; at < request.size(); at += 1500) {
    // string_view::substr shortens the last piece to what is left. ASSERT stops at the first
    // refused piece instead of reporting hundreds more.
    ASSERT_TRUE(connection.Receive(std::string_view(request).substr(at, 1500)));
  }
  EXPECT_TRUE(call.CallDecoded);
  EXPECT_EQ(call.Content.size(), body.size());
}

TEST(FramingState, ClearStartsAFreshExchange) {
  LogCapture capture(false);
  TRPCCall call(capture.log);
  // ASSERT, because the checks for empty fields after Clear() prove something only if the first
  // exchange has filled them.
  ASSERT_TRUE(test::ReceiveWhole(call, kNop));
  ASSERT_TRUE(call.CallDecoded);
  call.Clear();
  EXPECT_FALSE(call.HeaderReceived);
  EXPECT_TRUE(call.Header.empty() && call.Content.empty() && call.ContentType.empty() && call.Befehl.empty());
  EXPECT_TRUE(test::ReceiveWhole(call, kNop));
  EXPECT_TRUE(call.CallDecoded);
}

}  // namespace
}  // namespace qm
