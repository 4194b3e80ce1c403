// The framing of a connection's bytes on its own: each case fed whole, as header then body, in
// pieces and byte by byte, strict and tolerant; every truncated prefix; the caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "rpc/request_bytes.h"
#include "rpc/request_frame.h"
#include "rpc_test_support.h"

namespace qm {
namespace {

using test::Frame;
using test::HeaderOf;
using test::MethodCall;
using test::Request;

// kNop and kLength are built from kBody, and the globals of one file are initialised from top to
// bottom, so kBody has to stay first. kLength is for cases that write their own Content-Length
// line.
const std::string kBody = MethodCall("nop", "");
const std::string kNop = Request(kBody);
const std::string kLength = std::to_string(kBody.size());

// A headerSize of 0 means that no complete header is expected; the test then compares the status
// alone.
struct Expected {
  FrameStatus status = FrameStatus::kComplete;
  std::size_t headerSize = 0;  // when the header is complete
  std::int32_t contentLength = 0;
  std::string contentType;
};

struct FrameCase {
  std::string name;
  std::string bytes;
  Expected strict;
  std::optional<Expected> tolerant = std::nullopt;  // when it differs from strict
  // Byte by byte, strict: how many bytes decide it (0: all of them, or never).
  std::size_t decidedAt = 0;
};

const Expected kRefused{FrameStatus::kRefused, 0, 0, ""};

// Takes the content length from kBody, so it fits only requests that carry kBody under a correct
// Content-Length.
Expected Complete(const std::string& request, std::string type = "text/xml") {
  return {FrameStatus::kComplete, HeaderOf(request).size(), static_cast<std::int32_t>(kBody.size()),
          std::move(type)};
}

std::vector<FrameCase> Cases() {
  std::vector<FrameCase> cases;
  cases.push_back({"PrintServersRequest", kNop, Complete(kNop)});
  cases.push_back({"HeaderAlone",
                   HeaderOf(kNop),
                   {FrameStatus::kIncomplete, HeaderOf(kNop).size(), static_cast<std::int32_t>(kBody.size()),
                    "text/xml"}});
  // Fed byte by byte, the loop stops at kNop.size() and the X is not even added; in one block it
  // comes along and changes nothing.
  cases.push_back({"BodyBeyondTheLengthBelongsToIt", kNop + "X", Complete(kNop), std::nullopt, kNop.size()});
  const std::string http11 =
      Frame("Content-Type: text/xml\r\nContent-Length: " + kLength + "\r\n", kBody, "POST /RPC2 HTTP/1.1");
  // Byte 19 is the last digit of "HTTP/1.1", the first one that differs from the expected request
  // line. Tolerant framing accepts it.
  cases.push_back({"Http11", http11, kRefused, Complete(http11), 19});
  // The 3 of /RPC3 is byte 10, and tolerant framing refuses it as well.
  cases.push_back({"OtherPath", Frame("", kBody, "POST /RPC3 HTTP/1.0"), kRefused, std::nullopt, 10});
  cases.push_back({"LeadingBlank", " " + kNop, kRefused, std::nullopt, 1});
  const std::string notXml = Frame("Content-Type: text/xml\r\nContent-Length: 5\r\n", "hello");
  // The header is good and its fields are still reported. The refusal comes with the h of "hello",
  // the first body byte, which cannot begin the XML.
  cases.push_back({"BodyNotXml",
                   notXml,
                   {FrameStatus::kRefused, HeaderOf(notXml).size(), 5, "text/xml"},
                   std::nullopt,
                   HeaderOf(notXml).size() + 1});
  // Unreadable lengths leave the decoding to fail: the body is complete once it could begin.
  const std::string unclear = Frame("Content-Type: text/xml\r\nContent-Length: abc\r\n", kBody);
  cases.push_back({"LengthNoNumber",
                   unclear,
                   {FrameStatus::kComplete, HeaderOf(unclear).size(), 0, "text/xml"},
                   std::nullopt,
                   HeaderOf(unclear).size() + kXmlStart.size()});
  const std::string lineAfter =
      Frame("Content-Type: text/xml\r\nContent-Length: " + kLength + "\r\nX-Extra: 1\r\n", kBody);
  // With another line after Content-Length, strict framing reads a length of 0 and needs no more
  // than the start of the XML. Tolerant framing finds the length and waits for the whole body.
  cases.push_back({"LineAfterLength",
                   lineAfter,
                   {FrameStatus::kComplete, HeaderOf(lineAfter).size(), 0, "text/xml"},
                   Complete(lineAfter),
                   HeaderOf(lineAfter).size() + kXmlStart.size()});
  const std::string anyOrder =
      Frame("content-length: " + kLength + "\r\ncontent-type:  text/xml; charset=utf-8\r\n", kBody);
  // Strict framing finds neither field here and reports 0 and an empty type. Tolerant framing
  // finds both, drops the two blanks before the type and keeps its charset part.
  cases.push_back({"NamesInAnyCaseAndOrder",
                   anyOrder,
                   {FrameStatus::kComplete, HeaderOf(anyOrder).size(), 0, ""},
                   Complete(anyOrder, "text/xml; charset=utf-8"),
                   HeaderOf(anyOrder).size() + kXmlStart.size()});
  const std::string tooLong = Frame(
      "Content-Type: text/xml\r\nContent-Length: " + std::to_string(kMaxContentLength + 1) + "\r\n", kBody);
  // Decided at the end of the header, before any of the body is waited for.
  cases.push_back({"LengthBeyondTheCap",
                   tooLong,
                   {FrameStatus::kTooLong, HeaderOf(tooLong).size(), kMaxContentLength + 1, "text/xml"},
                   std::nullopt,
                   HeaderOf(tooLong).size()});
  // The fixed parts take 28 bytes: 21 for the request line with its CR LF, 3 for "X: " and 4 for
  // the header's end. The filler brings the header to exactly kMaxRequestHeader, which still
  // passes and waits for a body; the next case is one byte longer.
  const std::string atCap =
      "POST /RPC2 HTTP/1.0\r\nX: " + std::string(kMaxRequestHeader - 28, 'a') + "\r\n\r\n";
  cases.push_back({"HeaderAtTheCap", atCap, {FrameStatus::kIncomplete, kMaxRequestHeader, 0, ""}});
  cases.push_back({"HeaderBeyondTheCap",
                   "POST /RPC2 HTTP/1.0\r\nX: " + std::string(kMaxRequestHeader - 27, 'a') + "\r\n\r\n",
                   kRefused, std::nullopt, kMaxRequestHeader + 1});
  return cases;
}

enum class Cut { kWhole, kHeaderThenBody, kPieces, kBytewise };

// The header cut falls back to one whole piece when there is no header end or nothing after it, as
// with HeaderAlone.
std::vector<std::string> Pieces(const std::string& bytes, Cut cut) {
  std::size_t step = bytes.size();
  if (cut == Cut::kHeaderThenBody) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end != std::string::npos && end + 4 < bytes.size())
      return {bytes.substr(0, end + 4), bytes.substr(end + 4)};
  }
  if (cut == Cut::kPieces) step = 7;
  if (cut == Cut::kBytewise) step = 1;
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < bytes.size(); at += step) pieces.push_back(bytes.substr(at, step));
  return pieces;
}

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

using FrameParam = std::tuple<FrameCase, Cut, bool>;

// Builds names such as Http11_Bytewise_Strict. kCuts is indexed by the enum's value, so a new Cut
// needs its text at the same place. GoogleTest wants the names unique and made of letters, digits
// and underscores.
std::string ParamName(const ::testing::TestParamInfo<FrameParam>& info) {
  static const char* const kCuts[] = {"Whole", "HeaderThenBody", "Pieces", "Bytewise"};
  return std::get<0>(info.param).name + "_" + kCuts[static_cast<int>(std::get<1>(info.param))] + "_" +
         (std::get<2>(info.param) ? "Tolerant" : "Strict");
}

class Framing : public ::testing::TestWithParam<FrameParam> {};

// Feeds the pieces one at a time and looks at the frame after each, stopping at the first status
// other than incomplete.
TEST_P(Framing, FindsTheSameHoweverTheBytesAreCut) {
  const auto& [c, cut, tolerant] = GetParam();
  const Expected& expected = tolerant && c.tolerant ? *c.tolerant : c.strict;
  RequestBytes received(tolerant);
  std::size_t fed = 0;
  std::size_t headerSize = 0;  // as the look that completes the header finds it
  for (const std::string& piece : Pieces(c.bytes, cut)) {
    received.Add(piece);
    fed += piece.size();
    // Taken at the first look that reports it: the header bytes are let go once the body follows,
    // so a later frame need not show the size.
    if (headerSize == 0) headerSize = received.Frame().headerSize;
    if (received.Frame().status != FrameStatus::kIncomplete) break;
  }
  // A request is framed the moment its last byte comes, a refusal the moment its first wrong one does.
  if (cut == Cut::kBytewise && !tolerant) {
    // With one byte to a piece, fed is the exact count at which the framing decided. The table
    // gives these counts for strict framing only.
    EXPECT_EQ(fed, c.decidedAt == 0 ? c.bytes.size() : c.decidedAt);
  }
  const RequestFrame& frame = received.Frame();
  EXPECT_EQ(frame.status, expected.status);
  if (expected.headerSize == 0) return;
  ASSERT_TRUE(frame.headerComplete);
  EXPECT_EQ(headerSize, expected.headerSize);
  EXPECT_EQ(frame.fields.contentLength, expected.contentLength);
  EXPECT_EQ(frame.fields.contentType, expected.contentType);
}

INSTANTIATE_TEST_SUITE_P(Table, Framing,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Cut::kWhole, Cut::kHeaderThenBody, Cut::kPieces,
                                                              Cut::kBytewise),
                                            ::testing::Bool()),
                         ParamName);

// Each prefix in a block of its own size on the heap, so that a read past its end is caught.
TEST(FramingPrefixes, EveryTruncatedRequestWaitsForMore) {
  for (const std::string& request :
       {kNop, test::ReadFixture("showdialog_confirm.http"), test::ReadFixture("askdatas.http")}) {
    // Stops one byte short of the request, as the full length would be complete.
    for (std::size_t n = 1; n < request.size(); ++n) {
      const auto bytes = std::make_unique<char[]>(n);
      std::copy_n(request.data(), n, bytes.get());
      RequestFrame frame;
      ASSERT_EQ(FrameRequest(std::string_view(bytes.get(), n), frame, false), FrameStatus::kIncomplete) << n;
      // The header counts as complete from its last byte on, not one byte earlier.
      ASSERT_EQ(frame.headerComplete, n >= HeaderOf(request).size()) << n;
    }
  }
}

// A finished request is dropped when more bytes come. What follows has to start as XML: kBody
// completes without a header of its own, while kNop, which starts with POST, is refused.
TEST(FramingAfterwards, BytesAfterACompleteRequestAreAnotherBody) {
  RequestBytes received(false);
  received.Add(kNop);
  ASSERT_EQ(received.Frame().status, FrameStatus::kComplete);
  received.Add(kBody.substr(0, 20));
  EXPECT_EQ(received.Frame().status, FrameStatus::kIncomplete);
  EXPECT_EQ(received.Frame().headerSize, 0u);
  received.Add(kBody.substr(20));
  EXPECT_EQ(received.Frame().status, FrameStatus::kComplete);
  EXPECT_EQ(received.Bytes(), kBody);
  received.Add(kNop);
  EXPECT_EQ(received.Frame().status, FrameStatus::kRefused);
  EXPECT_EQ(received.Bytes(), kNop);
}

// Even a request that would be complete by itself does not lift the refusal.
TEST(FramingAfterwards, ARefusalIsFinalAndKeepsNothing) {
  RequestBytes received(false);
  received.Add("GET / HTTP/1.0\r\n");
  ASSERT_EQ(received.Frame().status, FrameStatus::kRefused);
  received.Add(kNop);
  EXPECT_EQ(received.Frame().status, FrameStatus::kRefused);
  EXPECT_EQ(received.Bytes(), kNop);  // only what came since
}

TEST(RequestBytesCopies, ARequestInOneReadIsFramedWhereItLies) {
  RequestBytes received(false);
  const std::string read = kNop;
  received.Add(read);
  EXPECT_EQ(received.Bytes().data(), read.data());

  // Once the call record has the header, only the body goes on: a body in one read is not
  // copied either.
  RequestBytes pieces(false);
  std::string header = HeaderOf(kNop);
  pieces.Add(header);
  EXPECT_EQ(pieces.Bytes().data(), header.data());
  // Handed on, the read leaves no view into its buffer, which the next read uses.
  pieces.ReadHandedOn();
  const std::string_view left = pieces.Bytes();
  EXPECT_TRUE(left.empty() || left.data() + left.size() <= header.data() ||
              left.data() >= header.data() + header.size());
  header.assign(header.size(), '?');
  EXPECT_EQ(pieces.Bytes().find('?'), std::string_view::npos);
  EXPECT_TRUE(pieces.Frame().headerComplete);
  const std::string body = kBody;
  pieces.Add(body);
  EXPECT_EQ(pieces.Frame().status, FrameStatus::kComplete);
  EXPECT_EQ(pieces.Bytes().data(), body.data());
  pieces.Release();
  EXPECT_TRUE(pieces.Bytes().empty());

  // A header over several reads is kept, and the body bytes that came with it.
  RequestBytes trickled(false);
  const std::string request = kNop;
  const std::size_t headerEnd = HeaderOf(kNop).size();
  trickled.Add(std::string_view(request).substr(0, 10));
  trickled.Add(std::string_view(request).substr(10, headerEnd + 5 - 10));
  EXPECT_EQ(trickled.Bytes(), request.substr(0, headerEnd + 5));
  trickled.Add(std::string_view(request).substr(headerEnd + 5));
  EXPECT_EQ(trickled.Frame().status, FrameStatus::kComplete);
  EXPECT_EQ(trickled.Bytes(), kBody);
}

}  // namespace
}  // namespace qm
