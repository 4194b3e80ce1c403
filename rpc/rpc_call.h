#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/ask_entry.h"
#include "rpc/request_frame.h"

namespace qm {

class Log;

// The methods the print server calls. A call with any other name never decodes.
enum class RpcMethod { Unknown, ShowDialog, AskDatas, QuitApplication, Nop };

// One exchange of the print server: the request as it is framed and decoded, and the
// replies built from it. Each connection owns its own record.
class TRPCCall {
 public:
  // Entries 1..kMaxAsk of one "askDatas" column; entry 0 is unused. The texts are made at
  // the first write: a record is made for every connection, and most calls ask nothing.
  class AskColumn {
   public:
    AskColumn() = default;
    AskColumn(const AskColumn& other);
    AskColumn& operator=(const AskColumn& other);
    AskColumn(AskColumn&&) noexcept = default;
    AskColumn& operator=(AskColumn&&) noexcept = default;
    ~AskColumn() = default;

    std::string& operator[](std::size_t i);
    // An entry never written is the empty text.
    const std::string& operator[](std::size_t i) const;
    // Every entry back to the empty text.
    void Clear() { entries_.reset(); }

   private:
    std::unique_ptr<std::array<std::string, kMaxAsk + 1>> entries_;
  };

  // tolerant: also accept Content-Type parameters, as the tolerant framing takes HTTP/1.1,
  // header names in any case and order and any blank after the colon.
  explicit TRPCCall(Log& log, bool tolerant = false);

  std::string Befehl;
  // Befehl as decoded: what the dispatcher goes by.
  RpcMethod Method = RpcMethod::Unknown;
  std::string DialogText;
  std::string DialogConfirm;
  AskColumn AskLabel;
  AskColumn AskName;
  AskColumn AskValue;
  std::int32_t AskAnz = 0;
  std::string PeerIP;
  std::string Header;
  std::int32_t ContentLength = 0;
  std::string Content;
  std::string ContentType;
  bool HeaderReceived = false;
  bool CallDecoded = false;
  bool PeerAccepted = false;

  // Back to an empty exchange (every field, decoded ones included).
  void Clear();

  // Takes what the framing has found in the bytes of the request that the connection holds
  // (from its start, or from the body once the header is taken): the header once it has come,
  // the body once it is complete. True when the bytes were taken (a request still incomplete,
  // or complete and decoded: see CallDecoded); false when refused or not decodable.
  bool ReceiveMessage(std::string_view bytes, const RequestFrame& frame);

  // The value response of one typed value ("base64", "boolean", "string", "int").
  [[nodiscard]] std::string BuildResponse(std::string_view typeName, std::string_view value) const;
  // The "askDatas" struct response from the entries' names and values.
  static std::string BuildAskResponse(const std::vector<AskEntry>& entries);
  // The HTTP/1.0 header for a body of the given length, ending with the empty line.
  static std::string BuildHttpHeader(std::int32_t bodyLength);

 private:
  bool xmldecode();
  bool FindTag(std::string_view name, std::string& field);
  int GetParams(std::vector<std::string>& list);

  void TakeHeader(std::string_view bytes, const RequestFrame& frame);
  bool DecodeBody();
  [[nodiscard]] bool ContentTypeAccepted() const;
  bool DecodeAskDatas();
  void ClearDecoded();
  // The refusal line over the bytes; false.
  bool Refuse(std::string_view bytes);
  bool RefuseLength(std::size_t bodyBytes);

  Log& log_;
  bool tolerant_;
  // The read that completed the header carried body bytes: decides the lines of the decode.
  bool bodyWithHeader_ = false;
  std::string contentLengthText_;
};

}  // namespace qm
