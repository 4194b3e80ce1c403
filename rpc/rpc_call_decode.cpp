// Decoding of the XML-RPC body by fixed byte sequences: no general XML parser, on purpose,
// since the print server writes one narrow form.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/base64.h"
#include "base/log.h"
#include "base/text.h"
#include "rpc/rpc_call.h"
#include "rpc/rpc_call_text.h"

namespace qm {

namespace {

constexpr std::string_view kBase64Open = "<value><base64>";
constexpr std::string_view kBase64Close = "</base64></value>";

constexpr std::string_view kNameOpen = "<name>";
constexpr std::string_view kNameClose = "</name>";

// Method names are compared byte for byte.
RpcMethod MethodNamed(std::string_view befehl) {
  static constexpr std::pair<std::string_view, RpcMethod> kMethods[] = {
      {"showDialog", RpcMethod::ShowDialog},
      {"quitApplication", RpcMethod::QuitApplication},
      {"nop", RpcMethod::Nop},
      {"askDatas", RpcMethod::AskDatas}};
  for (const auto& [name, method] : kMethods) {
    if (befehl == name) return method;
  }
  return RpcMethod::Unknown;
}

// The first Base64 value from the given position on; empty when it is missing.
std::string ValueFrom(std::string_view members, std::size_t at) {
  if (at == std::string_view::npos) return {};
  const std::string_view rest = members.substr(at);
  const std::size_t b = rest.find(kBase64Open);
  const std::size_t c = rest.find(kBase64Close);
  if (b == std::string_view::npos || c == std::string_view::npos || c < b + kBase64Open.size()) return {};
  return Base64ToStr(rest.substr(b + kBase64Open.size(), c - b - kBase64Open.size()));
}

// For each name the position of the first "<name>" + name + "</name>" in the struct, npos when
// there is none (its value then stays empty, never another member's). One pass serves all
// names: such a text starts at a "<name>", and for a name without "</name>" in it the name is
// exactly what lies between that "<name>" and the next "</name>". Only texts of a wanted length
// are hashed, which keeps the pass linear for any input.
std::vector<std::size_t> MemberPositions(std::string_view members, const std::string* names, int count) {
  std::unordered_map<std::string_view, std::size_t> first;
  std::unordered_set<std::size_t> lengths;
  for (int i = 0; i < count; ++i) {
    if (names[i].find(kNameClose) == std::string::npos &&
        first.emplace(names[i], std::string_view::npos).second) {
      lengths.insert(names[i].size());
    }
  }
  std::size_t missing = first.size();
  std::size_t close = 0;  // the first "</name>" at or after the current name's start
  for (std::size_t open = members.find(kNameOpen); open != std::string_view::npos && missing > 0;
       open = members.find(kNameOpen, open + kNameOpen.size())) {
    const std::size_t from = open + kNameOpen.size();
    if (close < from) close = members.find(kNameClose, from);
    if (close == std::string_view::npos) break;
    if (lengths.count(close - from) == 0) continue;
    const auto entry = first.find(members.substr(from, close - from));
    if (entry != first.end() && entry->second == std::string_view::npos) {
      entry->second = open;
      --missing;
    }
  }

  std::vector<std::size_t> positions;
  positions.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto entry = first.find(names[i]);
    if (entry != first.end()) {
      positions.push_back(entry->second);
      continue;
    }
    // A name with "</name>" inside can only come from a hostile peer; Boyer-Moore keeps its
    // search linear however long the name is.
    const std::string key = std::string(kNameOpen) + names[i] + std::string(kNameClose);
    const auto found =
        std::search(members.begin(), members.end(), std::boyer_moore_searcher(key.begin(), key.end()));
    positions.push_back(found == members.end() ? std::string_view::npos
                                               : static_cast<std::size_t>(found - members.begin()));
  }
  return positions;
}

}  // namespace

bool TRPCCall::ContentTypeAccepted() const {
  if (!tolerant_) return ContentType == "text/xml";
  const std::string_view type(ContentType);
  return EqualsLowered(Trim(type.substr(0, type.find(';'))), "text/xml");
}

bool TRPCCall::xmldecode() {
  ClearDecoded();
  if (!ContentTypeAccepted()) {
    if (log_.DebugOrLog()) log_.WindowLine("Fehler: Falscher Content Type!");
    return false;
  }
  if (static_cast<std::int64_t>(Content.size()) != ContentLength) {
    if (log_.DebugOrLog()) {
      log_.LogMsg("Fehler: Falsche xml-Länge! length: " + Decimal(ContentLength) + "<>" +
                  Decimal(Content.size()));
    }
    return false;
  }
  FindTag("methodName", Befehl);
  if (log_.DebugOrLog()) log_.LogMsg("Befehl erkannt: " + Befehl);

  Method = MethodNamed(Befehl);
  switch (Method) {
    case RpcMethod::ShowDialog:
      FindTag("base64", DialogText);
      FindTag("boolean", DialogConfirm);
      DialogText = Base64ToStr(DialogText);
      return DialogConfirm == "0" || DialogConfirm == "1";
    case RpcMethod::QuitApplication:
    case RpcMethod::Nop:
      return true;
    case RpcMethod::AskDatas:
      return DecodeAskDatas();
    case RpcMethod::Unknown:
      break;
  }
  if (log_.DebugOrLog()) log_.LogMsg("Fehler: RPC-Befehl unklar! \r\n" + Befehl);
  return false;
}

bool TRPCCall::FindTag(std::string_view name, std::string& field) {
  // Element names match without regard to ASCII case; the bytes taken keep theirs.
  const std::string lowered = Lowered(name);
  const std::string open = "<" + lowered + ">";
  const std::string close = "</" + lowered + ">";
  const std::string_view content(Content);
  const std::size_t b = FindLowered(content, open);
  const std::size_t c = b == std::string_view::npos ? b : FindLowered(content, close);
  if (c != std::string_view::npos && c > b) {
    const std::size_t from = b + open.size();
    field.assign(c < from ? std::string_view() : content.substr(from, c - from));
    return true;
  }
  if (log_.DebugOrLog()) {
    std::string line = "Fehler: Der gesuchte XML-tag\r\n<";
    line.append(name);
    line.append(">\r\nwurde nicht erkannt");
    log_.LogMsg(line);
  }
  return false;
}

int TRPCCall::GetParams(std::vector<std::string>& list) {
  list.clear();
  CutScanner params(Content, "<param>", "</param>");
  while (const auto text = params.Next()) list.emplace_back(*text);
  return static_cast<int>(list.size());
}

bool TRPCCall::DecodeAskDatas() {
  log_.DebugLine("... Starte decodieren B_Ask ...");
  log_.DebugLine("... Starte GetParams ...");
  std::vector<std::string> params;
  const int count = GetParams(params);
  if (log_.Debug()) log_.DebugLine("... Beende GetParams mit anz =" + Decimal(count));
  if (count == 3) {
    if (log_.Debug())
      log_.DebugLine("... Parameter: {" + params[0] + "}{" + params[1] + "}{" + params[2] + "}");
    // Labels and names beyond the arrays are cut off; only the labels count entries.
    CutScanner labels(params[0], kBase64Open, kBase64Close);
    while (AskAnz < kMaxAsk) {
      const auto label = labels.Next();
      if (!label) break;
      ++AskAnz;
      AskLabel[AskAnz] = Base64ToStr(*label);
    }
    CutScanner names(params[1], "<value><string>", "</string></value>");
    for (int n = 1; n <= kMaxAsk; ++n) {
      const auto name = names.Next();
      if (!name) break;
      AskName[n] = *name;
    }
    const std::vector<std::size_t> members = MemberPositions(params[2], &AskName[1], AskAnz);
    for (int i = 1; i <= AskAnz; ++i)
      AskValue[i] = ValueFrom(params[2], members[static_cast<std::size_t>(i - 1)]);
  }
  params.clear();
  log_.DebugLine("... Beende decodieren B_Ask ...");
  return count == 3;
}

}  // namespace qm
