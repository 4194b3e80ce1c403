/*
 * Gives the ask columns storage that appears at the first write, and resets the call record at two
 * depths: the decoded fields alone, as before each decode, or the request's fields as well.
 */
#include "rpc/rpc_call.h"

namespace qm {

TRPCCall::AskColumn::AskColumn(const AskColumn& other)
    : entries_(other.entries_ ? std::make_unique<std::array<std::string, kMaxAsk + 1>>(*other.entries_)
                              : nullptr) {}

TRPCCall::AskColumn& TRPCCall::AskColumn::operator=(const AskColumn& other) {
  // The copy is complete before it is moved in, so a failed allocation leaves the old entries
  // intact.
  if (this != &other) *this = AskColumn(other);
  return *this;
}

std::string& TRPCCall::AskColumn::operator[](std::size_t i) {
  if (!entries_) entries_ = std::make_unique<std::array<std::string, kMaxAsk + 1>>();
  return (*entries_)[i];
}

const std::string& TRPCCall::AskColumn::operator[](std::size_t i) const {
  static const std::string kNeverWritten;
  // Reading allocates nothing; the index is not checked and must stay within 0..kMaxAsk.
  return entries_ ? (*entries_)[i] : kNeverWritten;
}

TRPCCall::TRPCCall(Log& log, bool tolerant) : log_(log), tolerant_(tolerant) {}

void TRPCCall::ClearDecoded() {
  Befehl.clear();
  Method = RpcMethod::Unknown;
  DialogText.clear();
  DialogConfirm.clear();
  AskLabel.Clear();
  AskName.Clear();
  AskValue.Clear();
  // Decoding counts labels up from here: left at 3, the next call's first label would land in
  // entry 4.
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
  bodyWithHeader_ = false;
  contentLengthText_.clear();
}

}  // namespace qm
