// The connection's framing and the call record under arbitrary blocks: never crashes, stays
// within its limits, and whatever decodes when the bytes come as one block decodes alike
// however they are cut.
// Input: one flag byte (bit 0 tolerant, bit 1 logging on), then blocks, each a length byte
// and that many bytes; length 0 takes the rest of the input as the last block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/regional.h"
#include "rpc/request_bytes.h"
#include "rpc/rpc_call.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string_view> Blocks(std::string_view input) {
  std::vector<std::string_view> blocks;
  while (!input.empty()) {
    const std::size_t length = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    const std::size_t take = length == 0 ? input.size() : std::min(length, input.size());
    blocks.push_back(input.substr(0, take));
    input.remove_prefix(take);
  }
  return blocks;
}

// Builds every reply from what was decoded, as the dispatcher would.
void Reply(const qm::TRPCCall& call) {
  const std::string body = call.Method == qm::RpcMethod::AskDatas
                               ? qm::TRPCCall::BuildAskResponse(qm::AskEntries(call))
                               : call.BuildResponse("base64", call.DialogText);
  const std::string header = qm::TRPCCall::BuildHttpHeader(static_cast<std::int32_t>(body.size()));
  Check(header.size() > 80 && !body.empty());
}

void CheckLimits(const qm::TRPCCall& call, std::size_t largestBlock) {
  Check(call.Header.size() <= qm::kMaxRequestHeader);
  Check(call.Content.size() <= static_cast<std::size_t>(qm::kMaxContentLength) + largestBlock);
  Check(call.AskAnz >= 0 && call.AskAnz <= qm::kMaxAsk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool tolerant = (data[0] & 1) != 0;
  const bool logging = (data[0] & 2) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  static const qm::RegionalSettings regional = qm::RegionalSettings::German();
  qm::Log log(regional, [] { return std::tm{}; });
  log.Configure(logging, {});
  std::size_t logged = 0;
  log.BindWindow([&logged](std::string_view line) { logged += line.size(); });

  qm::TRPCCall cut(log, tolerant);
  cut.Clear();
  qm::RequestBytes received(tolerant);
  std::string stream;
  std::size_t largest = 0;
  for (const std::string_view block : Blocks(input)) {
    received.Add(block);
    cut.ReceiveMessage(received.Bytes(), received.Frame());
    CheckLimits(cut, block.size());
    stream.append(block);
    largest = std::max(largest, block.size());
    if (cut.CallDecoded) Reply(cut);
  }

  qm::TRPCCall whole(log, tolerant);
  qm::RequestBytes all(tolerant);
  all.Add(stream);
  whole.ReceiveMessage(all.Bytes(), all.Frame());
  CheckLimits(whole, stream.size());
  if (whole.CallDecoded) {
    Reply(whole);
    Check(cut.CallDecoded);
    Check(cut.Befehl == whole.Befehl && cut.DialogText == whole.DialogText &&
          cut.DialogConfirm == whole.DialogConfirm);
    Check(cut.AskAnz == whole.AskAnz);
    for (int i = 1; i <= whole.AskAnz; ++i) {
      Check(cut.AskLabel[i] == whole.AskLabel[i] && cut.AskName[i] == whole.AskName[i] &&
            cut.AskValue[i] == whole.AskValue[i]);
    }
  }
  Check(logging || logged == 0);
  return 0;
}
