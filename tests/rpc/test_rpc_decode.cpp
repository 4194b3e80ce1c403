// Decoding of the four methods, the askDatas pairing, and the cut loop behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/text.h"
#include "rpc/rpc_call.h"
#include "rpc/rpc_call_text.h"
#include "rpc_test_support.h"

namespace qm {
namespace {

using test::LogCapture;
using test::MethodCall;
using test::Param;
using test::Request;

// The line breaks around the text belong to the test: the decoder has to skip them inside the
// base64 element.
std::string Base64Value(std::string_view text) { return "<base64>\n" + StrToBase64(text) + "\n</base64>"; }

// Labels go as Base64, the names below as plain strings. An empty list gives an array without a
// value.
std::string LabelArray(const std::vector<std::string>& labels) {
  std::string out = "<array><data>\n";
  for (const auto& label : labels) out += "<value>" + Base64Value(label) + "</value>\n";
  return out + "</data></array>";
}

std::string NameArray(const std::vector<std::string>& names) {
  std::string out = "<array><data>\n";
  for (const auto& name : names) out += "<value><string>" + name + "</string></value>\n";
  return out + "</data></array>";
}

// Writes the members in the order given, which need not be the order of the names; a map would
// sort them and hide whether the decoder depends on it.
std::string Struct(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = "<struct>\n";
  for (const auto& [name, value] : members) {
    out += "<member>\n<name>" + name + "</name>\n<value>" + Base64Value(value) + "</value>\n</member>\n";
  }
  return out + "</struct>";
}

// The parameters go by position: labels first, names second, members third. The lists may differ
// in length, which the test for missing members and names uses.
std::string AskDatas(const std::vector<std::string>& labels, const std::vector<std::string>& names,
                     const std::vector<std::pair<std::string, std::string>>& members) {
  return Request(
      MethodCall("askDatas", Param(LabelArray(labels)) + Param(NameArray(names)) + Param(Struct(members))));
}

class Decoding : public ::testing::Test {
 protected:
  // Asks for CallDecoded besides the result of receiving. Each request is framed on a connection
  // of its own, but call_ keeps its fields, so the tests with a second request call Clear in
  // between.
  bool Receive(const std::string& request) { return test::ReceiveWhole(call_, request) && call_.CallDecoded; }
  // Has to stand before call_, which is built on its log: members are made in this order and
  // destroyed in reverse.
  LogCapture capture_;
  TRPCCall call_{capture_.log};
};

TEST_F(Decoding, CapturedShowDialogWithConfirmation) {
  ASSERT_TRUE(Receive(test::ReadFixture("showdialog_confirm.http")));
  EXPECT_EQ(call_.Befehl, "showDialog");
  EXPECT_EQ(call_.Method, RpcMethod::ShowDialog);
  EXPECT_EQ(call_.DialogConfirm, "1");
  // Its Base64 is broken into lines of 76 characters.
  EXPECT_EQ(call_.DialogText,
            "Ihr Druckauftrag 'Bericht.pdf' umfasst 3 Seiten und wird 0,60 Guthabeneinheiten kosten.\n"
            "Zur Zeit verfügen Sie über 23,40 Guthabeneinheiten.\n\nSoll der Auftrag gedruckt werden?");
}

TEST_F(Decoding, CapturedShowDialogPlainMessage) {
  ASSERT_TRUE(Receive(test::ReadFixture("showdialog_info.http")));
  EXPECT_EQ(call_.DialogConfirm, "0");
  EXPECT_EQ(call_.DialogText, "Das Guthaben auf Ihrem Druckkontingent ist gering.");
}

TEST_F(Decoding, CapturedAskDatas) {
  ASSERT_TRUE(Receive(test::ReadFixture("askdatas.http")));
  EXPECT_EQ(call_.Befehl, "askDatas");
  EXPECT_EQ(call_.Method, RpcMethod::AskDatas);
  ASSERT_EQ(call_.AskAnz, 2);
  EXPECT_EQ(call_.AskLabel[1], "Benutzername");
  EXPECT_EQ(call_.AskLabel[2], "Passwort");
  EXPECT_EQ(call_.AskName[1], "username");
  EXPECT_EQ(call_.AskName[2], "password");
  EXPECT_EQ(call_.AskValue[1], "jdoe");
  EXPECT_EQ(call_.AskValue[2], "");
  // The dialog's lines: only the entry named exactly "password" is masked.
  const std::vector<AskEntry> entries = AskEntries(call_);
  // The record counts from 1 and the entries from 0, so AskLabel[1] comes out as the label of
  // entries[0].
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Benutzername");
  EXPECT_EQ(entries[0].name, "username");
  EXPECT_EQ(entries[0].value, "jdoe");
  EXPECT_FALSE(entries[0].masked);
  EXPECT_EQ(entries[1].name, "password");
  EXPECT_TRUE(entries[1].masked);
}

TEST_F(Decoding, CapturedNopAndQuit) {
  ASSERT_TRUE(Receive(test::ReadFixture("nop.http")));
  EXPECT_EQ(call_.Befehl, "nop");
  EXPECT_EQ(call_.Method, RpcMethod::Nop);
  // Empties what the first call left, so that the checks below can only be met by the second
  // request.
  call_.Clear();
  ASSERT_TRUE(Receive(test::ReadFixture("quitapplication.http")));
  EXPECT_EQ(call_.Befehl, "quitApplication");
  EXPECT_EQ(call_.Method, RpcMethod::QuitApplication);
}

TEST_F(Decoding, ElementNamesIgnoreCaseMethodNamesDoNot) {
  EXPECT_TRUE(Receive(Request("<?xml version='1.0'?><methodCall><METHODNAME>nop</METHODNAME></methodCall>")));
  EXPECT_EQ(call_.Befehl, "nop");

  call_.Clear();
  capture_.lines.clear();
  EXPECT_FALSE(Receive(Request(MethodCall("ShowDialog", ""))));
  // lines[0] is the debug line about the received header, so the lines of interest start at 1. The
  // size is asserted first because the indexing would otherwise run past the end.
  ASSERT_GE(capture_.lines.size(), 3u);
  EXPECT_EQ(capture_.lines[1], "Befehl erkannt: ShowDialog");
  EXPECT_EQ(capture_.lines[2], "Fehler: RPC-Befehl unklar! \r\nShowDialog");
  EXPECT_EQ(call_.Method, RpcMethod::Unknown);
}

TEST_F(Decoding, ShowDialogBooleanTrueFailsWithTheFramingLineOnly) {
  const std::string request =
      Request(MethodCall("showDialog", Param(Base64Value("Hallo")) + Param("<boolean>true</boolean>")));
  EXPECT_FALSE(Receive(request));
  // The element's text is kept as it came, even though it makes the decoding fail.
  EXPECT_EQ(call_.DialogConfirm, "true");
  ASSERT_EQ(capture_.lines.size(), 5u);
  EXPECT_EQ(capture_.lines[1], "Befehl erkannt: showDialog");
  // rfind with position 0 can match only at the start, so this checks how the line begins and
  // leaves the rest open.
  EXPECT_EQ(capture_.lines[2].rfind("Fehler(2): xmldecode(", 0), 0u);
}

// A missing tag does not end the decoding at once: it is logged, the name counts as empty, and the
// empty name is then turned down as an unknown method. That gives the three lines in this order.
TEST_F(Decoding, MissingMethodNameIsUnknownEvenAfterAnEarlierCall) {
  ASSERT_TRUE(Receive(test::ReadFixture("nop.http")));
  call_.Clear();
  capture_.lines.clear();
  EXPECT_FALSE(Receive(Request("<?xml version='1.0'?><methodCall></methodCall>")));
  EXPECT_EQ(call_.Befehl, "");
  ASSERT_GE(capture_.lines.size(), 4u);
  EXPECT_EQ(capture_.lines[1], "Fehler: Der gesuchte XML-tag\r\n<methodName>\r\nwurde nicht erkannt");
  EXPECT_EQ(capture_.lines[2], "Befehl erkannt: ");
  EXPECT_EQ(capture_.lines[3], "Fehler: RPC-Befehl unklar! \r\n");
}

TEST_F(Decoding, ClearEmptiesEveryDecodedField) {
  ASSERT_TRUE(Receive(AskDatas({"L"}, {"n"}, {{"n", "v"}})));
  // PeerIP and PeerAccepted are set by hand so that Clear has something to undo in them.
  call_.PeerIP = "10.0.0.1";
  call_.PeerAccepted = true;
  call_.Clear();
  EXPECT_TRUE(call_.Befehl.empty() && call_.DialogText.empty() && call_.DialogConfirm.empty());
  EXPECT_EQ(call_.AskAnz, 0);
  EXPECT_TRUE(call_.AskLabel[1].empty() && call_.AskName[1].empty() && call_.AskValue[1].empty());
  EXPECT_TRUE(call_.PeerIP.empty() && call_.ContentType.empty());
  EXPECT_FALSE(call_.PeerAccepted || call_.HeaderReceived || call_.CallDecoded);
}

// The members come in the reverse order of the names. Values follow the index of the name, so
// AskValue[1] is the one of username although the member of password stands first.
TEST_F(Decoding, AskDatasPairsValuesByNameWhateverTheMemberOrder) {
  ASSERT_TRUE(Receive(AskDatas({"Benutzer", "Kennwort"}, {"username", "password"},
                               {{"password", "geheim"}, {"username", "jdoe"}})));
  ASSERT_EQ(call_.AskAnz, 2);
  EXPECT_EQ(call_.AskValue[1], "jdoe");
  EXPECT_EQ(call_.AskValue[2], "geheim");
}

TEST_F(Decoding, AskDatasWritesItsDebugLines) {
  const std::vector<std::string> params{LabelArray({"L"}), NameArray({"n"}), Struct({{"n", "v"}})};
  ASSERT_TRUE(
      Receive(Request(MethodCall("askDatas", Param(params[0]) + Param(params[1]) + Param(params[2])))));
  // A parameter is logged as what lies between its param tags, and Param puts a line break after
  // the opening and before the closing one.
  const auto inner = [](const std::string& p) { return "\n<value>" + p + "</value>\n"; };
  // The whole list is compared, so an additional line or another order fails as well.
  EXPECT_EQ(
      capture_.lines,
      (std::vector<std::string>{
          "... Header mit content wurde empfangen ... xmldecode", "Befehl erkannt: askDatas",
          "... Starte decodieren B_Ask ...", "... Starte GetParams ...", "... Beende GetParams mit anz =3",
          "... Parameter: {" + inner(params[0]) + "}{" + inner(params[1]) + "}{" + inner(params[2]) + "}",
          "... Beende decodieren B_Ask ..."}));
}

// No labels make a valid call with zero entries, not a failed one.
TEST_F(Decoding, AskDatasWithEmptyLabelArrayHasNoEntries) {
  EXPECT_TRUE(Receive(AskDatas({}, {}, {})));
  EXPECT_EQ(call_.AskAnz, 0);
}

// The parameters are counted and logged before the call fails, so the log still tells how many
// there were.
TEST_F(Decoding, AskDatasWithOtherThanThreeParametersFails) {
  EXPECT_FALSE(Receive(Request(MethodCall("askDatas", Param(LabelArray({"L"})) + Param(NameArray({"n"}))))));
  EXPECT_NE(std::find(capture_.lines.begin(), capture_.lines.end(), "... Beende GetParams mit anz =2"),
            capture_.lines.end());
}

// The labels set the number of entries: three labels with two names give three entries, the third
// without name or value. Member x matches no name and is ignored.
TEST_F(Decoding, AskDatasMissingMembersAndNamesStayEmpty) {
  ASSERT_TRUE(Receive(AskDatas({"A", "B", "C"}, {"a", "b"}, {{"b", "B-Wert"}, {"x", "fremd"}})));
  ASSERT_EQ(call_.AskAnz, 3);
  EXPECT_EQ(call_.AskValue[1], "");  // no member "a": not the first value of another member
  EXPECT_EQ(call_.AskValue[2], "B-Wert");
  EXPECT_EQ(call_.AskName[3], "");
  EXPECT_EQ(call_.AskValue[3], "");
}

TEST_F(Decoding, AskDatasCutsAtOneHundredEntries) {
  std::vector<std::string> labels;
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 1; i <= 120; ++i) {
    labels.push_back("Label " + std::to_string(i));
    names.push_back("n" + std::to_string(i));
    members.emplace_back("n" + std::to_string(i), "v" + std::to_string(i));
  }
  ASSERT_TRUE(Receive(AskDatas(labels, names, members)));
  EXPECT_EQ(call_.AskAnz, kMaxAsk);
  EXPECT_EQ(call_.AskLabel[100], "Label 100");
  EXPECT_EQ(call_.AskName[100], "n100");
  EXPECT_EQ(call_.AskValue[100], "v100");
  EXPECT_EQ(call_.AskValue[1], "v1");
}

// The value of a name as the plain rule finds it: the first "<name>" + name + "</name>", then the
// first Base64 value from there.
std::string PlainMemberValue(const std::string& members, const std::string& name) {
  const std::size_t at = members.find("<name>" + name + "</name>");
  if (at == std::string::npos) return {};
  const std::size_t b = members.find("<value><base64>", at);
  const std::size_t c = members.find("</base64></value>", at);
  // Both markers are searched from the name on, so a closing one may come before the opening one,
  // which gives no value. 15 is the length of the opening marker: for a member a with QQ==, b is
  // 14 and c is 33 from the member's start, and the 4 characters at 29 decode to "A".
  if (b == std::string::npos || c == std::string::npos || c < b + 15) return {};
  return Base64ToStr(members.substr(b + 15, c - b - 15));
}

TEST(AskDatasMembers, MatchThePlainRuleForAnyNamesAndStructs) {
  const std::vector<std::string> pieces{"<name>",          "</name>",           "a",    "b",
                                        "<value><base64>", "</base64></value>", "QQ==", "Qg=="};
  // The empty name and the names that hold tags themselves are cases where a lookup that first
  // splits the struct into members could differ from a plain text search.
  const std::vector<std::string> names{
      "a", "b", "ab", "", "a</name>", "<name>a", "a</name><value><base64>QQ=="};
  // A fixed seed gives the same rounds in each run, so a failure can be repeated.
  std::mt19937 random(11);
  LogCapture capture(false);
  for (int round = 0; round < 2000; ++round) {
    std::string members;
    const int length = static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) members += pieces[random() % pieces.size()];
    std::vector<std::string> chosen;
    for (int i = 0; i < 4; ++i) {
      chosen.push_back(names[random() % names.size()]);
      // Plant a member for the name at any byte, so that hits and near hits are common.
      if (random() % 2 == 0) {
        // The values alternate between QQ== and Qg==, "A" and "B", so that a value taken from the
        // wrong member can show. The place may also lie inside a marker, which breaks that one up.
        members.insert(random() % (members.size() + 1), "<name>" + chosen.back() + "</name><value><base64>" +
                                                            (i % 2 ? "Qg==" : "QQ==") + "</base64></value>");
      }
    }
    // Only the value elements are written, with no array around them; the names are still expected
    // to be found.
    std::string nameArray;
    for (const auto& name : chosen) nameArray += "<value><string>" + name + "</string></value>";
    TRPCCall call(capture.log);
    ASSERT_TRUE(test::ReceiveWhole(
        call, Request(MethodCall(
                  "askDatas", Param(LabelArray({"1", "2", "3", "4"})) + Param(nameArray) + Param(members)))));
    ASSERT_EQ(call.AskAnz, 4);
    for (int i = 1; i <= 4; ++i) {
      ASSERT_EQ(call.AskName[i], chosen[static_cast<std::size_t>(i - 1)]);
      // Puts the same value tags and line breaks around the members as Param does, so that both
      // sides search the same text.
      ASSERT_EQ(call.AskValue[i], PlainMemberValue("\n<value>" + members + "</value>\n", call.AskName[i]))
          << "members " << members << " name " << call.AskName[i];
    }
  }
}

TEST_F(Decoding, Base64WithLineBreaksDecodes) {
  const std::string text(200, 'Q');
  std::string encoded = StrToBase64(text);
  // 78 is a line of 76 plus the CR LF just inserted. The 200 bytes give 268 characters, so breaks
  // go in at 76, 154 and 232 and leave lines of 76, 76, 76 and 40.
  for (std::size_t at = 76; at < encoded.size(); at += 78) encoded.insert(at, "\r\n");
  ASSERT_TRUE(Receive(Request(
      MethodCall("showDialog", Param("<base64>" + encoded + "</base64>") + Param("<boolean>0</boolean>")))));
  EXPECT_EQ(call_.DialogText, text);
}

// With debug off the two errors part: the content type complaint is the window's only line, while
// the xmldecode error is found in the file.
TEST(DecodingTargets, ContentTypeComplaintGoesToTheWindowNotTheFile) {
  const std::string path = ::testing::TempDir() + "qm_rpc_decode.log";
  // Lines of an earlier run must not be found by the searches below.
  std::remove(path.c_str());
  LogCapture capture(false, path);
  TRPCCall call(capture.log);
  EXPECT_FALSE(test::ReceiveWhole(
      call, test::Frame("Content-Type: text/html\r\nContent-Length: 5\r\n", "<?xml version=")));
  EXPECT_EQ(capture.lines, std::vector<std::string>{"Fehler: Falscher Content Type!"});
  // The stream ends with the lambda, so this read no longer holds the file open when it is
  // removed.
  const std::string file = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_EQ(file.find("Content Type"), std::string::npos);
  EXPECT_NE(file.find("Fehler(2): xmldecode("), std::string::npos);
  EXPECT_EQ(file.find("... Header mit content"), std::string::npos);  // debug lines never reach the file
  std::remove(path.c_str());
}

// The cut loop as the working copy is described: erase each found pair and search again.
std::vector<std::string> CutByErasing(std::string work, const std::string& open, const std::string& close) {
  std::vector<std::string> found;
  for (;;) {
    const std::size_t b = work.find(open);
    const std::size_t c = work.find(close);
    // Equal positions end the loop too: with the markers "a" and "a" both searches find the same
    // byte, and nothing is cut.
    if (b == std::string::npos || c == std::string::npos || c <= b) return found;
    // Markers may overlap: in "aab" with the markers "aab" and "b", b is 0 and c is 2, less than
    // 3, so the part is empty and the erase takes all three bytes.
    found.push_back(c >= b + open.size() ? work.substr(b + open.size(), c - b - open.size()) : std::string());
    // Joins what stood on both sides, and the next search starts from the front again. With "ab"
    // and "ba", "aabxbabyba" yields "x" and becomes "abyba", whose new opening marker then yields
    // "y".
    work.erase(b, c + close.size() - b);
  }
}

TEST(CutScanner, MatchesTheErasingLoopIncludingMarkersJoinedAcrossACut) {
  // A cut can join "<p" and ">" into a new marker; the scanner must see it too.
  EXPECT_EQ(CutByErasing("<p<p>x</p>>y</p>", "<p>", "</p>"), (std::vector<std::string>{"x", "y"}));
  std::mt19937 random(7);
  // The pairs include markers that share bytes, one that ends in the other, and two that are
  // alike.
  const std::vector<std::pair<std::string, std::string>> markers{
      {"<p>", "</p>"}, {"ab", "ba"}, {"aab", "b"}, {"a", "a"}};
  for (const auto& [open, close] : markers) {
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      const int length = static_cast<int>(random() % 40);
      // Drawn only from the characters the markers are made of, so that whole and partial markers
      // are frequent in at most 39 bytes.
      for (int i = 0; i < length; ++i) text.push_back("<p/>ab"[random() % 6]);
      std::vector<std::string> scanned;
      CutScanner scanner(text, open, close);
      while (const auto part = scanner.Next()) scanned.emplace_back(*part);
      ASSERT_EQ(scanned, CutByErasing(text, open, close))
          << "text " << text << " markers " << open << " " << close;
    }
  }
}

// The text to find is given in lower case in these calls, and positions count from 0. One longer
// than the text searched is simply not found.
TEST(FindLowered, FindsWithoutRegardToAsciiCase) {
  EXPECT_EQ(FindLowered("xx<MethodName>", "<methodname>"), 2u);
  // The second bytes, 84 and A4, differ by hex 20 just as 'A' and 'a' do, yet they must not be
  // taken as equal.
  EXPECT_EQ(FindLowered("<method\xC3\x84>", "<method\xC3\xA4>"), std::string_view::npos);  // only A to Z
  EXPECT_EQ(FindLowered("ab", "abc"), std::string_view::npos);
  EXPECT_EQ(FindLowered("XaBc", "abc"), 1u);
}

}  // namespace
}  // namespace qm
