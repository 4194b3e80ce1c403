#include "rpc/rpc_call.h"

namespace qm {

TRPCCall::TRPCCall(Log& log, bool tolerant) : log_(log), tolerant_(tolerant) {}

void TRPCCall::ClearDecoded() {
  Befehl.clear();
  DialogText.clear();
  DialogConfirm.clear();
  for (int i = 0; i <= kMaxAsk; ++i) {
    AskLabel[i].clear();
    AskName[i].clear();
    AskValue[i].clear();
  }
  AskAnz = 0;
}

void TRPCCall::Clear() {
  // Nothing of the previous exchange may leak into the next one, so the decoded fields go too.
  ClearDecoded();
  PeerIP.clear();
  Header.clear();
  ContentLength = 0;
  Content.clear();
  ContentType.clear();
  HeaderReceived = false;
  CallDecoded = false;
  PeerAccepted = false;
  phase_ = Phase::kHeader;
  std::string().swap(pending_);
  bodyWithHeader_ = false;
  contentLengthText_.clear();
}

}  // namespace qm
