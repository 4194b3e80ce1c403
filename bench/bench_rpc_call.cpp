// Parse-and-answer cost of the request engine with logging off, as a connection sees it: its
// framing of the bytes and the call record.
#include <benchmark/benchmark.h>

#include <string>

#include "base/base64.h"
#include "base/log.h"
#include "base/regional.h"
#include "rpc/request_bytes.h"
#include "rpc/rpc_call.h"

namespace {

// The length header is taken from the finished body, so the two agree for every generated size.
std::string Request(const std::string& body) {
  return "POST /RPC2 HTTP/1.0\r\nHost: 127.0.0.1:7654\r\nUser-Agent: xmlrpclib.py/1.0.1 (by "
         "www.pythonware.com)\r\n"
         "Content-Type: text/xml\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The body the print server writes: Base64 in lines of 76 characters.
std::string ShowDialog(std::size_t textBytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < textBytes; ++i)
    text += "Zur Zeit verfügen Sie über 23,40 Guthabeneinheiten. ";
  // The loop overshoots by up to one sentence; cutting back gives exactly the requested number of
  // bytes.
  text.resize(textBytes);
  const std::string encoded = qm::StrToBase64(text);
  std::string lines;
  // substr shortens the last line by itself: 200 text bytes make 268 Base64 characters, thus three
  // lines of 76 and one of 40.
  for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\n";
  return Request(
      "<?xml version='1.0'?>\n<methodCall>\n<methodName>showDialog</methodName>\n<params>\n<param>\n"
      "<value><base64>\n" +
      lines +
      "</base64></value>\n</param>\n<param>\n"
      "<value><boolean>1</boolean></value>\n</param>\n</params>\n</methodCall>\n");
}

// One pass builds the labels, the names and the struct members, so all three carry the same
// numbers and each name in the list has a member with its value.
std::string AskDatas(int entries) {
  std::string labels, names, members;
  for (int i = 1; i <= entries; ++i) {
    const std::string n = std::to_string(i);
    labels += "<value><base64>\n" + qm::StrToBase64("Eingabe " + n) + "\n</base64></value>\n";
    names += "<value><string>name" + n + "</string></value>\n";
    members += "<member>\n<name>name" + n + "</name>\n<value><base64>\n" + qm::StrToBase64("Wert " + n) +
               "\n</base64></value>\n</member>\n";
  }
  return Request(
      "<?xml version='1.0'?>\n<methodCall>\n<methodName>askDatas</methodName>\n<params>\n"
      "<param>\n<value><array><data>\n" +
      labels +
      "</data></array></value>\n</param>\n"
      "<param>\n<value><array><data>\n" +
      names +
      "</data></array></value>\n</param>\n"
      "<param>\n<value><struct>\n" +
      members + "</struct></value>\n</param>\n</params>\n</methodCall>\n");
}

struct Quiet {
  // Must stay declared before the log, because members are initialised in this order and the log
  // is constructed from it.
  qm::RegionalSettings regional = qm::RegionalSettings::German();
  qm::Log log{regional};
};

// Feeds the request in pieces of the given size (0: one block) and builds the reply.
void ParseAndAnswer(benchmark::State& state, const std::string& request, std::size_t piece) {
  Quiet quiet;
  qm::TRPCCall call(quiet.log);
  for (auto _ : state) {
    // The call object is reused by all iterations, so the previous request has to be cleared
    // before the next is fed in. The byte buffer is instead made anew each time, and its
    // construction is part of the measured time.
    call.Clear();
    qm::RequestBytes received(false);
    // Piece 0 makes the step the whole request, so the loop below runs once.
    const std::size_t step = piece == 0 ? request.size() : piece;
    for (std::size_t at = 0; at < request.size(); at += step) {
      received.Add(std::string_view(request).substr(at, step));
      // Framing and parsing run after every piece, not just after the last, so work repeated per
      // segment shows up in the figures.
      call.ReceiveMessage(received.Bytes(), received.Frame());
    }
    if (!call.CallDecoded) state.SkipWithError("not decoded");
    // An askDatas request is answered from its own entries, any other method with a fixed OK, so
    // the two reply builders are timed by different benchmarks.
    const std::string body = call.Method == qm::RpcMethod::AskDatas
                                 ? qm::TRPCCall::BuildAskResponse(qm::AskEntries(call))
                                 : call.BuildResponse("base64", "OK");
    std::string reply = qm::TRPCCall::BuildHttpHeader(static_cast<std::int32_t>(body.size())) + body;
    // Keeps the compiler from dropping the reply as unused, and the work of building it.
    benchmark::DoNotOptimize(reply);
  }
  // The throughput counts request bytes, HTTP header included, but not the reply.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
}

void BM_ShowDialogOneBlock(benchmark::State& state) { ParseAndAnswer(state, ShowDialog(200), 0); }
BENCHMARK(BM_ShowDialogOneBlock);

void BM_ShowDialogHeaderThenBody(benchmark::State& state) {
  const std::string request = ShowDialog(200);
  // The added 4 keeps the blank line with the header, so the first piece ends exactly where the
  // body begins. The same step then applies to the body, which follows in pieces of the header's
  // length.
  ParseAndAnswer(state, request, request.find("\r\n\r\n") + 4);
}
BENCHMARK(BM_ShowDialogHeaderThenBody);

void BM_ShowDialogBodySize(benchmark::State& state) {
  // The argument is KiB of Base64, not of text: 1 gives 768 text bytes, which encode to 1024
  // characters before line ends.
  ParseAndAnswer(state, ShowDialog(static_cast<std::size_t>(state.range(0)) * 1024 * 3 / 4), 0);
}
BENCHMARK(BM_ShowDialogBodySize)->Arg(1)->Arg(16)->Arg(64)->Arg(256);

// The same sizes in segments of one Ethernet frame's payload: must stay linear.
void BM_ShowDialogSegments(benchmark::State& state) {
  // With argument 64 the request is fed in 46 pieces, the last one shorter.
  ParseAndAnswer(state, ShowDialog(static_cast<std::size_t>(state.range(0)) * 1024 * 3 / 4), 1460);
}
BENCHMARK(BM_ShowDialogSegments)->Arg(1)->Arg(64)->Arg(256);

// The one benchmark here that takes the askDatas reply path, with 100 entries in a single block.
void BM_AskDatas100(benchmark::State& state) { ParseAndAnswer(state, AskDatas(100), 0); }
BENCHMARK(BM_AskDatas100);

}  // namespace

BENCHMARK_MAIN();
